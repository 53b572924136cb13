// Operator-editable records kept as JSON in the settings table: the client configuration
// ("config"), the server's economy rules ("economy") and the catalogue version.
import type { Queryable } from './driver.ts';

/** Server-side rules that the client never sees. */
export interface EconomyRules {
  starting_coin: number;
  guest_accounts_per_address_per_day: number;
  code_ttl_minutes: number;
  code_max_attempts: number;
  weekly_prizes: number[];          // coins per place, first place first
  week_length_days: number;
  prize_email: number;
  prize_mobile: number;
}

export async function getSetting<T>(q: Queryable, name: string): Promise<T | undefined> {
  const row = await q.one<{ value: string }>('SELECT value FROM settings WHERE name = ?', [name]);
  return row ? (JSON.parse(row.value) as T) : undefined;
}

export async function putSetting(q: Queryable, name: string, value: unknown): Promise<void> {
  const text = JSON.stringify(value);
  await q.run('INSERT INTO settings (name, value) VALUES (?, ?) ON CONFLICT (name) DO UPDATE SET value = excluded.value', [name, text]);
}

export type ClientConfig = Record<string, unknown> & {
  free_coin_earning: number;
  free_coin_earning_amount: number;
  coin_earning_with_video_time: number;
  coin_earning_with_video_amount: number;
  free_username_modify_chances: number;
  username_modification_fee: number;
  default_pencil_id: number;
  prize_of_inviter: { coin: number; xp: number }[];
  prize_of_invited: { coin: number; xp: number };
};

export async function clientConfig(q: Queryable): Promise<ClientConfig> {
  const c = await getSetting<ClientConfig>(q, 'config');
  if (!c) throw new Error('the database holds no configuration record: run the seed');
  return c;
}

export async function economyRules(q: Queryable): Promise<EconomyRules> {
  const e = await getSetting<EconomyRules>(q, 'economy');
  if (!e) throw new Error('the database holds no economy rules: run the seed');
  return e;
}

/** Bumped by every change of catalogue or content, so readers may cache what they built. */
export async function catalogueVersion(q: Queryable): Promise<number> {
  return (await getSetting<number>(q, 'catalogue_version')) ?? 0;
}

export async function bumpCatalogue(q: Queryable): Promise<void> {
  await putSetting(q, 'catalogue_version', (await catalogueVersion(q)) + 1);
}
