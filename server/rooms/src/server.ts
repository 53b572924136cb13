// The room server: the framework's WebSocket transport and matchmaking on one HTTP server,
// the "game_room" room grouped by room kind, and, with a Redis URL, presence and the room
// listing shared with other room processes. A client may reach any process: a room's socket
// is passed on to the process that holds it.
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import https from 'node:https';
import net from 'node:net';
import tls from 'node:tls';
import { Server, matchMaker, type Presence } from 'colyseus';
import { WebSocketTransport } from '@colyseus/ws-transport';
import { RedisPresence } from '@colyseus/redis-presence';
import { RedisDriver } from '@colyseus/redis-driver';
import { openReady, type Db } from '@tramzo/db';
import { GameRoom, resolveKind, type RoomServices } from './GameRoom.ts';
import type { RoomSettings } from './settings.ts';
import { WordCatalogue } from './words.ts';
import { Recognizer } from './recognizer.ts';
import { DoodleLibrary } from './doodles.ts';
import { AccountRecords } from './accounts.ts';
import { HeldFees } from './heldFees.ts';

/** Presence hash of the room processes: process id → "host:port" of its listening socket. */
const PROCESSES_KEY = 'tramzo:rooms:processes';

/** The database that matchmaking of this process reads room kinds from. */
let kindsDb: Db | undefined;

/**
 * Rooms are grouped by the "roomIdentification" option. A join naming an unknown room kind
 * (the tutorial's, for one) plays by the first kind, so it is matched as that kind: such
 * players meet the others of the kind instead of waiting in rooms of their own.
 */
function matchUnknownKindsAsFirst(): void {
  const mm = matchMaker as unknown as Record<string, (name: string, options?: Record<string, unknown>) => Promise<unknown>> & { __tramzoKinds?: boolean };
  if (mm.__tramzoKinds) return;
  mm.__tramzoKinds = true;
  for (const method of ['joinOrCreate', 'create', 'join']) {
    const original = mm[method];
    mm[method] = async (name, options = {}) => {
      if (name === 'game_room' && kindsDb && options && typeof options === 'object') {
        const kind = await resolveKind(kindsDb, options.roomIdentification);
        options = { ...options, roomIdentification: kind.room_id };
      }
      return original(name, options);
    };
  }
}

export interface RunningRoomServer {
  port: number;
  url: string;
  processId: string;
  services: RoomServices;
  close(): Promise<void>;
}

function roomPath(url: string | undefined): { processId: string; roomId: string } | undefined {
  const m = /^\/([a-zA-Z0-9_-]+)\/([a-zA-Z0-9_-]+)(\?|$)/.exec(url ?? '');
  return m ? { processId: m[1], roomId: m[2] } : undefined;
}

interface Certificate { cert: Buffer; key: Buffer }

/**
 * A connection to another room process. Over TLS that process must present this deployment's
 * own certificate (compared by fingerprint: it is reached by address, not by the name it
 * carries) before anything is sent.
 */
function connectProcess(host: string, port: number, certificate: Certificate | undefined, ready: () => void): net.Socket {
  if (!certificate) return net.connect(port, host, ready);
  const own = new crypto.X509Certificate(certificate.cert).fingerprint256;
  const socket = tls.connect({ host, port, rejectUnauthorized: false, minVersion: 'TLSv1.2' }, () => {
    if (socket.getPeerX509Certificate()?.fingerprint256 !== own) {
      socket.destroy(new Error(`room process ${host}:${port} presented another certificate`));
      return;
    }
    ready();
  });
  return socket;
}

/** Replays the upgrade request to the process holding the room and joins the two sockets. */
function passOn(req: http.IncomingMessage, socket: net.Socket, head: Buffer, target: string, certificate: Certificate | undefined): void {
  const i = target.lastIndexOf(':');
  const upstream = connectProcess(target.slice(0, i), Number(target.slice(i + 1)), certificate, () => {
    let text = `${req.method} ${req.url} HTTP/1.1\r\n`;
    for (let k = 0; k < req.rawHeaders.length; k += 2) text += `${req.rawHeaders[k]}: ${req.rawHeaders[k + 1]}\r\n`;
    upstream.write(text + '\r\n');
    if (head.length) upstream.write(head);
    socket.pipe(upstream).pipe(socket);
  });
  upstream.setNoDelay(true);
  socket.setNoDelay(true);
  const drop = (): void => { socket.destroy(); upstream.destroy(); };
  upstream.on('error', drop);
  socket.on('error', drop);
  upstream.on('close', drop);
  socket.on('close', drop);
}

export async function startRoomServer(settings: RoomSettings, given?: { db?: Db }): Promise<RunningRoomServer> {
  const db = given?.db ?? await openReady(settings.databaseUrl);
  const words = WordCatalogue.load(settings.modelDir, settings.log);
  const recognizer = await Recognizer.load(settings.modelDir, words.labels.length);
  const doodles = new DoodleLibrary(settings.doodleDir, settings.log);
  if (!doodles.available) settings.log(`rooms: no doodle folder at ${settings.doodleDir}; bots draw generated strokes`);
  const accounts = await AccountRecords.load(db, settings.publicUrl);

  const certificate = settings.tlsCert ? { cert: fs.readFileSync(settings.tlsCert), key: fs.readFileSync(settings.tlsKey) } : undefined;
  const httpServer = certificate ? https.createServer({ ...certificate, minVersion: 'TLSv1.2' }) : http.createServer();
  const transport = new WebSocketTransport({ server: httpServer, maxPayload: settings.maxMessageBytes, pingInterval: 3000, pingMaxRetries: 3 });
  let presence: Presence | undefined;
  let driver: RedisDriver | undefined;
  if (settings.redisUrl) {
    presence = new RedisPresence({ url: settings.redisUrl });
    driver = new RedisDriver({ url: settings.redisUrl });
  }
  const gameServer = new Server({ transport, presence, driver, greet: false, gracefullyShutdown: false });
  const processId = (gameServer as unknown as { processId: string }).processId;
  const fees = new HeldFees(db, processId, (roomId) => matchMaker.getRoomById(roomId) !== undefined, settings.heartbeatMs, settings.log);
  const services: RoomServices = { settings, db, words, recognizer, doodles, accounts, fees };

  // Sockets of rooms held elsewhere go to their process; everything else to this transport.
  const wss = (transport as unknown as { wss: import('ws').Server }).wss;
  httpServer.removeAllListeners('upgrade');
  httpServer.on('upgrade', (req: http.IncomingMessage, socket: net.Socket, head: Buffer) => {
    socket.setNoDelay(true);
    const where = roomPath(req.url);
    const local = (): void => wss.handleUpgrade(req, socket, head, (ws) => wss.emit('connection', ws, req));
    if (!presence || !where || where.processId === processId || matchMaker.getRoomById(where.roomId)) return local();
    void Promise.resolve(presence.hget(PROCESSES_KEY, where.processId)).then((target) => {
      if (target) passOn(req, socket, head, target, certificate);
      else local();
    }, () => local());
  });

  kindsDb = db;
  matchUnknownKindsAsFirst();
  class Room extends GameRoom {}
  Room.prototype.services = services;
  gameServer.define('game_room', Room).filterBy(['roomIdentification']);
  await gameServer.listen(settings.port, settings.host);
  const address = httpServer.address() as net.AddressInfo;
  const host = settings.host.includes(':') ? `[${settings.host}]` : settings.host;
  if (presence) await presence.hset(PROCESSES_KEY, processId, `${settings.host}:${address.port}`);
  await fees.start();

  return {
    port: address.port,
    url: `${certificate ? 'wss' : 'ws'}://${host}:${address.port}`,
    processId,
    services,
    async close() {
      if (presence) await presence.hdel(PROCESSES_KEY, processId);
      await gameServer.gracefullyShutdown(false);
      await fees.close();
      await recognizer.release();
      if (!given?.db) await db.close();
    },
  };
}
