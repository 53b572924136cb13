#pragma once
// Downloads pictures by address, each within the picture budget, with an optional disk cache:
// a picture once fetched is read from the disk afterwards. Requests for an address already on
// its way share the one download.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/images/picture_budget.h"
#include "platform/net/http_client.h"

namespace platform::images {

using PictureBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

struct DownloadResult {
  PictureBytes bytes;  // null on failure
  std::string error;   // why there are no bytes
  bool from_disk = false;
};

class ImageDownloads {
 public:
  using Callback = std::function<void(const DownloadResult& result)>;

  // `disk_folder`: where fetched pictures are kept; none for no disk cache.
  ImageDownloads(net::HttpClient& http, std::optional<std::filesystem::path> disk_folder, PictureBudget budget = {});
  // Downloads still on their way stop; their callbacks never run.
  ~ImageDownloads();
  ImageDownloads(const ImageDownloads&) = delete;
  ImageDownloads& operator=(const ImageDownloads&) = delete;

  // Calls `done` once: at once when the picture is on the disk, else from the network pump's
  // poll after the download. Pictures over the budget, failed downloads and HTTP errors give
  // an error; nothing of a refused picture is kept.
  void fetch(const std::string& url, bool use_disk_cache, Callback done);

  const PictureBudget& budget() const { return budget_; }
  // The file a picture of `url` is kept in.
  std::filesystem::path disk_file(const std::string& url) const;

 private:
  std::optional<DownloadResult> read_disk(const std::string& url) const;
  void write_disk(const std::string& url, const std::vector<std::uint8_t>& bytes) const;
  void finish(const std::string& url, const DownloadResult& result);

  net::HttpClient& http_;
  std::optional<std::filesystem::path> disk_folder_;
  PictureBudget budget_;
  struct Waiting {
    bool use_disk_cache = false;
    std::vector<Callback> callbacks;
    net::HttpHandle handle;
  };
  std::map<std::string, Waiting> in_flight_;
};

}  // namespace platform::images
