#pragma once
// A loopback TCP proxy in front of a real server that loses chosen replies: the request goes
// through and is answered (so whatever it changed is committed), then the client's connection
// is reset before the reply reaches it — what a phone sees when its network drops at that moment.
#include <atomic>
#include <memory>
#include <mutex>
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

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // The replies to the next `count` requests for `path` are lost.
  void drop_replies_to(const std::string& path, int count = 1);
  int dropped() const { return dropped_; }

 private:
  void accept_loop();
  void relay(int client);
  bool take_drop(const std::string& request_bytes);

  int upstream_port_;
  int listener_ = -1;
  int port_ = 0;
  int stop_[2] = {-1, -1};
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<std::thread> relays_;
  std::string drop_path_;
  int drops_left_ = 0;
  std::atomic<int> dropped_{0};
};

}  // namespace test_support
