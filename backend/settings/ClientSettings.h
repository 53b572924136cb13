#pragma once
// The client's settings: server addresses, the app's version, service tokens and keys. Every
// value has a compiled-in default; a settings file in the data folder replaces some of them,
// and "--setting key=value" on the command line replaces those again.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/serialization/field_table.h"

namespace Kavlo::Settings {

// The attribution service's event tokens (six characters each), one per tracked moment.
struct AttributionTokens {
  std::string firstStart = "f1st0a";
  std::string returningStart = "r3tu0b";
  std::string tutorialStarted = "tut0st";
  std::string tutorialFinished = "tut0fn";
  std::string levelUp = "lvl0up";
  std::string matchStart = "mtc0st";
  std::string matchClear = "mtc0cl";
  std::string matchSkip = "mtc0sk";
  std::string advertRequested = "adv0rq";
  std::string advertShown = "adv0sh";
  std::string advertRewarded = "adv0rw";
  std::string freeCoin = "fre0cn";
  std::string videoReward = "vid0rw";
  std::string penPurchase = "pen0by";

  bool operator==(const AttributionTokens&) const = default;
};

// The attribution tokens of a match, one per player level 1 to 20 (level 1 first): sent when a
// match scene loads, when skip is pressed and when clear is pressed.
struct MatchLevelTokens {
  std::vector<std::string> load = Numbered("ld");
  std::vector<std::string> skip = Numbered("sk");
  std::vector<std::string> clear = Numbered("cl");

  static constexpr int kLevels = 20;
  // The token of `level` in `tokens`; empty outside levels 1 to 20.
  static std::string ForLevel(const std::vector<std::string>& tokens, int level) {
    if (level < 1 || level > kLevels || level > static_cast<int>(tokens.size())) return {};
    return tokens[static_cast<std::size_t>(level - 1)];
  }
  bool operator==(const MatchLevelTokens&) const = default;

 private:
  // "ld01mx" … "ld20mx": six characters each.
  static std::vector<std::string> Numbered(const char* prefix) {
    std::vector<std::string> out;
    for (int level = 1; level <= kLevels; ++level)
      out.push_back(prefix + std::string(level < 10 ? "0" : "") + std::to_string(level) + "mx");
    return out;
  }
};

// Placement ids of the advert network.
struct AdvertPlacements {
  std::string rewardedVideo = "tramzo-rewarded-video";
  std::string banner = "tramzo-banner";
  std::string native = "tramzo-native";

  bool operator==(const AdvertPlacements&) const = default;
};

struct ClientSettings {
  // Base address of the HTTP back end, without a trailing slash.
  std::string backendUrl = "https://api.tramzo.ir";
  // The room server (wss:// in production).
  std::string roomServerUrl = "wss://rooms.tramzo.ir";
  // The maker's web site, which serves the address list "/tramzo/address.json".
  std::string makerSiteUrl = "https://tramzo.ir";
  std::string appVersion = "1.0.0";
  // Extra certificate authorities (a PEM file) trusted beside the system's; empty: none.
  std::string caFile;
  std::string gameAnalyticsKey = "tramzo-game-analytics-key";
  std::string gameAnalyticsSecret = "tramzo-game-analytics-secret";
  AttributionTokens attributionTokens;
  std::string revenueEventSlug = "purchase";
  // The session-recording service's client key for this app (a settings file may name another).
  std::string sessionRecordingKey = "e81f7d20b6a4c93e05f1d7b2a86c49e0d3f25b17";
  AdvertPlacements advertPlacements;
  // Which app store this build sells through: "bazar" or "myket".
  std::string storeMarket = "bazar";
  // Store keys are never built in: without them the store refuses to sell.
  std::string bazaarPublicKey;
  std::string myketPublicKey;
  // The desktop's emulated store: the key it signs purchase tokens with (the back end's store
  // secret of the same market) and how its purchase sheet answers ("ask", "fail", "pending").
  std::string storeSigningKey;
  std::string storeSheet = "ask";
  std::string supportMail = "support@tramzo.ir";
  // The game's page on each store's web site, which the update alerts open.
  std::string bazaarPageUrl = "https://cafebazaar.ir/app/ir.tramzo.game";
  std::string myketPageUrl = "https://myket.ir/app/ir.tramzo.game";
  MatchLevelTokens matchLevelTokens;
  // People's stroke drawings (Quick Draw) that the synthetic finger of tests and demos draws;
  // empty: "shared/data/doodles" beside the development checkout (or beside a folder above it,
  // for a checkout in a work-tree folder).
  std::string doodleFolder;

  bool operator==(const ClientSettings&) const = default;

  // The settings file's name inside the data folder.
  static constexpr std::string_view kFileName = "settings.json";

  // Defaults, then `file` when it exists, then each "key=value" of `overrides` (keys as in the
  // file, nested ones joined with ".", e.g. "attribution_tokens.level_up"). Raises
  // SettingsError naming the file or the override that is wrong; nothing is half-applied.
  static ClientSettings Load(const std::filesystem::path& file, const std::vector<std::string>& overrides = {});

  // The settings of this run: the compiled-in defaults until Install is called.
  static const ClientSettings& Current();
  static void Install(ClientSettings settings);
};

class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

constexpr auto describe(std::type_identity<AttributionTokens>) {
  using R = AttributionTokens;
  using tramzo::serialization::field;
  return tramzo::serialization::record<R>(
      "AttributionTokens", field("first_start", &R::firstStart), field("returning_start", &R::returningStart),
      field("tutorial_started", &R::tutorialStarted), field("tutorial_finished", &R::tutorialFinished),
      field("level_up", &R::levelUp), field("match_start", &R::matchStart), field("match_clear", &R::matchClear),
      field("match_skip", &R::matchSkip), field("advert_requested", &R::advertRequested),
      field("advert_shown", &R::advertShown), field("advert_rewarded", &R::advertRewarded),
      field("free_coin", &R::freeCoin), field("video_reward", &R::videoReward), field("pen_purchase", &R::penPurchase));
}

constexpr auto describe(std::type_identity<MatchLevelTokens>) {
  using R = MatchLevelTokens;
  using tramzo::serialization::field;
  return tramzo::serialization::record<R>("MatchLevelTokens", field("load", &R::load), field("skip", &R::skip),
                                          field("clear", &R::clear));
}

constexpr auto describe(std::type_identity<AdvertPlacements>) {
  using R = AdvertPlacements;
  using tramzo::serialization::field;
  return tramzo::serialization::record<R>("AdvertPlacements", field("rewarded_video", &R::rewardedVideo),
                                          field("banner", &R::banner), field("native", &R::native));
}

constexpr auto describe(std::type_identity<ClientSettings>) {
  using R = ClientSettings;
  using tramzo::serialization::field;
  return tramzo::serialization::record<R>(
      "ClientSettings", field("backend_url", &R::backendUrl), field("room_server_url", &R::roomServerUrl),
      field("maker_site_url", &R::makerSiteUrl), field("app_version", &R::appVersion), field("ca_file", &R::caFile),
      field("game_analytics_key", &R::gameAnalyticsKey), field("game_analytics_secret", &R::gameAnalyticsSecret),
      field("attribution_tokens", &R::attributionTokens), field("revenue_event_slug", &R::revenueEventSlug),
      field("session_recording_key", &R::sessionRecordingKey), field("advert_placements", &R::advertPlacements),
      field("store_market", &R::storeMarket), field("bazaar_public_key", &R::bazaarPublicKey),
      field("myket_public_key", &R::myketPublicKey), field("store_signing_key", &R::storeSigningKey),
      field("store_sheet", &R::storeSheet), field("support_mail", &R::supportMail),
      field("bazaar_page_url", &R::bazaarPageUrl), field("myket_page_url", &R::myketPageUrl),
      field("match_level_tokens", &R::matchLevelTokens), field("doodle_folder", &R::doodleFolder));
}

}  // namespace Kavlo::Settings
