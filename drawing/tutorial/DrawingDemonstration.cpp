/*
 * Moves a hand and a growing line along a fixed path in an endless loop. awake measures the path
 * once, Play starts the clock, and update turns the elapsed time into a fraction that Show maps to
 * a point on the path. The path must keep its points after awake, because Show reads the stored
 * lengths by the same index.
 */
#include "drawing/tutorial/DrawingDemonstration.h"

#include <algorithm>
#include <cmath>

#include "drawing/UILineRenderer.h"
#include "engine/core/node.h"
#include "engine/ui/rect_transform.h"

namespace Project::Tutorial {

void DrawingDemonstration::awake() {
  _lengths.clear();
  float total = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (i > 0) total += std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y);
    _lengths.push_back(total);
  }
  for (std::size_t i = 0; i < node().child_count() && i < 2; ++i) node().child(i).set_active(false);
}

void DrawingDemonstration::Play() {
  if (path.empty() || node().child_count() < 2) return;
  _playing = true;
  _time = 0;
  node().child(0).set_active(true);
  node().child(1).set_active(true);
  Show(0);
}

void DrawingDemonstration::update() {
  if (!_playing) return;
  _time += delta_time();
  const float cycle = drawSeconds + holdSeconds;
  // The remainder is kept so the rhythm stays even: with the default cycle of 3.3 s, a time of 3.5
  // s becomes 0.2 s.
  if (_time >= cycle) _time = std::fmod(_time, cycle);
  // During the hold the fraction stays at 1, so the whole drawing remains visible.
  Show(std::min(1.0f, _time / drawSeconds));
}

void DrawingDemonstration::Show(float fraction) {
  // Ease out: the hand slows down towards the end of the drawing, as a hand does.
  const float eased = 1 - (1 - fraction) * (1 - fraction);
  // Half the time gives 1 - 0.5 * 0.5 = 0.75, so a path 200 long is drawn up to 150.
  const float at = eased * _lengths.back();
  std::vector<drawing::Vector3> drawn;
  engine::Vec2 tip = path.front();
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (_lengths[i] <= at) {
      drawn.push_back({path[i].x, path[i].y, 0});
      tip = path[i];
      continue;
    }
    // The first length is 0 and never exceeds the distance, so i is at least 1 here.
    const float segment = _lengths[i] - _lengths[i - 1];
    const float t = segment > 0 ? (at - _lengths[i - 1]) / segment : 0;
    tip = {path[i - 1].x + (path[i].x - path[i - 1].x) * t, path[i - 1].y + (path[i].y - path[i - 1].y) * t};
    drawn.push_back({tip.x, tip.y, 0});
    break;
  }
  if (auto* line = node().child(0).get_component<drawing::UILineRenderer>()) line->SetPositions(drawn);
  if (auto* hand = node().child(1).get_component<engine::ui::RectTransform>()) hand->set_anchored_position(tip);
}

void DrawingDemonstration::reflect(engine::Reflection<DrawingDemonstration>& r) {
  r.field("path", &DrawingDemonstration::path)
      .field("drawSeconds", &DrawingDemonstration::drawSeconds)
      .field("holdSeconds", &DrawingDemonstration::holdSeconds)
      .method("Play", &DrawingDemonstration::Play);
}

}  // namespace Project::Tutorial
