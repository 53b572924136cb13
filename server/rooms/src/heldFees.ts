// Entry fees of matches that no room process holds any more go back to the players: rooms of
// this process that closed without a record, and rooms of processes that died (their heartbeat
// stopped, or their process is gone from this machine). Every process sweeps at start and on
// each heartbeat, so a restart or any surviving process refunds a crashed process's matches.
import os from 'node:os';
import {
  beatRoomProcess, forgetRoomProcess, heldRooms, refundFees, roomProcesses, type Db, type RoomHold,
} from '@tramzo/db';

/** Heartbeats a process may miss before its rooms count as gone. */
const MISSED_BEATS = 6;

function pidAlive(pid: number): boolean {
  try {
    process.kill(pid, 0);
    return true;
  } catch (err) {
    return (err as NodeJS.ErrnoException).code === 'EPERM';
  }
}

export class HeldFees {
  private timer?: NodeJS.Timeout;
  private readonly host = os.hostname();
  private readonly pending = new Set<Promise<unknown>>();

  constructor(
    private readonly db: Db,
    readonly processId: string,
    /** Whether this process still runs the room. */
    private readonly holdsRoom: (roomId: string) => boolean,
    private readonly heartbeatMs: number,
    private readonly log: (line: string) => void,
  ) {}

  holdFor(roomId: string): RoomHold {
    return { room: roomId, process: this.processId };
  }

  async start(): Promise<void> {
    await beatRoomProcess(this.db, this.processId, this.host, process.pid);
    await this.sweep();
    this.timer = setInterval(() => this.track(this.beatAndSweep()), this.heartbeatMs);
    this.timer.unref();
  }

  /** Gives back a room's fees (one account's, or every one still held) now that it no longer needs them. */
  refund(roomId: string, userId?: number): void {
    this.track(refundFees(this.db, roomId, userId).then((r) => this.report(roomId, r, 'closed without a match record')));
  }

  /** Refunds the rooms that no process holds any more; returns how many fees went back. */
  async sweep(now = Date.now()): Promise<number> {
    let refunded = 0;
    for (const r of await heldRooms(this.db)) {
      const gone = r.process === this.processId ? !this.holdsRoom(r.room) : this.dead(r, now);
      if (!gone) continue;
      const refunds = await refundFees(this.db, r.room);
      this.report(r.room, refunds, r.process === this.processId ? 'closed without a match record' : `its process ${r.process} is gone`);
      refunded += refunds.length;
    }
    for (const p of await roomProcesses(this.db)) {
      if (p.process !== this.processId && this.dead(p, now)) await forgetRoomProcess(this.db, p.process);
    }
    return refunded;
  }

  /** This process stops: its rooms are closed, so what they still hold goes back. */
  async close(): Promise<void> {
    clearInterval(this.timer);
    await Promise.allSettled([...this.pending]);
    await this.sweep();
    await forgetRoomProcess(this.db, this.processId);
  }

  private dead(p: { host: string | null; pid: number | null; beatAt: number | null }, now: number): boolean {
    if (p.beatAt === null || now - p.beatAt > MISSED_BEATS * this.heartbeatMs) return true;
    return p.host === this.host && p.pid !== null && !pidAlive(p.pid);
  }

  private async beatAndSweep(): Promise<void> {
    await beatRoomProcess(this.db, this.processId, this.host, process.pid);
    await this.sweep();
  }

  private report(roomId: string, refunds: { userId: number; fee: number }[], why: string): void {
    if (refunds.length === 0) return;
    this.log(`rooms: entry fees of room ${roomId} refunded (${refunds.map((r) => `account ${r.userId}: ${r.fee}`).join(', ')}): ${why}`);
  }

  private track(p: Promise<unknown>): void {
    const tracked = p.catch((err: unknown) => this.log(`rooms: held entry fees could not be settled: ${err instanceof Error ? err.message : String(err)}`))
      .finally(() => this.pending.delete(tracked));
    this.pending.add(tracked);
  }
}
