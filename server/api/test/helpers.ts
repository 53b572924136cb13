// Starts the real back end on an ephemeral loopback port with a fresh database: a
// temporary SQLite file, or a new PostgreSQL database when TRAMZO_TEST_PG_URL names a server.
import { spawn, type ChildProcess } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import crypto from 'node:crypto';
import pg from 'pg';
import { openReady, type Db } from '@tramzo/db';
import { loadSettings, type Settings } from '../src/settings.ts';
import { startServer, type RunningServer } from '../src/server.ts';

export interface Reply<T = any> { status: number; body: T; text: string }

export async function freshDatabaseUrl(): Promise<{ url: string; drop: () => Promise<void> }> {
  const admin = process.env.TRAMZO_TEST_PG_URL;
  if (admin) {
    const name = `tramzo_test_${crypto.randomBytes(6).toString('hex')}`;
    const c = new pg.Client({ connectionString: admin });
    await c.connect();
    await c.query(`CREATE DATABASE ${name}`);
    await c.end();
    const url = new URL(admin);
    url.pathname = `/${name}`;
    return {
      url: url.toString(),
      drop: async () => {
        const d = new pg.Client({ connectionString: admin });
        await d.connect();
        await d.query(`DROP DATABASE IF EXISTS ${name} WITH (FORCE)`);
        await d.end();
      },
    };
  }
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tramzo-api-'));
  return { url: `sqlite:${path.join(dir, 'test.sqlite')}`, drop: async () => fs.rmSync(dir, { recursive: true, force: true }) };
}

export class TestServer {
  constructor(readonly running: RunningServer, readonly db: Db, readonly settings: Settings, private readonly dropDb: () => Promise<void>) {}

  static async start(overrides: Partial<Settings> = {}): Promise<TestServer> {
    const { url, drop } = await freshDatabaseUrl();
    const storeSecrets = { bazar: crypto.randomBytes(24).toString('hex'), myket: crypto.randomBytes(24).toString('hex') };
    const settings = loadSettings({}, { host: '127.0.0.1', port: 0, databaseUrl: url, sensitiveRatePerMinute: 1000, storeSecrets, ...overrides });
    const db = await openReady(url);
    const running = await startServer(settings, db);
    return new TestServer(running, db, settings, drop);
  }

  async stop(): Promise<void> {
    await this.running.close();
    await this.db.close();
    await this.dropDb();
  }

  async request(method: string, pathAndQuery: string, { token, form, headers = {} }: { token?: string; form?: Record<string, string | number>; headers?: Record<string, string> } = {}): Promise<Reply> {
    const h: Record<string, string> = { ...headers };
    if (token !== undefined) h.Authorization = `Token ${token}`;
    let body: string | undefined;
    if (form) {
      body = new URLSearchParams(Object.entries(form).map(([k, v]) => [k, String(v)])).toString();
      h['Content-Type'] = 'application/x-www-form-urlencoded';
    }
    const res = await fetch(this.running.url + pathAndQuery, { method, headers: h, body });
    const text = await res.text();
    let parsed: unknown = undefined;
    try { parsed = JSON.parse(text); } catch { parsed = undefined; }
    return { status: res.status, body: parsed, text };
  }

  get(p: string, token?: string) { return this.request('GET', p, { token }); }
  post(p: string, form: Record<string, string | number>, token?: string) { return this.request('POST', p, { token, form }); }
  put(p: string, form: Record<string, string | number>, token?: string) { return this.request('PUT', p, { token, form }); }

  /** Sends bytes exactly as given (request targets that fetch would escape, bodies fetch would not send); `eol` ends the head's lines. */
  raw(requestLine: string, headers: Record<string, string> = {}, body: Buffer = Buffer.alloc(0), eol = '\r\n'): Promise<Reply> {
    return new Promise((resolve, reject) => {
      const s = net.connect(this.running.port, '127.0.0.1');
      const chunks: Buffer[] = [];
      const timer = setTimeout(() => { s.destroy(); reject(new Error(`no answer to "${requestLine}" within 5 s`)); }, 5000);
      s.on('data', (c) => chunks.push(c));
      s.on('error', (err) => { clearTimeout(timer); reject(err); });
      s.on('end', () => {
        clearTimeout(timer);
        const all = Buffer.concat(chunks).toString('utf8');
        const [head, ...rest] = all.split('\r\n\r\n');
        const text = rest.join('\r\n\r\n');
        let body: unknown;
        try { body = JSON.parse(text); } catch { body = undefined; }
        resolve({ status: Number(head.split(' ')[1]), body, text });
      });
      const lines = [requestLine, 'Host: 127.0.0.1', 'Connection: close', ...Object.entries(headers).map(([k, v]) => `${k}: ${v}`)];
      s.write(Buffer.concat([Buffer.from(lines.join(eol) + eol + eol, 'utf8'), body]));
    });
  }

  async guest(): Promise<{ token: string; id: number; body: any }> {
    const r = await this.post('/user_management/create_account/', {});
    if (r.status !== 200) throw new Error(`guest sign-up failed: ${r.status} ${r.text}`);
    return { token: r.body.token, id: r.body.id, body: r.body };
  }

  /** The newest six-digit code the outbox holds for an address. */
  async lastCode(address: string): Promise<string> {
    const row = await this.db.one<{ body: string }>('SELECT body FROM outbox WHERE address = ? ORDER BY id DESC LIMIT 1', [address]);
    const m = row && /(\d{6})/.exec(row.body);
    if (!m) throw new Error(`no code sent to ${address}`);
    return m[1];
  }

  async coins(userId: number): Promise<number> {
    return Number((await this.db.one<{ coin: number }>('SELECT coin FROM users WHERE id = ?', [userId]))!.coin);
  }
}

/** A server process started by a test; `output` holds what it printed so far. */
export interface ChildServer { child: ChildProcess; match: RegExpMatchArray; output: () => string }

/**
 * Starts a process and resolves with the first match of `ready` in its output (stdout and
 * stderr); fails if it exits or prints nothing matching within `ms`.
 */
export function startProcess(cmd: string, args: string[], env: NodeJS.ProcessEnv, ready: RegExp, opts: { cwd?: string; ms?: number } = {}): Promise<ChildServer> {
  return new Promise((resolve, reject) => {
    const child = spawn(cmd, args, { cwd: opts.cwd, env: { ...process.env, ...env }, stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    const timer = setTimeout(() => { child.kill('SIGKILL'); reject(new Error(`${cmd} did not start:\n${out}`)); }, opts.ms ?? 30_000);
    const seen = (chunk: Buffer) => {
      out += chunk.toString();
      const m = out.match(ready);
      if (m) {
        clearTimeout(timer);
        resolve({ child, match: m, output: () => out });
      }
    };
    child.stdout!.on('data', seen);
    child.stderr!.on('data', seen);
    child.once('exit', (code) => { clearTimeout(timer); reject(new Error(`${cmd} exited with ${code}:\n${out}`)); });
  });
}

/** Resolves with the exit code (or signal) once the process has ended; at once if it already has. */
export function exited(child: ChildProcess): Promise<number | string> {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve(child.exitCode ?? child.signalCode!);
  return new Promise((resolve) => child.once('exit', (code, signal) => resolve(code ?? signal!)));
}

/** Stops a test's process: SIGTERM, then SIGKILL if it is still there after `ms`. */
export async function stopProcess(child: ChildProcess, ms = 10_000): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null) return;
  child.kill('SIGTERM');
  const timer = setTimeout(() => child.kill('SIGKILL'), ms);
  await exited(child);
  clearTimeout(timer);
}

/** Waits until `check` holds, polling; fails with `what` after `ms`. */
export async function until(what: string, check: () => boolean | Promise<boolean>, ms = 10_000): Promise<void> {
  const end = Date.now() + ms;
  while (!(await check())) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 10));
  }
}


/** A loopback port that was free a moment ago (for a process that must keep its port across restarts). */
export function freePort(): Promise<number> {
  return new Promise((resolve) => {
    const s = net.createServer().listen(0, '127.0.0.1', () => {
      const port = (s.address() as net.AddressInfo).port;
      s.close(() => resolve(port));
    });
  });
}
