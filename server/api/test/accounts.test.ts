import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { putSetting, economyRules } from '@tramzo/db';
import { TestServer } from './helpers.ts';

let s: TestServer;
before(async () => { s = await TestServer.start(); });
after(async () => { await s.stop(); });

test('guest sign-up gives a readable name, a 160-bit token, starting coins and the default pen', async () => {
  const g = await s.guest();
  assert.match(g.body.username, /^guest\d{5}/);
  assert.match(g.token, /^[0-9a-f]{40}$/);
  assert.equal(g.body.isguest, true);
  assert.equal(g.body.coin, 500);
  assert.equal(g.body.pen.item, 301);
  const stored = await s.db.one<{ token_hash: string }>('SELECT token_hash FROM sessions WHERE user_id = ?', [g.id]);
  assert.notEqual(stored!.token_hash, g.token, 'tokens are stored hashed');
  const me = await s.get('/user_management/get_user_rank/', g.token);
  assert.equal(me.status, 200);
  assert.equal(me.body.id, g.id);
});

test('the per-address account limit answers 400', async () => {
  const rules = await economyRules(s.db);
  const made = Number((await s.db.one<{ n: number }>("SELECT COUNT(*) AS n FROM users WHERE signup_address = '127.0.0.1'"))!.n);
  await putSetting(s.db, 'economy', { ...rules, guest_accounts_per_address_per_day: made + 1 });
  try {
    assert.equal((await s.post('/user_management/create_account/', {})).status, 200);
    const refused = await s.post('/user_management/create_account/', {});
    assert.equal(refused.status, 400);
    assert.equal(refused.body.status, 'error');
    assert.match(refused.body.description, /حساب/);
  } finally {
    await putSetting(s.db, 'economy', rules);
  }
});

test('a missing or unknown token answers 401', async () => {
  for (const token of [undefined, '', 'f'.repeat(40)]) {
    const r = await s.get('/app/v2/initial/?app_version=1.0', token);
    assert.equal(r.status, 401, String(token));
    assert.ok(r.body.description);
  }
});

test('password set, change (401 on a wrong current one) and login by name, e-mail and mobile', async () => {
  const g = await s.guest();
  assert.equal((await s.put('/user_management/set_password/', { new_password: 'short' }, g.token)).status, 400);
  const set = await s.put('/user_management/set_password/', { new_password: 'first-secret' }, g.token);
  assert.equal(set.status, 200);
  assert.equal(set.body.isguest, false);
  assert.equal((await s.put('/user_management/set_password/', { new_password: 'second-secret', current_password: 'wrong-one' }, g.token)).status, 401);
  assert.equal((await s.put('/user_management/set_password/', { new_password: 'second-secret' }, g.token)).status, 401);
  assert.equal((await s.put('/user_management/set_password/', { new_password: 'second-secret', current_password: 'first-secret' }, g.token)).status, 200);

  await s.post('/user_management/email/send/', { email: 'Sara.K@example.com', validation_type: 0 }, g.token);
  assert.equal((await s.post('/user_management/code/verify/', { code: await s.lastCode('sara.k@example.com'), email: 'Sara.K@example.com' }, g.token)).status, 200);
  await s.post('/user_management/sms/send/', { mobile: '+989121234567', validation_type: 0 }, g.token);
  assert.equal((await s.post('/user_management/code/verify/', { code: Number(await s.lastCode('09121234567')), mobile: '09121234567' }, g.token)).status, 200);

  const other = await s.guest();
  const cases: [string, string, number][] = [
    [g.body.username.toUpperCase(), 'second-secret', 200],
    ['SARA.K@EXAMPLE.COM', 'second-secret', 200],
    ['00989121234567', 'second-secret', 200],
    [g.body.username, 'first-secret', 400],
    ['nobody-here', 'second-secret', 404],
    [other.body.username, 'whatever1', 403],
  ];
  for (const [identifier, password, status] of cases) {
    const r = await s.put('/user_management/login/', { identifier, password }, other.token);
    assert.equal(r.status, status, identifier);
    if (status === 200) {
      assert.equal(r.body.id, g.id);
      assert.match(r.body.token, /^[0-9a-f]{40}$/);
      assert.equal((await s.get('/user_management/get_user_rank/', r.body.token)).body.id, g.id);
    } else {
      assert.ok(r.body.description, identifier);
    }
  }
});

test('user-name rules, uniqueness without regard to case, one free change then the fee', async () => {
  const a = await s.guest();
  const b = await s.guest();
  await s.put('/user_management/set_username/', { new_username: 'NeginArt' }, a.token);
  const cases: [string, number][] = [
    ['ab', 400], ['x'.repeat(21), 400], ['abc123456', 400], ['neginart', 400], ['NEGINART', 400],
  ];
  for (const [name, status] of cases) assert.equal((await s.put('/user_management/set_username/', { new_username: name }, b.token)).status, status, name);
  const coins = await s.coins(b.id);
  const free = await s.put('/user_management/set_username/', { new_username: 'نقاش۱۲345' }, b.token);
  assert.equal(free.status, 200);
  assert.equal(free.body.username, 'نقاش۱۲345');
  assert.equal(free.body.free_username_modify_chances, 0);
  assert.equal(await s.coins(b.id), coins);
  const paid = await s.put('/user_management/set_username/', { new_username: 'Painter_B' }, b.token);
  assert.equal(paid.status, 200);
  assert.equal(await s.coins(b.id), coins - 200);
  await s.db.run('UPDATE users SET coin = 10 WHERE id = ?', [b.id]);
  const poor = await s.put('/user_management/set_username/', { new_username: 'Painter_C' }, b.token);
  assert.equal(poor.status, 400);
  assert.equal(poor.body.coin, 10);
});

test('e-mail and mobile codes: taken addresses, wrong and expired codes, the prize paid once', async () => {
  const a = await s.guest();
  const b = await s.guest();
  const bad = [['email', { email: 'not-an-address', validation_type: 0 }], ['sms', { mobile: '12345', validation_type: 0 }]] as const;
  for (const [kind, form] of bad) assert.equal((await s.post(`/user_management/${kind}/send/`, form, a.token)).status, 400, kind);
  await s.post('/user_management/email/send/', { email: 'ali@example.ir', validation_type: 0 }, a.token);
  const code = await s.lastCode('ali@example.ir');
  const wrong = String((Number(code) + 1) % 1_000_000).padStart(6, '0');
  assert.equal((await s.post('/user_management/code/verify/', { code: wrong, email: 'ali@example.ir' }, a.token)).status, 400);
  assert.equal((await s.post('/user_management/code/verify/', { code, email: 'ali@example.ir' }, b.token)).status, 400, "another player's code");
  const coins = await s.coins(a.id);
  const okReply = await s.post('/user_management/code/verify/', { code, email: 'ali@example.ir' }, a.token);
  assert.equal(okReply.status, 200);
  assert.equal(okReply.body.email, 'ali@example.ir');
  assert.equal(await s.coins(a.id), coins + 100);
  assert.equal((await s.post('/user_management/code/verify/', { code, email: 'ali@example.ir' }, a.token)).status, 400, 'a code works once');
  assert.equal((await s.post('/user_management/email/send/', { email: 'ALI@example.ir', validation_type: 0 }, b.token)).status, 400, 'taken');

  await s.post('/user_management/sms/send/', { mobile: '09351112233', validation_type: 0 }, b.token);
  const late = await s.lastCode('09351112233');
  await s.db.run("UPDATE verification_codes SET expires_at = 0 WHERE address = '09351112233'");
  assert.equal((await s.post('/user_management/code/verify/', { code: late, mobile: '09351112233' }, b.token)).status, 400, 'expired');
});

test('password recovery by code', async () => {
  const g = await s.guest();
  await s.post('/user_management/email/send/', { email: 'reza@example.com', validation_type: 0 }, g.token);
  await s.post('/user_management/code/verify/', { code: await s.lastCode('reza@example.com'), email: 'reza@example.com' }, g.token);
  assert.equal((await s.put('/user_management/forget_password_send_code/', { identifier: 'nobody@example.com' })).status, 400);
  const sent = await s.put('/user_management/forget_password_send_code/', { identifier: 'reza@example.com' });
  assert.equal(sent.status, 200);
  assert.ok(sent.body.description);
  const code = await s.lastCode('reza@example.com');
  assert.equal((await s.put('/user_management/forget_password_change/', { code: '000000' === code ? '111111' : '000000', identifier: 'reza@example.com', password: 'brand-new-pass' })).status, 400);
  const changed = await s.put('/user_management/forget_password_change/', { code, identifier: 'reza@example.com', password: 'brand-new-pass' });
  assert.equal(changed.status, 200);
  assert.equal(changed.body.isguest, false);
  assert.equal((await s.put('/user_management/login/', { identifier: 'reza@example.com', password: 'brand-new-pass' })).status, 200);
});

test('inviter codes reward both players once', async () => {
  const inviter = await s.guest();
  const a = await s.guest();
  const [ci, ca] = [await s.coins(inviter.id), await s.coins(a.id)];
  assert.equal((await s.post('/api/set_inviter/', { code: 'NOSUCH1' }, a.token)).status, 400);
  assert.equal((await s.post('/api/set_inviter/', { code: a.body.invitation_code }, a.token)).status, 400, 'own code');
  const r = await s.post('/api/set_inviter/', { code: inviter.body.invitation_code.toLowerCase() }, a.token);
  assert.equal(r.status, 200);
  assert.equal(r.body.username, inviter.body.username);
  assert.equal(await s.coins(a.id), ca + 150);
  assert.equal(await s.coins(inviter.id), ci + 200);
  assert.equal((await s.post('/api/set_inviter/', { code: inviter.body.invitation_code }, a.token)).status, 400, 'only once');
  assert.equal((await s.get('/user_management/get_user_rank/', a.token)).body.inviter, inviter.body.username);
});

test('profile answers are stored', async () => {
  const g = await s.guest();
  const r = await s.put('/user_management/change_user_info_old/', { gender: 1, education: 3, province: 7, age_range: 2 }, g.token);
  assert.equal(r.status, 200);
  assert.deepEqual([r.body.gender, r.body.education, r.body.province, r.body.age_range], [1, 3, 7, 2]);
  assert.equal((await s.put('/user_management/change_user_info_old/', { gender: 'x', education: 3, province: 7, age_range: 2 }, g.token)).status, 400);
  assert.equal((await s.post('/user_management/change_user_info/', { insta_id: 'negin.art' }, g.token)).status, 200);
  assert.equal((await s.post('/user_management/change_user_info/', { insta_id: 'bad name!' }, g.token)).status, 400);
  assert.equal((await s.post('/user_management/change_user_info/', { age_range: 4 }, g.token)).status, 200);
  const row = await s.db.one<{ insta_id: string; age_range: number }>('SELECT insta_id, age_range FROM users WHERE id = ?', [g.id]);
  assert.deepEqual([row!.insta_id, Number(row!.age_range)], ['negin.art', 4]);
});

test('the sign-up quota setting replaces the database rule for that back end', async () => {
  // [rule in the database, quota setting, answers to successive sign-ups from one address]
  const cases: [number, number, number[]][] = [[1, 3, [200, 200, 200, 400]], [20, 1, [200, 400]], [2, 0, [400]]];
  for (const [rule, quota, want] of cases) {
    const local = await TestServer.start({ signupQuotaPerDay: quota });
    try {
      await putSetting(local.db, 'economy', { ...(await economyRules(local.db)), guest_accounts_per_address_per_day: rule });
      const answers = [];
      for (let i = 0; i < want.length; i++) answers.push((await local.post('/user_management/create_account/', {})).status);
      assert.deepEqual(answers, want, `rule ${rule}, quota ${quota}`);
    } finally {
      await local.stop();
    }
  }
});

test('the sign-up quota setting is a whole number of 0 or more', async () => {
  const { loadSettings } = await import('../src/settings.ts');
  const cases: [string | undefined, number | undefined | 'error'][] = [
    [undefined, undefined], ['', undefined], ['0', 0], ['500', 500], ['-1', 'error'], ['2.5', 'error'], ['many', 'error'],
  ];
  for (const [text, want] of cases) {
    const env = text === undefined ? {} : { TRAMZO_SIGNUP_QUOTA: text };
    if (want === 'error') assert.throws(() => loadSettings(env), /TRAMZO_SIGNUP_QUOTA/, String(text));
    else assert.equal(loadSettings(env).signupQuotaPerDay, want, String(text));
  }
});
