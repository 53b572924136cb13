// The mini-game catalogue as one player sees it (locks by level, tries on locked kinds) and the
// start of a mini-game, which charges a paid try and counts it.
import { InsufficientCoins, PriceChanged, startMiniGame } from '@tramzo/db';
import { intField, ok, Reply, type Route } from './http.ts';
import type { CatalogueCache } from './view.ts';

const NOT_ENOUGH = 'سکه کافی نداری.';

/** The game reads these three words; databases seeded before kept the Persian ones. */
const DIFFICULTIES: Record<string, string> = {
  Easy: 'Easy', Normal: 'Normal', Hard: 'Hard', 'آسان': 'Easy', 'متوسط': 'Normal', 'سخت': 'Hard', 'خیلی سخت': 'Hard',
};

/** A catalogue entry with the defaults of a player who has not started it and its difficulty as the game reads it. */
export function catalogueMiniGame(m: Record<string, unknown>): Record<string, unknown> {
  const difficulty = DIFFICULTIES[String(m.difficulty_level ?? '')];
  return { is_unlocked: false, trying_number: 0, average_time: 0, ...m, difficulty_level: difficulty ?? '' };
}

export function miniGameFor(m: Record<string, unknown>, level: number, tries: number): Record<string, unknown> {
  return { ...m, is_unlocked: level >= Number(m.unlock_level ?? 0), trying_number: tries };
}

export function miniGamesFor(kinds: Record<string, unknown>[], level: number, tries: Map<number, number>): Record<string, unknown>[] {
  return kinds.map((m) => miniGameFor(m, level, tries.get(Number(m.id)) ?? 0));
}

export function miniGameRoutes(cache: CatalogueCache): Route[] {
  return [
    {
      // `cost` is the price the player was shown; the back end charges only that, or refuses.
      method: 'POST', path: '/mini_game/start/', token: true, idempotent: true,
      handler: async (ctx) => {
        const id = intField(ctx, 'mini_game_id');
        const agreed = intField(ctx, 'cost');
        const v = await cache.get();
        const kind = v.miniGames.find((m) => Number(m.id) === id);
        if (!kind) throw new Reply(404, 'این بازی پیدا نشد.', 'unknown mini-game');
        const rules = { freeTries: Number(v.config.num_of_free_try_locked_games ?? 0), price: Number(v.config.cost_of_try_locked_games ?? 0) };
        try {
          const out = await ctx.db.tx((q) => startMiniGame(q, ctx.user!.id, { id, unlock_level: Number(kind.unlock_level ?? 0) }, agreed, rules));
          return ok({ ...kind, is_unlocked: out.unlocked, trying_number: out.tries });
        } catch (err) {
          if (err instanceof InsufficientCoins) throw new Reply(400, NOT_ENOUGH, 'coins', err.balance);
          if (err instanceof PriceChanged) throw new Reply(409, 'قیمت این بازی عوض شده است؛ دوباره امتحان کن.', `price ${err.price}`);
          throw err;
        }
      },
    },
  ];
}
