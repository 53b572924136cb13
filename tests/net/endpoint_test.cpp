// Server addresses taken apart, and the ones refused.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/net/endpoint.h"

namespace {

using platform::net::Endpoint;

// Each address is parsed once, then its parts and both rebuilt base addresses are compared, so one
// table covers both directions.
TEST(Endpoint, AddressesAreTakenApartAndPutBackTogether) {
  struct Case {
    std::string address, host, port, prefix;
    bool secure;
    std::string http_base, ws_base;
  };
  // The rows cover the rules of parsing: wss without a port gets 443, the closing slash of
  // "/base/" is dropped, a missing scheme means a plain connection, and IPv6 brackets leave the
  // host but return in both bases.
  const Case cases[] = {
      {"ws://127.0.0.1:2567", "127.0.0.1", "2567", "", false, "http://127.0.0.1:2567", "ws://127.0.0.1:2567"},
      {"wss://rooms.example/", "rooms.example", "443", "", true, "https://rooms.example:443",
       "wss://rooms.example:443"},
      {"https://api.example:8443/base/", "api.example", "8443", "/base", true, "https://api.example:8443/base",
       "wss://api.example:8443/base"},
      {"http://[::1]:80", "::1", "80", "", false, "http://[::1]:80", "ws://[::1]:80"},
      {"localhost:9", "localhost", "9", "", false, "http://localhost:9", "ws://localhost:9"},
  };
  for (const auto& c : cases) {
    const Endpoint e = Endpoint::parse(c.address);
    EXPECT_EQ(e.host, c.host) << c.address;
    EXPECT_EQ(e.port, c.port) << c.address;
    EXPECT_EQ(e.path_prefix, c.prefix) << c.address;
    EXPECT_EQ(e.secure, c.secure) << c.address;
    EXPECT_EQ(e.http_base(), c.http_base) << c.address;
    EXPECT_EQ(e.ws_base(), c.ws_base) << c.address;
  }
}

TEST(Endpoint, MalformedAddressesAreRefused) {
  // Port 99999 is above the 65535 limit, "12a" starts with digits but does not end with them, and
  // "[::1" lacks its closing bracket. User names and queries are refused, not ignored.
  for (const std::string address : {"ftp://host", "ws://", "ws://host:port", "ws://host:99999", "ws://[::1",
                                    "ws://user@host", "ws://host?x=1", "wss://host:12a"}) {
    EXPECT_THROW(Endpoint::parse(address), std::invalid_argument) << address;
  }
}

}  // namespace
