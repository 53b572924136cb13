#pragma once
// The system clipboard for text. The desktop window connects it to SDL's clipboard while it is
// open; without a window (headless runs, tests) it is a clipboard of this process alone.
#include <string>

namespace engine::input {

class ClipboardBackend {
 public:
  virtual ~ClipboardBackend() = default;
  virtual std::string text() = 0;
  virtual void set_text(const std::string& utf8) = 0;
};

namespace clipboard {
std::string text();
void set_text(const std::string& utf8);
// Routes the clipboard through `backend` (nullptr: back to the process's own clipboard).
void use(ClipboardBackend* backend);
}  // namespace clipboard

}  // namespace engine::input
