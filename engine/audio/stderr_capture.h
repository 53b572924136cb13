#pragma once
// Holds what the process writes to standard error while it is alive. The audio libraries print
// their own diagnostics there while they look for a device (ALSA lists every card it cannot
// find); the caller decides whether that text is worth showing.
#include <cstdio>
#include <string>

namespace engine::audio {

class StderrCapture {
 public:
  StderrCapture();
  ~StderrCapture();
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // Gives standard error back and returns what was written meanwhile.
  std::string finish();

 private:
  std::FILE* held_ = nullptr;  // where standard error goes meanwhile
  int saved_fd_ = -1;          // the real standard error
};

}  // namespace engine::audio
