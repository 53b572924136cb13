// rooms-load: how many simultaneous four-player matches one room process (pinned to one core)
// holds while every drawer sends 60 points a second and the 99th percentile of the time from a
// point's send to its arrival at a rival stays below 100 ms. Steps up the match count until
// the percentile breaks, the step limit or the time limit; loopback only.
import { fork, spawn, type ChildProcess } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { createGuest, openReady, upsertRoomKind } from '@tramzo/db';

const here = path.dirname(fileURLToPath(import.meta.url));
const env = process.env;
const STEPS = (env.BENCH_STEPS ?? '50,100,150,200,250,300,350,400').split(',').map(Number);
const WARMUP_MS = Number(env.BENCH_WARMUP_MS ?? 3000);
const WINDOW_MS = Number(env.BENCH_WINDOW_MS ?? 6000);
const LIMIT_MS = Number(env.BENCH_TIME_LIMIT_S ?? 420) * 1000;
const GOAL_P99_MS = 100;
const WORKERS = Number(env.BENCH_WORKERS ?? Math.max(2, Math.min(8, os.availableParallelism() - 2)));
const KIND = 'bench';
const began = Date.now();
const children: ChildProcess[] = [];

/** The p-th percentile of a histogram of quarter milliseconds, in milliseconds. */
function percentile(hist: number[], total: number, p: number): number {
  if (total === 0) return NaN;
  let seen = 0;
  const want = (p / 100) * total;
  for (let i = 0; i < hist.length; i++) {
    seen += hist[i];
    if (seen >= want) return (i + 1) / 4;
  }
  return hist.length / 4;
}

function cpuSeconds(pid: number): number {
  const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return (Number(fields[11]) + Number(fields[12])) / 100; // utime + stime in clock ticks
}

function sleep(ms: number): Promise<void> {
  return new Promise((r) => setTimeout(r, ms));
}

function cleanup(): void {
  for (const c of children) if (c.exitCode === null) c.kill('SIGKILL');
}
process.on('exit', cleanup);
for (const s of ['SIGINT', 'SIGTERM'] as const) process.on(s, () => process.exit(130));
setTimeout(() => { console.error('rooms-load: overall time limit reached'); process.exit(1); }, LIMIT_MS + 120_000).unref();

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tramzo-rooms-load-'));
const dbUrl = `sqlite:${path.join(dir, 'bench.sqlite')}`;
const db = await openReady(dbUrl);
await db.tx((q) => upsertRoomKind(q, {
  room_id: KIND, unlock_level: 0, image: '', room_name: KIND, prize: '', information: '', term: '', hidden: true, sort: 99,
  rules: { skip_price: 0, final_point: 10, join_game_fee: 0, skip_is_enable: true, competition_time: 3600, min_coin_for_join: 0, reconnecting_time: 5, bot_join_wait_time: 3600 },
}));
const maxMatches = Math.max(...STEPS);
const tokens: string[] = [];
await db.tx(async (q) => {
  const m = await q.one<{ id: number }>("INSERT INTO matches (room_kind, room_ref, started_at, ended_at) VALUES ('bench', '', 0, 0) RETURNING id");
  for (let i = 0; i < maxMatches * 4; i++) {
    const { user, token } = await createGuest(q, `bench-${i}`);
    // A finished match on record: a first match would fill its seats with bots at once.
    await q.run("INSERT INTO match_players (match_id, user_id, place, score, outcome) VALUES (?, ?, 1, 0, 'loss')", [m!.id, user.id]);
    tokens.push(token);
  }
});
await db.close();

// The room server: one process, whose JavaScript runs on one thread. BENCH_PIN_CORE pins it
// to one core (useful on a quiet machine; on a busy one a pinned core may be shared).
// BENCH_SERVER_NODE_ARGS adds node options to the server only (for one, --cpu-prof).
// The server runs as `./tramzo server` starts it (a 64 MiB young generation).
const serverCmd = [process.execPath, '--max-semi-space-size=64', ...(env.BENCH_SERVER_NODE_ARGS ?? '').split(' ').filter(Boolean), '--import', 'tsx', path.join(here, '../src/main.ts')];
const pinned = env.BENCH_PIN_CORE ? ['taskset', '-c', env.BENCH_PIN_CORE, ...serverCmd] : serverCmd;
const server = spawn(pinned[0], pinned.slice(1), {
  env: { ...env, TRAMZO_ROOMS_PORT: '0', TRAMZO_DATABASE_URL: dbUrl, TRAMZO_ROOMS_COUNTDOWN_MS: '200', TRAMZO_REDIS_URL: '' },
  stdio: ['ignore', 'pipe', 'inherit'],
});
children.push(server);
const url = await new Promise<string>((resolve, reject) => {
  let out = '';
  server.stdout!.on('data', (c: Buffer) => {
    out += c.toString();
    const m = /listening on (ws:\/\/[0-9.:]+)/.exec(out);
    if (m) resolve(m[1]);
  });
  server.on('exit', (code) => reject(new Error(`the room server exited with ${code}: ${out}`)));
});
server.stdout!.resume();

const workers = await Promise.all(Array.from({ length: WORKERS }, () => new Promise<ChildProcess>((resolve, reject) => {
  const w = fork(path.join(here, 'load-worker.ts'), [], {
    execArgv: ['--import', 'tsx'], env: { ...env, BENCH_ROOMS_URL: url, BENCH_ROOM_KIND: KIND }, stdio: ['ignore', 'inherit', 'inherit', 'ipc'],
  });
  children.push(w);
  w.once('message', () => resolve(w));
  w.once('exit', (code) => reject(new Error(`a bench client exited with ${code}`)));
})));

function ask<T>(w: ChildProcess, msg: unknown, key: string): Promise<T> {
  return new Promise((resolve, reject) => {
    const on = (reply: Record<string, unknown>) => {
      if (reply.error) { w.off('message', on); reject(new Error(String(reply.error))); }
      if (key in reply) { w.off('message', on); resolve(reply[key] as T); }
    };
    w.on('message', on);
    w.send(msg as object);
  });
}

let matches = 0, passed = 0;
for (const target of STEPS) {
  if (Date.now() - began > LIMIT_MS) {
    console.log(`rooms-load: time limit reached before ${target} matches`);
    break;
  }
  const add: { tokens: string[] }[][] = workers.map(() => []);
  for (let m = matches; m < target; m++) add[m % WORKERS].push({ tokens: tokens.slice(m * 4, m * 4 + 4) });
  // Matches join a few at a time, as players arrive.
  for (let i = 0; i < Math.max(...add.map((a) => a.length)); i += 10) {
    await Promise.all(workers.map((w, k) => add[k].length > i ? ask(w, { add: add[k].slice(i, i + 10) }, 'added') : undefined));
  }
  matches = target;
  await sleep(WARMUP_MS);
  for (const w of workers) w.send({ measure: true });
  const cpu0 = cpuSeconds(server.pid!), t0 = Date.now();
  await sleep(WINDOW_MS);
  const cpu = (cpuSeconds(server.pid!) - cpu0) / ((Date.now() - t0) / 1000);
  const replies = await Promise.all(workers.map((w) => ask<{ hist: number[]; sent: number }>(w, { collect: true }, 'latencies')));
  for (const w of workers) w.send({ measure: false });
  const hist = replies[0].hist.map((_, i) => replies.reduce((n, r) => n + r.hist[i], 0));
  const total = hist.reduce((a, b) => a + b, 0);
  const sent = replies.reduce((n, r) => n + r.sent, 0);
  const expected = sent * 3;
  const paceShare = sent / (target * 4 * 60 * (WINDOW_MS / 1000));
  const p99 = percentile(hist, total, 99), p50 = percentile(hist, total, 50);
  // Arrivals well short of what was sent mean points were lost or stuck: that fails the step too.
  const ok = total > 0.9 * expected && p99 < GOAL_P99_MS;
  // Clients that cannot keep the pace measure themselves, not the server: the run stops there.
  const clientsBehind = paceShare < 0.9;
  console.log(`rooms-load: ${target} matches: p50 ${p50.toFixed(1)} ms, p99 ${p99.toFixed(1)} ms, ${total} of ${expected} arrivals, drawers at ${(paceShare * 100).toFixed(0)}% of 60 points/s, server core ${(cpu * 100).toFixed(0)}% busy${ok ? '' : ' (over the limit)'}${clientsBehind ? ' (the clients fell behind: use more BENCH_WORKERS or a quieter machine)' : ''}`);
  if (!ok || clientsBehind) break;
  passed = target;
}
for (const w of workers) w.send({ stop: true });
await sleep(400);
server.kill('SIGTERM'); // a clean exit lets a profile be written
await new Promise((r) => setTimeout(r, 3000).unref() && server.once('exit', r));
cleanup();
fs.rmSync(dir, { recursive: true, force: true });
console.log(`rooms-load: ${passed} matches`);
process.exit(0);
