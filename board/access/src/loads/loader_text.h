#pragma once
// The messages of a load: kept in a text of 600 bytes that callers copy out,
// or written to the process's standard output when the caller asked for the
// console.

#include <cstddef>

namespace acbaccess {

class LoaderText {
 public:
  static constexpr size_t kBytes = 600;
  static constexpr size_t kMessageChars = 79;

  // Empties the text and chooses where the next messages go.
  void restart(bool console);
  // Formats one message into at most 79 characters; it is kept only when the
  // text then stays under 600 characters.
  void say(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // A message without conversions, kept as say would keep it (a load says
  // one after each chunk of a section).
  void put(const char* message);
  const char* text() const { return text_; }
  // Copies the text into a caller's buffer of `size` bytes, always
  // terminated; nothing for size 0.
  void copy(char* out, size_t size) const;

 private:
  void keep(const char* message, size_t chars);

  char text_[kBytes] = {};
  size_t length_ = 0;
  bool console_ = false;
};

// The library's one text, shared by every load.
LoaderText& loader_text();

}  // namespace acbaccess
