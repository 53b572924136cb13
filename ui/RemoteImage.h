#pragma once
#include <memory>
#include <optional>
#include <string>

#include "engine/core/core.h"
#include "engine/ui/graphic.h"
#include "platform/images/image_downloads.h"

namespace Kavlo::Controllers {

// A picture by address on a RawImage (avatars, rooms, adverts, messages): downloaded within the
// picture budget, kept on the disk when asked, decoded once per run and shared by every image
// showing it, faded in when it arrives. Put on the RawImage's node with `url` set, or call Load.
class RemoteImage : public engine::Component {
 public:
  static constexpr float FadeSeconds = 0.3f;

  std::string url;
  bool useDiskCache = true;
  float fadeSeconds = FadeSeconds;

  // Shows `url` in `target`; a later Load into the same target wins over one still on its way.
  // A picture that fails (no connection, over the budget, not a picture) is logged and leaves
  // the target as it was.
  static RemoteImage& Load(engine::ui::RawImage& target, const std::string& url, bool useDiskCache = true);

  // The downloads of the process: the process's HTTP client, the data folder's "pictures".
  static platform::images::ImageDownloads& Downloads();
  // Another downloader (a test's); null goes back to the process's.
  static void UseDownloads(std::unique_ptr<platform::images::ImageDownloads> downloads);
  // Forgets the decoded pictures (the next Load decodes again).
  static void ForgetDecoded();

  void start() override;
  static void reflect(engine::Reflection<RemoteImage>& r);

 private:
  void Fetch();
  void Show(std::shared_ptr<const engine::render::Image> picture);

  std::string fetched_;                // the address asked for last
  std::optional<float> restingAlpha_;  // the image's own opacity, which fades in
};

}  // namespace Kavlo::Controllers
