#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace tramzo::testing {

// An empty folder for the running test under the build's test-tmp folder.
inline std::filesystem::path freshTestFolder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const char* root = std::getenv("TRAMZO_TEST_TMP");
  auto folder = std::filesystem::path(root ? root : std::filesystem::temp_directory_path().string()) /
                "backend" / (std::string(info->test_suite_name()) + "." + info->name());
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace tramzo::testing
