/*
 * Keeps typed key-value settings in a map in memory and mirrors them to a JSON file. Construction
 * fills the map through reload(), and the getters then answer from memory alone. A setter or an
 * effective delete edits the map and calls changed(), which runs save() to write the whole map out
 * again. Both directions share one format: an "entries" object whose members carry a type name and
 * a value, so a change to what save() writes needs its match in reload().
 */
#include "engine/core/preferences.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <limits>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/resources.h"

namespace engine {

using Json = nlohmann::json;

Preferences::Preferences(std::filesystem::path file) : file_(std::move(file)) { reload(); }

// Built on the first call, which also reads the file; later calls return the same object.
Preferences& Preferences::device() {
  static std::unique_ptr<Preferences> store =
      std::make_unique<Preferences>(persistent_data_path() / "preferences.json");
  return *store;
}

// Parses into a local map and publishes it only at the end, so one bad entry discards the whole
// file rather than leaving a partial set. No exception from reading or parsing gets past the
// catch.
void Preferences::reload() {
  values_.clear();
  std::error_code ec;
  // A missing file is the normal first run, so it leaves the store empty without a warning. A
  // failed existence check ends the same way.
  if (!std::filesystem::exists(file_, ec)) return;
  try {
    const Json doc = Json::parse(read_file_contents(file_));
    const Json& entries = doc.at("entries");
    if (!entries.is_object()) throw std::runtime_error("\"entries\" is not an object");
    std::map<std::string, Value, std::less<>> loaded;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
      const std::string type = it->at("type").get<std::string>();
      const Json& value = it->at("value");
      // JSON has no literal for NaN or infinity, so save() writes those as "nan", "inf" and
      // "-inf". Another text under type "float" counts as damage.
      if (type == "float" && value.is_string()) {  // not a finite number
        const std::string text = value.get<std::string>();
        if (text == "nan")
          loaded[it.key()] = std::numeric_limits<float>::quiet_NaN();
        else if (text == "inf")
          loaded[it.key()] = std::numeric_limits<float>::infinity();
        else if (text == "-inf")
          loaded[it.key()] = -std::numeric_limits<float>::infinity();
        else
          throw std::runtime_error("key '" + it.key() + "' holds no number");
      } else if (type == "float")
        loaded[it.key()] = value.get<float>();
      else if (type == "int")
        loaded[it.key()] = value.get<int>();
      else if (type == "string")
        loaded[it.key()] = value.get<std::string>();
      else
        throw std::runtime_error("key '" + it.key() + "' has unknown type '" + type + "'");
    }
    values_ = std::move(loaded);
  } catch (const std::exception& e) {
    Log::warning("preferences file " + file_.string() + " is damaged; starting empty (" + e.what() + ")");
    values_.clear();
  }
}

bool Preferences::save() const {
  Json entries = Json::object();
  for (const auto& [key, value] : values_) {
    if (const auto* f = std::get_if<float>(&value)) {
      // The library would write a non-finite number as null, which reload() could not read back as
      // a float; hence the texts.
      if (std::isfinite(*f))
        entries[key] = {{"type", "float"}, {"value", *f}};
      else
        entries[key] = {{"type", "float"}, {"value", std::isnan(*f) ? "nan" : (*f > 0 ? "inf" : "-inf")}};
    } else if (const auto* i = std::get_if<int>(&value))
      entries[key] = {{"type", "int"}, {"value", *i}};
    else
      entries[key] = {{"type", "string"}, {"value", std::get<std::string>(value)}};
  }
  const Json doc = {{"version", 1}, {"entries", entries}};
  std::error_code ec;
  // The error code is not checked here: if the folder cannot be made, opening the temporary file
  // fails below and reports it.
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
  std::filesystem::path temp = file_;
  // Appends to the whole name, giving "preferences.json.tmp" in the same folder, so the rename
  // below stays within one directory.
  temp += ".tmp";
  {
    // The inner scope closes the stream before the rename; the flush brings buffered write errors
    // out before the check.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << doc.dump(2) << '\n';
    out.flush();
    if (!out) {
      Log::error("cannot write preferences to " + temp.string());
      return false;
    }
  }
  std::filesystem::rename(temp, file_, ec);
  if (ec) {
    Log::error("cannot replace preferences file " + file_.string() + ": " + ec.message());
    return false;
  }
  return true;
}

// A failed save is logged but does not undo the change: memory keeps the new value, and the next
// successful save writes it with the rest.
void Preferences::changed() { save(); }

float Preferences::get_float(std::string_view key, float fallback) const {
  auto it = values_.find(key);
  // get_if yields null for another stored type and nothing is converted: get_float on a key stored
  // as int 3 returns the fallback, not 3.0.
  const auto* v = it == values_.end() ? nullptr : std::get_if<float>(&it->second);
  return v ? *v : fallback;
}

int Preferences::get_int(std::string_view key, int fallback) const {
  auto it = values_.find(key);
  const auto* v = it == values_.end() ? nullptr : std::get_if<int>(&it->second);
  return v ? *v : fallback;
}

std::string Preferences::get_string(std::string_view key, std::string fallback) const {
  auto it = values_.find(key);
  const auto* v = it == values_.end() ? nullptr : std::get_if<std::string>(&it->second);
  return v ? *v : fallback;
}

void Preferences::set_float(std::string_view key, float value) {
  // Replaces the type along with the value, so a key that held a string becomes a float here.
  values_.insert_or_assign(std::string(key), value);
  changed();
}

void Preferences::set_int(std::string_view key, int value) {
  values_.insert_or_assign(std::string(key), value);
  changed();
}

void Preferences::set_string(std::string_view key, std::string value) {
  values_.insert_or_assign(std::string(key), std::move(value));
  changed();
}

bool Preferences::has_key(std::string_view key) const { return values_.find(key) != values_.end(); }

void Preferences::delete_key(std::string_view key) {
  auto it = values_.find(key);
  // An absent key returns early and spares a rewrite of the file.
  if (it == values_.end()) return;
  values_.erase(it);
  changed();
}

void Preferences::delete_all() {
  values_.clear();
  // The file stays, rewritten with an empty "entries" object.
  changed();
}

}  // namespace engine
