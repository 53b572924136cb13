// Requests that change the economy may arrive twice: the game tries once more when no reply
// came, and a reply can be lost after the change was committed. Such a request carries an
// "Idempotency-Key"; the first answer per player and key is stored, and a repeat of the key is
// answered with it instead of running again.
import type { Db } from '@tramzo/db';
import { Reply } from './http.ts';

export const KEY_HEADER = 'idempotency-key';
const KEY_FORMAT = /^[A-Za-z0-9_-]{16,128}$/;
/** Status of a claimed key whose first request is still running. */
const RUNNING = 0;
const KEEP_MS = 24 * 3_600_000;
const WAIT_MS = 10_000;
const POLL_MS = 25;

export interface StoredReply { code: number; type: string; body: string }
export type Claim = { fresh: true } | { fresh: false; reply: StoredReply };

/** The key of a request, or undefined without one; a malformed key is refused. */
export function requestKey(header: string | string[] | undefined): string | undefined {
  if (header === undefined) return undefined;
  const key = Array.isArray(header) ? header[0] : header;
  if (!KEY_FORMAT.test(key)) throw new Reply(400, 'درخواست معتبر نیست.', 'malformed idempotency key');
  return key;
}

/**
 * Claims the key for this request. A key already answered gives the stored answer; a key whose
 * first request is still running is waited for; a key used for another route is refused.
 */
export async function claimKey(db: Db, userId: number, key: string, route: string): Promise<Claim> {
  const now = Date.now();
  await db.run('DELETE FROM idempotent_replies WHERE user_id = ? AND created_at < ?', [userId, now - KEEP_MS]);
  const taken = await db.run(
    `INSERT INTO idempotent_replies (user_id, request_key, route, status, created_at) VALUES (?, ?, ?, ?, ?)
     ON CONFLICT DO NOTHING`, [userId, key, route, RUNNING, now]);
  if (taken) return { fresh: true };
  for (const deadline = now + WAIT_MS; ;) {
    const row = await db.one<{ route: string; status: number; content_type: string; body: string }>(
      'SELECT route, status, content_type, body FROM idempotent_replies WHERE user_id = ? AND request_key = ?', [userId, key]);
    // Released by a first request that failed unexpectedly: this one may run instead.
    if (!row) return claimKey(db, userId, key, route);
    if (row.route !== route) throw new Reply(422, 'درخواست معتبر نیست.', 'idempotency key used for another request');
    if (Number(row.status) !== RUNNING) return { fresh: false, reply: { code: Number(row.status), type: row.content_type, body: row.body } };
    if (Date.now() >= deadline) throw new Reply(409, 'درخواست قبلی هنوز در حال انجام است؛ کمی بعد دوباره تلاش کنید.', 'idempotency key in use');
    await new Promise((resolve) => setTimeout(resolve, POLL_MS));
  }
}

export async function storeReply(db: Db, userId: number, key: string, reply: StoredReply): Promise<void> {
  await db.run('UPDATE idempotent_replies SET status = ?, content_type = ?, body = ? WHERE user_id = ? AND request_key = ?',
    [reply.code, reply.type, reply.body, userId, key]);
}

/** Forgets a claim whose request ended in an unexpected failure, so that a repeat runs again. */
export async function releaseKey(db: Db, userId: number, key: string): Promise<void> {
  await db.run('DELETE FROM idempotent_replies WHERE user_id = ? AND request_key = ? AND status = ?', [userId, key, RUNNING]);
}
