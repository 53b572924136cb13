// Claims, skips, clears and the limits on what a player may send, in running matches.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { CLOSE_OFFENCE } from '../src/GameRoom.ts';
import { RoomHarness, Player, quickKind, until, imageFor, imageNotFor, honestClaim, sleep } from './helpers.ts';

let h: RoomHarness;
before(async () => {
  h = await RoomHarness.start([
    quickKind('long', { competition_time: 60, skip_price: 7, join_game_fee: 0 }),
    quickKind('noskip', { competition_time: 60, skip_is_enable: false, join_game_fee: 0 }),
  ]);
});
after(async () => h.stop());

async function started(opts: { coin?: number; skips?: number } = {}, kind = 'long') {
  const g = await h.guest({ skips: 30, ...opts });
  const p = await Player.join(h.client(), g.token, kind);
  await p.readyAndStart();
  return { g, p };
}

/** A short stroke on the current pair: a recognised drawing needs one. */
async function stroke(p: Player): Promise<void> {
  const n = p.me.painting.length;
  p.point(10, 10, true);
  p.point(40, 10, false);
  await until('the stroke', () => p.me.painting.length === n + 1 && p.me.painting[n].points.length === 2);
}

/** Sends a message and waits until the player's pair changes; returns how much its score moved. */
async function sendAndAdvance(p: Player, type: string, payload?: unknown) {
  const before = { at: p.me.currentPaint, point: p.me.point, corrects: p.me.corrects };
  p.room.send(type, payload);
  await until(`the pair to change after "${type}"`, () => p.me.currentPaint === before.at + 1, 5000);
  return { point: p.me.point - before.point, corrects: p.me.corrects - before.corrects };
}

test('refused claims move the player on without points', async () => {
  const { p } = await started();
  const rec = h.server.services.recognizer;
  const cases: { name: string; claim: () => Promise<Record<string, unknown>> }[] = [
    {
      name: 'a word that is not offered, with an image the model takes for that word',
      claim: async () => {
        const pair = p.state.words[p.me.currentPaint];
        for (let other = 0; other < rec.classCount; other++) {
          if (other === pair.firstWord || other === pair.twoWord) continue;
          const image = await imageFor(rec, other, 1, 1500);
          if (image) return { word: other, currentPaint: p.me.currentPaint, image };
        }
        throw new Error('no image found for any word outside the pair');
      },
    },
    {
      name: 'an honest image claimed for another pair index',
      claim: async () => {
        const claim = await honestClaim(p, rec);
        await stroke(p);
        return { word: claim.word, currentPaint: p.me.currentPaint + 1, image: claim.image };
      },
    },
    {
      name: 'a forged image the model does not take for the word',
      claim: async () => {
        const pair = p.state.words[p.me.currentPaint];
        return { word: pair.firstWord, currentPaint: p.me.currentPaint, image: await imageNotFor(rec, pair.firstWord) };
      },
    },
    { name: 'an image of 1,023 values', claim: async () => ({ word: p.state.words[p.me.currentPaint].firstWord, currentPaint: p.me.currentPaint, image: new Array(1023).fill(0) }) },
    { name: 'an image value above 255', claim: async () => ({ word: p.state.words[p.me.currentPaint].firstWord, currentPaint: p.me.currentPaint, image: new Array(1024).fill(300) }) },
    { name: 'an image value that is not whole', claim: async () => ({ word: p.state.words[p.me.currentPaint].firstWord, currentPaint: p.me.currentPaint, image: new Array(1024).fill(0.5) }) },
    { name: 'no payload at all', claim: async () => ({}) },
  ];
  for (const c of cases) {
    await stroke(p);
    const moved = await sendAndAdvance(p, 'next', await c.claim());
    assert.deepEqual(moved, { point: 0, corrects: 0 }, c.name);
  }
  assert.equal(h.log.filter((l) => l.includes('refused')).length >= cases.length, true, 'every refusal is logged');
  // A claim with nothing drawn on the pair is refused even with an image the model takes.
  const bare = await honestClaim(p, rec);
  assert.deepEqual(await sendAndAdvance(p, 'next', { word: bare.word, currentPaint: p.me.currentPaint, image: bare.image }), { point: 0, corrects: 0 });
  // The honest claim on the pair after them is scored.
  const claim = await honestClaim(p, rec);
  await stroke(p);
  const moved = await sendAndAdvance(p, 'next', { word: claim.word, currentPaint: p.me.currentPaint, image: claim.image });
  assert.deepEqual(moved, { point: claim.score, corrects: 1 });
  // Eight refusals were allowed; the ninth sends the player away, and the log says why.
  assert.equal(p.closeCode, undefined);
  p.room.send('next', {});
  await until('the disconnection after the ninth refused claim', () => p.closeCode !== undefined, 5000);
  assert.equal(p.closeCode, CLOSE_OFFENCE);
  assert.ok(h.log.some((l) => l.endsWith(`${p.me.username} is sent away: too many refused claims`)));
});

test('a recognised drawing wears one charge of a limited pen and reports what is left', async () => {
  const g = await h.guest({ skips: 30 });
  // Pen 302 of the catalogue is recharged with coins; give it two charges.
  await h.db.run('INSERT INTO user_items (user_id, product_id, remaining_charge) VALUES (?, 302, 2)', [g.id]);
  await h.db.run('UPDATE users SET pen_item_id = 302 WHERE id = ?', [g.id]);
  const p = await Player.join(h.client(), g.token, 'long');
  await p.readyAndStart();
  const info = p.message('set_users_info') as Record<string, any>;
  assert.deepEqual(info[String(g.id)].pen, { item: 302, type: 0, color: 1, charge_type: 1, value: 2 });
  const rec = h.server.services.recognizer;
  for (const left of [1, 0]) {
    const claim = await honestClaim(p, rec);
    await stroke(p);
    await sendAndAdvance(p, 'next', { word: claim.word, currentPaint: p.me.currentPaint, image: claim.image });
    await until(`the pen report ${left}`, () => p.messages.filter((m) => m.type === 'update_user_pen').length === 2 - left);
    assert.equal(p.messages.filter((m) => m.type === 'update_user_pen').at(-1)!.payload, left);
  }
  const row = await h.db.one<{ remaining_charge: number }>('SELECT remaining_charge FROM user_items WHERE user_id = ? AND product_id = 302', [g.id]);
  assert.equal(Number(row!.remaining_charge), 0);
  // An exhausted pen is not worn further.
  const last = await honestClaim(p, rec);
  await stroke(p);
  await sendAndAdvance(p, 'next', { word: last.word, currentPaint: p.me.currentPaint, image: last.image });
  await sleep(200);
  assert.equal(p.messages.filter((m) => m.type === 'update_user_pen').length, 2);
  await p.room.leave();
});

test('skip uses a free skip first, then the room kind price in coins, and is refused without coins', async () => {
  const { g, p } = await started({ coin: 10, skips: 1 });
  assert.deepEqual(await sendAndAdvance(p, 'skip'), { point: 0, corrects: 0 });
  assert.deepEqual(await h.user(g.id).then((u) => [u.skips, u.coin]), [0, 10]);
  await sendAndAdvance(p, 'skip');
  assert.deepEqual(await h.user(g.id).then((u) => [u.skips, u.coin]), [0, 3]);
  const at = p.me.currentPaint;
  p.room.send('skip');
  await until('the refusal', () => h.log.some((l) => l.includes(`skip of ${g.username} refused`)));
  await sleep(200);
  assert.equal(p.me.currentPaint, at, 'a skip that cannot be paid does not move the player');
  assert.equal((await h.user(g.id)).coin, 3);
  await p.room.leave();
});

test('a room kind without skipping refuses skip', async () => {
  const { g, p } = await started({ coin: 100 }, 'noskip');
  p.room.send('skip');
  await until('the refusal', () => h.log.some((l) => l.includes(`skip of ${g.username} refused: skipping is off`)));
  assert.equal(p.me.currentPaint, 0);
  assert.equal((await h.user(g.id)).coin, 100);
  await p.room.leave();
});

test('clear gives the player a new, empty painting', async () => {
  const { p } = await started();
  p.point(1, 1, true);
  p.point(2, 2, false);
  await until('the stroke', () => p.me.painting.length === 1 && p.me.painting[0].points.length === 2);
  const old = p.me.painting;
  p.room.send('clear');
  await until('the new painting', () => p.me.painting !== old && p.me.painting.length === 0);
  p.point(5, 5, false); // the first point after a clear starts a line even without the flag
  await until('the next stroke', () => p.me.painting.length === 1);
  assert.deepEqual([p.me.painting[0].points[0].x, p.me.painting[0].points[0].y], [5, 5]);
  await p.room.leave();
});

test('senders who break the limits are disconnected', async () => {
  const offences: { name: string; send: (p: Player) => void; code: number }[] = [
    { name: 'a flood of points', send: (p) => { for (let i = 0; i < 400; i++) p.point(i, i, i === 0); }, code: CLOSE_OFFENCE },
    { name: 'a point outside the canvas', send: (p) => p.point(1e9, 0, true), code: CLOSE_OFFENCE },
    { name: 'a point that is not a number', send: (p) => p.room.send('updatePoints', { isNewLine: true, xLines: [Number.NaN], yLines: [0] }), code: CLOSE_OFFENCE },
    { name: 'several points in one message', send: (p) => p.room.send('updatePoints', { isNewLine: true, xLines: [1, 2], yLines: [1, 2] }), code: CLOSE_OFFENCE },
    { name: 'a flood of clears', send: (p) => { for (let i = 0; i < 200; i++) p.room.send('clear'); }, code: CLOSE_OFFENCE },
    // The transport refuses a message above the size limit (WebSocket close 1009, message too big).
    { name: 'an oversized message', send: (p) => p.room.send('next', { word: 0, currentPaint: 0, image: new Array(20_000).fill(255) }), code: 1009 },
  ];
  for (const o of offences) {
    const { p } = await started();
    o.send(p);
    await until(`the disconnection after ${o.name}`, () => p.closeCode !== undefined, 5000);
    assert.equal(p.closeCode, o.code, o.name);
  }
});

test('hostile payloads score nothing and leave the room running', async () => {
  const { p } = await started();
  const garbage: [string | number, unknown][] = [
    ['next', null], ['next', []], ['next', 'x'], ['next', { word: {}, currentPaint: {}, image: {} }],
    ['next', { word: 1e9, currentPaint: -1, image: new Array(1024).fill('a') }],
    ['skip', { anything: [1, 2] }], ['clear', 'x'], ['ready', 5], ['hack', { a: 1 }], [42, 'x'],
  ];
  for (const [type, payload] of garbage) p.room.send(type as string, payload);
  await sleep(500);
  assert.equal(p.closeCode, undefined, 'nothing here is over a limit');
  assert.equal(p.me.point, 0);
  assert.equal(p.me.corrects, 0);
  // Malformed points are an offence.
  for (const payload of [null, 'x', { xLines: 'ab', yLines: [1] }, { xLines: [{}], yLines: [1] }]) {
    const { p: q } = await started();
    q.room.send('updatePoints', payload);
    await until('the disconnection', () => q.closeCode !== undefined, 5000);
    assert.equal(q.closeCode, CLOSE_OFFENCE, JSON.stringify(payload));
  }
  // The server still plays.
  await stroke(p);
  assert.equal(p.me.painting.length, 1);
  await p.room.leave();
});

test('a player drawing at the canvas pace is not limited', async () => {
  const { p } = await started();
  for (let i = 0; i < 120; i++) {
    p.point(i, -i, i % 30 === 0);
    await sleep(1000 / 60);
  }
  await until('every point', () => p.me.painting.reduce((n: number, l: any) => n + l.points.length, 0) === 120);
  assert.equal(p.closeCode, undefined);
  await p.room.leave();
});
