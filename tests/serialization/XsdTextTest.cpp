/*
 * Checks the conversion between XML Schema text and numbers, booleans and date-times. Each test
 * runs a table or a few single values through the parse functions, and for real numbers and
 * date-times through the matching format functions as well. Space around a value is accepted,
 * while text that does not fit the type must throw ParseError and never give a partial value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/serialization/ParseError.h"
#include "platform/serialization/XsdText.h"

namespace tramzo::serialization {
namespace {

TEST(XsdText, WholeNumbers) {
  struct Case {
    const char* text;
    std::int32_t value;
  } cases[] = {{"0", 0}, {"42", 42}, {" -17\n", -17}, {"+5", 5}, {"2147483647", 2147483647},
               {"-2147483648", std::numeric_limits<std::int32_t>::min()}};
  for (const auto& c : cases) EXPECT_EQ(parseInt32(c.text), c.value) << c.text;
  // The limits are exact: 2147483648 is one more than the largest value accepted above.
  for (const char* bad : {"", " ", "1.5", "12abc", "0x10", "2147483648", "--1", "+"})
    EXPECT_THROW(parseInt32(bad), ParseError) << bad;
}

TEST(XsdText, RealNumbersRoundTripInTheirShortestForm) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {{0.f, "0"}, {1.5f, "1.5"}, {0.1f, "0.1"}, {-2.25f, "-2.25"}, {1e20f, "1E+20"},
               {std::numeric_limits<float>::infinity(), "INF"}, {-std::numeric_limits<float>::infinity(), "-INF"}};
  for (const auto& c : cases) {
    EXPECT_EQ(formatFloat(c.value), c.text);
    EXPECT_EQ(parseFloat(c.text), c.value) << c.text;
  }
  // NaN is not equal to itself, so it cannot go in the table and is tested with isnan.
  EXPECT_TRUE(std::isnan(parseFloat(formatFloat(std::nanf("")))));
  // In double this sum is not quite 0.3, so the text must carry enough digits to bring back the
  // same value.
  EXPECT_EQ(parseDouble(formatDouble(0.1 + 0.2)), 0.1 + 0.2);
  EXPECT_EQ(parseFloat("1e-50"), 0.f);  // below float range: rounds to zero, as the schema says
  EXPECT_EQ(parseDouble(" 2.5E3 "), 2500.0);
  for (const char* bad : {"", "abc", "1,5", "0x1p3", "infinity", "nan", "1.5f"})
    EXPECT_THROW(parseFloat(bad), ParseError) << bad;
}

TEST(XsdText, Booleans) {
  EXPECT_TRUE(parseBool("true"));
  EXPECT_TRUE(parseBool("1"));
  EXPECT_FALSE(parseBool(" false "));
  EXPECT_FALSE(parseBool("0"));
  EXPECT_THROW(parseBool("True"), ParseError);
  EXPECT_THROW(parseBool("yes"), ParseError);
}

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
  // Offsets are taken off to reach UTC: 22:00:15+03:30 is 18:30:15. A tick is a ten-millionth of a
  // second, so .5 is 5000000 ticks, and digits past the seventh are cut, not rounded: .123456789
  // gives 1234567.
  for (const auto& c : cases) EXPECT_EQ(parseDateTime(c.text), c.value) << c.text;
  // The last two are well formed but leave the years 1 to 9999 once converted to UTC.
  for (const char* bad : {"", "2026-13-01", "2026-02-30T00:00:00", "2026-12-22T24:00:00", "2026-12-22T18:30",
                          "2026-12-22T18:30:15.Z", "2026-12-22T18:30:15+0330", "22/12/2026", "2026-12-22Tx",
                          "0001-01-01T00:00:00+01:00", "9999-12-31T23:00:00-02:00"})
    EXPECT_THROW(parseDateTime(bad), ParseError) << bad;
}

TEST(XsdText, DateTimesAreWrittenAsUtcWithoutTrailingZeros) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"2026-12-22T18:30:15Z", "2026-12-22T18:30:15Z"},
               {"2026-12-22T18:30:15.1234567Z", "2026-12-22T18:30:15.1234567Z"},
               {"2026-12-22T18:30:15.5000000Z", "2026-12-22T18:30:15.5Z"},
               {"2027-01-01T01:00:00+03:30", "2026-12-31T21:30:00Z"},
               {"1999-03-07", "1999-03-07T00:00:00Z"}};
  // The offset can change the date: 01:00 at +03:30 on 1 January is 21:30 the day before.
  for (const auto& c : cases) EXPECT_EQ(formatDateTime(parseDateTime(c.in)), c.out) << c.in;
}

}  // namespace
}  // namespace tramzo::serialization
