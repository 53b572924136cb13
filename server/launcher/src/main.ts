// `./tramzo server`: the back end and (unless TRAMZO_ROOMS=0) the room server on loopback, each
// supervised on its own, so that a crash of one neither stops nor leaves down the other.
// SIGTERM, SIGINT (Ctrl+C) or SIGHUP stops both.
import { fileURLToPath } from 'node:url';
import { DEFAULT_BACKOFF, Supervisor, type Program } from './supervisor.ts';

/** Longer than the back end's own shutdown deadline, so that it can finish its requests. */
const STOP_DEADLINE_MS = 15_000;

const cwd = fileURLToPath(new URL('../../', import.meta.url));
const log = (line: string) => console.log(line);
const programs: Program[] = [
  { name: 'back end', command: process.execPath, args: ['--import', 'tsx', 'api/src/main.ts', ...process.argv.slice(2)], cwd },
];
if (process.env.TRAMZO_ROOMS !== '0') {
  // A larger young generation: every relayed point allocates short-lived objects.
  programs.push({ name: 'room server', command: process.execPath, args: ['--max-semi-space-size=64', '--import', 'tsx', 'rooms/src/main.ts'], cwd });
}
const supervisors = programs.map((program) => new Supervisor(program, DEFAULT_BACKOFF, log));
for (const s of supervisors) s.start();

let stopping = false;
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP'] as const) {
  process.on(signal, () => {
    if (stopping) return;
    stopping = true;
    log(`tramzo: ${signal}: stopping the servers`);
    void Promise.all(supervisors.map((s) => s.stop(STOP_DEADLINE_MS))).then(() => {
      log('tramzo: servers stopped');
      process.exit(0);
    });
  });
}
