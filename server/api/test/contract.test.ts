// The JSON keys and value kinds of every reply record the game reads, checked field by
// field on live replies. A key the game does not know, or a value of the wrong kind, fails.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { rewardModel } from '../src/models.ts';
import { signPurchase } from '../src/routes-economy.ts';
import { TestServer } from './helpers.ts';

type Kind = 'int' | 'float' | 'string' | 'bool' | 'int?' | 'int[]' | 'string[]' | `${string}` ;
type Schema = Record<string, Kind>;

// Value kinds: int, float, string, bool, int? and string? (null allowed), int[] / string[], a record
// name, "[Record]" for a list of records, "Record?" for a record or null.
const RECORDS: Record<string, Schema> = {
  KavloModel: { status: 'string', description: 'string', detail: 'string', coin: 'int' },
  InitialModel: {
    mini_games: '[MiniGameTypeModel]', config: 'ConfigModel', user: 'UserModel', pay_daily_prize: 'bool', extra_data: 'InfoModel',
    event_rewards: '[eventRewardsModel]', game_rules: 'string[]', products: '[ProductsListModel]', item_packs: '[ProductModel]',
    avatars: '[ProductModel]', challenge: 'ChallengeModel?', rooms: '[RoomModel]', admin_messages: '[MessageModel]',
    prizes: '[PrizeModel]', pencils: '[ProductModel]', avatar_obj: '[[AvatarItemModel]]',
  },
  AvatarItemModel: { id: 'int', price: 'int', price_type: 'string', part: 'string', image_path: 'string', color: 'string' },
  VersionModel: { id: 'int', version_number: 'string', description: 'string', app_link: 'string', app_link2: 'string', mandatory: 'bool' },
  LevelUpModel: { status: 'bool', description: 'string', lvl: 'int', xp: 'int', next_xp: 'int', rewards: 'RewardModel' },
  PrizeModel: { id: 'string', title: 'string', description: 'string', items: '[PrizeItem]' },
  PrizeItem: { type: 'string', amount: 'int' },
  DailyPrizeModel: { status: 'string', description: 'string', prize: 'string' },
  RewardModel: { coin: 'int', xp: 'int', score: 'float', sundry: 'string?', medal: 'MedalModel', unlocked_games: 'int[]' },
  MedalModel: { game: 'int', total: 'int', medal_url: 'string', extra_data: 'string' },
  AvatarModel: {
    brain: 'int?', brain_link: 'string', brain_color: 'string', eye: 'int?', eye_link: 'string', eye_color: 'string',
    glass: 'int?', glass_link: 'string', glass_color: 'string', mustache: 'int?', mustache_link: 'string', mustache_color: 'string',
    mouth: 'int?', mouth_link: 'string', mouth_color: 'string',
  },
  RankingModel: { best: '[UserModel]', around_me: '[UserModel]', date_of_weekend: 'string', rewards: '[RewardModel]' },
  EventHistoryModel: { date: 'date', users: '[UserModel]' },
  ChallengeModel: {
    id: 'int', game: 'int', end_date: 'string', main_icon: 'string', help: 'string', back_icon: 'string', rewards: '[RewardModel]',
    name: 'string', medals: 'string[]', score_text: 'string', type: 'int', user_rank: 'int', user_score: 'float', records: '[UserModel]',
    coin_required: 'int', current_score: 'int?', num_of_try: 'int', front_color: 'string', back_color1: 'string',
    change_menu_style: 'bool', back_color2: 'string',
  },
  PersonalModel: { user_profile: 'UserModel', minigames_average_time: '[MiniGameTypeModel]', user_games_info: 'GameInfo', coin: 'int', medals: '[MedalModel]' },
  GameInfo: { winners: 'float', losers: 'float', equals: 'float' },
  MiniGameTypeModel: {
    id: 'int', name: 'string', brain_type: 'int', mini_game_type: 'int', question_number: 'int', persian_name: 'string',
    persian_title: 'string', wrong_delay: 'float', color1: 'string', color2: 'string', unlock_level: 'int', is_unlocked: 'bool',
    trying_number: 'int', difficulty_level: 'string', average_time: 'float', answering_time: 'float',
  },
  ProductModel: {
    id: 'int', name: 'string', image: 'string', tag: 'string', title: 'string', attribution_token: 'string', amount: 'int',
    itemsObjects: 'ProductItemsModel', value: 'float', buy_type: 'int', is_open: 'bool', list: 'int', level: 'int', color: 'int',
    type: 'int', remaining_charge: 'float', max_charge: 'float', charge_type: 'int', charge_value: 'int',
    items_in_pack: '[ProductModel]', item_type: 'string',
  },
  ProductItemsModel: { coin: 'int', acc_amount: 'float', acc_period: 'int' },
  ProductsListModel: { items: '[ProductModel]', title: 'string' },
  PenModel: { item: 'int', type: 'int', color: 'int', charge_type: 'int', value: 'int' },
  RoomModel: {
    room_id: 'string', unlock_level: 'int', image: 'string', room_name: 'string', rules: 'RoomRulesModel', prize: 'string',
    information: 'string', term: 'string', hidden: 'bool',
  },
  RoomRulesModel: {
    skip_price: 'int', final_point: 'int', join_game_fee: 'int', skip_is_enable: 'bool', competition_time: 'int',
    min_coin_for_join: 'int', reconnecting_time: 'int', bot_join_wait_time: 'int',
  },
  MessageModel: { id: 'int', title: 'string', description: 'string', button_info: '[MessageButton]', image: 'string' },
  MessageButton: { text: 'string', url: 'string', prize_code: 'string' },
  eventRewardsModel: { score: 'float', extra_data: 'string', type: 'int', rank: 'int', reward: 'RewardModel' },
  UserModel: {
    isguest: 'bool', username: 'string', password: 'string', email: 'string', mobile: 'string', avatar: 'string', token: 'string',
    avatar_items: 'AvatarModel', gender: 'int', education: 'int', province: 'int', age_range: 'int', color: 'string', coin: 'int',
    skips: 'int', xp: 'int', next_xp: 'int', lvl: 'int', rank: 'int', weekly_rank: 'int', rewards_coin: 'float',
    invitation_code: 'string', inviter: 'string', reward: 'RewardModel', unlimited_time: 'string', acc_expire_date: 'string',
    acc_amount: 'string', user: 'int', id: 'int', uuid: 'string', mci_bearer_token: 'string', mci_token: 'string',
    mci_refresh_token: 'string', free_username_modify_chances: 'int', pen: 'PenModel?',
  },
  ConfigModel: {
    competition_time: 'int', cost_unlimited_game: 'int', cost_unlimited_time: 'int', cost_extra_game: 'int', cost_friendly_game: 'int',
    prize_email: 'int', prize_mobile: 'int', cost_info_rival: 'int', cost_rival_time: 'int', rival_time_level: 'int',
    cost_try_again: 'int', cost_lock_own: 'int', prize_daily: 'string', change_offer_game: 'int', max_alive_time: 'int',
    max_active_games: 'int', cost_of_changing_mini_game_suggestion: 'int[]', banner_img: 'string', banner_link: 'string',
    coin_earning_with_video_time: 'int', coin_earning_with_video_amount: 'int', free_coin_earning: 'int', free_coin_earning_amount: 'int',
    cost_help_freeze_time: 'int', cost_help_decrease_wrong_time: 'int', help_freeze_time_second: 'float',
    help_help_decrease_wrong_time_ratio: 'float', num_of_free_try_locked_games: 'int', cost_of_try_locked_games: 'int',
    prize_of_inviter: '[RewardModel]', prize_of_invited: 'RewardModel', max_free_try_challenge: 'int', join_game_fee: 'int',
    skip_price: 'int', free_username_modify_chances: 'int', username_modification_fee: 'int', room_connection_timeout: 'int',
    room_reconnect_timeout: 'int', room_reconnect_max_try: 'int', default_pencil_id: 'int',
  },
  InfoModel: Object.fromEntries([
    'welcome', 'go_to_competition', 'create_new_game', 'create_sec_game', 'start_set', 'finish_first_set', 'restart_set',
    'start_sec_set', 'iq', 'choose_mini_game', 'change_mini_game', 'how_to_finish_game', 'rival_personal_page', 'game_rules',
    'please_wait', 'must_change_password', 'go_to_exercises', 'go_to_ranking', 'is_played_any_game', 'pay_daily_prize',
    'earned_mobile_prize', 'is_rated', 'earned_email_prize', 'see_rival_time', 'decrease_wrong_time', 'freeze_time', 'reaction',
  ].map((k) => [k, 'bool' as Kind]).concat([['invite_count', 'int']])),
};

// "/item/buy_item/" is read as UserModel by the shop and as KavloModel by the pen and avatar
// screens, so its reply is one record with the keys of both (coin means the same in each).
RECORDS.BuyItemReply = { ...RECORDS.UserModel, ...RECORDS.KavloModel };

// Keys a reply must carry because the game reads them (the rest may be left out).
const REQUIRED: Record<string, string[]> = {
  InitialModel: ['user', 'config', 'mini_games', 'products', 'item_packs', 'avatars', 'rooms', 'admin_messages', 'pencils', 'game_rules', 'avatar_obj'],
  BuyItemReply: ['status', 'description', 'coin'],
  UserModel: ['username', 'avatar', 'lvl', 'rewards_coin', 'user', 'id', 'avatar_items'],
  LevelUpModel: ['lvl', 'xp', 'next_xp', 'rewards'],
  RankingModel: ['best', 'around_me', 'date_of_weekend', 'rewards'],
  ChallengeModel: Object.keys(RECORDS.ChallengeModel),
  ProductModel: ['id', 'image', 'title', 'amount', 'value', 'buy_type', 'is_open', 'level', 'color', 'type', 'remaining_charge', 'max_charge', 'charge_type', 'charge_value', 'item_type'],
  RoomModel: Object.keys(RECORDS.RoomModel),
  RoomRulesModel: Object.keys(RECORDS.RoomRulesModel),
  PersonalModel: ['user_profile', 'user_games_info', 'minigames_average_time'],
  PrizeModel: ['id', 'title', 'description', 'items'],
  VersionModel: ['version_number', 'mandatory', 'description'],
  ConfigModel: Object.keys({ free_coin_earning: 0, free_coin_earning_amount: 0, coin_earning_with_video_time: 0, coin_earning_with_video_amount: 0,
    username_modification_fee: 0, free_username_modify_chances: 0, prize_of_invited: 0, prize_of_inviter: 0, room_connection_timeout: 0,
    room_reconnect_timeout: 0, room_reconnect_max_try: 0, default_pencil_id: 0, join_game_fee: 0, skip_price: 0 }),
};

function check(record: string, value: unknown, where: string): void {
  const schema = RECORDS[record];
  assert.ok(schema, `no schema for ${record}`);
  assert.ok(value && typeof value === 'object' && !Array.isArray(value), `${where}: ${record} must be an object`);
  const obj = value as Record<string, unknown>;
  for (const key of Object.keys(obj)) assert.ok(key in schema, `${where}: ${record} has no key "${key}"`);
  for (const key of REQUIRED[record] ?? []) assert.ok(key in obj, `${where}: ${record} lacks "${key}"`);
  for (const [key, kind] of Object.entries(schema)) if (key in obj) checkValue(kind, obj[key], `${where}.${key}`);
}

function checkValue(kind: string, v: unknown, where: string): void {
  switch (kind) {
    case 'int': assert.ok(Number.isInteger(v), `${where}: int expected, got ${JSON.stringify(v)}`); return;
    case 'int?': assert.ok(v === null || Number.isInteger(v), `${where}: int or null expected`); return;
    case 'float': assert.equal(typeof v, 'number', `${where}: number expected`); return;
    case 'string': assert.equal(typeof v, 'string', `${where}: string expected`); return;
    case 'string?': assert.ok(v === null || typeof v === 'string', `${where}: string or null expected`); return;
    case 'bool': assert.equal(typeof v, 'boolean', `${where}: bool expected`); return;
    case 'date': assert.ok(typeof v === 'string' && !Number.isNaN(Date.parse(v)), `${where}: date-time text expected`); return;
    case 'int[]': assert.ok(Array.isArray(v) && v.every(Number.isInteger), `${where}: int array expected`); return;
    case 'string[]': assert.ok(Array.isArray(v) && v.every((x) => typeof x === 'string'), `${where}: string array expected`); return;
  }
  if (kind.startsWith('[')) {
    assert.ok(Array.isArray(v), `${where}: list expected`);
    v.forEach((item, i) => checkValue(kind.slice(1, -1), item, `${where}[${i}]`));
  } else if (kind.endsWith('?')) {
    if (v !== null) check(kind.slice(0, -1), v, where);
  } else {
    check(kind, v, where);
  }
}

let s: TestServer;
before(async () => { s = await TestServer.start(); });
after(async () => { await s.stop(); });

test('every reply record carries the keys and value kinds the game reads', async () => {
  const g = await s.guest();
  const other = await s.guest();
  await s.db.run('UPDATE users SET coin = 5000, level = 30, weekly_score = 50, score = 50 WHERE id = ?', [g.id]);
  await s.db.run('UPDATE users SET weekly_score = 20, score = 20 WHERE id = ?', [other.id]);
  await s.put('/user_management/set_password/', { new_password: 'contract-pass' }, g.token);
  await s.db.run('INSERT INTO pending_prizes (user_id, title, description, coin, xp, created_at) VALUES (?, ?, ?, 10, 0, 0)', [g.id, 't', 'd']);
  await s.post('/user_management/email/send/', { email: 'contract@example.com', validation_type: 0 }, g.token);
  const code = await s.lastCode('contract@example.com');
  const { runAdmin } = await import('../src/admin.ts');
  await runAdmin(s.db, 'close-week', [], () => {});

  const cases: [string, () => Promise<{ status: number; body: any }>, string, boolean, number][] = [
    ['guest sign-up', () => s.post('/user_management/create_account/', {}), 'UserModel', false, 200],
    ['initial data', () => s.get('/app/v2/initial/?app_version=1.0.0', g.token), 'InitialModel', false, 200],
    ['version check', () => s.get('/app/get_last_version/?current_version=1.0.0'), 'VersionModel', false, 200],
    ['user rank', () => s.get('/user_management/get_user_rank/', g.token), 'UserModel', false, 200],
    ['level-up', () => s.get('/user_management/level_up/', g.token), 'LevelUpModel', false, 200],
    ['prize code', () => s.put('/app/get_prize/', { code: 'WELCOME' }, g.token), 'PrizeModel', false, 200],
    ['prize code again', () => s.put('/app/get_prize/', { code: 'WELCOME' }, g.token), 'KavloModel', false, 400],
    ['free coin', () => s.put('/user_management/earn_free_coin/', {}, g.token), 'DailyPrizeModel', false, 200],
    ['video coin', () => s.put('/user_management/earn_coin_with_video/', {}, g.token), 'DailyPrizeModel', false, 200],
    ['store purchase (UserModel)', () => s.post('/item/buy_item/', { item_id: 101, purchase_token: signPurchase(s.settings.storeSecrets.myket, 101, 'contract-order'), market_place: 'myket' }, g.token), 'BuyItemReply', false, 200],
    ['coin purchase (KavloModel)', () => s.post('/item/buy_item/', { item_id: 303 }, g.token), 'BuyItemReply', false, 200],
    ['coin purchase refused (202)', async () => { await s.db.run('UPDATE users SET coin = 0 WHERE id = ?', [other.id]); return s.post('/item/buy_item/', { item_id: 122 }, other.token); }, 'BuyItemReply', false, 202],
    ['pen charge', () => s.post('/item/charge_pencil/', { item_id: 303 }, g.token), 'KavloModel', false, 200],
    ['pen selection', () => s.post('/item/set_pencil/', { item_id: 303 }, g.token), 'KavloModel', false, 200],
    ['avatar selection', () => s.post('/item/set_avatar/', { item_id: 401 }, g.token), 'KavloModel', false, 200],
    ['avatar composition', () => s.post('/avatar/set_avatar/', { brain: 501, eye: 507, mouth: 523, brain_color: 'AA00AA' }, g.token), 'AvatarModel', false, 200],
    ['avatar composition refused', () => s.post('/avatar/set_avatar/', { brain: 505, eye: 507, mouth: 523 }, g.token), 'KavloModel', false, 402],
    ['avatar item purchase', () => s.post('/avatar/buy_item/', { item: 504 }, g.token), 'AvatarModel', false, 200],
    ['ranking bests', () => s.get('/user_management/ranking_list/?bests', g.token), 'RankingModel', false, 200],
    ['ranking weekly', () => s.get('/user_management/ranking_list/?weekly', g.token), 'RankingModel', false, 200],
    ['ranking history', () => s.get('/event/ranking_history/?event=weekly', g.token), 'EventHistoryModel', true, 200],
    ['challenge', () => s.get('/event/get_challenge_info/', g.token), 'ChallengeModel', false, 200],
    ['challenge try', () => s.post('/event/start_challenge/', { fee: 0 }, g.token), 'ChallengeModel', false, 200],
    ['challenge try at a stale fee', () => s.post('/event/start_challenge/', { fee: 5 }, g.token), 'KavloModel', false, 409],
    ['profile', () => s.get(`/user_management/profile/?target_user_id=${other.id}`, g.token), 'PersonalModel', false, 200],
    ['search', () => s.get('/user_management/search_in_users/?search=guest', g.token), 'UserModel', true, 200],
    ['user info', () => s.post('/user_management/change_user_info/', { insta_id: 'tramzo_fan' }, g.token), 'KavloModel', false, 200],
    ['further info', () => s.put('/user_management/change_user_info_old/', { gender: 1, education: 2, province: 3, age_range: 4 }, g.token), 'UserModel', false, 200],
    ['user name', () => s.put('/user_management/set_username/', { new_username: 'ContractKing' }, g.token), 'UserModel', false, 200],
    ['user name taken', () => s.put('/user_management/set_username/', { new_username: 'contractking' }, other.token), 'KavloModel', false, 400],
    ['password change refused', () => s.put('/user_management/set_password/', { new_password: 'another-pass', current_password: 'nope-nope' }, g.token), 'KavloModel', false, 401],
    ['login', () => s.put('/user_management/login/', { identifier: 'contractking', password: 'contract-pass' }, other.token), 'UserModel', false, 200],
    ['login unknown', () => s.put('/user_management/login/', { identifier: 'nobody', password: 'contract-pass' }, other.token), 'KavloModel', false, 404],
    ['login without password', () => s.put('/user_management/login/', { identifier: other.body.username, password: 'contract-pass' }, g.token), 'KavloModel', false, 403],
    ['e-mail code', () => s.post('/user_management/code/verify/', { code, email: 'contract@example.com' }, g.token), 'UserModel', false, 200],
    ['mobile send', () => s.post('/user_management/sms/send/', { mobile: '09123334455', validation_type: 0 }, g.token), 'UserModel', false, 200],
    ['recovery code', () => s.put('/user_management/forget_password_send_code/', { identifier: 'contract@example.com' }), 'KavloModel', false, 200],
    ['recovery refused', () => s.put('/user_management/forget_password_change/', { code: '1', identifier: 'contract@example.com', password: 'new-password' }), 'KavloModel', false, 400],
    ['inviter', () => s.post('/api/set_inviter/', { code: g.body.invitation_code }, other.token), 'UserModel', false, 200],
    ['behaviour event', () => s.post('/app/submit_user_behavior/', { event_main: 'Shop:Open', event_detail: 'coins', client_coin: 120 }, g.token), 'KavloModel', false, 200],
    ['mini-game start', () => s.post('/mini_game/start/', { mini_game_id: 4, cost: 0 }, g.token), 'MiniGameTypeModel', false, 200],
    ['mini-game start refused', () => s.post('/mini_game/start/', { mini_game_id: 4, cost: 40 }, g.token), 'KavloModel', false, 409],
    ['expired session', () => s.get('/app/v2/initial/?app_version=1.0.0', 'deadbeef'), 'KavloModel', false, 401],
  ];
  for (const [name, call, record, list, status] of cases) {
    const r = await call();
    assert.equal(r.status, status, `${name}: ${JSON.stringify(r.body)?.slice(0, 200)}`);
    if (list) {
      assert.ok(Array.isArray(r.body) && r.body.length > 0, `${name}: a non-empty list expected`);
      r.body.forEach((item: unknown, i: number) => check(record, item, `${name}[${i}]`));
    } else {
      check(record, r.body, name);
    }
    if (status >= 400) assert.ok(r.body.description.length > 0, `${name}: a description for the player`);
  }
});

test('the schema checker itself catches a misnamed key and a wrong value kind', () => {
  assert.throws(() => check('PenModel', { item: 1, type: 0, colour: 2 }, 'pen'), /no key "colour"/);
  const rules = { skip_price: 5, final_point: 100, join_game_fee: 0, skip_is_enable: true, competition_time: 90, min_coin_for_join: 0, reconnecting_time: 20, bot_join_wait_time: 5 };
  check('RoomRulesModel', rules, 'rules');
  assert.throws(() => check('RoomRulesModel', { ...rules, skip_price: '5' }, 'rules'), /int expected/);
  assert.throws(() => check('RoomRulesModel', { ...rules, final_point: undefined, bot_join_wait_time: 1.5 }, 'rules'), /int expected/);
});

test('a reward without an extra prize sends null for it, never an empty text the game would draw an icon for', () => {
  for (const sundry of [undefined, '']) assert.equal(rewardModel({ coin: 50, sundry }).sundry, null);
  assert.equal(rewardModel({ coin: 50, sundry: 'skips:2' }).sundry, 'skips:2');
});
