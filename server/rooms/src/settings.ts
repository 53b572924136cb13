// Room server settings, from the environment (names beginning TRAMZO_ROOMS_ are this
// server's own; the database, data folder and public address are shared with the back end).
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

/** The repository this file lives in: defaults are named relative to it. */
export const REPOSITORY = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');

export interface RoomSettings {
  host: string;
  port: number;
  databaseUrl: string;
  /** Base address of the back end; picture paths in account records are made absolute with it. */
  publicUrl: string;
  /** With a Redis URL, room processes share presence and the room listing through it. */
  redisUrl: string;
  /** The recogniser's model folder: model.onnx, EnglishLabels.txt and the dealable-words file. */
  modelDir: string;
  /** Quick Draw simplified stroke files (one ndjson per class) that bots replay; empty or missing: generated strokes. */
  doodleDir: string;
  /** Milliseconds between state patches. */
  patchMs: number;
  /** Seconds a full room waits for every player's "ready" before counting down anyway. */
  readyTimeoutS: number;
  /** Milliseconds between the countdown's 3, 2, 1 and the start. */
  countdownStepMs: number;
  /** Seconds a finished room stays open for the clients to take their rewards. */
  closeAfterEndS: number;
  /** Match length in seconds for every room kind; unset plays each kind's own `competition_time`. */
  competitionTimeS?: number;
  /** Seconds a waiting room gives people before bots take the empty seats; unset uses each kind's `bot_join_wait_time`. */
  botWaitS?: number;
  /** Largest |x| or |y| of a reported point, in canvas units. */
  coordinateLimit: number;
  /** Points a player may send per second (sustained) and in one burst. */
  pointsPerSecond: number;
  pointsBurst: number;
  /** Messages of any kind per second and in one burst. */
  messagesPerSecond: number;
  messagesBurst: number;
  /** Largest WebSocket message in bytes; a larger one closes the connection. */
  maxMessageBytes: number;
  /** Points kept for one player's current word pair; more is refused. */
  maxPointsPerPainting: number;
  /** Experience per recognised drawing. */
  xpPerCorrect: number;
  /** Share of the room kind's prize paid to each place, first place first. */
  prizeShares: number[];
  /** Scale of bot timing (1 = human pace); tests speed bots up. */
  botPace: number;
  /** Bot skill range (chance that a finished drawing is recognised). */
  botSkillMin: number;
  botSkillMax: number;
  /** Milliseconds between this process's heartbeats; a process silent for six of them counts as gone and its matches' fees are refunded. */
  heartbeatMs: number;
  /** A whole number (32-bit) sent to every joining client as "test"; unset sends nothing. */
  testValue?: number;
  /** PEM certificate chain and private key files; with both, the server speaks only wss:// (and HTTPS matchmaking). */
  tlsCert: string;
  tlsKey: string;
  log: (line: string) => void;
}

/** Quick Draw strokes beside the checkout, or beside a folder above it (a checkout in a work-tree folder). */
export function doodlesBesideCheckout(repository: string = REPOSITORY): string {
  const tail = 'shared/data/doodles/quickdraw_strokes_simplified';
  for (let at = path.dirname(repository), up = 0; up < 3; up++, at = path.dirname(at)) {
    const candidate = path.join(at, tail);
    if (fs.existsSync(candidate)) return candidate;
    if (at === path.dirname(at)) break;
  }
  return path.join(path.dirname(repository), tail);
}

/** A chance: a number from 0 to 1. */
function fraction(env: NodeJS.ProcessEnv, name: string, fallback: number): number {
  const n = num(env, name, fallback);
  if (n < 0 || n > 1) throw new Error(`${name} must be a number from 0 to 1, not "${env[name]}"`);
  return n;
}

function num(env: NodeJS.ProcessEnv, name: string, fallback: number): number {
  const v = env[name];
  if (v === undefined || v === '') return fallback;
  const n = Number(v);
  if (!Number.isFinite(n)) throw new Error(`${name} must be a number, not "${v}"`);
  return n;
}

/** A number of seconds, zero or more; unset or empty gives undefined. */
function seconds(env: NodeJS.ProcessEnv, name: string): number | undefined {
  const v = env[name];
  if (v === undefined || v === '') return undefined;
  const n = Number(v);
  if (!Number.isFinite(n) || n < 0) throw new Error(`${name} must be a number of seconds, not "${v}"`);
  return n;
}

function int32(env: NodeJS.ProcessEnv, name: string): number | undefined {
  const v = env[name];
  if (v === undefined || v === '') return undefined;
  const n = Number(v);
  if (!Number.isInteger(n) || n < -(2 ** 31) || n >= 2 ** 31) throw new Error(`${name} must be a 32-bit whole number, not "${v}"`);
  return n;
}

export function loadRoomSettings(env: NodeJS.ProcessEnv = process.env, overrides: Partial<RoomSettings> = {}): RoomSettings {
  const dataDir = env.TRAMZO_DATA_DIR ?? path.join(REPOSITORY, 'data');
  const settings: RoomSettings = {
    host: env.TRAMZO_ROOMS_HOST ?? '127.0.0.1',
    port: num(env, 'TRAMZO_ROOMS_PORT', 2567),
    databaseUrl: env.TRAMZO_DATABASE_URL ?? `sqlite:${path.join(dataDir, 'tramzo.sqlite')}`,
    publicUrl: env.TRAMZO_PUBLIC_URL ?? `http://127.0.0.1:${env.TRAMZO_API_PORT ?? 8000}`,
    redisUrl: env.TRAMZO_REDIS_URL ?? '',
    modelDir: env.TRAMZO_ROOMS_MODEL_DIR ?? path.join(REPOSITORY, 'resources/Common/AIModel'),
    doodleDir: env.TRAMZO_ROOMS_DOODLES ?? doodlesBesideCheckout(),
    patchMs: num(env, 'TRAMZO_ROOMS_PATCH_MS', 50),
    readyTimeoutS: num(env, 'TRAMZO_ROOMS_READY_TIMEOUT', 20),
    countdownStepMs: num(env, 'TRAMZO_ROOMS_COUNTDOWN_MS', 1000),
    closeAfterEndS: num(env, 'TRAMZO_ROOMS_CLOSE_AFTER_END', 15),
    competitionTimeS: seconds(env, 'TRAMZO_ROOMS_COMPETITION_TIME'),
    botWaitS: seconds(env, 'TRAMZO_ROOMS_BOT_WAIT'),
    coordinateLimit: num(env, 'TRAMZO_ROOMS_COORDINATE_LIMIT', 4096),
    pointsPerSecond: num(env, 'TRAMZO_ROOMS_POINTS_PER_SECOND', 90),
    pointsBurst: num(env, 'TRAMZO_ROOMS_POINTS_BURST', 180),
    messagesPerSecond: num(env, 'TRAMZO_ROOMS_MESSAGES_PER_SECOND', 20),
    messagesBurst: num(env, 'TRAMZO_ROOMS_MESSAGES_BURST', 40),
    maxMessageBytes: num(env, 'TRAMZO_ROOMS_MAX_MESSAGE_BYTES', 16 * 1024),
    maxPointsPerPainting: num(env, 'TRAMZO_ROOMS_MAX_POINTS', 6000),
    xpPerCorrect: num(env, 'TRAMZO_ROOMS_XP_PER_CORRECT', 5),
    prizeShares: [1, 0.5, 0.25, 0],
    botPace: num(env, 'TRAMZO_ROOMS_BOT_PACE', 1),
    botSkillMin: fraction(env, 'TRAMZO_ROOMS_BOT_SKILL_MIN', 0.45),
    botSkillMax: fraction(env, 'TRAMZO_ROOMS_BOT_SKILL_MAX', 0.85),
    heartbeatMs: num(env, 'TRAMZO_ROOMS_HEARTBEAT_MS', 5000),
    testValue: int32(env, 'TRAMZO_ROOMS_TEST_VALUE'),
    tlsCert: env.TRAMZO_ROOMS_TLS_CERT ?? '',
    tlsKey: env.TRAMZO_ROOMS_TLS_KEY ?? '',
    log: (line) => console.log(line),
    ...overrides,
  };
  if (Boolean(settings.tlsCert) !== Boolean(settings.tlsKey)) {
    throw new Error('TLS needs both TRAMZO_ROOMS_TLS_CERT and TRAMZO_ROOMS_TLS_KEY');
  }
  if (settings.botSkillMin > settings.botSkillMax) {
    throw new Error('TRAMZO_ROOMS_BOT_SKILL_MIN must not be above TRAMZO_ROOMS_BOT_SKILL_MAX');
  }
  return settings;
}
