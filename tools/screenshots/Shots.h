#pragma once
// The screens and templates as a player sees them, each rendered headless into a PNG so that
// anyone can look at them: `./tramzo screenshots --list`, `./tramzo screenshots [NAME…]`.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/testing/harness.h"

namespace screenshots {

// What a shot may set up beside the harness: its own data folder, fresh for every shot.
struct ShotContext {
  engine::testing::Harness& h;
  std::filesystem::path data_folder;
};

struct Shot {
  std::string name;                         // the PNG's file name without ".png"
  std::string description;                  // one line for --list
  std::function<void(ShotContext&)> stage;  // builds the screen and steps it to the moment shown
};

// Every shot, in the order they are listed.
const std::vector<Shot>& all_shots();

}  // namespace screenshots
