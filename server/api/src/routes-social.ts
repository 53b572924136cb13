// Rankings, the weekly history, the challenge, profiles, user search and the user's rank.
import { type RankedUser, aroundPlayer, currentWeek, economyRules, matchStats, rankOf, ranksOf, topPlayers, userById, weekHistory } from '@tramzo/db';
import { ok, Reply, type Ctx, type Route } from './http.ts';
import { absolute, publicUserModel, rewardModel } from './models.ts';
import { isoDate, ownUser, utcMinutes } from './common.ts';
import { challengeRewards, type CatalogueCache, type CatalogueView } from './view.ts';

export const SEARCH_LIMIT = 20;
/** The board's top list; the players around the caller follow it. */
export const RANKING_BEST = 50;
const MEDALS = ['/media/medals/gold.png', '/media/medals/silver.png', '/media/medals/bronze.png'];

/** A LIKE pattern that matches the text anywhere, with the text's own wildcards made literal. */
export function containsPattern(text: string): string {
  return '%' + text.replace(/[\\%_]/g, (c) => '\\' + c) + '%';
}

export const NO_CHALLENGE = 'در حال حاضر چالشی برگزار نمی‌شود.';

/** Places on the challenge's leaderboard that the page lists. */
export const CHALLENGE_BOARD = 50;

/** What the player's next try of a challenge costs: nothing while free tries are left. */
export function challengeFee(tries: number, freeTries: number, price: number): number {
  return tries >= freeTries ? Math.max(0, price) : 0;
}

/** The current challenge with the player's standing; the leaderboard only when asked for. */
export async function challengeModel(ctx: Ctx, v: CatalogueView, withRecords: boolean): Promise<Record<string, unknown> | null> {
  const ch = v.challenge;
  if (!ch) return null;
  const me = ctx.user!.id;
  const mine = await ctx.db.one<{ score: number; tries: number }>('SELECT score, tries FROM challenge_scores WHERE challenge_id = ? AND user_id = ?', [ch.id, me]);
  const records = withRecords ? await ctx.db.all<RankedUser & { cscore: number }>(
    `SELECT u.id, u.username, u.avatar, u.avatar_items, u.level, u.score, u.weekly_score, u.color, c.score AS cscore
     FROM challenge_scores c JOIN users u ON u.id = c.user_id WHERE c.challenge_id = ? ORDER BY c.score DESC, u.id LIMIT ?`, [ch.id, CHALLENGE_BOARD]) : [];
  let userRank = 0;
  if (mine) {
    // Ties go by user id, as the leaderboard orders them, so the own row and the list agree.
    const above = await ctx.db.one<{ n: number }>(
      'SELECT COUNT(*) AS n FROM challenge_scores WHERE challenge_id = ? AND (score > ? OR (score = ? AND user_id < ?))', [ch.id, mine.score, mine.score, me]);
    userRank = Number(above?.n ?? 0) + 1;
  }
  const d = ch.data;
  const tries = mine ? Number(mine.tries) : 0;
  return {
    id: ch.id, game: d.game ?? 0, end_date: isoDate(ch.endsAt),
    main_icon: absolute(ctx.base, String(d.main_icon ?? '')), help: d.help ?? '', back_icon: absolute(ctx.base, String(d.back_icon ?? '')),
    rewards: challengeRewards(d), name: d.name ?? '',
    medals: ((d.medals as string[] | undefined) ?? []).map((m) => absolute(ctx.base, m)),
    score_text: d.score_text ?? '', type: d.type ?? 0,
    user_rank: userRank, user_score: mine ? Number(mine.score) : 0,
    records: records.map((r, i) => publicUserModel(r, v.parts, ctx.base, { rank: i + 1, score: Number(r.cscore) })),
    coin_required: challengeFee(tries, Number(v.config.max_free_try_challenge ?? 0), Number(d.coin_required ?? 0)),
    current_score: mine ? Math.floor(Number(mine.score)) : null,
    num_of_try: tries,
    front_color: d.front_color ?? '', back_color1: d.back_color1 ?? '', change_menu_style: d.change_menu_style ?? false,
    back_color2: d.back_color2 ?? '',
  };
}

/**
 * A player's medals, each with how many times it was won: first places in ended challenges (a
 * mini-game challenge's medal per kind, a custom challenge's picture per picture), then the
 * weekly league's podium places.
 */
export async function profileMedals(ctx: Ctx, userId: number, now = Date.now()): Promise<Record<string, unknown>[]> {
  const won = await ctx.db.all<{ data: string }>(
    `SELECT c.data FROM challenge_scores s JOIN challenges c ON c.id = s.challenge_id
     WHERE s.user_id = ? AND s.tries > 0 AND c.ends_at <= ?
       AND NOT EXISTS (SELECT 1 FROM challenge_scores o WHERE o.challenge_id = s.challenge_id AND o.score > s.score)
     ORDER BY c.ends_at, c.id`, [userId, now]);
  const byKind = new Map<number, number>();
  const byPicture = new Map<string, number>();
  for (const row of won) {
    const d = JSON.parse(row.data) as { game?: number; type?: number; medals?: string[] };
    const game = Number(d.game ?? 0);
    if (Number(d.type) === 1 && game > 0) byKind.set(game, (byKind.get(game) ?? 0) + 1);
    else if (d.medals?.[0]) byPicture.set(d.medals[0], (byPicture.get(d.medals[0]) ?? 0) + 1);
  }
  const weekly = await ctx.db.all<{ place: number; n: number }>(
    'SELECT place, COUNT(*) AS n FROM week_winners WHERE user_id = ? AND place <= 3 GROUP BY place ORDER BY place', [userId]);
  return [
    ...[...byKind].map(([game, total]) => ({ game, total, medal_url: '', extra_data: 'challenge' })),
    ...[...byPicture].map(([url, total]) => ({ game: 0, total, medal_url: absolute(ctx.base, url), extra_data: 'challenge' })),
    ...weekly.map((m) => ({ game: 0, total: Number(m.n), medal_url: ctx.base + MEDALS[Number(m.place) - 1], extra_data: 'weekly' })),
  ];
}

export function socialRoutes(cache: CatalogueCache): Route[] {
  const view = () => cache.get();
  return [
    {
      method: 'GET', path: '/user_management/get_user_rank/', token: true,
      handler: async (ctx) => ok(await ownUser(ctx, await view(), ctx.user!.id)),
    },
    {
      method: 'GET', path: '/user_management/ranking_list/', token: true,
      handler: async (ctx) => {
        const weekly = ctx.query.has('weekly');
        const column = weekly ? 'weekly_score' as const : 'score' as const;
        const v = await view();
        // Each row's rank is its place on this board (ties share the better one).
        const list = async (rows: RankedUser[]) => Promise.all(rows.map(async (u) => {
          const ranks = await ranksOf(ctx.db, Number(u.score), Number(u.weekly_score));
          return publicUserModel(u, v.parts, ctx.base, { rank: weekly ? ranks.weeklyRank : ranks.rank, weeklyRank: ranks.weeklyRank, score: Number(u[column]) });
        }));
        const best = await list(await topPlayers(ctx.db, column, RANKING_BEST));
        const around = await list(await aroundPlayer(ctx.db, column, ctx.user!.id, 3, RANKING_BEST));
        const rules = await economyRules(ctx.db);
        const week = weekly ? await ctx.db.tx((q) => currentWeek(q)) : undefined;
        return ok({
          best, around_me: around,
          date_of_weekend: week ? utcMinutes(Number(week.ends_at)) : '',
          rewards: weekly ? rules.weekly_prizes.map((coin) => rewardModel({ coin })) : [],
        });
      },
    },
    {
      method: 'GET', path: '/event/ranking_history/', token: true,
      handler: async (ctx) => {
        if (ctx.query.get('event') !== 'weekly') throw new Reply(404, 'این رویداد پیدا نشد.');
        const v = await view();
        const weeks = await weekHistory(ctx.db, 10);
        return ok(weeks.map((w) => ({
          date: isoDate(w.closedAt),
          users: w.winners.map((u) => ({ ...publicUserModel(u, v.parts, ctx.base, { rank: u.place, weeklyRank: u.place, score: Number(u.week_score) }),
            reward: rewardModel({ coin: Number(u.coin) }) })),
        })));
      },
    },
    {
      method: 'GET', path: '/event/get_challenge_info/', token: true,
      handler: async (ctx) => {
        const model = await challengeModel(ctx, await view(), true);
        if (!model) throw new Reply(404, NO_CHALLENGE);
        return ok(model);
      },
    },
    {
      method: 'GET', path: '/user_management/profile/', token: true,
      handler: async (ctx) => {
        const raw = ctx.query.get('target_user_id') ?? '';
        if (!/^\d{1,12}$/.test(raw)) throw new Reply(400, 'شناسه کاربر معتبر نیست.');
        const target = await userById(ctx.db, Number(raw));
        if (!target) throw new Reply(404, 'این کاربر پیدا نشد.');
        const v = await view();
        const stats = await matchStats(ctx.db, target.id);
        return ok({
          user_profile: publicUserModel(target, v.parts, ctx.base, {
            rank: await rankOf(ctx.db, 'score', Number(target.score)),
            weeklyRank: await rankOf(ctx.db, 'weekly_score', Number(target.weekly_score)),
          }),
          minigames_average_time: v.miniGames,
          user_games_info: { winners: stats.wins, losers: stats.losses, equals: stats.draws },
          coin: Number(ctx.user!.coin),
          medals: await profileMedals(ctx, target.id),
        });
      },
    },
    {
      method: 'GET', path: '/user_management/search_in_users/', token: true,
      handler: async (ctx) => {
        const text = (ctx.query.get('search') ?? '').trim();
        if ([...text].length < 3) throw new Reply(400, 'برای جستجو حداقل 3 حرف وارد کنید.');
        if (text.length > 40) throw new Reply(400, 'متن جستجو بیش از حد طولانی است.');
        const v = await view();
        const rows = await ctx.db.all<Parameters<typeof publicUserModel>[0]>(
          `SELECT id, username, avatar, avatar_items, level, score, weekly_score, color FROM users
           WHERE username_lower LIKE ? ESCAPE '\\' ORDER BY score DESC, id LIMIT ?`, [containsPattern(text.toLowerCase()), SEARCH_LIMIT]);
        return ok(rows.map((u) => publicUserModel(u, v.parts, ctx.base)));
      },
    },
  ];
}
