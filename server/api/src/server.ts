// The HTTP back end: routing, token checks, rate limits, pictures, error replies.
import http from 'node:http';
import type net from 'node:net';
import tls from 'node:tls';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Db } from '@tramzo/db';
import { authenticate, parsePairs, readBody, Reply, type Ctx, type Route } from './http.ts';
import { claimKey, KEY_HEADER, releaseKey, requestKey, storeReply, type StoredReply } from './idempotency.ts';
import { RawTargetStream } from './rawTarget.ts';
import { RateLimiter } from './rateLimit.ts';
import { CatalogueCache } from './view.ts';
import { accountRoutes } from './routes-accounts.ts';
import { economyRoutes } from './routes-economy.ts';
import { socialRoutes } from './routes-social.ts';
import { appRoutes } from './routes-app.ts';
import { baseUrl, type Settings } from './settings.ts';

export const MEDIA_DIR = fileURLToPath(new URL('../media/', import.meta.url));
const TYPES: Record<string, string> = { '.png': 'image/png', '.jpg': 'image/jpeg', '.svg': 'image/svg+xml', '.webp': 'image/webp' };

function send(res: http.ServerResponse, reply: StoredReply | { code: number; type: string; body: string | Buffer }): void {
  res.writeHead(reply.code, { 'Content-Type': reply.type, 'Content-Length': Buffer.byteLength(reply.body) });
  res.end(reply.body);
}

const JSON_TYPE = 'application/json; charset=utf-8';

function errorReply(r: Reply): StoredReply {
  const body: Record<string, unknown> = { status: 'error', description: r.description, detail: r.detail };
  if (r.coin !== undefined) body.coin = r.coin;
  return { code: r.code, type: JSON_TYPE, body: JSON.stringify(body) };
}

async function run(route: Route, ctx: Ctx): Promise<{ code: number; type: string; body: string | Buffer }> {
  const out = await route.handler(ctx);
  if ('raw' in out) return { code: out.code ?? 200, type: out.type, body: out.raw };
  return { code: out.code ?? 200, type: JSON_TYPE, body: JSON.stringify(out.body) };
}

export interface RunningServer { server: http.Server; url: string; port: number; close(): Promise<void> }

export async function startServer(settings: Settings, db: Db): Promise<RunningServer> {
  const limiter = new RateLimiter(settings.sensitiveRatePerMinute);
  let base = settings.publicUrl;
  const cache = new CatalogueCache(db, '');
  const routes = new Map<string, Route>();
  const paths = new Set<string>();
  const server = http.createServer({ keepAliveTimeout: 30_000 });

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
      const userId = ctx.user!.id;
      const claim = await claimKey(db, userId, key, `${req.method} ${pathname}`);
      if (!claim.fresh) {
        replayed = true;
        return send(res, claim.reply);
      }
      let reply: StoredReply;
      try {
        const out = await run(route, ctx);
        reply = { ...out, body: out.body.toString() };
      } catch (err) {
        if (!(err instanceof Reply)) {
          await releaseKey(db, userId, key);
          throw err;
        }
        reply = errorReply(err);
      }
      await storeReply(db, userId, key, reply);
      send(res, reply);
    } catch (err) {
      if (err instanceof Reply) send(res, errorReply(err));
      else {
        // The message only: request bodies and headers (passwords, tokens) never reach the log.
        console.error(`error on ${req.method} ${pathname}: ${(err as Error).stack ?? err}`);
        if (!res.headersSent) send(res, errorReply(new Reply(500, 'مشکلی در سرور پیش آمد؛ کمی بعد دوباره تلاش کنید.')));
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
    if (!rel || !file.startsWith(MEDIA_DIR) || !TYPES[path.extname(file)]) return send(res, errorReply(new Reply(404, 'تصویر پیدا نشد.')));
    fs.readFile(file, (err, data) => {
      if (err) return send(res, errorReply(new Reply(404, 'تصویر پیدا نشد.')));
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
  for (const r of [...appRoutes(cache, settings), ...accountRoutes(cache), ...economyRoutes(cache, settings), ...socialRoutes(cache)]) {
    routes.set(`${r.method} ${r.path}`, r);
    paths.add(r.path);
  }
  return {
    server, url: base, port,
    close: () => new Promise<void>((resolve) => {
      outer.close(() => resolve());
      for (const socket of sockets) socket.destroy();
    }),
  };
}
