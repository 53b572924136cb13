/*
 * Collects logged errors and exceptions and writes them into a text on screen. on_log() may run on
 * any thread, so it just queues the entry under a mutex; update() takes the queue over, merges
 * repeats through Show() and rebuilds the whole text. Entries keep the order in which they first
 * came.
 */
#include "app/services/ExceptionLogger.h"

#include <algorithm>
#include <string_view>

#include "engine/ui/screen.h"

namespace {

// `pattern` with each "{i}" replaced by values[i]; the values themselves are not searched.
std::string fill(std::string_view pattern, const std::vector<std::string>& values) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // Needs a full "{i}" with one digit that has a value: given four values "{3}" is replaced,
    // while "{7}" is copied as it stands.
    if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' && pattern[i + 1] >= '0' &&
        static_cast<std::size_t>(pattern[i + 1] - '0') < values.size()) {
      out += values[pattern[i + 1] - '0'];
      i += 2;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

// The repeat line: {0} and {2} the count so far, {1} the message, {3} the stack trace.
std::string repeat_entry(const engine::LogEntry& entry, std::int32_t count) {
  const std::string times = std::to_string(count);
  return fill(ExceptionLogger::RepeatPattern, {times, entry.message, times, entry.stack_trace});
}

}  // namespace

void ExceptionLogger::awake() {
  // Kept so that each rebuild in update() starts with the text the widget had at first.
  if (exceptionOutput) initialText_ = exceptionOutput->text();
  engine::Log::subscribe(this);
  subscribed_ = true;
}

void ExceptionLogger::on_destroy() {
  if (subscribed_) engine::Log::unsubscribe(this);
  subscribed_ = false;
}

void ExceptionLogger::on_log(const engine::LogEntry& entry) {
  if (entry.level != engine::LogLevel::Error && entry.level != engine::LogLevel::Exception) return;
  std::lock_guard lock(arrivingMutex_);
  arriving_.push_back(entry);
}

void ExceptionLogger::update() {
  std::vector<engine::LogEntry> arrived;
  {
    std::lock_guard lock(arrivingMutex_);
    // The swap empties the queue and lets the lock go before any widget work, so threads that log
    // do not wait for the layout.
    arrived.swap(arriving_);
  }
  // Without an output the entries taken above are dropped, which keeps the queue from growing.
  if (arrived.empty() || !exceptionOutput) return;
  for (const auto& entry : arrived) Show(entry);
  std::string text = initialText_;
  for (const auto& shown : entries_) text += shown.text;
  exceptionOutput->set_text(std::move(text));
  if (auto* screen = engine::ui::Screen::current()) screen->layout();
}

void ExceptionLogger::Show(const engine::LogEntry& entry) {
  // The same message from another stack trace is a separate entry.
  std::string key = entry.message + entry.stack_trace;
  auto& count = errorCountDict[key];
  auto shown = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; });
  if (shown == entries_.end()) {
    count = 1;
    entries_.push_back({std::move(key), entry.message + "\n" + entry.stack_trace + "\n\n"});
    return;
  }
  // Uses the count before raising it, so it tells the repeats: the second arrival shows +1 and
  // leaves the count at 2, the third shows +2.
  shown->text = repeat_entry(entry, count);
  ++count;
}

void ExceptionLogger::reflect(engine::Reflection<ExceptionLogger>& r) {
  r.field("exceptionOutput", &ExceptionLogger::exceptionOutput);
}
