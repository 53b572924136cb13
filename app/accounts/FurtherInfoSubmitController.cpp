/*
 * Loads four answers from the session into drop-downs and sends the chosen indexes to the server.
 * Opening the form refills the lists first, so unsaved choices from an earlier visit are dropped.
 * A successful reply writes the sent indexes into the session, saves it and then tells listeners;
 * a failure leaves the session as it was and offers a retry.
 */
#include "app/accounts/FurtherInfoSubmitController.h"

#include "backend/api/ServerApi.h"
#include "backend/session/DataManager.h"
#include "engine/core/log.h"

namespace Project::EditProfile {

using Project::Common::Controllers::DataManager;

namespace {
// A list that is not wired up reads as index 0, and that 0 is sent and stored like a real choice.
int Chosen(const engine::ui::Dropdown* list) { return list ? list->value() : 0; }
void Choose(engine::ui::Dropdown* list, int index) {
  if (list) list->set_value(index, false);
}
}  // namespace

void FurtherInfoSubmitController::InitialSet() {
  const auto& user = DataManager::gameData().user;
  Choose(ageRange, user.ageRange);
  Choose(province, user.province);
  Choose(education, user.education);
  Choose(gender, user.gender);
}

void FurtherInfoSubmitController::Open() {
  InitialSet();
  OpenDialog();
}

void FurtherInfoSubmitController::SaveAvatarChanges() {
  ShowOverlay();
  // Read once and captured by value, so the session receives exactly what was sent even if a list
  // is changed while the request runs.
  const int chosenGender = Chosen(gender), chosenEducation = Chosen(education), chosenProvince = Chosen(province),
            chosenAge = Chosen(ageRange);
  engine::Weak<FurtherInfoSubmitController> self(this);
  Kavlo::Api::ServerApi::ChangeUserInfoOld(
      this, chosenGender, chosenEducation, chosenProvince, chosenAge,
      [self, chosenGender, chosenEducation, chosenProvince, chosenAge](std::int64_t, Kavlo::Models::UserModel) {
        Kavlo::Controllers::MessageController::ShowToast(Saved, ToastSeconds);
        HideOverlay();
        // Done before the form is looked up: the server has accepted the answers, so the session
        // must follow even when the form is gone.
        auto& user = DataManager::gameData().user;
        user.gender = chosenGender;
        user.education = chosenEducation;
        user.province = chosenProvince;
        user.ageRange = chosenAge;
        SaveSession();
        if (FurtherInfoSubmitController* form = self.get()) {
          form->CloseDialog();
          form->OnInfoUpdate.invoke();
        }
      },
      [self](std::int64_t, std::string error, std::optional<Kavlo::Models::KavloModel>) {
        engine::Log::error(std::string(FailureLog) + error);
        // The retry runs the whole method again, so it sends what the lists show at that moment.
        Kavlo::Controllers::MessageController::ShowCheckInternetConnection([self] {
          if (FurtherInfoSubmitController* again = self.get()) again->SaveAvatarChanges();
        });
        HideOverlay();
      });
}

void FurtherInfoSubmitController::reflect(engine::Reflection<FurtherInfoSubmitController>& r) {
  r.inherit<AccountForm>()
      .field("ageRange", &FurtherInfoSubmitController::ageRange)
      .field("province", &FurtherInfoSubmitController::province)
      .field("education", &FurtherInfoSubmitController::education)
      .field("gender", &FurtherInfoSubmitController::gender)
      .field("OnInfoUpdate", &FurtherInfoSubmitController::OnInfoUpdate)
      .method("InitialSet", &FurtherInfoSubmitController::InitialSet)
      .method("Open", &FurtherInfoSubmitController::Open)
      .method("SaveAvatarChanges", &FurtherInfoSubmitController::SaveAvatarChanges);
}

}  // namespace Project::EditProfile
