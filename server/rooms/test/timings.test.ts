// The room server's own timings: match length and the wait for bots, set once for every room
// kind so that a whole match takes seconds.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { GameStatus } from '../src/schema.ts';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { doodlesBesideCheckout, loadRoomSettings } from '../src/settings.ts';
import { RoomHarness, Player, quickKind, until } from './helpers.ts';

test('the timing settings are read as seconds, and unset leaves each kind its own', () => {
  const set = loadRoomSettings({ TRAMZO_ROOMS_COMPETITION_TIME: '2.5', TRAMZO_ROOMS_BOT_WAIT: '0' });
  assert.equal(set.competitionTimeS, 2.5);
  assert.equal(set.botWaitS, 0);
  const unset = loadRoomSettings({ TRAMZO_ROOMS_COMPETITION_TIME: '' });
  assert.equal(unset.competitionTimeS, undefined);
  assert.equal(unset.botWaitS, undefined);
  for (const bad of ['-1', 'soon', 'NaN']) {
    assert.throws(() => loadRoomSettings({ TRAMZO_ROOMS_BOT_WAIT: bad }), /TRAMZO_ROOMS_BOT_WAIT must be a number of seconds/);
  }
});

test('the bots\' skill settings are chances from 0 to 1, the lower bound not above the upper', () => {
  const never = loadRoomSettings({ TRAMZO_ROOMS_BOT_SKILL_MIN: '0', TRAMZO_ROOMS_BOT_SKILL_MAX: '0' });
  assert.deepEqual([never.botSkillMin, never.botSkillMax], [0, 0]);
  const unset = loadRoomSettings({});
  assert.deepEqual([unset.botSkillMin, unset.botSkillMax], [0.45, 0.85]);
  for (const [min, max, problem] of [['-0.1', '0.5', /from 0 to 1/], ['0.2', '1.5', /from 0 to 1/], ['0.9', '0.3', /not be above/]] as const) {
    assert.throws(() => loadRoomSettings({ TRAMZO_ROOMS_BOT_SKILL_MIN: min, TRAMZO_ROOMS_BOT_SKILL_MAX: max }), problem);
  }
});

test('a kind of a minute and a half with a long wait for bots plays in seconds under the settings', async () => {
  const env = { TRAMZO_ROOMS_COMPETITION_TIME: '1.5', TRAMZO_ROOMS_BOT_WAIT: '0.3' };
  const h = await RoomHarness.start([quickKind('slow', { competition_time: 90, bot_join_wait_time: 600, join_game_fee: 0 })],
    { competitionTimeS: loadRoomSettings(env).competitionTimeS, botWaitS: loadRoomSettings(env).botWaitS });
  try {
    // Not a first match, so the wait for bots applies.
    const g = await h.guest({ coin: 100, played: true });
    const p = await Player.join(h.client(), g.token, 'slow');
    const joined = Date.now();
    await until('bots to fill the room', () => p.status === GameStatus.PendingForInitScene, 5000);
    assert.ok(Date.now() - joined >= 250, 'bots waited for the set time');
    p.room.send('ready');
    await until('the match to start', () => p.status === GameStatus.Started);
    const started = Date.now();
    await until('the match to end', () => p.status === GameStatus.Ended, 5000);
    const length = Date.now() - started;
    assert.ok(length >= 1400 && length < 4000, `the match took ${length} ms`);
    await until('the reward', () => p.message('reward') !== undefined);
  } finally {
    await h.stop();
  }
});

test('the doodles bots draw are found beside the checkout or beside a folder above it', () => {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'tramzo-doodles-'));
  const strokes = path.join(root, 'shared/data/doodles/quickdraw_strokes_simplified');
  fs.mkdirSync(strokes, { recursive: true });
  assert.equal(doodlesBesideCheckout(path.join(root, 'checkout')), strokes);
  assert.equal(doodlesBesideCheckout(path.join(root, 'wt', 'checkout')), strokes);
  // Nowhere to be found: the place beside the checkout, which the library reports as missing.
  const lonely = fs.mkdtempSync(path.join(os.tmpdir(), 'tramzo-lonely-'));
  assert.equal(doodlesBesideCheckout(path.join(lonely, 'checkout')), path.join(lonely, 'shared/data/doodles/quickdraw_strokes_simplified'));
});
