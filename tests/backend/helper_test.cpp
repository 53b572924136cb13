#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "backend/helpers/Helper.h"
#include "backend/helpers/PreferenceKeys.h"
#include "backend/session/DataManager.h"
#include "tests/backend/test_folder.h"

namespace Kavlo::Helpers {
namespace {

TEST(Helper, ConvertStringToColor) {
  struct Case {
    std::optional<std::string> text;
    engine::Color expected;
  } cases[] = {
      {"EDC000", {237 / 255.f, 192 / 255.f, 0, 1}},
      {"edc000", {237 / 255.f, 192 / 255.f, 0, 1}},
      {"FF000080", {1, 0, 0, 128 / 255.f}},
      {"0F0", {0, 1, 0, 1}},
      {"00F8", {0, 0, 1, 136 / 255.f}},
      {"zz", {1, 1, 1, 1}},
      {std::nullopt, {1, 1, 1, 1}},
      {"", {1, 1, 1, 1}},
      {"#EDC000", {1, 1, 1, 1}},  // the "#" is added by the helper itself
      {"EDC00", {1, 1, 1, 1}},
      {"EDC00G", {1, 1, 1, 1}},
  };
  for (const auto& c : cases) EXPECT_EQ(Helper::ConvertStringToColor(c.text), c.expected) << c.text.value_or("null");
  const auto gold = Helper::ConvertStringToColor("EDC000");
  EXPECT_NEAR(gold.r, 0.929f, 0.001f);
  EXPECT_NEAR(gold.g, 0.753f, 0.001f);
}

TEST(Helper, GetPrizeText) {
  struct Case {
    std::int32_t coin, xp;
    std::optional<std::string> sundry;
    const char* expected;
  } cases[] = {
      {50, 0, std::nullopt, "<sprite=0><color=orange>50"},
      {0, 20, std::nullopt, " <sprite=3><color=blue>20"},
      {10, 5, "قلم", "<sprite=0><color=orange>10 <sprite=3><color=blue>5 <sprite=2><color=black>قلم"},
      {-5, 0, "", "<sprite=0><color=orange>-5 <sprite=2><color=black>"},
      {0, 0, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    Kavlo::Models::RewardModel reward;
    reward.coin = c.coin;
    reward.xp = c.xp;
    reward.sundry = c.sundry;
    EXPECT_EQ(Helper::GetPrizeText(reward), c.expected);
  }
}

TEST(Helper, SeparatNumber) {
  struct Case {
    double number;
    const char* expected;
  } cases[] = {{0, "0"},         {1000, "1,000"},     {999, "999"},       {1234567, "1,234,567"},
               {-4500, "-4,500"}, {1234.5, "1,235"},   {-0.4, "0"},        {100000, "100,000"},
               {12.49, "12"},    {-999999.5, "-1,000,000"}, {1e15, "1,000,000,000,000,000"}};
  for (const auto& c : cases) EXPECT_EQ(Helper::SeparatNumber(c.number), c.expected) << c.number;
}

TEST(Helper, UnderscoreToCamelCase) {
  struct Case {
    const char* name;
    const char* expected;
  } cases[] = {{"ranking", "ranking"},       {"change_name", "changeName"}, {"change_avatar", "changeAvatar"},
               {"FREE_COIN", "freeCoin"},    {"a__b", "aB"},                {"_", "_"},
               {"", ""},                     {"_lead", "lead"},             {"choose_mini_game", "chooseMiniGame"},
               {"First_Purchase", "firstPurchase"}};
  for (const auto& c : cases) EXPECT_EQ(Helper::underscoreToCamelCase(c.name), c.expected) << c.name;
}

TEST(Helper, PersianOrdinals) {
  ASSERT_EQ(Helper::nums.size(), 10u);
  EXPECT_EQ(Helper::nums[0], "اول");
  EXPECT_EQ(Helper::nums[2], "سوم");
  EXPECT_EQ(Helper::nums[9], "دهم");
}

TEST(Helper, FindMiniGameByID) {
  GameData::path = tramzo::testing::freshTestFolder() / "data.xml";
  Project::Common::Controllers::DataManager::Forget();
  auto& catalogue = Project::Common::Controllers::DataManager::gameData().miniGameTypes;
  catalogue.resize(3);
  catalogue[0].id = 4;
  catalogue[1].id = 8;
  catalogue[2].id = 8;
  EXPECT_EQ(Helper::FindMiniGameByID(8), &catalogue[1]);
  EXPECT_EQ(Helper::FindMiniGameByID(4), &catalogue[0]);
  EXPECT_EQ(Helper::FindMiniGameByID(5), nullptr);
  Project::Common::Controllers::DataManager::Forget();
}

TEST(PreferenceKeys, DeletingHintsKeepsTheOtherKeys) {
  const auto file = tramzo::testing::freshTestFolder() / "preferences.json";
  {
    engine::Preferences store(file);
    for (const auto key : PreferenceKeys::Hints) store.set_float(key, PreferenceKeys::HintTapped);
    store.set_int(PreferenceKeys::FirstPurchase, 1);
    store.set_int(PreferenceKeys::ShowVideo(31), 2);
    PreferenceKeys::DeleteHints(store);
  }
  engine::Preferences again(file);  // what the device keeps after a restart
  for (const auto key : PreferenceKeys::Hints) {
    EXPECT_FALSE(again.has_key(key)) << key;
    EXPECT_EQ(again.get_float(key, PreferenceKeys::HintNotShown), PreferenceKeys::HintNotShown);
  }
  EXPECT_EQ(again.get_int(PreferenceKeys::FirstPurchase), 1);
  EXPECT_EQ(again.get_int("showVideo_31"), 2);
  EXPECT_EQ(Helper::underscoreToCamelCase(PreferenceKeys::FreeCoin), "freeCoin");
}

}  // namespace
}  // namespace Kavlo::Helpers
