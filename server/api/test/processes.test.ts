// The started back end (primary and two workers, real database) under slow and vanishing
// clients and killed workers: slow clients get 408 and are closed, an aborted upload logs one
// line, a killed worker leaves no connection hanging, and SIGTERM ends it within its deadline.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import net from 'node:net';
import { fileURLToPath } from 'node:url';
import { exited, freePort, freshDatabaseUrl, startProcess, stopProcess, until, type ChildServer } from './helpers.ts';

const SHUTDOWN_MS = 1000;
let api: ChildServer;
let port = 0;
let drop: () => Promise<void>;

before(async () => {
  const fresh = await freshDatabaseUrl();
  drop = fresh.drop;
  // A fixed port: when every worker is down the listening socket closes, and the next worker opens the same port again.
  api = await startProcess(process.execPath, ['--import', 'tsx', 'api/src/main.ts'], {
    TRAMZO_DATABASE_URL: fresh.url, TRAMZO_API_PORT: String(await freePort()), TRAMZO_API_WORKERS: '2',
    TRAMZO_API_HEADERS_TIMEOUT_MS: '600', TRAMZO_API_REQUEST_TIMEOUT_MS: '1200', TRAMZO_API_SHUTDOWN_MS: String(SHUTDOWN_MS),
  }, /listening on http:\/\/127\.0\.0\.1:(\d+)/, { cwd: fileURLToPath(new URL('../../', import.meta.url)) });
  port = Number(api.match[1]);
});

after(async () => {
  await stopProcess(api.child);
  await drop();
});

function workerPids(): number[] {
  return execFileSync('ps', ['-o', 'pid=', '--ppid', String(api.child.pid)]).toString().trim().split(/\s+/).map(Number);
}

/** Writes `first`, then `drip` every 100 ms, until the server closes the connection or `ms` pass. */
function slowClient(first: string, drip: string, ms: number): Promise<{ status?: number; closed: boolean; after: number }> {
  return new Promise((resolve) => {
    const started = Date.now();
    const s = net.connect(port, '127.0.0.1', () => { if (first) s.write(first); });
    let text = '';
    const timer = setInterval(() => { if (drip && s.writable) s.write(drip); }, 100);
    const end = (closed: boolean) => {
      clearInterval(timer);
      clearTimeout(limit);
      s.destroy();
      const status = /^HTTP\/1\.1 (\d+)/.exec(text);
      resolve({ status: status ? Number(status[1]) : undefined, closed, after: Date.now() - started });
    };
    const limit = setTimeout(() => end(false), ms);
    s.on('data', (d) => { text += d.toString('latin1'); });
    s.on('error', () => undefined);
    s.on('close', () => end(true));
  });
}

test('slow clients are answered 408 and closed once their time is up', async () => {
  const cases = [
    { name: 'a connection that sends nothing', first: '', drip: '' },
    { name: 'a head that never ends', first: 'GET /app/get_last_version/ HTTP/1.1\r\nHost: h\r\nX-Slow: ', drip: 'a' },
    { name: 'a body a byte at a time', first: 'POST /app/submit_user_behavior/ HTTP/1.1\r\nHost: h\r\nContent-Length: 5000\r\n\r\n', drip: 'a' },
  ];
  const outcomes = await Promise.all(cases.map((c) => slowClient(c.first, c.drip, 5000)));
  cases.forEach((c, i) => {
    assert.equal(outcomes[i].closed, true, `${c.name}: still open after 5 s`);
    assert.ok(outcomes[i].after < 3000, `${c.name}: closed after ${outcomes[i].after} ms`);
    if (c.first) assert.equal(outcomes[i].status, 408, c.name);
  });
  await until('the time-out of the slow upload in the log', () => /^POST \/app\/submit_user_behavior\/: the upload did not finish within the request time-out, after \d+ of 5000 bytes$/m.test(api.output()), 2000);
});

test('an aborted upload logs one line, without a stack', async () => {
  const s = net.connect(port, '127.0.0.1');
  await new Promise((r) => s.once('connect', r));
  s.write('POST /app/submit_user_behavior/ HTTP/1.1\r\nHost: h\r\nContent-Length: 400\r\n\r\nevent_main=x');
  await new Promise((r) => setTimeout(r, 100));
  s.destroy();
  const logged = () => api.output().split('\n').filter((l) => l.includes('closed the connection during the upload'));
  await until('the log line', () => logged().length > 0, 2000);
  assert.deepEqual(logged(), ['POST /app/submit_user_behavior/: the client closed the connection during the upload, after 12 of 400 bytes']);
  assert.doesNotMatch(api.output(), /^\s+at /m);
});

test('connections of a killed worker are closed at once, and new ones are answered', async () => {
  const open = new Set<net.Socket>();
  let answered = 0;
  const stopAt = Date.now() + 1500;
  // Twenty clients asking one after another, until the time is up.
  const client = async () => {
    while (Date.now() < stopAt) {
      await new Promise<void>((resolve) => {
        const s = net.connect(port, '127.0.0.1', () => s.write('GET /app/get_last_version/?current_version=0.9 HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n'));
        open.add(s);
        s.on('data', (d) => { if (d.toString('latin1').startsWith('HTTP/1.1 200')) answered++; });
        s.on('error', () => undefined);
        s.on('close', () => { open.delete(s); resolve(); });
        // Leave a connection the server never closes to the check below.
        setTimeout(resolve, 2000);
      });
    }
  };
  const clients = Array.from({ length: 20 }, client);
  for (let kill = 0; kill < 3; kill++) {
    await new Promise((r) => setTimeout(r, 350));
    process.kill(workerPids()[0], 'SIGKILL');
  }
  await Promise.all(clients);
  const hanging = open.size;
  for (const s of open) s.destroy();
  assert.equal(hanging, 0, 'connections left open by the killed workers');
  assert.ok(answered > 100, `only ${answered} answers`);
  // A replacement worker answers (while no worker runs, the port refuses connections rather than holding them).
  await until('an answer from a replacement worker', () => fetch(`http://127.0.0.1:${port}/app/get_last_version/?current_version=0.9`).then((r) => r.status === 200, () => false));
});

test('SIGTERM stops the back end within its deadline, even with a worker that does not answer', async () => {
  const pids = workerPids();
  process.kill(pids[0], 'SIGSTOP');
  try {
    const started = Date.now();
    api.child.kill('SIGTERM');
    const limit = new Promise((r) => setTimeout(() => r('still running'), SHUTDOWN_MS + 4000));
    assert.notEqual(await Promise.race([exited(api.child), limit]), 'still running');
    assert.ok(Date.now() - started < SHUTDOWN_MS + 4000);
    for (const pid of pids) assert.throws(() => process.kill(pid, 0), { code: 'ESRCH' }, `worker ${pid} is gone`);
    await assert.rejects(fetch(`http://127.0.0.1:${port}/`), 'nothing listens any more');
    assert.match(api.output(), /did not stop within 1000 ms; killed/);
  } finally {
    try { process.kill(pids[0], 'SIGKILL'); } catch { /* already gone */ }
  }
});
