#pragma once
// A loopback TCP proxy in front of a real server that loses or replaces chosen replies: the
// request goes through and is answered (so whatever it changed is committed), then the client's
// connection is reset before the reply reaches it — what a phone sees when its network drops at
// that moment — or the client gets what a broken gateway in front of the server answers instead.
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

class ReplyDroppingProxy {
 public:
  explicit ReplyDroppingProxy(int upstream_port);
  ~ReplyDroppingProxy();
  ReplyDroppingProxy(const ReplyDroppingProxy&) = delete;
  ReplyDroppingProxy& operator=(const ReplyDroppingProxy&) = delete;

  enum class Fault {
    LoseReply,     // the connection is reset instead
    EmptyOk,       // "200 OK" with an empty body
    GatewayError,  // "500 Internal Server Error" with an HTML page, as a web server's own error page
  };

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // The replies to the next `count` requests for `path` are lost.
  void drop_replies_to(const std::string& path, int count = 1) { fault_replies_to(path, Fault::LoseReply, count); }
  // The replies to the next `count` requests for `path` meet `fault`.
  void fault_replies_to(const std::string& path, Fault fault, int count = 1);
  // How many replies were lost or replaced so far.
  int dropped() const { return dropped_; }

 private:
  void accept_loop();
  void relay(int client);
  std::optional<Fault> take_fault(const std::string& request_bytes);

  int upstream_port_;
  int listener_ = -1;
  int port_ = 0;
  int stop_[2] = {-1, -1};
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<std::thread> relays_;
  std::string fault_path_;
  Fault fault_ = Fault::LoseReply;
  int faults_left_ = 0;
  std::atomic<int> dropped_{0};
};

}  // namespace test_support
