#pragma once
// The loader's one process-wide state: its files, output modes, line counter
// and the four board slots.

#include <array>
#include <string>

#include "acb/acbldr32.h"
#include "line_reader.h"

namespace acbloader {

enum SlotState : DWORD { kFree = 0, kHalted = 1, kOsLoaded = 2, kOsRunning = 3, kOsFault = 4 };
inline constexpr DWORD kFreeBoard = 2989;
inline constexpr size_t kSlots = 4;

struct Slot {
  DWORD state = kFree;
  DWORD board = kFreeBoard;
  AcbGspDefinition gsp{};
};

struct Loader {
  bool open = false;
  DWORD mode = 0;
  DWORD open_mode = 0;
  HANDLE display = 0;
  LineReader reader;
  std::string directory = "\\ACB\\BIN";
  std::string database = "bpdriver.dat";
  int line = 1;
  int boards = 0;
  int current = -1;
  WORD engine_id = 0;
  std::array<Slot, kSlots> slots{};
};

Loader& loader();

// Output through the mode: 0 discards, 1 the display file, 2 standard output.
void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Restores the mode given at open, writes the status's text, returns it.
AcbStatus report(AcbStatus status);

// Carries out one line (already upper-cased, blanks for tabs).
AcbStatus run_line(const std::string& line);

}  // namespace acbloader
