#pragma once
// The XML-schema text forms of numbers, booleans and date-times, as the .NET XML serializer
// writes and reads them ("true", "1.5", "INF", "2026-03-01T08:30:00.25Z").
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace tramzo::serialization {

// Date-times keep the 100-nanosecond resolution of the session files written on phones.
using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
using DateTime = std::chrono::time_point<std::chrono::system_clock, Ticks>;

// The earliest date-time a file can hold, 0001-01-01T00:00:00Z: what a record holds
// before anything was stored in it.
inline constexpr DateTime kMinDateTime =
    std::chrono::time_point_cast<Ticks>(std::chrono::sys_days{std::chrono::year{1} / 1 / 1});

DateTime utc_now();

std::string format_int(std::int64_t value);
std::string format_float(float value);
std::string format_double(double value);
std::string_view format_bool(bool value);
// UTC with a trailing "Z" and as many fraction digits as needed (none when whole seconds).
std::string format_date_time(DateTime value);

// Each raises ParseError with a short reason when the text is not of that form.
// Surrounding XML white space is allowed.
std::int32_t parse_int32(std::string_view text);
std::int64_t parse_int64(std::string_view text);
float parse_float(std::string_view text);
double parse_double(std::string_view text);
bool parse_bool(std::string_view text);
// "YYYY-MM-DD" or "YYYY-MM-DDThh:mm:ss[.fraction][Z|±hh:mm]"; a space may stand for the "T".
// A time without an offset is taken as UTC.
DateTime parse_date_time(std::string_view text);

}  // namespace tramzo::serialization
