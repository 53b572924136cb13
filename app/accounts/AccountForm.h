#pragma once
// What every account form shares: its error text, the dialog it lives in, the loading overlay
// around each request, the session save and the common failure texts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "backend/models/KavloModel.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "ui/dialogs/MessageController.h"

namespace Project::EditProfile {

class AccountForm : public engine::Component {
 public:
  static constexpr std::string_view NoInternet = "فکر کنم به اینترنت متصل نیستی.";
  static constexpr std::string_view ServerProblem = "مشکلی در برقراری ارتباط با سرور به وجود آمده است .";
  static constexpr std::string_view Saved = "ذخیره شد";
  static constexpr std::string_view LoggedIn = "با موفقیت وارد حساب خود شدید";
  static constexpr std::string_view PasswordTooShort = "رمز عبور حداقل 8 کاراکتر باید باشد.";
  static constexpr std::string_view PasswordTooLong = "رمزعبور حداکثر 50 کاراکتر میتواند باشد.";
  static constexpr std::int32_t ToastSeconds = 3;

  engine::ui::Text* errorText = nullptr;
  // The dialog the form's inputs sit in.
  Kavlo::Controllers::MessageController* dialog = nullptr;

  // Shows what the session holds; runs each time the form's page is shown.
  virtual void InitialSet() {}
  void on_enable() override { InitialSet(); }

  static void reflect(engine::Reflection<AccountForm>& r);

 protected:
  void SetError(std::string_view message);
  void ClearError() { SetError(""); }
  std::string ErrorShown() const;
  void OpenDialog();
  void CloseDialog();
  static std::string Typed(const engine::ui::InputField* input);

  // The account `token` stands for becomes the session's, a full account; the toast says so.
  static void TakeAccount(const std::optional<std::string>& token);
  static void ShowOverlay();
  static void HideOverlay();
  // Saves the session; a failed save is logged and the game keeps running.
  static void SaveSession();
  // The player's name, rank and resources wherever the menu shows them.
  static void RefreshProfile();
  // The body's description of a failure, or `fallback` when the reply had none.
  static std::string Description(const std::optional<Kavlo::Models::KavloModel>& data, std::string_view fallback);
};

// The number of characters (not bytes) of a UTF-8 text.
std::size_t CharacterCount(std::string_view text);

// A six-character confirmation code as the number the back end takes; nullopt when any
// character is not an ASCII digit.
std::optional<std::int32_t> WholeCode(std::string_view code);

}  // namespace Project::EditProfile
