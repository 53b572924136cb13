// The catalogue (products, pens, avatars, avatar parts, room kinds) and the content
// (mini-games, rules, challenge, operator messages, prize codes, versions), loaded from
// the seed file on first start and edited afterwards by the operator command.
import fs from 'node:fs';
import { fileURLToPath } from 'node:url';
import type { Db, Queryable } from './driver.ts';
import { bumpCatalogue, getSetting, putSetting } from './settings.ts';

export const DEFAULT_SEED = fileURLToPath(new URL('../seed/catalogue.json', import.meta.url));

export type ProductKind = 'coin_pack' | 'skip_pack' | 'special_offer' | 'pen' | 'avatar';
export const BUY_COINS = 1, BUY_STORE = 2, BUY_VIDEOS = 5;
export const CHARGE_COINS = 1, CHARGE_VIDEOS = 5, CHARGE_UNLIMITED = 6;

export interface PackItem { item_type: 'coin' | 'pencil' | 'avatar' | 'skip'; amount: number; product_id: number | null }

/** A product as the seed and the operator give it: server columns plus the texts the client shows. */
export interface ProductInput {
  id: number; kind: ProductKind; group_title?: string; buy_type: number; price: number; amount?: number;
  level?: number; max_charge?: number; charge_type?: number; charge_value?: number; sort?: number;
  name: string; title: string; image: string; tag?: string; attribution_token?: string;
  type?: number; color?: number; list?: number; item_type?: string; items_in_pack?: PackItem[];
}

export interface ProductRow {
  id: number; kind: ProductKind; group_title: string; data: string; buy_type: number; price: number; amount: number;
  level: number; max_charge: number; charge_type: number; charge_value: number; sort: number;
}

export interface RoomKind {
  room_id: string; unlock_level: number; image: string; room_name: string; prize: string; information: string;
  term: string; hidden: boolean; sort?: number;
  rules: { skip_price: number; final_point: number; join_game_fee: number; skip_is_enable: boolean; competition_time: number;
           min_coin_for_join: number; reconnecting_time: number; bot_join_wait_time: number };
}

export interface Seed {
  economy: unknown; config: unknown;
  level_road: { level: number; next_xp: number; reward_coin: number; reward_skips: number }[];
  products: ProductInput[];
  avatar_parts: { id: number; part: string; price: number; image_path: string; color: string }[];
  room_kinds: RoomKind[];
  mini_games: ({ id: number } & Record<string, unknown>)[];
  challenge: Record<string, unknown> & { days: number };
  admin_messages: { title: string; description: string; image: string; buttons: unknown[] }[];
  prize_codes: { code: string; title: string; description: string; coin: number; xp: number }[];
  game_rules: string[];
  versions: ({ id: number } & Record<string, unknown>)[];
}

export async function upsertProduct(q: Queryable, p: ProductInput): Promise<void> {
  const { id, kind, group_title = '', buy_type, price, amount = 0, level = 0, max_charge = 0, charge_type = 0, charge_value = 0, sort = 0 } = p;
  const data = JSON.stringify(p);
  await q.run(
    `INSERT INTO products (id, kind, group_title, data, buy_type, price, amount, level, max_charge, charge_type, charge_value, sort)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)
     ON CONFLICT (id) DO UPDATE SET kind = excluded.kind, group_title = excluded.group_title, data = excluded.data,
       buy_type = excluded.buy_type, price = excluded.price, amount = excluded.amount, level = excluded.level,
       max_charge = excluded.max_charge, charge_type = excluded.charge_type, charge_value = excluded.charge_value, sort = excluded.sort`,
    [id, kind, group_title, data, buy_type, price, amount, level, max_charge, charge_type, charge_value, sort]);
  await bumpCatalogue(q);
}

export async function products(q: Queryable, kind?: ProductKind): Promise<ProductRow[]> {
  return kind
    ? q.all<ProductRow>('SELECT * FROM products WHERE active = 1 AND kind = ? ORDER BY sort, id', [kind])
    : q.all<ProductRow>('SELECT * FROM products WHERE active = 1 ORDER BY sort, id');
}

export async function productById(q: Queryable, id: number): Promise<ProductRow | undefined> {
  return q.one<ProductRow>('SELECT * FROM products WHERE id = ? AND active = 1', [id]);
}

export async function roomKinds(q: Queryable): Promise<RoomKind[]> {
  const rows = await q.all<{ data: string }>('SELECT data FROM room_kinds ORDER BY sort, room_id');
  return rows.map((r) => JSON.parse(r.data) as RoomKind);
}

export async function roomKind(q: Queryable, roomId: string): Promise<RoomKind | undefined> {
  const row = await q.one<{ data: string }>('SELECT data FROM room_kinds WHERE room_id = ?', [roomId]);
  return row ? (JSON.parse(row.data) as RoomKind) : undefined;
}

export async function upsertRoomKind(q: Queryable, r: RoomKind): Promise<void> {
  await q.run(
    `INSERT INTO room_kinds (room_id, data, unlock_level, join_game_fee, min_coin_for_join, sort) VALUES (?, ?, ?, ?, ?, ?)
     ON CONFLICT (room_id) DO UPDATE SET data = excluded.data, unlock_level = excluded.unlock_level,
       join_game_fee = excluded.join_game_fee, min_coin_for_join = excluded.min_coin_for_join, sort = excluded.sort`,
    [r.room_id, JSON.stringify(r), r.unlock_level, r.rules.join_game_fee, r.rules.min_coin_for_join, r.sort ?? 0]);
  await bumpCatalogue(q);
}

export async function contentList<T>(q: Queryable, kind: string): Promise<T[]> {
  const rows = await q.all<{ data: string }>('SELECT data FROM content WHERE kind = ? ORDER BY id', [kind]);
  return rows.map((r) => JSON.parse(r.data) as T);
}

export async function putContent(q: Queryable, kind: string, id: number, data: unknown): Promise<void> {
  await q.run('INSERT INTO content (kind, id, data) VALUES (?, ?, ?) ON CONFLICT (kind, id) DO UPDATE SET data = excluded.data',
    [kind, id, JSON.stringify(data)]);
  await bumpCatalogue(q);
}

export async function addAdminMessage(q: Queryable, m: { title: string; description: string; image?: string; buttons?: unknown[] }): Promise<number> {
  const row = await q.one<{ id: number }>(
    'INSERT INTO admin_messages (title, description, image, buttons, created_at) VALUES (?, ?, ?, ?, ?) RETURNING id',
    [m.title, m.description, m.image ?? '', JSON.stringify(m.buttons ?? []), Date.now()]);
  await bumpCatalogue(q);
  return Number(row!.id);
}

export async function addPrizeCode(q: Queryable, p: { code: string; title: string; description: string; coin?: number; xp?: number; expires_at?: number | null }): Promise<void> {
  await q.run('INSERT INTO prize_codes (code, title, description, coin, xp, expires_at) VALUES (?, ?, ?, ?, ?, ?)',
    [p.code, p.title, p.description, p.coin ?? 0, p.xp ?? 0, p.expires_at ?? null]);
}

/** Starts a challenge now that runs for `days`; the newest running one is the current challenge. */
export async function addChallenge(q: Queryable, data: Record<string, unknown>, days: number): Promise<number> {
  const now = Date.now();
  const row = await q.one<{ id: number }>('INSERT INTO challenges (data, starts_at, ends_at) VALUES (?, ?, ?) RETURNING id',
    [JSON.stringify(data), now, now + days * 86_400_000]);
  await bumpCatalogue(q);
  return Number(row!.id);
}

export interface ChallengeRow { id: number; data: string; starts_at: number; ends_at: number }

export async function currentChallenge(q: Queryable, now = Date.now()): Promise<ChallengeRow | undefined> {
  return q.one<ChallengeRow>('SELECT id, data, starts_at, ends_at FROM challenges WHERE starts_at <= ? AND ends_at > ? ORDER BY id DESC LIMIT 1', [now, now]);
}

/** Loads the seed into an empty database; a database that holds a configuration is left alone. */
export async function seedIfEmpty(db: Db, file = DEFAULT_SEED): Promise<boolean> {
  if (await getSetting(db, 'config')) return false;
  const seed = JSON.parse(fs.readFileSync(file, 'utf8')) as Seed;
  await db.tx(async (q) => {
    if (await getSetting(q, 'config')) return;
    await putSetting(q, 'economy', seed.economy);
    await putSetting(q, 'config', seed.config);
    for (const s of seed.level_road)
      await q.run('INSERT INTO level_road (level, next_xp, reward_coin, reward_skips) VALUES (?, ?, ?, ?)', [s.level, s.next_xp, s.reward_coin, s.reward_skips]);
    for (const p of seed.products) await upsertProduct(q, p);
    for (const a of seed.avatar_parts)
      await q.run('INSERT INTO avatar_parts (id, part, price, image_path, color) VALUES (?, ?, ?, ?, ?)', [a.id, a.part, a.price, a.image_path, a.color]);
    for (const r of seed.room_kinds) await upsertRoomKind(q, r);
    for (const m of seed.mini_games) await putContent(q, 'mini_game', m.id, m);
    for (const v of seed.versions) await putContent(q, 'version', v.id, v);
    for (const [i, rule] of seed.game_rules.entries()) await putContent(q, 'rule', i + 1, rule);
    for (const m of seed.admin_messages) await addAdminMessage(q, m);
    for (const p of seed.prize_codes) await addPrizeCode(q, p);
    const { days, ...challenge } = seed.challenge;
    await addChallenge(q, challenge, days);
  });
  return true;
}
