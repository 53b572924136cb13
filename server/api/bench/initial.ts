// Requests per second of the initial-data endpoint: the back end runs in its own process
// on a loopback port with a fresh SQLite file holding the seed catalogue and a few thousand
// players; autocannon keeps 50 connections busy for a bounded time.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import autocannon from 'autocannon';
import { openReady, createGuest, issueSession, applyChange } from '@tramzo/db';

const PLAYERS = Number(process.env.BENCH_PLAYERS ?? 3000);
const SECONDS = Number(process.env.BENCH_SECONDS ?? 10);
const CONNECTIONS = 50;

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tramzo-bench-'));
const url = `sqlite:${path.join(dir, 'bench.sqlite')}`;
const db = await openReady(url);
const tokens: string[] = [];
await db.tx(async (q) => {
  for (let i = 0; i < PLAYERS; i++) {
    const { user } = await createGuest(q, `bench-${i}`);
    await applyChange(q, user.id, { score: (i * 7919) % 5000, xp: i % 90 }, 'bench');
    await q.run('INSERT INTO user_items (user_id, product_id, remaining_charge) VALUES (?, 302, 40), (?, 403, 0)', [user.id, user.id]);
    if (i % Math.ceil(PLAYERS / CONNECTIONS) === 0) tokens.push(await issueSession(q, user.id));
  }
});
await db.close();

const serverDir = fileURLToPath(new URL('../../', import.meta.url));
const child = spawn(process.execPath, [...(process.env.BENCH_PROFILE ? ['--cpu-prof', '--cpu-prof-dir', process.env.BENCH_PROFILE] : []), '--import', 'tsx', 'api/src/main.ts'], {
  cwd: serverDir, env: { ...process.env, TRAMZO_DATABASE_URL: url, TRAMZO_API_PORT: '0', TRAMZO_DATA_DIR: dir }, stdio: ['ignore', 'pipe', 'inherit'],
});
const base = await new Promise<string>((resolve, reject) => {
  let out = '';
  child.stdout.on('data', (d) => { out += d; const m = /listening on (\S+)/.exec(out); if (m) resolve(m[1]); });
  child.once('exit', (code) => reject(new Error(`back end exited with ${code}`)));
});

try {
  const probe = await fetch(`${base}/app/v2/initial/?app_version=1.0.0`, { headers: { Authorization: `Token ${tokens[0]}` } });
  const size = (await probe.text()).length;
  if (probe.status !== 200) throw new Error(`initial data answered ${probe.status}`);
  const result = await autocannon({
    url: `${base}/app/v2/initial/?app_version=1.0.0`,
    connections: CONNECTIONS,
    workers: Number(process.env.BENCH_CLIENT_THREADS ?? 2),
    duration: SECONDS,
    // Each connection cycles through the players' tokens.
    requests: tokens.map((t) => ({ method: 'GET', headers: { Authorization: `Token ${t}` } })),
  });
  const failed = result.non2xx + result.errors + result.timeouts;
  console.log(`api-initial-reply-size: ${size} bytes`);
  console.log(`api-initial-latency-p99: ${result.latency.p99} ms`);
  console.log(`api-initial-failed: ${failed} requests`);
  console.log(`api-initial: ${Math.round(result.requests.average)} req/s`);
  if (failed > 0) process.exitCode = 1;
} finally {
  child.kill('SIGTERM');
  await new Promise((r) => child.once('exit', r));
  fs.rmSync(dir, { recursive: true, force: true });
}
