#include "files/text_lines.h"

namespace zcl {
namespace {

constexpr char kCtrlZ = 0x1A;

}  // namespace

int TextLines::take() {
  if (at_ == end_) {
    if (ended_) return -1;
    const UINT got = _lread(file_, block_.data(), static_cast<UINT>(block_.size()));
    if (got == static_cast<UINT>(HFILE_ERROR)) return -2;
    read_ += got;
    if (read_ > most_) return -2;
    if (got == 0) {
      ended_ = true;
      return -1;
    }
    at_ = 0;
    end_ = got;
  }
  return static_cast<unsigned char>(block_[at_++]);
}

ZERR TextLines::next(char* buffer, int size) {
  buffer[0] = '\0';
  int c;
  // Pass over line ends and Ctrl-Z before the line.
  do {
    c = take();
    if (c == -1) return ZERR_END_OF_FILE;
    if (c == -2) return ZERR_READ;
  } while (c == '\n' || c == '\r' || c == kCtrlZ);
  int kept = 0;
  for (; c >= 0 && c != '\n' && c != '\r'; c = take()) {
    if (c == kCtrlZ) {
      buffer[kept] = '\0';
      return ZERR_END_OF_FILE;
    }
    if (kept < size - 1) buffer[kept++] = static_cast<char>(c);
  }
  buffer[kept] = '\0';
  // A last line without line end is a line; the end comes next call.
  return c == -2 ? ZERR_READ : ZERR_OK;
}

}  // namespace zcl
