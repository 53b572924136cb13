/*
 * Log calls from any thread end in one write function, which holds a process-wide lock while it
 * prints the entry to the console and then hands it to the subscribers. Errors and exceptions
 * first walk the native stack and turn return addresses into lines of text. The console settings
 * and the subscriber list sit in one shared state guarded by that lock. LogCapture is itself a
 * subscriber; it stores entries under a mutex of its own, so they can be read back while other
 * threads log.
 */
#include "engine/core/log.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <unwind.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#ifdef __ANDROID__
#include <android/log.h>
#endif

namespace engine {
namespace {

struct LogState {
  // Recursive, because a subscriber may log, subscribe or unsubscribe from inside on_log() while
  // write() already holds the lock on the same thread.
  std::recursive_mutex mutex;
  std::vector<LogSubscriber*> subscribers;
  LogLevel console_level = LogLevel::Info;
  bool console_enabled = true;
  int depth = 0;  // a subscriber that logs is not fed its own entry again
};

LogState& state() {
  // Built on first use, so logging already works from the static initialisers of other source
  // files.
  static LogState s;
  return s;
}

// Return addresses of the calling thread, innermost first (this function's own frame first).
// The unwinder is in every C++ runtime; backtrace() is glibc's, and bionic's only from Android 13.
[[gnu::noinline]] int collect_frames(void** frames, int capacity) {
  struct Walk {
    void** frames;
    int capacity;
    int count;
  } walk{frames, capacity, 0};
  _Unwind_Backtrace(
      [](_Unwind_Context* context, void* arg) -> _Unwind_Reason_Code {
        auto* w = static_cast<Walk*>(arg);
        // A full buffer ends the walk, so a stack deeper than the capacity loses its outermost
        // frames.
        if (w->count >= w->capacity) return _URC_END_OF_STACK;
        if (const _Unwind_Ptr pc = _Unwind_GetIP(context)) w->frames[w->count++] = reinterpret_cast<void*>(pc);
        return _URC_NO_REASON;
      },
      &walk);
  return walk.count;
}

// "binary(symbol+0x1f) [0xaddr]" with the symbol demangled, or "binary(+0x1f) [0xaddr]" for a
// function the dynamic symbol table does not name.
std::string describe_frame(void* frame) {
  char tail[64];
  std::snprintf(tail, sizeof tail, " [%p]", frame);
  Dl_info info{};
  // dladdr() fails for an address outside every loaded binary; the line is then just "? [0x...]".
  if (!dladdr(frame, &info) || !info.dli_fname) return std::string("?") + tail;
  const auto at = reinterpret_cast<std::uintptr_t>(frame);
  // The offset counts from the symbol when there is one, otherwise from the binary's load address.
  // Frame 0x5010 in a symbol at 0x5000 gives "+0x10"; with no symbol and a base of 0x1000 it gives
  // "+0x4010".
  const bool named = info.dli_sname && info.dli_saddr;
  char offset[32];
  std::snprintf(
      offset, sizeof offset, "+0x%zx)",
      static_cast<std::size_t>(at - reinterpret_cast<std::uintptr_t>(named ? info.dli_saddr : info.dli_fbase)));
  std::string name;
  if (named) {
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter. A name it
    // rejects is printed as it stands.
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status),
                                                    std::free);
    name = status == 0 && readable ? readable.get() : info.dli_sname;
  }
  return std::string(info.dli_fname) + "(" + name + offset + tail;
}

// The console: standard error, or on the phone (where standard error goes nowhere) logcat.
void print_to_console(LogLevel level, const LogEntry& entry) {
  // Only exceptions print their trace here; the trace of an error reaches the subscribers alone.
  const bool traced = level >= LogLevel::Exception && !entry.stack_trace.empty();
#ifdef __ANDROID__
  // Indexed by the numeric value of LogLevel, so the order must follow the enum and a new level
  // needs its own element.
  constexpr int kPriority[] = {ANDROID_LOG_DEBUG, ANDROID_LOG_INFO, ANDROID_LOG_WARN, ANDROID_LOG_ERROR,
                               ANDROID_LOG_ERROR};
  const std::string text = traced ? entry.message + "\n" + entry.stack_trace : entry.message;
  __android_log_write(kPriority[static_cast<int>(level)], "tramzo", text.c_str());
#else
  std::fprintf(stderr, "[%s] %s\n", std::string(log_level_name(level)).c_str(), entry.message.c_str());
  if (traced) std::fprintf(stderr, "%s", entry.stack_trace.c_str());
#endif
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

// With skip 2, as Log::error passes, the loop starts at frame 3: past collect_frames, this
// function and Log::error, at the code that logged. The buffer of 49 then leaves at most 46 lines.
std::string capture_stack_trace(int skip) {
  void* frames[49];
  const int count = collect_frames(frames, 49);
  std::string out;
  // Frame 0 is collect_frames itself; `skip` counts from this function's frame.
  for (int i = std::max(skip, 0) + 1; i < count; ++i) {
    out += "  at ";
    out += describe_frame(frames[i]);
    out += '\n';
  }
  return out;
}

// The lock is held through printing and delivery, so entries from different threads do not mix,
// but a slow subscriber holds up every other thread that logs.
void Log::write(LogLevel level, std::string_view message, std::string stack_trace) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  LogEntry entry{level, std::string(message), std::move(stack_trace)};
  if (s.console_enabled && level >= s.console_level) print_to_console(level, entry);
  // An entry logged from inside on_log() has reached the console by now but goes to no subscriber,
  // which stops endless recursion.
  if (s.depth > 0) return;
  ++s.depth;
  const auto subscribers = s.subscribers;  // a subscriber may unsubscribe itself
  for (auto* subscriber : subscribers) {
    // An exception must not leave the loop: it would skip the remaining subscribers and the
    // decrement of depth, and later entries would then reach no subscriber.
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

// The frames are those of the place that logs the exception, not of the place that threw it; the
// context line goes above them.
void Log::exception(const std::exception& error, std::string_view context) {
  std::string trace;
  if (!context.empty()) trace = "  in " + std::string(context) + "\n";
  trace += capture_stack_trace(2);
  write(LogLevel::Exception, error.what(), std::move(trace));
}

// Rethrowing is how the stored exception's type is found. A null pointer logs nothing.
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

// Subscribing twice has no further effect. The pointer is not owned, so the subscriber must
// unsubscribe before it dies.
void Log::subscribe(LogSubscriber* subscriber) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (std::find(s.subscribers.begin(), s.subscribers.end(), subscriber) == s.subscribers.end())
    s.subscribers.push_back(subscriber);
}

// Called from another thread, this waits for a delivery in progress to finish. An unknown pointer
// is ignored.
void Log::unsubscribe(LogSubscriber* subscriber) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  std::erase(s.subscribers, subscriber);
}

// Filters the console alone; subscribers still receive entries below this level.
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
  // Read before muting, or the destructor would restore the muted state.
  console_was_enabled_ = Log::console_enabled();
  if (muted_) Log::set_console_enabled(false);
  Log::subscribe(this);
}

LogCapture::~LogCapture() {
  // Comes first, while the mutex and the entry list still exist for a delivery from another
  // thread.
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

// Matches the level exactly, so counting warnings leaves out errors.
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
