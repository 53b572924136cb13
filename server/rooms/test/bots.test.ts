// Bots replay human drawings of their word through the state every rival sees, and score.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fingerPositions, toCanvas } from '../src/doodles.ts';
import { readLabels } from '../src/words.ts';
import { loadRoomSettings } from '../src/settings.ts';
import { RoomHarness, Player, quickKind, until } from './helpers.ts';

// Every class is drawn as the same two-stroke shape, so the replayed points are known.
const SHAPE = [[[0, 200, 200], [0, 0, 120]], [[40, 160], [60, 60]]];
let h: RoomHarness;
before(async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tramzo-bot-doodles-'));
  for (const name of readLabels(path.join(loadRoomSettings().modelDir, 'EnglishLabels.txt'))) {
    fs.writeFileSync(path.join(dir, `${name}.ndjson`), JSON.stringify({ word: name, drawing: SHAPE }) + '\n');
  }
  h = await RoomHarness.start([quickKind('bots', { competition_time: 20, join_game_fee: 0 })], { doodleDir: dir, botSkillMin: 1, botSkillMax: 1, botPace: 3 });
});
after(async () => h.stop());

test('bots draw their word from the doodle folder point by point and get recognised', async () => {
  const g = await h.guest();
  const p = await Player.join(h.client(), g.token, 'bots');
  await p.readyAndStart();
  const bots = [...p.state.players.keys()].filter((k: string) => k !== p.room.sessionId).map((k: string) => p.state.players.get(k));
  const expected = fingerPositions(toCanvas(SHAPE)[0]);
  const started = Date.now();
  await until('a bot line with the whole first stroke', () => bots.some((b: any) => b.painting.length > 0 && b.painting[0].points.length >= expected.length));
  const line = bots.find((b: any) => b.painting.length > 0 && b.painting[0].points.length >= expected.length).painting[0];
  const got = [...line.points].slice(0, expected.length).map((q: any) => [q.x, q.y]);
  assert.deepEqual(got, expected.map((q) => [Math.fround(q.x), Math.fround(q.y)]));
  assert.ok(Date.now() - started >= 300, 'points come at a finger pace, not at once');
  await until('a bot to score', () => bots.some((b: any) => b.point > 0 && b.corrects > 0), 10_000);
  await p.room.leave();
});
