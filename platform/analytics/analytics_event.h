#pragma once
// One thing the emulated analytics services were told, and where such records go.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace platform::analytics {

using FieldValue = std::variant<std::string, std::int64_t, double, bool>;

struct AnalyticsRecord {
  std::int64_t time_us = 0;  // wall clock, UTC
  std::string service;       // "game", "attribution", "revenue", "recording"
  std::string kind;          // "design", "resource", "rejected", …
  std::vector<std::pair<std::string, FieldValue>> fields;

  const FieldValue* find(std::string_view key) const;
  // The field as text (numbers and booleans in their JSON form); nullopt when absent.
  std::optional<std::string> text(std::string_view key) const;
  // One JSON object on one line.
  std::string to_json_line() const;
};

class AnalyticsSink {
 public:
  virtual ~AnalyticsSink() = default;
  virtual void write(const AnalyticsRecord& record) = 0;
};

// Keeps every record; for tests that read back what the game told the services.
class MemorySink final : public AnalyticsSink {
 public:
  void write(const AnalyticsRecord& record) override { records_.push_back(record); }
  const std::vector<AnalyticsRecord>& records() const { return records_; }
  // Records of one service and kind, in order.
  std::vector<AnalyticsRecord> of(std::string_view service, std::string_view kind) const;
  void clear() { records_.clear(); }

 private:
  std::vector<AnalyticsRecord> records_;
};

// Appends one JSON line per record to a file, flushed at once so a crash loses nothing told.
class JsonLinesSink final : public AnalyticsSink {
 public:
  // Creates the folder; raises std::system_error when the file cannot be opened.
  explicit JsonLinesSink(std::filesystem::path file);
  void write(const AnalyticsRecord& record) override;
  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
  std::ofstream out_;
};

// A file name of its own for each run: "analytics-YYYYMMDD-HHMMSS-PID.jsonl" under `folder`.
std::filesystem::path run_log_path(const std::filesystem::path& folder, std::int64_t utc_now_us);

}  // namespace platform::analytics
