/*
 * Builds one row per operator message when the component starts, and opens a message in a dialog
 * when its row is tapped. The messages come from the session data; the read state is a list of ids
 * in localData, which decides the red marks and grows when Open shows a message for the first
 * time. Open reuses the picture already held by the row and gets its buttons from DialogButtons.
 * Tap handlers hold the page and the row weakly, so a tap that outlives them does not reach a
 * destroyed object.
 */
#include "menu/messages/ManagerMessagesController.h"

#include <algorithm>

#include "app/images/RemoteImage.h"
#include "backend/helpers/PlatformServices.h"
#include "backend/session/DataManager.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/prefab.h"
#include "engine/core/tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
#include "menu/topbar/TopBarController.h"
#include "ui/dialogs/MessageController.h"

namespace Kavlo::Controllers {

using Project::Common::Controllers::DataManager;

namespace {

void SetText(engine::Node& parent, int child, const std::string& text) {
  // Title and preview are required parts of the template, so a missing one throws. BuildList does
  // not catch this, and the rows after it are not built.
  if (parent.child_count() <= child) throw engine::PrefabError("message row: no text at child " + std::to_string(child));
  // The text may sit inside a clipping frame of its own.
  auto* label = parent.child(child).get_component_in_children<engine::ui::Text>(true);
  if (!label) throw engine::PrefabError("message row: child " + std::to_string(child) + " has no Text");
  label->set_text(text);
}

// The row's picture: child 2's child 1.
engine::ui::Image* Picture(engine::Node& row) {
  // The picture is optional, unlike the texts: a template without it gives null, which both
  // callers test.
  if (row.child_count() < 3 || row.child(2).child_count() < 2) return nullptr;
  return row.child(2).child(1).get_component<engine::ui::Image>();
}

bool IsRead(std::int32_t id) {
  const auto& read = DataManager::gameData().localData.readedMessages;
  return std::find(read.begin(), read.end(), id) != read.end();
}

}  // namespace

std::string ManagerMessagesController::Preview(std::string_view description) {
  std::string line(description);
  // Each break becomes one space and the length stays the same, so "a\r\nb" ends up with two
  // spaces between the letters.
  std::replace_if(line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return line;
}

std::string ManagerMessagesController::DialogText(const Models::MessageModel& message) {
  return "<b><size=32>" + message.title.value_or("") + "</size></b>\n" + message.description.value_or("");
}

void ManagerMessagesController::start() { BuildList(); }

void ManagerMessagesController::BuildList() {
  const auto& messages = DataManager::gameData().adminMessages;
  if (noMessageText) noMessageText->set_active(messages.empty());
  if (!messageRow || !messagesContainer) {
    engine::Log::warning("ManagerMessagesController: needs its row template and container");
    return;
  }
  for (const Models::MessageModel& message : messages) {
    engine::Node& row = engine::instantiate(*messageRow, messagesContainer);
    row.set_name("Message " + std::to_string(message.id));
    row.set_active(true);
    SetText(row, 0, message.title.value_or(""));
    SetText(row, 1, Preview(message.description.value_or("")));
    if (engine::ui::Image* picture = Picture(row)) {
      const std::string address = message.image.value_or("");
      // Open reads this active flag later: a hidden picture means that the dialog gets none.
      picture->node().set_active(!address.empty());
      if (!address.empty()) client::RemoteImage::show(*picture, address, 0);
    }
    if (auto* tap = row.get_component<engine::ui::Button>()) {
      engine::Weak<engine::Node> opened(&row);
      engine::Weak<ManagerMessagesController> self(this);
      // The handler keeps its own copy, because a reference into the session's message list could
      // dangle by the time of the tap.
      const Models::MessageModel copy = message;
      tap->on_click.connect([self, opened, copy] {
        ManagerMessagesController* page = self.get();
        if (engine::Node* r = opened.get(); page && r) page->Open(copy, *r);
      });
    }
    if (!IsRead(message.id)) MessageController::ShowRedMark(row, RowMarkPadding, false);
  }
}

std::vector<ButtonDetails> ManagerMessagesController::DialogButtons(const Models::MessageModel& message) {
  std::vector<ButtonDetails> buttons;
  engine::Weak<ManagerMessagesController> self(this);
  for (const Models::MessageButton& button : message.buttons) {
    const std::string url = button.url.value_or(""), prizeCode = button.prizeCode.value_or("");
    buttons.emplace_back(button.text.value_or(""), [self, url, prizeCode] {
      // A button may carry both an address and a prize code; the address opens first and needs no
      // page. The prize part needs the page, whose engine runs the delay.
      if (!url.empty()) Helpers::PlatformServices::Openers().open_url(url);
      if (prizeCode.empty()) return;
      ManagerMessagesController* page = self.get();
      if (!page) return;
      page->engine().tweens().delayed_call(
          PrizeDelaySeconds,
          [prizeCode] {
            // The bar is looked up when the delay ends, not at the tap, so a bar replaced
            // meanwhile is no problem and an absent one means that nothing is redeemed.
            if (TopBarController* bar = TopBarController::Instance()) bar->GetPrizes(prizeCode);
          },
          page);
    });
  }
  return buttons;
}

void ManagerMessagesController::Open(const Models::MessageModel& message, engine::Node& row) {
  std::shared_ptr<const engine::ui::Sprite> picture;
  // Takes the sprite that the row shows at this moment; the pointer stays null for a row whose
  // picture is missing or hidden.
  if (engine::ui::Image* image = Picture(row); image && image->node().active_self()) picture = image->sprite;
  MessageController::ShowAlertDialog(std::string(DialogTitle), DialogText(message), DialogButtons(message), picture,
                                     DialogShowType::ImmediatelyAboveOthers, /*canClose=*/true,
                                     /*showResourceBar=*/false, /*showSettingsButton=*/false, /*showPlusButton=*/false);
  // The steps below run on the first opening alone, which keeps the id list free of duplicates and
  // avoids a needless save.
  if (IsRead(message.id)) return;
  auto& data = DataManager::gameData();
  data.localData.readedMessages.push_back(message.id);
  try {
    data.Save();
  } catch (const std::exception& e) {
    // A failed save is logged and goes no further: the id is already in the session's list, so the
    // message counts as read there and its mark still comes off.
    engine::Log::exception(e, "ManagerMessagesController: saving the read messages");
  }
  MessageController::RemoveRedMark(row);
  if (messageButton) MessageController::RemoveRedMark(*messageButton);
}

void ManagerMessagesController::reflect(engine::Reflection<ManagerMessagesController>& r) {
  r.field("messageRow", &ManagerMessagesController::messageRow)
      .field("messagesContainer", &ManagerMessagesController::messagesContainer)
      .field("messageButton", &ManagerMessagesController::messageButton)
      .field("noMessageText", &ManagerMessagesController::noMessageText);
}

}  // namespace Kavlo::Controllers
