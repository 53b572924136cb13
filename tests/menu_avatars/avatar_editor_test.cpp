// The avatar editor on the real menu and back end: the part lists by tab, preview on the first
// tap and purchase on the second in a row, colours only where a part takes one, taking glasses
// and moustache off, and saving what the back end accepts or shows its refusal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/images/RemoteImage.h"
#include "menu/avatars/AvatarListCellView.h"
#include "menu/avatars/AvatarListScroller.h"
#include "menu/avatars/ChangeAvatarController.h"
#include "tests/menu_avatars/avatars_fixture.h"

namespace avatars_test {
namespace {

using ::Controllers::ChangeAvatarController;
using ::Controllers::Scrollers::AvatarsList::AvatarListRowCellView;
using ::Controllers::Scrollers::AvatarsList::AvatarListScroller;
using AvObj = ChangeAvatarController::AvObj;

// Drives the avatar editor in the real menu scene by tapping nodes, then checks the result in
// three places: the editor's selected fields, the session's game data and what the back end stored
// or logged. Each test calls player() before open_editor(), since the menu shows the level and
// coins taken at that point. A part can be tapped only while its tab is open and its row is on
// screen, so tab() comes before tap_item(). Purchases and saves finish later, so the tests wait on
// a price, a toast or a logged request before comparing.
class AvatarEditor : public AvatarsTest {
 protected:
  ChangeAvatarController& editor() { return *h_.node(kEditor).get_component<ChangeAvatarController>(); }
  AvatarListScroller& lists() { return *h_.node(kEditor + "/Parts/List").get_component<AvatarListScroller>(); }
  void tab(const std::string& name) {
    h_.tap(kEditor + "/Parts/Tabs/" + name);
    run_seconds(0.3);
  }
  // The shown item of the active list with this id.
  AvatarListRowCellView& item(int id) {
    // Walks the rows the scroller has live and the slots inside each. Null slots are skipped, and
    // so are hidden ones, because a part-filled last row still has slots that show nothing.
    for (const auto& [index, view] : lists().scroller->active_cell_views())
      for (auto* slot : static_cast<::Controllers::Scrollers::AvatarsList::AvatarListCellView*>(view)->rowCellViews)
        if (slot && slot->itemId == id && slot->container->active_in_hierarchy()) return *slot;
    // The method returns a reference, so it has no value for "not found". Throwing ends the test
    // with the id in the message, and also lets a test assert that an item is visible.
    throw std::runtime_error("item " + std::to_string(id) + " is not on screen");
  }
  // Finds the item again on every call, so a test never holds a slot across a list change. The few
  // frames afterwards let the tap take effect before anything is read.
  void tap_item(int id) {
    h_.tap(item(id).node().path());
    run_seconds(0.1);
  }
  // Gives an empty string for a layer that has no RemoteImage, so a comparison with a real address
  // fails instead of dereferencing null.
  std::string layer_url(engine::ui::Image* layer) {
    auto* remote = layer->node().get_component<client::RemoteImage>();
    return remote ? remote->url : "";
  }
  // Builds the expected address with the editor's own PictureAddress, so it can be compared
  // directly with the address a face layer is loading.
  std::string part_url(AvObj part, int id) {
    for (const auto& i : DataManager::gameData().AvatarObj.at(static_cast<std::size_t>(part)))
      if (i.ID == id) return ChangeAvatarController::PictureAddress(i.URL.value_or(""));
    return "";
  }
  // Reads the session's list, not the screen. Zero is a real answer, the price of a part after it
  // is bought, so an unknown id gives -1 instead.
  int listed_price(AvObj part, int id) {
    for (const auto& i : DataManager::gameData().AvatarObj.at(static_cast<std::size_t>(part)))
      if (i.ID == id) return i.Price;
    return -1;
  }
  // The form fields of the last avatar save the back end logged.
  std::vector<std::string> saved_fields(int nth = 1) {
    return test_support::logged_fields(servers().wait_for_request("POST", "/avatar/set_avatar/", nth));
  }
};

TEST_F(AvatarEditor, TabsShowTheirPartsFivePerRowWithTheColourChooserAndRemoveWhereTheyApply) {
  player(3, 0);
  open_editor();
  ASSERT_TRUE(shown(kEditor));
  EXPECT_EQ(editor().seceltedObjPos, AvObj::Brain) << "the brain tab is pressed at start";
  struct Case {
    const char* tab;
    AvObj part;
    bool colours;
    bool remove;
  };
  // Brain comes last on purpose: it is already open at the start, so by then the tap is a real
  // change of tab, and its list stays open for the checks after the loop.
  for (const Case& c : {Case{"Eye", AvObj::Eye, false, false}, Case{"Glasses", AvObj::Galsses, true, true},
                        Case{"Mustache", AvObj::Mustach, true, true}, Case{"Mouth", AvObj::Mouth, false, false},
                        Case{"Brain", AvObj::Brain, true, false}}) {
    tab(c.tab);
    EXPECT_EQ(editor().seceltedObjPos, c.part) << c.tab;
    EXPECT_EQ(shown(kEditor + "/Parts/Colors"), c.colours) << c.tab;
    EXPECT_EQ(shown(kEditor + "/Parts/Remove"), c.remove) << c.tab;
    const auto& listed = DataManager::gameData().AvatarObj.at(static_cast<std::size_t>(c.part));
    EXPECT_EQ(lists()._data, listed) << c.tab;
    // Rounds up to whole rows of five: the six brain parts give (6 + 4) / 5 = 2 rows, while
    // exactly five would give one.
    EXPECT_EQ(lists().scroller->number_of_cells(), static_cast<int>((listed.size() + 4) / 5)) << c.tab;
    // The pressed tab is plain white. The check on Eye after the loop covers the other half, that
    // a tab left behind gets its first colour back.
    EXPECT_EQ(h_.node(kEditor + "/Parts/Tabs/" + c.tab).get_component<engine::ui::Panel>()->color,
              (engine::Color{1, 1, 1, 1}))
        << c.tab;
  }
  EXPECT_EQ(lists().ChoiceColorState(), AvatarListScroller::ChoiceColorOpen);
  // The brain list: six parts, so the second row shows one and hides four.
  EXPECT_NO_THROW(item(506));
  EXPECT_EQ(h_.node(kEditor + "/Parts/Tabs/Eye").get_component<engine::ui::Panel>()->color, lists().tabFirstColor);
}

TEST_F(AvatarEditor, APricedPartIsPreviewedOnTheFirstTapAndBoughtOnTheSecondInARow) {
  player(3, 1000);
  open_editor();
  tap_item(503);
  EXPECT_EQ(editor().selectedBrain, 503);
  EXPECT_EQ(layer_url(editor().brainImg), part_url(AvObj::Brain, 503)) << "previewed";
  EXPECT_TRUE(item(503).SecondTapHintShown());
  tap_item(504);  // another part in between
  EXPECT_FALSE(item(503).SecondTapHintShown());
  EXPECT_EQ(editor().selectedBrain, 504);
  // The taps run 503, 504, 503, 503. This third one repeats an item but not the tap just before
  // it, so it must count as a first tap again.
  tap_item(503);
  // Leaves time for a wrongly sent purchase to reach the back end; checking the coins at once
  // could pass too early.
  run_seconds(0.5);
  EXPECT_EQ(server_coins(), 1000) << "the tap after another item previews again";
  EXPECT_EQ(listed_price(AvObj::Brain, 503), 80);

  tap_item(503);
  // A completed purchase sets the part's price in the session list to 0, which serves as the
  // signal that the answer arrived. The coins then go from 1000 to 1000 - 80 = 920.
  ASSERT_TRUE(run_until([&] { return listed_price(AvObj::Brain, 503) == 0; }));
  EXPECT_EQ(server_coins(), 920);
  EXPECT_EQ(DataManager::gameData().user.coin, 920) << "through the top bar";
  EXPECT_EQ(toast(), ChangeAvatarController::BoughtToast);
  // back() on an empty vector is undefined, so this has to be an ASSERT that stops the test.
  ASSERT_FALSE(design_events().empty());
  EXPECT_EQ(design_events().back(), "Avatar:ByeItem:Success:503");
  run_seconds(0.3);
  EXPECT_FALSE(shown(item(503).price->path())) << "the list shows it owned";
}

TEST_F(AvatarEditor, APartWithTooFewCoinsOpensTheNotice) {
  player(3, 10);
  open_editor();
  tap_item(503);
  // The second tap in a row tries to buy, and 10 coins do not cover the price of 80. Coins and
  // price must both stay as they were.
  tap_item(503);
  run_seconds(1);
  EXPECT_TRUE(shown(kDialogs + "/NotEnoughCoinDialog"));
  ASSERT_FALSE(design_events().empty());
  EXPECT_EQ(design_events().back(), "Avatar:ByeItem:NotEnoughCoin:503");
  EXPECT_EQ(server_coins(), 10);
  EXPECT_EQ(listed_price(AvObj::Brain, 503), 80);
}

TEST_F(AvatarEditor, ColoursChangeOnlyBrainGlassesAndMoustache) {
  player(3, 0);
  open_editor();
  tab("Eye");
  tap_item(508);
  // Taken after the eye part is chosen, so that any later difference could come only from
  // SetObjColor.
  const engine::Color eyeTint = editor().eyeImg->color;
  // Called directly because the Eye tab hides the colour chooser, leaving nothing to tap. The
  // colour must be dropped, and must not land on the brain either.
  editor().SetObjColor("FF0000");
  EXPECT_EQ(editor().selectedEyeColor, "");
  EXPECT_EQ(editor().eyeImg->color, eyeTint);
  EXPECT_EQ(editor().selectedBrainColor, "");

  tab("Brain");
  h_.tap(kEditor + "/Parts/Colors/Color 1E88E5");
  EXPECT_EQ(editor().selectedBrainColor, "1E88E5");
  // The blue byte of 1E88E5 is E5, 229 of 255, so a layer left white, with blue at 1, would not
  // match.
  EXPECT_EQ(editor().brainImg->color.b, engine::Color::rgb(0x1E88E5).b);
  tab("Mouth");
  editor().SetObjColor("FF0000");
  EXPECT_EQ(editor().selectedMouthColor, "");
  EXPECT_EQ(editor().selectedBrainColor, "1E88E5");
}

TEST_F(AvatarEditor, SavingWithoutGlassesOrMoustacheLeavesThemOffTheFormButSendsTheirColours) {
  player(3, 0);
  open_editor();
  tap_item(502);
  h_.tap(kEditor + "/Parts/Colors/Color 6B4226");
  tab("Eye");
  tap_item(508);
  tab("Mouth");
  tap_item(524);
  tab("Glasses");
  tap_item(513);
  EXPECT_TRUE(shown(kEditor + "/Stage/Face/Glasses"));
  h_.tap(kEditor + "/Parts/Colors/Color 5B3FD1");
  // Removing sets the chosen glasses to 0 but keeps the colour picked just before, which is why
  // the form below still carries glass_color.
  h_.tap(kEditor + "/Parts/Remove");
  EXPECT_FALSE(shown(kEditor + "/Stage/Face/Glasses"));
  EXPECT_EQ(editor().selectedGlasses, 0);
  tab("Mustache");
  h_.tap(kEditor + "/Parts/Remove");  // none worn: stays off

  h_.tap(kEditor + "/Stage/Save");
  ASSERT_TRUE(run_until([&] { return toast() == ChangeAvatarController::SavedToast; }));
  // There is no field for glasses or moustache, and no moustache colour because none was picked in
  // this test.
  EXPECT_EQ(saved_fields(), (std::vector<std::string>{"brain", "brain_color", "eye", "glass_color", "mouth"}));
  const auto& worn = DataManager::gameData().user.AvatarItems;
  ASSERT_TRUE(worn);
  EXPECT_EQ(worn->Brain, 502);
  EXPECT_EQ(worn->BrainColor, "6B4226");
  EXPECT_EQ(worn->Glass, std::nullopt);
  EXPECT_EQ(worn->GlassColor, "5B3FD1");
  EXPECT_EQ(server_user().AvatarItems, worn) << "the back end keeps the same face";
  const auto events = design_events();
  ASSERT_GE(events.size(), 5u);
  // Only the last five events are compared, so earlier ones do not matter. Parts left off the form
  // are still reported here, with id 0.
  EXPECT_EQ(std::vector<std::string>(events.end() - 5, events.end()),
            (std::vector<std::string>{"Avatar:SelectItem:brain:502", "Avatar:SelectItem:eye:508",
                                      "Avatar:SelectItem:mouth:524", "Avatar:SelectItem:mustache:0",
                                      "Avatar:SelectItem:glass:0"}));
}

TEST_F(AvatarEditor, AFaceTheBackEndRefusesShowsItsReasonAndKeepsTheSavedOne) {
  player(3, 1000);
  open_editor();
  tap_item(503);  // previewed, not bought
  tab("Eye");
  tap_item(507);
  tab("Mouth");
  tap_item(523);
  h_.tap(kEditor + "/Stage/Save");
  // Waits for whatever toast comes first, so a save that wrongly succeeds fails on the text below
  // instead of running out the wait.
  ASSERT_TRUE(run_until([&] { return !toast().empty(); }));
  EXPECT_EQ(toast(), "این قطعه را هنوز نخریده‌ای.") << "the back end's description";
  EXPECT_FALSE(shown(kDialogs + "/NoConnectionDialog"));
  // The session may hold no face at all, so the optional is tested before Brain is read; both no
  // face and a different brain are accepted.
  EXPECT_FALSE(DataManager::gameData().user.AvatarItems && DataManager::gameData().user.AvatarItems->Brain == 503);
}

}  // namespace
}  // namespace avatars_test
