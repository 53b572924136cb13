// The HTTP back end: routing, token checks, rate limits, pictures, error replies.
import http from 'node:http';
import type net from 'node:net';
import tls from 'node:tls';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Db, Queryable } from '@tramzo/db';
import { authenticate, ClientGone, parsePairs, readBody, Reply, type Ctx, type Route } from './http.ts';
import { answerOnce, KEY_HEADER, requestKey, type StoredReply } from './idempotency.ts';
import { RawTargetStream } from './rawTarget.ts';
import { RateLimiter } from './rateLimit.ts';
import { CatalogueCache } from './view.ts';
import { accountRoutes } from './routes-accounts.ts';
import { economyRoutes } from './routes-economy.ts';
import { socialRoutes } from './routes-social.ts';
import { challengeRoutes } from './routes-challenge.ts';
import { appRoutes } from './routes-app.ts';
import { miniGameRoutes } from './routes-minigames.ts';
import { baseUrl, type Settings } from './settings.ts';

export const MEDIA_DIR = fileURLToPath(new URL('../media/', import.meta.url));
const TYPES: Record<string, string> = { '.png': 'image/png', '.jpg': 'image/jpeg', '.svg': 'image/svg+xml', '.webp': 'image/webp' };

function send(res: http.ServerResponse, reply: StoredReply | { code: number; type: string; body: string | Buffer }, close = false): void {
  const headers: http.OutgoingHttpHeaders = { 'Content-Type': reply.type, 'Content-Length': Buffer.byteLength(reply.body) };
  if (close) headers.Connection = 'close';
  res.writeHead(reply.code, headers);
  res.end(reply.body);
}

const JSON_TYPE = 'application/json; charset=utf-8';

function errorReply(r: Reply): StoredReply {
  const body: Record<string, unknown> = { status: 'error', description: r.description, detail: r.detail };
  if (r.coin !== undefined) body.coin = r.coin;
  return { code: r.code, type: JSON_TYPE, body: JSON.stringify(body) };
}

function sendError(res: http.ServerResponse, r: Reply): void {
  // The rest of a refused body is not worth reading: the connection ends after the answer.
  send(res, errorReply(r), r.code === 413);
}

async function run(route: Route, ctx: Ctx): Promise<{ code: number; type: string; body: string | Buffer }> {
  const out = await route.handler(ctx);
  if ('raw' in out) return { code: out.code ?? 200, type: out.type, body: out.raw };
  return { code: out.code ?? 200, type: JSON_TYPE, body: JSON.stringify(out.body) };
}

/** Exit status of a test's chosen crash (TRAMZO_API_CRASH_AFTER). */
export const CRASH_EXIT = 86;

function crash(what: string): never {
  console.error(`${what}: exiting, as TRAMZO_API_CRASH_AFTER asks`);
  process.exit(CRASH_EXIT);
}

/** The database, for a request that crashes right after each transaction of its own. */
function crashingAfterTransactions(db: Db, what: string): Db {
  return {
    dialect: db.dialect,
    all: (sql, params) => db.all(sql, params),
    one: (sql, params) => db.one(sql, params),
    run: (sql, params) => db.run(sql, params),
    exec: (script) => db.exec(script),
    close: () => db.close(),
    inTransaction: () => db.inTransaction(),
    tx: async <T>(fn: (q: Queryable) => Promise<T>): Promise<T> => {
      await db.tx(fn);
      return crash(`${what}: its change is done`);
    },
  };
}

/** How often Node looks for connections past their time-outs: often enough for short test settings. */
function checkingInterval(s: Settings): number {
  return Math.max(50, Math.min(30_000, Math.floor(Math.min(s.headersTimeoutMs, s.requestTimeoutMs) / 4)));
}

export interface RunningServer { server: http.Server; url: string; port: number; close(): Promise<void> }

export async function startServer(settings: Settings, db: Db): Promise<RunningServer> {
  const limiter = new RateLimiter(settings.sensitiveRatePerMinute);
  let stopping = false;
  let base = settings.publicUrl;
  const cache = new CatalogueCache(db, '');
  const routes = new Map<string, Route>();
  const paths = new Set<string>();
  const server = http.createServer({
    keepAliveTimeout: 30_000, headersTimeout: Math.min(settings.headersTimeoutMs, settings.requestTimeoutMs),
    requestTimeout: settings.requestTimeoutMs, connectionsCheckingInterval: checkingInterval(settings),
  });
  // Node tracks connections and enforces the head and request time-outs from the moment its server
  // listens. This one is fed by the outer listener below, so it is told that listening begins.
  server.emit('listening');

  server.on('request', (req, res) => { void handle(req, res); });
  // Every connection goes through the stream that escapes raw bytes in the request target
  // (after TLS when the settings give a certificate).
  const sockets = new Set<net.Socket>();
  const accept = (socket: net.Socket): void => {
    sockets.add(socket);
    socket.once('close', () => sockets.delete(socket));
    socket.setNoDelay(true);
    server.emit('connection', new RawTargetStream(socket));
  };
  const outer = settings.tlsCert
    ? tls.createServer({ cert: fs.readFileSync(settings.tlsCert), key: fs.readFileSync(settings.tlsKey), minVersion: 'TLSv1.2' }, accept)
    : (await import('node:net')).createServer(accept);

  async function handle(req: http.IncomingMessage, res: http.ServerResponse): Promise<void> {
    const started = Date.now();
    const target = req.url ?? '/';
    const q = target.indexOf('?');
    const pathname = q < 0 ? target : target.slice(0, q);
    const queryText = q < 0 ? '' : target.slice(q + 1);
    let fields: string[] = [];
    let replayed = false;
    if (stopping) res.setHeader('Connection', 'close');
    try {
      if (pathname.startsWith('/media/') && (req.method === 'GET' || req.method === 'HEAD')) return serveMedia(pathname, res);
      const route = routes.get(`${req.method} ${pathname}`);
      if (!route) throw paths.has(pathname) ? new Reply(405, 'این روش درخواست پشتیبانی نمی‌شود.') : new Reply(404, 'آدرس درخواست‌شده پیدا نشد.');
      const address = req.socket.remoteAddress ?? '';
      if (route.limited && !limiter.allow(`${address} ${route.path}`)) throw new Reply(429, 'درخواست‌ها بیش از حد زیاد است؛ کمی بعد دوباره تلاش کنید.');
      const body = req.method === 'GET' ? '' : await readBody(req);
      const ctx: Ctx = { req, db, query: parsePairs(queryText, false), form: parsePairs(body, true), address, base };
      fields = [...ctx.form.keys()];
      if (route.token) ctx.user = await authenticate(ctx);
      const key = route.idempotent && ctx.user ? requestKey(req.headers[KEY_HEADER]) : undefined;
      if (!key) return send(res, await run(route, ctx));
      const name = `${req.method} ${pathname}`;
      const crashAt = settings.crashAfter?.path === pathname ? settings.crashAfter.point : undefined;
      const handlerCtx = crashAt === 'change' ? { ...ctx, db: crashingAfterTransactions(db, name) } : ctx;
      // An unexpected failure rolls the claim back with the rest: a repeat runs afresh.
      const outcome = await answerOnce(db, ctx.user!.id, key, name, async () => {
        try {
          const out = await run(route, handlerCtx);
          return { ...out, body: out.body.toString() };
        } catch (err) {
          if (err instanceof Reply) return errorReply(err);
          throw err;
        }
      });
      replayed = outcome.replayed;
      if (crashAt === 'commit' && !replayed) crash(`${name}: its change and answer are committed`);
      send(res, outcome.reply);
    } catch (err) {
      if (err instanceof Reply) sendError(res, err);
      else if (err instanceof ClientGone) console.error(`${req.method} ${pathname}: ${err.message}`);
      else {
        // The message only: request bodies and headers (passwords, tokens) never reach the log.
        console.error(`error on ${req.method} ${pathname}: ${(err as Error).stack ?? err}`);
        if (!res.headersSent) sendError(res, new Reply(500, 'مشکلی در سرور پیش آمد؛ کمی بعد دوباره تلاش کنید.'));
      }
    } finally {
      // Form field names and whether a token and a key came, never values (passwords and codes travel in them).
      if (settings.logRequests) {
        const marks = [req.headers.authorization !== undefined && 'token', req.headers[KEY_HEADER] !== undefined && 'key', replayed && 'replayed'];
        console.log(`${req.method} ${pathname} ${res.statusCode} ${Date.now() - started}ms fields=${fields.map(encodeURIComponent).join(',')}${marks.filter(Boolean).map((m) => ` ${m}`).join('')}`);
      }
    }
  }

  function serveMedia(pathname: string, res: http.ServerResponse): void {
    let rel: string;
    try { rel = decodeURIComponent(pathname.slice('/media/'.length)); } catch { rel = ''; }
    const file = path.resolve(MEDIA_DIR, rel);
    if (!rel || !file.startsWith(MEDIA_DIR) || !TYPES[path.extname(file)]) return sendError(res, new Reply(404, 'تصویر پیدا نشد.'));
    fs.readFile(file, (err, data) => {
      if (err) return sendError(res, new Reply(404, 'تصویر پیدا نشد.'));
      res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)], 'Content-Length': data.length, 'Cache-Control': 'public, max-age=86400' });
      res.end(data);
    });
  }

  await new Promise<void>((resolve, reject) => {
    outer.once('error', reject);
    outer.listen(settings.port, settings.host, () => resolve());
  });
  const port = (outer.address() as net.AddressInfo).port;
  base = baseUrl(settings, port);
  cache.base = base;
  for (const r of [...appRoutes(cache, settings), ...accountRoutes(cache, settings), ...economyRoutes(cache, settings), ...socialRoutes(cache), ...miniGameRoutes(cache), ...challengeRoutes(cache)]) {
    routes.set(`${r.method} ${r.path}`, r);
    paths.add(r.path);
  }
  return {
    server, url: base, port,
    // Stops accepting, lets requests in flight finish (their answers end the connection) for
    // up to the shutdown time, then cuts off whatever is left.
    close: async () => {
      stopping = true;
      const listening = new Promise<void>((resolve) => outer.close(() => resolve()));
      server.close();
      const deadline = Date.now() + settings.shutdownMs;
      while (sockets.size > 0 && Date.now() < deadline) {
        server.closeIdleConnections();
        await new Promise((r) => setTimeout(r, 20));
      }
      for (const socket of sockets) socket.destroy();
      await listening;
    },
  };
}
