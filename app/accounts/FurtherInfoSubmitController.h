#pragma once
// The four profile questions (age range, province, education, gender), kept as list indexes.
#include <string_view>

#include "app/accounts/AccountForm.h"
#include "engine/core/scene_event.h"
#include "engine/ui/widgets.h"

namespace Project::EditProfile {

class FurtherInfoSubmitController : public AccountForm {
 public:
  static constexpr std::string_view FailureLog = "Retrofit Error On UpdateAvatar:";

  engine::ui::Dropdown* ageRange = nullptr;
  engine::ui::Dropdown* province = nullptr;
  engine::ui::Dropdown* education = nullptr;
  engine::ui::Dropdown* gender = nullptr;
  // Raised once the answers are saved.
  engine::SceneEvent OnInfoUpdate;

  void InitialSet() override;
  void Open();
  void SaveAvatarChanges();

  static void reflect(engine::Reflection<FurtherInfoSubmitController>& r);
};

}  // namespace Project::EditProfile
