// Trace, entry, exit, error and dump lines. Every line is handed to the
// routes as a few pieces, each standing for one output call: the log file
// cuts each piece on its own, so a long text never swallows its line feed.

#include "tracer.h"

#include <climits>
#include <cstring>
#include <span>

#include "debugger_output.h"
#include "format.h"

namespace zdb {
namespace {

// Formats trace, entry, exit, error, dump and assertion lines and sends them to the debugger, the
// log file or both, as the route bits say. The public methods take one non-recursive mutex, so
// code that already holds it must call the _locked helpers. A line is built from pieces and passed
// to write(), which picks the outputs. enter() and exit() move the nesting depth that sets the
// indentation, while the kind of the last line decides whether a blank line goes before the next
// one.
constexpr char kBlanks[3 * kMaxIndentLevels + 1] =
    "                                                                                "
    "                                                                                "
    "                                                                                ";
static_assert(sizeof kBlanks - 1 == 3 * kMaxIndentLevels);

constexpr std::string_view kLineFeed = "\n";
constexpr int kDefaultLevel = 9;

// A string_view built from a null pointer is undefined, so null names become visible text here.
std::string_view text_of(const char* text) { return text != nullptr ? text : "(null)"; }

// The C library's atoi rules: blanks, a sign, digits up to the first other
// character; kept within an int.
int parse_decimal(const char* text) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  long long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    // Clamping after each digit keeps the next multiplication far from overflow, however long the
    // text is. "99999999999" gives 2147483647, with a minus sign -2147483647, and text without
    // digits gives 0.
    if (value > INT_MAX) value = INT_MAX;
  }
  return static_cast<int>(negative ? -value : value);
}

// ZDB_LEVEL as a decimal number; 9 when it is not set or empty.
int level_from_environment() {
  char value[32];
  DWORD length = GetEnvironmentVariableA("ZDB_LEVEL", value, sizeof value);
  if (length == 0) return kDefaultLevel;
  // On success the call returns the length without the NUL, but for a short buffer the size needed
  // with it. So 31 characters fit here, while 32 return 33 and take the second read.
  if (length < sizeof value) return parse_decimal(value);
  std::string long_value(length, '\0');
  length = GetEnvironmentVariableA("ZDB_LEVEL", long_value.data(), length);
  // The variable can change between the two calls; if it vanished or grew, the default level is
  // used.
  if (length == 0 || length >= long_value.size()) return kDefaultLevel;
  return parse_decimal(long_value.c_str());
}

}  // namespace

// ---- Settings ---------------------------------------------------------------

DWORD Tracer::load_profile() {
  // The profile is read before the lock is taken, so other threads can go on tracing meanwhile.
  DebugProfile fresh = read_debug_profile();
  std::lock_guard lock(mutex_);
  // The name goes through the helper, not a plain assignment, so that a file open under the old
  // name is closed.
  set_file_name_locked(fresh.file_name.c_str());
  profile_.route = fresh.route;
  profile_.flags = fresh.flags;
  return profile_.flags;
}

UINT Tracer::route() {
  std::lock_guard lock(mutex_);
  return profile_.route;
}

// Returns the new route, unlike set_flags(), which returns the old flags. Clearing the file bit
// here does not close an open file.
UINT Tracer::set_route(UINT route) {
  std::lock_guard lock(mutex_);
  profile_.route = route;
  return route;
}

DWORD Tracer::flags() {
  std::lock_guard lock(mutex_);
  return profile_.flags;
}

DWORD Tracer::set_flags(DWORD flags) {
  std::lock_guard lock(mutex_);
  DWORD old = profile_.flags;
  profile_.flags = flags;
  return old;
}

void Tracer::set_file_name(const char* name) {
  std::lock_guard lock(mutex_);
  set_file_name_locked(name);
}

void Tracer::set_file_name_locked(const char* name) {
  // Null means keep the current name, so start_logging() and open_log() can be called without one.
  if (name == nullptr) return;
  std::string kept = kept_file_name(name);
  if (kept == profile_.file_name) return;
  // The open file belongs to the old name.
  file_.close();
  profile_.file_name = std::move(kept);
}

void Tracer::start_logging(const char* name) {
  std::lock_guard lock(mutex_);
  // Stopping first closes the file even when the name stays the same, and resets the last line
  // kind so the new log does not begin with a blank line. Nesting depth and entry names carry
  // over.
  stop_logging_locked();
  set_file_name_locked(name);
  profile_.route |= ZDB_ROUTE_FILE;
  level_ = level_from_environment();
}

void Tracer::stop_logging() {
  std::lock_guard lock(mutex_);
  stop_logging_locked();
}

void Tracer::stop_logging_locked() {
  profile_.route &= ~ZDB_ROUTE_FILE;
  last_ = LineKind::none;
  file_.close();
}

// Leaves the route alone: write() appends to the file only while ZDB_ROUTE_FILE is set.
void Tracer::open_log(const char* name, bool anew) {
  std::lock_guard lock(mutex_);
  set_file_name_locked(name);
  file_.open(profile_.file_name, anew);
}

DebugProfile Tracer::profile() {
  std::lock_guard lock(mutex_);
  return profile_;
}

int Tracer::level() {
  std::lock_guard lock(mutex_);
  return level_;
}

// ---- Output -----------------------------------------------------------------

void Tracer::write(Pieces pieces) {
  std::span<const std::string_view> span(pieces.begin(), pieces.size());
  if ((profile_.route & ZDB_ROUTE_MONO) != 0) to_debugger(span);
  if ((profile_.route & ZDB_ROUTE_FILE) != 0) {
    bool close_after = false;
    if ((profile_.route & ZDB_ROUTE_FLUSH) != 0) {
      // With the flush route, a close is requested only when some piece holds a line feed, so a
      // partial line does not ask for one.
      for (std::string_view piece : span) close_after |= piece.find('\n') != std::string_view::npos;
    }
    file_.append(profile_.file_name, span, close_after);
  }
}

std::string_view Tracer::indentation() const {
  int levels = nesting_ < kMaxIndentLevels ? nesting_ : kMaxIndentLevels;
  return {kBlanks, static_cast<size_t>(3 * levels)};
}

// A stamped result points into prefix_ and is overwritten by the next stamped call, so it must be
// used under the same lock.
std::string_view Tracer::prefix(bool stamp) {
  std::string_view indent = indentation();
  if (!stamp || (profile_.flags & ZDB_FLAG_TIMER_OUTPUT) == 0) return indent;
  // "%010lu : "
  DWORD ticks = GetTickCount();
  // Digits are filled from the right, leaving leading zeros: 12345 becomes "0000012345". Ten
  // places hold the largest DWORD.
  for (int i = 9; i >= 0; --i) {
    prefix_[static_cast<size_t>(i)] = static_cast<char>('0' + ticks % 10);
    ticks /= 10;
  }
  std::memcpy(prefix_.data() + 10, " : ", 3);
  std::memcpy(prefix_.data() + 13, indent.data(), indent.size());
  return {prefix_.data(), 13 + indent.size()};
}

std::string_view Tracer::blank_after(LineKind a, LineKind b) const {
  // The test for none is needed because b defaults to none; without it the very first line would
  // get a blank line before it.
  return last_ != LineKind::none && (last_ == a || last_ == b) ? kLineFeed : std::string_view();
}

void Tracer::out(std::string_view text) {
  std::lock_guard lock(mutex_);
  if (routed()) write({text});
}

int Tracer::print(const char* format, va_list args) {
  char text[ZDB_FORMAT_BUFFER];
  size_t length = kformat(text, format, args);
  // out() takes the lock itself, so print() must not hold it. The length is returned even when no
  // route is on.
  out({text, length});
  return static_cast<int>(length);
}

void Tracer::trace(const char* format, va_list args, bool line_feed) {
  std::lock_guard lock(mutex_);
  if (level_ == 0) return;
  std::string_view blank = blank_after(LineKind::exit);
  // Recorded after blank_after() has looked at the old kind, and even when nothing is routed.
  last_ = LineKind::trace;
  if (!routed()) return;
  char text[ZDB_FORMAT_BUFFER];
  std::string_view body(text, kformat(text, format, args));
  if (line_feed) {
    write({blank, prefix(true), body, kLineFeed});
  } else {
    write({blank, indentation(), body});
  }
}

int Tracer::enter(const char* name) {
  std::lock_guard lock(mutex_);
  std::string_view shown = text_of(name);
  // Stored even at level 0, because error() lists these names whatever the level. The outermost
  // call uses slot 0.
  if (nesting_ < kEntryLevels) entered_[static_cast<size_t>(nesting_)] = shown;
  if (level_ != 0) {
    if (routed()) write({blank_after(LineKind::trace, LineKind::exit), prefix(true), "-> ", shown, kLineFeed});
    last_ = LineKind::entry;
  }
  if (nesting_ < INT_MAX) ++nesting_;
  return nesting_;
}

int Tracer::exit(const char* name, const char* format, va_list args) {
  std::lock_guard lock(mutex_);
  // Lowered before writing, so the exit line is indented like its entry line. A surplus exit stays
  // at 0.
  if (nesting_ > 0) --nesting_;
  if (level_ != 0) {
    if (routed()) {
      char result[ZDB_FORMAT_BUFFER];
      std::string_view body(result, kformat(result, format, args));
      write({prefix(true), "<- ", text_of(name), " = ", body, kLineFeed});
    }
    last_ = LineKind::exit;
  }
  if (nesting_ < kEntryLevels) entered_[static_cast<size_t>(nesting_)].clear();
  return nesting_;
}

void Tracer::error(int code, const char* format, va_list args) {
  std::lock_guard lock(mutex_);
  std::string_view blank = blank_after(LineKind::exit);
  last_ = LineKind::trace;
  if (!routed()) return;
  char head[80];
  std::string_view head_text(head, kformat_args(head, "ERROR = 0x%04x ( %d ) %s - ", code, code, "Today's date and time"));
  char message[ZDB_FORMAT_BUFFER];
  std::string_view body(message, kformat(message, format, args));
  write({blank, indentation(), head_text, body, kLineFeed});
  // Lists from the current depth outwards. Inside two calls, level 2 has no name yet, level 1 is
  // the inner call and level 0 the outer; levels from 40 up also show no name.
  for (int level = nesting_; level >= 0; --level) {
    char label[32];
    std::string_view label_text(label, kformat_args(label, "  Level %d: ", level));
    std::string_view name = level < kEntryLevels ? std::string_view(entered_[static_cast<size_t>(level)]) : "";
    write({indentation(), label_text, name, kLineFeed});
  }
}

void Tracer::dump(const char* name, const void* address, UINT size) {
  std::lock_guard lock(mutex_);
  last_ = LineKind::trace;
  if (!routed()) return;
  char head[160];
  std::string_view head_text(head, kformat_args(head, "Begin Block %Fs ( @0x%08lX: Size = %u )", name,
                                                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(address)),
                                                size));
  write({indentation(), head_text, kLineFeed});
  // A bad address in a trace call must not take the process down.
  if (address != nullptr && size != 0 && !IsBadReadPtr(address, size)) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    constexpr size_t kText = 38;  // two blanks and 36 of byte pairs
    const auto* bytes = static_cast<const unsigned char*>(address);
    // The offset is 64 bits wide because a 32-bit one would wrap to 0 for sizes near the UINT
    // limit and never end the loop.
    for (uint64_t offset = 0; offset < size; offset += 16) {
      auto count = static_cast<UINT>(size - offset < 16 ? size - offset : 16);
      char line[kText + 16];
      // Blanks fill the hex area first, so a short last row still has its text in column 38. A
      // size of 20 gives rows of 16 and 4 bytes.
      std::memset(line, ' ', kText);
      size_t column = 2;
      for (UINT i = 0; i < count; ++i) {
        unsigned char byte = bytes[offset + i];
        line[column++] = kHex[byte >> 4];
        line[column++] = kHex[byte & 0xF];
        // Skips one blank after every four bytes: four groups of 8 digits and a blank make the 36
        // columns.
        if (i % 4 == 3) ++column;
        line[kText + i] = byte < 32 || byte > 126 ? '.' : static_cast<char>(byte);
      }
      write({indentation(), {line, kText + count}, kLineFeed});
    }
  }
  write({indentation(), "End Block", kLineFeed});
}

bool Tracer::assertion(std::string_view text) {
  std::lock_guard lock(mutex_);
  if (level_ != 0) {
    std::string_view blank = blank_after(LineKind::exit);
    last_ = LineKind::trace;
    if (routed()) write({blank, prefix(true), "ASSERT FAIL: ", text, kLineFeed});
  }
  // The answer depends on the route alone, so it is the same at level 0, when no line is written.
  return (profile_.route & ZDB_ROUTE_ASSERT) != 0;
}

}  // namespace zdb
