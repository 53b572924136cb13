/*
 * Fetches pictures by address, first from an optional disk cache and then over HTTP, and checks
 * each against a budget before handing it out. Requests for the same address share one download
 * through in_flight_: the first fetch() sends it, later ones add their callback, and finish()
 * answers them together. Each cached picture has a ".url" file beside it holding its address.
 */
#include "platform/images/image_downloads.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/serialization/atomic_file.h"

namespace platform::images {

namespace {

// FNV-1a: a stable file name for an address (the address is kept beside it, so a clash of
// names is noticed instead of showing another picture).
std::string address_hash(const std::string& url) {
  // Arithmetic wraps at 64 bits, as FNV-1a expects. Changing the constants or the order of the two
  // steps would rename every entry, and pictures already on disk would no longer be found.
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : url) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  // Sixteen hexadecimal digits, padded with zeros, and the terminating null.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

std::optional<std::string> read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

ImageDownloads::ImageDownloads(net::HttpClient& http, std::optional<std::filesystem::path> disk_folder,
                               PictureBudget budget)
    : http_(http), disk_folder_(std::move(disk_folder)), budget_(budget) {}

std::filesystem::path ImageDownloads::disk_file(const std::string& url) const {
  return disk_folder_.value_or(std::filesystem::path()) / (address_hash(url) + ".picture");
}

// A missing file, another address under the same hash or a picture over the budget counts as not
// cached, and fetch() then downloads it.
std::optional<DownloadResult> ImageDownloads::read_disk(const std::string& url) const {
  if (!disk_folder_) return std::nullopt;
  const auto file = disk_file(url);
  const auto address = read_file(file.string() + ".url");
  if (!address || *address != url) return std::nullopt;
  const auto text = read_file(file);
  if (!text) return std::nullopt;
  auto bytes = std::make_shared<std::vector<std::uint8_t>>(text->begin(), text->end());
  try {
    check_picture(*bytes, budget_);  // a file changed on the disk is held to the same budget
  } catch (const PictureRefused&) {
    return std::nullopt;
  }
  return DownloadResult{std::move(bytes), {}, true};
}

void ImageDownloads::write_disk(const std::string& url, const std::vector<std::uint8_t>& bytes) const {
  if (!disk_folder_) return;
  try {
    std::filesystem::create_directories(*disk_folder_);
    const auto file = disk_file(url);
    tramzo::serialization::replace_file_atomically(
        file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // The address goes last: for a new entry, stopping between the two writes leaves a picture
    // without an address, which read_disk ignores.
    tramzo::serialization::replace_file_atomically(file.string() + ".url", url);
  } catch (const std::exception&) {
    // A full or read-only disk only costs the next download.
  }
}

// The reply handlers capture this, so requests still under way are aborted before the object goes.
ImageDownloads::~ImageDownloads() {
  for (auto& [url, waiting] : in_flight_) waiting.handle.abort();
}

void ImageDownloads::fetch(const std::string& url, bool use_disk_cache, Callback done) {
  if (use_disk_cache) {
    // On a disk hit the callback runs before fetch() returns; callers must be ready for that.
    if (auto cached = read_disk(url)) return done(*cached);
  }
  auto [waiting, first] = in_flight_.try_emplace(url);
  // One caller wanting the disk cache is enough: if the first passes false and a second joins with
  // true, the finished picture is written.
  waiting->second.use_disk_cache = waiting->second.use_disk_cache || use_disk_cache;
  waiting->second.callbacks.push_back(std::move(done));
  if (!first) return;

  net::HttpRequest request;
  request.url = url;
  request.max_reply_bytes = budget_.max_bytes;  // a larger reply is cut off, not read whole
  waiting->second.handle = http_.send(std::move(request), [this, url](net::HttpResponse response) {
    DownloadResult result;
    // Status 0 carries the client's own error text instead of an HTTP code. Anything from 1 to 399
    // goes on to check_picture, which decides whether the body is usable.
    if (response.status == 0) {
      result.error = "picture not downloaded: " + response.error;
    } else if (response.status >= 400) {
      result.error = "picture not downloaded: HTTP " + std::to_string(response.status);
    } else {
      auto bytes = std::make_shared<std::vector<std::uint8_t>>(response.body.begin(), response.body.end());
      try {
        check_picture(*bytes, budget_);
        result.bytes = std::move(bytes);
      } catch (const PictureRefused& refused) {
        result.error = refused.what();
      }
    }
    finish(url, result);
  });
}

void ImageDownloads::finish(const std::string& url, const DownloadResult& result) {
  // The entry leaves the map before the callbacks run, so one of them may fetch the same address
  // again and start a new download without disturbing this loop.
  auto node = in_flight_.extract(url);
  if (node.empty()) return;
  if (result.bytes && node.mapped().use_disk_cache) write_disk(url, *result.bytes);
  for (auto& callback : node.mapped().callbacks) callback(result);
}

}  // namespace platform::images
