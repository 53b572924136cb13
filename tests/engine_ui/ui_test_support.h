#pragma once
// What every UI test uses: the harness fixture, the node builders and the engine's UI names.
#include "engine/core/core.h"
#include "engine/testing/harness_fixture.h"
#include "engine/testing/ui_nodes.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/screen.h"
#include "engine/ui/scroll_rect.h"

namespace ui_test {

using namespace engine;
using namespace engine::ui;
using engine::testing::add_box;
using engine::testing::add_canvas;
using engine::testing::add_scroll_view;
using engine::testing::Harness;
using engine::testing::HarnessTest;

}  // namespace ui_test
