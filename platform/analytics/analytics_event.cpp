/*
 * Turns analytics records into JSON lines and stores them in memory or in a log file named for the
 * run. A record is a time, a service and a kind, followed by named fields in the order they were
 * added. JsonLinesSink opens its file once and appends each record as to_json_line() gives it.
 */
#include "platform/analytics/analytics_event.h"

#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <nlohmann/json.hpp>
#include <system_error>

namespace platform::analytics {

namespace {

nlohmann::json to_json(const FieldValue& value) {
  return std::visit([](const auto& v) { return nlohmann::json(v); }, value);
}

}  // namespace

// The first field of that name wins. The pointer is good only until `fields` changes.
const FieldValue* AnalyticsRecord::find(std::string_view key) const {
  for (const auto& [name, value] : fields) {
    if (name == key) return &value;
  }
  return nullptr;
}

std::optional<std::string> AnalyticsRecord::text(std::string_view key) const {
  const FieldValue* value = find(key);
  if (!value) return std::nullopt;
  // Text is returned as it is, since dump() would put quotes around it; the number 5 gives "5" and
  // true gives "true".
  if (const auto* s = std::get_if<std::string>(value)) return *s;
  return to_json(*value).dump();
}

std::string AnalyticsRecord::to_json_line() const {
  // Ordered, so the fixed members come first and the fields keep their order.
  nlohmann::ordered_json line;
  line["time_us"] = time_us;
  line["service"] = service;
  line["kind"] = kind;
  // A field named like an earlier member overwrites its value.
  for (const auto& [name, value] : fields) line[name] = to_json(value);
  // Replacement instead of an exception: a stray byte in a name must not lose the record.
  return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::vector<AnalyticsRecord> MemorySink::of(std::string_view service, std::string_view kind) const {
  std::vector<AnalyticsRecord> found;
  for (const auto& record : records_) {
    if (record.service == service && record.kind == kind) found.push_back(record);
  }
  return found;
}

JsonLinesSink::JsonLinesSink(std::filesystem::path file) : file_(std::move(file)) {
  // A bare file name has no folder to create.
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path());
  out_.open(file_, std::ios::app | std::ios::binary);
  if (!out_) {
    throw std::system_error(errno, std::generic_category(), "cannot open the analytics log " + file_.string());
  }
}

void JsonLinesSink::write(const AnalyticsRecord& record) {
  out_ << record.to_json_line() << '\n';
  out_.flush();
}

std::filesystem::path run_log_path(const std::filesystem::path& folder, std::int64_t utc_now_us) {
  const std::time_t seconds = static_cast<std::time_t>(utc_now_us / 1'000'000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
  // The process id keeps apart runs started within the same second.
  return folder / ("analytics-" + std::string(stamp) + "-" + std::to_string(::getpid()) + ".jsonl");
}

}  // namespace platform::analytics
