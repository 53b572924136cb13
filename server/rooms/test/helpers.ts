// Starts the real room server on an ephemeral loopback port with a fresh database (SQLite, or
// PostgreSQL when TRAMZO_TEST_PG_URL names a server) and plays it with the framework's client.
import { createRequire } from 'node:module';
import type * as ColyseusClient from '../../node_modules/colyseus.js/lib/index.js';
import { createGuest, openReady, upsertRoomKind, type Db, type RoomKind } from '@tramzo/db';
import { freshDatabaseUrl, until } from '@tramzo/api/test/helpers.ts';

export { until };
import { loadRoomSettings, type RoomSettings } from '../src/settings.ts';
import { startRoomServer, type RunningRoomServer } from '../src/server.ts';
import { GameStatus } from '../src/schema.ts';
import { IMAGE_VALUES, type Recognizer } from '../src/recognizer.ts';

// The client package's type declarations are not reachable through its export map.
const { Client } = createRequire(import.meta.url)('colyseus.js') as typeof ColyseusClient;
type Client = ColyseusClient.Client;
type Room<T> = ColyseusClient.Room<T>;

let addressCounter = 0;

/** A room kind for tests: short times so that a whole match runs in seconds. */
export function quickKind(id: string, rules: Partial<RoomKind['rules']> = {}, extra: Partial<RoomKind> = {}): RoomKind {
  return {
    room_id: id, unlock_level: 0, image: '', room_name: id, prize: '', information: '', term: '', hidden: false, sort: -1,
    rules: {
      skip_price: 7, final_point: 100, join_game_fee: 20, skip_is_enable: true, competition_time: 4,
      min_coin_for_join: 0, reconnecting_time: 2, bot_join_wait_time: 30, ...rules,
    },
    ...extra,
  };
}

export class RoomHarness {
  readonly log: string[] = [];
  constructor(readonly server: RunningRoomServer, readonly db: Db, private readonly dropDb: () => Promise<void>) {}

  static async start(kinds: RoomKind[], overrides: Partial<RoomSettings> = {}, databaseUrl?: string): Promise<RoomHarness> {
    const fresh = databaseUrl ? { url: databaseUrl, drop: async () => undefined } : await freshDatabaseUrl();
    const db = await openReady(fresh.url);
    for (const k of kinds) await db.tx((q) => upsertRoomKind(q, k));
    const lines: string[] = [];
    const settings = loadRoomSettings({}, {
      port: 0, databaseUrl: fresh.url, countdownStepMs: 60, readyTimeoutS: 5, closeAfterEndS: 1, botPace: 4,
      log: (line) => lines.push(line), ...overrides,
    });
    const server = await startRoomServer(settings, { db });
    const h = new RoomHarness(server, db, fresh.drop);
    (h as { log: string[] }).log = lines;
    return h;
  }

  async stop(): Promise<void> {
    await this.server.close();
    await this.db.close();
    await this.dropDb();
  }

  client(): Client {
    return new Client(this.server.url);
  }

  /** A new guest account; `played` marks it as having finished a match before (so bots wait as usual). */
  async guest(opts: { coin?: number; skips?: number; played?: boolean } = {}): Promise<{ id: number; token: string; username: string }> {
    const { user, token } = await this.db.tx((q) => createGuest(q, `test-${process.pid}-${addressCounter++}`));
    if (opts.coin !== undefined) await this.db.run('UPDATE users SET coin = ? WHERE id = ?', [opts.coin, user.id]);
    if (opts.skips !== undefined) await this.db.run('UPDATE users SET skips = ? WHERE id = ?', [opts.skips, user.id]);
    if (opts.played) await markPlayed(this.db, Number(user.id));
    return { id: Number(user.id), token, username: user.username };
  }

  async user(id: number): Promise<{ coin: number; skips: number; xp: number; score: number; weekly_score: number }> {
    const r = await this.db.one<Record<string, number>>('SELECT coin, skips, xp, score, weekly_score FROM users WHERE id = ?', [id]);
    return { coin: Number(r!.coin), skips: Number(r!.skips), xp: Number(r!.xp), score: Number(r!.score), weekly_score: Number(r!.weekly_score) };
  }
}

/** Gives an account one finished match, so that its next match waits for rivals as usual. */
export async function markPlayed(db: Db, userId: number): Promise<void> {
  const m = await db.one<{ id: number }>("INSERT INTO matches (room_kind, room_ref, started_at, ended_at) VALUES ('old', '', 0, 0) RETURNING id");
  await db.run("INSERT INTO match_players (match_id, user_id, place, score, outcome) VALUES (?, ?, 1, 0, 'loss')", [m!.id, userId]);
}

export function sleep(ms: number): Promise<void> {
  return new Promise((r) => setTimeout(r, ms));
}

/** A joined player that records every message it receives. */
export class Player {
  readonly messages: { type: string; payload: unknown }[] = [];
  closeCode?: number;
  constructor(readonly room: Room<any>) {
    room.onMessage('*', (type: unknown, payload: unknown) => this.messages.push({ type: String(type), payload }));
    room.onLeave((code: number) => { this.closeCode = code; });
  }

  static async join(client: Client, token: string, roomIdentification: string): Promise<Player> {
    return new Player(await client.joinOrCreate('game_room', { token, roomIdentification }));
  }

  get state(): any { return this.room.state; }
  get me(): any { return this.state.players.get(this.room.sessionId); }
  get status(): number { return this.state.gameStatus; }
  message(type: string): unknown { return this.messages.find((m) => m.type === type)?.payload; }

  async readyAndStart(): Promise<void> {
    await until('the room to fill', () => this.status === GameStatus.PendingForInitScene);
    this.room.send('ready');
    await until('the match to start', () => this.status === GameStatus.Started);
  }

  point(x: number, y: number, isNewLine: boolean): void {
    this.room.send('updatePoints', { isNewLine, xLines: [x], yLines: [y] });
  }
}

/**
 * An input image that the model ranks `word` among its best three, if a greedy search over
 * filled squares (kept while the word's margin over the third-best class grows) finds one
 * within `budget` model runs.
 */
export async function imageFor(recognizer: Recognizer, word: number, seed = 1, budget = 4000): Promise<number[] | undefined> {
  let s = seed >>> 0;
  const random = () => ((s = (s * 1664525 + 1013904223) >>> 0) / 2 ** 32);
  const image = new Float32Array(IMAGE_VALUES);
  const margin = async (img: Float32Array) => {
    const scores = await recognizer.scores(img);
    const others = [...scores].filter((_, i) => i !== word).sort((a, b) => b - a);
    return scores[word] - others[2];
  };
  let best = await margin(image);
  for (let i = 0; i < budget && best <= 0; i++) {
    const trial = image.slice();
    const x = Math.floor(random() * 30), y = Math.floor(random() * 30), v = random() < 0.7 ? 255 : 0;
    for (let dy = 0; dy < 3; dy++) for (let dx = 0; dx < 3; dx++) trial[(y + dy) * 32 + x + dx] = v;
    const m = await margin(trial);
    if (m >= best) {
      best = m;
      image.set(trial);
    }
  }
  return best > 0 ? [...image] : undefined;
}

/**
 * An honest claim for the player's pair: a word of the pair with an image the model takes for
 * it. A pair whose two words the search cannot reach is skipped (the player needs free skips).
 */
export async function honestClaim(p: Player, recognizer: Recognizer): Promise<{ word: number; score: number; image: number[] }> {
  for (let tries = 0; tries < 15; tries++) {
    const pair = p.state.words[p.me.currentPaint];
    for (const [word, score] of [[pair.firstWord, pair.firstWordScore], [pair.twoWord, pair.twoWordScore]]) {
      const image = await imageFor(recognizer, word);
      if (image) return { word, score, image };
    }
    const at = p.me.currentPaint;
    p.room.send('skip');
    await until('a skip past a pair without an image', () => p.me.currentPaint === at + 1);
  }
  throw new Error('no pair with a word the image search reaches');
}

/** An image the model does not take for `word`: blank, full, then noise. */
export async function imageNotFor(recognizer: Recognizer, word: number): Promise<number[]> {
  let s = 12345;
  const random = () => ((s = (s * 1664525 + 1013904223) >>> 0) / 2 ** 32);
  const candidates = [() => 0, () => 255, () => (random() < 0.5 ? 0 : 255), () => Math.floor(random() * 256)];
  for (let round = 0; round < 20; round++) {
    const image = Float32Array.from({ length: IMAGE_VALUES }, candidates[Math.min(round, candidates.length - 1)]);
    if (!(await recognizer.best(image, 3)).includes(word)) return [...image];
  }
  throw new Error(`every image tried looks like class ${word}`);
}
