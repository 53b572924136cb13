// What the room server records: entry into a room kind (level, balance and fee checks),
// pen wear, and finished matches with their rewards, all as transactions.
import type { Db, Queryable } from './driver.ts';
import { applyChange, InsufficientCoins } from './economy.ts';
import { roomKind } from './catalogue.ts';
import { CHARGE_UNLIMITED } from './catalogue.ts';
import { clientConfig } from './settings.ts';
import { feeHeld, holdFee, settleFees, type RoomHold } from './roomFees.ts';

export type EntryRefusal = 'unknown_room' | 'level' | 'balance';
export class EntryRefused extends Error {
  constructor(readonly reason: EntryRefusal, readonly balance?: number) { super(`entry refused: ${reason}`); }
}

/**
 * Checks a player may enter a room kind and takes its entry fee; a fee of −1 means no fixed
 * fee, only the minimum balance. Throws EntryRefused. With a hold the fee is paid once per room
 * (a second entry into the same room charges nothing and checks nothing) and is held until the
 * match is recorded or refunded.
 */
export async function enterRoom(q: Queryable, userId: number, roomId: string, hold?: RoomHold): Promise<{ fee: number; coin: number }> {
  const kind = await roomKind(q, roomId);
  if (!kind) throw new EntryRefused('unknown_room');
  const user = await q.one<{ coin: number; level: number }>('SELECT coin, level FROM users WHERE id = ?', [userId]);
  if (!user) throw new EntryRefused('unknown_room');
  if (hold && await feeHeld(q, hold, userId)) return { fee: 0, coin: Number(user.coin) };
  if (Number(user.level) < kind.unlock_level) throw new EntryRefused('level');
  const fee = kind.rules.join_game_fee;
  if (Number(user.coin) < Math.max(kind.rules.min_coin_for_join, fee)) throw new EntryRefused('balance', Number(user.coin));
  if (fee <= 0) return { fee: 0, coin: Number(user.coin) };
  try {
    const b = await applyChange(q, userId, { coin: -fee }, 'room_entry', hold?.room ?? roomId);
    if (hold) await holdFee(q, hold, userId, fee);
    return { fee, coin: b.coin };
  } catch (err) {
    if (err instanceof InsufficientCoins) throw new EntryRefused('balance', err.balance);
    throw err;
  }
}

/** Wears the player's current pen by `amount`; returns the charge left (Infinity for an unlimited pen). */
export async function wearPen(q: Queryable, userId: number, amount: number): Promise<number> {
  const pen = await q.one<{ product_id: number; remaining_charge: number; charge_type: number }>(
    `SELECT i.product_id, i.remaining_charge, p.charge_type FROM users u
     JOIN user_items i ON i.user_id = u.id AND i.product_id = u.pen_item_id
     JOIN products p ON p.id = i.product_id WHERE u.id = ?`, [userId]);
  if (!pen) return 0;
  if (Number(pen.charge_type) === CHARGE_UNLIMITED) return Infinity;
  const left = Math.max(0, Number(pen.remaining_charge) - amount);
  await q.run('UPDATE user_items SET remaining_charge = ? WHERE user_id = ? AND product_id = ?', [left, userId, pen.product_id]);
  if (left === 0) await takeDefaultPen(q, userId, Number(pen.product_id));
  return left;
}

/** An exhausted pen is put away: the account draws with the default pen again (owned from then on). */
async function takeDefaultPen(q: Queryable, userId: number, exhausted: number): Promise<void> {
  const penId = Number((await clientConfig(q)).default_pencil_id) || null;
  if (penId === exhausted) return;
  if (penId) {
    await q.run(`INSERT INTO user_items (user_id, product_id, remaining_charge)
                 SELECT ?, id, max_charge FROM products WHERE id = ?
                 AND NOT EXISTS (SELECT 1 FROM user_items WHERE user_id = ? AND product_id = ?)`, [userId, penId, userId, penId]);
  }
  await q.run('UPDATE users SET pen_item_id = ? WHERE id = ?', [penId, userId]);
}

export interface MatchPlayerResult { userId: number; place: number; score: number; outcome: 'win' | 'loss' | 'draw'; coin: number; xp: number }
export interface MatchRecord { roomKind: string; roomRef?: string; startedAt: number; endedAt: number; players: MatchPlayerResult[] }

/** Stores a finished match and pays each player's coins, experience and score in one transaction; the room's held fees are spent. */
export async function recordMatch(db: Db, m: MatchRecord): Promise<number> {
  return db.tx(async (q) => {
    const row = await q.one<{ id: number }>(
      'INSERT INTO matches (room_kind, room_ref, started_at, ended_at) VALUES (?, ?, ?, ?) RETURNING id',
      [m.roomKind, m.roomRef ?? '', m.startedAt, m.endedAt]);
    const id = Number(row!.id);
    if (m.roomRef) await settleFees(q, m.roomRef);
    for (const p of m.players) {
      await q.run('INSERT INTO match_players (match_id, user_id, place, score, outcome, coin, xp) VALUES (?, ?, ?, ?, ?, ?, ?)',
        [id, p.userId, p.place, p.score, p.outcome, p.coin, p.xp]);
      await applyChange(q, p.userId, { coin: p.coin, xp: p.xp, score: p.score }, 'match', String(id));
    }
    return id;
  });
}

export interface MatchStats { wins: number; losses: number; draws: number }

export async function matchStats(q: Queryable, userId: number): Promise<MatchStats> {
  const rows = await q.all<{ outcome: string; n: number }>(
    'SELECT outcome, COUNT(*) AS n FROM match_players WHERE user_id = ? GROUP BY outcome', [userId]);
  const by = Object.fromEntries(rows.map((r) => [r.outcome, Number(r.n)]));
  return { wins: by.win ?? 0, losses: by.loss ?? 0, draws: by.draw ?? 0 };
}

/**
 * Counts one try of the current challenge for a player and keeps the best score. Tries
 * beyond the free ones cost the challenge's coin price; throws InsufficientCoins then.
 */
export async function recordChallengeTry(q: Queryable, challengeId: number, userId: number, score: number, freeTries: number, price: number): Promise<{ best: number; tries: number }> {
  const row = await q.one<{ score: number; tries: number }>('SELECT score, tries FROM challenge_scores WHERE challenge_id = ? AND user_id = ?', [challengeId, userId]);
  const tries = Number(row?.tries ?? 0);
  if (tries >= freeTries && price > 0) await applyChange(q, userId, { coin: -price }, 'challenge_try', String(challengeId));
  const best = Math.max(Number(row?.score ?? 0), score);
  await q.run(`INSERT INTO challenge_scores (challenge_id, user_id, score, tries) VALUES (?, ?, ?, 1)
               ON CONFLICT (challenge_id, user_id) DO UPDATE SET score = ?, tries = challenge_scores.tries + 1`,
    [challengeId, userId, best, best]);
  return { best, tries: tries + 1 };
}
