#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/models/ChallengeModel.h"
#include "backend/models/InitialModel.h"
#include "backend/models/KavloModel.h"
#include "backend/models/ParseReply.h"
#include "backend/models/PersonalModel.h"
#include "backend/models/RankingModel.h"
#include "backend/models/ServerAddressModel.h"
#include "platform/serialization/parse_error.h"

namespace Kavlo::Models {
namespace {

using tramzo::serialization::ParseError;

TEST(ParseReply, ErrorBodyFillsKavloModelAndIgnoresUnknownKeys) {
  const auto model = ParseReply<KavloModel>(
      R"({"status": "error", "description": "نام کاربری تکراری است", "coin": 120, "trace": {"x": [1]}})");
  EXPECT_EQ(model.status, "error");
  EXPECT_EQ(model.description, "نام کاربری تکراری است");
  EXPECT_EQ(model.detail, std::nullopt);
  EXPECT_EQ(model.coin, 120);
}

TEST(ParseReply, OneBodyReadsAsEitherRecordOfItsEndpoint) {
  // The item purchase is read as UserModel by the shop and as KavloModel by other screens.
  const std::string body = R"({"status": "ok", "coin": 250, "username": "Ali", "lvl": 3})";
  EXPECT_EQ(ParseReply<KavloModel>(body).coin, 250);
  const auto user = ParseReply<UserModel>(body);
  EXPECT_EQ(user.coin, 250);
  EXPECT_EQ(user.level, 3);
}

TEST(ParseReply, AnEmptyBodyGivesAllDefaults) {
  const auto user = ParseReply<UserModel>("{}");
  EXPECT_EQ(user, UserModel{});
  EXPECT_EQ(user.color, "EDC000");
  EXPECT_EQ(user.AvatarItems, std::nullopt);
}

TEST(ParseReply, UserReadsEveryRenamedKeyAndNestedRecords) {
  const auto user = ParseReply<UserModel>(R"({
      "isguest": true, "username": "Ali", "mobile": "09120000000", "token": "abc",
      "avatar_items": {"brain": 3, "brain_color": "FF0000", "eye": null, "mouth_color": "00FF00"},
      "lvl": 7, "weekly_rank": 12, "rewards_coin": 45.5, "user": 991, "id": 17,
      "reward": {"coin": 50, "unlocked_games": [1, 2], "medal": {"game": 4, "medal_url": "m.png"}},
      "pen": {"item": 30, "charge_type": 6}, "free_username_modify_chances": 2, "password": "p"})");
  EXPECT_TRUE(user.isguest);
  EXPECT_EQ(user.phone, "09120000000");
  ASSERT_TRUE(user.AvatarItems);
  EXPECT_EQ(user.AvatarItems->Brain, 3);
  EXPECT_EQ(user.AvatarItems->Eye, std::nullopt);    // null
  EXPECT_EQ(user.AvatarItems->Glass, std::nullopt);  // absent
  EXPECT_EQ(user.AvatarItems->MmouthColor, "00FF00");
  EXPECT_EQ(user.level, 7);
  EXPECT_EQ(user.weeklyRank, 12);
  EXPECT_FLOAT_EQ(user.score, 45.5f);
  EXPECT_EQ(user.userId, 991);
  ASSERT_TRUE(user.reward && user.reward->medal);
  EXPECT_EQ(user.reward->unLockedGames, (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(user.reward->medal->medalUrl, "m.png");
  ASSERT_TRUE(user.pen);
  EXPECT_EQ(user.pen->chargeType, 6);
  EXPECT_EQ(user.FreeUsernameModifyChances, 2);
  EXPECT_EQ(user.password, "p");
  EXPECT_EQ(ParseReply<UserModel>(R"({"acc_amount": 12.5, "unlimited_time": 0})").accAmount, "12.5");
}

TEST(ParseReply, InitialDataWithCatalogues) {
  const auto initial = ParseReply<InitialModel>(R"({
      "mini_games": [{"id": 1, "brain_type": 2, "mini_game_type": 3, "wrong_delay": 0.5}],
      "config": {"competition_time": 90, "free_coin_earning": 3600, "help_freeze_time_second": 4.5,
                 "cost_of_changing_mini_game_suggestion": [5, 10], "prize_of_inviter": [{"coin": 100}],
                 "prize_of_invited": {"coin": 20}, "default_pencil_id": 8},
      "user": {"username": "Sara", "coin": 300},
      "extra_data": {"welcome": true, "invite_count": 2, "must_change_password": true},
      "products": [{"title": "Coins", "items": [
          {"id": 5, "value": "25000.00", "buy_type": 2, "type": 3,
           "itemsObjects": {"coin": 500, "acc_amount": 1.5, "acc_period": 7},
           "items_in_pack": [{"id": 6, "item_type": "pen"}]}]}],
      "rooms": [{"room_id": "r1", "rules": {"skip_price": 5, "skip_is_enable": true}, "hidden": true}],
      "admin_messages": [{"id": 3, "button_info": [{"text": "Go", "prize_code": "P1"}]}],
      "event_rewards": [{"score": 3, "rank": 1, "reward": {"xp": 10}}],
      "game_rules": ["one", null],
      "pencils": [], "item_packs": [null, {"id": 9}]})");
  ASSERT_EQ(initial.miniGameTypes.size(), 1u);
  EXPECT_EQ(initial.miniGameTypes[0].miniGameType, 3);
  ASSERT_TRUE(initial.config);
  EXPECT_EQ(initial.config->FreeCoinEarningTime, 3600);
  EXPECT_EQ(initial.config->RoomConnectionTimeout, 10);  // absent: default kept
  EXPECT_EQ(initial.config->RoomReconnectMaxTry, 3);
  EXPECT_EQ(initial.config->costOfChangingMiniGameSuggestion, (std::vector<std::int32_t>{5, 10}));
  EXPECT_EQ(initial.config->prizeOfInviteFirend.at(0).coin, 100);
  EXPECT_EQ(initial.config->prizeOfSetInviter->coin, 20);
  EXPECT_EQ(initial.user->username, "Sara");
  EXPECT_TRUE(initial.extraData->welcomeTutorial);
  EXPECT_EQ(initial.extraData->inviteCount, 2);
  const auto& product = initial.products.at(0).products.at(0);
  EXPECT_EQ(initial.products[0].name, "Coins");
  EXPECT_DOUBLE_EQ(product.price, 25000.0);  // decimal sent as text
  EXPECT_EQ(product.penType, 3);
  EXPECT_EQ(product.itemsObjects->accPeriod, 7);  // read by the field name
  EXPECT_EQ(product.itemsInPack.at(0).itemType, "pen");
  EXPECT_EQ(initial.Rooms.at(0).Rules->SkipPrice, 5);
  EXPECT_TRUE(initial.Rooms[0].Hidden);
  EXPECT_EQ(initial.adminMessages.at(0).buttons.at(0).prizeCode, "P1");
  EXPECT_EQ(initial.event_rewards.at(0).reward->xp, 10);
  EXPECT_EQ(initial.gameRules, (std::vector<std::string>{"one", ""}));
  ASSERT_EQ(initial.specialOffers.size(), 1u);  // the null entry carries nothing
  EXPECT_EQ(initial.specialOffers[0].id, 9);
  EXPECT_TRUE(initial.prizes.empty());  // no forced prize
  EXPECT_FALSE(initial.challenge);
}

TEST(ParseReply, ListRepliesRankingsChallengeAndProfile) {
  const auto history = ParseReply<std::vector<EventHistoryModel>>(
      R"([{"date": "2026-12-18T00:00:00Z", "users": [{"username": "a"}, {"username": "b"}]}, {}])");
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(tramzo::serialization::format_date_time(history[0].date), "2026-12-18T00:00:00Z");
  EXPECT_EQ(history[0].users.at(1).username, "b");
  EXPECT_EQ(tramzo::serialization::format_date_time(history[1].date), "0001-01-01T00:00:00Z");  // never set

  const auto ranking = ParseReply<RankingModel>(
      R"({"best": [{"rank": 1}], "around_me": [{"rank": 40}, {"rank": 41}], "rewards": [{"coin": 9}]})");
  EXPECT_EQ(ranking.around_me.at(1).rank, 41);
  EXPECT_EQ(ranking.rewards.at(0).coin, 9);

  const auto challenge = ParseReply<::Models::ChallengeModel>(
      R"({"id": 4, "main_icon": "i.png", "medals": ["g", "s"], "current_score": null,
          "records": [{"username": "x"}], "user_score": 12, "change_menu_style": true})");
  EXPECT_EQ(challenge.mainIcon, "i.png");
  EXPECT_EQ(challenge.medals, (std::vector<std::string>{"g", "s"}));
  EXPECT_EQ(challenge.currentScore, std::nullopt);
  EXPECT_FLOAT_EQ(challenge.userScore, 12.f);

  const auto profile = ParseReply<PersonalModel>(
      R"({"user_profile": {"username": "z"}, "user_games_info": {"winners": 0.5},
          "minigames_average_time": [{"average_time": 2.5}], "medals": [{"total": 3}]})");
  EXPECT_EQ(profile.userProfile->username, "z");
  EXPECT_FLOAT_EQ(profile.gameinfo->winners, 0.5f);
  EXPECT_FLOAT_EQ(profile.minigames_averages.at(0).average_time, 2.5f);
  EXPECT_EQ(profile.medals.at(0).total, 3);

  const auto search = ParseReply<std::vector<UserModel>>("[]");
  EXPECT_TRUE(search.empty());

  const auto addresses = ParseReply<Project::Common::Models::ServerAddressModel>(
      R"({"django": "https://a.example", "nodejs": "wss://b.example"})");
  EXPECT_EQ(addresses.Django, "https://a.example");
  EXPECT_EQ(addresses.Nodejs, "wss://b.example");
}

TEST(ParseReply, WrongKindsAreClearErrors) {
  struct Case {
    std::string body;
    std::string expected;  // the start of the message
  };
  const Case cases[] = {
      {R"({"coin": {"a": 1}})", "KavloModel.coin: expected a whole number, got an object"},
      {R"({"coin": 1.5})", "KavloModel.coin: expected a whole number, got a fraction"},
      {R"({"coin": 3000000000})", "KavloModel.coin: number out of range"},
      {R"({"coin": "many"})", "KavloModel.coin: \"many\" is not a whole number"},
      {R"({"coin": null})", "KavloModel.coin: expected a whole number, got null"},
      {R"({"status": ["x"]})", "KavloModel.status: expected text, got an array"},
      {R"({"status": true})", "KavloModel.status: expected text, got true or false"},
      {R"([1, 2])", "KavloModel: expected an object, got an array"},
      {R"({"coin": 1)", "not JSON"},
      {"", "not JSON"},
  };
  for (const auto& c : cases) {
    try {
      ParseReply<KavloModel>(c.body);
      ADD_FAILURE() << c.body << " was accepted";
    } catch (const ParseError& error) {
      EXPECT_EQ(std::string(error.what()).substr(0, c.expected.size()), c.expected) << error.what();
    }
  }

  // The path leads to the faulty field deep inside lists and records.
  try {
    ParseReply<InitialModel>(R"({"products": [{"items": [{}, {"is_open": "yes"}]}]})");
    ADD_FAILURE();
  } catch (const ParseError& error) {
    EXPECT_STREQ(error.what(), "InitialModel.products[0].products[1].isOpen: expected true or false, got text");
  }
  EXPECT_THROW(ParseReply<std::vector<UserModel>>(R"({"username": "a"})"), ParseError);

  // Packs within packs: a sane depth reads, a hostile one is refused instead of overflowing.
  auto nested = [](int depth) {
    std::string body;
    for (int i = 0; i < depth; ++i) body += R"({"id": 1, "items_in_pack": [)";
    for (int i = 0; i < depth; ++i) body += "]}";
    return body;
  };
  EXPECT_EQ(ParseReply<ProductModel>(nested(20)).itemsInPack.at(0).itemsInPack.at(0).id, 1);
  struct Hostile {
    int depth;
    std::string refusal;  // records past their limit, or JSON past the reader's
  };
  for (const Hostile& c : {Hostile{100, "nested more than 64 deep"}, Hostile{100000, "nested more than 1024 deep"}}) {
    try {
      ParseReply<ProductModel>(nested(c.depth));
      ADD_FAILURE() << c.depth;
    } catch (const ParseError& error) {
      EXPECT_NE(std::string(error.what()).find(c.refusal), std::string::npos) << error.what();
    }
  }
  EXPECT_THROW(ParseReply<EventHistoryModel>(R"({"date": "yesterday"})"), ParseError);
  EXPECT_THROW(ParseReply<::Models::AvatarModel>(R"({"brain": "3a"})"), ParseError);
}

}  // namespace
}  // namespace Kavlo::Models
