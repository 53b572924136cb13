import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { runAdmin } from '../src/admin.ts';
import { compareVersions } from '../src/routes-app.ts';
import { TestServer } from './helpers.ts';

let s: TestServer;
before(async () => { s = await TestServer.start(); });
after(async () => { await s.stop(); });

const admin = async (command: string, args: string[]) => {
  const lines: string[] = [];
  await runAdmin(s.db, command, args, (l) => lines.push(l));
  return lines;
};

test('versions compare part by part as numbers', () => {
  const cases: [string, string, number][] = [
    ['1.0.0', '1.0.0', 0], ['1.0', '1.0.0', 0], ['1.9', '1.10', -1], ['2.0.1', '2.0.0', 1], ['', '0.1', -1], ['1.2.x', '1.2', 0],
  ];
  for (const [a, b, want] of cases) assert.equal(compareVersions(a, b), want, `${a} vs ${b}`);
});

test('the version command sets the newest version; an app below the minimum must update', async () => {
  await admin('version', ['--current', '1.4.0', '--minimum', '1.2.0']);
  const cases: [string, boolean][] = [['1.1.9', true], ['1.2.0', false], ['1.3', false], ['1.10.0', false]];
  for (const [app, mandatory] of cases) {
    const r = await s.get(`/app/get_last_version/?current_version=${app}`);
    assert.equal(r.status, 200);
    assert.deepEqual([r.body.version_number, r.body.mandatory, r.body.minimum_version], ['1.4.0', mandatory, undefined], app);
  }
  await admin('version', ['--current', '1.5.0']);
  const r = await s.get('/app/get_last_version/?current_version=1.1.0');
  assert.deepEqual([r.body.version_number, r.body.mandatory], ['1.5.0', true], 'the minimum stays when only the current changes');
  for (const bad of [['--current', 'soon'], ['--current', '1.0', '--minimum', '1.0 beta'], ['--minimum', '1.0']])
    await assert.rejects(admin('version', bad), /version|missing/, bad.join(' '));
});

test('the player command sets level, coins and experience through the ledger', async () => {
  const g = await s.guest();
  const name = (await s.db.one<{ username: string }>('SELECT username FROM users WHERE id = ?', [g.id]))!.username;
  await admin('player', ['--id', String(g.id), '--level', '7', '--coins', '1234', '--xp', '55']);
  const row = await s.db.one<{ level: number; coin: number; xp: number }>('SELECT level, coin, xp FROM users WHERE id = ?', [g.id]);
  assert.deepEqual([Number(row!.level), Number(row!.coin), Number(row!.xp)], [7, 1234, 55]);
  const ledger = await s.db.one<{ coin: number }>("SELECT SUM(coin) AS coin FROM ledger WHERE user_id = ?", [g.id]);
  assert.equal(Number(ledger!.coin), 1234, 'the ledger adds up to the balance');
  await admin('player', ['--username', name.toUpperCase(), '--coins', '0']);
  assert.equal(await s.coins(g.id), 0, 'by name, other values kept');
  const bad: string[][] = [
    ['--id', String(g.id), '--level', '0'], ['--id', String(g.id), '--coins', '-1'], ['--id', '999999', '--xp', '1'],
    ['--coins', '5'], ['--id', String(g.id), '--username', name], ['--id', 'x'],
  ];
  for (const args of bad) await assert.rejects(admin('player', args), Error, args.join(' '));
  const after = await s.db.one<{ level: number; xp: number }>('SELECT level, xp FROM users WHERE id = ?', [g.id]);
  assert.deepEqual([Number(after!.level), Number(after!.xp)], [7, 55], 'refused commands change nothing');
});

test('the pen command wears the pen in use as matches do and puts an exhausted one away', async () => {
  const g = await s.guest();
  await s.db.run('INSERT INTO user_items (user_id, product_id, remaining_charge) VALUES (?, 302, 60)', [g.id]);
  await s.db.run('UPDATE users SET pen_item_id = 302 WHERE id = ?', [g.id]);
  const charge = async () => Number((await s.db.one<{ remaining_charge: number }>(
    'SELECT remaining_charge FROM user_items WHERE user_id = ? AND product_id = 302', [g.id]))!.remaining_charge);
  const name = (await s.db.one<{ username: string }>('SELECT username FROM users WHERE id = ?', [g.id]))!.username;
  assert.deepEqual(await admin('pen', ['--id', String(g.id), '--wear', '15']), [`player ${g.id} (${name}): pen charge 45`]);
  assert.equal(await charge(), 45);
  for (const bad of [['--id', String(g.id)], ['--id', String(g.id), '--wear', '0'], ['--id', String(g.id), '--wear', 'x'], ['--wear', '5']])
    await assert.rejects(admin('pen', bad), Error, bad.join(' '));
  assert.equal(await charge(), 45, 'refused commands change nothing');
  await admin('pen', ['--id', String(g.id), '--wear', '100']);
  assert.equal(await charge(), 0);
  const pen = await s.db.one<{ pen_item_id: number }>('SELECT pen_item_id FROM users WHERE id = ?', [g.id]);
  assert.notEqual(Number(pen!.pen_item_id), 302, 'the used-up pen is put away');
});
