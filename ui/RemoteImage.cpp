/*
 * Fetches a picture by address and puts it on the RawImage of the same node. Fetch first looks
 * among the decoded pictures, and failing that asks the downloader, whose callback decodes the
 * bytes, records the result and calls Show. The record holds weak pointers, so the images showing
 * a picture are what keep it alive. An answer is shown only if the component still exists and
 * still wants that address.
 */
#include "ui/RemoteImage.h"

#include <map>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/tween.h"
#include "engine/render/image.h"
#include "platform/net/http_client.h"

namespace Kavlo::Controllers {

namespace {

namespace images = platform::images;

std::unique_ptr<images::ImageDownloads>& held_downloads() {
  static std::unique_ptr<images::ImageDownloads> downloads;
  return downloads;
}

// Decoded pictures by address, kept while something shows them.
std::map<std::string, std::weak_ptr<const engine::render::Image>>& decoded() {
  static std::map<std::string, std::weak_ptr<const engine::render::Image>> pictures;
  return pictures;
}

std::shared_ptr<const engine::render::Image> decoded_picture(const std::string& url) {
  auto it = decoded().find(url);
  if (it == decoded().end()) return nullptr;
  auto picture = it->second.lock();
  // The last image showing it has gone, so the dead entry is dropped and the caller has to fetch
  // again.
  if (!picture) decoded().erase(it);
  return picture;
}

}  // namespace

images::ImageDownloads& RemoteImage::Downloads() {
  auto& downloads = held_downloads();
  // Null on first use and again after UseDownloads(nullptr); either way the process's own
  // downloader is made here.
  if (!downloads) {
    downloads = std::make_unique<images::ImageDownloads>(platform::net::process_http_client(),
                                                         engine::persistent_data_path() / "pictures");
  }
  return *downloads;
}

void RemoteImage::UseDownloads(std::unique_ptr<images::ImageDownloads> downloads) {
  held_downloads() = std::move(downloads);
}

void RemoteImage::ForgetDecoded() { decoded().clear(); }

RemoteImage& RemoteImage::Load(engine::ui::RawImage& target, const std::string& url, bool useDiskCache) {
  auto* remote = target.node().get_component<RemoteImage>();
  if (!remote) remote = &target.node().add_component<RemoteImage>();
  remote->url = url;
  remote->useDiskCache = useDiskCache;
  remote->Fetch();
  return *remote;
}

void RemoteImage::start() {
  // Load may have fetched this address before start runs; asking again would restart the fade.
  if (url != fetched_) Fetch();
}

void RemoteImage::Fetch() {
  // An empty address keeps the picture on show, yet an earlier download still on its way no longer
  // matches url and is not shown.
  if (url.empty()) return;
  fetched_ = url;
  if (auto picture = decoded_picture(url)) return Show(std::move(picture));
  const std::string wanted = url;
  Downloads().fetch(
      wanted, useDiskCache, [self = engine::Weak<RemoteImage>(this), wanted](const images::DownloadResult& result) {
        if (!result.bytes) {
          engine::Log::warning("picture " + wanted + ": " + result.error);
          return;
        }
        // Two images may ask for one address before either answer arrives; the second finds the
        // first's picture here and need not decode it.
        auto picture = decoded_picture(wanted);
        if (!picture) {
          try {
            // The bytes were held to the picture budget before they got here.
            picture = std::make_shared<const engine::render::Image>(engine::render::Image::decode_png(*result.bytes));
          } catch (const engine::render::ImageError& e) {
            engine::Log::warning("picture " + wanted + ": " + e.what());
            return;
          }
          decoded()[wanted] = picture;
        }
        auto* remote = self.get();
        if (remote && remote->url == wanted) remote->Show(std::move(picture));
      });
}

void RemoteImage::Show(std::shared_ptr<const engine::render::Image> picture) {
  auto* target = node().get_component<engine::ui::RawImage>();
  if (!target) {
    engine::Log::warning("RemoteImage on " + node().name() + " has no RawImage to show " + url);
    return;
  }
  target->texture = std::move(picture);
  if (fadeSeconds <= 0) return;
  // Recorded once, before the first fade. With a resting opacity of 0.8, reading it again halfway
  // through a fade might give 0.3, and the image would stay that faint.
  if (!restingAlpha_) restingAlpha_ = target->color.a;
  engine().tweens().kill(target);
  target->set_fade_alpha(0);
  engine().tweens().fade(*target, *restingAlpha_, fadeSeconds);
}

void RemoteImage::reflect(engine::Reflection<RemoteImage>& r) {
  r.field("url", &RemoteImage::url)
      .field("useDiskCache", &RemoteImage::useDiskCache)
      .field("fadeSeconds", &RemoteImage::fadeSeconds);
}

}  // namespace Kavlo::Controllers
