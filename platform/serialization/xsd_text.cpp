/*
 * Turns numbers, booleans and date-times into text and back, independently of the XML around them.
 * The parsers work on a trimmed view of the input and must account for every character of it, so
 * trailing text is an error and not ignored; failures are raised as ParseError quoting the input.
 * Date-times are counted in 100-nanosecond ticks of UTC, and an offset in the text is folded into
 * the value and not kept.
 */
#include "platform/serialization/xsd_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>

#include "platform/serialization/parse_error.h"

namespace tramzo::serialization {
namespace {

// The result is a view into the caller's text, so it must not outlive it. Blank input gives an
// empty view, which the parsers then refuse.
std::string_view trimmed(std::string_view text) {
  constexpr std::string_view space = " \t\r\n";
  const auto first = text.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(space);
  return text.substr(first, last - first + 1);
}

// Keeps error messages short: at most 40 bytes of the input are shown, with dots marking a cut.
std::string quoted(std::string_view text) {
  constexpr std::size_t shown = 40;
  std::string out = "\"";
  out.append(text.substr(0, shown));
  if (text.size() > shown) out += "...";
  out += '"';
  return out;
}

// from_chars takes no leading plus, so it is removed first. It also stops quietly at the first
// character it cannot use, which is why the end pointer is compared: "12a" parses as 12 but ends
// early and is refused. That test comes before the range test, so "99999999999x" is reported as
// not a number and "99999999999" as out of range for 32 bits.
template <class Int>
Int parse_integer(std::string_view text, const char* what) {
  const auto value = trimmed(text);
  std::string_view digits = value;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  Int result{};
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), result);
  if (digits.empty() || error == std::errc::invalid_argument || end != digits.data() + digits.size())
    throw ParseError(quoted(text) + " is not " + what);
  if (error == std::errc::result_out_of_range) throw ParseError(quoted(text) + " is out of range");
  return result;
}

template <class Real>
Real parse_real(std::string_view text) {
  const auto value = trimmed(text);
  if (value == "INF" || value == "+INF" || value == "Infinity") return std::numeric_limits<Real>::infinity();
  if (value == "-INF" || value == "-Infinity") return -std::numeric_limits<Real>::infinity();
  if (value == "NaN") return std::numeric_limits<Real>::quiet_NaN();
  std::string_view digits = value;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  // from_chars would also take "inf" and "nan" spelt other ways and hex forms: refuse them.
  const bool plain = !digits.empty() && digits.find_first_not_of("0123456789.eE+-") == std::string_view::npos;
  Real result{};
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), result, std::chars_format::general);
  if (!plain || error == std::errc::invalid_argument || end != digits.data() + digits.size())
    throw ParseError(quoted(text) + " is not a number");
  if (error == std::errc::result_out_of_range) {
    // Too small rounds to zero; too large is infinite, as the XML schema's float is.
    const auto exponent = digits.find_first_of("eE");
    const bool negative_exponent =
        exponent != std::string_view::npos && exponent + 1 < digits.size() && digits[exponent + 1] == '-';
    const bool negative = digits.front() == '-';
    if (negative_exponent) return negative ? -Real(0) : Real(0);
    return negative ? -std::numeric_limits<Real>::infinity() : std::numeric_limits<Real>::infinity();
  }
  return result;
}

template <class Real>
std::string format_real(Real value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  char buffer[64];
  // Without a precision, to_chars gives the shortest text that reads back as the same value of
  // this type, so the float 0.1 is written as "0.1". Passing a float through double first would
  // lose that.
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string out(buffer, error == std::errc{} ? end : buffer);
  for (char& c : out)
    if (c == 'e') c = 'E';
  return out;
}

// Reads exactly `count` decimal digits at `pos`.
int digits_at(std::string_view text, std::size_t& pos, std::size_t count) {
  int value = 0;
  for (std::size_t i = 0; i < count; ++i, ++pos) {
    if (pos >= text.size() || text[pos] < '0' || text[pos] > '9') throw ParseError("bad digits");
    value = value * 10 + (text[pos] - '0');
  }
  return value;
}

// Steps over one fixed character. Like digits_at, it moves the caller's position only past what it
// has accepted.
void expect(std::string_view text, std::size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) throw ParseError("bad separator");
  ++pos;
}

}  // namespace

DateTime utc_now() { return std::chrono::time_point_cast<Ticks>(std::chrono::system_clock::now()); }

std::string format_int(std::int64_t value) { return std::to_string(value); }
std::string format_float(float value) { return format_real(value); }
std::string format_double(double value) { return format_real(value); }
std::string_view format_bool(bool value) { return value ? "true" : "false"; }

std::string format_date_time(DateTime value) {
  using namespace std::chrono;
  // Rounding down, not toward zero, keeps the time of day non-negative before 1970: one tick
  // before the epoch belongs to 1969-12-31 and leaves 863999999999 ticks since midnight.
  const auto days = floor<std::chrono::days>(value);
  const year_month_day date{days};
  const auto since_midnight = value - days;
  const auto h = duration_cast<hours>(since_midnight);
  const auto m = duration_cast<minutes>(since_midnight - h);
  const auto s = duration_cast<seconds>(since_midnight - h - m);
  auto fraction = (since_midnight - h - m - s).count();  // in ticks, 0..9999999

  char buffer[48];
  // The year is padded to four digits because parse_date_time reads exactly four.
  int length =
      std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d", int(date.year()), unsigned(date.month()),
                    unsigned(date.day()), int(h.count()), int(m.count()), int(s.count()));
  std::string out(buffer, length);
  if (fraction != 0) {
    char digits[24];
    // Padding to seven digits keeps the place value before trailing zeros are cut: 50 ms is 500000
    // ticks, "0500000", and becomes "05". The fraction is not zero here, so a digit always
    // remains.
    std::snprintf(digits, sizeof digits, "%07lld", static_cast<long long>(fraction));
    std::string_view text(digits, 7);
    text = text.substr(0, text.find_last_not_of('0') + 1);
    out += '.';
    out += text;
  }
  out += 'Z';
  return out;
}

std::int32_t parse_int32(std::string_view text) { return parse_integer<std::int32_t>(text, "a whole number"); }
std::int64_t parse_int64(std::string_view text) { return parse_integer<std::int64_t>(text, "a whole number"); }
float parse_float(std::string_view text) { return parse_real<float>(text); }
double parse_double(std::string_view text) { return parse_real<double>(text); }

// The comparison is case-sensitive: "True" is refused.
bool parse_bool(std::string_view text) {
  const auto value = trimmed(text);
  if (value == "true" || value == "1") return true;
  if (value == "false" || value == "0") return false;
  throw ParseError(quoted(text) + " is not true or false");
}

DateTime parse_date_time(std::string_view original) {
  using namespace std::chrono;
  const auto text = trimmed(original);
  try {
    std::size_t pos = 0;
    const int y = digits_at(text, pos, 4);
    expect(text, pos, '-');
    const int mo = digits_at(text, pos, 2);
    expect(text, pos, '-');
    const int d = digits_at(text, pos, 2);
    const year_month_day date{year{y}, month{unsigned(mo)}, day{unsigned(d)}};
    // ok() knows month lengths and leap years, so 2023-02-29 stops here. Four digits cannot exceed
    // 9999, which leaves year 0000 as the only year to refuse.
    if (y < 1 || !date.ok()) throw ParseError("no such day");
    DateTime result = time_point_cast<Ticks>(sys_days{date});
    // A date alone means midnight UTC.
    if (pos == text.size()) return result;

    if (text[pos] != 'T' && text[pos] != ' ') throw ParseError("bad separator");
    ++pos;
    const int h = digits_at(text, pos, 2);
    expect(text, pos, ':');
    const int mi = digits_at(text, pos, 2);
    expect(text, pos, ':');
    const int s = digits_at(text, pos, 2);
    if (h > 23 || mi > 59 || s > 59) throw ParseError("no such time");
    result += hours{h} + minutes{mi} + seconds{s};
    if (pos < text.size() && text[pos] == '.') {
      ++pos;
      std::int64_t ticks = 0;
      int used = 0;
      const std::size_t start = pos;
      while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        // Digits past the seventh are read but dropped, so ".123456789" gives 1234567 ticks, cut
        // and not rounded.
        if (used < 7) {
          ticks = ticks * 10 + (text[pos] - '0');
          ++used;
        }
        ++pos;
      }
      if (pos == start) throw ParseError("empty fraction");
      // Scales a short fraction up to ticks: ".25" is read as 25 with two digits used, and five
      // more tenfold steps make it 2500000.
      for (; used < 7; ++used) ticks *= 10;
      result += Ticks{ticks};
    }
    if (pos == text.size()) return result;
    if (text[pos] == 'Z' && pos + 1 == text.size()) return result;
    if (text[pos] == '+' || text[pos] == '-') {
      // The sign is that of the offset, which is subtracted below: 10:00:00+03:30 becomes 06:30
      // UTC, and 10:00:00-03:30 becomes 13:30.
      const int sign = text[pos] == '+' ? 1 : -1;
      ++pos;
      const int oh = digits_at(text, pos, 2);
      expect(text, pos, ':');
      const int om = digits_at(text, pos, 2);
      if (pos != text.size() || oh > 14 || om > 59) throw ParseError("bad offset");
      // Local time minus its offset is UTC; it must still be a day the file can hold.
      result -= sign * (hours{oh} + minutes{om});
      // The shift can leave the range even when the written date was valid:
      // 0001-01-01T00:00:00+01:00 falls in year 0 and is refused.
      const year_month_day utc_day{floor<days>(result)};
      if (utc_day.year() < year{1} || utc_day.year() > year{9999}) throw ParseError("out of range");
      return result;
    }
    throw ParseError("trailing text");
  } catch (const ParseError&) {
    // The short reasons thrown above end here; callers see one message with the untrimmed input.
    throw ParseError(quoted(original) + " is not a date-time");
  }
}

}  // namespace tramzo::serialization
