/*
 * Builds the client's settings from compiled-in defaults, a JSON file and key=value overrides.
 * Load checks the file's keys, writes the overrides into the same JSON document, reads that
 * document over the defaults and only then checks the values, so file and overrides obey the same
 * value rules. The result is returned without touching the shared instance; Install has to be
 * called before Current shows it.
 */
#include "backend/settings/ClientSettings.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <sstream>

#include "platform/serialization/json.h"

namespace Kavlo::Settings {
namespace {

using tramzo::serialization::Described;
using tramzo::serialization::for_each_field;

// Whether `path` names a field of R; `leaf` tells whether it names text rather than a group.
template <Described R>
bool known(std::span<const std::string> path, bool* leaf) {
  bool found = false;
  for_each_field<R>([&](const auto& field) {
    // The visitor cannot stop the walk, so `found` turns the visits after a match into no-ops; an
    // empty path matches nothing.
    if (found || path.empty() || field.json_key != path.front()) return;
    using Member = typename std::remove_cvref_t<decltype(field)>::Member;
    if constexpr (Described<Member>) {
      if (path.size() == 1) {
        found = true;
        *leaf = false;
      } else {
        // "attribution_tokens.level_up" arrives here with two parts, and the nested call looks up
        // "level_up" in AttributionTokens.
        found = known<Member>(path.subspan(1), leaf);
      }
    } else if (path.size() == 1) {
      found = true;
      *leaf = true;
    }
  });
  return found;
}

// "a.b" gives two parts; "a..b" gives an empty middle part, which names no field.
std::vector<std::string> split_key(const std::string& key) {
  std::vector<std::string> parts;
  std::stringstream text(key);
  for (std::string part; std::getline(text, part, '.');) parts.push_back(part);
  return parts;
}

std::string joined(const std::vector<std::string>& path) {
  std::string out;
  for (const auto& part : path) out += (out.empty() ? "" : ".") + part;
  return out;
}

// Every key of `object` must name a field; groups are checked inside.
void check_keys(const nlohmann::json& object, std::vector<std::string>& path) {
  for (const auto& [key, value] : object.items()) {
    // `path` is shared down the recursion, so each key pushed must be popped before the next one,
    // or later lookups and messages would use the wrong setting.
    path.push_back(key);
    bool leaf = false;
    if (!known<ClientSettings>(path, &leaf)) throw SettingsError("unknown setting \"" + joined(path) + "\"");
    if (!leaf) {
      if (!value.is_object()) throw SettingsError("setting \"" + joined(path) + "\" wants an object");
      check_keys(value, path);
    }
    path.pop_back();
  }
}

bool starts_with_any(const std::string& text, std::initializer_list<std::string_view> prefixes) {
  for (auto prefix : prefixes)
    if (text.starts_with(prefix) && text.size() > prefix.size()) return true;
  return false;
}

void check_values(ClientSettings& s) {
  for (auto* url : {&s.backendUrl, &s.makerSiteUrl}) {
    while (url->ends_with('/')) url->pop_back();
    if (!starts_with_any(*url, {"https://", "http://"}))
      throw SettingsError("\"" + *url + "\" is not an http or https address");
  }
  if (!starts_with_any(s.roomServerUrl, {"wss://", "ws://"}))
    throw SettingsError("\"" + s.roomServerUrl + "\" is not a ws or wss address");
  if (s.storeMarket != "bazar" && s.storeMarket != "myket")
    throw SettingsError("store_market must be \"bazar\" or \"myket\", not \"" + s.storeMarket + "\"");
  if (s.storeSheet != "ask" && s.storeSheet != "fail" && s.storeSheet != "pending")
    throw SettingsError("store_sheet must be \"ask\", \"fail\" or \"pending\", not \"" + s.storeSheet + "\"");
  std::optional<std::string> bad_token;
  for_each_field<AttributionTokens>([&](const auto& field) {
    const std::string& token = s.attributionTokens.*(field.member);
    // "lvl0up" passes; "LVL0UP" fails for its capitals and "lvl0" for its length.
    const bool ok = token.size() == 6 && token.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789") ==
                                             std::string::npos;
    if (!ok && !bad_token) bad_token = std::string(field.json_key) + " = \"" + token + "\"";
  });
  if (bad_token) throw SettingsError("attribution tokens are six lower-case letters or digits: " + *bad_token);
  for_each_field<MatchLevelTokens>([&](const auto& field) {
    const std::vector<std::string>& tokens = s.matchLevelTokens.*(field.member);
    // Level n reads index n - 1, so 20 entries cover levels 1 to 20.
    if (tokens.size() != MatchLevelTokens::kLevels)
      throw SettingsError("match_level_tokens." + std::string(field.json_key) + " needs one token per level 1 to 20, not " +
                          std::to_string(tokens.size()));
    for (const std::string& token : tokens)
      if (token.size() != 6 || token.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789") != std::string::npos)
        throw SettingsError("attribution tokens are six lower-case letters or digits: match_level_tokens." +
                            std::string(field.json_key) + " holds \"" + token + "\"");
  });
}

ClientSettings& current() {
  // Built with the defaults on first use, which avoids depending on the order in which static
  // objects are initialised.
  static ClientSettings settings;
  return settings;
}

}  // namespace

ClientSettings ClientSettings::Load(const std::filesystem::path& file, const std::vector<std::string>& overrides) {
  nlohmann::json document = nlohmann::json::object();
  std::vector<std::string> path;
  if (std::filesystem::exists(file)) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) throw SettingsError(file.string() + ": cannot be read");
    try {
      document = nlohmann::json::parse(text.str());
      // Caught below, where the file's name is put in front of the message.
      if (!document.is_object()) throw SettingsError("the settings are not a JSON object");
      check_keys(document, path);
    } catch (const nlohmann::json::exception& error) {
      throw SettingsError(file.string() + ": not JSON (" + error.what() + ")");
    } catch (const SettingsError& error) {
      throw SettingsError(file.string() + ": " + error.what());
    }
  }
  for (const std::string& each : overrides) {
    // Splitting at the first '=' lets the value contain further ones: "a=b=c" splits into "a" and
    // "b=c".
    const auto equals = each.find('=');
    if (equals == std::string::npos || equals == 0) throw SettingsError("\"" + each + "\" is not key=value");
    path = split_key(each.substr(0, equals));
    bool leaf = false;
    // A group cannot be overridden as a whole, only the fields inside it.
    if (!known<ClientSettings>(path, &leaf) || !leaf) throw SettingsError("unknown setting \"" + joined(path) + "\"");
    nlohmann::json* slot = &document;
    for (const auto& part : path) {
      // A group missing from the file was just added as null by operator[], and becomes an object
      // here before its member is added.
      if (!slot->is_object()) *slot = nlohmann::json::object();
      slot = &(*slot)[part];
    }
    *slot = each.substr(equals + 1);
  }
  ClientSettings settings;
  try {
    tramzo::serialization::read_json_text(document.dump(), settings);
  } catch (const tramzo::serialization::ParseError& error) {
    throw SettingsError(file.string() + ": " + error.what());
  }
  // Works on the merged result and may shorten its addresses, so it precedes the return.
  check_values(settings);
  return settings;
}

const ClientSettings& ClientSettings::Current() { return current(); }

// Assigns into the same object, so references obtained from Current earlier see the new values.
void ClientSettings::Install(ClientSettings settings) { current() = std::move(settings); }

}  // namespace Kavlo::Settings
