#pragma once
// The folder tests write their files into: TRAMZO_TEST_TMP (set by CTest), else the system's.
#include <cstdlib>
#include <filesystem>

namespace test_support {

inline std::filesystem::path temp_dir() {
  const char* env = std::getenv("TRAMZO_TEST_TMP");
  std::filesystem::path dir = env ? env : std::filesystem::temp_directory_path();
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace test_support
