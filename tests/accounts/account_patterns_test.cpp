// The account forms' patterns and rules on their own: addresses, numbers, typed characters,
// codes and user names.
#include <gtest/gtest.h>

#include <string>

#include "app/accounts/AccountForm.h"
#include "app/accounts/AccountPatterns.h"
#include "app/accounts/UsernameSubmitController.h"

namespace {

using Project::EditProfile::AccountPatterns;
using Project::EditProfile::UsernameSubmitController;

struct Case {
  const char* text;
  bool accepted;
};

TEST(AccountPatterns, EmailDomainsEndInPartsOfTwoOrThreeWordCharacters) {
  const Case cases[] = {
      {"sara@mail.ir", true},
      {"sara@mail.com", true},
      {"sara@mail.co.uk", true},        // several parts, each of two or three
      {"sara.k-m@mail-box.org", true},  // dots and hyphens before the at sign and in the domain
      {"s_a.r-a@x.io", true},
      {"سارا@mail.ir", true},     // a Persian letter is a word character
      {"sara@mail.c", false},     // last part of one
      {"sara@mail.info", false},  // last part of four
      {"sara@mail.co.c", false},
      {"sara@mail", false},          // no dot part
      {"sara mail@mail.ir", false},  // a space
      {"@mail.ir", false},
      {"sara@@mail.ir", false},
      {"x sara@mail.ir", false},  // anchored at the start
      {"sara@mail.ir x", false},  // and at the end
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(AccountPatterns::IsEmail(c.text), c.accepted) << c.text;
}

TEST(AccountPatterns, AMobileNumberIsFoundAnywhereInTheInput) {
  const Case cases[] = {
      {"09123456789", true},
      {"9123456789", true},
      {"+989123456789", true},
      {"00989123456789", true},  // fourteen digits: the number is found inside
      {"شماره 09123456789", true},
      {"9۱۲۳۴۵۶۷۸۹", true},    // \d takes Persian digits
      {"۰۹۱۲۳۴۵۶۷۸۹", false},  // but the leading 9 is the ASCII one
      {"1234567", false},      // seven digits
      {"0812345678", false},   // no 9 where the number starts
      {"912345678", false},    // 9 and eight digits
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(AccountPatterns::ContainsMobile(c.text), c.accepted) << c.text;
}

TEST(AccountPatterns, TypedCharactersAreTakenMappedOrRefused) {
  const struct {
    char32_t typed, result;
  } cases[] =
      {
          {U'a', U'a'}, {U'Z', U'Z'}, {U'7', U'7'}, {U'.', U'.'}, {U'@', U'@'},
          {U'_', U'_'}, {U'-', U'-'}, {U'^', U'^'}, {U'$', U'$'}, {U'+', U'+'},
          {U'=', U'='}, {U'۰', U'0'}, {U'۵', U'5'}, {U'۹', U'9'},  // Persian digits become ASCII
          {U'،', U'،'},                                            // punctuation of any script
          {U'س', 0},    {U'ب', 0},    {U'é', 0},    {U' ', 0},     // letters of other scripts, space
          {U'٥', 0},                                               // an Arabic-Indic digit is not a Persian one
          {U'<', 0},    {U'|', 0},                                 // symbols outside the punctuation class
      };
  for (const auto& c : cases)
    EXPECT_EQ(AccountPatterns::FilterTyped(c.typed), c.result) << static_cast<std::uint32_t>(c.typed);
}

TEST(AccountPatterns, TextThatIsNotUtf8MatchesNothing) {
  EXPECT_FALSE(AccountPatterns::IsEmail("sara\xff@mail.ir"));
  EXPECT_FALSE(AccountPatterns::ContainsMobile("\xc3"));
}

TEST(AccountPatterns, ABrokenPatternSaysWhy) {
  try {
    Project::EditProfile::UnicodeRegex broken("([a-z]");
    FAIL() << "compiled";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("([a-z]"), std::string::npos) << e.what();
  }
}

TEST(AccountPatterns, ACodeIsSentOnlyAsSixAsciiDigits) {
  const struct {
    const char* code;
    std::optional<std::int32_t> value;
  } cases[] = {
      {"123456", 123456},       {"000042", 42},           {"12345", std::nullopt},  {"1234567", std::nullopt},
      {"12a456", std::nullopt}, {"12 456", std::nullopt}, {"-12345", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Project::EditProfile::WholeCode(c.code), c.value) << c.code;
}

TEST(AccountPatterns, UserNameRulesInTheirOrder) {
  const struct {
    const char* name;
    bool canPay;
    std::string_view problem;
  } cases[] = {
      {"painter", true, ""},
      {"abc", true, ""},
      {"نقاش", true, ""},                                               // four letters, not eight bytes
      {"ab12345", true, ""},                                            // five digits and letters
      {"ab123456", true, UsernameSubmitController::TooManyDigits},      // six digits
      {"1a2b3c4d5e6f", true, UsernameSubmitController::TooManyDigits},  // anywhere in the name
      {"ab", true, UsernameSubmitController::TooShort},
      {"a", true, UsernameSubmitController::TooShort},
      {"", true, UsernameSubmitController::Empty},
      {"abcdefghijklmnopqrstu", true, UsernameSubmitController::TooLong},  // 21
      {"abcdefghijklmnopqrst", true, ""},                                  // 20
      {"painter", false, UsernameSubmitController::NotEnoughCoins},        // coins come first
      {"", false, UsernameSubmitController::NotEnoughCoins},
  };
  for (const auto& c : cases) EXPECT_EQ(UsernameSubmitController::Problem(c.name, c.canPay), c.problem) << c.name;
}

}  // namespace
