// Room processes killed (SIGKILL) with charged matches: the entry fees come back once, from a
// process that notices the dead one gone or from the restart; a process stopped cleanly gives
// them back itself, and a recorded match keeps its fees.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import type { ChildProcess } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';
import os from 'node:os';
import { beatRoomProcess, createGuest, enterRoom, openReady, upsertRoomKind, type Db } from '@tramzo/db';
import { exited, freshDatabaseUrl, startProcess, stopProcess } from '@tramzo/api/test/helpers.ts';
import type * as ColyseusClient from '../../node_modules/colyseus.js/lib/index.js';
import { GameStatus } from '../src/schema.ts';
import { HeldFees } from '../src/heldFees.ts';
import { Player, quickKind, until } from './helpers.ts';

const { Client } = createRequire(import.meta.url)('colyseus.js') as typeof ColyseusClient;
const main = path.join(path.dirname(fileURLToPath(import.meta.url)), '../src/main.ts');
const children: ChildProcess[] = [];
let db: Db;
let dbUrl = '';
let drop: () => Promise<void>;
const FEE = 30;

before(async () => {
  const fresh = await freshDatabaseUrl();
  drop = fresh.drop;
  dbUrl = fresh.url;
  db = await openReady(dbUrl);
  await db.tx((q) => upsertRoomKind(q, quickKind('crash', { join_game_fee: FEE, competition_time: 2 })));
});

after(async () => {
  for (const c of children) await stopProcess(c);
  await db?.close();
  await drop?.();
});

async function startRooms(): Promise<{ child: ChildProcess; url: string }> {
  const s = await startProcess(process.execPath, ['--import', 'tsx', main], {
    TRAMZO_ROOMS_PORT: '0', TRAMZO_DATABASE_URL: dbUrl, TRAMZO_ROOMS_HEARTBEAT_MS: '200', TRAMZO_ROOMS_COUNTDOWN_MS: '50', TRAMZO_ROOMS_CLOSE_AFTER_END: '1',
  }, /listening on (ws:\/\/[0-9.:]+)/);
  children.push(s.child);
  return { child: s.child, url: s.match[1] };
}

/** A new account in a match that has taken its fee (a first match: bots fill the room at once). */
async function charged(url: string): Promise<{ id: number; p: Player }> {
  const g = await db.tx((q) => createGuest(q, `crash-${Math.random()}`));
  const p = await Player.join(new Client(url), g.token, 'crash');
  await until('the entry fee', () => p.message('join_game_fee') === FEE);
  return { id: Number(g.user.id), p };
}

async function lines(id: number, reason: string): Promise<number[]> {
  return (await db.all<{ coin: number }>('SELECT coin FROM ledger WHERE user_id = ? AND reason = ? ORDER BY id', [id, reason])).map((l) => Number(l.coin));
}

async function killed(child: ChildProcess): Promise<void> {
  child.kill('SIGKILL');
  await exited(child);
}

test('fees of matches no process holds any more come back once (after a kill, at a restart, at a clean stop); a recorded match keeps them', async () => {
  const [a, b] = [await startRooms(), await startRooms()];
  const onA = [await charged(a.url), await charged(a.url)];
  const onB = await charged(b.url);
  // Another process notices the dead one.
  await killed(a.child);
  await until('the refunds by the surviving process', async () => (await Promise.all(onA.map((x) => lines(x.id, 'room_refund')))).every((l) => l.length === 1), 10_000);

  // A match played to its end on the survivor is recorded: its fee is spent, not refunded.
  const played = await charged(b.url);
  await played.p.readyAndStart();
  await until('the reward', () => played.p.message('reward') !== undefined, 15_000);
  assert.equal(played.p.status, GameStatus.Ended);

  // The restart refunds what the last process held.
  await killed(b.child);
  const c = await startRooms();
  await until('the refund by the restarted process', async () => (await lines(onB.id, 'room_refund')).length === 1, 10_000);
  await new Promise((r) => setTimeout(r, 1000)); // several more sweeps: nothing is refunded twice

  // A process stopped cleanly gives back the fees of the matches it stops.
  const onC = await charged(c.url);
  await stopProcess(c.child);
  assert.deepEqual(await lines(onC.id, 'room_refund'), [FEE]);

  for (const x of [...onA, onB, onC]) {
    assert.deepEqual([await lines(x.id, 'room_entry'), await lines(x.id, 'room_refund')], [[-FEE], [FEE]], `account ${x.id}`);
  }
  assert.deepEqual([await lines(played.id, 'room_entry'), await lines(played.id, 'room_refund')], [[-FEE], []]);
  const matches = await db.all<{ user_id: number }>('SELECT user_id FROM match_players');
  assert.deepEqual(matches.map((m) => Number(m.user_id)), [played.id], 'only the finished match is recorded');
  assert.deepEqual(await db.all('SELECT room_ref FROM room_fees'), [], 'no fee is held any more');
  const unbalanced = await db.all(`SELECT u.id FROM users u WHERE u.coin <> (SELECT COALESCE(SUM(l.coin), 0) FROM ledger l WHERE l.user_id = u.id)`);
  assert.deepEqual(unbalanced, [], 'every balance equals its ledger');
});

test('a process counts as gone after six missed heartbeats, or when its process id is gone from this machine', async () => {
  const beat = 1000, now = Date.now();
  // A process id no process has here: the largest pid Linux hands out, plus one.
  const noSuchPid = 4_194_305;
  const cases = [
    { name: 'beating elsewhere', host: 'elsewhere', pid: 1, beatAt: now - 6 * beat, refunded: false },
    { name: 'silent elsewhere', host: 'elsewhere', pid: 1, beatAt: now - 6 * beat - 1, refunded: true },
    { name: 'beating here', host: os.hostname(), pid: process.pid, beatAt: now, refunded: false },
    { name: 'beating here, but its process is gone', host: os.hostname(), pid: noSuchPid, beatAt: now, refunded: true },
    { name: 'no heartbeat row at all', host: undefined, pid: 0, beatAt: 0, refunded: true },
  ];
  const keeper = new HeldFees(db, 'the-sweeper', () => false, beat, () => undefined);
  for (const [i, c] of cases.entries()) {
    const g = await db.tx((q) => createGuest(q, `sweep-${i}`));
    const id = Number(g.user.id);
    const hold = { room: `sweep-room-${i}`, process: `holder-${i}` };
    await db.tx((q) => enterRoom(q, id, 'crash', hold));
    if (c.host !== undefined) await beatRoomProcess(db, hold.process, c.host, c.pid, c.beatAt);
    await keeper.sweep(now);
    assert.deepEqual(await lines(id, 'room_refund'), c.refunded ? [FEE] : [], c.name);
    await db.run('DELETE FROM room_fees WHERE room_ref = ?', [hold.room]);
  }
});
