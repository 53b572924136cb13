/*
 * Builds a filled GameData whose values come from literals and list indexes, with no clock or
 * random source here. samplePlayer and sampleProduct turn a number into one record, and
 * sampleSession calls them with separate number ranges, so a record's id tells which list it came
 * from. CatalogueSize scales the long lists, while the short ones have fixed lengths. Some fields
 * are left empty or absent on purpose of variety, so that both forms occur in one session.
 */
#pragma once
// A session as a long-time player's phone holds it: a full catalogue from the back end and
// every kind of field filled, Persian text and characters XML must escape included.
#include <string>

#include "backend/session/GameData.h"

namespace tramzo::samples {

// sampleSession needs at least one product, since it fills a pack inside the first one, and at
// least one pen for the default pen id to name an entry.
struct CatalogueSize {
  int products = 50;
  int pens = 30;
  int rooms = 20;
  int rankingUsers = 100;
  int avatarItems = 200;
};

// Equal n gives equal fields, and the name, email, phone and ids differ from one n to the next.
// The remainders cycle through the variants: n = 0 is a guest with glasses, n = 1 is neither.
inline Kavlo::Models::UserModel samplePlayer(int n) {
  Kavlo::Models::UserModel user;
  user.isguest = n % 3 == 0;
  user.username = "player_" + std::to_string(n);
  user.email = "player" + std::to_string(n) + "@example.ir";
  // Adding to 1000000 keeps the number at eleven digits without padding: n = 5 gives
  // "09121000005".
  user.phone = "0912" + std::to_string(1000000 + n);
  user.avatar = "https://cdn.example.ir/avatars/" + std::to_string(n) + ".png";
  user.token = "tok" + std::to_string(n * 7919);
  ::Models::AvatarModel avatar;
  avatar.Brain = n % 5;
  avatar.BrainLink = "https://cdn.example.ir/brain/" + std::to_string(n % 5) + ".png";
  avatar.BrainColor = "FF8800";
  avatar.Eye = n % 7;
  avatar.EyeColor = "00AAFF";
  if (n % 2 == 0) avatar.Glass = 2;  // the odd ones wear none: an absent optional number
  avatar.Mouth = 1;
  avatar.MmouthColor = "C00000";
  user.AvatarItems = avatar;
  user.gender = n % 2;
  user.ageRange = n % 4;
  user.color = "EDC000";
  user.coin = 1500 + n * 13;
  user.skips = n % 4;
  user.xp = n * 37;
  user.next_xp = 1000;
  user.level = 1 + n % 30;
  user.rank = n + 1;
  user.weeklyRank = 100 - n;
  // Multiples of 12.5 this small are exact in a float, so they can be compared without a
  // tolerance.
  user.score = 12.5f * static_cast<float>(n);
  user.invitationCode = "INV" + std::to_string(n);
  Kavlo::Models::RewardModel reward;
  reward.coin = 50;
  reward.xp = 10;
  reward.unLockedGames = {1, 2, 3};
  user.reward = reward;
  user.userId = 5000 + n;
  user.id = 5000 + n;
  user.FreeUsernameModifyChances = 1;
  user.pen = Kavlo::Models::PenModel{n % 30, 1, n % 8, 1, 100};
  return user;
}

inline Kavlo::Models::ProductModel sampleProduct(int n, int buyType) {
  Kavlo::Models::ProductModel product;
  product.id = n;
  product.name = "بسته سکه " + std::to_string(n);
  product.image = "https://cdn.example.ir/shop/" + std::to_string(n) + ".png";
  // One product in four has a tag and the others an empty string: n = 4 is tagged, n = 5 is not.
  product.tag = n % 4 == 0 ? "پرفروش" : "";
  product.title = "Coins & more <" + std::to_string(n) + ">";
  product.attributionToken = "ab12cd";
  product.amount = 100 * n;
  product.itemsObjects = Kavlo::Models::ProductItemsModel{100 * n, 0.5f, 30};
  product.price = 25000.0 + 1000.0 * n;
  product.buyType = buyType;
  product.isOpen = n % 2 == 0;
  product.list = n % 3;
  product.level = n % 30;
  product.color = n % 8;
  product.penType = 1 + n % 3;
  product.remainingCharge = 0.75f;
  product.maxCharge = 1.0f;
  product.chargeType = 1;
  product.chargeValue = 20;
  product.itemType = "coin";
  return product;
}

inline Kavlo::Helpers::GameData sampleSession(CatalogueSize size = {}) {
  using namespace Kavlo::Models;
  Kavlo::Helpers::GameData data;
  data.information.welcomeTutorial = true;
  data.information.inviteCount = 3;
  data.localData.lastLoginDate = "1405/10/01";
  data.localData.numberOfDaysLoggedIn = 42;
  data.localData.NumberOfStartedGames = 120;
  data.localData.isMusicOn = false;
  // This time has seven fractional digits, down to 100 nanoseconds, and the next one has none, so
  // both forms are parsed.
  data.localData.NextTimeToEarnFreeCoin =
      tramzo::serialization::parse_date_time("2026-12-22T18:30:15.1234567Z");
  data.localData.nextTimeToSeeVideoAd = tramzo::serialization::parse_date_time("2026-12-22T19:00:00Z");
  data.localData.DjangoServerAddress = "https://api.example.ir";
  data.localData.NodeJsServerAddress = "wss://rooms.example.ir";
  data.localData.readedMessages = {1, 4, 9};
  data.localData.notStartedSets = {7};
  data.localData.tutorialIsCompleted = true;
  data.user = samplePlayer(0);
  data.user.username = "Ali";
  // This text occurs nowhere else in the session, so a search for it in stored output tells
  // whether the password was written.
  data.user.password = "never-stored";

  data.challenge.id = 12;
  data.challenge.name = "چالش هفته";
  data.challenge.medals = {"gold", "silver", "bronze"};
  data.challenge.currentScore = 340;
  data.challenge.rewards.push_back(RewardModel{200, 40, 0, "Pen", ::Models::MedalModel{3, 10, "m.png", {}}, {}});
  // Numbers from 200 here and from 300 in the event history stay clear of the ranking players, who
  // are 0 to 100 at the default size.
  for (int i = 0; i < 5; ++i) data.challenge.records.push_back(samplePlayer(200 + i));
  data.remoteConfigs.scoringMethod = 1;

  GameModel game;
  game.id = 77;
  game.firstPlayer = "Ali";
  game.secondPlayer = "Sara";
  // Copies the avatar of data.user, so the user must be filled before this.
  game.firstPlayerAvatar = data.user.AvatarItems;
  data.GameList = {{game, game}, {}};

  EventHistoryModel week;
  week.date = tramzo::serialization::parse_date_time("2026-12-18T00:00:00Z");
  for (int i = 0; i < 3; ++i) week.users.push_back(samplePlayer(300 + i));
  data.EventHistory = {week};

  ProductsListModel coins{{}, "سکه"}, bundles{{}, "بسته‌ها"};
  // Even numbers go to coins and odd ones to bundles, 25 each at the default size. Number 0 is a
  // coin product, so one product is enough for front() below.
  for (int i = 0; i < size.products; ++i) (i % 2 ? bundles : coins).products.push_back(sampleProduct(i, 2));
  coins.products.front().itemsInPack = {sampleProduct(900, 1), sampleProduct(901, 1)};
  data.Products = {coins, bundles};
  data.SpecialOffers = {sampleProduct(950, 2)};
  for (int i = 0; i < size.pens; ++i) data.pencils.push_back(sampleProduct(1000 + i, i % 2 ? 1 : 5));

  data.config.competitionTime = 90;
  data.config.prizeDaily = "50,60,70";
  data.config.costOfChangingMiniGameSuggestion = {10, 20, 40};
  data.config.prizeOfInviteFirend = {RewardModel{100, 0, 0, {}, {}, {}}, RewardModel{200, 5, 0, {}, {}, {}}};
  data.config.prizeOfSetInviter = RewardModel{50, 0, 0, {}, {}, {}};
  data.config.HelpFreezeTimeSecond = 5.5f;
  data.config.JoinGameFee = 20;
  // The pens above are numbered from 1000, so this is the id of the first.
  data.config.defaultPenID = 1000;

  // With 100 users, players 0 to 49 go to best and 50 to 99 to around_me, while the weekly list
  // holds players 1 to 100, one place further on.
  for (int i = 0; i < size.rankingUsers; ++i) {
    (i < size.rankingUsers / 2 ? data.RankingAll.best : data.RankingAll.around_me).push_back(samplePlayer(i));
    data.RankingWeekly.best.push_back(samplePlayer(i + 1));
  }
  data.RankingAll.rewards = {RewardModel{1000, 0, 0, {}, {}, {}}};
  data.RankingWeekly.date_of_weekend = "2026-12-25";

  for (int i = 0; i < 6; ++i) {
    MiniGameTypeModel miniGame;
    miniGame.id = i + 1;
    miniGame.name = "mini" + std::to_string(i);
    miniGame.brainType = i % 3;
    miniGame.miniGameType = i;
    miniGame.persianName = "بازی " + std::to_string(i);
    miniGame.wrongDelay = 0.25f * static_cast<float>(i);
    miniGame.isUnlocked = i < 3;
    miniGame.difficultyLevel = "easy";
    data.miniGameTypes.push_back(miniGame);
  }
  data.gameRules = {"Draw fast", "قانون دوم", ""};
  // Copies the first mini game, so it has to come after the loop that fills miniGameTypes.
  data.savedMiniGameAverage = {SavedMiniGameAverageModel{"Ali", "2026-12-01", {data.miniGameTypes[0]}}};
  data.friendlyGames = {5, 8};

  const char* parts[] = {"brain", "eye", "glass", "mustache", "mouth"};
  // The five lists must exist before the loop indexes them. Item 7 goes to list 2 as a "glass",
  // and 200 items make 40 in each list.
  data.AvatarObj.resize(5);
  for (int i = 0; i < size.avatarItems; ++i)
    data.AvatarObj[i % 5].push_back(::Models::AvatarItemModel{i, 10 * i, "coin", parts[i % 5],
                                                              "https://cdn.example.ir/a/" + std::to_string(i) + ".png",
                                                              "FFFFFF"});

  for (int i = 0; i < size.rooms; ++i) {
    RoomModel room;
    room.RoomID = "room_" + std::to_string(i);
    room.UnlockLevel = i;
    room.RoomName = "اتاق " + std::to_string(i);
    room.Rules = RoomRulesModel{5, 100, 20, true, 90, 50, 15, 8};
    room.Prize = "500";
    // Only room 19 is hidden, the last of the default twenty; a smaller size has no hidden room.
    room.Hidden = i == 19;
    data.Rooms.push_back(room);
  }
  for (int i = 0; i < 10; ++i) data.avatars.push_back(sampleProduct(2000 + i, 1));
  MessageModel message;
  message.id = 4;
  message.title = "خوش آمدید";
  // An XML parser turns a literal CR LF into a single LF, so the carriage return survives only if
  // it is written as a character reference.
  message.description = "Line one\r\nline two & three";
  message.buttons = {MessageButton{"Open", "https://example.ir", {}}, MessageButton{"Prize", {}, "GIFT50"}};
  data.adminMessages = {message};
  return data;
}

}  // namespace tramzo::samples
