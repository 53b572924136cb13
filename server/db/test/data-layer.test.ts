import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  openReady, applyChange, balances, createGuest, InsufficientCoins, levelUp, enterRoom, EntryRefused, recordMatch,
  matchStats, closeWeek, wearPen, putSetting, economyRules, recordChallengeTry, currentChallenge, clientConfig, type Db,
} from '../src/index.ts';
import { freshDatabaseUrl } from '../../api/test/helpers.ts';

let db: Db;
let drop: () => Promise<void>;
before(async () => { const f = await freshDatabaseUrl(); drop = f.drop; db = await openReady(f.url); });
after(async () => { await db.close(); await drop(); });

const guest = async () => (await db.tx((q) => createGuest(q, `10.0.0.${Math.floor(Math.random() * 250)}`))).user;

test('a charge beyond the balance changes nothing and leaves no ledger line', async () => {
  const u = await guest();
  const start = await balances(db, u.id);
  await assert.rejects(db.tx(async (q) => {
    await applyChange(q, u.id, { xp: 40 }, 'match');
    await applyChange(q, u.id, { coin: -(start.coin + 1) }, 'buy');
  }), (e: unknown) => e instanceof InsufficientCoins && e.balance === start.coin);
  assert.deepEqual(await balances(db, u.id), start);
  const lines = await db.all('SELECT reason FROM ledger WHERE user_id = ?', [u.id]);
  assert.deepEqual(lines.map((l: any) => l.reason), ['sign_up']);
});

test('parallel charges never overdraw: exactly balance / price succeed', async () => {
  const u = await guest();
  const { coin } = await balances(db, u.id);
  const price = coin / 5;
  const outcomes = await Promise.allSettled(Array.from({ length: 12 }, () =>
    db.tx(async (q) => { await applyChange(q, u.id, { coin: -price }, 'buy'); await new Promise((r) => setTimeout(r, 2)); })));
  assert.equal(outcomes.filter((o) => o.status === 'fulfilled').length, 5);
  assert.equal((await balances(db, u.id)).coin, 0);
});

test('level-up carries experience across several levels and pays each reached level', async () => {
  const u = await guest();
  const road = await db.all<{ level: number; next_xp: number; reward_coin: number }>('SELECT level, next_xp, reward_coin FROM level_road ORDER BY level');
  assert.equal(road.length, 30);
  const gain = road[0].next_xp + road[1].next_xp + 7;
  await db.tx((q) => applyChange(q, u.id, { xp: gain }, 'match'));
  const before = await balances(db, u.id);
  const r = await db.tx((q) => levelUp(q, u.id));
  assert.deepEqual([r.leveledUp, r.level, r.xp, r.nextXp], [true, 3, 7, road[2].next_xp]);
  assert.equal((await balances(db, u.id)).coin, before.coin + road[1].reward_coin + road[2].reward_coin);
  const again = await db.tx((q) => levelUp(q, u.id));
  assert.equal(again.leveledUp, false);
});

test('room entry checks level, balance and takes the fee', async () => {
  const u = await guest();
  const cases: [string, number, number, string | number][] = [
    ['nowhere', 1, 500, 'unknown_room'],
    ['speed', 1, 500, 'level'],
    ['masters', 10, 999, 'balance'],
    ['masters', 10, 1000, 1000],
    ['classic', 2, 500, 480],
  ];
  for (const [room, level, coin, expected] of cases) {
    await db.run('UPDATE users SET level = ?, coin = ? WHERE id = ?', [level, coin, u.id]);
    if (typeof expected === 'string') {
      await assert.rejects(db.tx((q) => enterRoom(q, u.id, room)), (e: unknown) => e instanceof EntryRefused && e.reason === expected, room);
    } else {
      const r = await db.tx((q) => enterRoom(q, u.id, room));
      assert.equal(r.coin, expected, room);
    }
  }
});

test('pens wear down to zero, then the default pen is back; the unlimited default pen does not wear', async () => {
  const u = await guest();
  const defaultPen = Number((await clientConfig(db)).default_pencil_id);
  assert.ok(defaultPen && defaultPen !== 302, 'the seed has a default pen other than 302');
  assert.equal(await db.tx((q) => wearPen(q, u.id, 5)), Infinity);
  await db.run('INSERT INTO user_items (user_id, product_id, remaining_charge) VALUES (?, 302, 3)', [u.id]);
  await db.run('UPDATE users SET pen_item_id = 302 WHERE id = ?', [u.id]);
  const penOfUser = async () => Number((await db.one<{ pen_item_id: number }>('SELECT pen_item_id FROM users WHERE id = ?', [u.id]))!.pen_item_id);
  assert.equal(await db.tx((q) => wearPen(q, u.id, 2)), 1);
  assert.equal(await penOfUser(), 302, 'a pen with charge left stays in the hand');
  assert.equal(await db.tx((q) => wearPen(q, u.id, 2)), 0);
  assert.equal(await penOfUser(), defaultPen);
  assert.equal(await db.tx((q) => wearPen(q, u.id, 1)), Infinity, 'the default pen draws on');
  // An account that somehow lost its default pen item gets it back with the pen.
  await db.run('DELETE FROM user_items WHERE user_id = ? AND product_id = ?', [u.id, defaultPen]);
  await db.run('UPDATE users SET pen_item_id = 302 WHERE id = ?', [u.id]);
  await db.run('UPDATE user_items SET remaining_charge = 1 WHERE user_id = ? AND product_id = 302', [u.id]);
  assert.equal(await db.tx((q) => wearPen(q, u.id, 1)), 0);
  assert.equal(await penOfUser(), defaultPen);
  assert.equal(await db.tx((q) => wearPen(q, u.id, 1)), Infinity);
});

test('a recorded match pays rewards, counts outcomes and the week close pays places once', async () => {
  await db.run('UPDATE users SET weekly_score = 0');
  const [a, b, c] = [await guest(), await guest(), await guest()];
  const coinsBefore = (await balances(db, a.id)).coin;
  await recordMatch(db, { roomKind: 'classic', startedAt: 1, endedAt: 2, players: [
    { userId: a.id, place: 1, score: 90, outcome: 'win', coin: 100, xp: 30 },
    { userId: b.id, place: 2, score: 40, outcome: 'loss', coin: 0, xp: 10 },
  ] });
  await recordMatch(db, { roomKind: 'classic', startedAt: 3, endedAt: 4, players: [
    { userId: a.id, place: 1, score: 20, outcome: 'draw', coin: 10, xp: 5 },
    { userId: c.id, place: 1, score: 20, outcome: 'draw', coin: 10, xp: 5 },
  ] });
  assert.deepEqual(await matchStats(db, a.id), { wins: 1, losses: 0, draws: 1 });
  const ba = await balances(db, a.id);
  assert.deepEqual([ba.coin, ba.xp, ba.score], [coinsBefore + 110, 35, 110]);
  const prizes = (await economyRules(db)).weekly_prizes;
  const bBefore = (await balances(db, b.id)).coin;
  assert.equal(await closeWeek(db, { onlyIfEnded: true }), null, 'the week has not ended yet');
  const closed = (await closeWeek(db))!;
  assert.deepEqual(closed.winners.map((w) => w.userId), [a.id, b.id, c.id]);
  assert.equal((await balances(db, b.id)).coin, bBefore + prizes[1]);
  assert.equal((await balances(db, a.id)).coin, coinsBefore + 110 + prizes[0]);
  const left = await db.one<{ n: number }>('SELECT COUNT(*) AS n FROM users WHERE weekly_score <> 0');
  assert.equal(Number(left!.n), 0);
  const next = (await closeWeek(db))!;
  assert.equal(next.winners.length, 0);
});

test('the guest quota per address is enforced', async () => {
  const rules = await economyRules(db);
  await putSetting(db, 'economy', { ...rules, guest_accounts_per_address_per_day: 2 });
  try {
    await db.tx((q) => createGuest(q, '192.0.2.7'));
    await db.tx((q) => createGuest(q, '192.0.2.7'));
    await assert.rejects(db.tx((q) => createGuest(q, '192.0.2.7')), /too many accounts/);
  } finally {
    await putSetting(db, 'economy', rules);
  }
});

test('challenge tries keep the best score; tries past the free ones cost coins', async () => {
  const u = await guest();
  const ch = (await currentChallenge(db))!;
  const start = (await balances(db, u.id)).coin;
  const scores = [40, 70, 55];
  let last = { best: 0, tries: 0 };
  for (const score of scores) last = await db.tx((q) => recordChallengeTry(q, Number(ch.id), u.id, score, 2, 30));
  assert.deepEqual(last, { best: 70, tries: 3 });
  assert.equal((await balances(db, u.id)).coin, start - 30);
  await db.run('UPDATE users SET coin = 0 WHERE id = ?', [u.id]);
  await assert.rejects(db.tx((q) => recordChallengeTry(q, Number(ch.id), u.id, 99, 2, 30)), InsufficientCoins);
  const row = await db.one<{ score: number; tries: number }>('SELECT score, tries FROM challenge_scores WHERE challenge_id = ? AND user_id = ?', [ch.id, u.id]);
  assert.deepEqual([Number(row!.score), Number(row!.tries)], [70, 3]);
});

test('two closers of an ended week at once pay its prizes once', async () => {
  await db.run('UPDATE users SET weekly_score = 0');
  const u = await guest();
  await db.run('UPDATE users SET weekly_score = 10 WHERE id = ?', [u.id]);
  await db.run('UPDATE weeks SET ends_at = 0 WHERE closed_at IS NULL');
  const before = (await balances(db, u.id)).coin;
  const results = await Promise.all([closeWeek(db, { onlyIfEnded: true }), closeWeek(db, { onlyIfEnded: true })]);
  assert.equal(results.filter((r) => r && r.winners.length === 1).length, 1);
  assert.equal((await balances(db, u.id)).coin, before + (await economyRules(db)).weekly_prizes[0]);
});

test('a transaction inside another is a savepoint, and statements from inside join the outer one', async () => {
  const u = await guest();
  const start = await balances(db, u.id);
  await db.tx(async (q) => {
    await applyChange(q, u.id, { coin: 1 }, 'outer');
    await assert.rejects(db.tx(async (inner) => {
      await applyChange(inner, u.id, { coin: 10 }, 'inner');
      throw new Error('undone alone');
    }));
    assert.equal(db.inTransaction(), true);
    // Through the Db itself, not the transaction's handle: still part of it (waiting would never end).
    await applyChange(db, u.id, { coin: 100 }, 'joined');
  });
  assert.equal(db.inTransaction(), false);
  assert.equal((await balances(db, u.id)).coin, start.coin + 101);
  await assert.rejects(db.tx(async () => {
    await db.tx((inner) => applyChange(inner, u.id, { coin: 1000 }, 'nested'));
    throw new Error('the outer one fails');
  }));
  assert.equal((await balances(db, u.id)).coin, start.coin + 101, 'a released savepoint is undone with its transaction');
});
