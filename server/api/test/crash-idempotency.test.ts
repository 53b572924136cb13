// A started back end (one process, real database) that dies at a chosen point of a keyed
// purchase, and is started again: the retry under the same key shows the success of one charge.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import { CRASH_EXIT } from '../src/server.ts';
import { exited, freePort, freshDatabaseUrl, startProcess, stopProcess } from './helpers.ts';

const ROOT = fileURLToPath(new URL('../../', import.meta.url));
const KEY = 'crash-test-key-0123456789';

async function call(url: string, method: string, path: string, token?: string, form?: Record<string, string>) {
  const headers: Record<string, string> = { 'Idempotency-Key': KEY };
  if (token) headers.Authorization = `Token ${token}`;
  if (form) headers['Content-Type'] = 'application/x-www-form-urlencoded';
  const res = await fetch(url + path, { method, headers, body: form ? new URLSearchParams(form).toString() : undefined });
  const text = await res.text();
  return { status: res.status, text, body: JSON.parse(text) as Record<string, unknown> };
}

for (const point of ['change', 'commit'] as const) {
  test(`a back end that dies right after a purchase's ${point} charges once and shows the success to the retry`, async () => {
    const fresh = await freshDatabaseUrl();
    const env = { TRAMZO_DATABASE_URL: fresh.url, TRAMZO_API_PORT: String(await freePort()), TRAMZO_API_WORKERS: '1' };
    const start = (extra: Record<string, string>) =>
      startProcess(process.execPath, ['--import', 'tsx', 'api/src/main.ts'], { ...env, ...extra }, /listening on (http:\/\/\S+)/, { cwd: ROOT });
    let api = await start({ TRAMZO_API_CRASH_AFTER: `${point}:/item/buy_item/` });
    try {
      const url = api.match[1];
      const guest = await call(url, 'POST', '/user_management/create_account/');
      const token = String(guest.body.token);
      const buy = () => call(url, 'POST', '/item/buy_item/', token, { item_id: '121' });
      await assert.rejects(buy(), 'the reply never came');
      assert.equal(await exited(api.child), CRASH_EXIT, api.output());
      assert.match(api.output(), /POST \/item\/buy_item\/: .*exiting, as TRAMZO_API_CRASH_AFTER asks/);

      api = await start({});
      const retry = await buy();
      assert.equal(retry.status, 200, retry.text);
      assert.equal(retry.body.status, 'ok');
      assert.equal(retry.body.coin, 500 - 60, 'charged once');
      const rank = await call(url, 'GET', '/user_management/get_user_rank/', token);
      assert.equal(rank.body.coin, 500 - 60);
      assert.equal((await buy()).text, retry.text, 'answered from then on with the stored answer');
    } finally {
      await stopProcess(api.child);
      await fresh.drop();
    }
  });
}
