#pragma once
// The desktop's openers: every intent is recorded and raised through `handed_over` (the
// client logs it and shows it as a banner); web and mail addresses also go to the desktop's
// opener (xdg-open) when there is one, started directly with the checked address as its one
// argument, never through a shell.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "base/signal.h"
#include "platform/openers/opener_service.h"

namespace platform::openers {

class DesktopOpeners final : public OpenerService {
 public:
  // `opener`: the program that opens addresses, or none to only record them.
  explicit DesktopOpeners(std::optional<std::filesystem::path> opener);
  ~DesktopOpeners() override;
  DesktopOpeners(const DesktopOpeners&) = delete;
  DesktopOpeners& operator=(const DesktopOpeners&) = delete;

  void open_url(std::string_view url) override;
  void send_mail(std::string_view address, std::string_view subject, std::string_view body) override;
  void share_text(std::string_view subject, std::string_view text, std::string_view chooser_title) override;

  void start_activity(const Intent& intent) override;

  base::Signal<const Intent&> handed_over;
  const std::vector<Intent>& history() const { return history_; }
  // Waits for the openers started so far (tests read what they did).
  void wait_for_openers();

 private:
  void hand_over(Intent intent, bool desktop_can_open);
  void reap(bool wait);

  std::optional<std::filesystem::path> opener_;
  std::vector<Intent> history_;
  std::vector<pid_t> children_;
};

// xdg-open from PATH, when it is there.
std::optional<std::filesystem::path> find_desktop_opener();

}  // namespace platform::openers
