#pragma once
// A synthetic finger for tests and demos: it draws a person's drawing of a word (a Quick Draw
// stroke drawing from the doodle folder, taken from the hold-out the recogniser never trained
// on) on the canvas through the input layer, one finger movement per frame at a human pace, so
// a headless client plays through the same road as a player's finger. Without the doodle folder
// (or a drawing of the word) it says so and draws nothing.

#include <filesystem>
#include <string>
#include <vector>

#include "drawing/Vector3.h"
#include "engine/input/input.h"
#include "engine/render/geometry.h"

namespace finger {

class SyntheticFinger {
 public:
  struct Options {
    // Holds quickdraw_strokes_simplified/<english class name>.ndjson; empty: the settings' folder.
    std::filesystem::path doodleFolder;
    // Canvas units the finger moves per frame (about 0.7 s across the board at 60 frames a second).
    float stepPerFrame = 24;
    // Frames the finger stays lifted between strokes.
    int framesBetweenStrokes = 6;
  };

  SyntheticFinger();
  explicit SyntheticFinger(Options options);

  // Picks the `variant`-th hold-out drawing of the class (its index in the recogniser's label
  // list, or its English name) and plans its strokes. False, with Problem() saying why (also in
  // the log), when there is nothing to draw.
  bool Prepare(int classIndex, int variant = 0);
  bool Prepare(const std::string& englishName, int variant = 0);

  // Feeds the next finger event of the plan into `input`, to be seen by the frame that runs
  // next; false once the drawing is done (then nothing is fed).
  bool Feed(engine::input::Input& input);
  bool Done() const { return next_ >= events_.size(); }
  // Frames the rest of the drawing takes.
  std::size_t FramesLeft() const { return events_.size() - next_; }

  const std::string& Problem() const { return problem_; }
  // The canvas strokes planned (board units, as the canvas reports its points).
  const std::vector<std::vector<drawing::Vector3>>& Strokes() const { return strokes_; }
  // Whether the settings' doodle folder holds drawings (tests that need one skip without).
  static bool HasDrawings();

 private:
  enum class Kind { Press, Move, Release, Wait };
  struct Event {
    Kind kind;
    drawing::Vector3 at;
  };
  void Plan();
  // The screen pixel (y down) of a board point, as the canvas maps the pointer.
  static engine::render::Vec2 ScreenPoint(const drawing::Vector3& board);

  bool Fail(std::string problem);

  Options options_;
  std::vector<std::vector<drawing::Vector3>> strokes_;
  std::vector<Event> events_;
  std::size_t next_ = 0;
  std::string problem_;
};

}  // namespace finger
