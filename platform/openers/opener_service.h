#pragma once
// Handing something to another app, as the phone does with an intent: a web address to the
// browser, a new mail to the mail app, a text to the share sheet. The emulation beside this
// file logs the intent and opens what the desktop can open.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::openers {

// What the phone would be handed (Android's intent fields).
struct Intent {
  std::string action;  // "android.intent.action.VIEW", "…SENDTO", "…SEND"
  std::string data;    // the address, or empty
  std::string type;    // "text/plain" for a share, or empty
  std::vector<std::pair<std::string, std::string>> extras;
  std::string chooser_title;  // a share goes through the chooser with this title

  // One line: "android.intent.action.VIEW https://… " with the type and extras after it.
  std::string describe() const;
  bool operator==(const Intent&) const = default;
};

class OpenerService {
 public:
  virtual ~OpenerService() = default;
  // Raises std::invalid_argument unless `url` is an http or https address without blanks or
  // control characters.
  virtual void open_url(std::string_view url) = 0;
  // Raises std::invalid_argument unless `address` is one plain mail address.
  virtual void send_mail(std::string_view address, std::string_view subject, std::string_view body) = 0;
  virtual void share_text(std::string_view subject, std::string_view text, std::string_view chooser_title) = 0;
};

// The intents themselves, checked; shared by every implementation.
Intent view_intent(std::string_view url);
Intent mail_intent(std::string_view address, std::string_view subject, std::string_view body);
Intent share_intent(std::string_view subject, std::string_view text, std::string_view chooser_title);

}  // namespace platform::openers
