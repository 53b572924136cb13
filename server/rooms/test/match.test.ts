// A whole match of one player and three bots, from join to "reward" and the database.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { GameStatus, PlayerStatus } from '../src/schema.ts';
import { RoomHarness, Player, quickKind, until, honestClaim } from './helpers.ts';

let h: RoomHarness;
before(async () => {
  h = await RoomHarness.start([quickKind('quick', { competition_time: 5, join_game_fee: 20, final_point: 100 })]);
});
after(async () => h.stop());

test('one player and three bots play a match from join to reward, and the result is paid', async () => {
  const g = await h.guest({ coin: 300, skips: 20 });
  const statuses: number[] = [];
  const countdown: number[] = [];
  const p = await Player.join(h.client(), g.token, 'quick');
  p.room.state.listen('gameStatus', (v: number) => statuses.push(v));
  p.room.state.listen('timerStart', (v: number) => countdown.push(v));
  // A first match: bots take the empty seats at once.
  await until('the room to fill', () => p.status === GameStatus.PendingForInitScene);
  assert.equal(p.state.players.size, 4);
  const info = p.message('set_users_info') as Record<string, any>;
  assert.ok(info, 'the account records arrive');
  assert.equal(Object.keys(info).length, 4);
  assert.equal(info[String(g.id)].username, g.username);
  assert.ok(info[String(g.id)].pen && 'charge_type' in info[String(g.id)].pen);
  const botKeys = [...p.state.players.keys()].filter((k: string) => k !== p.room.sessionId);
  for (const k of botKeys) {
    const bot = p.state.players.get(k);
    assert.ok(bot.username.length > 0 && bot.avatar.length > 0, 'a bot has a name and an avatar');
    assert.ok(info[String(bot.id)], 'a bot has an account record');
  }
  assert.ok(p.state.words.length >= 10);
  const dealt = [...p.state.words].flatMap((w: any) => [w.firstWord, w.twoWord]);
  assert.equal(new Set(dealt.slice(0, 20)).size, Math.min(20, dealt.length), 'no word twice');
  await until('the entry fee notice', () => p.message('join_game_fee') !== undefined);
  assert.equal(p.message('join_game_fee'), 20);
  assert.equal((await h.user(g.id)).coin, 280);

  p.room.send('ready');
  await until('the match to start', () => p.status === GameStatus.Started);
  assert.deepEqual(countdown.filter((v) => v > 0), [3, 2, 1]);

  // Draw two strokes; every point reaches the state, in order.
  const pts: [number, number, boolean][] = [[0, 0, true], [10, 5, false], [20, 10, false], [-5, 3, true], [-9, 7, false]];
  for (const [x, y, n] of pts) p.point(x, y, n);
  await until('the strokes in the state', () => p.me.painting.length === 2 && p.me.painting[1].points.length === 2);
  assert.deepEqual(p.me.painting.map((l: any) => l.points.map((q: any) => [q.x, q.y])), [[[0, 0], [10, 5], [20, 10]], [[-5, 3], [-9, 7]]]);

  // One honest recognised drawing.
  const claim = await honestClaim(p, h.server.services.recognizer);
  const at = p.me.currentPaint;
  if (at > 0) for (const [x, y, n] of pts) p.point(x, y, n); // skipped to a pair the search reaches: draw on it too
  p.room.send('next', { word: claim.word, currentPaint: at, image: claim.image });
  // The server runs the recogniser on the claimed picture: a slow machine needs longer than the default.
  await until('the claim to be scored', () => p.me.currentPaint === at + 1, 30_000);
  assert.equal(p.me.point, claim.score);
  assert.equal(p.me.corrects, 1);
  assert.equal(p.me.painting.length, 0, 'the next pair starts on a clean canvas');

  // Bots draw through the same state.
  await until('a bot to draw', () => botKeys.some((k: string) => p.state.players.get(k).painting.length > 0 || p.state.players.get(k).currentPaint > 0));

  await until('the reward', () => p.message('reward') !== undefined, 15_000);
  assert.equal(p.status, GameStatus.Ended, 'the status is Ended before the reward arrives');
  const reward = p.message('reward') as Record<string, { coin: number; xp: number }>[];
  assert.equal(reward.length, 4);
  const order = reward.map((r) => Object.keys(r)[0]);
  const points = order.map((k) => p.state.players.get(k).point);
  assert.deepEqual(points, [...points].sort((a, b) => b - a), 'finishing order: higher points first');
  const mine = reward.find((r) => r[p.room.sessionId])![p.room.sessionId];
  assert.equal(mine.xp, 5 * p.me.corrects);
  assert.deepEqual(statuses.filter((s, i) => s !== statuses[i - 1]), [GameStatus.PendingForUser, GameStatus.PendingForInitScene, GameStatus.Started, GameStatus.Ended].filter((s) => statuses.includes(s)));

  const after = await h.user(g.id);
  assert.equal(after.coin, 280 + mine.coin);
  assert.equal(after.xp, mine.xp);
  assert.equal(after.score, mine.coin);
  assert.equal(after.weekly_score, mine.coin);
  const rec = await h.db.one<{ outcome: string; place: number; coin: number }>('SELECT outcome, place, coin FROM match_players WHERE user_id = ?', [g.id]);
  assert.ok(rec);
  assert.equal(rec.coin, mine.coin);
  const place = order.indexOf(p.room.sessionId);
  assert.equal(rec.outcome === 'loss', place > 0 && p.state.players.get(order[0]).point > p.me.point);
  await p.room.leave();
  assert.equal(p.me?.status ?? PlayerStatus.Connected, PlayerStatus.Connected);
});
