/*
 * Checks the intents built for links, mail and shared text, and how they are handed to an opener
 * program. Bad addresses must throw before anything reaches the history. For the hand-over itself,
 * a small shell script stands in as the opener and writes down the arguments it received, which
 * the test reads back once all openers have finished.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/openers/desktop_openers.h"
#include "tests/support/temp_dir.h"

namespace platform::openers {
namespace {

namespace fs = std::filesystem;

TEST(Intents, AreBuiltAsThePhoneHandsThemOver) {
  EXPECT_EQ(view_intent("https://tramzo.example/rules?x=1"),
            (Intent{"android.intent.action.VIEW", "https://tramzo.example/rules?x=1", "", {}, ""}));
  // Subject and body are percent-encoded byte by byte in UTF-8, so one Persian letter becomes two
  // codes. The "&" turns into %26 and the "=" into %3D; left as they are, they would be read as
  // separators between the mail's fields. A space is %20, not "+".
  const Intent mail = mail_intent("support@tramzo.example", "سلام & خداحافظ", "a=b c");
  EXPECT_EQ(mail.action, "android.intent.action.SENDTO");
  EXPECT_EQ(mail.data,
            "mailto:support@tramzo.example?subject=%D8%B3%D9%84%D8%A7%D9%85%20%26%20%D8%AE%D8%AF%D8%A7%D8%AD%D8%A7%D9%"
            "81%D8%B8&body=a%3Db%20c");
  const Intent share = share_intent("Tramzo", "بیا بازی کنیم https://tramzo.example", "اشتراک");
  EXPECT_EQ(share.action, "android.intent.action.SEND");
  EXPECT_EQ(share.type, "text/plain");
  // The subject extra comes first, so the text is at index 1.
  EXPECT_EQ(share.extras[1],
            (std::pair<std::string, std::string>{"android.intent.extra.TEXT", "بیا بازی کنیم https://tramzo.example"}));
  EXPECT_EQ(share.chooser_title, "اشتراک");
}

class RefusedAddress : public ::testing::TestWithParam<const char*> {};

// The empty history matters as much as the exception: the address has to be checked before it is
// recorded.
TEST_P(RefusedAddress, IsNeitherRecordedNorOpened) {
  DesktopOpeners openers(std::nullopt);
  EXPECT_THROW(openers.open_url(GetParam()), std::invalid_argument);
  EXPECT_TRUE(openers.history().empty());
}

// Besides other schemes and missing hosts, the list has "--help", which an opener program could
// take for an option, and a space, a line break and letters outside ASCII.
INSTANTIATE_TEST_SUITE_P(Openers, RefusedAddress,
                         ::testing::Values("javascript:alert(1)", "file:///etc/passwd", "--help", "https://",
                                           "https:///path", "https://exa mple.com", "https://example.com/\n",
                                           "https://example.com/سلام", ""));

class RefusedMail : public ::testing::TestWithParam<const char*> {};

TEST_P(RefusedMail, IsNeitherRecordedNorOpened) {
  DesktopOpeners openers(std::nullopt);
  EXPECT_THROW(openers.send_mail(GetParam(), "s", "b"), std::invalid_argument);
  EXPECT_TRUE(openers.history().empty());
}

// An address needs exactly one "@" with something on both sides. A "?" would begin the mailto
// fields and could add a copy recipient, and a "," would add a second address.
INSTANTIATE_TEST_SUITE_P(Openers, RefusedMail,
                         ::testing::Values("", "no-at-sign", "@example.com", "a@", "a@b@c", "a@b?cc=x@y", "a@b,c@d",
                                           "a b@c"));

class DesktopOpener : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = test_support::temp_dir() / "openers" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    script_ = folder_ / "opener.sh";
    // Writes how many arguments it got and the first, as one line in one write: openers run at
    // the same time, so their lines may come in either order but never mixed.
    std::ofstream(script_) << "#!/bin/sh\nprintf '%s:%s\\n' \"$#\" \"$1\" >> \"" + (folder_ / "opened.txt").string() +
                                  "\"\n";
    // The script is started directly as a program, so it needs the execute permission.
    fs::permissions(script_, fs::perms::owner_all);
  }
  // The lines the openers wrote, sorted.
  std::vector<std::string> opened() const {
    // If no opener ran, the file does not exist and the result is an empty list.
    std::ifstream in(folder_ / "opened.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  fs::path folder_;
  fs::path script_;
};

TEST_F(DesktopOpener, GetsTheAddressAsItsOneArgumentWithoutAShell) {
  DesktopOpeners openers(script_);
  std::vector<std::string> described;
  openers.handed_over.connect([&](const Intent& intent) { described.push_back(intent.describe()); });
  // A shell would split this at ";" and "&" and put its user's name for "$(id)".
  const std::string url = "https://tramzo.example/a?b=1;id&c=$(id)'x'";
  openers.open_url(url);
  // The empty body is left out of the address altogether, so it ends at "subject=hi".
  openers.send_mail("support@tramzo.example", "hi", "");
  openers.share_text("Tramzo", "text", "share");
  // Openers run alongside the test, so reading their file before they finish could miss a line.
  openers.wait_for_openers();
  // The "1:" in front is the argument count, which shows the address arrived in one piece. There
  // are two lines for three calls: sharing is announced through handed_over but starts no program.
  EXPECT_EQ(opened(), (std::vector<std::string>{"1:" + url, "1:mailto:support@tramzo.example?subject=hi"}));
  ASSERT_EQ(described.size(), 3u);
  EXPECT_EQ(described[0], "android.intent.action.VIEW " + url);
  EXPECT_EQ(described[2],
            "android.intent.action.SEND type=text/plain android.intent.extra.SUBJECT=\"Tramzo\" "
            "android.intent.extra.TEXT=\"text\" chooser=\"share\"");
}

}  // namespace
}  // namespace platform::openers
