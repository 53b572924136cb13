#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/core.h"
#include "engine/core/log.h"
#include "engine/ui/text.h"

// The testers' on-screen error log: each distinct error or exception once, with its repeat
// count.
class ExceptionLogger : public engine::Component, public engine::LogSubscriber {
 public:
  static constexpr std::string_view RepeatPattern = "**(+{0})** {1} ({2})\n{3}\n\n";

  // Where the entries are written; the log is off without it.
  engine::ui::Text* exceptionOutput = nullptr;
  // Message text + stack trace → how often it came.
  std::map<std::string, std::int32_t> errorCountDict;

  void awake() override;
  void update() override;
  void on_destroy() override;
  // Any thread may log; entries wait for the main thread's next frame.
  void on_log(const engine::LogEntry& entry) override;

  static void reflect(engine::Reflection<ExceptionLogger>& r);

 private:
  struct Entry {
    std::string key;
    std::string text;
  };
  void Show(const engine::LogEntry& entry);

  std::mutex arrivingMutex_;
  std::vector<engine::LogEntry> arriving_;
  std::string initialText_;
  std::vector<Entry> entries_;
  bool subscribed_ = false;
};
