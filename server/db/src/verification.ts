// Six-digit codes for e-mail and mobile confirmation and password recovery. A code is
// stored hashed, expires, allows a few wrong tries and is delivered to the outbox that
// the operator reads (this substitute sends no real mail or SMS).
import type { Queryable } from './driver.ts';
import { sha256, sixDigitCode } from './security.ts';
import { economyRules } from './settings.ts';

export type CodePurpose = 'email' | 'mobile' | 'reset';

export async function sendCode(q: Queryable, purpose: CodePurpose, address: string, userId: number | null, body: (code: string) => string): Promise<void> {
  const rules = await economyRules(q);
  const code = sixDigitCode();
  const now = Date.now();
  // A new code replaces the earlier ones for the same purpose and address.
  await q.run('UPDATE verification_codes SET used = 1 WHERE purpose = ? AND address = ? AND used = 0', [purpose, address]);
  await q.run(`INSERT INTO verification_codes (user_id, purpose, address, code_hash, expires_at, created_at)
               VALUES (?, ?, ?, ?, ?, ?)`,
    [userId, purpose, address, sha256(`${purpose}:${address}:${code}`), now + rules.code_ttl_minutes * 60_000, now]);
  const channel = purpose === 'mobile' ? 'sms' : purpose === 'email' ? 'email' : (address.includes('@') ? 'email' : 'sms');
  await q.run('INSERT INTO outbox (channel, address, body, created_at) VALUES (?, ?, ?, ?)', [channel, address, body(code), now]);
}

/** Uses up a matching live code; returns the user id it was sent for, or undefined. */
export async function consumeCode(q: Queryable, purpose: CodePurpose, address: string, code: string, userId?: number): Promise<number | null | undefined> {
  const rules = await economyRules(q);
  const row = await q.one<{ id: number; user_id: number | null; code_hash: string; expires_at: number; attempts: number }>(
    `SELECT id, user_id, code_hash, expires_at, attempts FROM verification_codes
     WHERE purpose = ? AND address = ? AND used = 0 ORDER BY id DESC LIMIT 1`, [purpose, address]);
  if (!row || Number(row.expires_at) < Date.now() || row.attempts >= rules.code_max_attempts) return undefined;
  if (userId !== undefined && row.user_id !== null && Number(row.user_id) !== userId) return undefined;
  if (row.code_hash !== sha256(`${purpose}:${address}:${code}`)) {
    await q.run('UPDATE verification_codes SET attempts = attempts + 1 WHERE id = ?', [row.id]);
    return undefined;
  }
  await q.run('UPDATE verification_codes SET used = 1 WHERE id = ?', [row.id]);
  return row.user_id === null ? null : Number(row.user_id);
}

export interface OutboxLine { id: number; channel: string; address: string; body: string; created_at: number }

export async function readOutbox(q: Queryable, address?: string, limit = 50): Promise<OutboxLine[]> {
  return address
    ? q.all<OutboxLine>('SELECT id, channel, address, body, created_at FROM outbox WHERE address = ? ORDER BY id DESC LIMIT ?', [address, limit])
    : q.all<OutboxLine>('SELECT id, channel, address, body, created_at FROM outbox ORDER BY id DESC LIMIT ?', [limit]);
}
