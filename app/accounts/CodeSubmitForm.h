#pragma once
// An address confirmed by a six-digit code: the address is sent, a code goes to it, and the code
// typed back makes the address the account's. Until the countdown runs out the address cannot
// be sent again. The e-mail and mobile forms differ only in their pattern, texts and fields.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/accounts/AccountForm.h"
#include "engine/ui/widgets.h"

namespace Project::EditProfile {

class CodeSubmitForm : public AccountForm {
 public:
  static constexpr std::string_view NotSixCharacters = "لطفا کد شیش رقمی را وارد کنید";
  // The code goes to the back end as a number, so letters are caught here.
  static constexpr std::string_view NotANumber =
      "کد تایید فقط از رقم تشکیل می‌شود؛ حروف را پاک کن.";
  static constexpr std::string_view WrongCode = "کد اشتباه است";
  static constexpr std::string_view SendFailureLog = "Retrofit Error:";

  float StartingTime = 120;

  // What tells the two forms apart.
  enum class Channel { Email, Mobile };
  struct Texts {
    Channel channel;
    std::string_view invalid, taken, countdownStart, countdownEnd, confirmed, sentEvent, submittedEvent;
    std::string_view idle;  // what the status says before a code is asked for
  };

  // On the profile page.
  engine::ui::Text* addressText = nullptr;
  engine::Node* alert = nullptr;
  // In the dialog.
  engine::ui::InputField* addressInput = nullptr;
  engine::ui::Button* sendButton = nullptr;
  engine::ui::InputField* codeInput = nullptr;
  engine::ui::Button* codeButton = nullptr;
  engine::ui::Text* statusText = nullptr;  // the countdown, then the confirmation

  void update() override;
  void InitialSet() override;
  // Opens the dialog.
  void Open();
  // Hides and re-shows the error text's parent so the texts lay out again.
  void UpdateLayout();

  static void reflect(engine::Reflection<CodeSubmitForm>& r);

 protected:
  explicit CodeSubmitForm(const Texts& texts) : _texts(texts) {}

  void SendAddress();
  void SendCode();

  float _timer = -1;
  bool _canSendCode = false;
  std::string _address;  // where the code went
  std::string _infoForSend;

 private:
  std::optional<std::string>& SessionAddress() const;
  bool IsValid(std::string_view address) const;
  void CodeSent(const std::string& address);
  void Confirmed();
  void Lock(bool locked);
  void ShowCodeEntry(bool shown);

  const Texts& _texts;
};

}  // namespace Project::EditProfile
