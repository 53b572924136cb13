// Two room processes share matchmaking through a Redis server started here: players who
// reach different processes meet in one room.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import type { ChildProcess } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';
import { createGuest, openReady, upsertRoomKind, type Db } from '@tramzo/db';
import { freePort, freshDatabaseUrl, startProcess, stopProcess } from '@tramzo/api/test/helpers.ts';
import type * as ColyseusClient from '../../node_modules/colyseus.js/lib/index.js';
import { GameStatus } from '../src/schema.ts';
import { Player, markPlayed, quickKind, until } from './helpers.ts';

const { Client } = createRequire(import.meta.url)('colyseus.js') as typeof ColyseusClient;
const here = path.dirname(fileURLToPath(import.meta.url));
const children: ChildProcess[] = [];
let db: Db;
let drop: () => Promise<void>;
let redisUrl = '';
const urls: string[] = [];

async function startChild(cmd: string, args: string[], env: NodeJS.ProcessEnv, ready: RegExp): Promise<RegExpMatchArray> {
  const started = await startProcess(cmd, args, env, ready);
  children.push(started.child);
  return started.match;
}

before(async () => {
  const redis = '/usr/bin/redis-server';
  if (!fs.existsSync(redis)) throw new Error('redis-server is not installed (scripts/deps/46-rooms.apt; ./tramzo deps installs it)');
  const redisPort = await freePort();
  await startChild(redis, ['--port', String(redisPort), '--bind', '127.0.0.1', '--save', '', '--appendonly', 'no'], {}, /Ready to accept connections/);
  redisUrl = `redis://127.0.0.1:${redisPort}`;
  const fresh = await freshDatabaseUrl();
  drop = fresh.drop;
  db = await openReady(fresh.url);
  await db.tx((q) => upsertRoomKind(q, quickKind('shared', { join_game_fee: 0, bot_join_wait_time: 60 })));
  for (let i = 0; i < 2; i++) {
    const m = await startChild(process.execPath, ['--import', 'tsx', path.join(here, '../src/main.ts')], {
      TRAMZO_ROOMS_PORT: '0', TRAMZO_DATABASE_URL: fresh.url, TRAMZO_REDIS_URL: redisUrl, TRAMZO_ROOMS_COUNTDOWN_MS: '50',
    }, /listening on (ws:\/\/[0-9.:]+)/);
    urls.push(m[1]);
  }
});

after(async () => {
  for (const c of children.reverse()) await stopProcess(c);
  await db?.close();
  await drop?.();
});

test('players joining through two processes meet in one room and play it', async () => {
  const guests = [];
  for (let i = 0; i < 4; i++) {
    const g = await db.tx((q) => createGuest(q, `scale-${i}`));
    await markPlayed(db, Number(g.user.id));
    guests.push(g);
  }
  const players: Player[] = [];
  for (let i = 0; i < 4; i++) {
    players.push(await Player.join(new Client(urls[i % 2]), guests[i].token, 'shared'));
  }
  assert.equal(new Set(players.map((p) => p.room.id)).size, 1, 'one room for all four');
  await until('the full room on every client', () => players.every((p) => p.status === GameStatus.PendingForInitScene));
  assert.deepEqual(new Set([...players[1].state.players.values()].map((pl: any) => pl.id)), new Set(guests.map((g) => Number(g.user.id))));
  for (const p of players) p.room.send('ready');
  await until('the start', () => players.every((p) => p.status === GameStatus.Started));
  // A stroke sent through the second process reaches a rival connected to the first.
  players[1].point(7, 8, true);
  await until('the stroke at the rival', () => players[0].state.players.get(players[1].room.sessionId).painting.length === 1);
  await Promise.all(players.map((p) => p.room.leave()));
});
