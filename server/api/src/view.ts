// The parts of the initial data that are the same for every player, built once per
// catalogue version and kept as ready JSON text; only the player's own parts are
// written per request.
import type { Db, ProductRow, RoomKind } from '@tramzo/db';
import { catalogueVersion, clientConfig, contentList, currentChallenge, products, roomKinds } from '@tramzo/db';
import { absolute, productModel, rewardModel, type AvatarPartRow, type PartInfo } from './models.ts';
import { catalogueMiniGame } from './routes-minigames.ts';

/**
 * A product card as JSON text with holes for the player's ownership and charge, so the
 * per-request work is string joining.
 */
export class CardTemplate {
  private readonly pieces: string[];
  constructor(model: Record<string, unknown>) {
    const text = JSON.stringify({ ...model, is_open: '\u0000open', remaining_charge: '\u0000charge' });
    this.pieces = text.split(/"\\u0000(?:open|charge)"/);
    if (this.pieces.length !== 3) throw new Error('product card template lost its holes');
  }
  fill(isOpen: boolean, charge: number): string {
    return this.pieces[0] + isOpen + this.pieces[1] + charge + this.pieces[2];
  }
}

export interface CatalogueView {
  version: number;
  parts: Map<number, PartInfo>;
  avatarParts: AvatarPartRow[];
  productsById: Map<number, ProductRow>;
  pens: ProductRow[];
  avatars: ProductRow[];
  penCards: CardTemplate[];
  avatarCards: CardTemplate[];
  config: Record<string, unknown>;
  rooms: RoomKind[];
  json: { miniGames: string; config: string; products: string; itemPacks: string; rooms: string; messages: string; rules: string };
  /** The same texts already encoded as UTF-8, in the order the initial data joins them. */
  bytes: { head: Buffer; afterMiniGames: Buffer; middle: Buffer; tail: Buffer };
  challenge?: { id: number; data: Record<string, unknown>; endsAt: number };
  miniGames: Record<string, unknown>[];
}

export function packItemsOf(p: ProductRow, byId: Map<number, ProductRow>, base: string): Record<string, unknown>[] {
  const d = JSON.parse(p.data) as { items_in_pack?: { item_type: string; amount: number; product_id: number | null }[] };
  return (d.items_in_pack ?? []).map((i) => {
    const ref = i.product_id ? byId.get(i.product_id) : undefined;
    const stand: ProductRow = { id: 0, kind: 'coin_pack', group_title: '', data: JSON.stringify({ name: i.item_type, title: '', image: '' }),
      buy_type: 0, price: 0, amount: i.amount, level: 0, max_charge: 0, charge_type: 0, charge_value: 0, sort: 0 };
    const m = productModel(ref ?? stand, base);
    return { ...m, amount: i.amount, item_type: i.item_type };
  });
}

export class CatalogueCache {
  private view?: CatalogueView;
  private building?: Promise<CatalogueView>;
  constructor(private readonly db: Db, public base: string) {}

  async get(): Promise<CatalogueView> {
    const version = await catalogueVersion(this.db);
    if (this.view && this.view.version === version && (!this.view.challenge || this.view.challenge.endsAt > Date.now())) return this.view;
    // A build another request started may be waiting for this request's transaction to end.
    if (this.db.inTransaction()) return (this.view = await this.build(version));
    if (!this.building) this.building = this.build(version).finally(() => { this.building = undefined; });
    this.view = await this.building;
    return this.view;
  }

  private async build(version: number): Promise<CatalogueView> {
    const db = this.db, base = this.base;
    const all = await products(db);
    const byId = new Map(all.map((p) => [Number(p.id), p]));
    const avatarParts = (await db.all<AvatarPartRow>('SELECT id, part, price, image_path, color FROM avatar_parts ORDER BY id'))
      .map((p) => ({ ...p, id: Number(p.id), price: Number(p.price) }));
    const parts = new Map<number, PartInfo>(avatarParts.map((p) => [p.id, { id: p.id, part: p.part, image_path: p.image_path }]));
    const config = await clientConfig(db);
    const shownConfig = { ...config, banner_img: absolute(base, String(config.banner_img ?? '')) };
    const groups: { title: string; items: Record<string, unknown>[] }[] = [];
    for (const p of all.filter((x) => x.kind === 'coin_pack' || x.kind === 'skip_pack')) {
      let g = groups.find((x) => x.title === p.group_title);
      if (!g) groups.push(g = { title: p.group_title, items: [] });
      g.items.push(productModel(p, base));
    }
    const itemPacks = all.filter((x) => x.kind === 'special_offer').map((p) => productModel(p, base, undefined, packItemsOf(p, byId, base)));
    const rooms = await roomKinds(db);
    const roomModels = rooms.map((r) => ({
      room_id: r.room_id, unlock_level: r.unlock_level, image: absolute(base, r.image), room_name: r.room_name, rules: r.rules,
      prize: r.prize, information: r.information, term: r.term, hidden: r.hidden,
    }));
    const messages = (await db.all<{ id: number; title: string; description: string; image: string; buttons: string }>(
      'SELECT id, title, description, image, buttons FROM admin_messages WHERE active = 1 ORDER BY id DESC LIMIT 50'))
      .map((m) => ({ id: Number(m.id), title: m.title, description: m.description, image: absolute(base, m.image),
        button_info: (JSON.parse(m.buttons) as { text: string; url?: string; prize_code?: string }[]).map((b) => ({
          text: b.text, url: b.url ? absolute(base, b.url) : '', prize_code: b.prize_code ?? '' })) }));
    const rules = await contentList<string>(db, 'rule');
    // Grouped by brain type (the list shows one section per group), in id order within a group.
    const miniGames = (await contentList<Record<string, unknown>>(db, 'mini_game')).map(catalogueMiniGame)
      .sort((a, b) => Number(a.brain_type) - Number(b.brain_type) || Number(a.id) - Number(b.id));
    const ch = await currentChallenge(db);
    const json = {
      miniGames: JSON.stringify(miniGames),
      config: JSON.stringify(shownConfig),
      products: JSON.stringify(groups.map((g) => ({ items: g.items, title: g.title }))),
      itemPacks: JSON.stringify(itemPacks),
      rooms: JSON.stringify(roomModels),
      messages: JSON.stringify(messages),
      rules: JSON.stringify(rules),
    };
    return {
      version, parts, avatarParts, productsById: byId, config: shownConfig, rooms,
      pens: all.filter((x) => x.kind === 'pen'),
      avatars: all.filter((x) => x.kind === 'avatar'),
      penCards: all.filter((x) => x.kind === 'pen').map((p) => new CardTemplate(productModel(p, base))),
      avatarCards: all.filter((x) => x.kind === 'avatar').map((p) => new CardTemplate(productModel(p, base))),
      miniGames,
      json,
      bytes: {
        // The mini-games sit between these two: their locks and tries are the player's own.
        head: Buffer.from('{"mini_games":'),
        afterMiniGames: Buffer.from(',"config":' + json.config + ',"user":'),
        middle: Buffer.from(',"event_rewards":[],"game_rules":' + json.rules + ',"products":' + json.products + ',"item_packs":' + json.itemPacks + ',"avatars":'),
        tail: Buffer.from(',"rooms":' + json.rooms + ',"admin_messages":' + json.messages + ',"prizes":'),
      },
      challenge: ch ? { id: Number(ch.id), data: JSON.parse(ch.data) as Record<string, unknown>, endsAt: Number(ch.ends_at) } : undefined,
    };
  }
}

export function challengeRewards(data: Record<string, unknown>): Record<string, unknown>[] {
  return ((data.rewards as Record<string, number>[] | undefined) ?? []).map((r) => rewardModel(r));
}
