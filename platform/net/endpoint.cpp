#include "platform/net/endpoint.h"

#include <stdexcept>

namespace platform::net {

Endpoint Endpoint::parse(const std::string& address) {
  const auto malformed = [&address] { return std::invalid_argument("not a server address: " + address); };
  std::string rest = address;
  const auto scheme_end = rest.find("://");
  const std::string scheme = scheme_end == std::string::npos ? "ws" : rest.substr(0, scheme_end);
  if (scheme_end != std::string::npos) rest = rest.substr(scheme_end + 3);
  Endpoint endpoint;
  if (scheme == "wss" || scheme == "https") {
    endpoint.secure = true;
  } else if (scheme != "ws" && scheme != "http") {
    throw malformed();
  }
  const auto slash = rest.find_first_of("/?#");
  const std::string authority = rest.substr(0, slash);
  if (slash != std::string::npos) {
    if (rest[slash] != '/') throw malformed();
    endpoint.path_prefix = rest.substr(slash);
  }
  while (!endpoint.path_prefix.empty() && endpoint.path_prefix.back() == '/') endpoint.path_prefix.pop_back();
  if (authority.find('@') != std::string::npos) throw malformed();
  // Brackets keep the colons of an IPv6 host apart from the port's: "[::1]:8080" gives host "::1"
  // and port "8080". After the bracket there may be nothing or a colon.
  if (!authority.empty() && authority.front() == '[') {
    const auto close = authority.find(']');
    if (close == std::string::npos) throw malformed();
    endpoint.host = authority.substr(1, close - 1);
    if (close + 1 < authority.size()) {
      if (authority[close + 1] != ':') throw malformed();
      endpoint.port = authority.substr(close + 2);
    }
  } else {
    const auto colon = authority.rfind(':');
    endpoint.host = authority.substr(0, colon);
    if (colon != std::string::npos) endpoint.port = authority.substr(colon + 1);
  }
  if (endpoint.port.empty()) endpoint.port = endpoint.secure ? "443" : "80";
  // The tests run in this order so that std::stoi sees one to five digits and cannot throw or
  // overflow; 70000 passes the length test and fails the range.
  if (endpoint.host.empty() || endpoint.port.find_first_not_of("0123456789") != std::string::npos ||
      endpoint.port.size() > 5 || std::stoi(endpoint.port) > 65535) {
    throw malformed();
  }
  return endpoint;
}

std::string Endpoint::authority() const {
  const bool ipv6 = host.find(':') != std::string::npos;
  return (ipv6 ? "[" + host + "]" : host) + ":" + port;
}

std::string Endpoint::http_base() const { return (secure ? "https://" : "http://") + authority() + path_prefix; }

std::string Endpoint::ws_base() const { return (secure ? "wss://" : "ws://") + authority() + path_prefix; }

}  // namespace platform::net
