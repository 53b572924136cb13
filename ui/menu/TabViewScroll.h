#pragma once
// A swipeable paged view: the pages are the children of the scroll view's content, laid side by
// side one view wide. A quick flick turns one page, anything else settles on the nearest page;
// optional tab buttons under the pages jump to a page and optional dots show the current one.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflection.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/widgets.h"

namespace IL_TabView {

class TabViewScroll : public engine::Component, public engine::ui::DragHandler, public engine::ui::LayoutListener {
 public:
  static constexpr const char* kButtonsMismatch = "Number of buttons is not equal to number of pages";
  static constexpr const char* kDotsMismatch =
      "Different count of pages and selection icons - will not show page selection";
  static constexpr const char* kDotWithoutImage = "Page selection icon at position ";
  static constexpr const char* kDotWithoutImageEnd = " is missing Image component";

  std::int32_t startingPage = 0;
  float fastSwipeThresholdTime = 0.3f;
  std::int32_t fastSwipeThresholdDistance = 100;
  float decelerationRate = 10;
  engine::Node* prevButton = nullptr;
  engine::Node* nextButton = nullptr;
  std::shared_ptr<const engine::ui::Sprite> unselectedPage;
  std::shared_ptr<const engine::ui::Sprite> selectedPage;
  engine::Node* pageSelectionIcons = nullptr;
  engine::ui::RectTransform* buttonsContainer = nullptr;
  bool useButtons = false;
  float buttonHeight = 0;

  // Glides to page `aPageIndex` (clamped to the pages there are).
  void LerpToPage(std::int32_t aPageIndex);
  void NextScreen();
  void PreviousScreen();

  std::int32_t CurrentPage() const { return currentPage; }
  std::int32_t PageCount() const { return pageCount; }
  bool IsGliding() const { return lerp; }
  // Where the content rests when page i is shown.
  const std::vector<engine::Vec2>& PagePositions() const { return pagePositions; }
  // The page whose resting place is nearest the content now (the first of equals).
  std::int32_t GetNearestPage() const;

  void start() override;
  void update() override;
  bool after_layout() override;
  void on_begin_drag(engine::ui::PointerEvent& e) override;
  void on_drag(engine::ui::PointerEvent& e) override;
  void on_end_drag(engine::ui::PointerEvent& e) override;

  static void reflect(engine::Reflection<TabViewScroll>& r);

 protected:
  // For subclasses: after the set-up, and after every frame's glide.
  virtual void IL_Start() {}
  virtual void IL_Update() {}

  std::int32_t fastSwipeMaxLimit = 0;
  engine::ui::ScrollRect* scrollRectComponent = nullptr;
  engine::ui::RectTransform* scrollRectRect = nullptr;
  engine::ui::RectTransform* container = nullptr;
  std::int32_t pageCount = 0;
  std::int32_t currentPage = 0;
  std::int32_t buttonsCount = 0;
  bool lerp = false;
  engine::Vec2 lerpTo{0, 0};
  std::vector<engine::Vec2> pagePositions;
  bool dragging = false;
  float timeStamp = 0;
  engine::Vec2 startPosition{0, 0};
  std::vector<engine::ui::Button*> tabButtons;
  bool showPageSelection = false;
  std::int32_t previousPageSelectionIndex = -1;
  std::vector<engine::ui::Image*> pageSelectionImages;

 private:
  void SetUp();
  void LayOutButtons();
  void SetPagePositions();
  void SetPage(std::int32_t aPageIndex);
  void InitPageSelection();
  void SetPageSelection(std::int32_t aPageIndex);
  float UnscaledTime() const;

  bool _setUpPending = false;
};

}  // namespace IL_TabView
