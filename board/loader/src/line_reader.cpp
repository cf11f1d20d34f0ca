/*
 * Turns a byte stream into upper-cased lines, read through a buffer when a file is set and
 * otherwise through the caller's cursor, which moves past what was taken. next() draws characters
 * from get(), which consumes what peek() shows; peek() alone refills the buffer.
 */
#include "line_reader.h"

#include <cctype>

#include "win/file.h"

namespace acbloader {

void LineReader::close() {
  if (file_) CloseHandle(file_);
  file_ = 0;
  have_ = at_ = 0;
}

int LineReader::peek(LPCSTR* cursor) {
  if (!file_) return **cursor ? static_cast<unsigned char>(**cursor) : -1;
  if (at_ == have_) {
    DWORD got = 0;
    if (!ReadFile(file_, buffer_, sizeof buffer_, &got, nullptr) || got == 0) return -1;
    have_ = got;
    at_ = 0;
  }
  return static_cast<unsigned char>(buffer_[at_]);
}

int LineReader::get(LPCSTR* cursor) {
  const int c = peek(cursor);
  if (c < 0) return c;
  if (file_)
    ++at_;
  else
    ++*cursor;
  return c;
}

LineRead LineReader::next(LPCSTR* cursor, std::string& line) {
  line.clear();
  bool too_long = false;
  for (int c; (c = get(cursor)) >= 0;) {
    if (c == '\n' || c == '\r') {
      // Looking before taking leaves the first character of the next line unread; "A\n\nB" gives
      // A, then B.
      const int after = peek(cursor);
      if (after == '\n' || after == '\r') get(cursor);
      break;
    }
    if (line.size() == kMaxLineChars) {
      too_long = true;
      continue;
    }
    line.push_back(c == '\t' ? ' ' : static_cast<char>(std::toupper(c)));
  }
  if (too_long) return LineRead::kTooLong;
  if (line.find_first_not_of(' ') == std::string::npos) return LineRead::kEnd;
  return LineRead::kLine;
}

}  // namespace acbloader
