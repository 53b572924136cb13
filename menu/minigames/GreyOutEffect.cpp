#include "menu/minigames/GreyOutEffect.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/ui/rect_transform.h"

namespace Controllers {

std::shared_ptr<const engine::ui::Sprite> GreyOutEffect::Grey(const engine::ui::Sprite& sprite) {
  auto grey = std::make_shared<engine::ui::Sprite>(sprite);
  if (!sprite.image) return grey;
  auto image = std::make_shared<engine::render::Image>(*sprite.image);
  for (int y = 0; y < image->height(); ++y) {
    engine::Pixel* row = image->row(y);
    for (int x = 0; x < image->width(); ++x) {
      // Premultiplied channels stay premultiplied: the weights add up to one.
      const int luma = (299 * row[x].r + 587 * row[x].g + 114 * row[x].b + 500) / 1000;
      row[x].r = row[x].g = row[x].b = static_cast<std::uint8_t>(std::min(luma, 255));
    }
  }
  grey->image = std::move(image);
  return grey;
}

void GreyOutEffect::on_enable() { Apply(); }

void GreyOutEffect::late_update() { Apply(); }

void GreyOutEffect::Apply() {
  auto* image = get_component<engine::ui::Image>();
  if (!image || !image->sprite || image->sprite == _grey) return;
  // A new picture came in while greyed out: grey that one.
  _original = image->sprite;
  _grey = Grey(*_original);
  image->sprite = _grey;
}

void GreyOutEffect::on_disable() {
  auto* image = get_component<engine::ui::Image>();
  if (image && _grey && image->sprite == _grey) image->sprite = _original;
  _original.reset();
  _grey.reset();
}

void ShineEffect::on_enable() {
  _elapsed = 0;
  Place();
}

void ShineEffect::update() {
  _elapsed += engine().delta_time();
  if (_elapsed >= sweepSeconds + pauseSeconds) _elapsed = 0;
  Place();
}

void ShineEffect::Place() {
  auto* band = get_component<engine::ui::RectTransform>();
  engine::Node* parentNode = node().parent();
  auto* area = parentNode ? parentNode->get_component<engine::ui::RectTransform>() : nullptr;
  if (!band || !area) return;
  // Left-anchored: from wholly before the parent's left edge to wholly past its right edge,
  // then out of sight until the next sweep.
  const float width = band->size_delta.x, span = area->size().x + width;
  const float progress = sweepSeconds > 0 ? std::min(_elapsed / sweepSeconds, 1.0f) : 1.0f;
  const engine::Vec2 at = band->anchored_position();
  band->set_anchored_position({-width / 2 + progress * span, at.y});
}

}  // namespace Controllers
