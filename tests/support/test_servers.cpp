/*
 * Runs real server programs as child processes for a test and reads what they print. ServerProcess
 * forks and execs one command with its output on a pipe; a reader thread splits that output into
 * lines_ under mutex_, and wait_for and finish block the test thread until a line or the exit
 * arrives. TestServers builds on it: it makes a data folder, starts the optional room server and
 * then the back end, and learns each address from the line the server prints. Teardown runs the
 * other way, with processes stopped before their folder is removed.
 */
#include "tests/support/test_servers.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <random>
#include <regex>
#include <sstream>

#include "tests/support/temp_dir.h"

extern char** environ;

namespace test_support {
namespace {

// Working folder of every child started by TestServers, so that script paths such as
// "api/src/main.ts" resolve from there.
const std::filesystem::path kServerDir = std::filesystem::path(TRAMZO_SOURCE_DIR) / "server";
constexpr auto kStartTimeout = std::chrono::seconds(60);

// One condition variable serves every ServerProcess, so a wake-up may come from another process's
// output. wait_for therefore looks at its own lines_ after each wake and never takes the wake
// itself as news.
std::condition_variable& output_changed() {
  static std::condition_variable changed;
  return changed;
}

// A port nobody listens on at this moment, for a server whose address another must know first.
int free_port() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Zeroing the address leaves the port at 0, which makes bind pick an unused one; getsockname
  // then reads back which it was.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    if (fd >= 0) close(fd);
    throw ServerError(std::string("no free loopback port: ") + std::strerror(errno));
  }
  // Given up again at once, because the server itself has to bind this port.
  close(fd);
  return ntohs(address.sin_port);
}

std::function<std::string(const std::string&)> captured(const std::regex& pattern) {
  return [pattern](const std::string& line) {
    std::smatch match;
    return std::regex_search(line, match, pattern) ? match[1].str() : std::string();
  };
}

}  // namespace

// Prepares the argument and environment arrays before the fork, so the child allocates nothing
// between fork and exec. That matters because other threads, such as another server's reader, may
// hold the allocator's lock at the moment of the fork.
ServerProcess::ServerProcess(std::string name, std::vector<std::string> argv, const std::filesystem::path& folder,
                             const std::vector<std::pair<std::string, std::string>>& env)
    : name_(std::move(name)) {
  // The inherited TRAMZO_ settings of whoever runs the tests must not leak into the servers.
  std::vector<std::string> environment;
  for (char** each = environ; *each; ++each)
    if (std::strncmp(*each, "TRAMZO_", 7) != 0) environment.emplace_back(*each);
  for (const auto& [key, value] : env) environment.push_back(key + "=" + value);
  std::vector<char*> envp;
  // These pointers lead into the strings of `environment`, so that vector must not grow or shrink
  // from here until the exec.
  for (auto& each : environment) envp.push_back(each.data());
  envp.push_back(nullptr);
  std::vector<char*> args;
  for (auto& each : argv) args.push_back(each.data());
  args.push_back(nullptr);

  int out[2];
  // Close-on-exec keeps the pipe's own descriptors out of the programs started here. The copies
  // dup2 makes on standard output and error do not carry the flag, so those two survive the exec.
  if (pipe2(out, O_CLOEXEC) != 0) throw ServerError("pipe failed");
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ < 0) throw ServerError("fork failed");
  if (pid_ == 0) {
    // Child and parent both set the group: whichever runs first creates it, so a signal to -pid_
    // finds it even if sent right after the constructor.
    setpgid(0, 0);
    // Dies with the test process, however that ends.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died between the fork and the prctl call, its death signal will never come; a
    // changed parent pid reveals that case.
    if (getppid() != parent) _exit(125);
    const int null_in = open("/dev/null", O_RDONLY);
    dup2(null_in, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(out[1], STDERR_FILENO);
    // _exit rather than exit, so the child neither runs the test process's exit handlers nor
    // flushes its copied stdio buffers. finish reports the codes as they are: 126 for a missing
    // folder, 127 for a command that could not be run.
    if (chdir(folder.c_str()) != 0) _exit(126);
    execvpe(args[0], args.data(), envp.data());
    _exit(127);
  }
  setpgid(pid_, pid_);
  // While the parent holds a write end, read never reports end of file and joining the reader
  // would hang.
  close(out[1]);
  // Started in the body, not the initialiser list, because read_output uses mutex_, lines_ and
  // ended_, which are declared after reader_.
  reader_ = std::thread([this, fd = out[0]] { read_output(fd); });
}

// Whether the child has ended, without reaping it: until it is reaped its pid, and so its
// process group, cannot be taken by another process, so signalling the group stays safe.
bool ServerProcess::ended_process() const {
  siginfo_t info{};
  // With WNOHANG, waitid also returns 0 when the child is still running, but then leaves si_pid at
  // the zero set above; only the pid comparison tells the two apart.
  return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_;
}

// Asks the whole group to stop, allows up to 250 × 20 ms = 5 seconds, then kills what is left. The
// group kill comes before waitpid, which frees the pid, and before the join, since a surviving
// descendant could hold the pipe open and keep the reader waiting.
ServerProcess::~ServerProcess() {
  if (pid_ > 0) {
    kill(-pid_, SIGTERM);
    for (int i = 0; i < 250 && !ended_process(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (reader_.joinable()) reader_.join();
}

// On a timeout it throws with pid_ still set, so the destructor goes on to stop the process. On
// success the reader has been joined, so lines() and output() are complete.
int ServerProcess::finish(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!ended_process()) {
    if (std::chrono::steady_clock::now() >= deadline)
      throw ServerError(name_ + " did not end in time; it printed:\n" + output());
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(-pid_, SIGKILL);  // anything it left behind in its group
  int status = 0;
  waitpid(pid_, &status, 0);
  // Tells the destructor that the child is reaped and its pid is no longer ours to signal.
  pid_ = -1;
  if (reader_.joinable()) reader_.join();
  // A death by signal is mapped the way shells do it: SIGKILL, number 9, gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs on reader_ and owns fd. A read can stop in the middle of a line, so the unfinished tail
// waits in `partial`: after "ab\ncd", "ab" is stored and "cd" is kept for the next read.
void ServerProcess::read_output(int fd) {
  std::string partial;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    std::lock_guard lock(mutex_);
    partial.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t end; (end = partial.find('\n')) != std::string::npos; partial.erase(0, end + 1))
      lines_.push_back(partial.substr(0, end));
    output_changed().notify_all();
  }
  close(fd);
  std::lock_guard lock(mutex_);
  // Output that ends without a newline still counts as a line.
  if (!partial.empty()) lines_.push_back(partial);
  // ended_ means that the output was closed, whereas ended_process asks about the process itself.
  ended_ = true;
  output_changed().notify_all();
}

// Scans from the first line ever printed, so a line that came before the call is found too, and a
// second call can find it again. `match` runs with mutex_ held, so it must not call lines() or
// output() on the same process.
std::string ServerProcess::wait_for(const std::function<std::string(const std::string&)>& match,
                                    std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::unique_lock lock(mutex_);
  // `seen` outlives each wait, so a call offers every line to `match` once; matchers that count,
  // like the one in wait_for_request, depend on that.
  for (std::size_t seen = 0;;) {
    for (; seen < lines_.size(); ++seen)
      if (std::string found = match(lines_[seen]); !found.empty()) return found;
    // Tested after the scan, so the last lines of a process that has ended still get their chance.
    if (ended_) break;
    // A timeout ends the wait only if nothing is left unread; lines that arrived together with it
    // get one more scan.
    if (output_changed().wait_until(lock, deadline) == std::cv_status::timeout && seen == lines_.size()) break;
  }
  // output() locks mutex_ again through lines(), and the mutex is not recursive.
  lock.unlock();
  throw ServerError(name_ + (ended_ ? " ended" : " did not answer in time") + "; it printed:\n" + output());
}

std::vector<std::string> ServerProcess::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::string ServerProcess::output() const {
  std::string text;
  for (const auto& line : lines()) text += line + "\n";
  return text;
}

namespace {
// Gives 48 hexadecimal digits. The remainder by 16 favours no digit, because the device's range is
// a power of two.
std::string random_key() {
  std::random_device device;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key;
  for (int i = 0; i < 48; ++i) key += kHex[device() % 16];
  return key;
}
}  // namespace

// Each server needs the other's address: the room server the public URL, the back end the rooms
// URL. Choosing the back end's port beforehand breaks the circle; without rooms it stays "0" and
// the system picks.
TestServers::TestServers(ServerOptions options)
    : options_(std::move(options)), bazar_key_(random_key()), myket_key_(random_key()) {
  std::string pattern = (temp_dir() / "servers-XXXXXX").string();
  // mkdtemp replaces the six X's inside the string's own buffer, so `pattern` holds the real
  // folder name afterwards.
  if (!mkdtemp(pattern.data())) throw ServerError("cannot make a temporary data folder");
  folder_ = pattern;
  try {
    auto env = environment();
    std::string api_port = "0";
    if (options_.rooms) {
      // The room server names pictures under the back end's address, so that port comes first.
      api_port = std::to_string(free_port());
      auto rooms_env = env;
      rooms_env.emplace_back("TRAMZO_ROOMS_HOST", "127.0.0.1");
      rooms_env.emplace_back("TRAMZO_ROOMS_PORT", "0");
      rooms_env.emplace_back("TRAMZO_PUBLIC_URL", "http://127.0.0.1:" + api_port);
      rooms_env.insert(rooms_env.end(), options_.env.begin(), options_.env.end());
      rooms_ = std::make_unique<ServerProcess>(
          "the room server", std::vector<std::string>{"node", "--import", "tsx", "rooms/src/main.ts"}, kServerDir,
          rooms_env);
      // Blocks until the room server has printed its address, which goes into the back end's
      // environment next.
      rooms_url_ = rooms_->wait_for(captured(std::regex(R"(room server listening on (\S+))")), kStartTimeout);
      env.emplace_back("TRAMZO_ROOMS_URL", rooms_url_);
    }
    env.emplace_back("TRAMZO_API_HOST", "127.0.0.1");
    env.emplace_back("TRAMZO_API_PORT", api_port);
    env.emplace_back("TRAMZO_API_WORKERS", "1");
    env.emplace_back("TRAMZO_SENSITIVE_RATE", "10000");
    env.emplace_back("TRAMZO_LOG_REQUESTS", options_.log_requests ? "1" : "0");
    env.insert(env.end(), options_.env.begin(), options_.env.end());
    api_ = std::make_unique<ServerProcess>(
        "the back end", std::vector<std::string>{"node", "--import", "tsx", "api/src/main.ts"}, kServerDir, env);
    api_url_ = api_->wait_for(captured(std::regex(R"(back end listening on (\S+))")), kStartTimeout);
  } catch (...) {
    // The destructor does not run when a constructor throws, so the folder has to be removed here,
    // after the servers that use it are stopped.
    api_.reset();
    rooms_.reset();
    std::filesystem::remove_all(folder_);
    throw;
  }
}

TestServers::~TestServers() {
  api_.reset();
  rooms_.reset();
  std::error_code ignored;
  // The error_code overload does not throw on a file-system error, which would end the test
  // program from inside a destructor.
  std::filesystem::remove_all(folder_, ignored);
}

// Shared by both servers and by admin, so that they work on the same data folder with the same
// store secrets.
std::vector<std::pair<std::string, std::string>> TestServers::environment() const {
  return {{"TRAMZO_DATA_DIR", folder_.string()},
          {"TRAMZO_STORE_SECRET_BAZAR", bazar_key_},
          {"TRAMZO_STORE_SECRET_MYKET", myket_key_}};
}


// Runs the command to its end as a process of its own beside the running servers. finish joins the
// reader, so the output returned afterwards is whole.
std::string TestServers::admin(const std::vector<std::string>& args) const {
  std::vector<std::string> argv{"node", "--import", "tsx", "api/src/admin.ts"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string joined;
  for (const auto& each : args) joined += " " + each;
  auto env = environment();
  env.insert(env.end(), options_.env.begin(), options_.env.end());
  ServerProcess command("the operator command" + joined, argv, kServerDir, env);
  if (command.finish(std::chrono::seconds(60)) != 0)
    throw ServerError("the operator command" + joined + " failed:\n" + command.output());
  return command.output();
}

// Keeps lines shaped like "GET /x 200 3ms" and drops whatever else the back end prints. The
// pattern is anchored only at the start, so a trailing "fields=" part is allowed.
std::vector<std::string> TestServers::request_log() const {
  static const std::regex request(R"(^(GET|POST|PUT|HEAD) \S+ \d+ \d+ms)");
  std::vector<std::string> out;
  for (const auto& line : api_->lines())
    if (std::regex_search(line, request)) out.push_back(line);
  return out;
}

std::string TestServers::wait_for_request(const std::string& method, const std::string& path, int nth,
                                          std::chrono::milliseconds timeout) const {
  // The closing space makes the path match whole: "GET /item " does not accept "GET /items 200
  // 3ms".
  const std::string prefix = method + " " + path + " ";
  int count = 0;
  // An empty result makes wait_for go on, so with nth = 2 the first matching line only raises the
  // count and the second is returned. Requests logged before the call count as well.
  return api_->wait_for([&](const std::string& line) { return line.starts_with(prefix) && ++count == nth ? line : ""; },
                        timeout);
}

std::vector<std::string> logged_fields(const std::string& line) {
  std::vector<std::string> fields;
  const auto at = line.find(" fields=");
  if (at == std::string::npos) return fields;
  // " fields=" is 8 characters long, so this starts at the first name. The list runs to the next
  // space or the end of the line; an empty list gives no fields.
  std::string list = line.substr(at + 8);
  list = list.substr(0, list.find(' '));
  std::stringstream text(list);
  for (std::string field; std::getline(text, field, ',');) fields.push_back(field);
  return fields;
}

}  // namespace test_support
