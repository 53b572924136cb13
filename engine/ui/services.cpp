/*
 * Loads pictures and sprites by resource path and keeps them for reuse. picture_file() resolves a
 * path to a file, picture() loads and caches the image, and sprite(path) adds the borders that
 * border_beside() reads next to it. Sprite::load_resource() is a separate route that takes a file
 * already located and does not touch these caches. The maps are changed without locking, so calls
 * belong on one thread.
 */
#include "engine/ui/services.h"

#include <charconv>
#include <filesystem>
#include <sstream>

#include "engine/core/resources.h"

namespace engine::ui {

// fonts_ must stay declared before layouter_, which is constructed from it. The icons are numbered
// from 0 without gaps, since the loop stops at the first missing number: with 0, 1 and 3 present,
// two are loaded.
Services::Services() : layouter_(fonts_) {
  for (int i = 0;; ++i) {
    std::string path = "UI/TextSprites/" + std::to_string(i);
    if (!Resources::instance().exists<Sprite>(path)) break;
    text_sprites_.images.push_back(picture(path));
  }
}

Services& Services::shared() {
  static Services services;
  return services;
}

std::string Services::picture_file(const std::string& path) {
  // Through the resource folders, so that the phone's unpacked assets serve as the build's folder does.
  if (auto file = Resources::instance().locate(path, Sprite::resource_extensions())) return file->string();
  return path + ".png";  // missing: the loader's error names it
}

std::shared_ptr<const render::Image> Services::picture(const std::string& path) {
  auto it = pictures_.find(path);
  if (it != pictures_.end()) return it->second;
  // Stored only after loading succeeds, so a failed load leaves no entry and the next call tries
  // again.
  auto img = std::make_shared<const render::Image>(render::Image::load_png(picture_file(path)));
  pictures_[path] = img;
  return img;
}

std::shared_ptr<const Sprite> Services::sprite(const std::string& path) {
  auto it = sprites_.find(path);
  if (it != sprites_.end()) return it->second;
  auto s = std::make_shared<Sprite>();
  s->image = picture(path);
  s->border = Sprite::border_beside(picture_file(path), *s->image);
  sprites_[path] = s;
  return s;
}

std::shared_ptr<const Sprite> Services::sprite(const std::string& path, render::Insets border, float pixels_per_unit) {
  // Built anew for each call because border and scale may differ between callers; the image itself
  // still comes from the cache.
  auto s = std::make_shared<Sprite>();
  s->image = picture(path);
  s->border = border;
  s->pixels_per_unit = pixels_per_unit;
  return s;
}

render::Insets Sprite::border_beside(const std::filesystem::path& picture, const render::Image& image) {
  std::filesystem::path file = picture;
  file.replace_extension(".border");
  if (!std::filesystem::exists(file)) return {};
  const std::string where = file.string() + ": ";
  std::istringstream lines(read_file_contents(file));
  std::vector<std::string> words;
  for (std::string line; std::getline(lines, line);) {
    // Without a "#" find() returns npos and substr() keeps the whole line.
    std::istringstream in(line.substr(0, line.find('#')));
    for (std::string w; in >> w;) words.push_back(w);
  }
  if (words.size() != 4)
    throw ResourceError(where + "expected four whole numbers (left top right bottom), found " +
                        std::to_string(words.size()) + " values");
  float v[4];
  for (int i = 0; i < 4; ++i) {
    const std::string& w = words[static_cast<std::size_t>(i)];
    int n = 0;
    auto [end, err] = std::from_chars(w.data(), w.data() + w.size(), n);
    // The end check rejects "12px", which from_chars would read as 12, and the sign check rejects
    // "-1".
    if (err != std::errc() || end != w.data() + w.size() || n < 0)
      throw ResourceError(where + "\"" + w + "\" is not a whole number of pixels (0 or more)");
    v[i] = static_cast<float>(n);
  }
  const render::Insets b{v[0], v[1], v[2], v[3]};
  // An exact fit is allowed: 30 + 34 on a picture 64 wide passes and leaves no middle.
  if (b.left + b.right > image.width() || b.top + b.bottom > image.height())
    throw ResourceError(where + "borders " + words[0] + " " + words[1] + " " + words[2] + " " + words[3] +
                        " do not fit the picture of " + std::to_string(image.width()) + " x " +
                        std::to_string(image.height()) + " pixels");
  return b;
}

std::shared_ptr<const Sprite> Sprite::load_resource(const std::filesystem::path& file, std::string_view) {
  auto s = std::make_shared<Sprite>();
  s->image = std::make_shared<const render::Image>(render::Image::load_png(file.string()));
  s->border = border_beside(file, *s->image);
  return s;
}

}  // namespace engine::ui
