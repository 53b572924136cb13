#pragma once
// Reads the next screens ahead, on a thread of their own: the scene prefabs and every picture,
// sound and template they name, into the resource cache, so building those screens on the frame
// thread finds them decoded. What cannot be read is left for the build, which reports it as it
// always does.

#include <string>
#include <vector>

namespace Project::Common::Scripts {

class StartupPreload {
 public:
  // Starts reading the prefabs at these resource paths ("Scenes/welcome") and what they name.
  static void Start(std::vector<std::string> prefabs);
  // Waits until every read started so far has ended.
  static void Wait();
};

}  // namespace Project::Common::Scripts
