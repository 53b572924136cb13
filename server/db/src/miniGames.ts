// Mini-game starts. Each start is a ledger line carrying its charge (often nothing), so a
// player's tries on a locked kind and what they paid for them come from one record.
import type { Queryable } from './driver.ts';
import { applyChange, type Balances } from './economy.ts';

/** A start of a kind the player's level has not unlocked yet: these are the tries counted. */
export const MINI_GAME_TRY = 'mini_game_try';
/** A start of an unlocked kind. */
export const MINI_GAME_PLAY = 'mini_game_play';

export interface MiniGameKind { id: number; unlock_level: number }
export interface TryRules { freeTries: number; price: number }

/** The price the player agreed to is not the price now (a level-up or a new configuration). */
export class PriceChanged extends Error {
  constructor(readonly price: number) { super('price changed'); }
}

/** The player's tries per locked kind, by kind id. */
export async function miniGameTries(q: Queryable, userId: number): Promise<Map<number, number>> {
  const rows = await q.all<{ ref: string; n: number }>(
    'SELECT ref, COUNT(*) AS n FROM ledger WHERE user_id = ? AND reason = ? GROUP BY ref', [userId, MINI_GAME_TRY]);
  return new Map(rows.map((r) => [Number(r.ref), Number(r.n)]));
}

/** What a start costs: nothing on an unlocked kind or while free tries remain, else the price. */
export function startPrice(unlocked: boolean, tries: number, rules: TryRules): number {
  return unlocked || tries < rules.freeTries ? 0 : rules.price;
}

export interface StartOutcome { unlocked: boolean; tries: number; cost: number; balances: Balances }

/**
 * Starts `kind` for the player inside the caller's transaction: charges the price (refusing a
 * price other than `agreedCost`, and a balance below it with InsufficientCoins) and counts the
 * try on a locked kind.
 */
export async function startMiniGame(q: Queryable, userId: number, kind: MiniGameKind, agreedCost: number,
  rules: TryRules): Promise<StartOutcome> {
  // Holds the player's row first, so two starts at once cannot both take the last free try.
  await q.run('UPDATE users SET coin = coin WHERE id = ?', [userId]);
  const user = await q.one<{ level: number }>('SELECT level FROM users WHERE id = ?', [userId]);
  const unlocked = Number(user?.level ?? 0) >= kind.unlock_level;
  const counted = await q.one<{ n: number }>(
    'SELECT COUNT(*) AS n FROM ledger WHERE user_id = ? AND reason = ? AND ref = ?', [userId, MINI_GAME_TRY, String(kind.id)]);
  const before = Number(counted?.n ?? 0);
  const cost = startPrice(unlocked, before, rules);
  if (cost !== agreedCost) throw new PriceChanged(cost);
  const balances = await applyChange(q, userId, { coin: -cost }, unlocked ? MINI_GAME_PLAY : MINI_GAME_TRY, String(kind.id));
  return { unlocked, tries: unlocked ? before : before + 1, cost, balances };
}
