/*
 * Sends clipboard calls to the connected backend, or to a string kept in this process when there
 * is none.
 */
#include "engine/input/clipboard.h"

namespace engine::input::clipboard {
namespace {
class LocalClipboard : public ClipboardBackend {
 public:
  std::string text() override { return text_; }
  void set_text(const std::string& utf8) override { text_ = utf8; }

 private:
  std::string text_;
};

LocalClipboard& local() {
  static LocalClipboard c;
  return c;
}
ClipboardBackend* active = nullptr;
ClipboardBackend& backend() { return active ? *active : local(); }
}  // namespace

std::string text() { return backend().text(); }
void set_text(const std::string& utf8) { backend().set_text(utf8); }
// Keeps the bare pointer without owning it: call use(nullptr) before destroying the backend.
void use(ClipboardBackend* b) { active = b; }

}  // namespace engine::input::clipboard
