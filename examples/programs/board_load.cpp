// The board loader run from a script file, with its progress printed.

#include "board_load.h"

#include <cstdio>
#include <cstring>

#include "zcl310.h"

namespace {

// Hands a whole board script to ZVBoardLoad, with a callback that prints the line and percentage
// it is given; a failure prints the line and status text.
ZERR WINAPI progress(DWORD_PTR, LPCSTR line, DWORD percent) {
  // Stops before the line's own CR or LF.
  std::printf("load %3u%%: %.*s\n", percent, static_cast<int>(std::strcspn(line, "\r\n")), line);
  return ZERR_OK;
}

}  // namespace

int load_board(HANDLE s, const std::string& script) {
  char failedLine[80] = {};
  // The length passed includes the terminating null.
  const ZERR status = ZVBoardLoad(s, progress, 0, script.c_str(), static_cast<DWORD>(script.size() + 1), failedLine,
                                  sizeof failedLine);
  if (status == ZERR_OK) return 0;
  std::printf("load: the line \"%s\" failed\n", failedLine);
  char message[256] = {};
  ZCLGetZERRStatusText(status, message, sizeof message, nullptr);
  std::printf("load: %s (%d)\n", message, status);
  return 1;
}
