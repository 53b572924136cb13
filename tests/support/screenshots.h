#pragma once
// Screenshot tests save the frame they check as a PNG for people to look at: into
// $TRAMZO_SCREENSHOT_DIR when it is set (`./tramzo screenshots` sets it), else under the test
// folder. Each test also checks a few pixels of what must show, so a broken screen fails.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/color.h"
#include "engine/testing/harness.h"
#include "tests/support/temp_dir.h"

namespace test_support {

inline std::filesystem::path screenshot_folder(const std::string& suite) {
  const char* dir = std::getenv("TRAMZO_SCREENSHOT_DIR");
  std::filesystem::path folder = dir && *dir ? std::filesystem::path(dir) : temp_dir() / (suite + "_screenshots");
  std::filesystem::create_directories(folder);
  return folder;
}

// The colour of the last frame at a screen point (pixels, y down).
inline engine::Color pixel_at(engine::testing::Harness& h, engine::Vec2 p) {
  return h.screen().frame().color(static_cast<int>(p.x), static_cast<int>(p.y));
}

inline float brightness(engine::Color c) { return (c.r + c.g + c.b) / 3; }

}  // namespace test_support
