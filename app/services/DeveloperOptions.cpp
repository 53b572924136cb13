/*
 * Backs a panel for editing server addresses and remote-configuration values by hand. start()
 * fills the widgets from the session data and connects them; picking a property shows its current
 * value through UpdateRemoteValue(), and Submit() writes the whole form back and saves. Changed
 * addresses also reset the database and close the app after a delay. The drop-down, the shown
 * value and the stored value all go through the same field table of RemoteConfigModel, so a new
 * field there appears here without further code.
 */
#include "app/services/DeveloperOptions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

#include "backend/controllers/DeveloperMode.h"
#include "backend/helpers/PreferenceKeys.h"
#include "backend/session/DataManager.h"
#include "engine/core/preferences.h"
#include "platform/serialization/field_table.h"
#include "ui/dialogs/MessageController.h"

using Kavlo::Controllers::MessageController;
using Kavlo::Models::RemoteConfigModel;
using Project::Common::Controllers::DataManager;

DeveloperOptions* DeveloperOptions::_instance = nullptr;

namespace {

std::string shown(const std::optional<std::string>& stored) { return stored.value_or(std::string()); }

// An empty field stores no address, so requests keep the compiled-in one.
std::optional<std::string> typed(const engine::ui::InputField* field) {
  if (!field || field->text().empty()) return std::nullopt;
  return field->text();
}

// The whole text must be a number that fits 32 bits: "12" gives 12, while "12a" stops before the
// end and gives nothing. Empty text, "+5", a leading space and 3000000000 give nothing either.
std::optional<std::int32_t> whole_number(std::string_view text) {
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string lower(std::string text) {
  // Taken as unsigned char because tolower is undefined for negative values, which a plain char
  // can hold for bytes outside ASCII.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The selected property of the drop-down (0 is "no select").
template <class Fn>
void with_selected_property(int selected, Fn&& fn) {
  // With nothing selected `fn` is not called, so callers set their result for that case
  // beforehand.
  if (selected < 1) return;
  // The drop-down has one entry ahead of the fields, so entry 1 is field 0 and entry 3 is field 2.
  tramzo::serialization::with_field<RemoteConfigModel>(static_cast<std::size_t>(selected - 1), fn);
}

}  // namespace

bool DeveloperOptions::IsDeveloperMode() { return _instance != nullptr && _instance->developerMode; }

std::vector<std::string> DeveloperOptions::RemoteKeyOptions() {
  // The order matters: with_selected_property() turns a position in this list back into a field
  // index by subtracting 1.
  std::vector<std::string> names{NoSelect};
  tramzo::serialization::for_each_field<RemoteConfigModel>([&](const auto& f) { names.emplace_back(f.name); });
  return names;
}

void DeveloperOptions::start() {
  // The latest instance to start takes over, which on_destroy() allows for.
  _instance = this;
  // The address refresh of the web client asks through this.
  Kavlo::Controllers::DeveloperMode::SetSource(&DeveloperOptions::IsDeveloperMode);
  // The widgets may outlive this component (or go first when the panel is destroyed), so
  // their listeners hold it weakly.
  const auto on_click = [self = engine::Weak<DeveloperOptions>(this)](engine::ui::Button* button,
                                                                      void (DeveloperOptions::*action)()) {
    if (button)
      button->on_click.connect([self, action] {
        // A tap after the component is gone finds null here and does nothing.
        if (auto* options = self.get()) (options->*action)();
      });
  };
  if (devBtn) {
    devBtn->set_active(developerMode);
    on_click(devBtn->get_component<engine::ui::Button>(), &DeveloperOptions::TogglePanel);
  }
  on_click(submitButton, &DeveloperOptions::Submit);
  on_click(deleteHintsButton, &DeveloperOptions::deleteAllTutorialHintKeys);
  on_click(closeButton, &DeveloperOptions::CloseApplication);
  const auto& localData = DataManager::gameData().localData;
  // Set without notifying, since filling the form is not an edit by the user. An address that is
  // not stored shows as an empty field, which typed() turns back into no address.
  if (djangoAddress) djangoAddress->set_text_without_notify(shown(localData.DjangoServerAddress));
  if (nodeJsAddress) nodeJsAddress->set_text_without_notify(shown(localData.NodeJsServerAddress));
  if (readFromRemoteConfig) readFromRemoteConfig->set_is_on(localData.readFromRemoteConfig, false);
  if (remoteKey) {
    remoteKey->options = RemoteKeyOptions();
    remoteKey->set_value(0, false);
    remoteKey->refresh_caption();
    // Connected after the value is set to 0, so the set-up does not come through this listener;
    // the call at the end of start() fills the value field instead.
    remoteKey->on_value_changed.connect([self = engine::Weak<DeveloperOptions>(this)](int) {
      if (auto* options = self.get()) options->UpdateRemoteValue();
    });
  }
  UpdateRemoteValue();
}

void DeveloperOptions::TogglePanel() {
  if (panel) panel->set_active(!panel->active_self());
}

void DeveloperOptions::on_destroy() {
  // When a newer instance has taken over, the pointer and the developer-mode source are its own
  // and must stay.
  if (_instance != this) return;
  _instance = nullptr;
  Kavlo::Controllers::DeveloperMode::SetSource({});
}

// Shows the selected property's current value as text. With no property selected, or one whose
// type has no branch below, the field is emptied.
void DeveloperOptions::UpdateRemoteValue() {
  if (!remoteValue) return;
  std::string value;
  const auto& remoteConfigs = DataManager::gameData().remoteConfigs;
  with_selected_property(remoteKey ? remoteKey->value() : 0, [&](const auto& f) {
    using V = std::decay_t<decltype(remoteConfigs.*(f.member))>;
    const V& current = remoteConfigs.*(f.member);
    // bool has to be tested before the arithmetic types, as it is one of them and would otherwise
    // show as 1 or 0.
    if constexpr (std::is_same_v<V, bool>) {
      value = current ? "True" : "False";
    } else if constexpr (std::is_arithmetic_v<V>) {
      // A floating-point value gets six decimals here, so 0.5 shows as 0.500000.
      value = std::to_string(current);
    } else if constexpr (std::is_same_v<V, std::string>) {
      value = current;
    }
  });
  remoteValue->set_text_without_notify(value);
}

// Picks the conversion by the property's type at compile time. No selection counts as stored,
// since there is nothing to write and so nothing to report.
bool DeveloperOptions::StoreRemoteValue() {
  bool stored = true;
  const std::string text = remoteValue ? remoteValue->text() : std::string();
  auto& remoteConfigs = DataManager::gameData().remoteConfigs;
  with_selected_property(remoteKey ? remoteKey->value() : 0, [&](const auto& f) {
    using V = std::decay_t<decltype(remoteConfigs.*(f.member))>;
    V& target = remoteConfigs.*(f.member);
    if constexpr (std::is_same_v<V, bool>) {
      // "True" and "TRUE" both count as true; any other text, even an empty one, stores false.
      target = lower(text) == "true";
    } else if constexpr (std::is_same_v<V, std::int32_t>) {
      // Text that whole_number() refuses leaves the old value in place.
      if (auto number = whole_number(text)) target = *number;
    } else if constexpr (std::is_same_v<V, std::string>) {
      target = text;
    } else {
      // Types such as float are shown by UpdateRemoteValue() but cannot be written from here, and
      // Submit() tells the user so.
      stored = false;
    }
  });
  return stored;
}

// Compares the addresses with the stored ones first, as the writes below would hide the
// difference. The remaining values are saved whether or not a restart follows.
void DeveloperOptions::Submit() {
  const auto django = typed(djangoAddress);
  const auto nodeJs = typed(nodeJsAddress);
  bool restart = false;
  {
    const auto& localData = DataManager::gameData().localData;
    // Two absent addresses compare equal, so leaving both fields empty when nothing is stored does
    // not reset the database.
    if (django != localData.DjangoServerAddress || nodeJs != localData.NodeJsServerAddress) {
      DataManager::ResetDb();
      restart = true;
    }
  }
  // The session is fetched again after the possible reset, and the addresses are written after it
  // too, so that the reset cannot drop them.
  auto& session = DataManager::gameData();
  session.localData.DjangoServerAddress = django;
  session.localData.NodeJsServerAddress = nodeJs;
  if (readFromRemoteConfig) session.localData.readFromRemoteConfig = readFromRemoteConfig->is_on();
  // A property that cannot be written does not stop the rest: the addresses and the toggle are
  // still saved.
  if (!StoreRemoteValue()) MessageController::ShowToast("مشکل در ثبت مقدار ریموت کانفیگ", 2);
  session.Save();
  if (restart) {
    MessageController::ShowToast("ثبت شد. بازی را مجددا باز کنید", 3);
    // Waits before quitting so that the message above can be read. The session is already saved by
    // now.
    invoke(RestartDelaySeconds, [this] { CloseApplication(); });
  } else {
    MessageController::ShowToast("ثبت شد.", 3);
  }
}

void DeveloperOptions::deleteAllTutorialHintKeys() {
  Kavlo::Helpers::PreferenceKeys::DeleteHints(engine::Preferences::device());
  MessageController::ShowToast("Deleted", 2);
}

void DeveloperOptions::CloseApplication() { engine().quit(); }

void DeveloperOptions::reflect(engine::Reflection<DeveloperOptions>& r) {
  r.field("developerMode", &DeveloperOptions::developerMode)
      .field("devBtn", &DeveloperOptions::devBtn)
      .field("panel", &DeveloperOptions::panel)
      .field("djangoAddress", &DeveloperOptions::djangoAddress)
      .field("nodeJsAddress", &DeveloperOptions::nodeJsAddress)
      .field("readFromRemoteConfig", &DeveloperOptions::readFromRemoteConfig)
      .field("remoteKey", &DeveloperOptions::remoteKey)
      .field("remoteValue", &DeveloperOptions::remoteValue)
      .field("submitButton", &DeveloperOptions::submitButton)
      .field("deleteHintsButton", &DeveloperOptions::deleteHintsButton)
      .field("closeButton", &DeveloperOptions::closeButton)
      .method("Submit", &DeveloperOptions::Submit)
      .method("deleteAllTutorialHintKeys", &DeveloperOptions::deleteAllTutorialHintKeys)
      .method("CloseApplication", &DeveloperOptions::CloseApplication)
      .method("UpdateRemoteValue", &DeveloperOptions::UpdateRemoteValue);
}
