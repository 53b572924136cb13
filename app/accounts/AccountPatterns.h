#pragma once
// The account forms' text patterns, run by PCRE2 in UTF mode with Unicode properties, so that
// \w, \d and \p{P} mean what they mean for Persian text (a Persian letter is a word character,
// "۵" is a digit). Text that is not valid UTF-8 matches nothing.
#include <memory>
#include <string>
#include <string_view>

namespace Project::EditProfile {

class UnicodeRegex {
 public:
  // Raises std::invalid_argument naming the pattern and PCRE2's reason when it does not compile.
  explicit UnicodeRegex(std::string_view pattern);
  ~UnicodeRegex();
  UnicodeRegex(const UnicodeRegex&) = delete;
  UnicodeRegex& operator=(const UnicodeRegex&) = delete;

  // Whether the pattern is found anywhere in `text` (anchors in the pattern still hold).
  bool IsMatch(std::string_view text) const;

 private:
  struct Compiled;
  std::unique_ptr<Compiled> _compiled;
};

struct AccountPatterns {
  static constexpr std::string_view Email = R"(^([\w\.\-]+)@([\w\-]+)((\.(\w){2,3})+)$)";
  // Not anchored: a number found inside the text is enough.
  static constexpr std::string_view Mobile = R"((\+98|0)?9\d{9})";
  static constexpr std::string_view TypedLatin = R"(^[a-zA-Z0-9\p{P}^$+=]+$)";
  static constexpr std::string_view TypedPersianDigit = "^[۰-۹]+$";

  static bool IsEmail(std::string_view text);
  static bool ContainsMobile(std::string_view text);
  // One typed character as the filtered inputs take it: itself (Latin letters, ASCII digits,
  // punctuation, "^", "$", "+", "="), its ASCII digit (a Persian digit), or 0 (refused).
  static char32_t FilterTyped(char32_t c);
};

}  // namespace Project::EditProfile
