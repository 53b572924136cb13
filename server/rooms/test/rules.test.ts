// The match rules that need no server: word list and scores, dealing, finishing order and
// rewards, sender limits, claimed images, and the doodles bots replay.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { WordCatalogue, dealPairs, wordScore } from '../src/words.ts';
import { finishingOrder } from '../src/results.ts';
import { TokenBucket } from '../src/limits.ts';
import { parseImage } from '../src/recognizer.ts';
import { DoodleLibrary, fingerPositions, parseDoodleLine, toCanvas } from '../src/doodles.ts';

function modelDir(labels: string[], words?: unknown): string {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tramzo-words-'));
  fs.writeFileSync(path.join(dir, 'EnglishLabels.txt'), labels.join('\r\n'));
  if (words !== undefined) fs.writeFileSync(path.join(dir, 'Words.json'), JSON.stringify(words));
  return dir;
}

test('word scores grow with difficulty: 1 at perfect recall, 5 at the dealable limit', () => {
  for (const [recall, score] of [[1, 1], [0.95, 2], [0.9, 3], [0.85, 4], [0.8, 5], [0.5, 5], [undefined, 3]] as const) {
    assert.equal(wordScore(recall), score, `recall ${recall}`);
  }
});

test('the dealable list comes from the words file; a file that disagrees with the labels is refused', () => {
  const labels = ['apple', 'banana', 'cat', 'dog'];
  const ok = WordCatalogue.load(modelDir(labels, { dealable: [{ index: 0, english: 'apple', top3: 0.99 }, { index: 2, english: 'cat', top3: 0.81 }] }));
  assert.deepEqual(ok.dealable.map((w) => [w.index, w.score]), [[0, 1], [2, 5]]);
  assert.throws(() => WordCatalogue.load(modelDir(labels, { dealable: [{ index: 1, english: 'apple', top3: 0.9 }, { index: 2, english: 'cat', top3: 0.9 }] })), /"banana" in the labels/);
  assert.throws(() => WordCatalogue.load(modelDir(labels, { dealable: [{ index: 9, top3: 0.9 }, { index: 2, top3: 0.9 }] })), /not a class/);
  assert.throws(() => WordCatalogue.load(modelDir(labels, { other: [] })), /no "dealable"/);
  // Without a words file every class may be dealt.
  assert.equal(WordCatalogue.load(modelDir(labels)).dealable.length, 4);
});

test('dealing repeats no word until the list is used up', () => {
  const labels = Array.from({ length: 12 }, (_, i) => `c${i}`);
  const cat = WordCatalogue.load(modelDir(labels));
  const used = new Set<number>();
  const first = dealPairs(cat, 6, Math.random, used).flatMap((p) => [p.firstWord, p.twoWord]);
  assert.equal(new Set(first).size, 12);
  // More pairs than words: a second round starts over only then.
  const more = dealPairs(cat, 3, Math.random, used).flatMap((p) => [p.firstWord, p.twoWord]);
  assert.equal(new Set(more).size, 6);
  for (const p of dealPairs(cat, 20)) assert.notEqual(p.firstWord, p.twoWord);
});

test('finishing order: points first, ties keep seat order, share their place and split its coins', () => {
  const f = (key: string, seat: number, point: number, corrects = 0) => ({ key, seat, point, corrects });
  const cases = [
    { name: 'distinct points', players: [f('a', 0, 3), f('b', 1, 9), f('c', 2, 5), f('d', 3, 0)],
      order: ['b', 'c', 'a', 'd'], places: [1, 2, 3, 4], coins: [100, 50, 25, 0], outcomes: ['win', 'loss', 'loss', 'loss'] },
    { name: 'a tie at the top', players: [f('a', 0, 6), f('b', 1, 6), f('c', 2, 2), f('d', 3, 1)],
      order: ['a', 'b', 'c', 'd'], places: [1, 1, 3, 4], coins: [75, 75, 25, 0], outcomes: ['draw', 'draw', 'loss', 'loss'] },
    { name: 'nobody scored', players: [f('a', 0, 0), f('b', 1, 0), f('c', 2, 0), f('d', 3, 0)],
      order: ['a', 'b', 'c', 'd'], places: [1, 1, 1, 1], coins: [0, 0, 0, 0], outcomes: ['draw', 'draw', 'draw', 'draw'] },
  ];
  for (const c of cases) {
    const r = finishingOrder(c.players, 100, [1, 0.5, 0.25, 0], 5);
    assert.deepEqual(r.map((p) => p.player.key), c.order, c.name);
    assert.deepEqual(r.map((p) => p.place), c.places, c.name);
    assert.deepEqual(r.map((p) => p.coin), c.coins, c.name);
    assert.deepEqual(r.map((p) => p.outcome), c.outcomes, c.name);
  }
  assert.equal(finishingOrder([f('a', 0, 4, 3)], 10, [1], 5)[0].xp, 15, 'experience per recognised drawing');
});

test('a token bucket allows its burst, then its rate', () => {
  const b = new TokenBucket(10, 3, 0);
  assert.deepEqual([b.take(0), b.take(0), b.take(0), b.take(0)], [true, true, true, false]);
  assert.equal(b.take(100), true, 'one token back after 100 ms at 10 a second');
  assert.equal(b.take(100), false);
});

test('a claimed image is exactly 1,024 whole numbers 0-255', () => {
  const good = new Array(1024).fill(0).map((_, i) => i % 256);
  assert.ok(parseImage(good) instanceof Float32Array);
  for (const [name, image] of [
    ['not an array', 'x'], ['too short', good.slice(1)], ['too long', [...good, 0]],
    ['negative', [...good.slice(1), -1]], ['fraction', [...good.slice(1), 1.5]], ['text', [...good.slice(1), '3']], ['NaN', [...good.slice(1), Number.NaN]],
  ] as const) {
    assert.equal(typeof parseImage(image), 'string', name);
  }
});

test('doodle lines become canvas strokes: centred, y up, 2.5 units per dataset unit, a finger position every 24 units', () => {
  assert.equal(parseDoodleLine('{"drawing": [[[0, 1], [0]]]}'), undefined, 'x and y of different lengths');
  assert.equal(parseDoodleLine('not json'), undefined);
  assert.equal(parseDoodleLine('{"drawing": []}'), undefined);
  const strokes = parseDoodleLine('{"word":"square","drawing":[[[0,100,100],[0,0,100]]]}')!;
  const canvas = toCanvas(strokes);
  assert.deepEqual(canvas[0], [{ x: -125, y: 125 }, { x: 125, y: 125 }, { x: 125, y: -125 }]);
  const walked = fingerPositions(canvas[0]);
  assert.equal(walked.length, Math.floor(500 / 24) + 2);
  for (let i = 1; i < walked.length - 1; i++) {
    const d = Math.hypot(walked[i].x - walked[i - 1].x, walked[i].y - walked[i - 1].y);
    assert.ok(Math.abs(d - 24) < 1e-6 || i === 11, `step ${i} is ${d}`);
  }
  assert.deepEqual(walked[walked.length - 1], { x: 125, y: -125 });

  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tramzo-doodles-'));
  fs.writeFileSync(path.join(dir, 'square.ndjson'), 'garbage\n{"drawing":[[[0,100,100],[0,0,100]]]}\n');
  const lib = new DoodleLibrary(dir);
  assert.deepEqual(lib.drawingFor('square')[0], walked, 'the library replays the human drawing');
  assert.ok(lib.drawingFor('no such class').length > 0, 'a class without a file gets generated strokes');
  assert.ok(new DoodleLibrary(path.join(dir, 'missing')).drawingFor('square').length > 0);
});
