// Start-up data, the version check, behaviour events, the address list, the rules page.
import { contentList, miniGameTries, ranksOf, nextXp } from '@tramzo/db';
import { field, intField, ok, Reply, type Route } from './http.ts';
import { avatarPartLists, kavlo, ownUserModel } from './models.ts';
import { penOf } from './common.ts';
import { challengeModel } from './routes-social.ts';
import { miniGamesFor } from './routes-minigames.ts';
import type { CatalogueCache } from './view.ts';
import type { Settings } from './settings.ts';

/** Compares dotted version texts part by part as numbers ("1.10" is above "1.9"); a missing part is 0. */
export function compareVersions(a: string, b: string): number {
  const pa = a.split('.').map((p) => parseInt(p, 10) || 0), pb = b.split('.').map((p) => parseInt(p, 10) || 0);
  for (let i = 0; i < Math.max(pa.length, pb.length); i++) {
    const d = (pa[i] ?? 0) - (pb[i] ?? 0);
    if (d !== 0) return Math.sign(d);
  }
  return 0;
}

function escapeHtml(s: string): string {
  return s.replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c]!);
}

export function appRoutes(cache: CatalogueCache, settings: Settings): Route[] {
  return [
    {
      method: 'GET', path: '/app/v2/initial/', token: true,
      handler: async (ctx) => {
        const v = await cache.get();
        const u = ctx.user!;
        const db = ctx.db;
        const items = new Map((await db.all<{ product_id: number; remaining_charge: number }>(
          'SELECT product_id, remaining_charge FROM user_items WHERE user_id = ?', [u.id])).map((i) => [Number(i.product_id), Number(i.remaining_charge)]));
        const pencils = '[' + v.pens.map((p, i) => v.penCards[i].fill(items.has(Number(p.id)), items.get(Number(p.id)) ?? Number(p.max_charge))).join(',') + ']';
        const avatars = '[' + v.avatars.map((p, i) => v.avatarCards[i].fill(
          items.has(Number(p.id)) || (Number(p.price) === 0 && Number(u.level) >= Number(p.level)), 0)).join(',') + ']';
        const ownedParts = new Set((await db.all<{ part_id: number }>(
          'SELECT part_id FROM user_avatar_parts WHERE user_id = ?', [u.id])).map((r) => Number(r.part_id)));
        const avatarObj = JSON.stringify(avatarPartLists(v.avatarParts, ownedParts, ctx.base));
        // Prizes waiting for the player (weekly league) are shown once, then marked as shown.
        const pending = await db.all<{ id: number; title: string; description: string; coin: number; xp: number }>(
          'SELECT id, title, description, coin, xp FROM pending_prizes WHERE user_id = ? AND delivered = 0 ORDER BY id', [u.id]);
        if (pending.length) await db.run('UPDATE pending_prizes SET delivered = 1 WHERE user_id = ? AND id <= ?', [u.id, pending[pending.length - 1].id]);
        const freeHours = Number(v.config.free_coin_earning ?? 0);
        const payDaily = Date.now() - Number(u.last_free_coin_at) >= freeHours * 3_600_000;
        const invited = await db.one<{ n: number }>('SELECT COUNT(*) AS n FROM users WHERE inviter_id = ?', [u.id]);
        const inviter = u.inviter_id ? await db.one<{ username: string }>('SELECT username FROM users WHERE id = ?', [u.inviter_id]) : undefined;
        const user = ownUserModel(u, v.parts, ctx.base, {
          ...(await ranksOf(db, Number(u.score), Number(u.weekly_score))),
          nextXp: await nextXp(db, Number(u.level)),
          inviter: inviter?.username ?? '',
          pen: await penOf(db, u),
        });
        const ch = await challengeModel(ctx, v, false);
        const challenge = ch ? JSON.stringify(ch) : 'null';
        const prizes = pending.map((p) => ({ id: `pending_${p.id}`, title: p.title, description: p.description,
          items: [{ type: 'coin', amount: Number(p.coin) }, { type: 'xp', amount: Number(p.xp) }] }));
        const extra = { pay_daily_prize: payDaily, invite_count: Number(invited?.n ?? 0), is_played_any_game: false };
        const raw = Buffer.concat([
          v.bytes.head,
          Buffer.from(JSON.stringify(miniGamesFor(v.miniGames, Number(u.level), await miniGameTries(db, u.id)))),
          v.bytes.afterMiniGames,
          Buffer.from(JSON.stringify(user) + ',"pay_daily_prize":' + payDaily + ',"extra_data":' + JSON.stringify(extra)),
          v.bytes.middle,
          Buffer.from(avatars + ',"challenge":' + challenge),
          v.bytes.tail,
          Buffer.from(JSON.stringify(prizes) + ',"pencils":' + pencils + ',"avatar_obj":' + avatarObj + '}'),
        ]);
        return { raw, type: 'application/json; charset=utf-8' };
      },
    },
    {
      method: 'GET', path: '/app/get_last_version/', token: false,
      handler: async (ctx) => {
        const versions = await contentList<Record<string, unknown>>(ctx.db, 'version');
        if (!versions.length) throw new Reply(404, 'نسخه‌ای ثبت نشده است.');
        const { minimum_version: minimum, ...newest } = versions[versions.length - 1];
        // An app older than the minimum must update, whatever the record says.
        const current = ctx.query.get('current_version') ?? '';
        if (typeof minimum === 'string' && minimum && compareVersions(current, minimum) < 0) newest.mandatory = true;
        return ok(newest);
      },
    },
    {
      method: 'POST', path: '/app/submit_user_behavior/', token: true,
      handler: async (ctx) => {
        const main = field(ctx, 'event_main', { max: 100 });
        const detail = field(ctx, 'event_detail', { required: false, max: 200 });
        const coin = intField(ctx, 'client_coin', { required: false, min: -1_000_000_000 });
        await ctx.db.run('INSERT INTO behaviour_events (user_id, event_main, event_detail, client_coin, at) VALUES (?, ?, ?, ?, ?)',
          [ctx.user!.id, main, detail, Number.isNaN(coin) ? null : coin, Date.now()]);
        return ok(kavlo('ok', 'ثبت شد'));
      },
    },
    {
      method: 'GET', path: '/tramzo/address.json', token: false,
      handler: async (ctx) => ok({ django: ctx.base, nodejs: settings.roomsUrl }),
    },
    {
      method: 'GET', path: '/tramzo/rules', token: false,
      handler: async (ctx) => {
        const rules = await contentList<string>(ctx.db, 'rule');
        const items = rules.map((r) => `<li>${escapeHtml(r)}</li>`).join('\n');
        const raw = `<!doctype html>\n<html lang="fa" dir="rtl"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">
<title>قوانین ترامزو</title><style>body{font-family:sans-serif;margin:1.5em;line-height:1.8}</style></head>
<body><h1>قوانین بازی ترامزو</h1><ol>\n${items}\n</ol></body></html>\n`;
        return { raw, type: 'text/html; charset=utf-8' };
      },
    },
  ];
}
