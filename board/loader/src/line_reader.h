#pragma once
// Script lines from a command file or from a caller's text. A line ends at a
// line feed or carriage return, and one more line-end character directly
// after belongs to the same end. Tabs become blanks, letters upper case.

#include <string>

#include "win/types.h"

namespace acbloader {

inline constexpr size_t kMaxLineChars = 98;

enum class LineRead { kLine, kEnd, kTooLong };

class LineReader {
 public:
  void from_file(HANDLE file) { file_ = file; have_ = 0; at_ = 0; }
  void close();
  bool has_file() const { return file_ != 0; }
  // The next line; a line that is blank or the end of input gives kEnd. A
  // line over kMaxLineChars is consumed whole and gives kTooLong.
  LineRead next(LPCSTR* cursor, std::string& line);

 private:
  int get(LPCSTR* cursor);
  int peek(LPCSTR* cursor);
  HANDLE file_ = 0;
  char buffer_[512];
  DWORD have_ = 0;
  DWORD at_ = 0;
};

}  // namespace acbloader
