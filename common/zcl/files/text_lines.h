#pragma once
// Text lines of a file read through a block buffer: the rules of
// ZCLGetLine (line ends, Ctrl-Z and blank lines before a line are passed
// over; a Ctrl-Z inside a line ends the text; a longer line is cut) with
// one read call per block instead of one per byte. A reader that takes
// files of a bounded size gives the bound: past it, a read fails.

#include <array>
#include <cstdint>

#include "win/file.h"
#include "zerr.h"

namespace zcl {

class TextLines {
 public:
  explicit TextLines(HFILE file, uint64_t most = UINT64_MAX) : file_(file), most_(most) {}

  // The next line into buffer (at most size - 1 characters and a NUL):
  // 0, -83 at the end of the text, -12 when a read fails.
  ZERR next(char* buffer, int size);

  // Bytes read from the file but not taken by a line yet.
  size_t unread() const { return end_ - at_; }

 private:
  // The next byte, or -1 at the end of the file, -2 when the read fails.
  int take();

  HFILE file_;
  uint64_t most_;      // the most bytes read of the file
  uint64_t read_ = 0;  // bytes read so far
  std::array<char, 4096> block_{};
  size_t at_ = 0, end_ = 0;
  bool ended_ = false;
};

}  // namespace zcl
