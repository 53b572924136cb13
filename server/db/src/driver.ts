// One small query interface over SQLite (better-sqlite3) and PostgreSQL (pg).
// SQL is written once with `?` placeholders; the PostgreSQL driver numbers them.
import { AsyncLocalStorage } from 'node:async_hooks';
import Database from 'better-sqlite3';
import pg from 'pg';
import fs from 'node:fs';
import path from 'node:path';

export type SqlValue = string | number | null;
export type Row = Record<string, unknown>;

export interface Queryable {
  readonly dialect: 'sqlite' | 'postgres';
  all<T = Row>(sql: string, params?: SqlValue[]): Promise<T[]>;
  one<T = Row>(sql: string, params?: SqlValue[]): Promise<T | undefined>;
  /** Runs a statement; returns the number of rows it changed. */
  run(sql: string, params?: SqlValue[]): Promise<number>;
}

export interface Db extends Queryable {
  /**
   * Runs fn inside one transaction; it commits when fn resolves and rolls back when it throws.
   * Called (directly or not) from inside another transaction's fn, it is a savepoint of that
   * one, and so is every statement on this Db from there: a route can run whole inside one
   * transaction while the code it calls opens its own.
   */
  tx<T>(fn: (q: Queryable) => Promise<T>): Promise<T>;
  /** Whether the caller runs inside a transaction of this Db. */
  inTransaction(): boolean;
  /** Runs a script of several statements (migrations). */
  exec(script: string): Promise<void>;
  close(): Promise<void>;
}

/** The transaction the current asynchronous call chain runs in; closed once it has ended. */
interface Scope { q: Queryable; open: boolean; savepoints: number }

class Ambient {
  private readonly storage = new AsyncLocalStorage<Scope>();
  current(): Scope | undefined {
    const scope = this.storage.getStore();
    return scope?.open ? scope : undefined;
  }
  async run<T>(q: Queryable, fn: (q: Queryable) => Promise<T>): Promise<T> {
    const scope: Scope = { q, open: true, savepoints: 0 };
    try {
      return await this.storage.run(scope, () => fn(q));
    } finally {
      scope.open = false;
    }
  }
  /** A nested transaction: a savepoint that is undone alone when fn throws. */
  async nested<T>(scope: Scope, fn: (q: Queryable) => Promise<T>): Promise<T> {
    const name = `nested_${++scope.savepoints}`;
    await scope.q.run(`SAVEPOINT ${name}`);
    try {
      const value = await fn(scope.q);
      await scope.q.run(`RELEASE SAVEPOINT ${name}`);
      return value;
    } catch (err) {
      await scope.q.run(`ROLLBACK TO SAVEPOINT ${name}`);
      await scope.q.run(`RELEASE SAVEPOINT ${name}`);
      throw err;
    }
  }
}

/** Turns `?` placeholders into `$1, $2, …` (our SQL never holds a literal question mark). */
export function numberPlaceholders(sql: string): string {
  let n = 0;
  return sql.replace(/\?/g, () => `$${++n}`);
}

class SqliteQueryable implements Queryable {
  readonly dialect = 'sqlite' as const;
  constructor(
    protected readonly conn: Database.Database,
    protected readonly cache = new Map<string, Database.Statement>(),
  ) {}

  protected statement(sql: string): Database.Statement {
    let st = this.cache.get(sql);
    if (!st) {
      st = this.conn.prepare(sql);
      this.cache.set(sql, st);
    }
    return st;
  }
  async all<T>(sql: string, params: SqlValue[] = []): Promise<T[]> {
    return this.statement(sql).all(...params) as T[];
  }
  async one<T>(sql: string, params: SqlValue[] = []): Promise<T | undefined> {
    const st = this.statement(sql);
    return (st.reader ? st.get(...params) : (st.run(...params), undefined)) as T | undefined;
  }
  async run(sql: string, params: SqlValue[] = []): Promise<number> {
    const st = this.statement(sql);
    if (st.reader) {
      st.all(...params);
      return 0;
    }
    return st.run(...params).changes;
  }
}

/**
 * SQLite: one connection per process. Our transactions are asynchronous, so they are
 * serialised by a queue and statements outside a transaction wait until none is open;
 * otherwise another request's statement could land inside (and be rolled back with) it.
 */
class SqliteDb extends SqliteQueryable implements Db {
  private queue: Promise<unknown> = Promise.resolve();
  private open = 0;
  private readonly ambient = new Ambient();

  constructor(file: string) {
    if (file !== ':memory:') fs.mkdirSync(path.dirname(file), { recursive: true });
    const conn = new Database(file);
    conn.pragma('journal_mode = WAL');
    conn.pragma('synchronous = NORMAL');
    conn.pragma('foreign_keys = ON');
    conn.pragma('busy_timeout = 5000');
    super(conn);
  }

  private async idle(): Promise<void> {
    while (this.open > 0) await this.queue.catch(() => undefined);
  }
  override async all<T>(sql: string, params: SqlValue[] = []): Promise<T[]> {
    const scope = this.ambient.current();
    if (scope) return scope.q.all<T>(sql, params);
    if (this.open > 0) await this.idle();
    return super.all<T>(sql, params);
  }
  override async one<T>(sql: string, params: SqlValue[] = []): Promise<T | undefined> {
    const scope = this.ambient.current();
    if (scope) return scope.q.one<T>(sql, params);
    if (this.open > 0) await this.idle();
    return super.one<T>(sql, params);
  }
  override async run(sql: string, params: SqlValue[] = []): Promise<number> {
    const scope = this.ambient.current();
    if (scope) return scope.q.run(sql, params);
    if (this.open > 0) await this.idle();
    return super.run(sql, params);
  }
  inTransaction(): boolean {
    return this.ambient.current() !== undefined;
  }

  tx<T>(fn: (q: Queryable) => Promise<T>): Promise<T> {
    const scope = this.ambient.current();
    if (scope) return this.ambient.nested(scope, fn);
    this.open++;
    const inner = new SqliteQueryable(this.conn, this.cache);
    const result = this.queue.catch(() => undefined).then(async () => {
      // IMMEDIATE takes the write lock at once, so a second process (the room server)
      // waits on busy_timeout instead of failing half-way through.
      this.conn.exec('BEGIN IMMEDIATE');
      try {
        const value = await this.ambient.run(inner, fn);
        this.conn.exec('COMMIT');
        return value;
      } catch (err) {
        if (this.conn.inTransaction) this.conn.exec('ROLLBACK');
        throw err;
      }
    });
    this.queue = result.finally(() => { this.open--; }).catch(() => undefined);
    return result;
  }
  async exec(script: string): Promise<void> {
    await this.idle();
    this.conn.exec(script);
  }
  async close(): Promise<void> {
    await this.idle();
    this.conn.close();
  }
}

// BIGINT and COUNT(*) arrive as text from pg; our values fit a double exactly.
pg.types.setTypeParser(20, (v) => Number(v));
pg.types.setTypeParser(1700, (v) => Number(v));

class PgQueryable implements Queryable {
  readonly dialect = 'postgres' as const;
  constructor(protected readonly client: pg.Pool | pg.PoolClient) {}
  async all<T>(sql: string, params: SqlValue[] = []): Promise<T[]> {
    const r = await this.client.query({ text: numberPlaceholders(sql), values: params });
    return r.rows as T[];
  }
  async one<T>(sql: string, params: SqlValue[] = []): Promise<T | undefined> {
    return (await this.all<T>(sql, params))[0];
  }
  async run(sql: string, params: SqlValue[] = []): Promise<number> {
    const r = await this.client.query({ text: numberPlaceholders(sql), values: params });
    return r.rowCount ?? 0;
  }
}

class PgDb extends PgQueryable implements Db {
  private readonly ambient = new Ambient();
  constructor(private readonly pool: pg.Pool) { super(pool); }
  override async all<T>(sql: string, params: SqlValue[] = []): Promise<T[]> {
    const scope = this.ambient.current();
    return scope ? scope.q.all<T>(sql, params) : super.all<T>(sql, params);
  }
  override async run(sql: string, params: SqlValue[] = []): Promise<number> {
    const scope = this.ambient.current();
    return scope ? scope.q.run(sql, params) : super.run(sql, params);
  }
  inTransaction(): boolean {
    return this.ambient.current() !== undefined;
  }
  async tx<T>(fn: (q: Queryable) => Promise<T>): Promise<T> {
    const scope = this.ambient.current();
    if (scope) return this.ambient.nested(scope, fn);
    const client = await this.pool.connect();
    try {
      await client.query('BEGIN');
      const value = await this.ambient.run(new PgQueryable(client), fn);
      await client.query('COMMIT');
      return value;
    } catch (err) {
      await client.query('ROLLBACK').catch(() => undefined);
      throw err;
    } finally {
      client.release();
    }
  }
  async exec(script: string): Promise<void> {
    await this.pool.query(script);
  }
  async close(): Promise<void> {
    await this.pool.end();
  }
}

/**
 * Opens the database a URL names: "postgres://…" or "postgresql://…" for PostgreSQL,
 * "sqlite:PATH", a plain file path or ":memory:" for SQLite.
 */
export function openDatabase(url: string): Db {
  if (/^postgres(ql)?:\/\//.test(url)) {
    const pool = new pg.Pool({ connectionString: url, max: 10 });
    pool.on('error', () => undefined); // an idle client dropped by the server; the next query reconnects
    return new PgDb(pool);
  }
  const file = url.startsWith('sqlite:') ? url.slice('sqlite:'.length) : url;
  return new SqliteDb(file);
}
