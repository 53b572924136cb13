import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { runAdmin } from '../src/admin.ts';
import { TestServer } from './helpers.ts';

let s: TestServer;
before(async () => { s = await TestServer.start(); });
after(async () => { await s.stop(); });

const info = async (token: string) => (await s.get('/event/get_challenge_info/', token)).body;
const enter = (fee: number, token: string) => s.post('/event/start_challenge/', { fee }, token);
const score = (id: number, value: number) => runAdmin(s.db, 'challenge-score', ['--id', String(id), '--score', String(value)], () => {});

test('the end date is the challenge end in UTC with its Z', async () => {
  const g = await s.guest();
  const body = await info(g.token);
  const row = await s.db.one<{ ends_at: number }>('SELECT ends_at FROM challenges WHERE id = ?', [body.id]);
  assert.match(body.end_date, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$/);
  assert.equal(Date.parse(body.end_date), Math.floor(Number(row!.ends_at) / 1000) * 1000);
});

test('free tries are counted, then each try costs the fee the player was shown', async () => {
  const g = await s.guest();
  await s.db.run('UPDATE users SET coin = 100 WHERE id = ?', [g.id]);
  const free = (await s.get('/app/v2/initial/?app_version=1.0.0', g.token)).body.config.max_free_try_challenge;
  const { id } = await info(g.token);
  const row = await s.db.one<{ data: string }>('SELECT data FROM challenges WHERE id = ?', [id]);
  const price = Number(JSON.parse(row!.data).coin_required);
  assert.ok(price > 0);
  for (let i = 1; i <= free; i++) {
    const r = await enter(0, g.token);
    assert.equal(r.status, 200);
    assert.equal(r.body.num_of_try, i);
    assert.equal(r.body.coin_required, i < free ? 0 : price);
  }
  assert.equal(await s.coins(g.id), 100);

  const stale = await enter(0, g.token);  // the page still showed a free try
  assert.equal(stale.status, 409);
  assert.ok(stale.body.description.length > 0);
  assert.equal((await info(g.token)).num_of_try, free);

  const paid = await enter(price, g.token);
  assert.equal(paid.status, 200);
  assert.equal(paid.body.num_of_try, free + 1);
  assert.equal(await s.coins(g.id), 100 - price);

  await s.db.run('UPDATE users SET coin = 10 WHERE id = ?', [g.id]);
  const poor = await enter(price, g.token);
  assert.deepEqual([poor.status, poor.body.coin], [402, 10]);
  assert.equal((await info(g.token)).num_of_try, free + 1);
  assert.equal(await s.coins(g.id), 10);
});

test('the leaderboard lists players by best score past the rewards, and the own standing agrees with it', async () => {
  const players: { id: number; token: string }[] = [];
  for (let i = 0; i < 5; i++) players.push(await s.guest());
  const [first, second, third, fourth, fifth] = players;
  await score(second.id, 70);
  await score(first.id, 90);
  await score(first.id, 20);  // a worse try keeps the best
  await score(third.id, 50);
  await score(fourth.id, 50);  // a tie goes by the earlier player
  await score(fifth.id, 10);
  const body = await info(fourth.token);
  const mine = body.records.filter((r: any) => players.some((p) => p.id === r.user));
  assert.deepEqual(mine.map((r: any) => [r.user, r.rewards_coin]), [[first.id, 90], [second.id, 70], [third.id, 50], [fourth.id, 50], [fifth.id, 10]]);
  assert.ok(body.records.length > body.rewards.length);
  assert.equal(body.rewards.length, 3);
  const place = body.records.findIndex((r: any) => r.user === fourth.id) + 1;
  assert.deepEqual([body.user_rank, body.user_score, body.num_of_try], [place, 50, 1]);
});

test('without a running challenge neither the info nor a try is served', async () => {
  const g = await s.guest();
  assert.equal((await s.get('/event/get_challenge_info/', g.token)).status, 200);
  await runAdmin(s.db, 'end-challenge', [], () => {});
  for (const r of [await s.get('/event/get_challenge_info/', g.token), await enter(0, g.token)]) {
    assert.equal(r.status, 404);
    assert.ok(r.body.description.length > 0);
  }
});
