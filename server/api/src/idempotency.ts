// Requests that change the economy may arrive twice: the game tries once more when no reply
// came, and a reply can be lost after the change was committed. Such a request carries an
// "Idempotency-Key"; the first answer per player and key is stored, and a repeat of the key is
// answered with it instead of running again.
import type { Db } from '@tramzo/db';
import { Reply } from './http.ts';

export const KEY_HEADER = 'idempotency-key';
const KEY_FORMAT = /^[A-Za-z0-9_-]{16,128}$/;
/** Status of a claimed key until its answer is stored, in the same transaction. */
const RUNNING = 0;
const KEEP_MS = 24 * 3_600_000;

export interface StoredReply { code: number; type: string; body: string }

/** The key of a request, or undefined without one; a malformed key is refused. */
export function requestKey(header: string | string[] | undefined): string | undefined {
  if (header === undefined) return undefined;
  const key = Array.isArray(header) ? header[0] : header;
  if (!KEY_FORMAT.test(key)) throw new Reply(400, 'درخواست معتبر نیست.', 'malformed idempotency key');
  return key;
}

/**
 * Answers a keyed request once: inside one transaction the key is claimed, the request runs
 * (its own transactions become savepoints of this one) and its answer is stored, so that the
 * change and the answer a repeat gets commit together or not at all — a process that dies in
 * between leaves neither. A repeat of an answered key gets the stored answer; a repeat that
 * arrives while the first still runs waits for its commit (the claim's row is locked until then).
 * A key used for another route is refused.
 */
export async function answerOnce(db: Db, userId: number, key: string, route: string,
  answer: () => Promise<StoredReply>): Promise<{ reply: StoredReply; replayed: boolean }> {
  return db.tx(async (q) => {
    const now = Date.now();
    await q.run('DELETE FROM idempotent_replies WHERE user_id = ? AND created_at < ?', [userId, now - KEEP_MS]);
    const taken = await q.run(
      `INSERT INTO idempotent_replies (user_id, request_key, route, status, created_at) VALUES (?, ?, ?, ?, ?)
       ON CONFLICT DO NOTHING`, [userId, key, route, RUNNING, now]);
    if (!taken) {
      const row = await q.one<{ route: string; status: number; content_type: string; body: string }>(
        'SELECT route, status, content_type, body FROM idempotent_replies WHERE user_id = ? AND request_key = ?', [userId, key]);
      if (!row || row.route !== route) throw new Reply(422, 'درخواست معتبر نیست.', 'idempotency key used for another request');
      return { reply: { code: Number(row.status), type: row.content_type, body: row.body }, replayed: true };
    }
    const reply = await answer();
    await q.run('UPDATE idempotent_replies SET status = ?, content_type = ?, body = ? WHERE user_id = ? AND request_key = ?',
      [reply.code, reply.type, reply.body, userId, key]);
    return { reply, replayed: false };
  });
}
