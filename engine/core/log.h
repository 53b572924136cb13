#pragma once
// The engine's log: five levels, a console printer, and subscribers that receive every entry
// with its message and a stack-trace text.

#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error, Exception };

std::string_view log_level_name(LogLevel level);

struct LogEntry {
  LogLevel level = LogLevel::Info;
  std::string message;
  // Where the entry came from: for errors and exceptions the calling context and native
  // frames; empty for debug, info and warning entries.
  std::string stack_trace;
};

class LogSubscriber {
 public:
  virtual ~LogSubscriber() = default;
  virtual void on_log(const LogEntry& entry) = 0;
};

class Log {
 public:
  static void debug(std::string_view message);
  static void info(std::string_view message);
  static void warning(std::string_view message);
  static void error(std::string_view message);
  // Logs a caught exception; `context` says what was running ("Spinner.update on Root/Arrow").
  static void exception(const std::exception& error, std::string_view context = {});
  static void exception(std::exception_ptr error, std::string_view context = {});
  static void write(LogLevel level, std::string_view message, std::string stack_trace = {});

  // Subscribers are called on the thread that logs, one entry at a time.
  static void subscribe(LogSubscriber* subscriber);
  static void unsubscribe(LogSubscriber* subscriber);

  // The console printer writes entries at or above this level to standard error.
  static void set_console_level(LogLevel level);
  static LogLevel console_level();
  static void set_console_enabled(bool enabled);
  static bool console_enabled();
};

// Native frames of the calling thread, one per line, skipping the innermost `skip` frames.
std::string capture_stack_trace(int skip = 1);

// Collects every entry logged while it lives (tests read them back); optionally keeps the
// console quiet meanwhile.
class LogCapture : public LogSubscriber {
 public:
  explicit LogCapture(bool mute_console = true);
  ~LogCapture() override;
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  void on_log(const LogEntry& entry) override;
  std::vector<LogEntry> entries() const;
  // Number of entries at `level` whose message contains `text` (all entries at the level
  // when `text` is empty).
  int count(LogLevel level, std::string_view text = {}) const;
  bool contains(std::string_view text) const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<LogEntry> entries_;
  bool muted_ = false;
  bool console_was_enabled_ = true;
};

}  // namespace engine
