// Account records of the players in a match, as "set_users_info" carries them: the public
// user record the back end shows for other players, with the pen each one draws with.
import type { Queryable, UserRow } from '@tramzo/db';
import { products } from '@tramzo/db';
import { absolute, publicUserModel, type PartInfo } from '@tramzo/api/src/models.ts';
import { penOf } from '@tramzo/api/src/common.ts';

export interface PenRecord { item: number; type: number; color: number; charge_type: number; value: number }

export class AccountRecords {
  private constructor(
    private readonly parts: Map<number, PartInfo>,
    private readonly base: string,
    /** Pictures of the ready-made avatars, for bots. */
    readonly botAvatars: string[],
    /** Pens bots draw with (unlimited charge, so nobody's shop shows them as worn). */
    readonly botPens: PenRecord[],
  ) {}

  static async load(q: Queryable, base: string): Promise<AccountRecords> {
    const rows = await q.all<PartInfo>('SELECT id, part, image_path FROM avatar_parts');
    const parts = new Map(rows.map((r) => [Number(r.id), r]));
    const avatars = (await products(q, 'avatar')).map((p) => String((JSON.parse(p.data) as { image?: string }).image ?? '')).filter(Boolean);
    const pens = (await products(q, 'pen')).map((p) => {
      const d = JSON.parse(p.data) as { type?: number; color?: number };
      return { item: Number(p.id), type: d.type ?? 0, color: d.color ?? 0, charge_type: 6, value: 0 };
    });
    return new AccountRecords(parts, base, avatars.map((a) => absolute(base, a)), pens);
  }

  avatarOf(u: UserRow): string {
    return absolute(this.base, u.avatar);
  }

  async record(q: Queryable, u: UserRow): Promise<{ record: Record<string, unknown>; pen: PenRecord | null }> {
    const pen = (await penOf(q, u)) as PenRecord | null;
    return { record: { ...publicUserModel(u, this.parts, this.base), xp: Number(u.xp), pen }, pen };
  }

  botRecord(id: number, username: string, avatar: string, level: number, pen: PenRecord | null): Record<string, unknown> {
    return {
      isguest: false, username, avatar, avatar_items: {}, color: 'EDC000', lvl: level,
      rank: 0, weekly_rank: 0, rewards_coin: 0, user: id, id, xp: 0, pen,
    };
  }
}
