// The words a match deals: the recogniser's classes that Words.json (beside the model) marks as
// dealable, each scored by how hard it is to get recognised: its top3 is the cross-validated
// top-3 recall over the class's training drawings, the estimate the deal itself rests on.
import fs from 'node:fs';
import path from 'node:path';

export interface DealableWord {
  /** Class index: the line of the label lists and the model's output position. */
  index: number;
  english: string;
  /** Cross-validated top-3 recall; undefined when the model came without a words file. */
  recall?: number;
  score: number;
}

/** Points for a word: 1 for a word everyone's drawing is recognised as, up to 5 at the dealable limit. */
export function wordScore(recall: number | undefined): number {
  if (recall === undefined || !Number.isFinite(recall)) return 3;
  const difficulty = Math.min(1, Math.max(0, (1 - recall) / 0.2));
  return 1 + Math.round(difficulty * 4);
}

/** The label list: one class per line, lines separated by CR LF (a trailing line break is tolerated). */
export function readLabels(file: string): string[] {
  const lines = fs.readFileSync(file, 'utf8').split(/\r?\n/);
  if (lines.length > 0 && lines[lines.length - 1] === '') lines.pop();
  if (lines.length === 0) throw new Error(`${file}: no labels`);
  return lines;
}

export class WordCatalogue {
  constructor(readonly labels: string[], readonly dealable: DealableWord[]) {
    if (dealable.length < 2) throw new Error('at least two dealable words are needed for a word pair');
    for (const w of dealable) {
      if (!Number.isInteger(w.index) || w.index < 0 || w.index >= labels.length) throw new Error(`word index ${w.index} is not a class of the model`);
    }
  }

  byIndex(index: number): DealableWord | undefined {
    return this.dealable.find((w) => w.index === index);
  }

  /**
   * Loads the labels and Words.json from the model folder. Without Words.json (a model that
   * shipped without its words file) every class is dealable at the middle score.
   */
  static load(modelDir: string, log: (line: string) => void = () => undefined): WordCatalogue {
    const labels = readLabels(path.join(modelDir, 'EnglishLabels.txt'));
    const wordsFile = path.join(modelDir, 'Words.json');
    if (!fs.existsSync(wordsFile)) {
      log(`rooms: ${wordsFile} is missing; every one of the ${labels.length} classes is dealable`);
      return new WordCatalogue(labels, labels.map((english, index) => ({ index, english, score: wordScore(undefined) })));
    }
    const doc = JSON.parse(fs.readFileSync(wordsFile, 'utf8')) as { dealable?: unknown };
    if (!Array.isArray(doc.dealable)) throw new Error(`${wordsFile}: no "dealable" list`);
    const dealable = doc.dealable.map((e: { index?: unknown; english?: unknown; top3?: unknown }) => {
      const index = Number(e.index);
      if (typeof e.english === 'string' && labels[index] !== e.english) {
        throw new Error(`${wordsFile}: class ${index} is "${labels[index]}" in the labels but "${e.english}" in the words file`);
      }
      const recall = typeof e.top3 === 'number' ? e.top3 : undefined;
      return { index, english: labels[index] ?? '', recall, score: wordScore(recall) };
    });
    return new WordCatalogue(labels, dealable);
  }
}

export interface DealtPair { firstWord: number; twoWord: number; firstWordScore: number; twoWordScore: number }

/**
 * Deals `pairs` word pairs. No word comes twice while unused dealable words remain; only a
 * list longer than the catalogue starts over with a fresh shuffle.
 */
export function dealPairs(catalogue: WordCatalogue, pairs: number, random: () => number = Math.random, avoid: Set<number> = new Set()): DealtPair[] {
  const out: DealtPair[] = [];
  let deck: DealableWord[] = [];
  const refill = (): void => {
    let fresh = catalogue.dealable.filter((w) => !avoid.has(w.index));
    if (fresh.length < 2) {
      avoid.clear();
      fresh = catalogue.dealable;
    }
    deck = shuffle(fresh, random);
  };
  while (out.length < pairs) {
    if (deck.length < 2) refill();
    const a = deck.pop()!, b = deck.pop()!;
    avoid.add(a.index);
    avoid.add(b.index);
    out.push({ firstWord: a.index, twoWord: b.index, firstWordScore: a.score, twoWordScore: b.score });
  }
  return out;
}

export function shuffle<T>(items: T[], random: () => number = Math.random): T[] {
  const a = [...items];
  for (let i = a.length - 1; i > 0; i--) {
    const j = Math.floor(random() * (i + 1));
    [a[i], a[j]] = [a[j], a[i]];
  }
  return a;
}
