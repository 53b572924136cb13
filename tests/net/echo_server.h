#pragma once
// The echo fixture (tests/fixtures/net-echo/server.mjs) on an ephemeral loopback port, plain or
// with a certificate, optionally serving a folder's files.
#include <regex>
#include <string>

#include "tests/support/test_certificates.h"
#include "tests/support/test_servers.h"

namespace net_test {

class EchoServer {
 public:
  // `files`: a folder served under /files/NAME.
  explicit EchoServer(const test_support::CertificatePair* certificate = nullptr, const std::string& files = {})
      : process_("the echo fixture", arguments(certificate, files),
                 std::string(TRAMZO_SOURCE_DIR) + "/tests/fixtures/net-echo", {}) {
    port_ = process_.wait_for(
        [](const std::string& line) {
          std::smatch match;
          static const std::regex kListening(R"(^listening (\d+)$)");
          return std::regex_search(line, match, kListening) ? match[1].str() : std::string();
        },
        std::chrono::seconds(30));
    scheme_ = certificate ? "https" : "http";
  }

  // "http(s)://HOST:PORT" + path; HOST is 127.0.0.1 unless given.
  std::string url(const std::string& path, const std::string& host = "127.0.0.1") const {
    return scheme_ + "://" + host + ":" + port_ + path;
  }

 private:
  static std::vector<std::string> arguments(const test_support::CertificatePair* certificate,
                                            const std::string& files) {
    std::vector<std::string> args{"node", "server.mjs"};
    if (certificate) {
      args.insert(args.end(), {"--cert", certificate->certificate.string(), "--key", certificate->key.string()});
    }
    if (!files.empty()) args.insert(args.end(), {"--files", files});
    return args;
  }

  test_support::ServerProcess process_;
  std::string port_;
  std::string scheme_;
};

}  // namespace net_test
