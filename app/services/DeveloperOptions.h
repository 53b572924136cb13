#pragma once
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/ui/input_field.h"
#include "engine/ui/widgets.h"

// The testers' panel: other server addresses, remote-configuration values typed by hand, and
// the hint keys forgotten. Developer mode (set in the scene) also stops the address refresh.
class DeveloperOptions : public engine::Component {
 public:
  static constexpr const char* NoSelect = "no select";
  static constexpr float RestartDelaySeconds = 3;

  bool developerMode = false;
  // Shown only in developer mode; a tap opens or closes `panel`.
  engine::Node* devBtn = nullptr;
  engine::Node* panel = nullptr;
  engine::ui::InputField* djangoAddress = nullptr;
  engine::ui::InputField* nodeJsAddress = nullptr;
  engine::ui::Toggle* readFromRemoteConfig = nullptr;
  engine::ui::Dropdown* remoteKey = nullptr;
  engine::ui::InputField* remoteValue = nullptr;
  engine::ui::Button* submitButton = nullptr;
  engine::ui::Button* deleteHintsButton = nullptr;
  engine::ui::Button* closeButton = nullptr;

  static DeveloperOptions* _instance;

  // The registered instance's developer mode; false before one has started.
  static bool IsDeveloperMode();
  static bool IsInDeveloperMode() { return IsDeveloperMode(); }

  // The names the drop-down offers: "no select", then each remote-configuration property.
  static std::vector<std::string> RemoteKeyOptions();

  void start() override;
  void on_destroy() override;

  void Submit();
  void deleteAllTutorialHintKeys();
  void CloseApplication();
  void UpdateRemoteValue();
  void TogglePanel();

  static void reflect(engine::Reflection<DeveloperOptions>& r);

 private:
  // Writes the typed value into the selected property; false when its type takes no text.
  bool StoreRemoteValue();
};
