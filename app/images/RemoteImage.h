#pragma once
// Shows a picture by address in the Image on its node: clear until the picture arrives, then
// faded in. A failed load leaves the Image as the prefab made it. An Image the prefab left empty
// and clear is a slot for the picture, which then shows fully.

#include <string>

#include "app/images/ImageCache.h"
#include "base/signal.h"
#include "engine/core/core.h"
#include "engine/ui/graphic.h"

namespace client {

class RemoteImage : public engine::Component {
 public:
  std::string url;
  float fade_seconds = 0.25f;
  // Null: the process's cache (tests and previews give their own).
  ImageCache* cache = nullptr;

  // Shows another address (the same one again does nothing).
  void set_url(const std::string& address);
  // Shows `address` in `image` through the RemoteImage on its node, added when it has none.
  static RemoteImage& show(engine::ui::Image& image, const std::string& address, float fade_seconds);
  bool loaded() const { return loaded_; }
  const std::string& error() const { return error_; }
  // Raised when a picture has arrived and is shown (its fade starts).
  base::Signal<> on_loaded;

  void start() override;
  void on_destroy() override;
  static void reflect(engine::Reflection<RemoteImage>& r);

 private:
  void load();

  platform::net::DownloadTicket ticket_;
  std::string requested_;
  bool started_loading_ = false;
  float prefab_alpha_ = 1;  // the Image's alpha as the prefab made it
  float shown_alpha_ = 1;   // what the picture fades in to
  bool loaded_ = false;
  std::string error_;
};

void register_image_components();

}  // namespace client
