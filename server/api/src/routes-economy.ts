// Level-ups, prize codes, timed free coins and the shop: every grant and charge is one transaction.
import {
  applyChange, BUY_COINS, BUY_STORE, BUY_VIDEOS, CHARGE_COINS, CHARGE_UNLIMITED, CHARGE_VIDEOS, clientConfig,
  hmacHex, InsufficientCoins, levelUp, productById, safeEqual, type ProductRow, type Queryable,
} from '@tramzo/db';
import { field, intField, ok, Reply, type Ctx, type Route } from './http.ts';
import { avatarModel, kavlo, rewardModel } from './models.ts';
import { ownUser } from './common.ts';
import type { CatalogueCache } from './view.ts';
import type { Settings } from './settings.ts';

const NOT_ENOUGH = 'سکه کافی نداری.';

/**
 * The emulated app stores' purchase token: "<nonce>.<signature>", the signature being
 * HMAC-SHA256 in hexadecimal, keyed by the store's secret, over "<product id>:<nonce>".
 */
export function signPurchase(secret: string, productId: number, nonce: string): string {
  return `${nonce}.${hmacHex(secret, `${productId}:${nonce}`)}`;
}

export function purchaseTokenValid(secret: string, productId: number, token: string): boolean {
  const dot = token.lastIndexOf('.');
  if (dot <= 0) return false;
  const nonce = token.slice(0, dot), sig = token.slice(dot + 1);
  if (!/^[A-Za-z0-9_-]{8,128}$/.test(nonce) || !/^[0-9a-f]{64}$/.test(sig)) return false;
  return safeEqual(sig, hmacHex(secret, `${productId}:${nonce}`));
}

async function owned(q: Queryable, userId: number, productId: number): Promise<{ remaining_charge: number } | undefined> {
  return q.one('SELECT remaining_charge FROM user_items WHERE user_id = ? AND product_id = ?', [userId, productId]);
}

async function giveItem(q: Queryable, userId: number, p: ProductRow): Promise<void> {
  await q.run(`INSERT INTO user_items (user_id, product_id, remaining_charge) VALUES (?, ?, ?)
               ON CONFLICT (user_id, product_id) DO UPDATE SET remaining_charge = excluded.remaining_charge`,
    [userId, p.id, Number(p.max_charge)]);
}

/** Hands over what a product holds: coins, skips, a pen or an avatar, or a bundle of them. */
async function deliver(q: Queryable, userId: number, p: ProductRow, ref: string): Promise<void> {
  if (p.kind === 'coin_pack') await applyChange(q, userId, { coin: Number(p.amount) }, 'purchase', ref);
  else if (p.kind === 'skip_pack') await applyChange(q, userId, { skips: Number(p.amount) }, 'purchase', ref);
  else if (p.kind === 'pen' || p.kind === 'avatar') await giveItem(q, userId, p);
  else if (p.kind === 'special_offer') {
    const d = JSON.parse(p.data) as { items_in_pack?: { item_type: string; amount: number; product_id: number | null }[] };
    for (const item of d.items_in_pack ?? []) {
      if (item.item_type === 'coin') await applyChange(q, userId, { coin: item.amount }, 'purchase', ref);
      else if (item.item_type === 'skip') await applyChange(q, userId, { skips: item.amount }, 'purchase', ref);
      else if (item.product_id) {
        const inner = await productById(q, item.product_id);
        if (inner) await giveItem(q, userId, inner);
      }
    }
  }
}

function levelCheck(ctx: Ctx, p: ProductRow): void {
  if (Number(ctx.user!.level) < Number(p.level)) throw new Reply(400, 'سطح شما برای این مورد کافی نیست.', 'level');
}

async function timedCoins(ctx: Ctx, column: 'last_free_coin_at' | 'last_video_coin_at', hours: number, amount: number, reason: string) {
  const now = Date.now(), interval = hours * 3_600_000;
  const paid = await ctx.db.tx(async (q) => {
    const changed = await q.run(`UPDATE users SET ${column} = ? WHERE id = ? AND ${column} <= ?`, [now, ctx.user!.id, now - interval]);
    if (!changed) return false;
    await applyChange(q, ctx.user!.id, { coin: amount }, reason);
    return true;
  });
  if (!paid) {
    const last = Number(ctx.user![column]);
    const wait = Math.max(1, Math.ceil((last + interval - now) / 1000));
    throw new Reply(400, 'هنوز زمان دریافت سکه نرسیده است.', `retry in ${wait} s`);
  }
  return ok({ status: 'ok', description: `${amount} سکه دریافت کردی.`, prize: String(amount) });
}

export function economyRoutes(cache: CatalogueCache, settings: Settings): Route[] {
  const view = () => cache.get();
  return [
    {
      method: 'GET', path: '/user_management/level_up/', token: true, idempotent: true,
      handler: async (ctx) => {
        const r = await ctx.db.tx((q) => levelUp(q, ctx.user!.id));
        return ok({
          status: r.leveledUp,
          description: r.leveledUp ? `به سطح ${r.level} رسیدی!` : 'هنوز به سطح بعد نرسیده‌ای.',
          lvl: r.level, xp: r.xp, next_xp: r.nextXp,
          rewards: rewardModel({ coin: r.rewardCoin, sundry: r.rewardSkips ? `skips:${r.rewardSkips}` : '' }),
        });
      },
    },
    {
      method: 'PUT', path: '/app/get_prize/', token: true, idempotent: true,
      handler: async (ctx) => {
        const code = field(ctx, 'code', { max: 64 });
        const userId = ctx.user!.id;
        const outcome = await ctx.db.tx(async (q) => {
          const prize = await q.one<{ code: string; title: string; description: string; coin: number; xp: number; expires_at: number | null }>(
            'SELECT code, title, description, coin, xp, expires_at FROM prize_codes WHERE code = ?', [code]);
          if (!prize) return 'unknown' as const;
          if (prize.expires_at !== null && Number(prize.expires_at) < Date.now()) return 'expired' as const;
          const taken = await q.run('INSERT INTO prize_redemptions (code, user_id, at) VALUES (?, ?, ?) ON CONFLICT DO NOTHING', [code, userId, Date.now()]);
          if (!taken) return 'used' as const;
          await applyChange(q, userId, { coin: prize.coin, xp: prize.xp }, 'prize_code', code);
          return prize;
        });
        if (outcome === 'unknown') throw new Reply(400, 'کد جایزه معتبر نیست.');
        if (outcome === 'expired') throw new Reply(400, 'مهلت استفاده از این کد جایزه تمام شده است.');
        if (outcome === 'used') throw new Reply(400, 'این جایزه را قبلا دریافت کرده‌ای.');
        return ok({ id: outcome.code, title: outcome.title, description: outcome.description,
          items: [{ type: 'coin', amount: Number(outcome.coin) }, { type: 'xp', amount: Number(outcome.xp) }] });
      },
    },
    {
      method: 'PUT', path: '/user_management/earn_free_coin/', token: true, idempotent: true,
      handler: async (ctx) => {
        const c = await clientConfig(ctx.db);
        return timedCoins(ctx, 'last_free_coin_at', Number(c.free_coin_earning), Number(c.free_coin_earning_amount), 'free_coin');
      },
    },
    {
      method: 'PUT', path: '/user_management/earn_coin_with_video/', token: true, idempotent: true,
      handler: async (ctx) => {
        const c = await clientConfig(ctx.db);
        return timedCoins(ctx, 'last_video_coin_at', Number(c.coin_earning_with_video_time), Number(c.coin_earning_with_video_amount), 'video_coin');
      },
    },
    {
      method: 'POST', path: '/item/buy_item/', token: true, idempotent: true,
      handler: async (ctx) => {
        const itemId = intField(ctx, 'item_id');
        const token = field(ctx, 'purchase_token', { required: false, max: 300 });
        const userId = ctx.user!.id;
        const p = await productById(ctx.db, itemId);
        if (!p) throw new Reply(404, 'این محصول پیدا نشد.');
        if (token) {
          const market = field(ctx, 'market_place', { max: 16 });
          const secret = settings.storeSecrets[market];
          if (!secret) throw new Reply(400, 'فروشگاه ناشناخته است.', 'unknown market');
          if (Number(p.buy_type) !== BUY_STORE) throw new Reply(400, 'این محصول از فروشگاه خریدنی نیست.', 'not a store product');
          if (!purchaseTokenValid(secret, itemId, token)) throw new Reply(400, 'خرید تایید نشد.', 'invalid purchase token');
          const outcome = await ctx.db.tx(async (q) => {
            const n = await q.run('INSERT INTO purchases (market, token, user_id, product_id, at) VALUES (?, ?, ?, ?, ?) ON CONFLICT DO NOTHING',
              [market, token, userId, itemId, Date.now()]);
            if (n) {
              await deliver(q, userId, p, `${market}:${itemId}`);
              return 'granted' as const;
            }
            // The phone may not have heard the first confirmation and consumed the purchase: the
            // same player asking again gets the same answer, and nothing is granted twice.
            const first = await q.one<{ user_id: number; product_id: number }>(
              'SELECT user_id, product_id FROM purchases WHERE market = ? AND token = ?', [market, token]);
            return first && Number(first.user_id) === userId && Number(first.product_id) === itemId ? 'confirmed' as const : 'taken' as const;
          });
          if (outcome === 'taken') throw new Reply(400, 'این خرید قبلا ثبت شده است.', 'purchase token already used');
          return ok({ ...(await ownUser(ctx, await view(), userId)), status: 'ok', description: 'خرید با موفقیت انجام شد.' });
        }
        if (Number(p.buy_type) === BUY_STORE) throw new Reply(400, 'این خرید باید از بازار انجام شود', 'store product');
        levelCheck(ctx, p);
        if ((p.kind === 'pen' || p.kind === 'avatar') && (await owned(ctx.db, userId, itemId)))
          throw new Reply(400, 'این مورد را قبلا خریده‌ای.', 'owned');
        try {
          await ctx.db.tx(async (q) => {
            if (Number(p.buy_type) === BUY_COINS && Number(p.price) > 0) await applyChange(q, userId, { coin: -Number(p.price) }, 'buy', String(itemId));
            else if (Number(p.buy_type) !== BUY_VIDEOS && Number(p.buy_type) !== BUY_COINS) throw new Reply(400, 'این محصول خریدنی نیست.');
            await deliver(q, userId, p, `coins:${itemId}`);
          });
        } catch (err) {
          if (err instanceof InsufficientCoins) {
            const me = await ownUser(ctx, await view(), userId);
            return ok({ ...me, status: 'not_enough_coin', description: NOT_ENOUGH, coin: err.balance }, 202);
          }
          throw err;
        }
        return ok({ ...(await ownUser(ctx, await view(), userId)), status: 'ok', description: 'خرید با موفقیت انجام شد.' });
      },
    },
    {
      method: 'POST', path: '/item/charge_pencil/', token: true, idempotent: true,
      handler: async (ctx) => {
        const itemId = intField(ctx, 'item_id');
        const userId = ctx.user!.id;
        const p = await productById(ctx.db, itemId);
        if (!p || p.kind !== 'pen') throw new Reply(404, 'این قلم پیدا نشد.');
        if (!(await owned(ctx.db, userId, itemId))) throw new Reply(400, 'این قلم را هنوز نخریده‌ای.');
        const type = Number(p.charge_type);
        if (type === CHARGE_UNLIMITED) throw new Reply(400, 'این قلم بی‌نهایت است و شارژ نمی‌خواهد.');
        try {
          await ctx.db.tx(async (q) => {
            if (type === CHARGE_COINS && Number(p.charge_value) > 0) await applyChange(q, userId, { coin: -Number(p.charge_value) }, 'pen_charge', String(itemId));
            else if (type !== CHARGE_VIDEOS && type !== CHARGE_COINS) throw new Reply(400, 'این قلم شارژشدنی نیست.');
            await giveItem(q, userId, p);
          });
        } catch (err) {
          if (err instanceof InsufficientCoins) throw new Reply(400, NOT_ENOUGH, 'coins', err.balance);
          throw err;
        }
        return ok(kavlo('ok', 'قلم شارژ شد.'));
      },
    },
    {
      method: 'POST', path: '/item/set_pencil/', token: true,
      handler: async (ctx) => {
        const itemId = intField(ctx, 'item_id');
        const p = await productById(ctx.db, itemId);
        if (!p || p.kind !== 'pen') throw new Reply(404, 'این قلم پیدا نشد.');
        const own = await owned(ctx.db, ctx.user!.id, itemId);
        if (!own) throw new Reply(400, 'این قلم را هنوز نخریده‌ای.');
        if (Number(p.charge_type) !== CHARGE_UNLIMITED && Number(own.remaining_charge) <= 0) throw new Reply(400, 'شارژ این قلم تمام شده است.');
        await ctx.db.run('UPDATE users SET pen_item_id = ? WHERE id = ?', [itemId, ctx.user!.id]);
        return ok(kavlo('ok', 'قلم انتخاب شد.'));
      },
    },
    {
      method: 'POST', path: '/item/set_avatar/', token: true,
      handler: async (ctx) => {
        const itemId = intField(ctx, 'item_id');
        const p = await productById(ctx.db, itemId);
        if (!p || p.kind !== 'avatar') throw new Reply(404, 'این آواتار پیدا نشد.');
        const free = Number(p.price) === 0 && Number(ctx.user!.level) >= Number(p.level);
        if (!free && !(await owned(ctx.db, ctx.user!.id, itemId))) throw new Reply(400, 'این آواتار را هنوز نخریده‌ای.');
        const image = String((JSON.parse(p.data) as { image?: string }).image ?? '');
        await ctx.db.run('UPDATE users SET avatar = ? WHERE id = ?', [image, ctx.user!.id]);
        return ok(kavlo('ok', 'آواتار انتخاب شد.'));
      },
    },
    {
      method: 'POST', path: '/avatar/buy_item/', token: true, idempotent: true,
      handler: async (ctx) => {
        const partId = intField(ctx, 'item');
        const userId = ctx.user!.id;
        const part = await ctx.db.one<{ id: number; price: number }>('SELECT id, price FROM avatar_parts WHERE id = ?', [partId]);
        if (!part) throw new Reply(404, 'این مورد پیدا نشد.');
        if (Number(part.price) === 0) throw new Reply(400, 'این مورد رایگان است.');
        try {
          await ctx.db.tx(async (q) => {
            const n = await q.run('INSERT INTO user_avatar_parts (user_id, part_id) VALUES (?, ?) ON CONFLICT DO NOTHING', [userId, partId]);
            if (!n) throw new Reply(400, 'این مورد را قبلا خریده‌ای.');
            await applyChange(q, userId, { coin: -Number(part.price) }, 'avatar_part', String(partId));
          });
        } catch (err) {
          if (err instanceof InsufficientCoins) throw new Reply(400, NOT_ENOUGH, 'coins', err.balance);
          throw err;
        }
        const u = ctx.user!;
        return ok(avatarModel(u.avatar_items, (await view()).parts, ctx.base));
      },
    },
    {
      method: 'POST', path: '/avatar/set_avatar/', token: true,
      handler: async (ctx) => {
        const userId = ctx.user!.id;
        const composition: Record<string, number | string> = {};
        for (const part of ['brain', 'eye', 'glass', 'mustache', 'mouth']) {
          const optional = part === 'glass' || part === 'mustache';
          const id = intField(ctx, part, { required: !optional, max: 1_000_000 });
          const colour = field(ctx, `${part}_color`, { required: false, max: 16 }).replace(/^#/, '');
          if (colour && !/^[0-9A-Fa-f]{6}$/.test(colour)) throw new Reply(402, 'رنگ انتخاب‌شده معتبر نیست.');
          if (colour) composition[`${part}_color`] = colour.toUpperCase();
          if (Number.isNaN(id) || id === 0) {
            if (!optional) throw new Reply(402, 'همه قسمت‌های آواتار باید انتخاب شوند.');
            continue;
          }
          const row = await ctx.db.one<{ part: string; price: number; mine: number | null }>(
            `SELECT a.part, a.price, o.part_id AS mine FROM avatar_parts a
             LEFT JOIN user_avatar_parts o ON o.part_id = a.id AND o.user_id = ? WHERE a.id = ?`, [userId, id]);
          if (!row || row.part !== part) throw new Reply(402, 'این قطعه برای این قسمت آواتار نیست.');
          if (Number(row.price) > 0 && row.mine === null) throw new Reply(402, 'این قطعه را هنوز نخریده‌ای.');
          composition[part] = id;
        }
        const json = JSON.stringify(composition);
        await ctx.db.run('UPDATE users SET avatar_items = ? WHERE id = ?', [json, userId]);
        return ok(avatarModel(json, (await view()).parts, ctx.base));
      },
    },
  ];
}
