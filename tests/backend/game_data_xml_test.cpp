#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "backend/session/GameData.h"
#include "platform/serialization/atomic_file.h"
#include "platform/serialization/parse_error.h"
#include "tests/support/sample_session.h"

namespace Kavlo::Helpers {
namespace {

using tramzo::serialization::ParseError;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(GameDataXml, AFullSessionRoundTrips) {
  const auto session = tramzo::samples::sampleSession();
  const auto text = session.ToXml();
  auto back = GameData::FromXml(text);
  // The password never reaches the file; everything else comes back as it was.
  EXPECT_EQ(back.user.password, std::nullopt);
  back.user.password = session.user.password;
  EXPECT_EQ(back, session);
  EXPECT_EQ(GameData::FromXml(text).ToXml(), text);
}

TEST(GameDataXml, WritesTheLayoutOfTheDotNetSerializer) {
  auto session = tramzo::samples::sampleSession({2, 1, 1, 2, 5});
  session.user.AvatarItems->Glass.reset();
  session.user.email.reset();
  session.user.password = "secret";
  const auto text = session.ToXml();
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Data xmlns:xsi=\""
                       "http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
                       "  <Information>\n    <welcomeTutorial>true</welcomeTutorial>\n",
                       0),
            0u)
      << text.substr(0, 300);
  const char* expected[] = {
      "      <Glass xsi:nil=\"true\" />\n",
      "    <NextTimeToEarnFreeCoin>2026-12-22T18:30:15.1234567Z</NextTimeToEarnFreeCoin>\n",
      "    <NotStartedSets>\n      <int>7</int>\n    </NotStartedSets>\n",
      "    <WithoutRivalGames />\n",
      "  <MiniGameTypes>\n    <MiniGame>\n      <id>1</id>\n",
      "  <GameRules>\n    <Rule>Draw fast</Rule>\n    <Rule>قانون دوم</Rule>\n    <Rule />\n  </GameRules>\n",
      "  <FriendlyGames>\n    <GameID>5</GameID>\n",
      "  <GameList>\n    <ArrayOfGameModel>\n      <GameModel>\n        <id>77</id>\n",
      "    <ArrayOfGameModel />\n  </GameList>\n",
      "  <AvatarObj>\n    <ArrayOfAvatarItemModel>\n      <AvatarItemModel>\n        <ID>0</ID>\n",
      "  <MiniGamesAverages>\n    <SavedMiniGameAverage>\n      <username>Ali</username>\n",
      "<title>Coins &amp; more &lt;0&gt;</title>",
      "<description>Line one&#xD;\nline two &amp; three</description>",
      "<price>25000</price>",
      "<score>12.5</score>",
      "<isMusicOn>false</isMusicOn>",
      "</admin_messages>\n</Data>",
  };
  for (const char* part : expected) EXPECT_TRUE(contains(text, part)) << part;
  const auto userFrom = text.find("  <User>\n"), userTo = text.find("  </User>\n");
  ASSERT_LT(userFrom, userTo);
  const auto user = text.substr(userFrom, userTo - userFrom);
  EXPECT_TRUE(contains(user, "<username>Ali</username>"));
  EXPECT_FALSE(contains(user, "<password"));
  EXPECT_FALSE(contains(text, "secret"));
  EXPECT_FALSE(contains(user, "<email"));     // null text is left out
  EXPECT_FALSE(contains(text, "<customId"));  // null text is left out
  EXPECT_EQ(text.back(), '>');
}

TEST(GameDataXml, ReadsAFileWrittenByTheDotNetSerializer) {
  const auto data = GameData::FromXml(
      tramzo::serialization::read_whole_file(std::string(TRAMZO_BACKEND_FIXTURES) + "/dotnet-session.xml"));
  EXPECT_TRUE(data.information.welcomeTutorial);
  EXPECT_TRUE(data.information.must_change_password);
  EXPECT_EQ(data.information.inviteCount, 4);
  EXPECT_EQ(data.localData.lastLoginDate, "12/22/2026");
  EXPECT_FALSE(data.localData.isMusicOn);
  EXPECT_EQ(tramzo::serialization::format_date_time(data.localData.NextTimeToEarnFreeCoin),
            "2026-12-22T18:30:15.1234567Z");
  EXPECT_EQ(tramzo::serialization::format_date_time(data.localData.nextTimeToSeeVideoAd), "2026-12-22T18:30:00Z");
  EXPECT_EQ(data.localData.NodeJsServerAddress, std::nullopt);
  EXPECT_EQ(data.localData.notFinishedSets, (std::vector<std::int32_t>{3, 5}));
  EXPECT_FALSE(data.localData.wantShowRatings);
  EXPECT_EQ(data.localData.readedMessages, (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(data.user.username, "Ali & Sara");
  EXPECT_EQ(data.user.email, "");  // an empty element is empty text, not null
  EXPECT_EQ(data.user.token, "9f8e7d");
  EXPECT_EQ(data.user.AvatarItems->Brain, 3);
  EXPECT_EQ(data.user.AvatarItems->Eye, std::nullopt);
  EXPECT_EQ(data.user.AvatarItems->Mustache, 1);
  EXPECT_EQ(data.user.coin, 2750);
  EXPECT_FLOAT_EQ(data.user.score, 1500.f);
  EXPECT_EQ(data.user.pen->chargeType, 6);
  EXPECT_EQ(data.challenge.medals, (std::vector<std::string>{"gold", ""}));
  EXPECT_EQ(data.challenge.rewards.at(0).coin, 100);
  EXPECT_EQ(data.challenge.currentScore, std::nullopt);
  EXPECT_TRUE(std::isnan(data.challenge.userScore));
  EXPECT_EQ(data.remoteConfigs.scoringMethod, 1);
  ASSERT_EQ(data.GameList.size(), 2u);
  EXPECT_EQ(data.GameList[0].at(0).firstPlayer, "Ali");
  EXPECT_TRUE(data.GameList[1].empty());
  EXPECT_EQ(data.EventHistory.at(0).users.at(0).username, "winner");
  const auto& product = data.Products.at(0).products.at(0);
  EXPECT_EQ(product.name, "بسته سکه");
  EXPECT_EQ(product.itemsObjects->accPeriod, 7);
  EXPECT_EQ(product.itemsInPack.at(0).id, 6);
  EXPECT_EQ(data.pencils.at(0).penType, 2);
  EXPECT_EQ(data.config.costOfChangingMiniGameSuggestion, (std::vector<std::int32_t>{10, 20}));
  EXPECT_EQ(data.config.RoomConnectionTimeout, 12);
  EXPECT_EQ(data.config.RoomReconnectTimeout, 2);  // missing element: default kept
  EXPECT_EQ(data.RankingWeekly, Kavlo::Models::RankingModel{});
  EXPECT_EQ(data.miniGameTypes.at(0).id, 7);
  EXPECT_EQ(data.gameRules, (std::vector<std::string>{"Draw fast"}));
  EXPECT_EQ(data.friendlyGames, (std::vector<std::int32_t>{5}));
  EXPECT_EQ(data.AvatarObj.at(0).at(0).Part, "brain");
  EXPECT_EQ(data.Rooms.at(0).Rules->SkipPrice, 5);
  EXPECT_EQ(data.adminMessages.at(0).buttons.at(0).prizeCode, "GIFT50");
}

TEST(GameDataXml, MissingElementsKeepTheirDefaults) {
  const auto data = GameData::FromXml("<Data><User><coin>5</coin></User><LocalData /></Data>");
  GameData expected;
  expected.user.coin = 5;
  expected.localData.NextTimeToEarnFreeCoin = data.localData.NextTimeToEarnFreeCoin;
  expected.localData.nextTimeToSeeVideoAd = data.localData.nextTimeToSeeVideoAd;
  EXPECT_EQ(data, expected);
  EXPECT_EQ(data.user.color, "EDC000");
  EXPECT_TRUE(data.localData.isSoundOn);
  EXPECT_EQ(data.config.RoomReconnectMaxTry, 3);
}

TEST(GameDataXml, BadFilesAreClearErrors) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"", "not well-formed XML"},
      {"<Data><User><coin>5</coin></User>", "not well-formed XML"},
      {"<Session />", "the root element is \"Session\", not \"Data\""},
      {"<Data><User><coin>lots</coin></User></Data>", "Data.User.coin: \"lots\" is not a whole number"},
      {"<Data><LocalData><isMusicOn>yes</isMusicOn></LocalData></Data>", "Data.LocalData.isMusicOn: "},
      {"<Data><rooms><RoomModel /><RoomModel><Hidden>2</Hidden></RoomModel></rooms></Data>",
       "Data.rooms[1].Hidden: "},
      {"<Data><LocalData><nextTimeToSeeVideoAd>soon</nextTimeToSeeVideoAd></LocalData></Data>",
       "Data.LocalData.nextTimeToSeeVideoAd: \"soon\" is not a date-time"},
  };
  std::string deep = "<Data><pencils>";
  for (int i = 0; i < 100000; ++i) deep += "<ProductModel><itemsInPack>";
  for (int i = 0; i < 100000; ++i) deep += "</itemsInPack></ProductModel>";
  deep += "</pencils></Data>";
  EXPECT_THROW(GameData::FromXml(deep), ParseError);

  for (const auto& c : cases) {
    try {
      GameData::FromXml(c.text);
      ADD_FAILURE() << c.text << " was accepted";
    } catch (const ParseError& error) {
      EXPECT_EQ(std::string(error.what()).rfind(c.expected, 0), 0u) << error.what();
    }
  }
}

}  // namespace
}  // namespace Kavlo::Helpers
