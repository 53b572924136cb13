#pragma once
// Pictures by address (rooms, the road, adverts, avatars, messages): downloaded once, kept on
// disk, decoded within a budget and held in memory while there is room. A picture over the
// budget (in bytes, or in pixels as its header claims them) is refused before it is decoded.

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/render/image.h"
#include "platform/net/download_cache.h"
#include "platform/net/io_pump.h"

namespace client {

// The most one remote picture may cost: 4 MiB to download, 4 megapixels (16 MiB) decoded.
inline constexpr engine::render::PictureBudget kRemotePictureBudget{
    .max_bytes = 4u << 20, .max_pixels = 2048 * 2048, .max_side = 4096};

class ImageCache {
 public:
  using Picture = std::shared_ptr<const engine::render::Image>;
  // The picture, or null and why not.
  using Callback = std::function<void(Picture picture, const std::string& error)>;

  ImageCache(platform::net::IoPump& pump, platform::net::DownloadCache& downloads,
             engine::render::PictureBudget budget = kRemotePictureBudget,
             std::int64_t memory_pixels = std::int64_t{16} << 20);

  // The process's cache: the shared pump and HTTP client, files in the data folder's "images".
  static ImageCache& shared();

  // The callback runs once, later, from the pump's poll (also when the picture is in memory).
  platform::net::DownloadTicket load(const std::string& url, Callback done);

  std::size_t pictures_in_memory() const { return order_.size(); }

 private:
  void remember(const std::string& url, const Picture& picture);

  platform::net::IoPump& pump_;
  platform::net::DownloadCache& downloads_;
  engine::render::PictureBudget budget_;
  std::int64_t memory_pixels_;
  std::int64_t held_pixels_ = 0;
  // Most recently used first.
  std::list<std::pair<std::string, Picture>> order_;
  std::unordered_map<std::string, std::list<std::pair<std::string, Picture>>::iterator> by_url_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace client
