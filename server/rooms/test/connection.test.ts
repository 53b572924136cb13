// Who may enter a room, how seats fill, and dropped connections during a match.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { GameStatus, PlayerStatus } from '../src/schema.ts';
import { CLOSE_FEE_REFUSED, ERROR_ENTRY, ERROR_TOKEN } from '../src/GameRoom.ts';
import { RoomHarness, Player, quickKind, until, sleep } from './helpers.ts';

let h: RoomHarness;
before(async () => {
  h = await RoomHarness.start([
    // Sorted first: the kind an unknown room id falls back to.
    quickKind('first', { competition_time: 60, join_game_fee: 0, bot_join_wait_time: 0.3 }, { sort: -5 }),
    quickKind('wait', { competition_time: 60, join_game_fee: 0, bot_join_wait_time: 0.6, reconnecting_time: 1.5 }),
    quickKind('minimum', { join_game_fee: -1, min_coin_for_join: 1000 }),
    quickKind('locked', { join_game_fee: 0 }, { unlock_level: 5 }),
    quickKind('queue-a', { join_game_fee: 0, bot_join_wait_time: 30 }),
    quickKind('queue-b', { join_game_fee: 0, bot_join_wait_time: 30 }),
    quickKind('fee', { competition_time: 60, join_game_fee: 20, bot_join_wait_time: 0.3 }),
  ], { testValue: -123456789 });
});
after(async () => h.stop());

async function joinError(token: string, kind: string): Promise<{ code: number; message: string }> {
  try {
    const p = await Player.join(h.client(), token, kind);
    await p.room.leave();
  } catch (err) {
    return { code: (err as { code: number }).code, message: (err as Error).message };
  }
  throw new Error('the join was accepted');
}

test('joins are refused for a bad token, too few coins and too low a level', async () => {
  const poor = await h.guest({ coin: 999 });
  const cases = [
    { name: 'no token', token: '', kind: 'first', code: ERROR_TOKEN },
    { name: 'a token of nobody', token: 'f'.repeat(40), kind: 'first', code: ERROR_TOKEN },
    { name: 'fewer coins than the minimum balance', token: poor.token, kind: 'minimum', code: ERROR_ENTRY },
    { name: 'below the unlock level', token: poor.token, kind: 'locked', code: ERROR_ENTRY },
  ];
  for (const c of cases) assert.equal((await joinError(c.token, c.kind)).code, c.code, c.name);
  await h.db.run('UPDATE users SET coin = 1000 WHERE id = ?', [poor.id]);
  const p = await Player.join(h.client(), poor.token, 'minimum');
  await until('the seat', () => p.me !== undefined);
  await p.room.leave();
  assert.equal((await h.user(poor.id)).coin, 1000, 'a minimum-balance room charges no fee');
});

test('an unknown room id plays by the first room kind, with its players; one account takes one seat', async () => {
  const g = await h.guest({ played: true });
  const p = await Player.join(h.client(), g.token, 'tutorial');
  assert.equal((await joinError(g.token, 'tutorial')).code, ERROR_ENTRY);
  const other = await Player.join(h.client(), (await h.guest({ played: true })).token, 'first');
  assert.equal(other.room.id, p.room.id, 'a player of the first kind joins the same room');
  // The first kind's bots come after its 0.3 s wait.
  await until('bots of the first kind', () => p.state.players.size === 4, 3000);
  await Promise.all([p.room.leave(), other.room.leave()]);
});

test('every joining client receives the operator\'s test value', async () => {
  const a = await h.guest({ played: true });
  const p = await Player.join(h.client(), a.token, 'queue-a');
  await until('the test message', () => p.message('test') !== undefined);
  assert.equal(p.message('test'), -123456789);
  await p.room.leave();
});

test('an account waits in one room at a time, and may queue again once it left', async () => {
  const a = await h.guest({ played: true });
  const first = await Player.join(h.client(), a.token, 'queue-a');
  for (const kind of ['queue-b', 'wait', 'some-unknown-kind']) {
    const refused = await joinError(a.token, kind);
    assert.equal(refused.code, ERROR_ENTRY, kind);
  }
  await first.room.leave();
  let second: Player | undefined;
  await until('a seat in the other room', async () => Boolean(second = await Player.join(h.client(), a.token, 'queue-b').catch(() => undefined)), 3000);
  await until('its seat', () => second!.state.players.size === 1);
  await second!.room.leave();
});

test('a player who cannot pay is sent away; the others pay the fee once, though the match begins again', async () => {
  const [a, b] = [await h.guest({ coin: 300, played: true }), await h.guest({ coin: 300, played: true })];
  const pa = await Player.join(h.client(), a.token, 'fee');
  const pb = await Player.join(h.client(), b.token, 'fee');
  await until('both seats', () => pa.state.players.size === 2);
  await h.db.run('UPDATE users SET coin = 0 WHERE id = ?', [b.id]);
  await until('the match to begin with a bot in the seat', () => pa.status === GameStatus.PendingForInitScene, 3000);
  await until('the refused player to be sent away', () => pb.closeCode !== undefined);
  assert.equal(pb.closeCode, CLOSE_FEE_REFUSED);
  assert.equal([...pa.state.players.values()].filter((pl: any) => pl.id > 0).length, 1, 'the seat went to a bot');
  const entries = async (id: number) => (await h.db.all<{ coin: number }>("SELECT coin FROM ledger WHERE user_id = ? AND reason = 'room_entry'", [id])).map((l) => Number(l.coin));
  assert.deepEqual([(await h.user(a.id)).coin, await entries(a.id)], [280, [-20]]);
  assert.deepEqual([(await h.user(b.id)).coin, await entries(b.id)], [0, []]);
  assert.deepEqual(pa.messages.filter((m) => m.type === 'join_game_fee').map((m) => m.payload), [20]);
  await pa.room.leave();
});

test('two players meet in one room; bots fill the rest after the wait', async () => {
  const [a, b] = [await h.guest({ played: true }), await h.guest({ played: true })];
  const pa = await Player.join(h.client(), a.token, 'wait');
  const pb = await Player.join(h.client(), b.token, 'wait');
  assert.equal(pa.room.id, pb.room.id);
  await until('both seats', () => pa.state.players.size === 2);
  assert.equal(pa.status, GameStatus.PendingForUser);
  await until('the bots', () => pa.status === GameStatus.PendingForInitScene, 3000);
  assert.equal(pa.state.players.size, 4);
  // The countdown waits for both players' "ready".
  pa.room.send('ready');
  await sleep(300);
  assert.equal(pa.state.timerStart, 0);
  assert.equal(pa.status, GameStatus.PendingForInitScene);
  pb.room.send('ready');
  await until('the start', () => pa.status === GameStatus.Started);
  await Promise.all([pa.room.leave(), pb.room.leave()]);
});

test('a player leaving the waiting room frees the seat', async () => {
  const [a, b] = [await h.guest({ played: true }), await h.guest({ played: true })];
  const pa = await Player.join(h.client(), a.token, 'wait');
  const pb = await Player.join(h.client(), b.token, 'wait');
  await until('both seats', () => pa.state.players.size === 2);
  await pb.room.leave();
  await until('the seat to free', () => pa.state.players.size === 1);
  await until('the bots', () => pa.state.players.size === 4, 3000);
  await pa.room.leave();
});

test('a dropped player rejoins within the reconnection time, or is lost after it', async () => {
  const [a, b] = [await h.guest({ played: true }), await h.guest({ played: true })];
  const pa = await Player.join(h.client(), a.token, 'wait');
  const pb = await Player.join(h.client(), b.token, 'wait');
  await until('the bots', () => pa.status === GameStatus.PendingForInitScene, 3000);
  pb.room.send('ready');
  await pa.readyAndStart();
  pa.point(3, 4, true);
  await until('the stroke', () => pa.me.painting.length === 1);

  // Within the time: the same seat, connected again, with the whole state.
  const roomId = pa.room.id, sessionId = pa.room.sessionId;
  await pa.room.leave(false);
  await until('the drop to show', () => pb.state.players.get(sessionId).status === PlayerStatus.PendingForReconnection);
  const back = new Player(await h.client().reconnect(roomId, sessionId));
  await until('the full state', () => back.me !== undefined && back.me.status === PlayerStatus.Connected);
  assert.equal(back.me.painting[0].points[0].x, 3);
  assert.equal(back.status, GameStatus.Started);
  await until('the account records again', () => back.message('set_users_info') !== undefined);

  // After the time: the seat is lost for good and the match goes on.
  await back.room.leave(false);
  const dropped = Date.now();
  await until('the seat to be lost', () => pb.state.players.get(sessionId).status === PlayerStatus.ConnectionLose, 6000);
  assert.ok(Date.now() - dropped >= 1400, 'not before the reconnection time');
  await assert.rejects(h.client().reconnect(roomId, sessionId));
  assert.equal(pb.status, GameStatus.Started);
  await pb.room.leave();
});
