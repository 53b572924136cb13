// `./tramzo server` (the command script and its launcher) with the real back end and room
// server on a fresh database: each server is started again on its own after a kill, with a
// growing back-off, and a signal stops both.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import net from 'node:net';
import { fileURLToPath } from 'node:url';
import { exited, freshDatabaseUrl, startProcess, until, type ChildServer } from '../../api/test/helpers.ts';

const command = fileURLToPath(new URL('../../../scripts/commands/server', import.meta.url));
const seen = new Set<number>();
const drops: (() => Promise<void>)[] = [];

after(async () => {
  // Whatever a failed test left running.
  for (const pid of seen) { try { process.kill(pid, 'SIGKILL'); } catch { /* gone */ } }
  for (const drop of drops) await drop();
});

async function launch(): Promise<ChildServer> {
  const fresh = await freshDatabaseUrl();
  drops.push(fresh.drop);
  const launcher = await startProcess(command, [], {
    TRAMZO_DATABASE_URL: fresh.url, TRAMZO_API_PORT: '0', TRAMZO_API_WORKERS: '1', TRAMZO_ROOMS_PORT: '0',
  }, /tramzo back end listening[^]*tramzo room server listening|tramzo room server listening[^]*tramzo back end listening/);
  seen.add(launcher.child.pid!);
  return launcher;
}

/** The process id of each server the launcher runs now (read from the process table). */
function servers(l: ChildServer): { api?: number; rooms?: number } {
  const rows = execFileSync('ps', ['-o', 'pid=,args=', '--ppid', String(l.child.pid)]).toString().trim().split('\n');
  const find = (script: string) => {
    const row = rows.find((r) => r.includes(script));
    const pid = row ? Number(row.trim().split(/\s+/)[0]) : undefined;
    if (pid) seen.add(pid);
    return pid;
  };
  return { api: find('api/src/main.ts'), rooms: find('rooms/src/main.ts') };
}

function listening(l: ChildServer, name: string): number {
  return (l.output().match(new RegExp(`tramzo ${name} listening`, 'g')) ?? []).length;
}

function alive(pid: number): boolean {
  try { process.kill(pid, 0); return true; } catch { return false; }
}

function answers(url: string): Promise<boolean> {
  const u = new URL(url);
  return new Promise((resolve) => {
    const s = net.connect(Number(u.port), u.hostname, () => { s.destroy(); resolve(true); });
    s.on('error', () => resolve(false));
  });
}

function lastUrl(l: ChildServer, name: string): string {
  return [...l.output().matchAll(new RegExp(`tramzo ${name} listening on ((?:http|ws)://[0-9.:]+)`, 'g'))].at(-1)![1];
}

test('a killed server is started again on its own, later after each quick crash; the other keeps running', async () => {
  const l = await launch();
  const first = servers(l);
  for (const [n, delay] of [[1, 1], [2, 2]]) {
    process.kill(servers(l).api!, 'SIGKILL');
    await until(`back end start ${n + 1}`, () => listening(l, 'back end') === n + 1, 10_000);
    assert.match(l.output(), new RegExp(`tramzo: back end exited with SIGKILL after [0-9.]+ s; starting it again in ${delay} s`));
  }
  assert.ok(await answers(lastUrl(l, 'back end')), 'the new back end answers');
  assert.equal(servers(l).rooms, first.rooms, 'the room server ran on through the back end\'s crashes');
  assert.ok(await answers(lastUrl(l, 'room server')));

  const api = servers(l).api;
  process.kill(first.rooms!, 'SIGKILL');
  await until('the room server again', () => listening(l, 'room server') === 2, 15_000);
  assert.match(l.output(), /tramzo: room server exited with SIGKILL after [0-9.]+ s; starting it again in 1 s/);
  assert.ok(await answers(lastUrl(l, 'room server')));
  assert.equal(servers(l).api, api, 'the back end ran on through the room server\'s crash');
  l.child.kill('SIGTERM');
  assert.equal(await exited(l.child), 0);
});

test('SIGTERM and Ctrl+C (SIGINT) stop both servers and the launcher', async () => {
  for (const signal of ['SIGTERM', 'SIGINT'] as const) {
    const l = await launch();
    const { api, rooms } = servers(l);
    const pids = [api!, rooms!];
    const urls = [lastUrl(l, 'back end'), lastUrl(l, 'room server')];
    l.child.kill(signal);
    const code = await Promise.race([exited(l.child), new Promise((r) => setTimeout(() => r('still running'), 10_000))]);
    assert.equal(code, 0, signal);
    for (const pid of pids) assert.equal(alive(pid), false, `${signal}: process ${pid} is gone`);
    for (const url of urls) assert.equal(await answers(url), false, `${signal}: nothing listens on ${url}`);
    assert.match(l.output(), /tramzo: servers stopped/);
  }
});
