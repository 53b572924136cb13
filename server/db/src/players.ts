// A league of seeded players (with past weeks' winners), so that a new local back end shows
// full boards and a history. They have no password and no session: nobody can sign in as one.
import fs from 'node:fs';
import { fileURLToPath } from 'node:url';
import type { Db } from './driver.ts';

export const DEFAULT_PLAYERS = fileURLToPath(new URL('../seed/players.json', import.meta.url));
const SEEDED = 'seed';
const DAY = 86_400_000;

export interface SeedPlayer {
  username: string; avatar: string; avatar_items: Record<string, number | string>; color: string;
  level: number; score: number; weekly_score: number;
}
export interface SeedWeek { weeks_ago: number; winners: { username: string; score: number; coin: number }[] }
export interface PlayersSeed { players: SeedPlayer[]; past_weeks: SeedWeek[] }

/**
 * Adds the file's players and past weeks once; a database that already holds seeded players,
 * or real players under a seeded name, keeps them. Returns how many players were added.
 */
export async function seedPlayers(db: Db, file = DEFAULT_PLAYERS, now = Date.now()): Promise<number> {
  const seed = JSON.parse(fs.readFileSync(file, 'utf8')) as PlayersSeed;
  return db.tx(async (q) => {
    if (await q.one('SELECT id FROM users WHERE signup_address = ? LIMIT 1', [SEEDED])) return 0;
    const ids = new Map<string, number>();
    for (const [i, p] of seed.players.entries()) {
      const row = await q.one<{ id: number }>(
        `INSERT INTO users (username, username_lower, is_guest, avatar, avatar_items, color, level, score, weekly_score,
                            invitation_code, signup_address, created_at)
         VALUES (?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (username_lower) DO NOTHING RETURNING id`,
        // Seeded codes carry 0 and 1, which generated codes never use.
        [p.username, p.username.toLowerCase(), p.avatar, JSON.stringify(p.avatar_items), p.color, p.level, p.score,
          p.weekly_score, `SEED${String(i).padStart(3, '0')}`, SEEDED, now]);
      if (row) ids.set(p.username, Number(row.id));
    }
    for (const w of [...seed.past_weeks].sort((a, b) => b.weeks_ago - a.weeks_ago)) {
      const end = now - (w.weeks_ago - 1) * 7 * DAY;
      const week = await q.one<{ id: number }>('INSERT INTO weeks (starts_at, ends_at, closed_at) VALUES (?, ?, ?) RETURNING id',
        [end - 7 * DAY, end, end]);
      for (const [place, winner] of w.winners.entries()) {
        const id = ids.get(winner.username);
        if (id === undefined) continue;
        await q.run('INSERT INTO week_winners (week_id, place, user_id, score, coin) VALUES (?, ?, ?, ?, ?)',
          [week!.id, place + 1, id, winner.score, winner.coin]);
      }
    }
    return ids.size;
  });
}
