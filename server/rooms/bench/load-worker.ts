// One client process of the rooms-load benchmark: plays whole four-player matches (all four
// seats in this process, so a point's send and arrival times share one clock). Every drawer
// sends 60 points a second; x carries the sender's point number, y its seat. Commands arrive
// from the controller over IPC: { add: [{ tokens: [4 tokens] }] }, { measure: true }, { stop }.
import { createRequire } from 'node:module';
import type * as ColyseusClient from '../../node_modules/colyseus.js/lib/index.js';

const { Client } = createRequire(import.meta.url)('colyseus.js') as typeof ColyseusClient;
const url = process.env.BENCH_ROOMS_URL!;
const kind = process.env.BENCH_ROOM_KIND!;
const POINTS_PER_SECOND = 60;
const HISTORY = 1 << 12; // send times kept per drawer (a ring; about 68 s of points)

interface Drawer {
  room: ColyseusClient.Room<any>;
  seat: number;
  sent: number;
  sendTimes: Float64Array;
  /** Points the pace owes since the last tick (fractions carry over). */
  owed: number;
}

const drawers: Drawer[] = [];
/** Per match, the drawers by seat, for looking up a point's send time. */
const matches: Drawer[][] = [];
/** Arrival times as a histogram of quarter milliseconds (the last bucket holds everything slower). */
const BUCKETS = 4 * 5000;
let latencies = new Uint32Array(BUCKETS);
let measuring = false;
/** Points sent while measuring; each should arrive at three rivals. */
let sentWhileMeasuring = 0;
let started = false;

function watch(d: Drawer, match: Drawer[]): void {
  const arrived = (pt: any) => {
    if (!measuring) return;
    const sender = match[Math.round(pt.y)];
    const seq = Math.round(pt.x);
    if (!sender || seq >= sender.sent || sender.sent - seq > HISTORY) return;
    latencies[Math.min(BUCKETS - 1, Math.floor((performance.now() - sender.sendTimes[seq % HISTORY]) * 4))]++;
  };
  // Items already present when a hook is set raise no add event: they are walked once here.
  const line = (l: any) => {
    if (l?.points) l.points.onAdd = arrived;
  };
  const painting = (p: any) => {
    if (!p) return;
    p.onAdd = line;
    p.forEach(line);
  };
  const seen = new Set<string>();
  const player = (pl: any, key: string) => {
    if (key === d.room.sessionId || seen.has(key)) return;
    seen.add(key);
    painting(pl.painting);
    pl.listen('painting', painting);
  };
  d.room.state.players.onAdd = player;
  d.room.state.players.forEach(player);
}

async function addMatch(tokens: string[]): Promise<void> {
  const first = await new Client(url).create<any>('game_room', { token: tokens[0], roomIdentification: kind });
  const rooms = [first];
  for (const t of tokens.slice(1)) rooms.push(await new Client(url).joinById<any>(first.id, { token: t, roomIdentification: kind }));
  const match = rooms.map((room, seat) => ({ room, seat, sent: 0, sendTimes: new Float64Array(HISTORY), owed: Math.random() }));
  matches.push(match);
  for (const d of match) {
    d.room.onMessage('*', () => undefined); // fees, account records: not measured
    watch(d, match);
    drawers.push(d);
  }
  // Every seat reports "ready" once the room is full; the match then starts after the countdown.
  await new Promise<void>((resolve, reject) => {
    let readySent = false;
    const poll = setInterval(() => {
      const status = first.state.gameStatus;
      if (status === 4 && !readySent) {
        readySent = true;
        for (const r of rooms) r.send('ready');
      }
      if (status === 2) {
        clearInterval(poll);
        clearTimeout(t);
        resolve();
      }
    }, 50);
    const t = setTimeout(() => { clearInterval(poll); reject(new Error(`a bench room did not fill (status ${first.state.gameStatus})`)); }, 30_000);
  });
}

// One timer for all drawers; each sends the points its 60-a-second pace owes since the last tick.
let last = performance.now();
function tick(): void {
  const now = performance.now();
  const due = ((now - last) / 1000) * POINTS_PER_SECOND;
  for (const d of drawers) {
    // A stalled client does not catch up in a burst: the canvas gives at most one point a frame.
    d.owed = Math.min(d.owed + due, 2);
    while (d.owed >= 1) {
      d.owed -= 1;
      const seq = d.sent++;
      if (measuring) sentWhileMeasuring++;
      d.sendTimes[seq % HISTORY] = performance.now();
      // A new stroke every second keeps the lines short, as a player's are.
      d.room.send('updatePoints', { isNewLine: seq % 60 === 0, xLines: [seq], yLines: [d.seat] });
    }
  }
  last = now;
}

process.on('message', (msg: { add?: { tokens: string[] }[]; measure?: boolean; collect?: boolean; stop?: boolean }) => {
  if (msg.add) {
    Promise.all(msg.add.map((m) => addMatch(m.tokens))).then(() => {
      if (!started) {
        started = true;
        setInterval(tick, 1000 / POINTS_PER_SECOND);
      }
      process.send!({ added: msg.add!.length });
    }, (err) => process.send!({ error: (err as Error).message }));
  }
  if (msg.measure !== undefined) {
    measuring = msg.measure;
    latencies.fill(0);
    sentWhileMeasuring = 0;
  }
  if (msg.collect) {
    process.send!({ latencies: { hist: [...latencies], sent: sentWhileMeasuring } });
    latencies.fill(0);
  }
  if (msg.stop) {
    for (const d of drawers) d.room.leave().catch(() => undefined);
    setTimeout(() => process.exit(0), 200);
  }
});
process.send!({ ready: true });
