#pragma once
// The client's command line.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace client {

struct ClientOptions {
  std::string scene = "demo";  // the first scene to load
  std::int64_t frames = 0;     // frames to run (0: until the game quits)
  bool headless = false;       // no window; frames step at a fixed 1/60 s
  std::string screenshot;      // after the last frame, the screen as a PNG file
  int width = 1080, height = 1920;  // screen pixels (the portrait reference resolution)
  std::string data_folder;     // the persistent data folder (empty: the default)
  std::vector<std::string> settings;  // "key=value" over the data folder's settings file
  int from_notification = 0;   // the shown notification whose tap opened the app (0: none)
  // Plays one match headless with the synthetic finger (signing in first), at a real phone's
  // pace, reporting what it does; the run ends with the match.
  bool play_match = false;
  // From the splash scene: the first run plays itself (welcome, guest sign-up, then the first
  // match as --play-match plays it), reporting what happened; the run ends with the match.
  bool autoplay = false;
  // Quits after the first frame drawn with this scene active (for start-up timing); empty: no.
  std::string exit_on_scene;
  // Writes the wall and processor time of every start-up step and frame to the error stream.
  bool timings = false;
  bool list_scenes = false;
  bool help = false;
};

class OptionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws OptionError naming the bad argument.
ClientOptions parse_client_options(const std::vector<std::string>& args);
std::string client_usage();

}  // namespace client
