/*
 * Answers a request for a file from the disk copy when there is one, and otherwise from a download
 * shared by all who wait for the same address. fetch() either queues an answer on the pump or adds
 * a waiter to the address's flight, and land() later stores the reply and hands it to those
 * waiters. Pending work holds the shared state weakly, so it falls silent once the cache is gone.
 * No lock guards the flights, so calls and the pump's polling belong on one thread.
 */
#include "platform/net/download_cache.h"

#include <openssl/evp.h>

#include <system_error>
#include <unordered_map>
#include <vector>

#include "platform/net/io_pump.h"
#include "platform/serialization/atomic_file.h"

namespace platform::net {

namespace {

// Addresses become file names through a hash: no address can name a path.
std::string sha256_hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr);
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  // Each byte gives two digits, high half first: 0x3c becomes "3c", so the 32 bytes of a SHA-256
  // make a name of 64 characters.
  for (unsigned int i = 0; i < size; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 15];
  }
  return out;
}

struct Waiter {
  // Shared with the caller's ticket: true until the answer is given or the ticket is aborted.
  std::shared_ptr<bool> waiting;
  std::size_t max_bytes;
  DownloadCache::Callback done;
};

}  // namespace

struct DownloadCache::State : std::enable_shared_from_this<DownloadCache::State> {
  State(IoPump& pump, HttpClient& http, std::filesystem::path folder)
      : pump(pump), http(http), folder(std::move(folder)) {}

  struct Flight {
    HttpHandle request;
    std::size_t max_bytes = 0;
    std::vector<Waiter> waiters;
  };

  IoPump& pump;
  HttpClient& http;
  std::filesystem::path folder;
  std::unordered_map<std::string, Flight> flights;

  std::filesystem::path path_of(const std::string& url) const {
    return folder.empty() ? std::filesystem::path() : folder / (sha256_hex(url) + ".bin");
  }

  // Disk hits and refusals answer from the pump too, like downloads.
  void answer_later(Waiter waiter, Download result) {
    pump.post([alive = std::weak_ptr<State>(shared_from_this()), waiter = std::move(waiter), result] {
      // The weak pointer drops answers still queued when the cache is destroyed, and the flag
      // those whose ticket was aborted meanwhile.
      if (alive.expired() || !*waiter.waiting) return;
      *waiter.waiting = false;
      waiter.done(result);
    });
  }

  void land(const std::string& url, HttpResponse reply) {
    auto found = flights.find(url);
    if (found == flights.end()) return;
    Flight flight = std::move(found->second);
    // Erased before the callbacks run, so one of them may fetch the same address again and start a
    // new flight.
    flights.erase(found);
    Download result;
    if (reply.status == 200) {
      result.bytes = std::make_shared<const std::string>(std::move(reply.body));
      if (!folder.empty()) {
        try {
          std::filesystem::create_directories(folder);
          tramzo::serialization::replace_file_atomically(path_of(url), *result.bytes);
        } catch (const std::exception&) {
          // A full or read-only disk only costs a download next time.
        }
      }
    } else if (reply.status == 0) {
      result.error = reply.error;
    } else {
      result.error = "HTTP status " + std::to_string(reply.status) + " for " + url;
    }
    for (auto& waiter : flight.waiters) {
      if (!*waiter.waiting) continue;
      *waiter.waiting = false;
      // The download ran under the largest limit, so each waiter's own is checked here. For a file
      // of 3000 bytes, a waiter accepting 1000 gets the error and one accepting 5000 gets the
      // bytes.
      if (result.bytes && result.bytes->size() > waiter.max_bytes) {
        waiter.done({nullptr, "the file is larger than " + std::to_string(waiter.max_bytes) + " bytes", false});
      } else {
        waiter.done(result);
      }
    }
  }
};

DownloadCache::DownloadCache(IoPump& pump, HttpClient& http, std::filesystem::path folder)
    : state_(std::make_shared<State>(pump, http, std::move(folder))) {}

DownloadCache::~DownloadCache() {
  for (auto& [url, flight] : state_->flights) flight.request.abort();
}

std::filesystem::path DownloadCache::disk_path(const std::string& url) const { return state_->path_of(url); }

DownloadTicket DownloadCache::fetch(const std::string& url, std::size_t max_bytes, Callback done,
                                    std::chrono::milliseconds timeout) {
  Waiter waiter{std::make_shared<bool>(true), max_bytes, std::move(done)};
  DownloadTicket ticket(waiter.waiting);

  const auto file = state_->path_of(url);
  std::error_code ec;
  // The error_code form does not throw; a file that cannot be examined counts as absent and is
  // downloaded.
  if (!file.empty() && std::filesystem::is_regular_file(file, ec)) {
    const auto size = std::filesystem::file_size(file, ec);
    if (!ec && size > max_bytes) {
      state_->answer_later(std::move(waiter),
                           {nullptr, "the file is larger than " + std::to_string(max_bytes) + " bytes"});
      return ticket;
    }
    try {
      auto bytes = std::make_shared<const std::string>(tramzo::serialization::read_whole_file(file));
      // The waiter is moved after the read has succeeded, so a failed read leaves it whole for the
      // download below.
      state_->answer_later(std::move(waiter), {std::move(bytes), {}, true});
      return ticket;
    } catch (const std::exception&) {
      // An unreadable copy is downloaded again.
    }
  }

  auto [flight, fresh] = state_->flights.try_emplace(url);
  flight->second.waiters.push_back(std::move(waiter));
  // One download serves every waiter; it may be as large as the largest of them accepts.
  if (!fresh && max_bytes <= flight->second.max_bytes) return ticket;
  // A fresh flight has an empty handle, and aborting that does nothing. Otherwise the running
  // request is too narrow and starts over: a limit of 5000 after 1000 restarts it, while 1000
  // after 5000 just joins. Earlier waiters stay in the list and are served by the new request.
  flight->second.request.abort();
  flight->second.max_bytes = max_bytes;
  HttpRequest request;
  request.url = url;
  request.timeout = timeout;
  request.max_reply_bytes = max_bytes;
  std::weak_ptr<State> weak = state_;
  // The client answers from a later poll, not inside send(), so the handle is stored before land()
  // can erase this entry.
  flight->second.request = state_->http.send(std::move(request), [weak, url](HttpResponse reply) {
    if (auto self = weak.lock()) self->land(url, std::move(reply));
  });
  return ticket;
}

}  // namespace platform::net
