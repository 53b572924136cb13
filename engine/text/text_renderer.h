#pragma once
// Draws a laid-out text: glyphs from the cache in their colours, inline sprites from a sheet.
#include <memory>
#include <vector>

#include "engine/render/painter.h"
#include "engine/text/text_layout.h"

namespace engine::text {

// The inline icons <sprite=N> refers to (0 coin, 1 coin, 2 experience, 3 experience, …).
struct InlineSprites {
  std::vector<std::shared_ptr<const render::Image>> images;
  const render::Image* at(int i) const {
    return i >= 0 && i < static_cast<int>(images.size()) ? images[i].get() : nullptr;
  }
};

void draw_text(render::Painter& painter, FontLibrary& fonts, const TextLayout& layout,
               const InlineSprites* sprites = nullptr, Color tint = Color::white());

}  // namespace engine::text
