// The text of the loads' messages and its copy to the caller.

#include "loader_text.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace acbaccess {

// Formats load messages and either writes them to standard output or gathers them in one buffer. A
// load calls restart first, which sets the destination and drops the previous load's text. After
// that say and put both end in keep, which acts on that choice.
void LoaderText::restart(bool console) {
  console_ = console;
  length_ = 0;
  text_[0] = '\0';
}

void LoaderText::say(const char* format, ...) {
  char message[kMessageChars + 1];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  if (n < 0) return;
  keep(message, std::min<size_t>(static_cast<size_t>(n), kMessageChars));
}

void LoaderText::put(const char* message) { keep(message, strnlen(message, kMessageChars)); }

void LoaderText::keep(const char* message, size_t chars) {
  if (console_) {
    std::fwrite(message, 1, chars, stdout);
    return;
  }
  // A message that leaves no room for the terminator is dropped whole: at length 590, 9 more
  // characters fit and 10 do not.
  if (length_ + chars >= kBytes) return;
  std::memcpy(text_ + length_, message, chars);
  length_ += chars;
  text_[length_] = '\0';
}

void LoaderText::copy(char* out, size_t size) const {
  if (out == nullptr || size == 0) return;
  size_t n = std::min(size, kBytes);
  if (length_ + 1 <= n) {
    std::memcpy(out, text_, length_ + 1);
    return;
  }
  std::memcpy(out, text_, n - 1);
  out[n - 1] = '\0';
}

LoaderText& loader_text() {
  static LoaderText text;
  return text;
}

}  // namespace acbaccess
