/*
 * Fills the node's Image with a picture fetched by address and fades it in. start() first notes
 * the alpha the Image came with, then load() hides the Image and asks the cache. The answer comes
 * back in a callback that either puts the sprite in and starts the fade, or restores the noted
 * alpha.
 */
#include "app/images/RemoteImage.h"

#include "engine/core/log.h"
#include "engine/core/tween.h"
#include "engine/ui/services.h"

namespace client {

void RemoteImage::reflect(engine::Reflection<RemoteImage>& r) {
  r.field("url", &RemoteImage::url).field("fade_seconds", &RemoteImage::fade_seconds);
}

void RemoteImage::start() {
  started_loading_ = true;
  if (const auto* image = node().get_component<engine::ui::Image>()) {
    prefab_alpha_ = image->color.a;
    // An empty, clear Image is a slot kept for the picture: the picture shows fully.
    shown_alpha_ = prefab_alpha_ <= 0 && !image->sprite ? 1.f : prefab_alpha_;
  }
  load();
}

void RemoteImage::on_destroy() { ticket_.abort(); }

void RemoteImage::set_url(const std::string& address) {
  url = address;
  // Before start() the address just waits in `url`: loading now would set the alpha to 0 before
  // start() could note the prefab's value.
  if (started_loading_) load();
}

RemoteImage& RemoteImage::show(engine::ui::Image& image, const std::string& address, float fade_seconds) {
  auto* remote = image.node().get_component<RemoteImage>();
  if (!remote) remote = &image.node().add_component<RemoteImage>();
  remote->fade_seconds = fade_seconds;
  remote->set_url(address);
  return *remote;
}

void RemoteImage::load() {
  // requested_ begins empty, so an empty url at start returns here with the Image untouched. A
  // failed address stays in requested_ too, so setting it again does not retry.
  if (url == requested_) return;
  ticket_.abort();
  requested_ = url;
  loaded_ = false;
  error_.clear();
  if (url.empty()) return;
  auto* image = node().get_component<engine::ui::Image>();
  if (!image) {
    error_ = "RemoteImage needs an Image on its node";
    engine::Log::error(error_);
    return;
  }
  image->color.a = 0;
  ImageCache& images = cache ? *cache : ImageCache::shared();
  ticket_ = images.load(url, [this, image](ImageCache::Picture picture, const std::string& error) {
    if (!picture) {
      error_ = error;
      engine::Log::warning("picture not shown: " + error);
      image->color.a = prefab_alpha_;
      return;
    }
    auto sprite = std::make_shared<engine::ui::Sprite>();
    sprite->image = std::move(picture);
    image->sprite = std::move(sprite);
    loaded_ = true;
    // Fades from the 0 set when the load was asked for.
    engine().tweens().fade(*image, shown_alpha_, fade_seconds).link(*this);
    on_loaded.emit();
  });
}

void register_image_components() { engine::register_component<RemoteImage>("RemoteImage"); }

}  // namespace client
