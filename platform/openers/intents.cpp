/*
 * Builds the Intent values that are handed to another app, and refuses bad input with
 * std::invalid_argument before an Intent exists. Web, mail and app addresses pass a check of their
 * shape and characters, while shared text goes through as given. Mail text is percent-encoded into
 * the address and also kept unencoded in the extras.
 */
#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "platform/openers/opener_service.h"

namespace platform::openers {

namespace {

bool starts_with_lower(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

// Characters a URI may hold as it stands (RFC 3986), "%" included for escapes already made.
bool is_uri_char(unsigned char c) {
  if (std::isalnum(c)) return true;
  static constexpr std::string_view kAllowed = "-._~:/?#[]@!$&'()*+,;=%";
  return kAllowed.find(static_cast<char>(c)) != std::string_view::npos;
}

// Percent-encodes every byte outside the unreserved set, so the text stays one component.
std::string encode_component(std::string_view text, std::string_view also_kept = {}) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' ||
        also_kept.find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else {
      // A byte becomes two hex digits, high half first, so a blank (0x20) is written as %20 and a
      // two-byte UTF-8 letter as two escapes.
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

void check_web_address(std::string_view url) {
  const bool https = starts_with_lower(url, "https://");
  if (!https && !starts_with_lower(url, "http://")) {
    throw std::invalid_argument("not a web address (http or https): \"" + std::string(url) + "\"");
  }
  const std::size_t host_start = https ? 8 : 7;
  if (url.size() == host_start || url[host_start] == '/') {
    throw std::invalid_argument("web address without a host: \"" + std::string(url) + "\"");
  }
  // Non-ASCII is left to the caller to encode: the opener must hand over exactly one valid URI.
  if (!std::all_of(url.begin(), url.end(), [](char c) { return is_uri_char(static_cast<unsigned char>(c)); })) {
    throw std::invalid_argument("web address with a blank or a character that must be escaped: \"" + std::string(url) +
                                "\"");
  }
}

// Wants one "@" with text on both sides: in "a@b@c" the search from index 2 finds a second one,
// and the address is refused. Bytes above 0x7f pass and are left for mail_intent to encode.
void check_mail_address(std::string_view address) {
  const std::size_t at = address.find('@');
  const bool plain = std::all_of(address.begin(), address.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u > 0x20 && u != 0x7f && c != ',' && c != ';' && c != '?' && c != '&' && c != '<' && c != '>' && c != '"' &&
           c != '\\';
  });
  if (!plain || at == std::string_view::npos || at == 0 || at + 1 == address.size() ||
      address.find('@', at + 1) != std::string_view::npos) {
    throw std::invalid_argument("not one mail address: \"" + std::string(address) + "\"");
  }
}

}  // namespace

// Empty fields are left out, but an extra is printed even when its value is empty, so a mail
// without a subject still shows its SUBJECT key.
std::string Intent::describe() const {
  std::string line = action;
  if (!data.empty()) line += " " + data;
  if (!type.empty()) line += " type=" + type;
  for (const auto& [key, value] : extras) line += " " + key + "=\"" + value + "\"";
  if (!chooser_title.empty()) line += " chooser=\"" + chooser_title + "\"";
  if (!package.empty()) line += " package=" + package;
  return line;
}

Intent view_intent(std::string_view url) {
  check_web_address(url);
  return {"android.intent.action.VIEW", std::string(url), "", {}, ""};
}

Intent mail_intent(std::string_view address, std::string_view subject, std::string_view body) {
  check_mail_address(address);
  std::string uri = "mailto:" + encode_component(address, "@");
  std::string query;
  if (!subject.empty()) query += "subject=" + encode_component(subject);
  if (!body.empty()) query += std::string(query.empty() ? "" : "&") + "body=" + encode_component(body);
  if (!query.empty()) uri += "?" + query;
  return {"android.intent.action.SENDTO",
          uri,
          "",
          {{"android.intent.extra.SUBJECT", std::string(subject)}, {"android.intent.extra.TEXT", std::string(body)}},
          ""};
}

Intent share_intent(std::string_view subject, std::string_view text, std::string_view chooser_title) {
  return {"android.intent.action.SEND",
          "",
          "text/plain",
          {{"android.intent.extra.SUBJECT", std::string(subject)}, {"android.intent.extra.TEXT", std::string(text)}},
          std::string(chooser_title)};
}

Intent app_intent(std::string_view action_field, std::string_view address, std::string_view package) {
  // The constants of android.content.Intent the game reads.
  static constexpr std::pair<std::string_view, std::string_view> kActions[] = {
      {"ACTION_VIEW", "android.intent.action.VIEW"}, {"ACTION_EDIT", "android.intent.action.EDIT"}};
  std::string action;
  for (const auto& [field, value] : kActions)
    if (field == action_field) action = value;
  if (action.empty()) throw std::invalid_argument("no intent action named \"" + std::string(action_field) + "\"");
  const std::size_t scheme = address.find("://");
  const bool plain_scheme = scheme != std::string_view::npos && scheme > 0 &&
                            std::all_of(address.begin(), address.begin() + static_cast<std::ptrdiff_t>(scheme),
                                        [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
  if (!plain_scheme ||
      !std::all_of(address.begin(), address.end(), [](char c) { return is_uri_char(static_cast<unsigned char>(c)); })) {
    throw std::invalid_argument("not an app address: \"" + std::string(address) + "\"");
  }
  if (package.empty()) throw std::invalid_argument("an app intent names the app's package");
  Intent intent{action, std::string(address), "", {}, ""};
  intent.package = std::string(package);
  return intent;
}

}  // namespace platform::openers
