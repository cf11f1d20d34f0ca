// The loader's entries: open, run lines, close; and its output routine.

#include <cstdarg>
#include <cstdio>

#include "loader_state.h"
#include "win/file.h"

namespace acbloader {

Loader& loader() {
  static Loader state;
  return state;
}

void say(const char* format, ...) {
  Loader& l = loader();
  if (l.mode == 0) return;
  char text[1024];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (n <= 0) return;
  // vsnprintf returns the length the whole text would have had, so a result of 1024 or more is cut
  // to the 1023 characters that fit before the terminator.
  const DWORD length = n < static_cast<int>(sizeof text) ? static_cast<DWORD>(n) : sizeof text - 1;
  if (l.mode == 1 && l.display) {
    DWORD written = 0;
    WriteFile(l.display, text, length, &written, nullptr);
  } else if (l.mode == 2) {
    std::fwrite(text, 1, length, stdout);
    std::fflush(stdout);
  }
}

AcbStatus report(AcbStatus status) {
  loader().mode = loader().open_mode;
  say("\n%s", LoadAcbError(status));
  return status;
}

namespace {

// Also tidies up after an open that stopped halfway: a handle that is still 0 is skipped, and both
// are 0 afterwards, so a second call does nothing.
void close_files(Loader& l) {
  l.reader.close();
  if (l.display) CloseHandle(l.display);
  l.display = 0;
}

AcbStatus open_files(Loader& l, const LoadAcbOptions& options) {
  if (options.mode > 2 || (options.mode == 1 && !options.displayFile)) return 0x70001003;
  if (options.mode == 1) {
    l.display = CreateFileA(options.displayFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, 0);
    if (l.display == INVALID_HANDLE_VALUE) {
      // CreateFileA marks failure with INVALID_HANDLE_VALUE, but close_files and say test for 0,
      // so the failed value must not stay here.
      l.display = 0;
      return 0x70001004;
    }
  }
  if (options.commandFile) {
    HANDLE file = CreateFileA(options.commandFile, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, 0);
    if (file == INVALID_HANDLE_VALUE) return 0x70001002;
    l.reader.from_file(file);
  }
  return 0;
}

}  // namespace
}  // namespace acbloader

using namespace acbloader;

ZEXPORT AcbStatus WINAPI LoadAcbOpen(const LoadAcbOptions* options) {
  Loader& l = loader();
  if (l.open) return 0x70001001;
  if (!options) return 0x70001003;
  // Clears the slots and counters of an earlier session. It must follow the open check, which
  // protects handles still in use, and precede open_files, which stores the new ones here.
  l = Loader{};
  if (AcbStatus status = open_files(l, *options)) {
    close_files(l);
    return status;
  }
  l.mode = l.open_mode = options->mode;
  l.open = true;
  return 0;
}

ZEXPORT AcbStatus WINAPI LoadAcbExecute(DWORD lines, LPCSTR* cursor, DWORD* done) {
  Loader& l = loader();
  if (done) *done = 0;
  if (!l.open) return 0x70001005;
  if (!l.reader.has_file() && (!cursor || !*cursor)) return 0x70001003;
  const DWORD limit = lines ? lines : 8000;
  std::string line;
  for (DWORD n = 0; n < limit; ++n) {
    const LineRead read = l.reader.next(cursor, line);
    // A blank line therefore stops the run with success even when more lines follow; done tells
    // how many were carried out.
    if (read == LineRead::kEnd) return 0;
    if (read == LineRead::kTooLong) return report(LOADACB_ERR_COMMAND_LINE);
    if (AcbStatus status = run_line(line)) return status;
    if (done) ++*done;
  }
  return 0;
}

ZEXPORT AcbStatus WINAPI LoadAcbClose(void) {
  Loader& l = loader();
  for (Slot& slot : l.slots) {
    // A slot on kFreeBoard has no board to close; the others return to their defaults whatever
    // AcbClose gives.
    if (slot.board == kFreeBoard) continue;
    AcbClose(slot.board);
    slot = Slot{};
  }
  close_files(l);
  l.open = false;
  return 0;
}
