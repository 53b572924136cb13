#pragma once
// The operators' messages page: one row per message with its title, a one-line preview and its
// picture, red marks on the unread ones; a tap opens the message in a dialog with the buttons
// the operator gave it (an address to open, a prize code to redeem). Read ids stay on the device.
#include <cstdint>
#include <string>
#include <string_view>

#include "backend/models/MessageModel.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "ui/dialogs/ButtonDetails.h"

namespace Kavlo::Controllers {

class ManagerMessagesController : public engine::Component {
 public:
  static constexpr std::string_view DialogTitle = "پیام";
  static constexpr std::int32_t RowMarkPadding = 15;
  static constexpr float PrizeDelaySeconds = 2;

  // The row template (inactive), copied once per message.
  engine::Node* messageRow = nullptr;
  engine::Node* messagesContainer = nullptr;
  // The home page's messages button, whose mark goes once a message is read.
  engine::Node* messageButton = nullptr;
  engine::Node* noMessageText = nullptr;

  // The description with its line breaks as spaces, for the row.
  static std::string Preview(std::string_view description);
  // The dialog's text: the title large and bold over the description.
  static std::string DialogText(const Models::MessageModel& message);

  void start() override;
  static void reflect(engine::Reflection<ManagerMessagesController>& r);

 private:
  void BuildList();
  std::vector<ButtonDetails> DialogButtons(const Models::MessageModel& message);
  void Open(const Models::MessageModel& message, engine::Node& row);
};

}  // namespace Kavlo::Controllers
