// Keeps one server process running: a crashed process is started again after a back-off that
// doubles with each quick crash (and starts over once a run lasted long enough), with a log
// line each time; stop() ends it with SIGTERM, and SIGKILL if it outlives the deadline.
import { spawn, type ChildProcess } from 'node:child_process';

export interface Program { name: string; command: string; args: string[]; cwd: string }
export interface Backoff { firstMs: number; maxMs: number; stableMs: number }

export const DEFAULT_BACKOFF: Backoff = { firstMs: 1000, maxMs: 30_000, stableMs: 60_000 };

export class Supervisor {
  private child?: ChildProcess;
  private startedAt = 0;
  private delay: number;
  private stopping = false;
  private restart?: NodeJS.Timeout;

  constructor(private readonly program: Program, private readonly backoff: Backoff, private readonly log: (line: string) => void) {
    this.delay = backoff.firstMs;
  }

  start(): void {
    // A process group of its own: a terminal's Ctrl+C reaches the launcher alone, which stops
    // the servers in order instead of racing them.
    const child = spawn(this.program.command, this.program.args, { cwd: this.program.cwd, stdio: 'inherit', detached: true });
    this.child = child;
    this.startedAt = Date.now();
    child.once('error', (err) => this.log(`tramzo: ${this.program.name} could not be started: ${err.message}`));
    child.once('exit', (code, signal) => this.exited(child, code, signal));
    if (child.pid !== undefined) this.log(`tramzo: ${this.program.name} started (process ${child.pid})`);
  }

  private exited(child: ChildProcess, code: number | null, signal: NodeJS.Signals | null): void {
    if (this.child === child) this.child = undefined;
    if (this.stopping) return;
    const ran = Date.now() - this.startedAt;
    if (ran >= this.backoff.stableMs) this.delay = this.backoff.firstMs;
    this.log(`tramzo: ${this.program.name} exited with ${signal ?? code} after ${(ran / 1000).toFixed(1)} s; starting it again in ${this.delay / 1000} s`);
    this.restart = setTimeout(() => this.start(), this.delay);
    this.delay = Math.min(this.backoff.maxMs, this.delay * 2);
  }

  /** Stops the process (and any pending restart); resolves once it has exited. */
  async stop(deadlineMs: number): Promise<void> {
    this.stopping = true;
    clearTimeout(this.restart);
    const child = this.child;
    if (!child || child.exitCode !== null || child.signalCode !== null) return;
    const gone = new Promise((resolve) => child.once('exit', resolve));
    child.kill('SIGTERM');
    const timer = setTimeout(() => {
      this.log(`tramzo: ${this.program.name} did not stop within ${deadlineMs / 1000} s; killed`);
      child.kill('SIGKILL');
    }, deadlineMs);
    await gone;
    clearTimeout(timer);
  }
}
