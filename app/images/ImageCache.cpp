/*
 * Serves decoded pictures by URL from a memory list, falling back to a download cache that keeps
 * files on disk. The list runs from most to least recently used, and a map points into it for
 * lookup. New pictures enter after decoding, and old ones leave when the pixel total passes the
 * limit.
 */
#include "app/images/ImageCache.h"

#include <span>
#include <system_error>

#include "engine/core/paths.h"
#include "platform/net/http_client.h"

namespace client {

ImageCache::ImageCache(platform::net::IoPump& pump, platform::net::DownloadCache& downloads,
                       engine::render::PictureBudget budget, std::int64_t memory_pixels)
    : pump_(pump), downloads_(downloads), budget_(budget), memory_pixels_(memory_pixels) {}

ImageCache& ImageCache::shared() {
  auto& pump = platform::net::IoPump::shared();
  auto& http = platform::net::process_http_client();
  // Declared before the cache, which keeps a reference to it; statics are destroyed in reverse
  // order, so it also outlives the cache.
  static platform::net::DownloadCache downloads(pump, http, engine::persistent_data_path() / "images");
  static ImageCache cache(pump, downloads);
  return cache;
}

platform::net::DownloadTicket ImageCache::load(const std::string& url, Callback done) {
  if (const auto found = by_url_.find(url); found != by_url_.end()) {
    // Splicing moves the entry to the front without invalidating the iterator held in the map.
    order_.splice(order_.begin(), order_, found->second);
    auto waiting = std::make_shared<bool>(true);
    // Posted rather than called directly, so the caller has its ticket before the callback runs.
    // The flag shared with that ticket suppresses the callback once it is false.
    pump_.post([waiting, picture = found->second->second, done = std::move(done)] {
      if (!*waiting) return;
      *waiting = false;
      done(picture, {});
    });
    return platform::net::DownloadTicket(waiting);
  }
  // The download callback holds a raw this, so it checks this token first and stops if the cache
  // is gone.
  std::weak_ptr<bool> alive = alive_;
  return downloads_.fetch(url, budget_.max_bytes,
                          [this, alive, url, done = std::move(done)](const platform::net::Download& got) {
                            if (alive.expired()) return;
                            if (!got.bytes) return done(nullptr, got.error);
                            Picture picture;
                            try {
                              const auto* data = reinterpret_cast<const std::uint8_t*>(got.bytes->data());
                              picture = std::make_shared<const engine::render::Image>(
                                  engine::render::Image::decode_png(std::span(data, got.bytes->size()), budget_));
                            } catch (const engine::render::ImageError& e) {
                              // A copy that does not decode is not kept for next time.
                              std::error_code ignored;
                              std::filesystem::remove(downloads_.disk_path(url), ignored);
                              return done(nullptr, url + ": " + e.what());
                            }
                            remember(url, picture);
                            done(picture, {});
                          });
}

void ImageCache::remember(const std::string& url, const Picture& picture) {
  // Widened before multiplying so that large dimensions do not overflow 32 bits.
  const std::int64_t pixels = std::int64_t{picture->width()} * picture->height();
  // A picture above the whole limit is never held. Two overlapping loads of one URL can both get
  // here, and the second is not added.
  if (pixels > memory_pixels_ || by_url_.count(url)) return;
  order_.emplace_front(url, picture);
  by_url_[url] = order_.begin();
  held_pixels_ += pixels;
  // With a limit of 1000 pixels, holding 600 and adding 500 makes 1100, so the last entry goes.
  // The new picture fits by itself, so the loop ends before reaching it.
  while (held_pixels_ > memory_pixels_) {
    const auto& [old_url, old] = order_.back();
    held_pixels_ -= std::int64_t{old->width()} * old->height();
    // The map entry goes first because old_url refers to the list node that pop_back destroys.
    by_url_.erase(old_url);
    order_.pop_back();
  }
}

}  // namespace client
