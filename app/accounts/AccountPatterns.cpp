/*
 * Checks account texts with PCRE2. A UnicodeRegex compiles its pattern once, in its constructor,
 * and IsMatch runs it with match data made for that call. The AccountPatterns functions keep their
 * regexes as local statics, compiled on first use and then reused.
 */
#include "app/accounts/AccountPatterns.h"

// Must come before the include: it makes the plain pcre2_ names stand for the 8-bit functions,
// which take UTF-8.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <stdexcept>

#include "engine/text/utf8.h"

namespace Project::EditProfile {

struct UnicodeRegex::Compiled {
  pcre2_code* code = nullptr;
  // Also runs when the UnicodeRegex constructor throws, as _compiled is complete by then;
  // pcre2_code_free accepts the null code.
  ~Compiled() { pcre2_code_free(code); }
};

UnicodeRegex::UnicodeRegex(std::string_view pattern) : _compiled(std::make_unique<Compiled>()) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  _compiled->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), PCRE2_UTF | PCRE2_UCP,
                                  &error, &offset, nullptr);
  if (!_compiled->code) {
    PCRE2_UCHAR reason[256];
    pcre2_get_error_message(error, reason, sizeof reason);
    throw std::invalid_argument("pattern " + std::string(pattern) + " at " + std::to_string(offset) + ": " +
                                reinterpret_cast<const char*>(reason));
  }
}

UnicodeRegex::~UnicodeRegex() = default;

bool UnicodeRegex::IsMatch(std::string_view text) const {
  pcre2_match_data* match = pcre2_match_data_create_from_pattern(_compiled->code, nullptr);
  if (!match) throw std::bad_alloc();
  // Invalid UTF-8 gives a negative error code, which counts as no match.
  const int found =
      pcre2_match(_compiled->code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, match, nullptr);
  pcre2_match_data_free(match);
  return found >= 0;
}

bool AccountPatterns::IsEmail(std::string_view text) {
  static const UnicodeRegex pattern(Email);
  return pattern.IsMatch(text);
}

bool AccountPatterns::ContainsMobile(std::string_view text) {
  static const UnicodeRegex pattern(Mobile);
  return pattern.IsMatch(text);
}

char32_t AccountPatterns::FilterTyped(char32_t c) {
  static const UnicodeRegex latin(TypedLatin);
  static const UnicodeRegex persianDigit(TypedPersianDigit);
  std::string typed;
  engine::text::append_utf8(typed, c);
  if (latin.IsMatch(typed)) return c;
  // Both digit ranges are contiguous: '۵' is U+06F5 and '۰' is U+06F0, so the difference of 5
  // gives '5'.
  if (persianDigit.IsMatch(typed)) return U'0' + (c - U'۰');
  return 0;
}

}  // namespace Project::EditProfile
