/*
 * Checks that saved preferences survive being reopened from the same path, and that a file which
 * can't be understood counts as empty until the next change replaces it. Each test gets a path
 * with no file behind it from preferences_file, then opens one Preferences object after another
 * there, so what a later object reads must have come from disk.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <fstream>

#include "tests/engine_core/test_support.h"

namespace {

namespace fs = std::filesystem;

fs::path preferences_file(const std::string& name) {
  const fs::path file = engine_test::fresh_test_dir() / (name + ".json");
  // The damaged-file loop reuses one name, so contents from the previous round must not carry
  // over; remove just returns false when no file exists.
  fs::remove(file);
  return file;
}

TEST(Preferences, KeepsTypedValuesAcrossARestart) {
  const fs::path file = preferences_file("restart");
  {
    engine::Preferences prefs(file);
    EXPECT_FALSE(prefs.has_key("volume"));
    EXPECT_EQ(prefs.get_float("volume", 0.7f), 0.7f);
    prefs.set_float("volume", 0.25f);
    prefs.set_int("launches", 3);
    prefs.set_string("name", "علی");
    prefs.set_string("gone", "x");
    // JSON has no number for infinity, so it needs its own check on the way back.
    prefs.set_float("odd", std::numeric_limits<float>::infinity());
    prefs.delete_key("gone");
  }
  engine::Preferences again(file);
  EXPECT_EQ(again.get_float("volume"), 0.25f);
  EXPECT_EQ(again.get_int("launches"), 3);
  EXPECT_EQ(again.get_string("name"), "علی");
  EXPECT_TRUE(std::isinf(again.get_float("odd")));
  EXPECT_FALSE(again.has_key("gone"));
  EXPECT_EQ(again.get_int("volume", -1), -1);  // stored as a float, not an int
  again.delete_all();
  EXPECT_FALSE(engine::Preferences(file).has_key("launches"));
}

TEST(Preferences, ADamagedFileReadsAsEmptyAndIsReplacedOnTheNextChange) {
  const char* damaged[] = {
      "",
      "not json",
      R"({"version": 1, "entries": {"a": {"type": "int", "value": 1})",  // cut short
      R"({"version": 1, "entries": [1, 2]})",
      R"({"version": 1, "entries": {"a": {"type": "int", "value": "one"}}})",
      R"({"version": 1, "entries": {"a": {"type": "colour", "value": 1}}})",
      "[]",
  };
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    const fs::path file = preferences_file("damaged");
    // The temporary stream closes at the end of this statement, so the text is written out before
    // Preferences opens the file.
    std::ofstream(file) << text;
    engine::LogCapture log;
    engine::Preferences prefs(file);
    EXPECT_FALSE(prefs.has_key("a"));
    EXPECT_EQ(log.count(engine::LogLevel::Warning, "damaged"), 1);
    prefs.set_int("b", 2);
    EXPECT_EQ(engine::Preferences(file).get_int("b"), 2);
  }
}

}  // namespace
