// Starts the back end on loopback with the database the settings name: the primary process
// migrates and seeds, then several worker processes share the listening port (Node's
// cluster), each with its own database connection.
import cluster, { type Worker } from 'node:cluster';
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
  // The kernel hands each connection straight to a worker instead of this process passing it
  // on, so the primary holds no client socket: a worker's death closes its connections at once,
  // and the listening socket closes with the last worker.
  cluster.schedulingPolicy = cluster.SCHED_NONE;
  const db = await openReady(settings.databaseUrl);
  const weeks = closeWeeksWhenDue(db);
  const live = new Set<Worker>();
  let stopping = false;
  let announced = false;
  const finish = (code: number): void => {
    clearInterval(weeks);
    void db.close().finally(() => process.exit(code));
  };
  for (let i = 0; i < workers; i++) live.add(cluster.fork());
  cluster.on('message', (_w, msg: { url?: string }) => {
    if (msg.url && !announced) {
      announced = true;
      console.log(`tramzo back end listening on ${msg.url} (database: ${kind}, ${workers} workers)`);
    }
  });
  cluster.on('exit', (w, code, signal) => {
    live.delete(w);
    if (stopping) {
      if (live.size === 0) finish(0);
      return;
    }
    console.error(`back end worker ${w.process.pid} exited with ${signal ?? code}; starting another`);
    live.add(cluster.fork());
  });
  for (const signal of ['SIGINT', 'SIGTERM'] as const) {
    process.on(signal, () => {
      if (stopping) return;
      stopping = true;
      if (live.size === 0) return finish(0);
      // Straight to the processes: a worker finishes its requests within the shutdown time.
      for (const w of live) w.process.kill('SIGTERM');
      setTimeout(() => {
        for (const w of live) {
          console.error(`back end worker ${w.process.pid} did not stop within ${settings.shutdownMs} ms; killed`);
          w.process.kill('SIGKILL');
        }
        setTimeout(() => finish(1), 1000).unref();
      }, settings.shutdownMs + 1000).unref();
    });
  }
} else {
  // Each worker sees about its share of an address's requests, so it allows its share.
  const perWorker = { sensitiveRatePerMinute: Math.max(1, Math.ceil(settings.sensitiveRatePerMinute / workers)) };
  const db = await openReady(settings.databaseUrl);
  const running = await startServer({ ...settings, ...perWorker }, db);
  const weeks = cluster.isWorker ? undefined : closeWeeksWhenDue(db);
  if (cluster.isWorker) process.send?.({ url: running.url });
  else console.log(`tramzo back end listening on ${running.url} (database: ${kind})`);
  let stopping = false;
  for (const signal of ['SIGINT', 'SIGTERM'] as const) {
    process.on(signal, () => {
      if (stopping) return;
      stopping = true;
      clearInterval(weeks);
      void running.close().then(() => db.close()).then(() => process.exit(0), (err: Error) => {
        console.error(`the back end did not stop cleanly: ${err.message}`);
        process.exit(1);
      });
    });
  }
}
