#pragma once
// A server's address taken apart: "ws://host:port/prefix", "wss://…", "http://…" or "https://…".
// The secure schemes verify the server's certificate and host name.

#include <string>

namespace platform::net {

struct Endpoint {
  std::string host;  // without brackets for IPv6
  std::string port;
  std::string path_prefix;  // without a trailing slash; may be empty
  bool secure = false;

  // Throws std::invalid_argument for another scheme or a malformed authority. A bare
  // "host:port" is a plain WebSocket address.
  static Endpoint parse(const std::string& address);

  // "http(s)://host:port" + prefix, and "ws(s)://host:port" + prefix.
  std::string http_base() const;
  std::string ws_base() const;
  // "host:port", with brackets for IPv6, as the Host header carries it.
  std::string authority() const;
};

}  // namespace platform::net
