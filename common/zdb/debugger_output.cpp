// The debugger takes short pieces, as the old debug terminals did.

#include "debugger_output.h"

#include <algorithm>
#include <cstring>

#include <windows.h>

namespace zdb {

// Gathers the pieces in one buffer and sends it when it is full and once more at the end, so short
// pieces share a call.
void to_debugger(std::span<const std::string_view> pieces) {
  char piece[kMaxDebuggerPiece + 1];
  size_t used = 0;
  auto send = [&] {
    if (used == 0) return;
    piece[used] = '\0';
    OutputDebugStringA(piece);
    used = 0;
  };
  for (std::string_view rest : pieces) {
    while (!rest.empty()) {
      if (rest.front() == '\n') {
        // With 97 characters held just one place is left, so they go out first and the pair opens
        // the next call.
        if (kMaxDebuggerPiece - used < 2) send();
        piece[used++] = '\r';
        piece[used++] = '\n';
        rest.remove_prefix(1);
        continue;
      }
      size_t plain = std::min(std::min(rest.find('\n'), rest.size()), kMaxDebuggerPiece - used);
      std::memcpy(piece + used, rest.data(), plain);
      used += plain;
      rest.remove_prefix(plain);
      if (used == kMaxDebuggerPiece) send();
    }
  }
  send();
}

}  // namespace zdb
