// The request and reply plumbing shared by every endpoint: a small router, bounded
// form bodies, the token check and replies in the game's record shapes.
import type http from 'node:http';
import type { Db, UserRow } from '@tramzo/db';
import { userByToken } from '@tramzo/db';

export const MAX_BODY = 16 * 1024;
export const MAX_FIELD = 512;

/** An error reply: its body is the generic record with status, description, detail and coin. */
export class Reply extends Error {
  constructor(readonly code: number, readonly description: string, readonly detail = '', readonly coin?: number) { super(description); }
}

export interface Ctx {
  req: http.IncomingMessage;
  db: Db;
  query: Map<string, string>;
  form: Map<string, string>;
  address: string;
  user?: UserRow;
  /** The base address pictures are named under. */
  base: string;
}

export type Handler = (ctx: Ctx) => Promise<{ code?: number; body: unknown } | { code?: number; raw: string | Buffer; type: string }>;
export interface Route {
  method: 'GET' | 'POST' | 'PUT';
  path: string;
  token: boolean;
  handler: Handler;
  limited?: boolean;
  /** Changes the economy: a repeat of its idempotency key is answered with the first answer. */
  idempotent?: boolean;
}

/** Percent-decoding that leaves a stray "%" and invalid sequences as typed. */
export function lenientDecode(text: string): string {
  try {
    return decodeURIComponent(text);
  } catch {
    return text.replace(/(%[0-9A-Fa-f]{2})+/g, (run) => { try { return decodeURIComponent(run); } catch { return run; } });
  }
}

/** Splits name=value pairs on "&"; `plusIsSpace` for form bodies, not for the raw query. */
export function parsePairs(text: string, plusIsSpace: boolean): Map<string, string> {
  const out = new Map<string, string>();
  if (!text) return out;
  for (const piece of text.split('&')) {
    if (!piece) continue;
    const eq = piece.indexOf('=');
    const rawName = eq < 0 ? piece : piece.slice(0, eq);
    const rawValue = eq < 0 ? '' : piece.slice(eq + 1);
    const fix = (s: string) => lenientDecode(plusIsSpace ? s.replace(/\+/g, ' ') : s);
    const name = fix(rawName);
    if (!out.has(name)) out.set(name, fix(rawValue));
  }
  return out;
}

/** The client went away before its request body was complete. */
export class ClientGone extends Error {}

const TOO_LARGE = 'درخواست بیش از حد بزرگ است.';
const utf8 = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });

/**
 * Reads a form body of at most MAX_BODY bytes. A larger one is refused with 413 while the rest
 * is read and dropped, so that the client still receives the answer; a body that is not UTF-8
 * is refused with 400 instead of being stored with replacement characters.
 */
export function readBody(req: http.IncomingMessage): Promise<string> {
  return new Promise((resolve, reject) => {
    const declared = Number(req.headers['content-length'] ?? 0);
    if (declared > MAX_BODY) { reject(new Reply(413, TOO_LARGE, 'body too large')); req.resume(); return; }
    const chunks: Buffer[] = [];
    let size = 0;
    let settled = false;
    const fail = (err: Error) => { if (!settled) { settled = true; reject(err); } };
    req.on('data', (c: Buffer) => {
      size += c.length;
      if (size > MAX_BODY) fail(new Reply(413, TOO_LARGE, 'body too large'));
      else if (!settled) chunks.push(c);
    });
    req.on('end', () => {
      if (settled) return;
      settled = true;
      try {
        resolve(utf8.decode(Buffer.concat(chunks)));
      } catch {
        reject(new Reply(400, 'اطلاعات ارسال‌شده معتبر نیست.', 'the form is not valid UTF-8'));
      }
    });
    const gone = () => {
      // The server itself cuts off an upload slower than the request time-out.
      const timedOut = (req.socket.errored as NodeJS.ErrnoException | null)?.code === 'ERR_HTTP_REQUEST_TIMEOUT';
      const what = timedOut ? 'the upload did not finish within the request time-out' : 'the client closed the connection during the upload';
      fail(new ClientGone(`${what}, after ${size} of ${req.headers['content-length'] ?? 'unknown'} bytes`));
    };
    req.on('error', gone);
    req.on('close', () => { if (!req.complete) gone(); });
  });
}

export function field(ctx: Ctx, name: string, { required = true, max = MAX_FIELD } = {}): string {
  const v = ctx.form.get(name);
  if (v === undefined || v === '') {
    if (required) throw new Reply(400, 'اطلاعات ارسال‌شده کامل نیست.', `missing field ${name}`);
    return '';
  }
  if (v.length > max) throw new Reply(400, 'اطلاعات ارسال‌شده بیش از حد طولانی است.', `field ${name} too long`);
  return v;
}

export function intField(ctx: Ctx, name: string, { required = true, min = 0, max = 1_000_000_000 } = {}): number {
  const v = field(ctx, name, { required, max: 12 });
  if (v === '' && !required) return NaN;
  if (!/^-?\d+$/.test(v)) throw new Reply(400, 'اطلاعات ارسال‌شده معتبر نیست.', `field ${name} is not a whole number`);
  const n = Number(v);
  if (n < min || n > max) throw new Reply(400, 'اطلاعات ارسال‌شده معتبر نیست.', `field ${name} out of range`);
  return n;
}

export async function authenticate(ctx: Ctx): Promise<UserRow> {
  const header = ctx.req.headers.authorization ?? '';
  const m = /^Token\s+(\S+)\s*$/.exec(header);
  const user = m ? await userByToken(ctx.db, m[1]) : undefined;
  if (!user) throw new Reply(401, 'نشست شما معتبر نیست؛ دوباره وارد شوید.', 'invalid token');
  return user;
}

export function ok(body: unknown, code = 200) { return { code, body }; }
