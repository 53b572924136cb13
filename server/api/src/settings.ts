// Settings from the environment, or from a JSON settings file named by TRAMZO_SETTINGS
// (environment variables win). Secrets have development defaults and are never logged.
import fs from 'node:fs';
import path from 'node:path';

export interface Settings {
  host: string;
  port: number;
  dataDir: string;
  databaseUrl: string;
  /** Base address the game uses for this back end; pictures are named under it. */
  publicUrl: string;
  /** Room server address published in the address list. */
  roomsUrl: string;
  /** Per-store secrets that the emulated app stores sign purchase tokens with. */
  storeSecrets: Record<string, string>;
  /** Requests per minute and address on the login, code and guest endpoints. */
  sensitiveRatePerMinute: number;
  /**
   * Guest accounts one address may make in a day; unset, the database's economy rule holds.
   * A local back end for play raises it, so that repeated first runs are not refused.
   */
  signupQuotaPerDay?: number;
  logRequests: boolean;
  /** Milliseconds a client has for a request's head, and for the whole request; slower ones get 408 and are closed. */
  headersTimeoutMs: number;
  requestTimeoutMs: number;
  /** Milliseconds a stopping back end gives requests in flight (and its workers) before it cuts them off. */
  shutdownMs: number;
  /** PEM certificate chain and private key files; with both, the back end serves only HTTPS. */
  tlsCert: string;
  tlsKey: string;
  /**
   * Tests only: the process exits as in a crash right after a keyed request to this path has
   * finished its change ('change') or committed its change with its answer ('commit').
   */
  crashAfter?: { point: 'change' | 'commit'; path: string };
}

const FILE_KEYS: Record<string, keyof Settings> = {
  host: 'host', port: 'port', data_dir: 'dataDir', database_url: 'databaseUrl', public_url: 'publicUrl',
  rooms_url: 'roomsUrl', store_secrets: 'storeSecrets', sensitive_rate_per_minute: 'sensitiveRatePerMinute',
  signup_quota_per_day: 'signupQuotaPerDay', log_requests: 'logRequests',
  headers_timeout_ms: 'headersTimeoutMs', request_timeout_ms: 'requestTimeoutMs', shutdown_ms: 'shutdownMs',
  tls_cert: 'tlsCert', tls_key: 'tlsKey',
};

function milliseconds(name: string, value: unknown): number {
  const n = Number(value);
  if (!Number.isInteger(n) || n <= 0) throw new Error(`${name} must be a whole number of milliseconds above 0, not "${String(value)}"`);
  return n;
}

function quota(name: string, value: unknown): number | undefined {
  if (value === undefined || value === '') return undefined;
  const n = Number(value);
  if (!Number.isInteger(n) || n < 0) throw new Error(`${name} must be a whole number of accounts of 0 or more, not "${String(value)}"`);
  return n;
}

function crashPoint(value: string | undefined): Settings['crashAfter'] {
  if (!value) return undefined;
  const m = /^(change|commit):(\/\S*)$/.exec(value);
  if (!m) throw new Error(`TRAMZO_API_CRASH_AFTER must be "change:PATH" or "commit:PATH", not "${value}"`);
  return { point: m[1] as 'change' | 'commit', path: m[2] };
}

export function loadSettings(env: NodeJS.ProcessEnv = process.env, overrides: Partial<Settings> = {}): Settings {
  let file: Record<string, unknown> = {};
  if (env.TRAMZO_SETTINGS) file = JSON.parse(fs.readFileSync(env.TRAMZO_SETTINGS, 'utf8')) as Record<string, unknown>;
  const fromFile: Partial<Settings> = {};
  for (const [k, v] of Object.entries(file)) if (FILE_KEYS[k]) (fromFile as Record<string, unknown>)[FILE_KEYS[k]] = v;
  const dataDir = env.TRAMZO_DATA_DIR ?? fromFile.dataDir ?? path.resolve('data');
  const host = env.TRAMZO_API_HOST ?? fromFile.host ?? '127.0.0.1';
  const port = Number(env.TRAMZO_API_PORT ?? fromFile.port ?? 8000);
  const s: Settings = {
    host,
    port,
    dataDir,
    databaseUrl: env.TRAMZO_DATABASE_URL ?? fromFile.databaseUrl ?? `sqlite:${path.join(dataDir, 'tramzo.sqlite')}`,
    publicUrl: env.TRAMZO_PUBLIC_URL ?? fromFile.publicUrl ?? '',
    roomsUrl: env.TRAMZO_ROOMS_URL ?? fromFile.roomsUrl ?? 'ws://127.0.0.1:2567',
    // The stores' signing keys are only ever settings: a market without one accepts no purchase.
    storeSecrets: Object.fromEntries(Object.entries({
      bazar: env.TRAMZO_STORE_SECRET_BAZAR ?? fromFile.storeSecrets?.bazar ?? '',
      myket: env.TRAMZO_STORE_SECRET_MYKET ?? fromFile.storeSecrets?.myket ?? '',
    }).filter(([, key]) => key !== '')),
    sensitiveRatePerMinute: Number(env.TRAMZO_SENSITIVE_RATE ?? fromFile.sensitiveRatePerMinute ?? 30),
    signupQuotaPerDay: quota('TRAMZO_SIGNUP_QUOTA', env.TRAMZO_SIGNUP_QUOTA ?? fromFile.signupQuotaPerDay),
    logRequests: (env.TRAMZO_LOG_REQUESTS ?? String(fromFile.logRequests ?? '0')) === '1',
    headersTimeoutMs: milliseconds('TRAMZO_API_HEADERS_TIMEOUT_MS', env.TRAMZO_API_HEADERS_TIMEOUT_MS ?? fromFile.headersTimeoutMs ?? 60_000),
    requestTimeoutMs: milliseconds('TRAMZO_API_REQUEST_TIMEOUT_MS', env.TRAMZO_API_REQUEST_TIMEOUT_MS ?? fromFile.requestTimeoutMs ?? 300_000),
    shutdownMs: milliseconds('TRAMZO_API_SHUTDOWN_MS', env.TRAMZO_API_SHUTDOWN_MS ?? fromFile.shutdownMs ?? 5000),
    tlsCert: env.TRAMZO_API_TLS_CERT ?? fromFile.tlsCert ?? '',
    tlsKey: env.TRAMZO_API_TLS_KEY ?? fromFile.tlsKey ?? '',
    crashAfter: crashPoint(env.TRAMZO_API_CRASH_AFTER),
    ...overrides,
  };
  if (Boolean(s.tlsCert) !== Boolean(s.tlsKey)) throw new Error('TLS needs both a certificate (tls_cert) and a key (tls_key)');
  return s;
}

/** The base address pictures and the address list name: the setting, else the listening address. */
export function baseUrl(s: Settings, boundPort: number): string {
  return s.publicUrl || `${s.tlsCert ? 'https' : 'http'}://${s.host.includes(':') ? `[${s.host}]` : s.host}:${boundPort}`;
}
