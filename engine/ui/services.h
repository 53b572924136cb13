#pragma once
// What UI components share: fonts and text layout, the inline text icons, and pictures loaded by
// resource path (PNG files drawn from the SVG sources at build time), each loaded once.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/image.h"
#include "engine/text/text_layout.h"
#include "engine/text/text_renderer.h"

namespace engine::ui {

// A picture with optional nine-slice borders (in pixels of the picture). As a resource it is a
// PNG by path ("UI/Panels/sticker").
//
// Borders come with the picture in a file beside it of the same name ending in ".border"
// ("sticker.border" next to "sticker.svg" or "sticker.png"; the build copies it next to the PNG
// it draws). It holds four whole numbers — left, top, right, bottom, in pixels of the picture —
// separated by spaces or line breaks; "#" starts a comment that runs to the end of the line.
// Left + right may not exceed the picture's width, nor top + bottom its height. A file that
// breaks these rules is an error (engine::ResourceError) naming it.
struct Sprite {
  std::shared_ptr<const render::Image> image;
  render::Insets border;
  float pixels_per_unit = 1;  // canvas units per picture pixel = 1 / this
  Vec2 size() const {
    return image ? Vec2{image->width() / pixels_per_unit, image->height() / pixels_per_unit} : Vec2{};
  }

  // The borders written beside `picture` (none when there is no such file).
  static render::Insets border_beside(const std::filesystem::path& picture, const render::Image& image);

  static std::vector<std::string> resource_extensions() { return {".png"}; }
  static std::shared_ptr<const Sprite> load_resource(const std::filesystem::path& file, std::string_view path);
};

class Services {
 public:
  Services();
  static Services& shared();

  text::FontLibrary& fonts() { return fonts_; }
  text::TextLayouter& layouter() { return layouter_; }
  const text::InlineSprites& text_sprites() const { return text_sprites_; }

  // "UI/Icons/gear" → the generated PNG. Throws render::ImageError when it is missing.
  std::shared_ptr<const render::Image> picture(const std::string& path);
  // The picture with the borders written beside it (see Sprite), loaded once.
  std::shared_ptr<const Sprite> sprite(const std::string& path);
  // The picture with borders given here instead.
  std::shared_ptr<const Sprite> sprite(const std::string& path, render::Insets border, float pixels_per_unit = 1);
  // The PNG file a picture path names in the resource folders.
  static std::string picture_file(const std::string& path);

 private:
  text::FontLibrary fonts_;
  text::TextLayouter layouter_;
  text::InlineSprites text_sprites_;
  std::unordered_map<std::string, std::shared_ptr<const render::Image>> pictures_;
  std::unordered_map<std::string, std::shared_ptr<const Sprite>> sprites_;
};

}  // namespace engine::ui
