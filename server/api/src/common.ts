// Helpers that several endpoint groups share.
import type { Queryable, UserRow } from '@tramzo/db';
import { nextXp, ranksOf, userById } from '@tramzo/db';
import type { Ctx } from './http.ts';
import { ownUserModel, rewardModel, type UserExtras } from './models.ts';
import type { CatalogueView } from './view.ts';

export async function penOf(q: Queryable, u: UserRow): Promise<Record<string, unknown> | null> {
  if (!u.pen_item_id) return null;
  const row = await q.one<{ data: string; charge_type: number; remaining_charge: number | null }>(
    `SELECT p.data, p.charge_type, i.remaining_charge FROM products p
     LEFT JOIN user_items i ON i.product_id = p.id AND i.user_id = ? WHERE p.id = ?`, [u.id, u.pen_item_id]);
  if (!row) return null;
  const d = JSON.parse(row.data) as { type?: number; color?: number };
  return { item: Number(u.pen_item_id), type: d.type ?? 0, color: d.color ?? 0, charge_type: Number(row.charge_type), value: Math.floor(Number(row.remaining_charge ?? 0)) };
}

/** The player's own record with ranks, next-level experience, inviter and pen filled in. */
export async function ownUser(ctx: Ctx, view: CatalogueView, userId: number, extras: UserExtras = {}): Promise<Record<string, unknown>> {
  const u = (await userById(ctx.db, userId))!;
  const inviter = u.inviter_id ? await ctx.db.one<{ username: string }>('SELECT username FROM users WHERE id = ?', [u.inviter_id]) : undefined;
  return ownUserModel(u, view.parts, ctx.base, {
    ...(await ranksOf(ctx.db, Number(u.score), Number(u.weekly_score))),
    nextXp: await nextXp(ctx.db, Number(u.level)),
    inviter: inviter?.username ?? '',
    pen: await penOf(ctx.db, u),
    reward: rewardModel(),
    ...extras,
  });
}

/** A date-time in UTC as "yyyy-MM-ddTHH:mm:ssZ". */
export function isoDate(ms: number): string {
  return new Date(ms).toISOString().replace(/\.\d{3}Z$/, 'Z');
}

const two = (n: number) => String(n).padStart(2, '0');

/** The weekly league's end as the game reads it: "yyyy-MM-ddTHH:mm" in UTC. */
export function utcMinutes(ms: number): string {
  return new Date(ms).toISOString().slice(0, 16);
}

