// Entry fees a match has taken but not yet settled. A fee is held from the charge until the
// match is recorded (the prizes settle it) or refunded, because no room process holds the room
// any more. Room processes beat into `room_processes` so that the others can tell when one died.
import type { Db, Queryable } from './driver.ts';
import { applyChange } from './economy.ts';

/** The room a fee is paid for, and the room process holding it. */
export interface RoomHold { room: string; process: string }

export interface HeldRoom { room: string; process: string; host: string | null; pid: number | null; beatAt: number | null }

/** Whether the account has paid this room's fee already (a room charges once, whatever happens before its start). */
export async function feeHeld(q: Queryable, hold: RoomHold, userId: number): Promise<boolean> {
  return Boolean(await q.one('SELECT 1 AS held FROM room_fees WHERE room_ref = ? AND user_id = ?', [hold.room, userId]));
}

/** Records a fee just charged; call in the charge's transaction. */
export async function holdFee(q: Queryable, hold: RoomHold, userId: number, fee: number): Promise<void> {
  await q.run('INSERT INTO room_fees (room_ref, user_id, fee, process_id, charged_at) VALUES (?, ?, ?, ?, ?)',
    [hold.room, userId, fee, hold.process, Date.now()]);
}

/** The match of the room is recorded: its fees are spent. Call in the record's transaction. */
export async function settleFees(q: Queryable, room: string): Promise<void> {
  await q.run('DELETE FROM room_fees WHERE room_ref = ?', [room]);
}

/**
 * Gives back the fees held for a room (one account's, or all), each with a `room_refund`
 * ledger line. Deleting the hold is the gate: of two refunds or a refund and the match record
 * racing, only one takes each fee.
 */
export async function refundFees(db: Db, room: string, userId?: number): Promise<{ userId: number; fee: number }[]> {
  return db.tx(async (q) => {
    const rows = userId === undefined
      ? await q.all<{ user_id: number; fee: number }>('DELETE FROM room_fees WHERE room_ref = ? RETURNING user_id, fee', [room])
      : await q.all<{ user_id: number; fee: number }>('DELETE FROM room_fees WHERE room_ref = ? AND user_id = ? RETURNING user_id, fee', [room, userId]);
    const refunds = rows.map((r) => ({ userId: Number(r.user_id), fee: Number(r.fee) }));
    for (const r of refunds) await applyChange(q, r.userId, { coin: r.fee }, 'room_refund', room);
    return refunds;
  });
}

/** Every room holding fees, with the last heartbeat of its process (null when the process left no row). */
export async function heldRooms(q: Queryable): Promise<HeldRoom[]> {
  const rows = await q.all<{ room_ref: string; process_id: string; host: string | null; pid: number | null; beat_at: number | null }>(
    `SELECT DISTINCT f.room_ref, f.process_id, p.host, p.pid, p.beat_at FROM room_fees f
     LEFT JOIN room_processes p ON p.process_id = f.process_id`);
  return rows.map((r) => ({
    room: r.room_ref, process: r.process_id, host: r.host ?? null,
    pid: r.pid === null ? null : Number(r.pid), beatAt: r.beat_at === null ? null : Number(r.beat_at),
  }));
}

export async function beatRoomProcess(q: Queryable, process: string, host: string, pid: number, at = Date.now()): Promise<void> {
  await q.run(`INSERT INTO room_processes (process_id, host, pid, beat_at) VALUES (?, ?, ?, ?)
               ON CONFLICT (process_id) DO UPDATE SET beat_at = ?`, [process, host, pid, at, at]);
}

/** Removes a process's row (it stopped, or it died and holds no fee any more). */
export async function forgetRoomProcess(q: Queryable, process: string): Promise<void> {
  await q.run('DELETE FROM room_processes WHERE process_id = ? AND NOT EXISTS (SELECT 1 FROM room_fees WHERE process_id = ?)', [process, process]);
}

export async function roomProcesses(q: Queryable): Promise<{ process: string; host: string; pid: number; beatAt: number }[]> {
  const rows = await q.all<{ process_id: string; host: string; pid: number; beat_at: number }>('SELECT process_id, host, pid, beat_at FROM room_processes');
  return rows.map((r) => ({ process: r.process_id, host: r.host, pid: Number(r.pid), beatAt: Number(r.beat_at) }));
}
