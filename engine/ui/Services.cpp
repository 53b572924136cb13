/*
 * Loads pictures from the generated resource folder and caches them by path, so that sprites built
 * here from the same path share one decoded image. Text sprites are loaded up front, the rest on
 * first request.
 */
#include "engine/ui/Services.h"

#include <filesystem>

namespace engine::ui {

Services::Services() : layouter_(fonts_) {
  for (int i = 0;; ++i) {
    std::string path = "UI/TextSprites/" + std::to_string(i);
    // Numbers must run from 0 without a gap: with files 0, 1 and 3, only 0 and 1 are loaded.
    if (!std::filesystem::exists(picture_file(path))) break;
    textSprites_.images.push_back(picture(path));
  }
}

Services& Services::shared() {
  static Services services;
  return services;
}

std::string Services::picture_file(const std::string& path) {
  return std::string(TRAMZO_GENERATED_RESOURCE_DIR) + "/" + path + ".png";
}

std::shared_ptr<const render::Image> Services::picture(const std::string& path) {
  auto it = pictures_.find(path);
  if (it != pictures_.end()) return it->second;
  auto img = std::make_shared<const render::Image>(render::Image::loadPng(picture_file(path)));
  pictures_[path] = img;
  return img;
}

std::shared_ptr<const Sprite> Services::sprite(const std::string& path, render::Insets border, float pixels_per_unit) {
  auto s = std::make_shared<Sprite>();
  s->image = picture(path);
  s->border = border;
  s->pixels_per_unit = pixels_per_unit;
  return s;
}

// Decodes the file on each call, past the picture cache.
std::shared_ptr<const Sprite> Sprite::load_resource(const std::filesystem::path& file, std::string_view) {
  auto s = std::make_shared<Sprite>();
  s->image = std::make_shared<const render::Image>(render::Image::loadPng(file.string()));
  return s;
}

}  // namespace engine::ui
