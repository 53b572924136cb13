#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "backend/controllers/WebForm.h"
#include "backend/settings/ClientSettings.h"
#include "tests/backend/test_folder.h"

namespace {

using Kavlo::Settings::ClientSettings;
using Kavlo::Settings::SettingsError;

std::filesystem::path write(const std::string& text) {
  const auto file = tramzo::testing::freshTestFolder() / "settings.json";
  std::ofstream(file) << text;
  return file;
}

TEST(ClientSettings, DefaultsThenTheFileThenTheCommandLine) {
  const auto none = ClientSettings::Load(tramzo::testing::freshTestFolder() / "settings.json");
  EXPECT_EQ(none, ClientSettings{});
  EXPECT_TRUE(none.backendUrl.starts_with("https://"));
  EXPECT_TRUE(none.roomServerUrl.starts_with("wss://"));

  const auto file = write(R"({"backend_url": "http://127.0.0.1:8000/", "app_version": "1.2.0",
                              "attribution_tokens": {"level_up": "abc123"}})");
  const auto fromFile = ClientSettings::Load(file);
  EXPECT_EQ(fromFile.backendUrl, "http://127.0.0.1:8000");  // no trailing slash
  EXPECT_EQ(fromFile.appVersion, "1.2.0");
  EXPECT_EQ(fromFile.attributionTokens.levelUp, "abc123");
  EXPECT_EQ(fromFile.attributionTokens.firstStart, ClientSettings{}.attributionTokens.firstStart);

  const auto overridden = ClientSettings::Load(file, {"app_version=2.0.0", "attribution_tokens.level_up=zzz999",
                                                      "support_mail=help@example.ir"});
  EXPECT_EQ(overridden.appVersion, "2.0.0");
  EXPECT_EQ(overridden.attributionTokens.levelUp, "zzz999");
  EXPECT_EQ(overridden.supportMail, "help@example.ir");
  EXPECT_EQ(overridden.backendUrl, "http://127.0.0.1:8000");
}

TEST(ClientSettings, EachPlayerLevelOneToTwentyHasItsOwnMatchTokens) {
  const auto& tokens = ClientSettings{}.matchLevelTokens;
  std::set<std::string> seen;
  for (const auto* list : {&tokens.load, &tokens.skip, &tokens.clear}) {
    ASSERT_EQ(list->size(), 20u);
    for (const auto& token : *list) {
      EXPECT_EQ(token.size(), 6u) << token;
      seen.insert(token);
    }
  }
  EXPECT_EQ(seen.size(), 60u);
  using Kavlo::Settings::MatchLevelTokens;
  EXPECT_EQ(MatchLevelTokens::ForLevel(tokens.skip, 1), tokens.skip.front());
  EXPECT_EQ(MatchLevelTokens::ForLevel(tokens.skip, 20), tokens.skip.back());
  EXPECT_EQ(MatchLevelTokens::ForLevel(tokens.skip, 21), "");
  EXPECT_EQ(MatchLevelTokens::ForLevel(tokens.skip, 0), "");
}

TEST(ClientSettings, MistakesAreNamed) {
  struct Case {
    std::string file;
    std::vector<std::string> overrides;
    std::string named;
  };
  const Case cases[] = {
      {R"({"backend_ulr": "https://x"})", {}, "backend_ulr"},
      {R"({"attribution_tokens": {"nope": "abc123"}})", {}, "attribution_tokens.nope"},
      {R"({"backend_url": )", {}, "not JSON"},
      {R"([1, 2])", {}, "not a JSON object"},
      {R"({"backend_url": "ftp://x"})", {}, "ftp://x"},
      {R"({"room_server_url": "https://x"})", {}, "https://x"},
      {R"({"store_market": "gplay"})", {}, "gplay"},
      {R"({"attribution_tokens": {"level_up": "TOO-LONG"}})", {}, "level_up"},
      {R"({"match_level_tokens": {"skip": ["abc123"]}})", {}, "match_level_tokens.skip needs one token per level"},
      {R"({"match_level_tokens": {"clear": ["aaaaaa","aaaaaa","aaaaaa","aaaaaa","aaaaaa","aaaaaa","aaaaaa","aaaaaa",
           "aaaaaa","aaaaaa","aaaaaa","aaaaaa","aaaaaa","aaaaaa","aaaaaa","aaaaaa","aaaaaa","aaaaaa","aaaaaa","Bad!"]}})",
       {}, "match_level_tokens.clear holds \"Bad!\""},
      {R"({"app_version": {}})", {}, "app_version"},
      {"{}", {"no_equals"}, "no_equals"},
      {"{}", {"attribution_tokens=abc123"}, "attribution_tokens"},
      {"{}", {"mystery=1"}, "mystery"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto file = write(c.file);
    try {
      ClientSettings::Load(file, c.overrides);
      ADD_FAILURE() << "accepted";
    } catch (const SettingsError& error) {
      EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
    }
  }
}

TEST(WebForm, ValuesArePercentEncodedAsUtf8) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain-Text_1.2~", "plain-Text_1.2~"},
      {"a&b=c", "a%26b%3Dc"},
      {"two words+", "two%20words%2B"},
      {"سلام", "%D8%B3%D9%84%D8%A7%D9%85"},
      {"?#/%", "%3F%23%2F%25"},
      {"", ""},
  };
  for (const auto& [text, encoded] : cases) EXPECT_EQ(Kavlo::Controllers::PercentEncode(text), encoded) << text;
  Kavlo::Controllers::WebForm form;
  form.AddField("code", "a b");
  form.AddField("item_id", std::int32_t{42});
  form.AddField("big", std::int64_t{-9000000000});
  EXPECT_EQ(form.Encode(), "code=a%20b&item_id=42&big=-9000000000");
}

}  // namespace
