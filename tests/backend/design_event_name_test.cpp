#include "backend/helpers/DesignEventName.h"

#include <gtest/gtest.h>

namespace Kavlo::Helpers {
namespace {

class FollowsTheRule : public ::testing::TestWithParam<const char*> {};

TEST_P(FollowsTheRule, Valid) { EXPECT_TRUE(DesignEventName::IsValid(GetParam())); }

INSTANTIATE_TEST_SUITE_P(DesignEventName, FollowsTheRule,
                         ::testing::Values("Welcome:EnteredFirstTime", "Welcome:Tutorial:Init:Started",
                                           "Welcome:Tutorial:ShowNextWords:NumberOfDrawings_3",
                                           "Game:LoadingScene:room7:GameNumber_2", "Shop:IAP:Purchased:coins_500",
                                           "Shop:BazarInitiailze:Failed:errorCode_5", "Avatar:SelectItem:brain:4",
                                           "FinishGame:room7:Rank2", "GuiClick:UserAvatar:Ranking", "Click:Shop",
                                           "Tutorial:changeAvatar", "Tutorial2:freeCoin", "Challenge:EnterPage",
                                           "Settings:UserAccount:Login:Successful",
                                           "Welcome:Notification:دلمون برات تنگ شده"));

class BreaksTheRule : public ::testing::TestWithParam<const char*> {};

TEST_P(BreaksTheRule, Invalid) { EXPECT_FALSE(DesignEventName::IsValid(GetParam())); }

INSTANTIATE_TEST_SUITE_P(DesignEventName, BreaksTheRule,
                         ::testing::Values("", "Welcome", "Lobby:Opened", "welcome:Enter",
                                           "Shop:IAP:Purchased:", ":Game:Skip", "Game::Skip", "Game:A:B:C:D:E"));

TEST(DesignEventName, CountsAndHintKeysTakeTheirPlaces) {
  EXPECT_EQ(DesignEventName::Numbered("GameNumber", 12), "GameNumber_12");
  EXPECT_EQ(DesignEventName::Hint("Tutorial2", "change_avatar"), "Tutorial2:changeAvatar");
  EXPECT_EQ(DesignEventName::Hint("Tutorial", "ranking"), "Tutorial:ranking");
}

}  // namespace
}  // namespace Kavlo::Helpers
