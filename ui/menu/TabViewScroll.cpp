/*
 * Sets itself up once the view's width is known, from start() or from after_layout(), then moves
 * the content towards lerpTo in update(). Tab buttons, arrows and finished drags all go through
 * LerpToPage, which only names the target and marks the glide; a new drag cancels it. The
 * pagePositions table links a page index to the content's resting place and serves both the glide
 * and the search for the nearest page.
 */
#include "ui/menu/TabViewScroll.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"

namespace IL_TabView {

using engine::Vec2;
using engine::ui::RectTransform;

namespace {
constexpr float kButtonsShare = 0.12f;  // of the view's height, under the pages
// Half a unit, squared: 0.5 * 0.5.
constexpr float kSnapDistanceSquared = 0.25f;

// The size is taken at once, not at the next layout: the scroll view keeps the content in
// bounds before then.
void PlaceCentred(RectTransform& rt, Vec2 size, Vec2 position) {
  // With anchors and pivot at the centre, `position` is the offset from the parent's centre to the
  // element's own.
  rt.anchor_min = rt.anchor_max = rt.pivot = {0.5f, 0.5f};
  rt.set_size(size);
  rt.set_anchored_position(position);
}
}  // namespace

void TabViewScroll::start() {
  scrollRectComponent = get_component<engine::ui::ScrollRect>();
  scrollRectRect = get_component<RectTransform>();
  container = scrollRectComponent ? scrollRectComponent->content : nullptr;
  if (!scrollRectComponent || !scrollRectRect || !container) {
    engine::Log::error("TabViewScroll on " + node().path() + " needs a scroll view with its content on the same node");
    return;
  }
  if (prevButton)
    if (auto* b = prevButton->get_component<engine::ui::Button>())
      b->on_click.connect([this] { PreviousScreen(); }, this);
  if (nextButton)
    if (auto* b = nextButton->get_component<engine::ui::Button>()) b->on_click.connect([this] { NextScreen(); }, this);
  // Pages are one view wide: the set-up waits for the first layout to know that width.
  _setUpPending = true;
  if (scrollRectRect->laid_out() && scrollRectRect->size().x > 0) {
    SetUp();
    _setUpPending = false;
  }
}

bool TabViewScroll::after_layout() {
  if (!_setUpPending || !scrollRectRect || scrollRectRect->size().x <= 0) return false;
  _setUpPending = false;
  SetUp();
  return true;  // one more pass places the pages where the set-up put them
}

// The order matters: LayOutButtons sets the buttonHeight that SetPagePositions uses to lift the
// pages, SetPagePositions fills the table that SetPage indexes, and SetPage clamps currentPage
// before the dots show it.
void TabViewScroll::SetUp() {
  pageCount = static_cast<std::int32_t>(container->node().child_count());
  if (useButtons) LayOutButtons();
  SetPagePositions();
  SetPage(startingPage);
  InitPageSelection();
  SetPageSelection(currentPage);
  IL_Start();
}

void TabViewScroll::LayOutButtons() {
  if (!buttonsContainer) {
    engine::Log::warning(kButtonsMismatch);
    return;
  }
  engine::Node& buttons = buttonsContainer->node();
  buttonsCount = static_cast<std::int32_t>(buttons.child_count());
  tabButtons.clear();
  // A child without a button is kept as null, so that index i still means page i.
  for (engine::Node* child : buttons.children()) tabButtons.push_back(child->get_component<engine::ui::Button>());
  // On a mismatch no tab gets a click handler, but the strip is still laid out below.
  if (buttonsCount != pageCount) {
    engine::Log::warning(kButtonsMismatch);
  } else {
    for (std::int32_t i = 0; i < buttonsCount; ++i)
      if (tabButtons[i]) tabButtons[i]->on_click.connect([this, i] { LerpToPage(i); }, this);
  }

  const Vec2 view = scrollRectRect->size();
  buttonHeight = view.y * kButtonsShare;
  buttonsContainer->anchor_min = buttonsContainer->anchor_max = buttonsContainer->pivot = {0.5f, 0};
  buttonsContainer->size_delta = {view.x, buttonHeight};
  buttonsContainer->set_anchored_position({0, 0});
  if (pageCount <= 0) return;
  const float w = view.x / static_cast<float>(pageCount);
  const std::int32_t n = buttonsCount;
  for (std::int32_t i = 0; i < n; ++i) {
    auto* rt = buttons.child(i).get_component<RectTransform>();
    if (!rt) continue;
    // Spreads the tabs evenly about the centre. With w = 100, three tabs land at -100, 0, 100 and
    // four at -150, -50, 50, 150.
    const float x = n % 2 == 1 ? w * static_cast<float>(i - n / 2) : w * static_cast<float>(i - (n - 1) / 2) - w / 2;
    PlaceCentred(*rt, {w, buttonHeight}, {x, 0});
  }
}

void TabViewScroll::SetPagePositions() {
  const Vec2 view = scrollRectRect->size();
  const std::int32_t width = static_cast<std::int32_t>(view.x);
  const float height = useButtons ? view.y * (1 - kButtonsShare) : view.y;
  // A drag of a full page width or more does not count as a flick.
  fastSwipeMaxLimit = width;
  const std::int32_t containerWidth = width * pageCount;
  const std::int32_t offsetX = containerWidth / 2;
  PlaceCentred(*container, {static_cast<float>(containerWidth), view.y}, {static_cast<float>(offsetX), 0});

  pagePositions.clear();
  for (std::int32_t i = 0; i < pageCount; ++i) {
    auto* page = container->node().child(i).get_component<RectTransform>();
    // Three pages 400 wide give a content width of 1200 and offsetX 600, so x is -400, 0, 400 and
    // the content rests at 400, 0, -400: it moves the opposite way to bring a page to the middle.
    const float x = static_cast<float>(width / 2 - offsetX + i * width);
    // Pages sit above the tab strip: in a view 1000 high with a strip of 120, they are 880 high
    // and raised by 60. A child without a RectTransform still gets its table entry, which keeps
    // the indices aligned.
    if (page) PlaceCentred(*page, {static_cast<float>(width), height}, {x, buttonHeight / 2});
    pagePositions.push_back({-x, 0});
  }
}

void TabViewScroll::SetPage(std::int32_t aPageIndex) {
  // std::clamp needs an upper bound not below the lower one, which a view without pages would
  // break.
  if (pageCount <= 0) return;
  aPageIndex = std::clamp(aPageIndex, 0, pageCount - 1);
  container->set_anchored_position(pagePositions[aPageIndex]);
  currentPage = aPageIndex;
}

void TabViewScroll::LerpToPage(std::int32_t aPageIndex) {
  if (pageCount <= 0) return;
  aPageIndex = std::clamp(aPageIndex, 0, pageCount - 1);
  lerpTo = pagePositions[aPageIndex];
  lerp = true;
  // Changed at once, not on arrival, so two quick calls of NextScreen advance two pages.
  currentPage = aPageIndex;
}

void TabViewScroll::NextScreen() { LerpToPage(currentPage + 1); }
void TabViewScroll::PreviousScreen() { LerpToPage(currentPage - 1); }

std::int32_t TabViewScroll::GetNearestPage() const {
  if (!container) return currentPage;
  const Vec2 now = container->anchored_position();
  float nearestDistance = std::numeric_limits<float>::max();
  std::int32_t nearest = currentPage;
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(pagePositions.size()); ++i) {
    const Vec2 d = now - pagePositions[i];
    const float distance = d.x * d.x + d.y * d.y;
    if (distance < nearestDistance) {
      nearestDistance = distance;
      nearest = i;
    }
  }
  return nearest;
}

void TabViewScroll::InitPageSelection() {
  showPageSelection = unselectedPage && selectedPage;
  pageSelectionImages.clear();
  // -1 stands for no dot drawn yet; SetPageSelection's range check skips it.
  previousPageSelectionIndex = -1;
  if (!showPageSelection) return;
  if (!pageSelectionIcons || static_cast<std::int32_t>(pageSelectionIcons->child_count()) != pageCount) {
    engine::Log::warning(kDotsMismatch);
    showPageSelection = false;
    return;
  }
  for (std::size_t i = 0; i < pageSelectionIcons->child_count(); ++i) {
    auto* image = pageSelectionIcons->child(i).get_component<engine::ui::Image>();
    if (!image) engine::Log::warning(kDotWithoutImage + std::to_string(i) + kDotWithoutImageEnd);
    pageSelectionImages.push_back(image);
  }
}

void TabViewScroll::SetPageSelection(std::int32_t aPageIndex) {
  if (!showPageSelection || previousPageSelectionIndex == aPageIndex) return;
  auto show = [this](std::int32_t index, const std::shared_ptr<const engine::ui::Sprite>& sprite) {
    if (index < 0 || index >= static_cast<std::int32_t>(pageSelectionImages.size())) return;
    if (engine::ui::Image* image = pageSelectionImages[index]) {
      image->sprite = sprite;
      image->set_native_size();
    }
  };
  show(previousPageSelectionIndex, unselectedPage);
  show(aPageIndex, selectedPage);
  previousPageSelectionIndex = aPageIndex;
}

void TabViewScroll::update() {
  if (lerp && container) {
    // Each frame covers a share of what is left: at rate 10 a frame of 0.016 s covers 16%. The cap
    // of 1 keeps a long frame, such as 0.2 s, from overshooting.
    const float step = std::min(decelerationRate * delta_time(), 1.f);
    const Vec2 now = container->anchored_position();
    container->set_anchored_position(now + (lerpTo - now) * step);
    const Vec2 left = lerpTo - container->anchored_position();
    // Moving by shares only nears the target, so the last half unit is closed in one step.
    if (left.x * left.x + left.y * left.y < kSnapDistanceSquared) {
      container->set_anchored_position(lerpTo);
      lerp = false;
      scrollRectComponent->stop_movement();
    }
    // The dots follow the content, not currentPage, so they change on the way as each page becomes
    // the nearest.
    if (showPageSelection) SetPageSelection(GetNearestPage());
  }
  IL_Update();
}

float TabViewScroll::UnscaledTime() const { return static_cast<float>(engine().time().unscaled_time()); }

void TabViewScroll::on_begin_drag(engine::ui::PointerEvent&) {
  lerp = false;
  dragging = false;
}

void TabViewScroll::on_drag(engine::ui::PointerEvent&) {
  if (dragging || !container) return;
  dragging = true;
  // Taken on the first drag event only, as the reference for the flick test. Unscaled time keeps
  // that test independent of the game's time scale.
  timeStamp = UnscaledTime();
  startPosition = container->anchored_position();
}

void TabViewScroll::on_end_drag(engine::ui::PointerEvent&) {
  if (!container) return;
  // Positive when the content moved left. With the default limits and a width of 400, going from
  // 400 to 250 within 0.3 s gives 150, over 100 and under 400, so the next page comes; the same
  // drag done slower settles on the nearest page.
  const float difference = startPosition.x - container->anchored_position().x;
  const float distance = std::fabs(difference);
  if (UnscaledTime() - timeStamp < fastSwipeThresholdTime &&
      distance > static_cast<float>(fastSwipeThresholdDistance) && distance < static_cast<float>(fastSwipeMaxLimit)) {
    if (difference > 0)
      NextScreen();
    else
      PreviousScreen();
  } else {
    LerpToPage(GetNearestPage());
  }
  dragging = false;
}

void TabViewScroll::reflect(engine::Reflection<TabViewScroll>& r) {
  r.field("startingPage", &TabViewScroll::startingPage)
      .field("fastSwipeThresholdTime", &TabViewScroll::fastSwipeThresholdTime)
      .field("fastSwipeThresholdDistance", &TabViewScroll::fastSwipeThresholdDistance)
      .field("decelerationRate", &TabViewScroll::decelerationRate)
      .field("prevButton", &TabViewScroll::prevButton)
      .field("nextButton", &TabViewScroll::nextButton)
      .field("unselectedPage", &TabViewScroll::unselectedPage)
      .field("selectedPage", &TabViewScroll::selectedPage)
      .field("pageSelectionIcons", &TabViewScroll::pageSelectionIcons)
      .field("buttonsContainer", &TabViewScroll::buttonsContainer)
      .field("useButtons", &TabViewScroll::useButtons)
      .method("NextScreen", &TabViewScroll::NextScreen)
      .method("PreviousScreen", &TabViewScroll::PreviousScreen);
}

}  // namespace IL_TabView
