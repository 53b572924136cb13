import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { addChallenge, recordMatch } from '@tramzo/db';
import { runAdmin } from '../src/admin.ts';
import { SEARCH_LIMIT } from '../src/routes-social.ts';
import { TestServer } from './helpers.ts';

let s: TestServer;
before(async () => { s = await TestServer.start(); });
after(async () => { await s.stop(); });

async function named(name: string) {
  const g = await s.guest();
  await s.db.run('UPDATE users SET username = ?, username_lower = ? WHERE id = ?', [name, name.toLowerCase(), g.id]);
  return g;
}

test('search: case-insensitive, at least 3 characters, wildcards and quotes taken literally, raw query bytes accepted', async () => {
  const me = await s.guest();
  for (const n of ["O'Neil_Art", 'ONeilXArt', '100%Draw', '100xDraw', 'علی رضا', 'علیرضا', 'Sara Paints']) await named(n);
  const search = (text: string) => s.raw(`GET /user_management/search_in_users/?search=${text} HTTP/1.1`, { Authorization: `Token ${me.token}` });
  const cases: [string, string[]][] = [
    ["o'neil", ["O'Neil_Art"]],
    ['l_a', ["O'Neil_Art"]],
    ['0%d', ['100%Draw']],
    ['علی رضا', ['علی رضا']],
    ['علی', ['علی رضا', 'علیرضا']],
    ['sara paints', ['Sara Paints']],
    ['SARA%20PAINTS', ['Sara Paints']],
  ];
  for (const [text, names] of cases) {
    const r = await search(text);
    assert.equal(r.status, 200, text);
    assert.deepEqual(r.body.map((u: any) => u.username).sort(), [...names].sort(), text);
    for (const u of r.body) assert.equal(u.token, undefined, 'no private fields');
  }
  assert.equal((await search('ab')).status, 400);
  assert.equal((await search('ع ی')).status, 200, 'three characters, a space among them');
  const many = await search('guest');
  assert.equal(many.body.length, Math.min(SEARCH_LIMIT, many.body.length));
});

test('rankings by score and by week, around the player, with weekly prizes and end date', async () => {
  const players: { token: string; id: number }[] = [];
  for (const score of [500, 300, 100]) {
    const g = await s.guest();
    await s.db.run('UPDATE users SET score = ?, weekly_score = ? WHERE id = ?', [score + 10000, score, g.id]);
    players.push(g);
  }
  const all = await s.get('/user_management/ranking_list/?bests', players[1].token);
  assert.equal(all.status, 200);
  assert.deepEqual(all.body.best.slice(0, 3).map((u: any) => u.user), players.map((p) => p.id));
  assert.deepEqual(all.body.best.slice(0, 3).map((u: any) => u.rank), [1, 2, 3]);
  assert.deepEqual(all.body.around_me, [], 'a player in the top list is not listed twice');
  const weekly = await s.get('/user_management/ranking_list/?weekly', players[2].token);
  assert.equal(weekly.body.best[0].rewards_coin, 500);
  assert.match(weekly.body.date_of_weekend, /^\d{4}-\d\d-\d\dT\d\d:\d\d$/);
  assert.ok(Date.parse(weekly.body.date_of_weekend) > Date.now());
  assert.deepEqual(weekly.body.rewards.map((r: any) => r.coin), [1000, 600, 400, 200, 100]);
  const rank = await s.get('/user_management/get_user_rank/', players[0].token);
  assert.deepEqual([rank.body.rank, rank.body.weekly_rank], [1, 1]);
});

test('closing the week pays the places, announces the prize once and fills the history', async () => {
  await s.db.run('UPDATE users SET weekly_score = 0');
  const [a, b] = [await s.guest(), await s.guest()];
  await s.db.run('UPDATE users SET weekly_score = 70 WHERE id = ?', [a.id]);
  await s.db.run('UPDATE users SET weekly_score = 40 WHERE id = ?', [b.id]);
  const [ca, cb] = [await s.coins(a.id), await s.coins(b.id)];
  const lines: string[] = [];
  await runAdmin(s.db, 'close-week', [], (l) => lines.push(l));
  assert.match(lines[0], /2 prizes paid/);
  assert.equal(await s.coins(a.id), ca + 1000);
  assert.equal(await s.coins(b.id), cb + 600);
  const init = await s.get('/app/v2/initial/?app_version=1.0', a.token);
  assert.equal(init.body.prizes.length, 1);
  assert.deepEqual(init.body.prizes[0].items[0], { type: 'coin', amount: 1000 });
  assert.equal((await s.get('/app/v2/initial/?app_version=1.0', a.token)).body.prizes.length, 0, 'announced once');
  const history = await s.get('/event/ranking_history/?event=weekly', b.token);
  assert.equal(history.status, 200);
  assert.deepEqual(history.body[0].users.map((u: any) => [u.user, u.rank, u.rewards_coin, u.reward.coin]), [[a.id, 1, 70, 1000], [b.id, 2, 40, 600]]);
  assert.deepEqual((await s.get('/user_management/ranking_list/?weekly', a.token)).body.best, [], 'weekly scores restart');
  const profile = await s.get(`/user_management/profile/?target_user_id=${a.id}`, b.token);
  assert.deepEqual(profile.body.medals.map((m: any) => [m.game, m.total, m.medal_url.endsWith('/media/medals/gold.png')]), [[0, 1, true]]);
  assert.match(history.body[0].date, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$/);
});

test('profiles count wins, losses and draws from recorded matches', async () => {
  const [a, b] = [await s.guest(), await s.guest()];
  await recordMatch(s.db, { roomKind: 'classic', startedAt: 1, endedAt: 2, players: [
    { userId: a.id, place: 1, score: 50, outcome: 'win', coin: 100, xp: 20 }, { userId: b.id, place: 2, score: 20, outcome: 'loss', coin: 0, xp: 5 }] });
  await recordMatch(s.db, { roomKind: 'classic', startedAt: 3, endedAt: 4, players: [
    { userId: a.id, place: 1, score: 30, outcome: 'draw', coin: 20, xp: 5 }, { userId: b.id, place: 1, score: 30, outcome: 'draw', coin: 20, xp: 5 }] });
  const r = await s.get(`/user_management/profile/?target_user_id=${a.id}`, b.token);
  assert.equal(r.status, 200);
  assert.deepEqual(r.body.user_games_info, { winners: 1, losers: 0, equals: 1 });
  assert.equal(r.body.user_profile.username, a.body.username);
  assert.equal(r.body.user_profile.rewards_coin, 80);
  assert.equal(r.body.user_profile.coin, undefined, "another player's coins stay private");
  assert.ok(r.body.minigames_average_time.length > 0);
  assert.equal((await s.get('/user_management/profile/?target_user_id=999999', b.token)).status, 404);
  assert.equal((await s.get('/user_management/profile/?target_user_id=abc', b.token)).status, 400);
});

test('challenge info with the player standing; operator messages and prize codes from the admin command', async () => {
  const [a, b] = [await s.guest(), await s.guest()];
  const info = await s.get('/event/get_challenge_info/', a.token);
  assert.equal(info.status, 200);
  const id = info.body.id;
  assert.match(info.body.end_date, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$/);
  assert.deepEqual([info.body.user_rank, info.body.current_score, info.body.num_of_try], [0, null, 0]);
  await s.db.run('INSERT INTO challenge_scores (challenge_id, user_id, score, tries) VALUES (?, ?, 90, 2), (?, ?, 40, 1)', [id, b.id, id, a.id]);
  const after = await s.get('/event/get_challenge_info/', a.token);
  assert.deepEqual([after.body.user_rank, after.body.current_score, after.body.num_of_try], [2, 40, 1]);
  assert.deepEqual(after.body.records.map((r: any) => r.user), [b.id, a.id]);

  const out: string[] = [];
  await runAdmin(s.db, 'prize', ['--code', 'NOWRUZ', '--title', 'عیدی', '--description', 'عیدت مبارک', '--coin', '300'], (l) => out.push(l));
  await runAdmin(s.db, 'message', ['--title', 'عیدی نوروز', '--description', 'عیدی‌ات را بگیر', '--button', 'دریافت||NOWRUZ'], (l) => out.push(l));
  const init = await s.get('/app/v2/initial/?app_version=1.0', a.token);
  const msg = init.body.admin_messages.find((m: any) => m.title === 'عیدی نوروز');
  assert.deepEqual(msg.button_info, [{ text: 'دریافت', url: '', prize_code: 'NOWRUZ' }]);
  const before = await s.coins(a.id);
  assert.equal((await s.put('/app/get_prize/', { code: msg.button_info[0].prize_code }, a.token)).status, 200);
  assert.equal(await s.coins(a.id), before + 300);
  await assert.rejects(runAdmin(s.db, 'prize', ['--code', 'X', '--title', 't', '--description', 'd', '--coin', 'lots'], () => {}), /whole number/);
});

test("a profile's medals count how many times each was won: challenge first places per kind and picture, then the weekly podium", async () => {
  const [a, b] = [await s.guest(), await s.guest()];
  const hour = 3_600_000, now = Date.now();
  // Challenges held in the past (or still to come), with the scores of both players.
  const held = async (data: Record<string, unknown>, scores: [number, number][], endsAt = now - hour) => {
    const id = await addChallenge(s.db, { name: 'medal test', ...data }, 1);
    await s.db.run('UPDATE challenges SET starts_at = ?, ends_at = ? WHERE id = ?', [endsAt - 24 * hour, endsAt, id]);
    for (const [user, score] of scores)
      await s.db.run('INSERT INTO challenge_scores (challenge_id, user_id, score, tries) VALUES (?, ?, ?, 1)', [id, user, score]);
  };
  const picture = '/media/medals/silver.png';
  await held({ type: 1, game: 3 }, [[a.id, 90], [b.id, 40]]);
  await held({ type: 1, game: 3 }, [[a.id, 70], [b.id, 70]]);  // a shared first place counts
  await held({ type: 1, game: 3 }, [[a.id, 10], [b.id, 80]]);  // second place wins nothing
  await held({ type: 1, game: 5 }, [[a.id, 60]]);
  await held({ type: 2, medals: [picture, '/media/medals/bronze.png'] }, [[a.id, 5]]);
  await held({ type: 2, medals: [picture] }, [[a.id, 9], [b.id, 1]]);
  await held({ type: 2, medals: [picture] }, [[a.id, 9]], now + 48 * hour);  // not over yet
  await s.db.run('UPDATE users SET weekly_score = 0');
  await s.db.run('UPDATE users SET weekly_score = 99 WHERE id = ?', [a.id]);
  await runAdmin(s.db, 'close-week', [], () => {});
  const r = await s.get(`/user_management/profile/?target_user_id=${a.id}`, b.token);
  assert.equal(r.status, 200);
  assert.deepEqual(r.body.medals.map((m: any) => [m.game, m.total, m.medal_url.replace(/^https?:\/\/[^/]+/, '')]),
    [[3, 2, ''], [5, 1, ''], [0, 2, picture], [0, 1, '/media/medals/gold.png']]);
  const theirs = await s.get(`/user_management/profile/?target_user_id=${b.id}`, a.token);
  assert.deepEqual(theirs.body.medals.map((m: any) => [m.game, m.total]), [[3, 2]]);
  assert.deepEqual(Object.keys(r.body.user_profile).filter((k) => ['lvl', 'rank', 'rewards_coin'].includes(k)).sort(), ['lvl', 'rank', 'rewards_coin']);
});

test('the operator records a standing: score, finished matches and a crowd to rank within', async () => {
  const a = await s.guest();
  const current = (await s.get('/event/get_challenge_info/', a.token)).body.id;
  const lines: string[] = [];
  await runAdmin(s.db, 'record', ['--id', String(a.id), '--score', '500000', '--wins', '3', '--losses', '2', '--draws', '1',
    '--challenge-first', '2', '--challenge-first', '2', '--challenge-first', '4'], (l) => lines.push(l));
  await runAdmin(s.db, 'crowd', ['--count', '5', '--score', '600000'], (l) => lines.push(l));
  await runAdmin(s.db, 'crowd', ['--count', '3', '--score', '1', '--name', 'Painter', '--level', '7',
    '--avatar', '/media/avatars/avatar_1.png', '--avatar', '/media/avatars/avatar_2.png'], (l) => lines.push(l));
  const painters = await s.get('/user_management/search_in_users/?search=painter', a.token);
  assert.deepEqual(painters.body.map((u: any) => [u.username, u.lvl, u.avatar.replace(/^https?:\/\/[^/]+/, '')]).sort(),
    [['Painter1', 7, '/media/avatars/avatar_1.png'], ['Painter2', 7, '/media/avatars/avatar_2.png'], ['Painter3', 7, '/media/avatars/avatar_1.png']]);
  const r = await s.get(`/user_management/profile/?target_user_id=${a.id}`, a.token);
  assert.deepEqual(r.body.user_games_info, { winners: 3, losers: 2, equals: 1 });
  assert.deepEqual(r.body.medals.map((m: any) => [m.game, m.total]), [[2, 2], [4, 1]]);
  assert.equal((await s.get('/event/get_challenge_info/', a.token)).body.id, current, 'the won challenges are over; the current one stays');
  assert.equal(r.body.user_profile.rewards_coin, 500000);
  const above = await s.db.one<{ n: number }>('SELECT COUNT(*) AS n FROM users WHERE score > ?', [500000]);
  assert.equal(r.body.user_profile.rank, Number(above!.n) + 1);
  assert.ok(Number(above!.n) >= 5);
  await assert.rejects(runAdmin(s.db, 'record', ['--id', String(a.id), '--wins', '-1'], () => {}), /must not be negative/);
});
