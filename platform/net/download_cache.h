#pragma once
// Files by address (pictures of rooms, adverts, avatars, messages): downloaded once through the
// HTTP client, kept on disk when a folder is given, and shared by everyone asking for the same
// address at the same time. A reply over the caller's byte limit is refused while it arrives.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/net/http_client.h"

namespace platform::net {

class IoPump;

struct Download {
  std::shared_ptr<const std::string> bytes;  // null on failure
  std::string error;                         // why there are no bytes
  bool from_disk = false;
};

// A fetch in flight; abort() stops its callback.
class DownloadTicket {
 public:
  DownloadTicket() = default;
  explicit DownloadTicket(std::shared_ptr<bool> waiting) : waiting_(std::move(waiting)) {}
  void abort() {
    if (waiting_) *waiting_ = false;
  }
  bool is_done() const { return !waiting_ || !*waiting_; }

 private:
  std::shared_ptr<bool> waiting_;
};

class DownloadCache {
 public:
  using Callback = std::function<void(const Download& result)>;

  // `folder` empty: memory of nothing, every fetch downloads.
  DownloadCache(IoPump& pump, HttpClient& http, std::filesystem::path folder = {});
  ~DownloadCache();
  DownloadCache(const DownloadCache&) = delete;
  DownloadCache& operator=(const DownloadCache&) = delete;

  // The callback runs once, later, from the pump's poll. Only 200 replies count (and are kept).
  DownloadTicket fetch(const std::string& url, std::size_t max_bytes, Callback done,
                       std::chrono::milliseconds timeout = std::chrono::seconds(15));

  // Where the copy of `url` is (or would be) kept; empty without a folder.
  std::filesystem::path disk_path(const std::string& url) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace platform::net
