// All-time ranking by score, the weekly league and its close.
import type { Db, Queryable } from './driver.ts';
import { applyChange } from './economy.ts';
import { economyRules } from './settings.ts';

export interface WeekRow { id: number; starts_at: number; ends_at: number; closed_at: number | null }

/** The open week, opened now when there is none. */
export async function currentWeek(q: Queryable): Promise<WeekRow> {
  const open = await q.one<WeekRow>('SELECT id, starts_at, ends_at, closed_at FROM weeks WHERE closed_at IS NULL ORDER BY id DESC LIMIT 1');
  if (open) return open;
  const rules = await economyRules(q);
  const now = Date.now();
  await q.run('INSERT INTO weeks (starts_at, ends_at) VALUES (?, ?)', [now, now + rules.week_length_days * 86_400_000]);
  return (await q.one<WeekRow>('SELECT id, starts_at, ends_at, closed_at FROM weeks WHERE closed_at IS NULL ORDER BY id DESC LIMIT 1'))!;
}

/** 1-based rank of a value among all players (ties share the better rank). */
export async function rankOf(q: Queryable, column: 'score' | 'weekly_score', value: number): Promise<number> {
  const row = await q.one<{ n: number }>(`SELECT COUNT(*) AS n FROM users WHERE ${column} > ?`, [value]);
  return Number(row?.n ?? 0) + 1;
}

/** Both ranks of a player in one statement. */
export async function ranksOf(q: Queryable, score: number, weeklyScore: number): Promise<{ rank: number; weeklyRank: number }> {
  const row = await q.one<{ a: number; b: number }>(
    'SELECT (SELECT COUNT(*) FROM users WHERE score > ?) AS a, (SELECT COUNT(*) FROM users WHERE weekly_score > ?) AS b', [score, weeklyScore]);
  return { rank: Number(row?.a ?? 0) + 1, weeklyRank: Number(row?.b ?? 0) + 1 };
}

export interface RankedUser { id: number; username: string; avatar: string; avatar_items: string; level: number; score: number; weekly_score: number; color: string }
const RANK_COLUMNS = 'id, username, avatar, avatar_items, level, score, weekly_score, color';

/** The best players of a board; a player who has not scored on it is not on it. */
export async function topPlayers(q: Queryable, column: 'score' | 'weekly_score', limit: number): Promise<RankedUser[]> {
  return q.all<RankedUser>(`SELECT ${RANK_COLUMNS} FROM users WHERE ${column} > 0 ORDER BY ${column} DESC, id LIMIT ?`, [limit]);
}

/**
 * The players just above and below a player on a board, the player included, leaving out the
 * first `listedBefore` places (the top list the board already shows). Empty when the player has
 * not scored on the board or stands within those places.
 */
export async function aroundPlayer(q: Queryable, column: 'score' | 'weekly_score', userId: number, each: number, listedBefore = 0): Promise<RankedUser[]> {
  const me = await q.one<RankedUser>(`SELECT ${RANK_COLUMNS} FROM users WHERE id = ?`, [userId]);
  if (!me) return [];
  const v = Number(me[column]);
  if (v <= 0) return [];
  const ahead = await q.one<{ n: number }>(`SELECT COUNT(*) AS n FROM users WHERE ${column} > ? OR (${column} = ? AND id < ?)`, [v, v, userId]);
  const place = Number(ahead?.n ?? 0) + 1;
  if (place <= listedBefore) return [];
  const aboveCount = Math.min(each, place - 1 - listedBefore);
  const above = aboveCount <= 0 ? [] : await q.all<RankedUser>(
    `SELECT ${RANK_COLUMNS} FROM users WHERE ${column} > ? OR (${column} = ? AND id < ?) ORDER BY ${column} ASC, id DESC LIMIT ?`, [v, v, userId, aboveCount]);
  const below = await q.all<RankedUser>(
    `SELECT ${RANK_COLUMNS} FROM users WHERE ${column} > 0 AND (${column} < ? OR (${column} = ? AND id > ?)) ORDER BY ${column} DESC, id LIMIT ?`, [v, v, userId, each]);
  return [...above.reverse(), me, ...below];
}

export interface WeekClose { weekId: number; winners: { place: number; userId: number; score: number; coin: number }[] }

/**
 * Closes the open week: the best players by weekly score (above zero) win the places'
 * prizes, paid at once and announced in their next initial data; weekly scores restart.
 * With `onlyIfEnded` a week whose end date has not come stays open (null). A week is
 * claimed by one closer only, so two processes closing at once pay once.
 */
export async function closeWeek(db: Db, { onlyIfEnded = false } = {}): Promise<WeekClose | null> {
  return db.tx(async (q) => {
    const week = await currentWeek(q);
    const now = Date.now();
    if (onlyIfEnded && Number(week.ends_at) > now) return null;
    const claimed = await q.run('UPDATE weeks SET closed_at = ? WHERE id = ? AND closed_at IS NULL', [now, week.id]);
    if (!claimed) return null;
    const rules = await economyRules(q);
    const top = await q.all<{ id: number; weekly_score: number }>(
      'SELECT id, weekly_score FROM users WHERE weekly_score > 0 ORDER BY weekly_score DESC, id LIMIT ?', [rules.weekly_prizes.length]);
    const winners = top.map((u, i) => ({ place: i + 1, userId: Number(u.id), score: Number(u.weekly_score), coin: rules.weekly_prizes[i] }));
    for (const w of winners) {
      await q.run('INSERT INTO week_winners (week_id, place, user_id, score, coin) VALUES (?, ?, ?, ?, ?)', [week.id, w.place, w.userId, w.score, w.coin]);
      await applyChange(q, w.userId, { coin: w.coin }, 'weekly_prize', String(week.id));
      await q.run('INSERT INTO pending_prizes (user_id, title, description, coin, xp, created_at) VALUES (?, ?, ?, ?, 0, ?)',
        [w.userId, 'جایزه لیگ هفتگی', `تبریک! در لیگ هفتگی نفر ${w.place} شدی.`, w.coin, now]);
    }
    await q.run('UPDATE users SET weekly_score = 0 WHERE weekly_score <> 0');
    await q.run('INSERT INTO weeks (starts_at, ends_at) VALUES (?, ?)', [now, now + rules.week_length_days * 86_400_000]);
    return { weekId: Number(week.id), winners };
  });
}

export interface HistoryEntry { weekId: number; closedAt: number; winners: (RankedUser & { place: number; week_score: number; coin: number })[] }

export async function weekHistory(q: Queryable, weeks: number): Promise<HistoryEntry[]> {
  const closed = await q.all<WeekRow>('SELECT id, starts_at, ends_at, closed_at FROM weeks WHERE closed_at IS NOT NULL ORDER BY closed_at DESC, id DESC LIMIT ?', [weeks]);
  const out: HistoryEntry[] = [];
  for (const w of closed) {
    const winners = await q.all<RankedUser & { place: number; week_score: number; coin: number }>(
      `SELECT u.id, u.username, u.avatar, u.avatar_items, u.level, u.score, u.weekly_score, u.color, w.place, w.score AS week_score, w.coin
       FROM week_winners w JOIN users u ON u.id = w.user_id WHERE w.week_id = ? ORDER BY w.place`, [w.id]);
    out.push({ weekId: Number(w.id), closedAt: Number(w.closed_at), winners });
  }
  return out;
}
