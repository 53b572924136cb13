#include "platform/openers/desktop_openers.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

extern char** environ;

namespace platform::openers {

DesktopOpeners::DesktopOpeners(std::optional<std::filesystem::path> opener) : opener_(std::move(opener)) {}

DesktopOpeners::~DesktopOpeners() { reap(false); }

void DesktopOpeners::open_url(std::string_view url) { hand_over(view_intent(url), true); }

void DesktopOpeners::send_mail(std::string_view address, std::string_view subject, std::string_view body) {
  hand_over(mail_intent(address, subject, body), true);
}

void DesktopOpeners::share_text(std::string_view subject, std::string_view text, std::string_view chooser_title) {
  // The desktop has no share sheet: the intent is shown, not opened.
  hand_over(share_intent(subject, text, chooser_title), false);
}

void DesktopOpeners::start_activity(const Intent& intent) {
  // The store apps are not on the desktop: the intent is shown as the phone would hand it over.
  hand_over(intent, false);
}

void DesktopOpeners::hand_over(Intent intent, bool desktop_can_open) {
  history_.push_back(intent);
  if (desktop_can_open && opener_) {
    reap(false);
    const std::string program = opener_->string();
    // The address was checked by the intent builder and is passed as one argument.
    char* argv[] = {const_cast<char*>(program.c_str()), intent.data.data(), nullptr};
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (failed != 0) throw std::system_error(failed, std::generic_category(), "cannot start " + program);
    children_.push_back(pid);
  }
  handed_over.emit(intent);  // not history_.back(): a listener may hand over another
}

void DesktopOpeners::reap(bool wait) {
  std::erase_if(children_, [wait](pid_t pid) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, wait ? 0 : WNOHANG);
    return done == pid || (done < 0 && errno == ECHILD);
  });
}

void DesktopOpeners::wait_for_openers() { reap(true); }

std::optional<std::filesystem::path> find_desktop_opener() {
  const char* path = std::getenv("PATH");
  if (!path) return std::nullopt;
  std::string_view rest = path;
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string_view folder = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    if (folder.empty()) continue;
    const std::filesystem::path candidate = std::filesystem::path(folder) / "xdg-open";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

}  // namespace platform::openers
