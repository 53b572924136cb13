// Starts the back end on loopback with the database the settings name.
import { openReady } from '@tramzo/db';
import { loadSettings } from './settings.ts';
import { startServer } from './server.ts';

const settings = loadSettings();
const db = await openReady(settings.databaseUrl);
const running = await startServer(settings, db);
console.log(`tramzo back end listening on ${running.url} (database: ${settings.databaseUrl.startsWith('postgres') ? 'PostgreSQL' : 'SQLite'})`);

for (const signal of ['SIGINT', 'SIGTERM'] as const) {
  process.once(signal, () => {
    void running.close().then(() => db.close()).then(() => process.exit(0));
  });
}
