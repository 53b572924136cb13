#pragma once
// Small UI trees for tests, laid out in the terms tests think in: screen pixels of a
// 1080 × 1920 canvas at scale 1, y down.
#include <string>

#include "engine/core/math.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/ui/scroll_rect.h"

namespace engine::testing {

// A root canvas (with its scaler) of this sorting order.
Node& add_canvas(Scene& scene, const std::string& name, int sorting = 0);
// A fixed-size rectangle centred on `center`, with a plain white Image unless told otherwise.
Node& add_box(Node& parent, const std::string& name, Vec2 center, Vec2 size, bool with_image = true);
// A vertical scroll view (a box named "view" placed as above) whose content, `content_height`
// tall, hangs from its top edge.
ui::ScrollRect& add_scroll_view(Node& parent, Vec2 center, Vec2 size, float content_height);

}  // namespace engine::testing
