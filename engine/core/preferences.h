#pragma once
// The per-device preference store: float, int and string values by key, kept in a JSON file
// and written through on every change (replacing the file whole, so a crash mid-write never
// leaves half a file). A missing or damaged file reads as an empty store.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class Preferences {
 public:
  explicit Preferences(std::filesystem::path file);
  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

  // The device's store, in the persistent data folder ("preferences.json").
  static Preferences& device();

  // A key read as another type than it was stored with gives the fallback.
  float get_float(std::string_view key, float fallback = 0.0f) const;
  int get_int(std::string_view key, int fallback = 0) const;
  std::string get_string(std::string_view key, std::string fallback = {}) const;

  void set_float(std::string_view key, float value);
  void set_int(std::string_view key, int value);
  void set_string(std::string_view key, std::string value);

  bool has_key(std::string_view key) const;
  void delete_key(std::string_view key);
  void delete_all();

  // Writes the file now; returns false (and logs) when it cannot.
  bool save() const;
  // Reads the file again, dropping what is in memory.
  void reload();
  const std::filesystem::path& file() const { return file_; }

 private:
  using Value = std::variant<float, int, std::string>;
  void changed();

  std::filesystem::path file_;
  std::map<std::string, Value, std::less<>> values_;
};

}  // namespace engine
