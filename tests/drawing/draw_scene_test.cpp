#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "drawing/DrawingManager.h"
#include "drawing/DrawingPredictor.h"
#include "drawing/debug/DrawDebugScene.h"
#include "engine/core/core.h"
#include "engine/testing/harness.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace {

// Draws an arch (the top half of a circle) with the mouse on the debug scene and reads back what
// a player would see.
TEST(DrawDebugScene, StrokeShowsTheNetworkInputAndThreeGuesses) {
    engine::testing::Harness h;
    drawing::DrawingManager::isMobile = false;
    drawing::RegisterDrawDebugComponents();
    h.load_scene("draw");
    h.step_frames();
    engine::Scene* scene = h.scenes().active_scene();
    ASSERT_NE(scene, nullptr);
    auto* guesses = scene->find("Canvas/Guesses")->get_component<engine::ui::Text>();
    auto* preview = scene->find("Canvas/InputPreview")->get_component<engine::ui::RawImage>();
    auto* predictor = engine::find_component_in_scene<drawing::DrawingPredictor>(*scene);
    ASSERT_TRUE(guesses && preview && predictor);

    // The board's centre is at (540, 960 - 160) on the screen.
    auto at = [](float angle) {
        return engine::render::Vec2{540 + 300 * std::cos(angle), 800 - 300 * std::sin(angle)};
    };
    h.move(at(0));  // entering the area enables drawing
    h.press(at(0));
    for (int i = 1; i <= 20; ++i) h.move(at(i * 3.1416f / 20));
    h.release(at(3.1416f));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (guesses->text().empty() && std::chrono::steady_clock::now() < deadline) {
        h.step_frames();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_NE(guesses->text().find("1. "), std::string::npos);
    EXPECT_NE(guesses->text().find("3. "), std::string::npos);
    ASSERT_TRUE(preview->texture);
    EXPECT_EQ(preview->texture->width(), 32);
    // The preview shows the arch the right way up: dark across its top and down to its feet at
    // the bottom, white under it, above its feet and in the padding.
    EXPECT_LT(preview->texture->at(16, 9).r, 128);
    EXPECT_LT(preview->texture->at(2, 20).r, 128);
    EXPECT_EQ(preview->texture->at(16, 16).r, 255);
    EXPECT_EQ(preview->texture->at(2, 10).r, 255);
    EXPECT_EQ(preview->texture->at(0, 0).r, 255);
    h.step_frames();
    if (const char* dir = std::getenv("TRAMZO_TEST_TMP")) {
        std::filesystem::create_directories(dir);
        h.screenshot(std::filesystem::path(dir) / "draw-scene.png");
    }
}

}  // namespace
