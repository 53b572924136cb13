// The operator command: `./tramzo server admin COMMAND [--name value …]`.
import fs from 'node:fs';
import { randomInt } from 'node:crypto';
import {
  addAdminMessage, addChallenge, addPrizeCode, applyChange, closeWeek, contentList, MAX_LEVEL, openReady, putContent, readOutbox, recordMatch, upsertProduct, upsertRoomKind, userById, type Db, type ProductInput, type RoomKind, type UserRow, seedPlayers, wearPen, bumpCatalogue, currentChallenge, recordChallengeTry,
} from '@tramzo/db';
import { loadSettings } from './settings.ts';

const USAGE = `usage: ./tramzo server admin COMMAND [options]
  message --title T --description D [--image PATH] [--button "TEXT|URL|PRIZE_CODE" …]
  prize --code C --title T --description D [--coin N] [--xp N] [--expires ISO-DATE]
  challenge --file CHALLENGE.json [--days N]       a challenge record as in the seed file
  challenge-score (--id N | --username U) --score S a free try of the current challenge with that score
  end-challenge                                     ends the current challenge now
  product --file PRODUCT.json                       adds or replaces a product (seed format)
  room --file ROOM.json                             adds or replaces a room kind (seed format)
  version --current V [--minimum V]                 the newest app version; older than the minimum must update
  player (--id N | --username U) [--level N] [--coins N] [--xp N] [--score N] [--weekly-score N]
                                                    sets a player's level, coins, experience and scores
  pen (--id N | --username U) --wear N              wears the pen in use by N, as strokes in matches do
  outbox [--address A] [--limit N]                  codes sent by e-mail and SMS, newest first
  close-week                                        closes the weekly league and pays its prizes
  record (--id N | --username U) [--score N] [--wins N] [--losses N] [--draws N] [--challenge-first GAME …]
                                                    adds to a player's score and records finished matches and
                                                    won challenges of mini-game kinds
  crowd --count N --score N [--name PREFIX] [--level N] [--avatar PATH …]
                                                    adds N players PREFIX1…PREFIXN with that score, taking the
                                                    avatars in turn (a league to rank within)
  seed-players [--file PLAYERS.json]                a league of players and past winners, once`;

function parse(args: string[]): Map<string, string[]> {
  const out = new Map<string, string[]>();
  for (let i = 0; i < args.length; i++) {
    const a = args[i];
    if (!a.startsWith('--')) throw new Error(`unexpected argument "${a}"`);
    const value = args[i + 1];
    if (value === undefined || value.startsWith('--')) throw new Error(`option ${a} needs a value`);
    out.set(a.slice(2), [...(out.get(a.slice(2)) ?? []), value]);
    i++;
  }
  return out;
}

function need(o: Map<string, string[]>, name: string): string {
  const v = o.get(name)?.[0];
  if (v === undefined) throw new Error(`missing --${name}`);
  return v;
}

const VERSION = /^\d+(\.\d+){0,3}$/;

async function findPlayer(db: Db, o: Map<string, string[]>): Promise<UserRow> {
  const id = o.get('id')?.[0], name = o.get('username')?.[0];
  if ((id === undefined) === (name === undefined)) throw new Error('name the player with either --id or --username');
  const user = id !== undefined
    ? (/^\d+$/.test(id) ? await userById(db, Number(id)) : undefined)
    : await db.one<UserRow>('SELECT * FROM users WHERE username_lower = ?', [name!.toLowerCase()]);
  if (!user) throw new Error(`no player ${id !== undefined ? `with id ${id}` : `named "${name}"`}`);
  return user;
}

function whole(o: Map<string, string[]>, name: string, fallback: number): number {
  const v = o.get(name)?.[0];
  if (v === undefined) return fallback;
  if (!/^-?\d+$/.test(v)) throw new Error(`--${name} must be a whole number`);
  return Number(v);
}

export async function runAdmin(db: Db, command: string, args: string[], print: (line: string) => void): Promise<void> {
  const o = parse(args);
  switch (command) {
    case 'message': {
      const buttons = (o.get('button') ?? []).map((b) => {
        const [text, url = '', prize_code = ''] = b.split('|');
        return { text, url, prize_code };
      });
      const id = await db.tx((q) => addAdminMessage(q, { title: need(o, 'title'), description: need(o, 'description'), image: o.get('image')?.[0], buttons }));
      print(`message ${id} added`);
      return;
    }
    case 'prize': {
      const expires = o.get('expires')?.[0];
      const at = expires ? Date.parse(expires) : null;
      if (expires && Number.isNaN(at)) throw new Error('--expires must be a date');
      await db.tx((q) => addPrizeCode(q, { code: need(o, 'code'), title: need(o, 'title'), description: need(o, 'description'),
        coin: whole(o, 'coin', 0), xp: whole(o, 'xp', 0), expires_at: at }));
      print(`prize code ${need(o, 'code')} added`);
      return;
    }
    case 'challenge': {
      const data = JSON.parse(fs.readFileSync(need(o, 'file'), 'utf8')) as Record<string, unknown> & { days?: number };
      const { days = 7, ...rest } = data;
      const id = await db.tx((q) => addChallenge(q, rest, whole(o, 'days', days)));
      print(`challenge ${id} started`);
      return;
    }
    case 'challenge-score': {
      const user = await findPlayer(db, o);
      const raw = need(o, 'score');
      if (!/^\d+(\.\d+)?$/.test(raw)) throw new Error('--score must be a number that is not negative');
      const ch = await currentChallenge(db);
      if (!ch) throw new Error('no challenge is running');
      const r = await db.tx((q) => recordChallengeTry(q, Number(ch.id), user.id, Number(raw), Number.POSITIVE_INFINITY, 0));
      print(`player ${user.id} (${user.username}): best ${r.best} after ${r.tries} tries of challenge ${ch.id}`);
      return;
    }
    case 'end-challenge': {
      const ch = await currentChallenge(db);
      if (!ch) throw new Error('no challenge is running');
      await db.tx(async (q) => {
        await q.run('UPDATE challenges SET ends_at = ? WHERE id = ?', [Date.now(), ch.id]);
        await bumpCatalogue(q);
      });
      print(`challenge ${ch.id} ended`);
      return;
    }
    case 'product': {
      const p = JSON.parse(fs.readFileSync(need(o, 'file'), 'utf8')) as ProductInput;
      if (!Number.isInteger(p.id) || !p.kind || !p.title) throw new Error('a product needs id, kind and title');
      await db.tx((q) => upsertProduct(q, p));
      print(`product ${p.id} saved`);
      return;
    }
    case 'room': {
      const r = JSON.parse(fs.readFileSync(need(o, 'file'), 'utf8')) as RoomKind;
      if (!r.room_id || !r.rules) throw new Error('a room kind needs room_id and rules');
      await db.tx((q) => upsertRoomKind(q, r));
      print(`room kind ${r.room_id} saved`);
      return;
    }
    case 'version': {
      const current = need(o, 'current');
      const minimum = o.get('minimum')?.[0];
      for (const v of [current, minimum]) if (v !== undefined && !VERSION.test(v)) throw new Error(`"${v}" is not a version such as 1.2.0`);
      const versions = await contentList<Record<string, unknown> & { id: number }>(db, 'version');
      const last = versions[versions.length - 1] ?? { id: 1, description: '', app_link: '', app_link2: '', mandatory: false };
      const record = { ...last, version_number: current, ...(minimum !== undefined ? { minimum_version: minimum } : {}) };
      await db.tx((q) => putContent(q, 'version', Number(last.id), record));
      print(`version ${current}${minimum !== undefined ? `, minimum ${minimum}` : ''}`);
      return;
    }
    case 'player': {
      const user = await findPlayer(db, o);
      const level = whole(o, 'level', Number(user.level));
      if (level < 1 || level > MAX_LEVEL) throw new Error(`--level must be between 1 and ${MAX_LEVEL}`);
      const coins = whole(o, 'coins', Number(user.coin));
      const xp = whole(o, 'xp', Number(user.xp));
      if (coins < 0 || xp < 0) throw new Error('--coins and --xp must not be negative');
      const score = o.has('score') ? whole(o, 'score', 0) : undefined;
      const weeklyScore = o.has('weekly-score') ? whole(o, 'weekly-score', 0) : undefined;
      if ((score ?? 0) < 0 || (weeklyScore ?? 0) < 0) throw new Error('--score and --weekly-score must not be negative');
      await db.tx(async (q) => {
        // Through the ledger, so that the change is accounted like every other.
        await applyChange(q, user.id, { coin: coins - Number(user.coin), xp: xp - Number(user.xp) }, 'operator');
        await q.run('UPDATE users SET level = ? WHERE id = ?', [level, user.id]);
        // Scores place the player on the boards; they are standings, not currency.
        if (score !== undefined) await q.run('UPDATE users SET score = ? WHERE id = ?', [score, user.id]);
        if (weeklyScore !== undefined) await q.run('UPDATE users SET weekly_score = ? WHERE id = ?', [weeklyScore, user.id]);
      });
      print(`player ${user.id} (${user.username}): level ${level}, ${coins} coins, ${xp} xp`);
      return;
    }
    case 'pen': {
      const user = await findPlayer(db, o);
      const amount = whole(o, 'wear', NaN);
      if (!(amount > 0)) throw new Error('--wear must be a whole number above 0');
      const left = await db.tx((q) => wearPen(q, user.id, amount));
      print(`player ${user.id} (${user.username}): pen charge ${Number.isFinite(left) ? left : 'unlimited'}`);
      return;
    }
    case 'outbox': {
      for (const line of await readOutbox(db, o.get('address')?.[0], whole(o, 'limit', 20)))
        print(`${new Date(Number(line.created_at)).toISOString()} ${line.channel} ${line.address} ${line.body}`);
      return;
    }
    case 'close-week': {
      const r = await closeWeek(db);
      if (!r) { print('the week was closed by another process at the same moment'); return; }
      print(`week ${r.weekId} closed; ${r.winners.length} prizes paid`);
      for (const w of r.winners) print(`  place ${w.place}: user ${w.userId}, score ${w.score}, ${w.coin} coins`);
      return;
    }
    case 'record': {
      const user = await findPlayer(db, o);
      const score = whole(o, 'score', 0);
      const outcomes = { win: whole(o, 'wins', 0), loss: whole(o, 'losses', 0), draw: whole(o, 'draws', 0) };
      if (Object.values(outcomes).some((n) => n < 0)) throw new Error('--wins, --losses and --draws must not be negative');
      if (score !== 0) await db.tx((q) => applyChange(q, user.id, { score }, 'operator'));
      // Each one an ended challenge of that mini-game kind that the player won.
      for (const kind of o.get('challenge-first') ?? []) {
        if (!/^\d+$/.test(kind)) throw new Error('--challenge-first must be a mini-game id');
        await db.tx(async (q) => {
          const id = await addChallenge(q, { type: 1, game: Number(kind), name: '' }, 0);
          const ended = Date.now() - 1000;
          await q.run('UPDATE challenges SET starts_at = ?, ends_at = ? WHERE id = ?', [ended - 86_400_000, ended, id]);
          await q.run('INSERT INTO challenge_scores (challenge_id, user_id, score, tries) VALUES (?, ?, ?, 1)', [id, user.id, 1]);
        });
      }
      const now = Date.now();
      for (const [outcome, n] of Object.entries(outcomes) as ['win' | 'loss' | 'draw', number][])
        for (let i = 0; i < n; i++)
          await recordMatch(db, { roomKind: 'operator', startedAt: now, endedAt: now,
            players: [{ userId: user.id, place: outcome === 'loss' ? 2 : 1, score: 0, outcome, coin: 0, xp: 0 }] });
      print(`player ${user.id} (${user.username}): score ${score >= 0 ? '+' : ''}${score}, ${outcomes.win} wins, ${outcomes.loss} losses, ${outcomes.draw} draws`);
      return;
    }
    case 'crowd': {
      const count = whole(o, 'count', 0), score = whole(o, 'score', 0), level = whole(o, 'level', 1);
      if (count < 1 || count > 100_000) throw new Error('--count must be between 1 and 100000');
      if (level < 1 || level > MAX_LEVEL) throw new Error(`--level must be between 1 and ${MAX_LEVEL}`);
      const prefix = o.get('name')?.[0] ?? `crowd${randomInt(1e8, 1e9)}_`;
      const avatars = o.get('avatar') ?? [''];
      await db.tx(async (q) => {
        for (let i = 1; i <= count; i++) {
          const name = `${prefix}${i}`;
          await q.run('INSERT INTO users (username, username_lower, invitation_code, score, weekly_score, avatar, level, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)',
            [name, name.toLowerCase(), `crowd:${name.toLowerCase()}`, score, score, avatars[(i - 1) % avatars.length], level, Date.now()]);
        }
      });
      print(`${count} players with score ${score}`);
      return;
    }
    case 'seed-players': {
      const file = o.get('file')?.[0];
      const added = await seedPlayers(db, file);
      print(added ? `${added} players seeded` : 'the players were seeded before');
      return;
    }
    default:
      throw new Error(`unknown command "${command}"\n${USAGE}`);
  }
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [command, ...rest] = process.argv.slice(2);
  if (!command || command === 'help' || command === '--help') {
    console.log(USAGE);
    process.exit(command ? 0 : 2);
  }
  const db = await openReady(loadSettings().databaseUrl);
  try {
    await runAdmin(db, command, rest, (l) => console.log(l));
  } catch (err) {
    console.error(`admin: ${(err as Error).message}`);
    process.exitCode = 1;
  } finally {
    await db.close();
  }
}
