/*
 * Relays loopback TCP connections to an upstream port, with one thread accepting clients and one
 * more for each client. Bytes pass through unparsed: take_fault looks at each chunk a client
 * sends, and a match makes relay treat the next bytes from upstream as the reply to lose or
 * replace. The fault settings and the list of relay threads are shared under mutex_, and closing
 * the write end of the stop_ pipe ends the loops so that the destructor can join them.
 */
#include "tests/support/reply_dropping_proxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace test_support {
namespace {

sockaddr_in loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  return address;
}

// send may take only part of the data, so the loop goes on from the first unsent byte.
// MSG_NOSIGNAL turns a write to a closed peer into a false result; without it SIGPIPE would end
// the whole test process.
bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

std::string replacement_reply(ReplyDroppingProxy::Fault fault) {
  using Fault = ReplyDroppingProxy::Fault;
  std::string status = "200 OK";
  std::string type = "application/json";
  std::string body;
  if (fault == Fault::GatewayError) {
    status = "500 Internal Server Error";
    type = "text/html";
    body =
        "<html><head><title>500 Internal Server Error</title></head><body><h1>Internal Server Error</h1></body></html>";
  }
  // For EmptyOk the body stays empty, so the reply carries "Content-Length: 0" and is complete as
  // it stands.
  return "HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

// Closes with a reset instead of an orderly end, as a lost connection looks to the client.
void reset(int fd) {
  // Lingering switched on with a zero timeout makes close drop unsent data and send RST instead of
  // FIN.
  const linger abort_now{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort_now, sizeof abort_now);
  close(fd);
}

}  // namespace

ReplyDroppingProxy::ReplyDroppingProxy(int upstream_port) : upstream_port_(upstream_port) {
  if (pipe2(stop_, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Port 0 lets the kernel pick a free port, which getsockname writes back into address for port_.
  sockaddr_in address = loopback(0);
  socklen_t size = sizeof address;
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      listen(listener_, 64) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    throw std::runtime_error("the proxy cannot listen on loopback");
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { accept_loop(); });
}

ReplyDroppingProxy::~ReplyDroppingProxy() {
  close(stop_[1]);  // every poll below wakes on the closed pipe
  acceptor_.join();
  std::vector<std::thread> relays;
  {
    // The threads are moved out under the lock but joined without it, because a relay may be
    // waiting for mutex_ in take_fault and would never finish. With the acceptor already joined,
    // no relay can be added after the swap.
    std::lock_guard lock(mutex_);
    relays.swap(relays_);
  }
  for (auto& each : relays) each.join();
  close(listener_);
  close(stop_[0]);
}

void ReplyDroppingProxy::fault_replies_to(const std::string& path, Fault fault, int count) {
  std::lock_guard lock(mutex_);
  fault_path_ = path;
  fault_ = fault;
  faults_left_ = count;
}

std::optional<ReplyDroppingProxy::Fault> ReplyDroppingProxy::take_fault(const std::string& request_bytes) {
  std::lock_guard lock(mutex_);
  if (faults_left_ <= 0 || request_bytes.find("HTTP/1.") == std::string::npos) return std::nullopt;
  // The path must be followed by a space or a question mark: "/user" matches "GET /user HTTP/1.1"
  // and "GET /user?id=1 HTTP/1.1", but not "GET /users HTTP/1.1".
  const bool named = request_bytes.find(" " + fault_path_ + " ") != std::string::npos ||
                     request_bytes.find(" " + fault_path_ + "?") != std::string::npos;
  if (!named) return std::nullopt;
  --faults_left_;
  return fault_;
}

void ReplyDroppingProxy::accept_loop() {
  for (;;) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents) return;
    const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    std::lock_guard lock(mutex_);
    relays_.emplace_back([this, client] { relay(client); });
  }
}

void ReplyDroppingProxy::relay(int client) {
  const int upstream = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = loopback(upstream_port_);
  if (upstream < 0 || connect(upstream, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (upstream >= 0) close(upstream);
    reset(client);
    return;
  }
  const int one = 1;
  setsockopt(upstream, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  std::optional<Fault> fault;
  char buffer[16384];
  for (;;) {
    pollfd fds[3] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    if (poll(fds, 3, -1) < 0) continue;
    if (fds[2].revents) break;
    if (fds[0].revents) {
      const ssize_t n = recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      // A taken fault is kept until upstream answers; later chunks that match nothing, such as the
      // rest of a body, do not clear it.
      if (auto taken = take_fault(std::string(buffer, static_cast<std::size_t>(n)))) fault = taken;
      if (!write_all(upstream, buffer, static_cast<std::size_t>(n))) break;
    }
    if (fds[1].revents) {
      const ssize_t n = recv(upstream, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      if (fault) {
        // The server has answered, so the change is committed; the client never hears of it.
        ++dropped_;
        close(upstream);
        if (*fault == Fault::LoseReply) {
          reset(client);
        } else {
          const std::string reply = replacement_reply(*fault);
          write_all(client, reply.data(), reply.size());
          shutdown(client, SHUT_WR);
          close(client);
        }
        return;
      }
      if (!write_all(client, buffer, static_cast<std::size_t>(n))) break;
    }
  }
  close(client);
  close(upstream);
}

}  // namespace test_support
