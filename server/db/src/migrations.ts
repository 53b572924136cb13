// The one set of migrations for both databases. `{{pk}}` becomes each dialect's
// auto-numbered primary key; everything else is SQL that both understand.
import type { Db } from './driver.ts';

interface Migration { id: number; name: string; sql: string }

const MIGRATIONS: Migration[] = [
  {
    id: 1,
    name: 'accounts, economy and catalogue',
    sql: `
CREATE TABLE users (
  id {{pk}},
  username TEXT NOT NULL,
  username_lower TEXT NOT NULL UNIQUE,
  password_hash TEXT,
  is_guest INTEGER NOT NULL DEFAULT 1,
  email TEXT,
  email_lower TEXT UNIQUE,
  mobile TEXT UNIQUE,
  avatar TEXT NOT NULL DEFAULT '',
  avatar_items TEXT NOT NULL DEFAULT '{}',
  gender INTEGER NOT NULL DEFAULT 0,
  education INTEGER NOT NULL DEFAULT 0,
  province INTEGER NOT NULL DEFAULT 0,
  age_range INTEGER NOT NULL DEFAULT 0,
  insta_id TEXT NOT NULL DEFAULT '',
  color TEXT NOT NULL DEFAULT 'EDC000',
  coin BIGINT NOT NULL DEFAULT 0 CHECK (coin >= 0),
  skips INTEGER NOT NULL DEFAULT 0,
  xp BIGINT NOT NULL DEFAULT 0,
  level INTEGER NOT NULL DEFAULT 1,
  score DOUBLE PRECISION NOT NULL DEFAULT 0,
  weekly_score DOUBLE PRECISION NOT NULL DEFAULT 0,
  invitation_code TEXT NOT NULL UNIQUE,
  inviter_id BIGINT REFERENCES users(id),
  free_username_changes INTEGER NOT NULL DEFAULT 0,
  pen_item_id BIGINT,
  signup_address TEXT NOT NULL DEFAULT '',
  last_free_coin_at BIGINT NOT NULL DEFAULT 0,
  last_video_coin_at BIGINT NOT NULL DEFAULT 0,
  created_at BIGINT NOT NULL
);
CREATE INDEX users_score ON users (score);
CREATE INDEX users_weekly_score ON users (weekly_score);
CREATE INDEX users_signup ON users (signup_address, created_at);

CREATE TABLE sessions (
  token_hash TEXT PRIMARY KEY,
  user_id BIGINT NOT NULL REFERENCES users(id),
  created_at BIGINT NOT NULL
);
CREATE INDEX sessions_user ON sessions (user_id);

CREATE TABLE ledger (
  id {{pk}},
  user_id BIGINT NOT NULL REFERENCES users(id),
  coin BIGINT NOT NULL,
  xp BIGINT NOT NULL,
  score DOUBLE PRECISION NOT NULL,
  reason TEXT NOT NULL,
  ref TEXT NOT NULL DEFAULT '',
  at BIGINT NOT NULL
);
CREATE INDEX ledger_user ON ledger (user_id, at);

CREATE TABLE level_road (
  level INTEGER PRIMARY KEY,
  next_xp INTEGER NOT NULL,
  reward_coin INTEGER NOT NULL DEFAULT 0,
  reward_skips INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE settings (
  name TEXT PRIMARY KEY,
  value TEXT NOT NULL
);

CREATE TABLE products (
  id BIGINT PRIMARY KEY,
  kind TEXT NOT NULL,
  group_title TEXT NOT NULL DEFAULT '',
  data TEXT NOT NULL,
  buy_type INTEGER NOT NULL,
  price DOUBLE PRECISION NOT NULL,
  amount INTEGER NOT NULL DEFAULT 0,
  level INTEGER NOT NULL DEFAULT 0,
  max_charge DOUBLE PRECISION NOT NULL DEFAULT 0,
  charge_type INTEGER NOT NULL DEFAULT 0,
  charge_value INTEGER NOT NULL DEFAULT 0,
  sort INTEGER NOT NULL DEFAULT 0,
  active INTEGER NOT NULL DEFAULT 1
);

CREATE TABLE user_items (
  user_id BIGINT NOT NULL REFERENCES users(id),
  product_id BIGINT NOT NULL REFERENCES products(id),
  remaining_charge DOUBLE PRECISION NOT NULL DEFAULT 0,
  PRIMARY KEY (user_id, product_id)
);

CREATE TABLE avatar_parts (
  id BIGINT PRIMARY KEY,
  part TEXT NOT NULL,
  price INTEGER NOT NULL DEFAULT 0,
  image_path TEXT NOT NULL,
  color TEXT NOT NULL DEFAULT ''
);

CREATE TABLE user_avatar_parts (
  user_id BIGINT NOT NULL REFERENCES users(id),
  part_id BIGINT NOT NULL REFERENCES avatar_parts(id),
  PRIMARY KEY (user_id, part_id)
);

CREATE TABLE room_kinds (
  room_id TEXT PRIMARY KEY,
  data TEXT NOT NULL,
  unlock_level INTEGER NOT NULL DEFAULT 0,
  join_game_fee INTEGER NOT NULL DEFAULT 0,
  min_coin_for_join INTEGER NOT NULL DEFAULT 0,
  sort INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE content (
  kind TEXT NOT NULL,
  id BIGINT NOT NULL,
  data TEXT NOT NULL,
  PRIMARY KEY (kind, id)
);

CREATE TABLE admin_messages (
  id {{pk}},
  title TEXT NOT NULL,
  description TEXT NOT NULL,
  image TEXT NOT NULL DEFAULT '',
  buttons TEXT NOT NULL DEFAULT '[]',
  created_at BIGINT NOT NULL,
  active INTEGER NOT NULL DEFAULT 1
);

CREATE TABLE prize_codes (
  code TEXT PRIMARY KEY,
  title TEXT NOT NULL,
  description TEXT NOT NULL,
  coin INTEGER NOT NULL DEFAULT 0,
  xp INTEGER NOT NULL DEFAULT 0,
  expires_at BIGINT
);

CREATE TABLE prize_redemptions (
  code TEXT NOT NULL REFERENCES prize_codes(code),
  user_id BIGINT NOT NULL REFERENCES users(id),
  at BIGINT NOT NULL,
  PRIMARY KEY (code, user_id)
);

CREATE TABLE pending_prizes (
  id {{pk}},
  user_id BIGINT NOT NULL REFERENCES users(id),
  title TEXT NOT NULL,
  description TEXT NOT NULL,
  coin INTEGER NOT NULL DEFAULT 0,
  xp INTEGER NOT NULL DEFAULT 0,
  delivered INTEGER NOT NULL DEFAULT 0,
  created_at BIGINT NOT NULL
);
CREATE INDEX pending_prizes_user ON pending_prizes (user_id, delivered);

CREATE TABLE purchases (
  market TEXT NOT NULL,
  token TEXT NOT NULL,
  user_id BIGINT NOT NULL REFERENCES users(id),
  product_id BIGINT NOT NULL,
  at BIGINT NOT NULL,
  PRIMARY KEY (market, token)
);

CREATE TABLE verification_codes (
  id {{pk}},
  user_id BIGINT REFERENCES users(id),
  purpose TEXT NOT NULL,
  address TEXT NOT NULL,
  code_hash TEXT NOT NULL,
  expires_at BIGINT NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0,
  used INTEGER NOT NULL DEFAULT 0,
  created_at BIGINT NOT NULL
);
CREATE INDEX verification_lookup ON verification_codes (purpose, address, used);

CREATE TABLE outbox (
  id {{pk}},
  channel TEXT NOT NULL,
  address TEXT NOT NULL,
  body TEXT NOT NULL,
  created_at BIGINT NOT NULL
);

CREATE TABLE challenges (
  id {{pk}},
  data TEXT NOT NULL,
  starts_at BIGINT NOT NULL,
  ends_at BIGINT NOT NULL
);

CREATE TABLE challenge_scores (
  challenge_id BIGINT NOT NULL REFERENCES challenges(id),
  user_id BIGINT NOT NULL REFERENCES users(id),
  score DOUBLE PRECISION NOT NULL DEFAULT 0,
  tries INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (challenge_id, user_id)
);

CREATE TABLE weeks (
  id {{pk}},
  starts_at BIGINT NOT NULL,
  ends_at BIGINT NOT NULL,
  closed_at BIGINT
);

CREATE TABLE week_winners (
  week_id BIGINT NOT NULL REFERENCES weeks(id),
  place INTEGER NOT NULL,
  user_id BIGINT NOT NULL REFERENCES users(id),
  score DOUBLE PRECISION NOT NULL,
  coin INTEGER NOT NULL,
  PRIMARY KEY (week_id, place)
);

CREATE TABLE matches (
  id {{pk}},
  room_kind TEXT NOT NULL,
  room_ref TEXT NOT NULL DEFAULT '',
  started_at BIGINT NOT NULL,
  ended_at BIGINT NOT NULL
);

CREATE TABLE match_players (
  match_id BIGINT NOT NULL REFERENCES matches(id),
  user_id BIGINT NOT NULL REFERENCES users(id),
  place INTEGER NOT NULL,
  score DOUBLE PRECISION NOT NULL,
  outcome TEXT NOT NULL CHECK (outcome IN ('win', 'loss', 'draw')),
  coin INTEGER NOT NULL DEFAULT 0,
  xp INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (match_id, user_id)
);
CREATE INDEX match_players_user ON match_players (user_id);

CREATE TABLE behaviour_events (
  id {{pk}},
  user_id BIGINT NOT NULL REFERENCES users(id),
  event_main TEXT NOT NULL,
  event_detail TEXT NOT NULL DEFAULT '',
  client_coin BIGINT,
  at BIGINT NOT NULL
);
`,
  },
  {
    id: 2,
    name: 'index of invited players',
    sql: `CREATE INDEX users_inviter ON users (inviter_id)`,
  },
  {
    id: 3,
    name: 'entry fees held by unfinished matches, and the room processes holding them',
    sql: `
CREATE TABLE room_fees (
  room_ref TEXT NOT NULL,
  user_id BIGINT NOT NULL REFERENCES users(id),
  fee BIGINT NOT NULL,
  process_id TEXT NOT NULL,
  charged_at BIGINT NOT NULL,
  PRIMARY KEY (room_ref, user_id)
);
CREATE TABLE room_processes (
  process_id TEXT PRIMARY KEY,
  host TEXT NOT NULL,
  pid INTEGER NOT NULL,
  beat_at BIGINT NOT NULL
);
`,
  },
  {
    id: 4,
    name: 'first answers of economy requests by idempotency key',
    sql: `
CREATE TABLE idempotent_replies (
  user_id BIGINT NOT NULL REFERENCES users(id),
  request_key TEXT NOT NULL,
  route TEXT NOT NULL,
  status INTEGER NOT NULL,
  content_type TEXT NOT NULL DEFAULT '',
  body TEXT NOT NULL DEFAULT '',
  created_at BIGINT NOT NULL,
  PRIMARY KEY (user_id, request_key)
);
CREATE INDEX idempotent_replies_age ON idempotent_replies (created_at)`,
  },
];

function forDialect(sql: string, dialect: Db['dialect']): string {
  const pk = dialect === 'sqlite' ? 'INTEGER PRIMARY KEY AUTOINCREMENT' : 'BIGSERIAL PRIMARY KEY';
  return sql.replaceAll('{{pk}}', pk);
}

/** Brings the schema up to date; each migration runs in its own transaction. */
export async function migrate(db: Db): Promise<number> {
  await db.exec('CREATE TABLE IF NOT EXISTS schema_migrations (id INTEGER PRIMARY KEY, name TEXT NOT NULL, applied_at BIGINT NOT NULL)');
  const done = new Set((await db.all<{ id: number }>('SELECT id FROM schema_migrations')).map((r) => r.id));
  let applied = 0;
  for (const m of MIGRATIONS) {
    if (done.has(m.id)) continue;
    const statements = forDialect(m.sql, db.dialect).split(';').map((s) => s.trim()).filter(Boolean);
    await db.tx(async (q) => {
      if (q.dialect === 'postgres') await q.one('SELECT pg_advisory_xact_lock(72617)');
      // A second process migrating at the same moment finds the row and stops here.
      const again = await q.one('SELECT id FROM schema_migrations WHERE id = ?', [m.id]);
      if (again) return;
      for (const st of statements) await q.run(st);
      await q.run('INSERT INTO schema_migrations (id, name, applied_at) VALUES (?, ?, ?)', [m.id, m.name, Date.now()]);
      applied++;
    });
  }
  return applied;
}
