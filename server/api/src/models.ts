// Reply records in the shapes and JSON keys the game reads.
import type { ProductRow, UserRow, RankedUser } from '@tramzo/db';

export interface PartInfo { id: number; part: string; image_path: string }
export interface AvatarPartRow extends PartInfo { price: number; color: string }

/** The avatar's parts in the order the editor's tabs list them. */
export const AVATAR_PARTS = ['brain', 'eye', 'glass', 'mustache', 'mouth'] as const;

/** The parts on sale as one list per part (in AVATAR_PARTS order); a part the player owns costs nothing. */
export function avatarPartLists(rows: AvatarPartRow[], owned: Set<number>, base: string): Record<string, unknown>[][] {
  return AVATAR_PARTS.map((part) => rows.filter((r) => r.part === part).map((r) => ({
    id: Number(r.id), price: owned.has(Number(r.id)) ? 0 : Number(r.price), price_type: 'coin', part: r.part,
    image_path: absolute(base, r.image_path), color: r.color ?? '',
  })));
}

export function absolute(base: string, p: string): string {
  return !p || /^https?:\/\//.test(p) ? p : base + p;
}

/** The worn avatar composition: each part's number, picture link and colour. */
export function avatarModel(itemsJson: string, parts: Map<number, PartInfo>, base: string): Record<string, unknown> {
  let items: Record<string, unknown> = {};
  try { items = JSON.parse(itemsJson || '{}') as Record<string, unknown>; } catch { items = {}; }
  const out: Record<string, unknown> = {};
  for (const part of AVATAR_PARTS) {
    const id = typeof items[part] === 'number' ? (items[part] as number) : null;
    out[part] = id;
    out[`${part}_link`] = id !== null && parts.has(id) ? absolute(base, parts.get(id)!.image_path) : '';
    out[`${part}_color`] = typeof items[`${part}_color`] === 'string' ? items[`${part}_color`] : '';
  }
  return out;
}

// A reward without an extra prize sends null: the game draws the extra prize's icon for any text,
// an empty one included.
export function rewardModel(r: { coin?: number; xp?: number; score?: number; sundry?: string; unlocked_games?: number[] } = {}): Record<string, unknown> {
  return { coin: r.coin ?? 0, xp: r.xp ?? 0, score: r.score ?? 0, sundry: r.sundry || null, unlocked_games: r.unlocked_games ?? [] };
}

export interface UserExtras {
  token?: string; rank?: number; weeklyRank?: number; nextXp?: number; inviter?: string;
  pen?: Record<string, unknown> | null; reward?: Record<string, unknown>;
}

/** The signed-in player's own record. */
export function ownUserModel(u: UserRow, parts: Map<number, PartInfo>, base: string, x: UserExtras = {}): Record<string, unknown> {
  return {
    isguest: u.is_guest === 1,
    username: u.username,
    email: u.email ?? '',
    mobile: u.mobile ?? '',
    avatar: absolute(base, u.avatar),
    token: x.token ?? '',
    avatar_items: avatarModel(u.avatar_items, parts, base),
    gender: u.gender, education: u.education, province: u.province, age_range: u.age_range,
    color: u.color,
    coin: Number(u.coin), skips: Number(u.skips), xp: Number(u.xp), next_xp: x.nextXp ?? 0, lvl: Number(u.level),
    rank: x.rank ?? 0, weekly_rank: x.weeklyRank ?? 0,
    rewards_coin: Number(u.score),
    invitation_code: u.invitation_code,
    inviter: x.inviter ?? '',
    reward: x.reward ?? rewardModel(),
    user: Number(u.id), id: Number(u.id),
    free_username_modify_chances: u.free_username_changes,
    pen: x.pen ?? null,
  };
}

/** Another player as rankings, searches and profiles show them: nothing private. */
export function publicUserModel(u: RankedUser | UserRow, parts: Map<number, PartInfo>, base: string, x: { rank?: number; weeklyRank?: number; score?: number } = {}): Record<string, unknown> {
  return {
    isguest: false,
    username: u.username,
    avatar: absolute(base, u.avatar),
    avatar_items: avatarModel(u.avatar_items, parts, base),
    color: u.color,
    lvl: Number(u.level),
    rank: x.rank ?? 0,
    weekly_rank: x.weeklyRank ?? 0,
    rewards_coin: x.score ?? Number(u.score),
    user: Number(u.id), id: Number(u.id),
  };
}

export function kavlo(status: string, description: string, extra: { detail?: string; coin?: number } = {}): Record<string, unknown> {
  const out: Record<string, unknown> = { status, description };
  if (extra.detail !== undefined) out.detail = extra.detail;
  if (extra.coin !== undefined) out.coin = extra.coin;
  return out;
}

/** A product card: shop item, pen or avatar, with the player's ownership when given. */
export function productModel(p: ProductRow, base: string, own?: { isOpen: boolean; remainingCharge?: number }, packItems: Record<string, unknown>[] = []): Record<string, unknown> {
  const d = JSON.parse(p.data) as Record<string, unknown>;
  const coinsInPack = Array.isArray(d.items_in_pack)
    ? (d.items_in_pack as { item_type: string; amount: number }[]).filter((i) => i.item_type === 'coin').reduce((a, i) => a + i.amount, 0)
    : Number(p.amount);
  return {
    id: Number(p.id),
    name: d.name ?? '',
    image: absolute(base, String(d.image ?? '')),
    tag: d.tag ?? '',
    title: d.title ?? '',
    attribution_token: d.attribution_token ?? '',
    amount: Number(p.amount),
    itemsObjects: { coin: coinsInPack, acc_amount: 0, acc_period: 0 },
    value: Number(p.price),
    buy_type: Number(p.buy_type),
    is_open: own?.isOpen ?? false,
    list: Number(d.list ?? 0),
    level: Number(p.level),
    color: Number(d.color ?? 0),
    type: Number(d.type ?? 0),
    remaining_charge: own?.remainingCharge ?? (p.kind === 'pen' ? Number(p.max_charge) : 0),
    max_charge: Number(p.max_charge),
    charge_type: Number(p.charge_type),
    charge_value: Number(p.charge_value),
    items_in_pack: packItems,
    item_type: d.item_type ?? (p.kind === 'pen' ? 'pencil' : p.kind === 'avatar' ? 'avatar' : 'coin'),
  };
}
