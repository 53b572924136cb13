/*
 * Shows who invited the player and the gift on offer, and submits an invitation code. The
 * session's inviter decides whether the button for entering a code is shown. An accepted code
 * updates the session first, then the widgets if the form still exists, and last the player's
 * coins and experience. A refused code changes only the error text.
 */
#include "app/accounts/InviterSubmitController.h"

#include "backend/api/ServerApi.h"
#include "backend/helpers/AnalyticsHelper.h"
#include "backend/session/DataManager.h"
#include "menu/topbar/TopBarController.h"

namespace Project::EditProfile {

using Project::Common::Controllers::DataManager;

void InviterSubmitController::InitialSet() {
  const auto& session = DataManager::gameData();
  const std::string inviter = session.user.inviter.value_or("");
  if (inviterText) inviterText->set_text(inviter);
  // The button is offered only while no inviter is recorded, which keeps a second code from being
  // entered here.
  if (setInviterButton) setInviterButton->set_active(inviter.empty());
  // Without a configured prize the text shows a gift of 0.
  const std::int32_t gift = session.config.prizeOfSetInviter ? session.config.prizeOfSetInviter->coin : 0;
  if (giftText) giftText->set_text(std::string(GiftPrefix) + std::to_string(gift));
}

void InviterSubmitController::Open() {
  InitialSet();
  ClearError();
  OpenDialog();
}

void InviterSubmitController::SetInviter() {
  ShowOverlay();
  engine::Weak<InviterSubmitController> self(this);
  Kavlo::Api::ServerApi::SetInviter(
      this, Typed(codeInput),
      [self](std::int64_t, Kavlo::Models::UserModel inviter) {
        HideOverlay();
        Kavlo::Helpers::AnalyticsHelper::DesignEvent("Settings:UserAccount:SetInviter");
        auto& session = DataManager::gameData();
        // The inviter's name comes from the reply, not from the typed code.
        session.user.inviter = inviter.username;
        SaveSession();
        if (InviterSubmitController* form = self.get()) {
          form->ClearError();
          form->CloseDialog();
          if (form->inviterText) form->inviterText->set_text(inviter.username.value_or(""));
          if (form->setInviterButton) form->setInviterButton->set_active(false);
        }
        // Kept outside the form check so the gift is credited even if the form was destroyed while
        // waiting. A missing prize becomes a default reward.
        const Kavlo::Models::RewardModel gift = session.config.prizeOfSetInviter.value_or(Kavlo::Models::RewardModel{});
        Kavlo::Controllers::TopBarController::ChangeUserResources(gift.coin, gift.xp, 0, "Rewards", "set_inviter");
        RefreshProfile();
      },
      [self](std::int64_t code, std::string, std::optional<Kavlo::Models::KavloModel> data) {
        HideOverlay();
        InviterSubmitController* form = self.get();
        if (!form) return;
        // Code 500 shows the server problem text and 400 shows the description from the reply,
        // with the connection text as its fallback. Any other code, such as 404, shows the
        // connection text.
        form->SetError(code == 500   ? std::string(ServerProblem)
                       : code == 400 ? Description(data, NoInternet)
                                     : std::string(NoInternet));
      });
}

void InviterSubmitController::reflect(engine::Reflection<InviterSubmitController>& r) {
  r.inherit<AccountForm>()
      .field("inviterText", &InviterSubmitController::inviterText)
      .field("setInviterButton", &InviterSubmitController::setInviterButton)
      .field("giftText", &InviterSubmitController::giftText)
      .field("codeInput", &InviterSubmitController::codeInput)
      .method("InitialSet", &InviterSubmitController::InitialSet)
      .method("Open", &InviterSubmitController::Open)
      .method("SetInviter", &InviterSubmitController::SetInviter);
}

}  // namespace Project::EditProfile
