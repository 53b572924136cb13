// Starts the back end on loopback with the database the settings name: the primary process
// migrates and seeds, then several worker processes share the listening port (Node's
// cluster), each with its own database connection.
import cluster from 'node:cluster';
import os from 'node:os';
import { closeWeek, openReady, type Db } from '@tramzo/db';
import { loadSettings } from './settings.ts';
import { startServer } from './server.ts';

const settings = loadSettings();
const workers = Math.max(1, Number(process.env.TRAMZO_API_WORKERS ?? Math.min(4, os.availableParallelism())));
const kind = settings.databaseUrl.startsWith('postgres') ? 'PostgreSQL' : 'SQLite';

/** Closes the weekly league once its end date has passed (checked every minute). */
function closeWeeksWhenDue(db: Db): NodeJS.Timeout {
  const check = () => closeWeek(db, { onlyIfEnded: true })
    .then((r) => { if (r) console.log(`week ${r.weekId} closed; ${r.winners.length} prizes paid`); })
    .catch((err: Error) => console.error(`closing the week failed: ${err.message}`));
  void check();
  return setInterval(check, 60_000);
}

if (cluster.isPrimary && workers > 1) {
  const db = await openReady(settings.databaseUrl);
  closeWeeksWhenDue(db);
  let stopping = false;
  let announced = false;
  for (let i = 0; i < workers; i++) cluster.fork();
  cluster.on('message', (_w, msg: { url?: string }) => {
    if (msg.url && !announced) {
      announced = true;
      console.log(`tramzo back end listening on ${msg.url} (database: ${kind}, ${workers} workers)`);
    }
  });
  cluster.on('exit', (w, code) => {
    if (stopping) return;
    console.error(`back end worker ${w.process.pid} exited with ${code}; starting another`);
    cluster.fork();
  });
  for (const signal of ['SIGINT', 'SIGTERM'] as const) {
    process.once(signal, () => {
      stopping = true;
      for (const w of Object.values(cluster.workers ?? {})) w?.kill('SIGTERM');
      const check = setInterval(() => { if (Object.keys(cluster.workers ?? {}).length === 0) { clearInterval(check); process.exit(0); } }, 50);
    });
  }
} else {
  // Each worker sees about its share of an address's requests, so it allows its share.
  const perWorker = { sensitiveRatePerMinute: Math.max(1, Math.ceil(settings.sensitiveRatePerMinute / workers)) };
  const db = await openReady(settings.databaseUrl);
  const running = await startServer({ ...settings, ...perWorker }, db);
  if (!cluster.isWorker) closeWeeksWhenDue(db);
  if (cluster.isWorker) process.send?.({ url: running.url });
  else console.log(`tramzo back end listening on ${running.url} (database: ${kind})`);
  for (const signal of ['SIGINT', 'SIGTERM'] as const) {
    process.once(signal, () => {
      void running.close().then(() => db.close()).then(() => process.exit(0));
    });
  }
}
