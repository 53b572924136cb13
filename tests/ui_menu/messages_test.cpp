// The operators' messages, the rules page and the contact dialog on the real menu, with messages
// and prize codes put on the real back end by the operator command.
#include <algorithm>

#include "engine/ui/rect_transform.h"
#include "menu/messages/ManagerMessagesController.h"
#include "tests/ui_menu/home_fixture.h"

namespace home_test {
namespace {

using Kavlo::Controllers::ManagerMessagesController;

// Ends with a slash so that row names can be appended directly; the node itself has to be looked
// up without it.
inline const std::string kList = "Menu/Pages/Messages/List/Content/";
inline const std::string kMark(MessageController::RedMarkName);

// Tests add their messages before load_menu(), since the menu receives them with the game
// information. The back end assigns the ids, so a test finds its row by looking up the title in
// the session after the load.
class Messages : public HomeTest {
 protected:
  // Adds a message on the back end; the menu gets it with the next game information.
  void add_message(const std::string& title, const std::string& description, const std::string& button = "") {
    std::vector<std::string> args{"message", "--title", title, "--description", description};
    // The button argument is passed only when there is one, so a message without it reaches the
    // command as title and description alone.
    if (!button.empty()) args.insert(args.end(), {"--button", button});
    servers().admin(args);
  }
  int id_of(const std::string& title) {
    for (const auto& m : DataManager::gameData().adminMessages)
      if (m.title == title) return m.id;
    // Throws rather than returning a made-up id, so a message that never reached the session ends
    // the test with its title. If two messages share a title, the first one is returned.
    throw std::runtime_error("no message titled " + title);
  }
  std::string row(int id) { return kList + "Message " + std::to_string(id); }
  // Goes through the home page's shortcut, so home must be the page in front when this is called.
  void open_messages() {
    h_.tap(kContent + "Shortcuts/Messages");
    h_.step_seconds(1);
  }
  // A reference into the live session, not a copy: it shows entries added after an earlier call.
  const std::vector<std::int32_t>& read() { return DataManager::gameData().localData.readedMessages; }
};

TEST_F(Messages, AButtonWithAnAddressAndAPrizeCodeOpensTheAddressAndRedeemsTheCodeTwoSecondsLater) {
  servers().admin({"prize", "--code", "GIFT7", "--title", "هدیه", "--description", "۴۰ سکه هدیه", "--coin", "40"});
  // The button text has three parts split by bars: the label, the address to open and the prize
  // code. The code matches the 40 coin prize created just above.
  add_message("هدیه ویژه", "یه هدیه برات داریم", "بگیرش|https://tramzo.example/gift|GIFT7");
  server_player(3, 100);
  load_menu();
  const int id = id_of("هدیه ویژه");
  open_messages();
  ASSERT_TRUE(shown(row(id) + "/" + kMark));
  h_.tap(row(id));
  h_.step_seconds(1);
  ASSERT_EQ(alerts("پیام"), 1);
  EXPECT_EQ(alert_text("پیام"), "<b><size=32>هدیه ویژه</size></b>\nیه هدیه برات داریم");
  // Counted, not just searched for: reading the message must store its id once.
  EXPECT_EQ(std::count(read().begin(), read().end(), id), 1);
  EXPECT_EQ(Kavlo::Helpers::GameData::Load().localData.readedMessages, read());  // saved
  EXPECT_FALSE(shown(row(id) + "/" + kMark));
  // The shortcut's own mark goes as well, because the only message this test added has now been
  // read.
  EXPECT_FALSE(shown(kContent + "Shortcuts/Messages/" + kMark));

  // Coins and requests are noted just before the tap, so the checks below measure what this one
  // tap causes.
  const int coins = DataManager::gameData().user.coin;
  const int prizeRequests = requests("PUT", "/app/get_prize/");
  tap_alert_button("پیام", "بگیرش");
  EXPECT_EQ(opened_addresses(), std::vector<std::string>{"https://tramzo.example/gift"});
  // Stops short of the two seconds: the address is already open and the dialog closed, but the
  // code must not have been sent.
  settle(90);  // 1.5 s
  EXPECT_EQ(alerts("پیام"), 0);  // the button closed the message
  EXPECT_EQ(requests("PUT", "/app/get_prize/"), prizeRequests);
  // Waits for the coins themselves, since the server's answer comes at no fixed frame.
  ASSERT_TRUE(run_until([&] { return DataManager::gameData().user.coin == coins + 40; }));
  EXPECT_EQ(requests("PUT", "/app/get_prize/"), prizeRequests + 1);
}

TEST_F(Messages, ALineBrokenDescriptionIsOneLineInTheListAndKeepsItsBreaksInTheDialog) {
  add_message("دو خطی", "خط اول\nخط دوم\r\nخط سوم");
  server_player(3, 100);
  load_menu();
  const int id = id_of("دو خطی");
  open_messages();
  EXPECT_EQ(h_.text(row(id) + "/Title"), "دو خطی");
  // Each line break character turns into a space of its own: "\n" leaves one space, "\r\n" leaves
  // two, hence the double space before the last part.
  EXPECT_EQ(h_.text(row(id) + "/Preview/Line"), "خط اول خط دوم  خط سوم");
  h_.tap(row(id));
  h_.step_seconds(1);
  EXPECT_EQ(alert_text("پیام"), "<b><size=32>دو خطی</size></b>\nخط اول\nخط دوم\r\nخط سوم");
}

TEST_F(Messages, OpeningAReadMessageChangesNothingAndAMessageWithoutButtonsHasNone) {
  add_message("بی‌دکمه", "فقط یه خبر");
  server_player(3, 100);
  load_menu();
  const int id = id_of("بی‌دکمه");
  // Marked as read before the page is opened, so the row must appear without its mark from the
  // start.
  DataManager::gameData().localData.readedMessages = {id};
  DataManager::gameData().Save();
  open_messages();
  EXPECT_FALSE(shown(row(id) + "/" + kMark));
  h_.tap(row(id));
  h_.step_seconds(1);
  ASSERT_EQ(alerts("پیام"), 1);
  engine::Node* buttons = alert_boxes("پیام").back()->find("Buttons");
  int shownButtons = 0;
  // The box may keep button nodes it does not use, so the active ones are counted, not the
  // children. Each flag adds 0 or 1.
  for (int i = 0; i < buttons->child_count(); ++i) shownButtons += buttons->child(i).active_self();
  EXPECT_EQ(shownButtons, 0);
  // Opening the message again must not add its id a second time.
  EXPECT_EQ(read(), std::vector<std::int32_t>{id});
}

TEST_F(Messages, TheRulesPageShowsParagraphsAndPicturesInOrderThePicturesAtTheirOwnSize) {
  load_menu();
  // Entries starting with "image_url:" become pictures, the others paragraphs. The list is set
  // after the load and before the page is opened.
  DataManager::gameData().gameRules = {"اول بکش", "image_url:" + servers().api_url() + "/media/messages/welcome.png",
                                        "بعد حدس بزن"};
  h_.tap(kContent + "Shortcuts/Rules");
  h_.step_seconds(1);
  const std::string list = "Menu/Pages/Rules/List/Content/";
  // The trailing slash is cut off, as the path must name the content node itself.
  engine::Node& content = h_.node(list.substr(0, list.size() - 1));
  ASSERT_EQ(content.child_count(), 3);
  EXPECT_EQ(content.child(0).name(), "Rule 1");
  EXPECT_EQ(h_.text(list + "Rule 1/Text"), "اول بکش");
  EXPECT_EQ(content.child(1).name(), "Rule 2");
  EXPECT_EQ(h_.text(list + "Rule 3/Text"), "بعد حدس بزن");
  auto* picture = content.child(1).get_component<engine::ui::Image>();
  // The picture arrives some time after the page is shown. Both pointers are tested because either
  // may still be null until then.
  ASSERT_TRUE(run_until([&] { return picture->sprite && picture->sprite->image; }));
  // A few more frames, so that the layout can take up the size of the loaded picture before it is
  // measured.
  settle(5);
  const auto& image = *picture->sprite->image;
  const engine::Vec2 size = content.child(1).get_component<engine::ui::RectTransform>()->size();
  EXPECT_EQ(size.x, image.width());
  EXPECT_EQ(size.y, image.height());
  // Screen y grows downwards, so a smaller y means higher on the page.
  EXPECT_LT(h_.centre(list + "Rule 1").y, h_.centre(list + "Rule 2").y);
  EXPECT_LT(h_.centre(list + "Rule 2").y, h_.centre(list + "Rule 3").y);
}

TEST_F(Messages, TheContactDialogOpensItsAddresses) {
  load_menu();
  h_.tap(kContent + "Shortcuts/Contact");
  h_.step_seconds(1);
  ASSERT_TRUE(shown("MenuDialogs/Contact/Frame"));
  h_.tap("MenuDialogs/Contact/Frame/Website");
  h_.tap("MenuDialogs/Contact/Frame/Telegram");
  // Addresses are compared in the order of the taps. The extra parentheses keep the macro from
  // splitting its argument at the comma inside the braces.
  EXPECT_EQ(opened_addresses(), (std::vector<std::string>{"https://tramzo.ir", "https://t.me/tramzo_game"}));
}

}  // namespace
}  // namespace home_test

namespace menu_test {
namespace {

using MessagesWithoutAny = MenuTest;

TEST_F(MessagesWithoutAny, AnEmptyListSaysSoAndAnEmptyRulesListShowsAnEmptyPage) {
  DataManager::gameData().localData.NumberOfStartedGames = 3;
  load_menu();
  h_.tap("Menu/Pages/Home/Content/Shortcuts/Messages");
  h_.step_seconds(1);
  EXPECT_TRUE(shown("Menu/Pages/Messages/Empty"));
  EXPECT_EQ(h_.node("Menu/Pages/Messages/List/Content").child_count(), 0);
  // The rules shortcut is on the home page, so the messages page has to be closed first.
  NavigationManager::GoBack();
  h_.step_seconds(1);
  h_.tap("Menu/Pages/Home/Content/Shortcuts/Rules");
  h_.step_seconds(1);
  EXPECT_EQ(h_.node("Menu/Pages/Rules/List/Content").child_count(), 0);
}

}  // namespace
}  // namespace menu_test
