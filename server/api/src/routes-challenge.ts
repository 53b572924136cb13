// Entering the current challenge: every try is counted, the configured free tries first, then
// each one costs the challenge's entry fee.
import { InsufficientCoins, recordChallengeTry } from '@tramzo/db';
import { intField, ok, Reply, type Route } from './http.ts';
import { challengeFee, challengeModel, NO_CHALLENGE } from './routes-social.ts';
import type { CatalogueCache } from './view.ts';

const FEE_CHANGED = 'هزینه ورود به چالش تغییر کرده است.';
const NOT_ENOUGH = 'سکه کافی نداری.';

export function challengeRoutes(cache: CatalogueCache): Route[] {
  return [
    {
      // "fee" is the price the player was shown; a try is never charged anything else.
      method: 'POST', path: '/event/start_challenge/', token: true, idempotent: true,
      handler: async (ctx) => {
        const v = await cache.get();
        const ch = v.challenge;
        if (!ch) throw new Reply(404, NO_CHALLENGE);
        const shown = intField(ctx, 'fee');
        const freeTries = Number(v.config.max_free_try_challenge ?? 0);
        const price = Number(ch.data.coin_required ?? 0);
        try {
          await ctx.db.tx(async (q) => {
            const row = await q.one<{ tries: number }>('SELECT tries FROM challenge_scores WHERE challenge_id = ? AND user_id = ?', [ch.id, ctx.user!.id]);
            const fee = challengeFee(Number(row?.tries ?? 0), freeTries, price);
            if (fee !== shown) throw new Reply(409, FEE_CHANGED, `the fee is ${fee}`);
            await recordChallengeTry(q, ch.id, ctx.user!.id, 0, freeTries, fee);
          });
        } catch (err) {
          if (err instanceof InsufficientCoins) throw new Reply(402, NOT_ENOUGH, 'coins', err.balance);
          throw err;
        }
        return ok(await challengeModel(ctx, v, true));
      },
    },
  ];
}
