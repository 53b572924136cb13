/*
 * Turns a recorded hold-out drawing into a series of pointer events, one for each frame. Prepare
 * reads the class file, picks a drawing and converts it to canvas strokes; Plan then flattens
 * these into press, move, release and wait events. Feed hands out one event per call, mapped from
 * board to screen coordinates, until the list runs out. The strokes, the events and the position
 * in them belong together: a successful Prepare replaces them all, and a failed one empties them,
 * so Feed then has nothing to give.
 */
#include <cstdlib>
#include "tools/finger/SyntheticFinger.h"

#include "backend/settings/ClientSettings.h"
#include "drawing/DrawingManager.h"
#include "drawing/DrawingPredictor.h"
#include "drawing/LabelList.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/ui/screen.h"
#include "tools/doodle/QuickDraw.h"
#include "tools/doodle/Replay.h"

namespace finger {

namespace {

// Shared by HasDrawings and Prepare, so both look in the same place.
constexpr const char* kStrokeFolder = "quickdraw_strokes_simplified";

// The position in this list is the class index, and the label found there is also the name of the
// class's stroke file.
std::vector<std::string> EnglishLabels() {
  auto text = engine::Resources::instance().load<engine::TextAsset>(drawing::DrawingPredictor::EnglishLabelsResource);
  return drawing::SplitLabels(text->text());
}

// $TRAMZO_DOODLE_DATA (as the launcher names the folder), else shared/data/doodles beside the
// checkout or up to two folders above it.
std::filesystem::path BesideTheCheckout() {
  std::error_code error;
  // A variable that is set but empty counts as unset. A named folder is returned unchecked; if it
  // is missing, Prepare reports it.
  if (const char* named = std::getenv("TRAMZO_DOODLE_DATA"); named && *named) return named;
  std::filesystem::path at = std::filesystem::path(TRAMZO_SOURCE_DIR).parent_path();
  // Three tries at most. For a checkout at /a/b/c/repo these are /a/b/c, /a/b and /a.
  for (int up = 0; up < 3 && !at.empty(); ++up, at = at.parent_path()) {
    const std::filesystem::path candidate = at / "shared" / "data" / "doodles";
    if (std::filesystem::is_directory(candidate, error)) return candidate;
    // The root folder is its own parent, so without this stop a shallow checkout would test the
    // root repeatedly.
    if (at == at.parent_path()) break;
  }
  // Nothing was found: the nearest candidate is returned anyway, so the failure message can name a
  // concrete path.
  return std::filesystem::path(TRAMZO_SOURCE_DIR).parent_path() / "shared" / "data" / "doodles";
}

}  // namespace

SyntheticFinger::SyntheticFinger() : SyntheticFinger(Options{}) {}

// Builds a default finger so the folder is resolved just as for real use. It checks the folder
// alone; a given word may still have no drawing.
bool SyntheticFinger::HasDrawings() {
  std::error_code error;
  return std::filesystem::is_directory(SyntheticFinger().options_.doodleFolder / kStrokeFolder, error);
}

SyntheticFinger::SyntheticFinger(Options options) : options_(std::move(options)) {
  // The caller's folder comes first, then the settings, then the search around the checkout.
  if (options_.doodleFolder.empty()) options_.doodleFolder = Kavlo::Settings::ClientSettings::Current().doodleFolder;
  if (options_.doodleFolder.empty()) options_.doodleFolder = BesideTheCheckout();
}

// Drops any earlier plan too, so Done() holds at once and an old drawing is not played for a new
// word. Returns false so that callers can write "return Fail(...)".
bool SyntheticFinger::Fail(std::string problem) {
  problem_ = std::move(problem);
  strokes_.clear();
  events_.clear();
  next_ = 0;
  engine::Log::warning("synthetic finger: " + problem_);
  return false;
}

bool SyntheticFinger::Prepare(int classIndex, int variant) {
  const std::vector<std::string> labels = EnglishLabels();
  if (classIndex < 0 || classIndex >= static_cast<int>(labels.size()))
    return Fail("no class " + std::to_string(classIndex) + " in the label list");
  return Prepare(labels[static_cast<std::size_t>(classIndex)], variant);
}

bool SyntheticFinger::Prepare(const std::string& englishName, int variant) {
  const std::filesystem::path folder = options_.doodleFolder / kStrokeFolder;
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error))
    return Fail("no doodle folder at " + folder.string() + ", so nothing is drawn");
  const std::filesystem::path file = folder / (englishName + ".ndjson");
  if (!std::filesystem::is_regular_file(file, error)) return Fail("no drawings of \"" + englishName + "\" in " + folder.string());
  std::vector<doodle::DatasetDrawing> holdout;
  try {
    doodle::ReadClassFile(
        file.string(),
        [&](uint32_t, doodle::DatasetDrawing&& drawing) {
          // Drawings without strokes are left out here, so a variant cannot land on one that would
          // plan no events.
          if (doodle::IsHoldout(drawing.keyId) && !drawing.strokes.empty()) holdout.push_back(std::move(drawing));
        },
        [](uint32_t, const std::string&) {});
  } catch (const doodle::FormatError& e) {
    return Fail(e.what());
  }
  if (holdout.empty()) return Fail("no hold-out drawing of \"" + englishName + "\"");
  // Variants wrap around: with 5 hold-out drawings, variant 7 picks index 2.
  strokes_ = doodle::DatasetToCanvas(holdout[static_cast<std::size_t>(variant) % holdout.size()]);
  problem_.clear();
  Plan();
  return true;
}

// One event is one frame. With the default 6 frames between strokes, a path of 4 points becomes a
// press, 3 moves, a release and 6 waits: 11 frames.
void SyntheticFinger::Plan() {
  events_.clear();
  next_ = 0;
  for (const auto& stroke : strokes_) {
    const std::vector<drawing::Vector3> path = doodle::FingerPositions(stroke, options_.stepPerFrame);
    if (path.empty()) continue;
    events_.push_back({Kind::Press, path.front()});
    for (std::size_t i = 1; i < path.size(); ++i) events_.push_back({Kind::Move, path[i]});
    // The release frame adds no point: the stroke ends where the last move left it.
    events_.push_back({Kind::Release, path.back()});
    // The waits follow the last stroke as well, so Done() turns true only after them.
    for (int i = 0; i < options_.framesBetweenStrokes; ++i) events_.push_back({Kind::Wait, path.back()});
  }
}

// Board points have their origin in the middle with y up, while pixels start at the top left with
// y down. If canvas and screen are both 1080 x 1920 and the board offset is 0, (-270, 480) becomes
// (270, 480).
engine::render::Vec2 SyntheticFinger::ScreenPoint(const drawing::Vector3& board) {
  const auto* screen = engine::ui::Screen::current();
  const float W = screen ? static_cast<float>(screen->width()) : 1080;
  const float H = screen ? static_cast<float>(screen->height()) : 1920;
  float w = drawing::DrawingManager::_drawingCanvasSize.x, h = drawing::DrawingManager::_drawingCanvasSize.y;
  // Without a canvas size yet, one board unit counts as one pixel; this also avoids dividing by
  // zero below.
  if (w <= 0 || h <= 0) w = W, h = H;
  const float y = board.y + drawing::DrawingManager::DrawingBoardPosition;
  return {(board.x + w * 0.5f) * W / w, H - (y + h * 0.5f) * H / h};
}

bool SyntheticFinger::Feed(engine::input::Input& input) {
  if (Done()) return false;
  // Each call uses up exactly one event. A wait feeds nothing but still returns true, as its frame
  // belongs to the drawing.
  const Event& event = events_[next_++];
  const engine::render::Vec2 at = ScreenPoint(event.at);
  switch (event.kind) {
    case Kind::Press: input.mouse_button(true, at); break;
    case Kind::Move: input.mouse_moved(at); break;
    case Kind::Release: input.mouse_button(false, at); break;
    case Kind::Wait: break;
  }
  return true;
}

}  // namespace finger
