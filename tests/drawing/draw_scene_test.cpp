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
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"

namespace {

// Draws a circle with the mouse on the debug scene and reads back what a player would see.
TEST(DrawDebugScene, StrokeShowsTheNetworkInputAndThreeGuesses) {
    engine::FakeClock clock{0}, wall{0};
    engine::Engine engine{{&clock, &wall}};
    engine::input::Input input;
    engine::ui::Screen screen{engine, input, 1080, 1920};
    drawing::DrawingManager::isMobile = false;
    drawing::RegisterDrawDebugScene(engine.scene_manager());
    engine.scene_manager().load("draw");
    auto frame = [&](const std::function<void()>& events = {}) {
        input.begin_frame();
        if (events) events();
        clock.advance(16'667);
        engine.step();
    };
    frame();
    frame();
    engine::Scene* scene = engine.scene_manager().active_scene();
    ASSERT_NE(scene, nullptr);
    auto* guesses = scene->find("Canvas/Guesses")->get_component<engine::ui::Text>();
    auto* preview = scene->find("Canvas/InputPreview")->get_component<engine::ui::RawImage>();
    auto* predictor = engine::find_component_in_scene<drawing::DrawingPredictor>(*scene);
    ASSERT_TRUE(guesses && preview && predictor);

    // The board's centre is at (540, 960 - 160) on the screen.
    auto at = [](float angle) {
        return engine::render::Vec2{540 + 300 * std::cos(angle), 800 - 300 * std::sin(angle)};
    };
    frame([&] { input.mouse_moved(at(0)); });  // entering the area enables drawing
    frame([&] { input.mouse_button(true, at(0)); });
    for (int i = 1; i <= 40; ++i) frame([&] { input.mouse_moved(at(i * 6.2832f / 40)); });
    frame([&] { input.mouse_button(false, at(6.2832f)); });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (guesses->text().empty() && std::chrono::steady_clock::now() < deadline) {
        frame();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_NE(guesses->text().find("1. "), std::string::npos);
    EXPECT_NE(guesses->text().find("3. "), std::string::npos);
    ASSERT_TRUE(preview->texture);
    EXPECT_EQ(preview->texture->width(), 32);
    // The preview shows a ring: dark on its edge, white in the middle and the padding.
    EXPECT_EQ(preview->texture->at(16, 16).r, 255);
    EXPECT_EQ(preview->texture->at(0, 0).r, 255);
    EXPECT_LT(preview->texture->at(2, 16).r, 128);
    // The clear button (wired by the scene's controller) wipes the guesses.
    frame([&] { input.mouse_button(true, {540, 1820}); });
    frame([&] { input.mouse_button(false, {540, 1820}); });
    EXPECT_EQ(guesses->text(), "");
    if (const char* dir = std::getenv("TRAMZO_TEST_TMP")) {
        std::filesystem::create_directories(dir);
        screen.frame().savePng(std::string(dir) + "/draw-scene.png");
    }
}

}  // namespace
