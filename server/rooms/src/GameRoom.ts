// One match: fills four seats (bots after the room kind's wait), collects "ready", counts
// down, deals the word pairs, relays strokes, checks every claimed drawing with the model,
// charges skips, ends on time, pays the rewards in one transaction and closes.
import { Room, ServerError, type Client } from 'colyseus';
import {
  applyChange, balances, enterRoom, EntryRefused, InsufficientCoins, matchStats, recordMatch, roomKinds, userByToken, wearPen,
  type Db, type RoomKind, type UserRow,
} from '@tramzo/db';
import { rewardModel } from '@tramzo/api/src/models.ts';
import { ArraySchema, GameState, GameStatus, LineStatus, PairWord, Player, PlayerStatus, Point } from './schema.ts';
import type { RoomSettings } from './settings.ts';
import { dealPairs, type WordCatalogue } from './words.ts';
import { parseImage, type Recognizer } from './recognizer.ts';
import type { DoodleLibrary } from './doodles.ts';
import type { AccountRecords, PenRecord } from './accounts.ts';
import { TokenBucket } from './limits.ts';
import { finishingOrder } from './results.ts';
import { Bot } from './bots.ts';
import { WaitingSeats } from './waitingSeats.ts';
import type { HeldFees } from './heldFees.ts';

export interface RoomServices {
  settings: RoomSettings;
  db: Db;
  words: WordCatalogue;
  recognizer: Recognizer;
  doodles: DoodleLibrary;
  accounts: AccountRecords;
  fees: HeldFees;
}

export const SEATS = 4;
/** Close codes a room gives a client it sends away. */
export const CLOSE_OFFENCE = 4400;
export const CLOSE_FEE_REFUSED = 4402;
/** Matchmaking error codes (the framework's own range ends at 4216). */
export const ERROR_TOKEN = 4401;
export const ERROR_ENTRY = 4403;

const BOT_NAMES = ['سارا', 'آرش', 'نگار', 'کیان', 'مهسا', 'رضا', 'پریا', 'امید', 'یاسمن', 'بهراد', 'الناز', 'سینا', 'ترانه', 'پویا', 'شیوا', 'نیما'];
const COUNTDOWN_FROM = 3;
/** The longest word list: `currentPaint` is one byte. */
const MAX_PAIRS = 255;
/** Refused claims a player may make in one match before being sent away (each one moves it on for free). */
const MAX_REFUSED_CLAIMS = 8;

interface Seat {
  key: string;
  seat: number;
  player: Player;
  user?: UserRow;
  client?: Client;
  bot?: Bot;
  ready: boolean;
  record: Record<string, unknown>;
  pen: PenRecord | null;
  points: TokenBucket;
  messages: TokenBucket;
  refusedClaims: number;
  /** A claim or skip is being checked; further ones wait for its answer. */
  busy: boolean;
  /** Sent away for breaking the rules: no reconnection. */
  banned: boolean;
  pointsInPainting: number;
}

export function messageText(err: unknown): string {
  return err instanceof Error ? err.message : String(err);
}

/** The room kind a join names; an unknown one (the tutorial's, for one) takes the first kind. */
export async function resolveKind(db: Db, id: unknown): Promise<RoomKind> {
  const kinds = await roomKinds(db);
  if (kinds.length === 0) throw new ServerError(ERROR_ENTRY, 'no room kinds are defined');
  return kinds.find((k) => k.room_id === id) ?? kinds[0];
}

/** Why a player may not enter a kind (level, or balance below the fee or the minimum), if so. */
export function entryProblem(user: UserRow, kind: RoomKind): string | undefined {
  if (Number(user.level) < kind.unlock_level) return `level ${kind.unlock_level} is needed`;
  const needed = Math.max(kind.rules.min_coin_for_join, kind.rules.join_game_fee);
  if (Number(user.coin) < needed) return `${needed} coins are needed`;
  return undefined;
}

export class GameRoom extends Room<GameState> {
  declare services: RoomServices;
  kind!: RoomKind;
  private seats = new Map<string, Seat>();
  private nextSeat = 0;
  private botTimer?: { clear(): void };
  private phase: 'waiting' | 'filling' | 'init' | 'countdown' | 'started' | 'ended' = 'waiting';
  private startedAt = 0;
  private readyTimer?: { clear(): void };
  private usedWords = new Set<number>();
  private botsRunning = false;

  /** Read through a method: the phase changes while a handler awaits. */
  private isOver(): boolean { return this.phase === 'ended'; }
  private get settings(): RoomSettings { return this.services.settings; }
  /** The match length and the wait for bots: the kind's, unless the settings name one for every kind. */
  private get competitionTimeS(): number { return this.settings.competitionTimeS ?? this.kind.rules.competition_time; }
  private get botWaitS(): number { return this.settings.botWaitS ?? this.kind.rules.bot_join_wait_time; }
  private waitingSeatsOf?: WaitingSeats;
  private get waitingSeats(): WaitingSeats { return (this.waitingSeatsOf ??= new WaitingSeats(this.presence)); }

  private async releaseWaitingSeat(accountId: number): Promise<void> {
    try {
      await this.waitingSeats.release(accountId, this.roomId);
    } catch (err) {
      this.log(`waiting seat of account ${accountId} could not be given back: ${messageText(err)}`);
    }
  }
  private log(line: string): void { this.settings.log(`room ${this.roomId}: ${line}`); }

  override async onCreate(options: Record<string, unknown>): Promise<void> {
    // Only a signed-in player opens a room.
    const user = await userByToken(this.services.db, String(options?.token ?? ''));
    if (!user) throw new ServerError(ERROR_TOKEN, 'the token names no account');
    this.kind = await resolveKind(this.services.db, options?.roomIdentification);
    this.maxClients = SEATS;
    this.setState(new GameState());
    this.setPatchRate(this.settings.patchMs);
    await this.setMetadata({ kind: this.kind.room_id });

    // A handler's failure is logged and ends nothing else: the framework does not catch them.
    const guard = <A extends unknown[]>(name: string, fn: (...args: A) => unknown) => (...args: A) => {
      try {
        const r = fn(...args);
        if (r instanceof Promise) r.catch((err) => this.log(`"${name}" failed: ${messageText(err)}`));
      } catch (err) {
        this.log(`"${name}" failed: ${messageText(err)}`);
      }
    };
    this.onMessage('updatePoints', guard('updatePoints', (client: Client, message: unknown) => this.onPoints(client, message)));
    this.onMessage('next', guard('next', (client: Client, message: unknown) => this.onClaim(client, message)));
    this.onMessage('skip', guard('skip', (client: Client) => this.onSkip(client)));
    this.onMessage('clear', guard('clear', (client: Client) => this.onClear(client)));
    this.onMessage('ready', guard('ready', (client: Client) => this.onReady(client)));
    this.onMessage('*', guard('*', (client: Client, type: unknown) => {
      const seat = this.seatOf(client);
      if (seat && this.countMessage(seat)) this.log(`ignored message "${String(type).slice(0, 40)}" from ${seat.player.username}`);
    }));

    this.botTimer = this.clock.setTimeout(() => this.fillWithBots(), Math.max(0, this.botWaitS) * 1000);
  }

  override async onAuth(_client: Client, options: Record<string, unknown>): Promise<UserRow> {
    const user = await userByToken(this.services.db, String(options?.token ?? ''));
    if (!user) throw new ServerError(ERROR_TOKEN, 'the token names no account');
    if (this.phase !== 'waiting' && this.phase !== 'filling') throw new ServerError(ERROR_ENTRY, 'the match has begun');
    const problem = entryProblem(user, this.kind);
    if (problem) throw new ServerError(ERROR_ENTRY, `cannot enter ${this.kind.room_id}: ${problem}`);
    for (const s of this.seats.values()) {
      if (s.user?.id === user.id) throw new ServerError(ERROR_ENTRY, 'this account already has a seat in the room');
    }
    if (!(await this.waitingSeats.claim(Number(user.id), this.roomId))) {
      throw new ServerError(ERROR_ENTRY, 'this account already waits in another room');
    }
    return user;
  }

  override async onJoin(client: Client, _options: unknown, user: UserRow): Promise<void> {
    // An operator's probe value: the client logs it, which shows the room channel works end to end.
    if (this.settings.testValue !== undefined) client.send('test', this.settings.testValue);
    const { record, pen } = await this.services.accounts.record(this.services.db, user);
    const player = new Player(Number(user.id), user.username, this.services.accounts.avatarOf(user), Math.min(65535, Math.max(0, Number(user.xp))));
    this.addSeat(client.sessionId, player, { user, client, record, pen });
    this.log(`${user.username} joined (${this.kind.room_id}, ${this.seats.size}/${SEATS})`);
    // A player's first match (right after the tutorial) does not wait for rivals.
    const stats = await matchStats(this.services.db, Number(user.id));
    if (stats.wins + stats.losses + stats.draws === 0 && this.phase === 'waiting') this.fillWithBots();
    this.checkFull();
  }

  private addSeat(key: string, player: Player, extra: Partial<Seat>): Seat {
    const s = this.settings;
    const seat: Seat = {
      key, seat: this.nextSeat++, player, ready: false, record: {}, pen: null,
      points: new TokenBucket(s.pointsPerSecond, s.pointsBurst), messages: new TokenBucket(s.messagesPerSecond, s.messagesBurst),
      refusedClaims: 0, busy: false, banned: false, pointsInPainting: 0, ...extra,
    };
    this.seats.set(key, seat);
    this.state.players.set(key, player);
    return seat;
  }

  private removeSeat(key: string): void {
    const user = this.seats.get(key)?.user;
    if (user) void this.releaseWaitingSeat(Number(user.id));
    this.seats.delete(key);
    this.state.players.delete(key);
  }

  private humans(): Seat[] {
    return [...this.seats.values()].filter((s) => s.user);
  }

  private seatOf(client: Client): Seat | undefined {
    const seat = this.seats.get(client.sessionId);
    return seat && seat.client === client ? seat : undefined;
  }

  // ---- filling the room

  private fillWithBots(): void {
    if (this.phase !== 'waiting' && this.phase !== 'filling') return;
    this.botTimer?.clear();
    if (this.phase === 'waiting') {
      this.phase = 'filling';
      void this.lock();
    }
    const pending = Object.keys(this.reservedSeats).filter((id) => !this.seats.has(id)).length;
    const free = SEATS - this.seats.size - pending;
    const accounts = this.services.accounts;
    const taken = new Set([...this.seats.values()].map((s) => s.player.username));
    for (let i = 0; i < free; i++) {
      const names = BOT_NAMES.filter((n) => !taken.has(n));
      const name = names[Math.floor(Math.random() * names.length)] ?? `بازیکن ${this.nextSeat + 1}`;
      taken.add(name);
      const avatar = accounts.botAvatars[Math.floor(Math.random() * accounts.botAvatars.length)] ?? '';
      const pen = accounts.botPens[Math.floor(Math.random() * accounts.botPens.length)] ?? null;
      const id = -(this.nextSeat + 1);
      const level = 1 + Math.floor(Math.random() * 12);
      const player = new Player(id, name, avatar, Math.floor(Math.random() * 3000));
      const s = this.settings;
      const skill = s.botSkillMin + Math.random() * (s.botSkillMax - s.botSkillMin);
      const seat = this.addSeat(`bot-${this.roomId}-${this.nextSeat}`, player, { record: accounts.botRecord(id, name, avatar, level, pen), pen });
      seat.bot = new Bot(this.botHost(seat), this.services.doodles, skill, s.botPace, Date.now());
    }
    // A reserved seat whose player never arrives is given to a bot a little later.
    if (pending > 0) this.botTimer = this.clock.setTimeout(() => this.fillWithBots(), 1000);
    this.checkFull();
  }

  private checkFull(): void {
    if (this.seats.size >= SEATS && (this.phase === 'waiting' || this.phase === 'filling')) {
      this.beginMatch().catch((err) => this.log(`the match could not begin: ${messageText(err)}`));
    }
  }

  /**
   * The room is full: entry fees, the word list, the account records, then the scene loads.
   * When someone cannot pay, the seat goes to a bot and this runs again; the fee is held per
   * room, so those who paid are not charged twice.
   */
  private async beginMatch(): Promise<void> {
    this.phase = 'init';
    this.botTimer?.clear();
    this.autoDispose = false;
    await this.lock();
    const refused: Seat[] = [];
    await Promise.all(this.humans().map(async (seat) => {
      try {
        const { fee } = await this.services.db.tx((q) => enterRoom(q, Number(seat.user!.id), this.kind.room_id, this.services.fees.holdFor(this.roomId)));
        if (fee > 0) seat.client?.send('join_game_fee', fee);
      } catch (err) {
        if (!(err instanceof EntryRefused)) this.log(`entry fee of ${seat.player.username} failed: ${messageText(err)}`);
        refused.push(seat);
      }
    }));
    if (refused.length > 0) {
      // Someone spent the coins while waiting: send them away and let bots take the seats.
      for (const seat of refused) {
        this.log(`${seat.player.username} cannot pay the entry fee and leaves`);
        seat.banned = true;
        this.removeSeat(seat.key);
        seat.client?.leave(CLOSE_FEE_REFUSED);
      }
      if (this.humans().length === 0) {
        void this.disconnect();
        return;
      }
      this.phase = 'filling';
      this.fillWithBots();
      return;
    }
    for (const seat of this.humans()) void this.releaseWaitingSeat(Number(seat.user!.id));
    const pairs = Math.min(MAX_PAIRS, Math.max(Math.floor(this.services.words.dealable.length / 2), Math.ceil(this.competitionTimeS / 2)));
    this.appendPairs(pairs);
    this.state.gameStatus = GameStatus.PendingForInitScene;
    this.broadcast('set_users_info', this.usersInfo());
    this.readyTimer = this.clock.setTimeout(() => this.countdown(), this.settings.readyTimeoutS * 1000);
    this.checkAllReady();
  }

  private appendPairs(count: number): void {
    const room = MAX_PAIRS - this.state.words.length;
    for (const p of dealPairs(this.services.words, Math.min(count, room), Math.random, this.usedWords)) {
      this.state.words.push(new PairWord(p.firstWord, p.twoWord, p.firstWordScore, p.twoWordScore));
    }
  }

  private usersInfo(): Record<string, Record<string, unknown>> {
    const info: Record<string, Record<string, unknown>> = {};
    for (const s of this.seats.values()) info[String(s.player.id)] = s.record;
    return info;
  }

  // ---- ready, countdown, start and end

  private onReady(client: Client): void {
    const seat = this.seatOf(client);
    if (!seat || !this.countMessage(seat)) return;
    seat.ready = true;
    this.checkAllReady();
  }

  private checkAllReady(): void {
    if (this.phase !== 'init') return;
    const waiting = this.humans().filter((s) => s.player.status === PlayerStatus.Connected && !s.ready);
    if (waiting.length === 0) this.countdown();
  }

  private countdown(): void {
    if (this.phase !== 'init') return;
    this.phase = 'countdown';
    this.readyTimer?.clear();
    const step = Math.max(1, this.settings.countdownStepMs);
    let value = COUNTDOWN_FROM;
    this.state.timerStart = value;
    const tick = this.clock.setInterval(() => {
      value--;
      if (value > 0) {
        this.state.timerStart = value;
        return;
      }
      tick.clear();
      this.start();
    }, step);
  }

  private start(): void {
    this.phase = 'started';
    this.state.timerStart = 0;
    this.state.gameStatus = GameStatus.Started;
    this.startedAt = Date.now();
    this.clock.setTimeout(() => this.end().catch((err) => this.log(`the match end failed: ${messageText(err)}`)), this.competitionTimeS * 1000);
    if ([...this.seats.values()].some((s) => s.bot)) {
      this.botsRunning = true;
      const now = Date.now();
      for (const s of this.seats.values()) s.bot?.begin(now);
      this.clock.setInterval(() => this.tickBots(), 1000 / 60);
    }
    this.log(`match started with ${this.humans().length} players and ${this.seats.size - this.humans().length} bots`);
  }

  private tickBots(): void {
    if (!this.botsRunning) return;
    const now = Date.now();
    for (const s of this.seats.values()) s.bot?.tick(now);
  }

  private async end(): Promise<void> {
    if (this.phase !== 'started') return;
    this.phase = 'ended';
    this.botsRunning = false;
    this.state.gameStatus = GameStatus.Ended;
    // The status goes out before the rewards: a client leaves the room as soon as it has them.
    this.broadcastPatch();
    const endedAt = Date.now();
    const seats = [...this.seats.values()];
    const placed = finishingOrder(seats.map((s) => ({ key: s.key, seat: s.seat, point: s.player.point, corrects: s.player.corrects, s })),
      this.kind.rules.final_point, this.settings.prizeShares, this.settings.xpPerCorrect);
    let paid = true;
    try {
      await recordMatch(this.services.db, {
        roomKind: this.kind.room_id, roomRef: this.roomId, startedAt: this.startedAt, endedAt,
        players: placed.filter((p) => p.player.s.user).map((p) => ({
          userId: Number(p.player.s.user!.id), place: p.place, score: p.coin, outcome: p.outcome, coin: p.coin, xp: p.xp,
        })),
      });
    } catch (err) {
      paid = false;
      this.log(`the match result could not be written: ${messageText(err)}`);
    }
    const reward = placed.map((p) => ({
      [p.player.key]: rewardModel(paid || !p.player.s.user ? { coin: p.coin, xp: p.xp, score: p.coin } : {}),
    }));
    for (const s of seats) if (s.client && s.player.status === PlayerStatus.Connected) s.client.send('reward', reward);
    this.log(`match ended: ${placed.map((p) => `${p.player.s.player.username} ${p.player.point}`).join(', ')}`);
    this.clock.setTimeout(() => void this.disconnect(), this.settings.closeAfterEndS * 1000);
  }

  // ---- connection

  override async onLeave(client: Client, consented: boolean): Promise<void> {
    const seat = this.seatOf(client);
    if (!seat) return;
    if (this.phase === 'waiting' || this.phase === 'filling') {
      this.removeSeat(seat.key);
      // Left while a refused rival's seat was being refilled: the fee paid for this room goes back.
      if (this.phase === 'filling' && seat.user) this.services.fees.refund(this.roomId, Number(seat.user.id));
      this.log(`${seat.player.username} left the waiting room`);
      return;
    }
    if (this.phase === 'ended') return;
    if (consented || seat.banned) {
      seat.player.status = PlayerStatus.ConnectionLose;
      seat.client = undefined;
      this.checkAllReady();
      return;
    }
    seat.player.status = PlayerStatus.PendingForReconnection;
    this.checkAllReady();
    try {
      const back = await this.allowReconnection(client, Math.max(0, this.kind.rules.reconnecting_time));
      seat.client = back;
      if (this.isOver()) return;
      seat.player.status = PlayerStatus.Connected;
      back.send('set_users_info', this.usersInfo());
      this.log(`${seat.player.username} reconnected`);
    } catch {
      if (!this.isOver()) seat.player.status = PlayerStatus.ConnectionLose;
      seat.client = undefined;
      this.log(`${seat.player.username} lost the connection`);
    }
  }

  // ---- messages of the match

  /** Counts one message against the sender's limit; an offender is sent away. */
  private countMessage(seat: Seat): boolean {
    if (seat.messages.take()) return true;
    this.offence(seat, 'too many messages');
    return false;
  }

  private offence(seat: Seat, why: string): void {
    if (seat.banned) return;
    this.log(`${seat.player.username} is sent away: ${why}`);
    seat.banned = true;
    seat.client?.leave(CLOSE_OFFENCE);
  }

  private onPoints(client: Client, message: unknown): void {
    const seat = this.seatOf(client);
    if (!seat || seat.banned) return;
    if (!seat.points.take()) return this.offence(seat, 'too many points');
    const m = message as { isNewLine?: unknown; xLines?: unknown; yLines?: unknown } | null;
    const xs = m?.xLines, ys = m?.yLines;
    if (!Array.isArray(xs) || !Array.isArray(ys) || xs.length !== 1 || ys.length !== 1) return this.offence(seat, 'a point message without exactly one point');
    const x = xs[0], y = ys[0], limit = this.settings.coordinateLimit;
    if (typeof x !== 'number' || typeof y !== 'number' || !Number.isFinite(x) || !Number.isFinite(y) || Math.abs(x) > limit || Math.abs(y) > limit) {
      return this.offence(seat, 'a point outside the canvas');
    }
    if (this.phase !== 'started') return;
    this.appendPoint(seat, x, y, m?.isNewLine === true);
  }

  private appendPoint(seat: Seat, x: number, y: number, isNewLine: boolean): void {
    if (seat.pointsInPainting >= this.settings.maxPointsPerPainting) return;
    seat.pointsInPainting++;
    const painting = seat.player.painting;
    if (isNewLine || painting.length === 0) painting.push(new LineStatus());
    painting[painting.length - 1].points.push(new Point(x, y));
  }

  private pairAt(player: Player): PairWord | undefined {
    return this.state.words[player.currentPaint];
  }

  /** Moves a player to the next pair with a fresh canvas, dealing more pairs before the list runs out. */
  private advance(seat: Seat): void {
    const player = seat.player;
    if (player.currentPaint + 2 >= this.state.words.length) this.appendPairs(10);
    if (player.currentPaint + 1 < this.state.words.length) player.currentPaint += 1;
    player.painting = new ArraySchema<LineStatus>();
    seat.pointsInPainting = 0;
  }

  private score(seat: Seat, word: number): void {
    const pair = this.pairAt(seat.player)!;
    const points = word === pair.firstWord ? pair.firstWordScore : pair.twoWordScore;
    seat.player.point = Math.min(255, seat.player.point + points);
    seat.player.corrects = Math.min(255, seat.player.corrects + 1);
    this.advance(seat);
  }

  private async onClaim(client: Client, message: unknown): Promise<void> {
    const seat = this.seatOf(client);
    if (!seat || !this.countMessage(seat) || this.phase !== 'started' || seat.busy) return;
    const player = seat.player;
    const at = player.currentPaint;
    const pair = this.pairAt(player);
    const m = message as { word?: unknown; currentPaint?: unknown; image?: unknown } | null;
    let refusal: string | undefined;
    const word = m?.word;
    if (!pair) refusal = 'no pair is offered';
    else if (m?.currentPaint !== at) refusal = `claim for pair ${String(m?.currentPaint)} while at pair ${at}`;
    else if (typeof word !== 'number' || (word !== pair.firstWord && word !== pair.twoWord)) refusal = `word ${String(word)} is not offered`;
    else if (seat.pointsInPainting === 0) refusal = 'nothing was drawn on this pair';
    let image: Float32Array | undefined;
    if (!refusal) {
      const parsed = parseImage(m?.image);
      if (typeof parsed === 'string') refusal = parsed;
      else image = parsed;
    }
    if (!refusal) {
      seat.busy = true;
      try {
        const best = await this.services.recognizer.best(image!, 3);
        if (!best.includes(word as number)) refusal = `the model's best three are ${best.join(', ')}`;
      } catch (err) {
        refusal = `the model failed: ${messageText(err)}`;
      } finally {
        seat.busy = false;
      }
    }
    // The match may have ended, or the player moved on, while the model ran.
    if (this.phase !== 'started' || player.currentPaint !== at || seat.banned) return;
    if (refusal) {
      seat.refusedClaims++;
      this.log(`claim of ${player.username} refused: ${refusal}`);
      if (seat.refusedClaims > MAX_REFUSED_CLAIMS) return this.offence(seat, 'too many refused claims');
      // The sender waits for its pair to change: move it on, without points.
      this.advance(seat);
      return;
    }
    this.score(seat, word as number);
    void this.wearPen(seat);
  }

  private async wearPen(seat: Seat): Promise<void> {
    const pen = seat.pen;
    if (!pen || pen.charge_type === 6 || pen.value <= 0 || !seat.user) return;
    try {
      const left = await this.services.db.tx((q) => wearPen(q, Number(seat.user!.id), 1));
      if (!Number.isFinite(left)) return;
      pen.value = Math.floor(left);
      seat.client?.send('update_user_pen', pen.value);
    } catch (err) {
      this.log(`pen of ${seat.player.username} could not be worn: ${messageText(err)}`);
    }
  }

  private async onSkip(client: Client): Promise<void> {
    const seat = this.seatOf(client);
    if (!seat || !this.countMessage(seat) || this.phase !== 'started' || seat.busy) return;
    if (!this.kind.rules.skip_is_enable) {
      this.log(`skip of ${seat.player.username} refused: skipping is off in ${this.kind.room_id}`);
      return;
    }
    const at = seat.player.currentPaint;
    const price = this.kind.rules.skip_price;
    seat.busy = true;
    try {
      await this.services.db.tx(async (q) => {
        const userId = Number(seat.user!.id);
        const b = await balances(q, userId);
        if (b.skips > 0) await applyChange(q, userId, { skips: -1 }, 'skip', this.roomId);
        else if (price > 0) await applyChange(q, userId, { coin: -price }, 'skip', this.roomId);
      });
    } catch (err) {
      this.log(`skip of ${seat.player.username} refused: ${err instanceof InsufficientCoins ? `${price} coins needed, ${err.balance} held` : messageText(err)}`);
      return;
    } finally {
      seat.busy = false;
    }
    if (this.phase === 'started' && seat.player.currentPaint === at) this.advance(seat);
  }

  private onClear(client: Client): void {
    const seat = this.seatOf(client);
    if (!seat || !this.countMessage(seat) || this.phase !== 'started') return;
    seat.player.painting = new ArraySchema<LineStatus>();
    seat.pointsInPainting = 0;
  }

  // ---- bots

  private botHost(seat: Seat) {
    return {
      currentPair: () => {
        const pair = this.phase === 'started' ? this.pairAt(seat.player) : undefined;
        return pair && { first: pair.firstWord, second: pair.twoWord, firstScore: pair.firstWordScore, secondScore: pair.twoWordScore };
      },
      className: (index: number) => this.services.words.labels[index] ?? '',
      addPoint: (x: number, y: number, isNewLine: boolean) => { if (this.phase === 'started') this.appendPoint(seat, x, y, isNewLine); },
      recognised: (word: number) => { if (this.phase === 'started') this.score(seat, word); },
      skip: () => { if (this.phase === 'started') this.advance(seat); },
      clear: () => {
        seat.player.painting = new ArraySchema<LineStatus>();
        seat.pointsInPainting = 0;
      },
    };
  }

  override onDispose(): void {
    this.botsRunning = false;
    // Fees still held here belong to a match that was never recorded.
    this.services.fees.refund(this.roomId);
    for (const seat of this.humans()) void this.releaseWaitingSeat(Number(seat.user!.id));
  }
}
