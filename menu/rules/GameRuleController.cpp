/*
 * Fills the rules page once, at start, with one row per rule text of the session. start() picks
 * the picture or the paragraph template by the text's prefix and copies it under the parent;
 * picture rows go on to AddPicture(), which loads the image and resizes the row's picture when it
 * arrives.
 */
#include "menu/rules/GameRuleController.h"

#include "app/images/RemoteImage.h"
#include "backend/session/DataManager.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/prefab.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace Kavlo::Controllers {

namespace {

engine::ui::Image* PictureOf(engine::Node& row) {
  // An Image on the row itself wins over one deeper in the row.
  if (auto* image = row.get_component<engine::ui::Image>()) return image;
  return row.get_component_in_children<engine::ui::Image>(true);
}

void AddPicture(engine::Node& row, const std::string& address) {
  engine::ui::Image* image = PictureOf(row);
  if (!image) throw engine::PrefabError("rules page: the picture row has no Image");
  client::RemoteImage& remote = client::RemoteImage::show(*image, address, GameRuleController::ImageFadeSeconds);
  // Loading ends later, when the image may be gone, so the handler keeps a weak handle and tests
  // it before resizing.
  engine::Weak<engine::ui::Image> shown(image);
  remote.on_loaded.connect(
      [shown] {
        engine::ui::Image* i = shown.get();
        if (!i || !i->sprite || !i->sprite->image) return;
        // The rectangle takes the picture's pixel size: a 640 by 360 picture gives a 640 by 360
        // rectangle.
        if (auto* rect = i->node().get_component<engine::ui::RectTransform>())
          rect->set_size({static_cast<float>(i->sprite->image->width()), static_cast<float>(i->sprite->image->height())});
      },
      &remote);
}

}  // namespace

void GameRuleController::start() {
  engine::Node* parent = content ? content : (textRuleItem ? textRuleItem->parent() : nullptr);
  if (!parent || !textRuleItem || !imageRuleItem) {
    engine::Log::warning("GameRuleController: needs its two row templates");
    return;
  }
  int index = 0;
  for (const std::string& rule : Project::Common::Controllers::DataManager::gameData().gameRules) {
    // A search from the back limited to position 0 can match at the very start alone, so a prefix
    // further inside a text leaves it a paragraph.
    const bool picture = rule.rfind(ImagePrefix, 0) == 0;
    engine::Node& row = engine::instantiate(picture ? *imageRuleItem : *textRuleItem, parent);
    row.set_name("Rule " + std::to_string(++index));
    // The templates are inactive, and so would their copies be without this.
    row.set_active(true);
    if (picture) {
      AddPicture(row, rule.substr(ImagePrefix.size()));
      continue;
    }
    auto* text = row.child_count() > 1 ? row.child(1).get_component<engine::ui::Text>() : nullptr;
    if (!text) throw engine::PrefabError("rules page: the paragraph row holds its text at child 1");
    text->set_text(rule);
  }
}

void GameRuleController::reflect(engine::Reflection<GameRuleController>& r) {
  r.field("textRuleItem", &GameRuleController::textRuleItem)
      .field("imageRuleItem", &GameRuleController::imageRuleItem)
      .field("content", &GameRuleController::content);
}

}  // namespace Kavlo::Controllers
