#include "engine/core/log.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace engine {
namespace {

struct LogState {
  std::recursive_mutex mutex;
  std::vector<LogSubscriber*> subscribers;
  LogLevel console_level = LogLevel::Info;
  bool console_enabled = true;
  int depth = 0;  // a subscriber that logs is not fed its own entry again
};

LogState& state() {
  static LogState s;
  return s;
}

std::string demangle_frame(const char* symbol) {
  // glibc prints "binary(mangled+0x1f) [0xaddr]".
  std::string text = symbol;
  const auto open = text.find('(');
  const auto plus = text.find('+', open == std::string::npos ? 0 : open);
  if (open == std::string::npos || plus == std::string::npos || plus <= open + 1) return text;
  const std::string mangled = text.substr(open + 1, plus - open - 1);
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status),
                                              std::free);
  if (status != 0 || !name) return text;
  return text.substr(0, open + 1) + name.get() + text.substr(plus);
}

}  // namespace

std::string_view log_level_name(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
    case LogLevel::Exception:
      return "exception";
  }
  return "?";
}

std::string capture_stack_trace(int skip) {
  void* frames[48];
  const int count = backtrace(frames, 48);
  std::unique_ptr<char*, void (*)(void*)> symbols(backtrace_symbols(frames, count), std::free);
  std::string out;
  for (int i = std::max(skip, 0); i < count; ++i) {
    out += "  at ";
    out += symbols ? demangle_frame(symbols.get()[i]) : std::string("?");
    out += '\n';
  }
  return out;
}

void Log::write(LogLevel level, std::string_view message, std::string stack_trace) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  LogEntry entry{level, std::string(message), std::move(stack_trace)};
  if (s.console_enabled && level >= s.console_level) {
    std::fprintf(stderr, "[%s] %s\n", std::string(log_level_name(level)).c_str(), entry.message.c_str());
    if (level >= LogLevel::Exception && !entry.stack_trace.empty())
      std::fprintf(stderr, "%s", entry.stack_trace.c_str());
  }
  if (s.depth > 0) return;
  ++s.depth;
  const auto subscribers = s.subscribers;  // a subscriber may unsubscribe itself
  for (auto* subscriber : subscribers) {
    try {
      subscriber->on_log(entry);
    } catch (...) {
      std::fprintf(stderr, "[error] a log subscriber threw while handling: %s\n", entry.message.c_str());
    }
  }
  --s.depth;
}

void Log::debug(std::string_view message) { write(LogLevel::Debug, message); }
void Log::info(std::string_view message) { write(LogLevel::Info, message); }
void Log::warning(std::string_view message) { write(LogLevel::Warning, message); }
void Log::error(std::string_view message) { write(LogLevel::Error, message, capture_stack_trace(2)); }

void Log::exception(const std::exception& error, std::string_view context) {
  std::string trace;
  if (!context.empty()) trace = "  in " + std::string(context) + "\n";
  trace += capture_stack_trace(2);
  write(LogLevel::Exception, error.what(), std::move(trace));
}

void Log::exception(std::exception_ptr error, std::string_view context) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    exception(e, context);
  } catch (...) {
    std::string trace;
    if (!context.empty()) trace = "  in " + std::string(context) + "\n";
    write(LogLevel::Exception, "unknown exception", trace + capture_stack_trace(2));
  }
}

void Log::subscribe(LogSubscriber* subscriber) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (std::find(s.subscribers.begin(), s.subscribers.end(), subscriber) == s.subscribers.end())
    s.subscribers.push_back(subscriber);
}

void Log::unsubscribe(LogSubscriber* subscriber) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  std::erase(s.subscribers, subscriber);
}

void Log::set_console_level(LogLevel level) {
  std::lock_guard lock(state().mutex);
  state().console_level = level;
}
LogLevel Log::console_level() {
  std::lock_guard lock(state().mutex);
  return state().console_level;
}
void Log::set_console_enabled(bool enabled) {
  std::lock_guard lock(state().mutex);
  state().console_enabled = enabled;
}
bool Log::console_enabled() {
  std::lock_guard lock(state().mutex);
  return state().console_enabled;
}

LogCapture::LogCapture(bool mute_console) : muted_(mute_console) {
  console_was_enabled_ = Log::console_enabled();
  if (muted_) Log::set_console_enabled(false);
  Log::subscribe(this);
}

LogCapture::~LogCapture() {
  Log::unsubscribe(this);
  if (muted_) Log::set_console_enabled(console_was_enabled_);
}

void LogCapture::on_log(const LogEntry& entry) {
  std::lock_guard lock(mutex_);
  entries_.push_back(entry);
}

std::vector<LogEntry> LogCapture::entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

int LogCapture::count(LogLevel level, std::string_view text) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) {
    return e.level == level && (text.empty() || e.message.find(text) != std::string::npos);
  }));
}

bool LogCapture::contains(std::string_view text) const {
  std::lock_guard lock(mutex_);
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const LogEntry& e) { return e.message.find(text) != std::string::npos; });
}

void LogCapture::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

}  // namespace engine
