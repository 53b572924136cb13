/*
 * Fixes which texts the parsers accept and what the formatters write for whole numbers, reals,
 * booleans and date-times. Good texts are compared with exact values, and malformed ones must
 * raise ParseError instead of giving a partial result. Reals and date-times also go through their
 * formatter, which ties the two directions together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/serialization/parse_error.h"
#include "platform/serialization/xsd_text.h"

namespace tramzo::serialization {
namespace {

TEST(XsdText, WholeNumbers) {
  struct Case {
    const char* text;
    std::int32_t value;
  } cases[] = {{"0", 0}, {"42", 42}, {" -17\n", -17}, {"+5", 5}, {"2147483647", 2147483647},
               {"-2147483648", std::numeric_limits<std::int32_t>::min()}};
  for (const auto& c : cases) EXPECT_EQ(parse_int32(c.text), c.value) << c.text;
  // 2147483648 is one past the largest value and must raise, not wrap to a negative number; "+"
  // has a sign but no digits.
  for (const char* bad : {"", " ", "1.5", "12abc", "0x10", "2147483648", "--1", "+"})
    EXPECT_THROW(parse_int32(bad), ParseError) << bad;
}

TEST(XsdText, RealNumbersRoundTripInTheirShortestForm) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {{0.f, "0"}, {1.5f, "1.5"}, {0.1f, "0.1"}, {-2.25f, "-2.25"}, {1e20f, "1E+20"},
               {std::numeric_limits<float>::infinity(), "INF"}, {-std::numeric_limits<float>::infinity(), "-INF"}};
  for (const auto& c : cases) {
    EXPECT_EQ(format_float(c.value), c.text);
    EXPECT_EQ(parse_float(c.text), c.value) << c.text;
  }
  // NaN compares unequal even to itself, so it can't be a row in the table above.
  EXPECT_TRUE(std::isnan(parse_float(format_float(std::nanf("")))));
  // The sum is 0.30000000000000004 as a double, so a formatter that wrote fewer digits would read
  // back as a different value.
  EXPECT_EQ(parse_double(format_double(0.1 + 0.2)), 0.1 + 0.2);
  EXPECT_EQ(parse_float("1e-50"), 0.f);  // below float range: rounds to zero, as the schema says
  EXPECT_EQ(parse_double(" 2.5E3 "), 2500.0);
  // C's strtof would take "0x1p3", "infinity" and "nan", but the schema's spellings are INF and
  // NaN, and it has no hexadecimal form.
  for (const char* bad : {"", "abc", "1,5", "0x1p3", "infinity", "nan", "1.5f"})
    EXPECT_THROW(parse_float(bad), ParseError) << bad;
}

TEST(XsdText, Booleans) {
  EXPECT_TRUE(parse_bool("true"));
  EXPECT_TRUE(parse_bool("1"));
  EXPECT_FALSE(parse_bool(" false "));
  EXPECT_FALSE(parse_bool("0"));
  EXPECT_THROW(parse_bool("True"), ParseError);
  EXPECT_THROW(parse_bool("yes"), ParseError);
}

// A tick is 100 nanoseconds, so ".5" is 5,000,000 ticks. Digits past the seventh are cut, not
// rounded: .123456789 gives 1,234,567 ticks. An offset is subtracted to reach UTC, as in
// 22:00:15+03:30 giving 18:30:15, and text without a zone is taken as UTC already.
TEST(XsdText, DateTimesReadInEveryFormThePhoneWrote) {
  using namespace std::chrono;
  const auto base = sys_days{2026y / December / 22} + 18h + 30min + 15s;
  struct Case {
    const char* text;
    DateTime value;
  } cases[] = {
      {"2026-12-22T18:30:15Z", time_point_cast<Ticks>(base)},
      {"2026-12-22T18:30:15", time_point_cast<Ticks>(base)},
      {"2026-12-22T18:30:15.1234567Z", time_point_cast<Ticks>(base) + Ticks{1234567}},
      {"2026-12-22T18:30:15.5Z", time_point_cast<Ticks>(base) + Ticks{5000000}},
      {"2026-12-22T18:30:15.123456789Z", time_point_cast<Ticks>(base) + Ticks{1234567}},
      {"2026-12-22T22:00:15+03:30", time_point_cast<Ticks>(base)},
      {"2026-12-22T14:30:15-04:00", time_point_cast<Ticks>(base)},
      {"2026-12-22 18:30:15", time_point_cast<Ticks>(base)},
      {"2026-12-22", time_point_cast<Ticks>(sys_days{2026y / December / 22})},
      {"0001-01-01T00:00:00", time_point_cast<Ticks>(sys_days{year{1} / January / 1})},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_date_time(c.text), c.value) << c.text;
  // The last two are well formed but leave the supported years once moved to UTC: the first lands
  // at 23:00 on the day before year 1, the second at 01:00 in year 10000.
  for (const char* bad : {"", "2026-13-01", "2026-02-30T00:00:00", "2026-12-22T24:00:00", "2026-12-22T18:30",
                          "2026-12-22T18:30:15.Z", "2026-12-22T18:30:15+0330", "22/12/2026", "2026-12-22Tx",
                          "0001-01-01T00:00:00+01:00", "9999-12-31T23:00:00-02:00"})
    EXPECT_THROW(parse_date_time(bad), ParseError) << bad;
}

// The +03:30 row crosses a year: 01:00 on 1 January less three and a half hours is 21:30 on 31
// December. Fractions lose trailing zeros, and a zero fraction loses its point as well.
TEST(XsdText, DateTimesAreWrittenAsUtcWithoutTrailingZeros) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"2026-12-22T18:30:15Z", "2026-12-22T18:30:15Z"},
               {"2026-12-22T18:30:15.1234567Z", "2026-12-22T18:30:15.1234567Z"},
               {"2026-12-22T18:30:15.5000000Z", "2026-12-22T18:30:15.5Z"},
               {"2027-01-01T01:00:00+03:30", "2026-12-31T21:30:00Z"},
               {"1999-03-07", "1999-03-07T00:00:00Z"}};
  for (const auto& c : cases) EXPECT_EQ(format_date_time(parse_date_time(c.in)), c.out) << c.in;
}

}  // namespace
}  // namespace tramzo::serialization
