import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { signPurchase } from '../src/routes-economy.ts';
import { TestServer } from './helpers.ts';
import { loadSettings } from '../src/settings.ts';

let s: TestServer;
before(async () => { s = await TestServer.start(); });
after(async () => { await s.stop(); });

const secret = () => s.settings.storeSecrets.bazar;

test('free coins and video coins pay once per interval and answer 400 when too early', async () => {
  const g = await s.guest();
  const cases = [
    ['/user_management/earn_free_coin/', 'last_free_coin_at', 50],
    ['/user_management/earn_coin_with_video/', 'last_video_coin_at', 30],
  ] as const;
  for (const [path, column, amount] of cases) {
    const before = await s.coins(g.id);
    const first = await s.put(path, {}, g.token);
    assert.equal(first.status, 200, path);
    assert.equal(first.body.prize, String(amount));
    assert.equal(await s.coins(g.id), before + amount);
    const early = await s.put(path, {}, g.token);
    assert.equal(early.status, 400, path);
    assert.match(early.body.detail, /retry in \d+ s/);
    assert.equal(await s.coins(g.id), before + amount, 'nothing paid when too early');
    await s.db.run(`UPDATE users SET ${column} = ${column} - 86400000 WHERE id = ?`, [g.id]);
    assert.equal((await s.put(path, {}, g.token)).status, 200, 'paid again after the interval');
  }
});

test('parallel free-coin claims pay exactly once', async () => {
  const g = await s.guest();
  const before = await s.coins(g.id);
  const replies = await Promise.all(Array.from({ length: 8 }, () => s.put('/user_management/earn_free_coin/', {}, g.token)));
  assert.equal(replies.filter((r) => r.status === 200).length, 1);
  assert.equal(await s.coins(g.id), before + 50);
});

test('a prize code pays once per player; unknown and expired codes answer 400', async () => {
  const a = await s.guest();
  const b = await s.guest();
  const before = await s.coins(a.id);
  const first = await s.put('/app/get_prize/', { code: 'WELCOME' }, a.token);
  assert.equal(first.status, 200);
  assert.deepEqual(first.body.items, [{ type: 'coin', amount: 100 }, { type: 'xp', amount: 20 }]);
  assert.equal(await s.coins(a.id), before + 100);
  const again = await s.put('/app/get_prize/', { code: 'WELCOME' }, a.token);
  assert.equal(again.status, 400);
  assert.ok(again.body.description);
  assert.equal(await s.coins(a.id), before + 100);
  assert.equal((await s.put('/app/get_prize/', { code: 'WELCOME' }, b.token)).status, 200, 'another player may use it');
  await s.db.run("INSERT INTO prize_codes (code, title, description, coin, xp, expires_at) VALUES ('OLD', 't', 'd', 5, 0, 1)");
  for (const code of ['NOSUCH', 'OLD']) assert.equal((await s.put('/app/get_prize/', { code }, a.token)).status, 400, code);
});

test('level-up applies the stored experience', async () => {
  const g = await s.guest();
  const none = await s.get('/user_management/level_up/', g.token);
  assert.deepEqual([none.status, none.body.status, none.body.lvl, none.body.next_xp], [200, false, 1, 100]);
  await s.db.run('UPDATE users SET xp = 130 WHERE id = ?', [g.id]);
  const before = await s.coins(g.id);
  const up = await s.get('/user_management/level_up/', g.token);
  assert.deepEqual([up.body.status, up.body.lvl, up.body.xp, up.body.next_xp], [true, 2, 30, 165]);
  assert.equal(up.body.rewards.coin, 70);
  assert.equal(await s.coins(g.id), before + 70);
});

test('store purchases: a signed token pays once; forged, replayed and misdirected tokens answer 400', async () => {
  const g = await s.guest();
  const before = await s.coins(g.id);
  const token = signPurchase(secret(), 102, 'order-0001-abcdef');
  const okReply = await s.post('/item/buy_item/', { item_id: 102, purchase_token: token, market_place: 'bazar' }, g.token);
  assert.equal(okReply.status, 200);
  assert.equal(okReply.body.coin, before + 1500);
  const thief = await s.guest();
  const thiefBefore = await s.coins(thief.id);
  const stolen = await s.post('/item/buy_item/', { item_id: 102, purchase_token: token, market_place: 'bazar' }, thief.token);
  assert.equal(stolen.status, 400, 'replayed by another player');
  assert.equal(await s.coins(thief.id), thiefBefore);
  const refused: [string, Record<string, string | number>][] = [
    ['replayed by another product id', { item_id: 103, purchase_token: token, market_place: 'bazar' }],
    ['forged signature', { item_id: 103, purchase_token: 'order-0002-abcdef.' + 'a'.repeat(64), market_place: 'bazar' }],
    ['other store key', { item_id: 103, purchase_token: signPurchase(secret(), 103, 'order-0003-abcdef'), market_place: 'myket' }],
    ['unknown store', { item_id: 103, purchase_token: signPurchase(secret(), 103, 'order-0004-abcdef'), market_place: 'apple' }],
    ['coin product via store', { item_id: 121, purchase_token: signPurchase(secret(), 121, 'order-0005-abcdef'), market_place: 'bazar' }],
  ];
  for (const [name, form] of refused) {
    const r = await s.post('/item/buy_item/', form, g.token);
    assert.equal(r.status, 400, name);
    assert.ok(r.body.description, name);
  }
  assert.equal(await s.coins(g.id), before + 1500);
  assert.equal((await s.post('/item/buy_item/', { item_id: 99999, purchase_token: token, market_place: 'bazar' }, g.token)).status, 404);
});

test('a confirmed token sent again by its buyer gets the same confirmation and grants nothing', async () => {
  const g = await s.guest();
  const before = await s.coins(g.id);
  const form = { item_id: 102, purchase_token: signPurchase(secret(), 102, 'order-again-0001'), market_place: 'bazar' };
  const first = await s.post('/item/buy_item/', form, g.token);
  const again = await s.post('/item/buy_item/', form, g.token);
  assert.deepEqual([first.status, again.status], [200, 200]);
  assert.deepEqual([again.body.status, again.body.description, again.body.coin], [first.body.status, first.body.description, before + 1500]);
  assert.equal(await s.coins(g.id), before + 1500);
});

test('a market without a signing key in the settings accepts no purchase', async () => {
  const bare = await TestServer.start({ storeSecrets: {} });
  try {
    const g = await bare.guest();
    const before = await bare.coins(g.id);
    for (const market of ['bazar', 'myket']) {
      const r = await bare.post('/item/buy_item/', { item_id: 102, purchase_token: signPurchase('', 102, 'order-nokey-001'), market_place: market }, g.token);
      assert.equal(r.status, 400, market);
    }
    assert.equal(await bare.coins(g.id), before);
    assert.deepEqual(loadSettings({}).storeSecrets, {}, 'nothing is built in');
  } finally {
    await bare.stop();
  }
});

test('a special offer hands over its coins, pen and avatar', async () => {
  const g = await s.guest();
  const before = await s.coins(g.id);
  const r = await s.post('/item/buy_item/', { item_id: 151, purchase_token: signPurchase(secret(), 151, 'offer-order-77'), market_place: 'bazar' }, g.token);
  assert.equal(r.status, 200);
  assert.equal(await s.coins(g.id), before + 4000);
  const owned = await s.db.all<{ product_id: number }>('SELECT product_id FROM user_items WHERE user_id = ? ORDER BY product_id', [g.id]);
  assert.deepEqual(owned.map((o) => Number(o.product_id)), [301, 318, 406]);
});

test('coin purchases: 202 with the true balance when the player cannot pay', async () => {
  const g = await s.guest();
  await s.db.run('UPDATE users SET coin = 50, level = 30 WHERE id = ?', [g.id]);
  const poor = await s.post('/item/buy_item/', { item_id: 122 }, g.token);
  assert.equal(poor.status, 202);
  assert.equal(poor.body.coin, 50);
  assert.ok(poor.body.description);
  assert.equal(await s.coins(g.id), 50, 'nothing taken');
  await s.db.run('UPDATE users SET coin = 100 WHERE id = ?', [g.id]);
  const skips = await s.post('/item/buy_item/', { item_id: 121 }, g.token);
  assert.equal(skips.status, 200);
  assert.deepEqual([skips.body.coin, skips.body.skips], [40, 3]);
});

test('pens: buy with coins or videos, select, recharge; levels and ownership checked', async () => {
  const g = await s.guest();
  await s.db.run('UPDATE users SET coin = 1000, level = 1 WHERE id = ?', [g.id]);
  const locked = await s.post('/item/buy_item/', { item_id: 305 }, g.token);
  assert.equal(locked.status, 400, 'level too low');
  assert.equal((await s.post('/item/set_pencil/', { item_id: 302 }, g.token)).status, 400, 'not owned');
  const bought = await s.post('/item/buy_item/', { item_id: 302 }, g.token);
  assert.equal(bought.status, 200);
  assert.equal(await s.coins(g.id), 1000 - 120);
  assert.equal((await s.post('/item/buy_item/', { item_id: 302 }, g.token)).status, 400, 'owned already');
  assert.equal((await s.post('/item/buy_item/', { item_id: 304 }, g.token)).status, 200, 'a video pen costs no coins');
  assert.equal(await s.coins(g.id), 1000 - 120);
  assert.equal((await s.post('/item/set_pencil/', { item_id: 302 }, g.token)).status, 200);
  assert.equal((await s.get('/user_management/get_user_rank/', g.token)).body.pen.item, 302);
  await s.db.run('UPDATE user_items SET remaining_charge = 0 WHERE user_id = ? AND product_id = 302', [g.id]);
  assert.equal((await s.post('/item/set_pencil/', { item_id: 302 }, g.token)).status, 400, 'used up');
  const charged = await s.post('/item/charge_pencil/', { item_id: 302 }, g.token);
  assert.equal(charged.status, 200);
  assert.equal(await s.coins(g.id), 1000 - 120 - 20);
  const row = await s.db.one<{ remaining_charge: number }>('SELECT remaining_charge FROM user_items WHERE user_id = ? AND product_id = 302', [g.id]);
  assert.equal(Number(row!.remaining_charge), 60);
  assert.equal((await s.post('/item/charge_pencil/', { item_id: 301 }, g.token)).status, 400, 'unlimited pen');
  await s.db.run('UPDATE users SET coin = 5 WHERE id = ?', [g.id]);
  const poor = await s.post('/item/charge_pencil/', { item_id: 302 }, g.token);
  assert.equal(poor.status, 400);
  assert.equal(poor.body.coin, 5);
});

test('avatars: buy with coins, set; store-only avatars refused without a token', async () => {
  const g = await s.guest();
  await s.db.run('UPDATE users SET coin = 1000, level = 30 WHERE id = ?', [g.id]);
  assert.equal((await s.post('/item/set_avatar/', { item_id: 403 }, g.token)).status, 400, 'not owned');
  assert.equal((await s.post('/item/buy_item/', { item_id: 403 }, g.token)).status, 200);
  assert.equal(await s.coins(g.id), 1000 - 250);
  assert.equal((await s.post('/item/set_avatar/', { item_id: 403 }, g.token)).status, 200);
  const me = await s.get('/user_management/get_user_rank/', g.token);
  assert.match(me.body.avatar, /\/media\/avatars\/avatar_3\.png$/);
  assert.equal((await s.post('/item/buy_item/', { item_id: 412 }, g.token)).status, 400, 'store avatar');
  assert.equal((await s.post('/item/set_avatar/', { item_id: 401 }, g.token)).status, 200, 'free avatar');
});

test('avatar composition: parts must exist, fit their slot and be owned when priced (402)', async () => {
  const g = await s.guest();
  await s.db.run('UPDATE users SET coin = 1000 WHERE id = ?', [g.id]);
  const base = { brain: 501, brain_color: 'FF0000', eye: 507, mouth: 523 };
  const refused: [string, Record<string, string | number>][] = [
    ['part in the wrong slot', { ...base, eye: 501 }],
    ['unknown part', { ...base, mouth: 9999 }],
    ['priced and not owned', { ...base, brain: 503 }],
    ['bad colour', { ...base, brain_color: 'red' }],
  ];
  for (const [name, form] of refused) {
    const r = await s.post('/avatar/set_avatar/', form, g.token);
    assert.equal(r.status, 402, name);
    assert.ok(r.body.description, name);
  }
  assert.equal((await s.post('/avatar/buy_item/', { item: 503 }, g.token)).status, 200);
  assert.equal(await s.coins(g.id), 1000 - 80);
  assert.equal((await s.post('/avatar/buy_item/', { item: 503 }, g.token)).status, 400, 'owned already');
  const saved = await s.post('/avatar/set_avatar/', { ...base, brain: 503, glass: 513, glass_color: '00ff00' }, g.token);
  assert.equal(saved.status, 200);
  assert.deepEqual([saved.body.brain, saved.body.brain_color, saved.body.glass, saved.body.glass_color, saved.body.mustache],
    [503, 'FF0000', 513, '00FF00', null]);
  assert.match(saved.body.brain_link, /\/media\/avatar_parts\/brain_3\.png$/);
  const me = await s.get('/user_management/get_user_rank/', g.token);
  assert.equal(me.body.avatar_items.brain, 503);
});

test('the initial data lists every avatar part by part, the ones the player owns at price 0', async () => {
  const g = await s.guest();
  await s.db.run('UPDATE users SET coin = 1000 WHERE id = ?', [g.id]);
  const lists = async () => (await s.get('/app/v2/initial/?app_version=1.0.0', g.token)).body.avatar_obj as
    { id: number; price: number; part: string; image_path: string }[][];
  const before = await lists();
  assert.deepEqual(before.map((l) => [...new Set(l.map((i) => i.part))]), [['brain'], ['eye'], ['glass'], ['mustache'], ['mouth']]);
  assert.equal(before.flat().length, 28);
  const seeded = await s.db.all<{ id: number; price: number }>('SELECT id, price FROM avatar_parts ORDER BY id');
  assert.deepEqual(before.flat().map((i) => [i.id, i.price]).sort((a, b) => a[0] - b[0]), seeded.map((r) => [Number(r.id), Number(r.price)]));
  for (const item of before.flat()) assert.match(item.image_path, /^http:\/\/.+\/media\/avatar_parts\/\w+_\d\.png$/);
  const picture = await fetch(before[2][0].image_path);
  assert.equal(picture.status, 200);
  assert.equal(picture.headers.get('content-type'), 'image/png');

  assert.equal((await s.post('/avatar/buy_item/', { item: 516 }, g.token)).status, 200);
  const after = await lists();
  assert.equal(after[2].find((i) => i.id === 516)!.price, 0, 'owned');
  assert.equal(after[2].find((i) => i.id === 517)!.price, 160, 'still for sale');
  const other = await s.guest();
  const theirs = (await s.get('/app/v2/initial/?app_version=1.0.0', other.token)).body.avatar_obj;
  assert.equal(theirs[2].find((i: { id: number }) => i.id === 516).price, 120, 'another player still pays');
});
