// Accounts and sessions. Tokens are stored only as SHA-256 hashes.
import type { Queryable } from './driver.ts';
import { hashPassword, newToken, randomFrom, sha256, verifyPassword } from './security.ts';
import { applyChange } from './economy.ts';
import { clientConfig, economyRules } from './settings.ts';

export interface UserRow {
  id: number;
  username: string;
  password_hash: string | null;
  is_guest: number;
  email: string | null;
  mobile: string | null;
  avatar: string;
  avatar_items: string;
  gender: number; education: number; province: number; age_range: number;
  insta_id: string;
  color: string;
  coin: number; skips: number; xp: number; level: number; score: number; weekly_score: number;
  invitation_code: string;
  inviter_id: number | null;
  free_username_changes: number;
  pen_item_id: number | null;
  last_free_coin_at: number; last_video_coin_at: number;
  created_at: number;
}

export class AccountError extends Error {
  constructor(readonly code: 'taken' | 'invalid' | 'too_many' | 'not_found', message: string) { super(message); }
}

const USER_COLUMNS = `u.id, u.username, u.password_hash, u.is_guest, u.email, u.mobile, u.avatar, u.avatar_items,
  u.gender, u.education, u.province, u.age_range, u.insta_id, u.color, u.coin, u.skips, u.xp, u.level, u.score,
  u.weekly_score, u.invitation_code, u.inviter_id, u.free_username_changes, u.pen_item_id,
  u.last_free_coin_at, u.last_video_coin_at, u.created_at`;

export async function userById(q: Queryable, id: number): Promise<UserRow | undefined> {
  return q.one<UserRow>(`SELECT ${USER_COLUMNS} FROM users u WHERE u.id = ?`, [id]);
}

export async function userByToken(q: Queryable, token: string): Promise<UserRow | undefined> {
  if (!token) return undefined;
  return q.one<UserRow>(`SELECT ${USER_COLUMNS} FROM sessions s JOIN users u ON u.id = s.user_id WHERE s.token_hash = ?`, [sha256(token)]);
}

/** Mobile numbers are kept as "09" and nine digits; undefined when the text holds none. */
export function normaliseMobile(text: string): string | undefined {
  const m = /(?:\+98|0098|0)?(9\d{9})/.exec(text.replace(/[\s-]/g, ''));
  return m ? '0' + m[1] : undefined;
}

/** A user by user name or e-mail (both without regard to case) or by mobile number. */
export async function userByIdentifier(q: Queryable, identifier: string): Promise<UserRow | undefined> {
  const lower = identifier.trim().toLowerCase();
  const mobile = /^[+\d\s-]+$/.test(identifier.trim()) ? normaliseMobile(identifier) : undefined;
  return q.one<UserRow>(
    `SELECT ${USER_COLUMNS} FROM users u WHERE u.username_lower = ? OR u.email_lower = ? OR u.mobile = ?`,
    [lower, lower, mobile ?? null]);
}

export async function issueSession(q: Queryable, userId: number): Promise<string> {
  const token = newToken();
  await q.run('INSERT INTO sessions (token_hash, user_id, created_at) VALUES (?, ?, ?)', [sha256(token), userId, Date.now()]);
  return token;
}

async function unusedValue(q: Queryable, column: 'username_lower' | 'invitation_code', make: () => string): Promise<string> {
  for (let i = 0; i < 20; i++) {
    const v = make();
    const hit = await q.one(`SELECT id FROM users WHERE ${column} = ?`, [column === 'username_lower' ? v.toLowerCase() : v]);
    if (!hit) return v;
  }
  throw new Error(`no free ${column} found`);
}

/**
 * A guest account with a readable name ("guest" and five digits, a letter added when
 * those run short), the starting coins and the default pen. Throws AccountError
 * "too_many" when the address made its quota of accounts in the last day (`quota`, else the
 * economy rule).
 */
export async function createGuest(q: Queryable, address: string, quota?: number): Promise<{ user: UserRow; token: string }> {
  const rules = await economyRules(q);
  const config = await clientConfig(q);
  const now = Date.now();
  const recent = await q.one<{ n: number }>('SELECT COUNT(*) AS n FROM users WHERE signup_address = ? AND created_at > ?',
    [address, now - 86_400_000]);
  if (Number(recent?.n ?? 0) >= (quota ?? rules.guest_accounts_per_address_per_day)) throw new AccountError('too_many', 'too many accounts');
  let tries = 0;
  const username = await unusedValue(q, 'username_lower', () =>
    'guest' + randomFrom('0123456789', 5) + (tries++ > 5 ? randomFrom('abcdefghijkmnpqrstuvwxyz', 2) : ''));
  const invitation = await unusedValue(q, 'invitation_code', () => randomFrom('ABCDEFGHJKLMNPQRSTUVWXYZ23456789', 7));
  const penId = Number(config.default_pencil_id) || null;
  const row = await q.one<{ id: number }>(
    `INSERT INTO users (username, username_lower, invitation_code, free_username_changes, pen_item_id, signup_address, created_at)
     VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING id`,
    [username, username.toLowerCase(), invitation, Number(config.free_username_modify_chances) || 0, penId, address, now]);
  const id = Number(row!.id);
  if (penId) {
    await q.run(`INSERT INTO user_items (user_id, product_id, remaining_charge)
                 SELECT ?, id, max_charge FROM products WHERE id = ?`, [id, penId]);
  }
  if (rules.starting_coin > 0) await applyChange(q, id, { coin: rules.starting_coin }, 'sign_up');
  const token = await issueSession(q, id);
  return { user: (await userById(q, id))!, token };
}

/** Checks a user name chosen by a player: 3–20 characters, at most 5 digits, no control characters. */
export function usernameProblem(name: string): string | undefined {
  const chars = [...name];
  if (chars.length < 3) return 'short';
  if (chars.length > 20) return 'long';
  if ((name.match(/[0-9]/g) ?? []).length > 5) return 'digits';
  if (/[\p{C}\s@]/u.test(name)) return 'characters';
  return undefined;
}

export type RenameOutcome = { ok: true; fee: number } | { ok: false; reason: 'taken' | 'invalid' | 'coins'; balance?: number };

/** Changes the user name: a free chance first, otherwise the configured fee. */
export async function changeUsername(q: Queryable, user: UserRow, name: string): Promise<RenameOutcome> {
  if (usernameProblem(name)) return { ok: false, reason: 'invalid' };
  const lower = name.toLowerCase();
  const other = await q.one<{ id: number }>('SELECT id FROM users WHERE username_lower = ? AND id <> ?', [lower, user.id]);
  if (other) return { ok: false, reason: 'taken' };
  const config = await clientConfig(q);
  const fresh = (await userById(q, user.id))!;
  let fee = 0;
  if (fresh.free_username_changes > 0) {
    await q.run('UPDATE users SET free_username_changes = free_username_changes - 1 WHERE id = ?', [user.id]);
  } else {
    fee = Number(config.username_modification_fee) || 0;
    if (fee > 0) {
      try {
        await applyChange(q, user.id, { coin: -fee }, 'username_change', name);
      } catch (err) {
        if ((err as { balance?: number }).balance !== undefined) return { ok: false, reason: 'coins', balance: (err as { balance: number }).balance };
        throw err;
      }
    }
  }
  await q.run('UPDATE users SET username = ?, username_lower = ? WHERE id = ?', [name, lower, user.id]);
  return { ok: true, fee };
}

export function passwordProblem(password: string): string | undefined {
  if (password.length < 8) return 'short';
  if (password.length > 50) return 'long';
  return undefined;
}

export async function setPassword(q: Queryable, userId: number, password: string): Promise<void> {
  await q.run('UPDATE users SET password_hash = ?, is_guest = 0 WHERE id = ?', [await hashPassword(password), userId]);
}

export async function checkPassword(user: UserRow, password: string): Promise<boolean> {
  return verifyPassword(password, user.password_hash);
}
