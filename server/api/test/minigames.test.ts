import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { TestServer } from './helpers.ts';

let s: TestServer;
before(async () => { s = await TestServer.start(); });
after(async () => { await s.stop(); });

const START = '/mini_game/start/';
const PRICE = 40; // the seed's cost_of_try_locked_games; one free try (num_of_free_try_locked_games)
const key = (n: string) => `mini-game-key-${n}-0123456789abcdef`;
const start = (token: string, id: number, cost: number, k?: string) =>
  s.request('POST', START, { token, form: { mini_game_id: id, cost }, headers: k ? { 'Idempotency-Key': k } : {} });

async function player(level: number, coins: number) {
  const g = await s.guest();
  await s.db.run('UPDATE users SET level = ?, coin = ? WHERE id = ?', [level, coins, g.id]);
  return g;
}
async function catalogue(token: string): Promise<any[]> {
  const r = await s.get('/app/v2/initial/', token);
  assert.equal(r.status, 200);
  return r.body.mini_games;
}
const kind = (games: any[], id: number) => games.find((m) => m.id === id);

test('the catalogue comes grouped by brain type, locked by the player\'s level, with English difficulties', async () => {
  const g = await player(5, 100);
  const games = await catalogue(g.token);
  assert.deepEqual(games.map((m) => m.id), [1, 2, 5, 3, 4, 6]);
  assert.deepEqual(games.map((m) => m.brain_type), [1, 1, 2, 3, 4, 4]);
  assert.deepEqual(games.map((m) => [m.id, m.is_unlocked]),
    [[1, true], [2, true], [5, true], [3, false], [4, false], [6, false]], 'unlocked at or above its level');
  assert.deepEqual(games.map((m) => m.difficulty_level), ['Easy', 'Normal', 'Easy', 'Hard', 'Hard', 'Normal']);
  assert.ok(games.every((m) => m.trying_number === 0));
});

test('a locked kind: the free try costs nothing, then each try costs the price, and both are counted', async () => {
  const g = await player(1, 100);
  const free = await start(g.token, 3, 0);
  assert.equal(free.status, 200, free.text);
  assert.deepEqual([free.body.id, free.body.is_unlocked, free.body.trying_number], [3, false, 1]);
  assert.equal(await s.coins(g.id), 100);
  const paid = await start(g.token, 3, PRICE);
  assert.equal(paid.status, 200, paid.text);
  assert.equal(paid.body.trying_number, 2);
  assert.equal(await s.coins(g.id), 100 - PRICE);
  assert.equal(kind(await catalogue(g.token), 3).trying_number, 2, 'the initial data carries the count');
  assert.equal(kind(await catalogue(g.token), 4).trying_number, 0, 'counted per kind');
});

test('a start at another price than the back end\'s is refused and changes nothing', async () => {
  const g = await player(1, 100);
  const cases = [
    { id: 3, cost: PRICE, why: 'the free try is still there' },
    { id: 1, cost: PRICE, why: 'an unlocked kind is free' },
    { id: 3, cost: 5, why: 'a made-up price' },
  ];
  for (const c of cases) {
    const r = await start(g.token, c.id, c.cost);
    assert.equal(r.status, 409, c.why);
    assert.ok(r.body.description, c.why);
  }
  assert.equal(await s.coins(g.id), 100);
  assert.equal(kind(await catalogue(g.token), 3).trying_number, 0);
});

test('a paid try with too few coins answers 400 with the balance and counts nothing', async () => {
  const g = await player(1, PRICE - 1);
  assert.equal((await start(g.token, 4, 0)).status, 200, 'the free try');
  const r = await start(g.token, 4, PRICE);
  assert.equal(r.status, 400);
  assert.deepEqual([r.body.detail, r.body.coin], ['coins', PRICE - 1]);
  assert.equal(await s.coins(g.id), PRICE - 1);
  assert.equal(kind(await catalogue(g.token), 4).trying_number, 1);
});

test('starting an unlocked kind charges nothing and is not a try', async () => {
  const g = await player(30, 10);
  const r = await start(g.token, 4, 0);
  assert.equal(r.status, 200, r.text);
  assert.deepEqual([r.body.is_unlocked, r.body.trying_number], [true, 0]);
  assert.equal(await s.coins(g.id), 10);
});

test('bad starts: an unknown kind is 404, a missing or malformed field 400, no token 401', async () => {
  const g = await player(1, 100);
  assert.equal((await start(g.token, 999, 0)).status, 404);
  assert.equal((await s.post(START, { mini_game_id: 3 }, g.token)).status, 400);
  assert.equal((await s.post(START, { mini_game_id: 'three', cost: 0 }, g.token)).status, 400);
  assert.equal((await s.post(START, { mini_game_id: 3, cost: 0 })).status, 401);
  assert.equal(kind(await catalogue(g.token), 3).trying_number, 0);
});

test('a paid try retried under its key charges and counts once', async () => {
  const g = await player(1, 100);
  await start(g.token, 6, 0);
  const first = await start(g.token, 6, PRICE, key('retry'));
  const again = await start(g.token, 6, PRICE, key('retry'));
  assert.equal(first.status, 200);
  assert.deepEqual([again.status, again.text], [first.status, first.text]);
  assert.equal(await s.coins(g.id), 100 - PRICE);
  assert.equal(kind(await catalogue(g.token), 6).trying_number, 2);
});

test('starts at the same moment take the one free try once', async () => {
  const g = await player(1, 100);
  const replies = await Promise.all(Array.from({ length: 6 }, () => start(g.token, 3, 0)));
  assert.equal(replies.filter((r) => r.status === 200).length, 1);
  assert.ok(replies.filter((r) => r.status !== 200).every((r) => r.status === 409));
  assert.equal(kind(await catalogue(g.token), 3).trying_number, 1);
  assert.equal(await s.coins(g.id), 100);
});
