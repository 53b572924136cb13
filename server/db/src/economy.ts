// Every grant or charge of coins, experience, score or skips: one ledger line per change,
// applied inside the caller's transaction so a failed step takes nothing.
import type { Queryable } from './driver.ts';

export class InsufficientCoins extends Error {
  constructor(readonly balance: number) { super('insufficient coins'); }
}
export class UnknownUser extends Error {
  constructor() { super('unknown user'); }
}

export interface Change { coin?: number; xp?: number; score?: number; skips?: number }
export interface Balances { coin: number; xp: number; level: number; score: number; skips: number }

/** Applies a change; a charge beyond the balance throws InsufficientCoins and changes nothing. */
export async function applyChange(q: Queryable, userId: number, change: Change, reason: string, ref = ''): Promise<Balances> {
  const coin = Math.trunc(change.coin ?? 0), xp = Math.trunc(change.xp ?? 0);
  const score = change.score ?? 0, skips = Math.trunc(change.skips ?? 0);
  const changed = await q.run(
    `UPDATE users SET coin = coin + ?, xp = CASE WHEN xp + ? < 0 THEN 0 ELSE xp + ? END,
       score = score + ?, weekly_score = weekly_score + ?,
       skips = CASE WHEN skips + ? < 0 THEN 0 ELSE skips + ? END
     WHERE id = ? AND coin + ? >= 0`,
    [coin, xp, xp, score, score, skips, skips, userId, coin]);
  if (changed === 0) {
    const row = await q.one<{ coin: number }>('SELECT coin FROM users WHERE id = ?', [userId]);
    if (!row) throw new UnknownUser();
    throw new InsufficientCoins(Number(row.coin));
  }
  await q.run('INSERT INTO ledger (user_id, coin, xp, score, reason, ref, at) VALUES (?, ?, ?, ?, ?, ?, ?)',
    [userId, coin, xp, score, reason, ref, Date.now()]);
  return balances(q, userId);
}

export async function balances(q: Queryable, userId: number): Promise<Balances> {
  const row = await q.one<Balances>('SELECT coin, xp, level, score, skips FROM users WHERE id = ?', [userId]);
  if (!row) throw new UnknownUser();
  return { coin: Number(row.coin), xp: Number(row.xp), level: Number(row.level), score: Number(row.score), skips: Number(row.skips) };
}

export interface LevelStep { level: number; next_xp: number; reward_coin: number; reward_skips: number }
export const MAX_LEVEL = 30;

export async function levelRoad(q: Queryable): Promise<LevelStep[]> {
  return q.all<LevelStep>('SELECT level, next_xp, reward_coin, reward_skips FROM level_road ORDER BY level');
}

/** Experience needed to finish `level` (0 at the top of the road). */
export async function nextXp(q: Queryable, level: number): Promise<number> {
  const row = await q.one<{ next_xp: number }>('SELECT next_xp FROM level_road WHERE level = ?', [level]);
  return row ? Number(row.next_xp) : 0;
}

export interface LevelUpResult { leveledUp: boolean; level: number; xp: number; nextXp: number; rewardCoin: number; rewardSkips: number }

/**
 * `xp` is the experience inside the current level. While it fills the level, the level
 * goes up, the rest carries over and the level's reward is paid.
 */
export async function levelUp(q: Queryable, userId: number): Promise<LevelUpResult> {
  const road = new Map((await levelRoad(q)).map((s) => [Number(s.level), s]));
  const start = await balances(q, userId);
  let { level, xp } = start;
  let rewardCoin = 0, rewardSkips = 0;
  while (level < MAX_LEVEL) {
    const step = road.get(level);
    if (!step || step.next_xp <= 0 || xp < step.next_xp) break;
    xp -= Number(step.next_xp);
    level++;
    const reached = road.get(level);
    rewardCoin += Number(reached?.reward_coin ?? 0);
    rewardSkips += Number(reached?.reward_skips ?? 0);
  }
  const leveledUp = level > start.level;
  if (leveledUp) {
    await q.run('UPDATE users SET level = ?, xp = ? WHERE id = ?', [level, xp, userId]);
    await applyChange(q, userId, { coin: rewardCoin, skips: rewardSkips }, 'level_up', String(level));
  }
  return { leveledUp, level, xp, nextXp: Number(road.get(level)?.next_xp ?? 0), rewardCoin, rewardSkips };
}
