// Starts the room server with the settings of the environment.
import { loadRoomSettings } from './settings.ts';
import { startRoomServer } from './server.ts';

const settings = loadRoomSettings();
const running = await startRoomServer(settings);
console.log(`tramzo room server listening on ${running.url} (process ${running.processId}${settings.redisUrl ? ', shared through Redis' : ''})`);

for (const signal of ['SIGINT', 'SIGTERM'] as const) {
  process.once(signal, () => {
    void running.close().then(() => process.exit(0), () => process.exit(1));
  });
}
