// One waiting seat per account across all rooms (and, with Redis, all room processes): a player
// cannot queue in several rooms at once and leave bots or rivals waiting on seats never played.
import { matchMaker, type Presence } from 'colyseus';

const KEY = 'tramzo:waiting-seats';

export class WaitingSeats {
  constructor(private readonly presence: Presence) {}

  /** Takes the account's waiting seat for `roomId`; false while another open room holds it. */
  async claim(accountId: number, roomId: string): Promise<boolean> {
    const field = String(accountId);
    const held = await this.holder(field);
    // A claim left by a room that no longer exists (a process that stopped) is stale.
    if (held && held !== roomId && (await matchMaker.query({ roomId: held })).length > 0) return false;
    await this.presence.hset(KEY, field, roomId);
    // Of two joins racing past the check, the later write wins and the earlier one sees it.
    return (await this.holder(field)) === roomId;
  }

  /** Gives the seat back once the account left the waiting room or its match began. */
  async release(accountId: number, roomId: string): Promise<void> {
    const field = String(accountId);
    if ((await this.holder(field)) === roomId) await this.presence.hdel(KEY, field);
  }

  private async holder(field: string): Promise<string | undefined> {
    const v = await this.presence.hget(KEY, field);
    return v ? String(v) : undefined;
  }
}
