#pragma once
// The process-wide state of the library and the lines it writes.

#include <array>
#include <cstdarg>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>

#include "debug_profile.h"
#include "log_file.h"

namespace zdb {

// The kind of the last line written: blank lines between groups depend on it.
enum class LineKind { none, trace, entry, exit };

// Levels of the entry stack; deeper entries are counted but not named.
inline constexpr int kEntryLevels = 40;
// Indentation stops growing here, so the stamp and indentation always fit
// one write to the log file.
inline constexpr int kMaxIndentLevels = 80;
// The log level before logging is started.
inline constexpr int kInitialLevel = 3;

class Tracer {
 public:
  explicit Tracer(DebugProfile profile) : profile_(std::move(profile)) {}

  // ---- Settings
  DWORD load_profile();
  UINT route();
  UINT set_route(UINT route);
  DWORD flags();
  DWORD set_flags(DWORD flags);
  void set_file_name(const char* name);
  void start_logging(const char* name);
  void stop_logging();
  DebugProfile profile();
  // Sets the log file name and opens that file at once: at its end, or with
  // `anew` created empty. The next lines go to it.
  void open_log(const char* name, bool anew);
  int level();

  // ---- Output (see zdb310.h for each line's form)
  void out(std::string_view text);
  int print(const char* format, va_list args);
  void trace(const char* format, va_list args, bool line_feed);
  int enter(const char* name);
  int exit(const char* name, const char* format, va_list args);
  void error(int code, const char* format, va_list args);
  void dump(const char* name, const void* address, UINT size);
  // The assertion's trace line; returns whether the Assert route is on.
  bool assertion(std::string_view text);

 private:
  using Pieces = std::initializer_list<std::string_view>;

  // Everything below runs with the lock held.
  bool routed() const { return (profile_.route & (ZDB_ROUTE_MONO | ZDB_ROUTE_FILE)) != 0; }
  void write(Pieces pieces);
  void set_file_name_locked(const char* name);
  void stop_logging_locked();
  // The tick-count stamp (when flag 0x800000 is set) and the indentation.
  std::string_view prefix(bool stamp);
  std::string_view indentation() const;
  // A blank line when the last line was of the given kinds.
  std::string_view blank_after(LineKind a, LineKind b = LineKind::none) const;

  std::mutex mutex_;
  DebugProfile profile_;
  int level_ = kInitialLevel;
  int nesting_ = 0;
  std::array<std::string, kEntryLevels> entered_;
  LineKind last_ = LineKind::none;
  LogFile file_;
  std::array<char, 16 + 3 * kMaxIndentLevels> prefix_{};
};

// The process's tracer, set up from [ZDB] when the library is loaded.
Tracer& process_tracer();

}  // namespace zdb
