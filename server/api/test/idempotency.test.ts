import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { signPurchase } from '../src/routes-economy.ts';
import { TestServer } from './helpers.ts';

let s: TestServer;
before(async () => { s = await TestServer.start(); });
after(async () => { await s.stop(); });

const key = (n: string) => `test-key-${n}-0123456789abcdef`;
const post = (path: string, form: Record<string, string | number>, token: string, k?: string) =>
  s.request('POST', path, { token, form, headers: k ? { 'Idempotency-Key': k } : {} });

test('a repeated key is answered with the first answer and charges once', async () => {
  const g = await s.guest();
  const before = await s.coins(g.id);
  const first = await post('/item/buy_item/', { item_id: 121 }, g.token, key('skips'));
  const again = await post('/item/buy_item/', { item_id: 121 }, g.token, key('skips'));
  assert.equal(first.status, 200);
  assert.deepEqual([again.status, again.text], [first.status, first.text]);
  assert.equal(await s.coins(g.id), before - 60);
  const fresh = await post('/item/buy_item/', { item_id: 121 }, g.token, key('skips-2'));
  assert.equal(fresh.status, 200, 'a new key is a new purchase');
  assert.equal(await s.coins(g.id), before - 120);
});

test('a store token retried under its key shows the success again, not "already used"', async () => {
  const g = await s.guest();
  const form = { item_id: 102, purchase_token: signPurchase(s.settings.storeSecrets.bazar, 102, 'order-idem-1'), market_place: 'bazar' };
  const first = await post('/item/buy_item/', form, g.token, key('store'));
  const after = await s.coins(g.id);
  const retry = await post('/item/buy_item/', form, g.token, key('store'));
  assert.equal(first.status, 200);
  assert.deepEqual([retry.status, retry.text], [first.status, first.text]);
  assert.equal(await s.coins(g.id), after);
  const fresh = await post('/item/buy_item/', form, g.token);
  assert.equal(fresh.status, 200, 'without the key the buyer still gets the confirmation');
  assert.equal(await s.coins(g.id), after, 'and nothing twice');
});

test('an error answer is replayed too; keys are per player and per route', async () => {
  const a = await s.guest();
  const b = await s.guest();
  await s.db.run('UPDATE users SET coin = 10 WHERE id = ?', [a.id]);
  const poor = await post('/item/buy_item/', { item_id: 121 }, a.token, key('shared'));
  assert.equal(poor.status, 202);
  await s.db.run('UPDATE users SET coin = 1000 WHERE id = ?', [a.id]);
  assert.equal((await post('/item/buy_item/', { item_id: 121 }, a.token, key('shared'))).status, 202, 'the first answer stands');
  assert.equal((await post('/item/buy_item/', { item_id: 121 }, b.token, key('shared'))).status, 200, 'another player’s key');
  const other = await post('/item/charge_pencil/', { item_id: 302 }, a.token, key('shared'));
  assert.equal(other.status, 422);
});

test('malformed keys are refused and routes that change nothing ignore the key', async () => {
  const g = await s.guest();
  for (const bad of ['short', 'x'.repeat(129), 'spaces are not allowed here']) {
    const r = await post('/item/buy_item/', { item_id: 121 }, g.token, bad);
    assert.equal(r.status, 400, bad);
  }
  const before = await s.coins(g.id);
  assert.equal(before, 500, 'a refused key charged nothing');
  for (let i = 0; i < 2; i++) {
    const r = await post('/app/submit_user_behavior/', { event_main: 'Welcome:Enter', client_coin: 1 }, g.token, key('behaviour'));
    assert.equal(r.status, 200);
  }
  const n = await s.db.one<{ n: number }>('SELECT COUNT(*) AS n FROM behaviour_events WHERE user_id = ?', [g.id]);
  assert.equal(Number(n!.n), 2);
});

test('parallel requests with one key run once', async () => {
  const g = await s.guest();
  const replies = await Promise.all(Array.from({ length: 6 }, () => post('/item/buy_item/', { item_id: 121 }, g.token, key('parallel'))));
  assert.deepEqual(new Set(replies.map((r) => r.status)), new Set([200]));
  assert.equal(new Set(replies.map((r) => r.text)).size, 1);
  assert.equal(await s.coins(g.id), 500 - 60);
});
