// Sign-up, login, passwords, user names, e-mail and mobile, recovery, inviter, profile answers.
import {
  AccountError, applyChange, changeUsername, checkPassword, clientConfig, consumeCode, createGuest, economyRules,
  issueSession, normaliseMobile, passwordProblem, sendCode, setPassword, userByIdentifier, userById,
} from '@tramzo/db';
import { field, intField, ok, Reply, type Route } from './http.ts';
import { kavlo, publicUserModel } from './models.ts';
import { ownUser } from './common.ts';
import type { CatalogueCache } from './view.ts';
import type { Settings } from './settings.ts';

const EMAIL = /^([\w.-]+)@([\w-]+)((\.(\w){2,3})+)$/;

export function accountRoutes(cache: CatalogueCache, settings: Pick<Settings, 'signupQuotaPerDay'>): Route[] {
  const view = () => cache.get();
  return [
    {
      method: 'POST', path: '/user_management/create_account/', token: false, limited: true,
      handler: async (ctx) => {
        try {
          const { user, token } = await ctx.db.tx((q) => createGuest(q, ctx.address, settings.signupQuotaPerDay));
          return ok(await ownUser(ctx, await view(), user.id, { token }));
        } catch (err) {
          if (err instanceof AccountError && err.code === 'too_many')
            throw new Reply(400, 'از این دستگاه بیش از حد مجاز حساب ساخته شده است.', 'too many accounts');
          throw err;
        }
      },
    },
    {
      method: 'PUT', path: '/user_management/login/', token: false, limited: true,
      handler: async (ctx) => {
        const identifier = field(ctx, 'identifier', { max: 100 });
        const password = field(ctx, 'password', { max: 100 });
        const user = await userByIdentifier(ctx.db, identifier);
        if (!user) throw new Reply(404, 'کاربری با این مشخصات پیدا نشد.');
        if (!user.password_hash) throw new Reply(403, 'برای این حساب هنوز رمز عبوری ثبت نشده است.');
        if (!(await checkPassword(user, password))) throw new Reply(400, 'رمزعبور اشتباه است.');
        const token = await ctx.db.tx((q) => issueSession(q, user.id));
        return ok(await ownUser(ctx, await view(), user.id, { token }));
      },
    },
    {
      method: 'PUT', path: '/user_management/set_password/', token: true,
      handler: async (ctx) => {
        const user = ctx.user!;
        const password = ctx.form.get('new_password') ?? ctx.form.get('password') ?? '';
        if (passwordProblem(password)) throw new Reply(400, 'رمز عبور باید بین 8 تا 50 کاراکتر باشد.');
        if (user.password_hash) {
          const current = field(ctx, 'current_password', { required: false, max: 100 });
          if (!current || !(await checkPassword(user, current))) throw new Reply(401, 'رمز عبور فعلی اشتباه است.');
        }
        await setPassword(ctx.db, user.id, password);
        return ok(await ownUser(ctx, await view(), user.id));
      },
    },
    {
      method: 'PUT', path: '/user_management/set_username/', token: true, idempotent: true,
      handler: async (ctx) => {
        const name = (ctx.form.get('new_username') ?? ctx.form.get('username') ?? '').trim();
        if (name.length > 100) throw new Reply(400, 'نام کاربری معتبر نیست.');
        const outcome = await ctx.db.tx((q) => changeUsername(q, ctx.user!, name));
        if (!outcome.ok) {
          if (outcome.reason === 'taken') throw new Reply(400, 'نام کاربری توسط فرد دیگری انتخاب شده است.', 'taken');
          if (outcome.reason === 'coins') throw new Reply(400, 'سکه کافی برای تغییر نام کاربری ندارید.', 'coins', outcome.balance);
          throw new Reply(400, 'نام کاربری باید 3 تا 20 کاراکتر و حداکثر 5 رقم داشته باشد.', 'invalid');
        }
        return ok(await ownUser(ctx, await view(), ctx.user!.id));
      },
    },
    {
      method: 'POST', path: '/user_management/change_user_info/', token: true,
      handler: async (ctx) => {
        let changed = 0;
        if (ctx.form.has('insta_id')) {
          const insta = field(ctx, 'insta_id', { required: false, max: 30 });
          if (insta && !/^[A-Za-z0-9._]{1,30}$/.test(insta)) throw new Reply(400, 'نام کاربری اینستاگرام معتبر نیست.');
          changed += await ctx.db.run('UPDATE users SET insta_id = ? WHERE id = ?', [insta, ctx.user!.id]);
        }
        if (ctx.form.has('age_range')) {
          changed += await ctx.db.run('UPDATE users SET age_range = ? WHERE id = ?', [intField(ctx, 'age_range', { max: 50 }), ctx.user!.id]);
        }
        if (!changed) throw new Reply(400, 'اطلاعاتی برای ذخیره ارسال نشده است.');
        return ok(kavlo('ok', 'ذخیره شد'));
      },
    },
    {
      method: 'PUT', path: '/user_management/change_user_info_old/', token: true,
      handler: async (ctx) => {
        const v = ['gender', 'education', 'province', 'age_range'].map((n) => intField(ctx, n, { max: 50 }));
        await ctx.db.run('UPDATE users SET gender = ?, education = ?, province = ?, age_range = ? WHERE id = ?', [...v, ctx.user!.id]);
        return ok(await ownUser(ctx, await view(), ctx.user!.id));
      },
    },
    {
      method: 'POST', path: '/user_management/email/send/', token: true, limited: true,
      handler: async (ctx) => {
        const email = field(ctx, 'email', { max: 100 }).trim();
        if (!EMAIL.test(email)) throw new Reply(400, 'ایمیل اشتباه است.', 'invalid');
        const taken = await ctx.db.one('SELECT id FROM users WHERE email_lower = ? AND id <> ?', [email.toLowerCase(), ctx.user!.id]);
        if (taken) throw new Reply(400, 'این ایمیل توسط کاربر دیگری ثبت شده است', 'taken');
        await ctx.db.tx((q) => sendCode(q, 'email', email.toLowerCase(), ctx.user!.id, (c) => `کد تایید ترامزو: ${c}`));
        return ok(await ownUser(ctx, await view(), ctx.user!.id));
      },
    },
    {
      method: 'POST', path: '/user_management/sms/send/', token: true, limited: true,
      handler: async (ctx) => {
        const mobile = normaliseMobile(field(ctx, 'mobile', { max: 20 }));
        if (!mobile) throw new Reply(400, 'شماره اشتباه است.', 'invalid');
        const taken = await ctx.db.one('SELECT id FROM users WHERE mobile = ? AND id <> ?', [mobile, ctx.user!.id]);
        if (taken) throw new Reply(400, 'این شماره توسط کاربر دیگری ثبت شده است', 'taken');
        await ctx.db.tx((q) => sendCode(q, 'mobile', mobile, ctx.user!.id, (c) => `کد تایید ترامزو: ${c}`));
        return ok(await ownUser(ctx, await view(), ctx.user!.id));
      },
    },
    {
      method: 'POST', path: '/user_management/code/verify/', token: true, limited: true, idempotent: true,
      handler: async (ctx) => {
        const code = field(ctx, 'code', { max: 10 });
        const userId = ctx.user!.id;
        const email = ctx.form.get('email')?.trim().toLowerCase();
        const mobile = ctx.form.get('mobile') ? normaliseMobile(ctx.form.get('mobile')!) : undefined;
        if (!email && !mobile) throw new Reply(400, 'ایمیل یا شماره موبایل ارسال نشده است.');
        // The game sends the code as a whole number, so leading zeros may be gone.
        const digits = /^\d{1,6}$/.test(code) ? code.padStart(6, '0') : '';
        const purpose = email ? 'email' : 'mobile';
        const address = (email ?? mobile)!;
        const result = await ctx.db.tx(async (q) => {
          const owner = digits ? await consumeCode(q, purpose, address, digits, userId) : undefined;
          if (owner === undefined) return 'wrong' as const;
          const column = purpose === 'email' ? 'email_lower' : 'mobile';
          const taken = await q.one(`SELECT id FROM users WHERE ${column} = ? AND id <> ?`, [address, userId]);
          if (taken) return 'taken' as const;
          if (purpose === 'email') await q.run('UPDATE users SET email = ?, email_lower = ? WHERE id = ?', [address, address, userId]);
          else await q.run('UPDATE users SET mobile = ? WHERE id = ?', [address, userId]);
          // The confirmation prize is paid once per account and kind.
          const reason = `${purpose}_prize`;
          const paid = await q.one('SELECT id FROM ledger WHERE user_id = ? AND reason = ?', [userId, reason]);
          const rules = await economyRules(q);
          const prize = purpose === 'email' ? rules.prize_email : rules.prize_mobile;
          if (!paid && prize > 0) await applyChange(q, userId, { coin: prize }, reason, address);
          return 'ok' as const;
        });
        if (result === 'wrong') throw new Reply(400, 'کد اشتباه است یا منقضی شده است.', 'wrong code');
        if (result === 'taken') throw new Reply(400, 'این نشانی توسط کاربر دیگری ثبت شده است.', 'taken');
        return ok(await ownUser(ctx, await view(), userId));
      },
    },
    {
      method: 'PUT', path: '/user_management/forget_password_send_code/', token: false, limited: true,
      handler: async (ctx) => {
        const identifier = field(ctx, 'identifier', { max: 100 });
        const user = await userByIdentifier(ctx.db, identifier);
        if (!user) throw new Reply(400, 'کاربری با این مشخصات پیدا نشد.', 'unknown');
        const address = user.email ?? user.mobile;
        if (!address) throw new Reply(400, 'برای این حساب ایمیل یا شماره موبایلی ثبت نشده است.', 'no address');
        await ctx.db.tx((q) => sendCode(q, 'reset', address.toLowerCase(), user.id, (c) => `کد بازیابی رمز عبور ترامزو: ${c}`));
        return ok(kavlo('ok', user.email ? 'کد بازیابی به ایمیل شما ارسال شد.' : 'کد بازیابی به شماره موبایل شما پیامک شد.'));
      },
    },
    {
      method: 'PUT', path: '/user_management/forget_password_change/', token: false, limited: true,
      handler: async (ctx) => {
        const code = field(ctx, 'code', { max: 10 });
        const identifier = field(ctx, 'identifier', { max: 100 });
        const password = field(ctx, 'password', { max: 100 });
        if (passwordProblem(password)) throw new Reply(400, 'رمز عبور باید بین 8 تا 50 کاراکتر باشد.', 'password');
        const user = await userByIdentifier(ctx.db, identifier);
        const address = user ? (user.email ?? user.mobile) : undefined;
        const digits = /^\d{1,6}$/.test(code) ? code.padStart(6, '0') : '';
        const token = await ctx.db.tx(async (q) => {
          if (!user || !address || !digits) return undefined;
          const owner = await consumeCode(q, 'reset', address.toLowerCase(), digits, user.id);
          if (owner === undefined) return undefined;
          await setPassword(q, user.id, password);
          return issueSession(q, user.id);
        });
        if (!token) throw new Reply(400, 'کد وارد شده نادرست است یا منقضی شده است.', 'wrong code');
        return ok(await ownUser(ctx, await view(), user!.id, { token }));
      },
    },
    {
      method: 'POST', path: '/api/set_inviter/', token: true, idempotent: true,
      handler: async (ctx) => {
        const code = field(ctx, 'code', { max: 20 }).trim().toUpperCase();
        const me = ctx.user!;
        const result = await ctx.db.tx(async (q) => {
          const fresh = (await userById(q, me.id))!;
          if (fresh.inviter_id) return 'already' as const;
          const inviter = await q.one<{ id: number }>('SELECT id FROM users WHERE invitation_code = ?', [code]);
          if (!inviter) return 'unknown' as const;
          if (Number(inviter.id) === me.id) return 'self' as const;
          const config = await clientConfig(q);
          const invited = await q.one<{ n: number }>('SELECT COUNT(*) AS n FROM users WHERE inviter_id = ?', [inviter.id]);
          await q.run('UPDATE users SET inviter_id = ? WHERE id = ?', [inviter.id, me.id]);
          const mine = config.prize_of_invited ?? { coin: 0, xp: 0 };
          await applyChange(q, me.id, { coin: mine.coin, xp: mine.xp }, 'invited', String(inviter.id));
          const steps = config.prize_of_inviter ?? [];
          const theirs = steps.length ? steps[Math.min(Number(invited?.n ?? 0), steps.length - 1)] : { coin: 0, xp: 0 };
          await applyChange(q, Number(inviter.id), { coin: theirs.coin, xp: theirs.xp }, 'inviter', String(me.id));
          return Number(inviter.id);
        });
        if (result === 'already') throw new Reply(400, 'معرف شما قبلا ثبت شده است.');
        if (result === 'unknown') throw new Reply(400, 'کد معرف معتبر نیست.');
        if (result === 'self') throw new Reply(400, 'نمی‌توانی کد خودت را وارد کنی.');
        const inviter = (await userById(ctx.db, result))!;
        return ok(publicUserModel(inviter, (await view()).parts, ctx.base));
      },
    },
  ];
}

