// The shared data layer of the back end and the room server.
export * from './driver.ts';
export * from './migrations.ts';
export * from './security.ts';
export * from './settings.ts';
export * from './economy.ts';
export * from './accounts.ts';
export * from './verification.ts';
export * from './catalogue.ts';
export * from './matches.ts';
export * from './roomFees.ts';
export * from './rankings.ts';
export * from './miniGames.ts';
export * from './players.ts';

import { openDatabase, type Db } from './driver.ts';
import { migrate } from './migrations.ts';
import { seedIfEmpty } from './catalogue.ts';

/** Opens, migrates and (when empty) seeds the database a URL names. */
export async function openReady(url: string, seedFile?: string): Promise<Db> {
  const db = openDatabase(url);
  await migrate(db);
  await seedIfEmpty(db, seedFile);
  return db;
}
