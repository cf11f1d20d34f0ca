// The log driver: loaded once per board when a line asks for logging, then
// told each logged object's level and the kinds of logging wanted.

#include "log_driver.h"

#include <array>

#include "acb/acb_loads.h"
#include "arguments.h"
#include "board_command.h"
#include "engine_bits.h"
#include "keyword_work.h"

namespace acbloader {
namespace {

constexpr WORD kCmdOpen = 900, kCmdState = 902, kCmdLevel = 903, kCmdKind = 904;
// Three double words at 0, 4 and 8, then the file name from 12 on: 12 + 132 = 144.
constexpr size_t kLevelBytes = 144;
constexpr size_t kLevelNameChars = 132;
constexpr AcbStatus kLogDriverUnopened = 0x70001006;

struct IdMask {
  DWORD first;
  DWORD last;
  DWORD mask;
};

constexpr std::array<IdMask, 13> kMasks{{
    {0x8030001A, 0x8030001A, 0x0200}, {0x80300190, 0x80300197, 0x0800}, {0x80400001, 0x80400001, 0x0010},
    {0x80400002, 0x80400002, 0x0020}, {0x80400003, 0x80400003, 0x0008}, {0x80400004, 0x80400004, 0x0004},
    {0x80400005, 0x80400005, 0x0040}, {0x80400006, 0x80400006, 0x0080}, {0x80400010, 0x80400010, 0x1000},
    {0x80400028, 0x80400028, 0x0002}, {0x80400029, 0x80400029, 0x0100}, {0x8040002A, 0x8040002A, 0x0400},
    {0x8040002B, 0x8040002B, 0x2000},
}};
static_assert(kMasks.size() == 13);

struct PrimitiveState {
  WORD major = 0;
  WORD minor = 0;
};

// Serves as the test for a loaded driver as well: load_log_driver takes any failure here as not
// loaded yet.
AcbStatus log_driver_state(DWORD board, PrimitiveState* state) {
  BoardCommand ask(kCmdState, 0);
  if (AcbStatus status = ask.execute(board)) return status;
  const WORD version = ask.answer<WORD>(0);
  *state = {static_cast<WORD>(version >> 8), static_cast<WORD>(version & 0xFF)};
  return 0;
}

AcbStatus load_log_driver(Loader& l) {
  const DWORD board = current_board(l);
  PrimitiveState state;
  if (log_driver_state(board, &state) == 0) return 0;
  const std::string file = full_name(l, is_tx309x(current(l).gsp.boardType) ? "bplog.o" : "bplog.out");
  const AcbStatus loaded = echoed_load(l, [&](DWORD keep) {
    return AcbLoadPrimitive(board, file.c_str(), kLogDriverId, kLogBase, 7, keep);
  });
  if (loaded == kCannotOpenFile) return kLogDriverUnopened;
  if (loaded) return loaded;
  // The open and the version question must both succeed; otherwise the object is unloaded, so that
  // a later line does not find a half-opened driver. The status returned is that of the step that
  // failed, not of the unload.
  AcbStatus status = BoardCommand(kCmdOpen, 0).execute(board);
  if (!status) status = log_driver_state(board, &state);
  if (status) {
    unload_object(board, kLogDriverId);
    return status;
  }
  say("\n\tDriver version is: %d.%d\n\n", state.major, state.minor);
  return 0;
}

}  // namespace

LogLevel log_level_of(std::string_view token) {
  return token == "LOG" ? LogLevel::kLog : token == "LOG2" ? LogLevel::kLog2 : LogLevel::kNone;
}

std::string debug_build_name(const std::string& file) {
  // The extension of the file's own name, not a "." of its folders.
  const size_t dot = file.rfind('.');
  const size_t folder = file.rfind('\\');
  if (dot == std::string::npos || (folder != std::string::npos && dot < folder)) return file;
  // Skips up to two characters after the dot: TIMER.OUT becomes TIMER.dbT. X.O has only one, and
  // without the min substr would start at 4 in a 3-character name and throw.
  const size_t rest = std::min(file.size(), dot + 3);
  return file.substr(0, dot + 1) + "db" + file.substr(rest);
}

// Both ends of a range belong to it: 0x80300197 gives 0x0800, 0x80300198 gives 0.
DWORD log_mask(DWORD id) {
  for (const IdMask& m : kMasks)
    if (id >= m.first && id <= m.last) return m.mask;
  return 0;
}

AcbStatus prepare_logging(Loader& l, LogLevel level, std::string& file) {
  if (level == LogLevel::kNone) return 0;
  say("\n   **Logging enabled**\n");
  // Changes the caller's string, so the load and the later set_log_level use the debugging build's
  // name too.
  if (!is_tx309x(current(l).gsp.boardType)) file = debug_build_name(file);
  return load_log_driver(l);
}

AcbStatus set_log_level(Loader& l, LogLevel level, DWORD id, const std::string& file) {
  if (level == LogLevel::kNone) return 0;
  const DWORD board = current_board(l);
  MemoryFile object;
  // The level command carries the object's address on the board, so the object must already be
  // loaded.
  if (AcbStatus status = query_file(board, id, &object)) return status;
  const DWORD mask = log_mask(id);
  BoardCommand command(kCmdLevel, kLevelBytes);
  // For id 0x80400005 the mask is 0x0040: LOG sends 0x0040 and 0, LOG2 sends 0x0040 twice. An id
  // without a mask sends 0 in both places.
  command.put<DWORD>(0, object.address).put<DWORD>(4, mask).put<DWORD>(8, level == LogLevel::kLog2 ? mask : 0);
  command.put_text(12, file, kLevelNameChars);
  const AcbStatus status = command.execute(board);
  if (status == kUnknownPrimitive) say("\nCommand file error: line \"LOADPRIM LOG\" must precede this line\n");
  if (status) return status;
  say("** Log Level = %d **\n", static_cast<int>(level));
  return 0;
}

// Sends one command per token, so tokens ahead of a bad one have already gone out. A number
// travels as the value of kind 1: 5 sends 1 and 5, ZDB sends 8 and 1, MICRO sends 16 and 1, and 0
// sends nothing.
AcbStatus log_kinds(Loader& l, Arguments& args) {
  std::string token;
  while (args.word(token)) {
    DWORD kind = 1, value = 0;
    if (token == "ZDB") {
      kind = 8, value = 1;
    } else if (token == "MICRO") {
      kind = 16, value = 1;
    } else if (!decimal_text(token, &value)) {
      return LOADACB_ERR_ARGUMENT;
    }
    if (value == 0) continue;
    BoardCommand command(kCmdKind, 12);
    command.put<WORD>(0, 2).put<WORD>(2, static_cast<WORD>(kind)).put<DWORD>(4, value).put<DWORD>(8, 0);
    if (AcbStatus status = command.execute(current_board(l))) return status;
  }
  return 0;
}

}  // namespace acbloader
