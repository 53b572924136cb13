// The two boards and the weekly history: who is listed, in which place, the league's end, and a
// seeded league.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { runAdmin } from '../src/admin.ts';
import { RANKING_BEST } from '../src/routes-social.ts';
import { TestServer } from './helpers.ts';

let s: TestServer;
// Every player here signs up from one address.
before(async () => { s = await TestServer.start({ signupQuotaPerDay: 1000 }); });
after(async () => { await s.stop(); });

test('the weekly end date is written in UTC whatever the server\'s time zone', async () => {
  const zone = process.env.TZ;
  process.env.TZ = 'Asia/Tehran';
  try {
    const g = await s.guest();
    await s.db.tx(async (q) => {
      await q.run('UPDATE weeks SET closed_at = ? WHERE closed_at IS NULL', [Date.now()]);
      await q.run('INSERT INTO weeks (starts_at, ends_at) VALUES (?, ?)', [Date.now(), Date.UTC(2030, 0, 5, 20, 30, 40)]);
    });
    const weekly = await s.get('/user_management/ranking_list/?weekly', g.token);
    assert.equal(weekly.body.date_of_weekend, '2030-01-05T20:30');
    assert.equal((await s.get('/user_management/ranking_list/?bests', g.token)).body.date_of_weekend, '', 'the all-time board has no end');
  } finally {
    if (zone === undefined) delete process.env.TZ; else process.env.TZ = zone;
  }
});

test('boards: only players who scored, ranks of the board shown, the players around after the top list', async () => {
  await s.db.run('UPDATE users SET score = 0, weekly_score = 0');
  const board = async (type: string, token: string) => (await s.get(`/user_management/ranking_list/?${type}`, token)).body;
  const idle = await s.guest();
  assert.deepEqual([(await board('bests', idle.token)).best, (await board('bests', idle.token)).around_me], [[], []]);

  const players: { token: string; id: number }[] = [];
  for (let i = 0; i < RANKING_BEST + 6; i++) {
    const g = await s.guest();
    // All-time order is the reverse of the weekly order, so each board must use its own column.
    await s.db.run('UPDATE users SET score = ?, weekly_score = ? WHERE id = ?', [1000 - i, 100 + i, g.id]);
    players.push(g);
  }
  const bests = await board('bests', idle.token);
  assert.equal(bests.best.length, RANKING_BEST);
  assert.deepEqual(bests.around_me, [], 'a player who never scored is on neither list');
  assert.deepEqual(bests.best.slice(0, 2).map((u: any) => [u.user, u.rank]), [[players[0].id, 1], [players[1].id, 2]]);

  const fourthBelow = players[RANKING_BEST + 3];
  const around = (await board('bests', fourthBelow.token)).around_me.map((u: any) => [u.user, u.rank]);
  assert.deepEqual(around, [RANKING_BEST, RANKING_BEST + 1, RANKING_BEST + 2, RANKING_BEST + 3, RANKING_BEST + 4, RANKING_BEST + 5]
    .map((i) => [players[i].id, i + 1]), 'three above and two below, none of the top list');
  const justBelow = (await board('bests', players[RANKING_BEST].token)).around_me.map((u: any) => u.user);
  assert.equal(justBelow[0], players[RANKING_BEST].id, 'the first place after the top list starts the players around');

  const weekly = await board('weekly', players[0].token);
  assert.deepEqual(weekly.best.slice(0, 2).map((u: any) => [u.user, u.rank, u.rewards_coin]),
    [[players[RANKING_BEST + 5].id, 1, 100 + RANKING_BEST + 5], [players[RANKING_BEST + 4].id, 2, 100 + RANKING_BEST + 4]]);
  assert.deepEqual(weekly.around_me.map((u: any) => u.rank), [RANKING_BEST + 3, RANKING_BEST + 4, RANKING_BEST + 5, RANKING_BEST + 6]);
});

test('seeded players fill both boards and the history once', async () => {
  await s.db.run('UPDATE users SET score = 0, weekly_score = 0');
  const lines: string[] = [];
  await runAdmin(s.db, 'seed-players', [], (l) => lines.push(l));
  assert.match(lines[0], /^(6[0-9]|[7-9][0-9]) players seeded$/);
  await runAdmin(s.db, 'seed-players', [], (l) => lines.push(l));
  assert.equal(lines[1], 'the players were seeded before');
  const g = await s.guest();
  const bests = (await s.get('/user_management/ranking_list/?bests', g.token)).body;
  assert.equal(bests.best.length, RANKING_BEST);
  for (const u of bests.best) {
    assert.match(u.avatar, /^http:\/\/127\.0\.0\.1:\d+\/media\/avatars\/avatar_\d+\.png$/);
    assert.match(u.avatar_items.brain_link, /\/media\/avatar_parts\/brain_\d\.png$/);
  }
  const ranks = bests.best.map((u: any) => u.rank);
  assert.deepEqual(ranks, [...ranks].sort((a: number, b: number) => a - b), 'ranks rise down the list');
  const history = (await s.get('/event/ranking_history/?event=weekly', g.token)).body;
  assert.ok(history.length >= 3);
  const dates = history.map((w: any) => Date.parse(w.date));
  assert.deepEqual(dates, [...dates].sort((a: number, b: number) => b - a), 'the newest week first');
  assert.deepEqual(history[0].users.map((u: any) => u.reward.coin), [1000, 600, 400, 200, 100]);
  const signIn = await s.put('/user_management/login/', { identifier: bests.best[0].username, password: 'anything' });
  assert.equal(signIn.status, 403, 'nobody signs in as a seeded player');
});

test('the operator sets a player\'s scores, never below zero', async () => {
  await s.db.run('UPDATE users SET score = 0, weekly_score = 0');
  const g = await s.guest();
  await runAdmin(s.db, 'player', ['--id', String(g.id), '--score', '77', '--weekly-score', '5'], () => {});
  const row = (await s.get('/user_management/ranking_list/?weekly', g.token)).body.best.find((u: any) => u.user === g.id);
  assert.equal(row.rewards_coin, 5);
  assert.equal((await s.get('/user_management/ranking_list/?bests', g.token)).body.best.find((u: any) => u.user === g.id).rewards_coin, 77);
  for (const bad of [['--score', '-1'], ['--weekly-score', 'x']])
    await assert.rejects(runAdmin(s.db, 'player', ['--id', String(g.id), ...bad], () => {}), Error, bad.join(' '));
});
