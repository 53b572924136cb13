import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { runAdmin } from '../src/admin.ts';
import { fixRequestLine } from '../src/rawTarget.ts';
import { RateLimiter } from '../src/rateLimit.ts';
import { TestServer } from './helpers.ts';

let s: TestServer;
before(async () => { s = await TestServer.start({ roomsUrl: 'ws://127.0.0.1:2999' }); });
after(async () => { await s.stop(); });

test('request targets with spaces and raw UTF-8 are escaped; valid lines stay as they are', () => {
  const cases: [string, string][] = [
    ['GET /a?search=ali reza HTTP/1.1', 'GET /a?search=ali%20reza HTTP/1.1'],
    ['GET /a?search=علی HTTP/1.1', 'GET /a?search=%D8%B9%D9%84%DB%8C HTTP/1.1'],
    ['GET /a?search=50%25 HTTP/1.1', 'GET /a?search=50%25 HTTP/1.1'],
    ['PUT /x/ HTTP/1.1', 'PUT /x/ HTTP/1.1'],
  ];
  for (const [line, fixed] of cases) {
    assert.equal(fixRequestLine(Buffer.from(`${line}\r\nHost: h\r\n\r\n`)).toString('utf8'), `${fixed}\r\nHost: h\r\n\r\n`);
  }
});

test('keep-alive connections carry raw targets and form bodies request after request', async () => {
  const g = await s.guest();
  const body = 'event_main=Match%3AStart&event_detail=a+b&client_coin=7';
  const requests = [
    `GET /user_management/search_in_users/?search=guest 1 HTTP/1.1\r\nHost: h\r\nAuthorization: Token ${g.token}\r\n\r\n`,
    `POST /app/submit_user_behavior/ HTTP/1.1\r\nHost: h\r\nAuthorization: Token ${g.token}\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: ${body.length}\r\n\r\n${body}`,
    `GET /user_management/search_in_users/?search=گست HTTP/1.1\r\nHost: h\r\nAuthorization: Token ${g.token}\r\nConnection: close\r\n\r\n`,
  ];
  const text = await new Promise<string>((resolve, reject) => {
    const c = net.connect(s.running.port, '127.0.0.1', () => c.write(Buffer.from(requests.join(''), 'utf8')));
    let out = '';
    c.on('data', (d) => { out += d.toString('utf8'); });
    c.on('end', () => resolve(out));
    c.on('error', reject);
  });
  assert.deepEqual([...text.matchAll(/HTTP\/1\.1 (\d+) /g)].map((m) => Number(m[1])), [200, 200, 200]);
  const row = await s.db.one<{ event_main: string; event_detail: string; client_coin: number }>(
    'SELECT event_main, event_detail, client_coin FROM behaviour_events WHERE user_id = ?', [g.id]);
  assert.deepEqual([row!.event_main, row!.event_detail, Number(row!.client_coin)], ['Match:Start', 'a b', 7]);
});

test('address list, rules page and pictures', async () => {
  const list = await s.get('/tramzo/address.json');
  assert.deepEqual(list.body, { django: s.running.url, nodejs: 'ws://127.0.0.1:2999' });
  const rules = await s.get('/tramzo/rules');
  assert.equal(rules.status, 200);
  assert.match(rules.text, /dir="rtl"/);
  assert.match(rules.text, /دو کلمه/);
  const g = await s.guest();
  const init = await s.get('/app/v2/initial/?app_version=1.0', g.token);
  const pictures = [init.body.rooms[0].image, init.body.pencils[3].image, init.body.avatars[0].image, init.body.products[0].items[0].image];
  for (const url of pictures) {
    assert.ok(url.startsWith(s.running.url + '/media/'), url);
    const res = await fetch(url);
    assert.equal(res.status, 200, url);
    assert.equal(res.headers.get('content-type'), 'image/png');
    assert.deepEqual([...new Uint8Array(await res.arrayBuffer()).slice(0, 4)], [0x89, 0x50, 0x4e, 0x47]);
  }
  for (const bad of ['/media/../../db/src/driver.ts', '/media/%2e%2e/%2e%2e/package.json', '/media/rooms/none.png', '/media/']) {
    assert.equal((await s.raw(`GET ${bad} HTTP/1.1`)).status, 404, bad);
  }
});

test('unknown paths, wrong methods, oversized bodies and fields get clear errors', async () => {
  const g = await s.guest();
  const cases: [string, () => Promise<{ status: number; body: any }>, number][] = [
    ['unknown path', () => s.get('/no/such/path/'), 404],
    ['wrong method', () => s.get('/user_management/login/'), 405],
    ['body too large', () => s.post('/app/submit_user_behavior/', { event_main: 'x'.repeat(20_000) }, g.token), 413],
    ['field too long', () => s.post('/app/submit_user_behavior/', { event_main: 'x'.repeat(101) }, g.token), 400],
    ['missing field', () => s.post('/app/submit_user_behavior/', {}, g.token), 400],
    ['not a number', () => s.post('/item/buy_item/', { item_id: '12abc' }, g.token), 400],
    ['malformed percent escapes', () => s.raw(`GET /user_management/search_in_users/?search=%E0%A4%A HTTP/1.1`, { Authorization: `Token ${g.token}` }), 200],
    ['a chunked body over the limit', () => s.raw('POST /app/submit_user_behavior/ HTTP/1.1', { Authorization: `Token ${g.token}`, 'Transfer-Encoding': 'chunked' },
      Buffer.from(`4000\r\n${'a'.repeat(0x4000)}\r\n10\r\n${'b'.repeat(16)}\r\n0\r\n\r\n`)), 413],
    ['a form that is not UTF-8', () => s.raw('PUT /user_management/set_username/ HTTP/1.1', { Authorization: `Token ${g.token}`, 'Content-Type': 'application/x-www-form-urlencoded', 'Content-Length': '16' },
      Buffer.concat([Buffer.from('new_username='), Buffer.from([0xff, 0xfe, 0xc3])])), 400],
  ];
  for (const [name, call, status] of cases) {
    const r = await call();
    assert.equal(r.status, status, name);
    assert.equal(typeof r.body, 'object', name);
    if (status >= 400) assert.ok(r.body.description, name);
  }
  assert.equal((await s.raw('PUT /user_management/set_username/ HTTP/1.1', { Authorization: `Token ${g.token}`, 'Content-Length': '16' },
    Buffer.concat([Buffer.from('new_username='), Buffer.from([0xff, 0xfe, 0xc3])]))).body.detail, 'the form is not valid UTF-8');
  assert.equal((await s.get('/user_management/get_user_rank/', g.token)).body.username, g.body.username, 'the name is unchanged');
  // Lines ended by LF alone are the parser's to refuse, as plain Node does.
  assert.equal((await s.raw('GET /app/get_last_version/?current_version=0.9 HTTP/1.1', {}, Buffer.alloc(0), '\n')).status, 400);
});

test('the version check answers the newest version', async () => {
  const r = await s.get('/app/get_last_version/?current_version=0.9');
  assert.equal(r.status, 200);
  assert.deepEqual([r.body.version_number, r.body.mandatory], ['1.0.0', false]);
});

test('login, code and sign-up endpoints are rate limited per address', async () => {
  const limited = await TestServer.start({ sensitiveRatePerMinute: 3 });
  try {
    const statuses = [];
    for (let i = 0; i < 5; i++) statuses.push((await limited.put('/user_management/login/', { identifier: 'someone', password: 'guess-' + i })).status);
    assert.deepEqual(statuses, [404, 404, 404, 429, 429]);
    assert.equal((await limited.post('/user_management/create_account/', {})).status, 200, 'a separate budget per endpoint');
  } finally {
    await limited.stop();
  }
});

test('a rate-limit window lasts one minute, then reopens and counts anew', () => {
  const limiter = new RateLimiter(3);
  const t0 = 1_000_000;
  const calls: [number, boolean][] = [
    [t0, true], [t0, true], [t0, true], [t0, false],
    [t0 + 59_999, false],
    [t0 + 60_000, true], [t0 + 60_000, true], [t0 + 60_001, true], [t0 + 60_002, false],
    [t0 + 119_999, false], [t0 + 120_000, true],
  ];
  for (const [at, allowed] of calls) assert.equal(limiter.allow('10.0.0.1 /login', at), allowed, `at t0 + ${at - t0} ms`);
  assert.equal(limiter.allow('10.0.0.2 /login', t0 + 60_002), true, 'another address has its own window');
});

test('the operator reads the verification outbox', async () => {
  const g = await s.guest();
  await s.post('/user_management/sms/send/', { mobile: '09187776655', validation_type: 0 }, g.token);
  const lines: string[] = [];
  await runAdmin(s.db, 'outbox', ['--address', '09187776655'], (l) => lines.push(l));
  assert.equal(lines.length, 1);
  assert.match(lines[0], /sms 09187776655 .*\d{6}/);
  await assert.rejects(runAdmin(s.db, 'outbox', ['--address'], () => {}), /needs a value/);
  await assert.rejects(runAdmin(s.db, 'explode', [], () => {}), /unknown command/);
});

test('the start command: worker processes share one SQLite file without losing or doubling a write', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tramzo-main-'));
  const serverDir = fileURLToPath(new URL('../../', import.meta.url));
  const child = spawn(process.execPath, ['--import', 'tsx', 'api/src/main.ts'], {
    cwd: serverDir, env: { ...process.env, TRAMZO_DATA_DIR: dir, TRAMZO_API_PORT: '0', TRAMZO_API_WORKERS: '3', TRAMZO_SENSITIVE_RATE: '600' },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  try {
    const url = await new Promise<string>((resolve, reject) => {
      let out = '';
      child.stdout.on('data', (d) => { out += d; const m = /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(out); if (m) resolve(m[1]); });
      child.once('exit', (code) => reject(new Error(`exited with ${code}`)));
    });
    // Fresh connections spread over the workers; every sign-up must succeed with its own name.
    const signUps = await Promise.all(Array.from({ length: 16 }, () =>
      fetch(url + '/user_management/create_account/', { method: 'POST', headers: { Connection: 'close' } }).then((r) => r.json().then((b) => [r.status, b] as const))));
    assert.deepEqual(signUps.map(([status]) => status), Array(16).fill(200));
    assert.equal(new Set(signUps.map(([, b]) => b.username)).size, 16);
    const token = signUps[0][1].token;
    const claims = await Promise.all(Array.from({ length: 24 }, () =>
      fetch(url + '/user_management/earn_free_coin/', { method: 'PUT', headers: { Authorization: `Token ${token}`, Connection: 'close' } }).then((r) => r.status)));
    assert.equal(claims.filter((c) => c === 200).length, 1);
    assert.deepEqual(claims.filter((c) => c !== 200), Array(23).fill(400));
    const me = await (await fetch(url + '/user_management/get_user_rank/', { headers: { Authorization: `Token ${token}` } })).json();
    assert.equal(me.coin, 500 + 50);
    assert.ok(fs.existsSync(path.join(dir, 'tramzo.sqlite')));
  } finally {
    child.kill('SIGTERM');
    await new Promise((r) => child.once('exit', r));
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
