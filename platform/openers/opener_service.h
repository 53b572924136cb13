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
  std::string package;        // the one app that is to handle it, or empty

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
  // Hands `intent` to the app it names (an app store's page); nothing the desktop can open.
  virtual void start_activity(const Intent& intent) = 0;
};

// The intents themselves, checked; shared by every implementation.
Intent view_intent(std::string_view url);
Intent mail_intent(std::string_view address, std::string_view subject, std::string_view body);
Intent share_intent(std::string_view subject, std::string_view text, std::string_view chooser_title);
// An intent for another app's own address scheme ("bazaar://details?id=…"), as the Java bridge
// builds one: the action by its constant's name on android.content.Intent ("ACTION_VIEW",
// "ACTION_EDIT"), the address and the package. Raises std::invalid_argument for an unknown
// action name, an address without a scheme or with a blank or control character, or an empty
// package.
Intent app_intent(std::string_view action_field, std::string_view address, std::string_view package);

}  // namespace platform::openers
