// A bot seat: draws its current word by replaying a human drawing of that class point by point
// at a finger's pace, is recognised after a plausible time with a chance that grows with its
// skill, and sometimes skips. It is a script of timed steps that the room's tick advances.
import type { DoodleLibrary, Drawing } from './doodles.ts';

export interface BotHost {
  /** The two word indexes of the pair the bot is drawing now; undefined once the match is over. */
  currentPair(): { first: number; second: number; firstScore: number; secondScore: number } | undefined;
  className(index: number): string;
  addPoint(x: number, y: number, isNewLine: boolean): void;
  recognised(word: number): void;
  skip(): void;
  clear(): void;
}

const FRAME_MS = 1000 / 60;

export class Bot {
  private readonly script: Generator<number, void, void>;
  private dueAt: number;
  private done = false;

  constructor(private readonly host: BotHost, private readonly doodles: DoodleLibrary, readonly skill: number,
              private readonly pace: number, now: number, private readonly random: () => number = Math.random) {
    this.script = this.run();
    this.dueAt = now;
  }

  /** Starts the script's clock at `now` (the match start), whatever time passed since the seat was taken. */
  begin(now: number): void {
    this.dueAt = now;
  }

  /** Runs every step that is due by `now`. */
  tick(now: number): void {
    let guard = 0;
    while (!this.done && this.dueAt <= now && guard++ < 1000) {
      const r = this.script.next();
      if (r.done) this.done = true;
      else this.dueAt += Math.max(0, r.value) / this.pace;
    }
    // A bot that fell far behind (a stalled process) catches up instead of bursting.
    if (this.dueAt < now - 1000) this.dueAt = now;
  }

  private between(lo: number, hi: number): number {
    return lo + this.random() * (hi - lo);
  }

  private *run(): Generator<number, void, void> {
    for (;;) {
      const pair = this.host.currentPair();
      if (!pair) return;
      yield this.between(700, 1800); // reading the two words
      if (this.random() < 0.08) {
        this.host.skip();
        yield 300;
        continue;
      }
      // Skilled bots lean towards the word worth more.
      const preferSecond = pair.secondScore > pair.firstScore ? this.skill : 1 - this.skill;
      let word = this.random() < 0.5 * (1 - this.skill) + preferSecond * this.skill ? pair.second : pair.first;
      let moved = false;
      for (let attempt = 0; attempt < 2 && !moved; attempt++) {
        const drawing: Drawing = this.doodles.drawingFor(this.host.className(word), this.random);
        const recognisedAt = this.random() < this.skill
          ? Math.min(drawing.length - 1, Math.floor(drawing.length * this.between(0.5, 1)))
          : -1;
        for (let s = 0; s < drawing.length && !moved; s++) {
          const stroke = drawing[s];
          for (let i = 0; i < stroke.length; i++) {
            this.host.addPoint(stroke[i].x, stroke[i].y, i === 0);
            yield FRAME_MS;
          }
          if (s === recognisedAt) {
            yield this.between(150, 400); // the recogniser's answer and the report
            this.host.recognised(word);
            moved = true;
            yield 1000; // the score animation before the next pair shows
          } else {
            yield this.between(120, 450); // lifting the finger and aiming the next stroke
          }
        }
        if (moved) break;
        yield this.between(800, 2200); // looking at a drawing nobody recognised
        if (attempt === 0 && this.random() < 0.4) {
          this.host.clear();
          word = word === pair.first ? pair.second : pair.first;
          yield this.between(200, 500);
        } else {
          this.host.skip();
          moved = true;
          yield 300;
        }
      }
    }
  }
}
