/*
 * Points the standard error descriptor at a temporary file, so output that bypasses stdio is
 * caught too, then restores the descriptor and reads the file back.
 */
#include "engine/audio/stderr_capture.h"

#include <unistd.h>

namespace engine::audio {

StderrCapture::StderrCapture() {
  // Text still buffered from before must reach the real descriptor first, not the capture.
  std::fflush(stderr);
  held_ = std::tmpfile();
  if (!held_) return;  // nowhere to hold it: let it through
  saved_fd_ = dup(STDERR_FILENO);
  if (saved_fd_ < 0 || dup2(fileno(held_), STDERR_FILENO) < 0) {
    if (saved_fd_ >= 0) close(saved_fd_);
    saved_fd_ = -1;
    std::fclose(held_);
    held_ = nullptr;
  }
}

StderrCapture::~StderrCapture() { finish(); }

std::string StderrCapture::finish() {
  // Null when capturing failed or finish() already ran, so the destructor may call it again.
  if (!held_) return {};
  std::fflush(stderr);
  dup2(saved_fd_, STDERR_FILENO);
  close(saved_fd_);
  saved_fd_ = -1;
  std::string text;
  std::rewind(held_);
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, held_)) > 0;) text.append(buffer, n);
  std::fclose(held_);
  held_ = nullptr;
  return text;
}

}  // namespace engine::audio
