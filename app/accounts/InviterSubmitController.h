#pragma once
// Enters the invitation code of the player who invited this one; both get a gift once.
#include <string_view>

#include "app/accounts/AccountForm.h"

namespace Project::EditProfile {

class InviterSubmitController : public AccountForm {
 public:
  static constexpr std::string_view GiftPrefix = "ﻪﮑﺳ ";

  engine::ui::Text* inviterText = nullptr;  // on the profile page
  engine::Node* setInviterButton = nullptr;
  engine::ui::Text* giftText = nullptr;
  engine::ui::InputField* codeInput = nullptr;

  void InitialSet() override;
  void Open();
  void SetInviter();

  static void reflect(engine::Reflection<InviterSubmitController>& r);
};

}  // namespace Project::EditProfile
