#pragma once
// Starts the real substitute back end (and, when asked, the room server) for one test: each
// on an ephemeral loopback port, one worker, a fresh SQLite file in a temporary data folder.
// The servers run in their own process group and die with the test process, also when a test
// fails or the test binary crashes; the destructor stops them and removes the folder.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace test_support {

class ServerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One child process whose standard output and error are read line by line.
class ServerProcess {
 public:
  ServerProcess(std::string name, std::vector<std::string> argv, const std::filesystem::path& folder,
                const std::vector<std::pair<std::string, std::string>>& env);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // Waits for a line that `match` accepts and returns what it extracted. Raises ServerError
  // with everything the process printed when it exits or the time runs out first.
  std::string wait_for(const std::function<std::string(const std::string&)>& match,
                       std::chrono::milliseconds timeout);
  // Waits for the process to end and returns its exit status.
  int finish(std::chrono::milliseconds timeout);
  std::vector<std::string> lines() const;
  // Everything printed so far, for failure messages.
  std::string output() const;

 private:
  void read_output(int fd);
  bool ended_process() const;

  std::string name_;
  pid_t pid_ = -1;
  std::thread reader_;
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  bool ended_ = false;
};

struct ServerOptions {
  bool rooms = false;               // start the room server too
  bool log_requests = true;         // the back end logs each request (method, path, status, field names)
  // Extra environment for both servers (certificates, room timings, …).
  std::vector<std::pair<std::string, std::string>> env;
};

class TestServers {
 public:
  explicit TestServers(ServerOptions options = {});
  ~TestServers();
  TestServers(const TestServers&) = delete;
  TestServers& operator=(const TestServers&) = delete;

  // The back end's base address as it printed it, e.g. "http://127.0.0.1:40123".
  const std::string& api_url() const { return api_url_; }
  // The room server's address ("ws://127.0.0.1:…"); empty without rooms.
  const std::string& rooms_url() const { return rooms_url_; }
  const std::filesystem::path& data_dir() const { return folder_; }

  // Runs the operator command (`./tramzo server admin ARGS…`) on this database and returns what
  // it printed; raises ServerError with its output when it fails.
  std::string admin(const std::vector<std::string>& args) const;

  // The signing key of each emulated app store ("bazar", "myket"): fresh for every instance,
  // given to the back end as its store secrets.
  const std::string& store_signing_key(const std::string& market) const {
    return market == "myket" ? myket_key_ : bazar_key_;
  }

  // The back end's request log lines so far ("POST /item/buy_item/ 200 3ms fields=item_id").
  std::vector<std::string> request_log() const;
  // Waits for the n-th (1-based) log line of `method path` and returns it.
  std::string wait_for_request(const std::string& method, const std::string& path, int nth = 1,
                               std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

 private:
  std::vector<std::pair<std::string, std::string>> environment() const;

  ServerOptions options_;
  std::filesystem::path folder_;
  std::unique_ptr<ServerProcess> rooms_;
  std::unique_ptr<ServerProcess> api_;
  std::string api_url_;
  std::string rooms_url_;
  std::string bazar_key_;
  std::string myket_key_;
};

// The form field names of a request log line ("… fields=a,b" gives {"a", "b"}).
std::vector<std::string> logged_fields(const std::string& line);

}  // namespace test_support
