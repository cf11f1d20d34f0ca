// The script keywords: lookup, the board checks, and each keyword's work.

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "acb/acb_loads.h"
#include "acb/device_interface.h"
#include "arguments.h"
#include "board_command.h"
#include "engine_bits.h"
#include "keyword_work.h"
#include "loader_state.h"
#include "win/file.h"

namespace acbloader {
namespace {

// Runs one script line: run_line takes the first word, looks it up in kKeywords, checks that the
// board is in the state the keyword needs, and calls its work with the remaining arguments. The
// keywords share the Loader, whose slots hold the open boards and whose `current` picks the one
// most of them act on. A slot's state is the loader's own record, set by OPEN, STARTOS and HALTOS
// here, and it is what check() goes by.
enum Need { kNoBoard, kBoard, kRunning, kLoaded };

using Work = AcbStatus (*)(Loader&, Arguments&);

struct Keyword {
  std::string_view name;
  Need need;
  Work work;
};

// A state word of 0 means loaded and 2 running; any other value, or a failed read, is taken as
// halted, so keywords that need the OS are refused.
DWORD state_from_scb(DWORD board) {
  WORD scb = 0;
  if (AcbGetSCBState(board, &scb) != 0) return kHalted;
  return scb == 0 ? kOsLoaded : scb == 2 ? kOsRunning : kHalted;
}

AcbStatus do_open(Loader& l, Arguments& args) {
  std::string engine;
  if (!args.word(engine, 8)) return LOADACB_ERR_ARGUMENT;
  size_t free = kSlots;
  for (size_t i = 0; i < kSlots && free == kSlots; ++i)
    if (l.slots[i].board == kFreeBoard) free = i;
  // Settled before AcbOpen, so no board is opened that has no slot to go in.
  if (free == kSlots) return LOADACB_ERR_ARGUMENT;
  Slot& slot = l.slots[free];
  DWORD board = kFreeBoard;
  if (AcbStatus status = AcbOpen(engine.c_str(), &board)) return status;
  AcbGspDefinition gsp{};
  if (AcbStatus status = AcbGetGSPDefinition(board, &gsp)) {
    AcbClose(board);
    return status;
  }
  // This search must come before the new slot is filled, or the board would match itself.
  for (const Slot& other : l.slots)
    if (other.board == board) {  // already held: keep the existing slot
      AcbClose(board);
      return 0;
    }
  slot.board = board;
  slot.gsp = gsp;
  slot.state = state_from_scb(board);
  // Only the first board opened becomes current by itself; a later one has to be chosen with
  // ACTIVE.
  if (l.current < 0) l.current = static_cast<int>(free);
  ++l.boards;
  const std::string model(model_name(gsp.boardType));
  if (AcbStatus status = database(l).engine_id(model, &l.engine_id)) return status;
  say("\n    Board Type   : %s", model.c_str());
  say("\n    IRQ          : %d", static_cast<int>(gsp.irq));
  say("\n    IO Base      : 0x%x", static_cast<unsigned>(gsp.ioBase));
  say("\n");
  return 0;
}

AcbStatus do_dir(Loader& l, Arguments& args) {
  std::string directory;
  if (!args.word(directory)) return LOADACB_ERR_ARGUMENT;
  l.directory = directory;
  const std::string path = l.directory + "\\" + l.database;
  // Opened only to learn whether the database is there; nothing is read from it.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, 0);
  if (file == INVALID_HANDLE_VALUE) return LOADACB_ERR_NO_DATABASE;
  CloseHandle(file);
  return 0;
}

AcbStatus do_active(Loader& l, Arguments& args) {
  long n = 0;
  // The script counts boards from 1, so ACTIVE 1 is slot 0. The range tests come before the slot
  // is looked at and keep the index inside the array.
  if (!args.decimal(n) || n < 1 || n > static_cast<long>(kSlots) || l.slots[n - 1].board == kFreeBoard)
    return LOADACB_ERR_ARGUMENT;
  l.current = static_cast<int>(n - 1);
  return 0;
}

AcbStatus do_startos(Loader& l, Arguments&) {
  if (AcbStatus status = AcbInitACBOS(current(l).board)) return status;
  current(l).state = kOsRunning;
  return 0;
}

AcbStatus do_haltos(Loader& l, Arguments&) {
  const AcbStatus status = AcbResetACBOS(current(l).board);
  // Recorded even when the reset fails, so that keywords needing a running OS are refused until it
  // is started again.
  current(l).state = kHalted;
  return status;
}

AcbStatus do_clear(Loader& l, Arguments&) {
  const DWORD board = current(l).board;
  if (AcbStatus status = AcbResetACBOS(board)) return status;
  DWORD words1 = 0, start1 = 0, words2 = 0, start2 = 0;
  if (AcbStatus status = AcbGetMemoryStats(board, &words1, &start1, &words2, &start2)) return status;
  // The library counts 16-bit words, so 0x40000 words are shown as 0x80000 bytes.
  say("\nClearing from GSP address 0x%lx for 0x%lx bytes\n", static_cast<unsigned long>(start1),
      static_cast<unsigned long>(words1) * 2);
  if (words2)
    say("\nClearing from GSP address 0x%lx for 0x%lx bytes\n", static_cast<unsigned long>(start2),
        static_cast<unsigned long>(words2) * 2);
  const AcbStatus status = AcbClearMemory(board);
  say("\n");
  return status;
}

AcbStatus do_set(Loader& l, Arguments& args) {
  long values[4] = {};
  DWORD hex = 0;
  // The third value is written in hexadecimal and the others in decimal, hence the separate
  // variable.
  if (!args.decimal(values[0]) || !args.decimal(values[1]) || !args.hex(hex) || !args.decimal(values[3]))
    return LOADACB_ERR_ARGUMENT;
  values[2] = static_cast<long>(hex);
  BYTE options[16] = {};
  const DWORD board = current(l).board;
  // The options are read first and written back whole, so the bytes outside the four words at
  // offsets 2 to 9 keep their values.
  if (AcbStatus status = AcbGetOptions(board, options)) return status;
  constexpr WORD kDefaults[4] = {40, 8, 4096, 1000};
  for (size_t i = 0; i < 4; ++i) {
    WORD word = 0;
    std::memcpy(&word, options + 2 + 2 * i, sizeof word);
    // An argument of 0 keeps the board's own value, and only if that is 0 too does the default
    // apply. A first argument of 0 leaves a stored 25 alone but turns a stored 0 into 40.
    if (values[i]) word = static_cast<WORD>(values[i]);
    if (!word) word = kDefaults[i];
    std::memcpy(options + 2 + 2 * i, &word, sizeof word);
  }
  return AcbPutOptions(board, options);
}

AcbStatus do_starttask(Loader& l, Arguments& args) {
  DWORD a = 0, b = 0, d = 0, e = 0;
  long c = 0;
  if (!args.hex(a) || !args.hex(b) || !args.decimal(c) || !args.hex(d) || !args.hex(e)) return LOADACB_ERR_ARGUMENT;
  return send(current_board(l), 16, {a, b, static_cast<DWORD>(c), d, e, 0});
}

AcbStatus do_unload(Loader& l, Arguments& args) {
  DWORD id = 0;
  if (!args.hex(id)) return LOADACB_ERR_ARGUMENT;
  return unload_object(current_board(l), id);
}

AcbStatus do_setborder(Loader& l, Arguments& args) {
  DWORD value = 0;
  if (!args.hex(value)) return LOADACB_ERR_ARGUMENT;
  return send(current_board(l), 5, {value});
}

AcbStatus do_mingen(Loader& l, Arguments& args) {
  long kilobytes = 0;
  if (!args.decimal(kilobytes)) return LOADACB_ERR_ARGUMENT;
  // The script gives kilobytes and the command takes bytes: 64 is sent as 65536.
  return send(current_board(l), 6, {static_cast<DWORD>(kilobytes) * 1024});
}

AcbStatus do_update(Loader& l, Arguments& args) {
  long n = 0;
  if (!args.decimal(n)) return LOADACB_ERR_ARGUMENT;
  // Any nonzero number brings back the mode in `open_mode`, not the number itself.
  l.mode = n ? l.open_mode : 0;
  return 0;
}

AcbStatus do_nothing(Loader&, Arguments&) { return 0; }

// The three unload keywords for tasks, fonts and files share do_unload, which needs nothing but
// the object's id. Entries marked kNoBoard are called without any check, so their work must not
// assume a current board.
constexpr std::array<Keyword, 22> kKeywords{{
    {"OPEN", kNoBoard, do_open},          {"LOADPRIM", kRunning, do_loadprim},
    {"LOADOS", kBoard, do_loados},       {"STARTOS", kBoard, do_startos},
    {"DIR", kNoBoard, do_dir},            {"SET", kLoaded, do_set},
    {"LOADTASK", kRunning, do_loadtask},   {"STARTTASK", kRunning, do_starttask},
    {"ACTIVE", kBoard, do_active},        {"CLEAR", kBoard, do_clear},
    {"UNLOADPRIM", kRunning, do_unloadprim}, {"UNLOADTASK", kRunning, do_unload},
    {"SETBORDER", kRunning, do_setborder}, {"HALTOS", kBoard, do_haltos},
    {"REM", kNoBoard, do_nothing},        {"DIAG", kNoBoard, do_diag},
    {"UPDATE", kNoBoard, do_update},      {"LOADFONT", kRunning, do_loadfont},
    {"UNLOADFONT", kRunning, do_unload},  {"LOADFILE", kRunning, do_loadfile},
    {"UNLOADFILE", kRunning, do_unload},  {"MINGEN", kRunning, do_mingen},
}};
static_assert(kKeywords.size() == 22);

AcbStatus check(const Loader& l, Need need) {
  if (need == kNoBoard) return 0;
  // Has to come before the state is read, since a negative `current` would index outside the
  // slots.
  if (l.current < 0) return LOADACB_ERR_BOARD_NOT_OPEN;
  const DWORD state = l.slots[static_cast<size_t>(l.current)].state;
  if (need == kRunning && state != kOsRunning) return LOADACB_ERR_OS_NOT_STARTED;
  // Needs exactly the loaded state: SET is refused once the OS is running as well as when it is
  // halted.
  if (need == kLoaded && state != kOsLoaded) return LOADACB_ERR_OS_NOT_LOADED;
  return 0;
}

}  // namespace

AcbStatus run_line(const std::string& line) {
  Loader& l = loader();
  say("\n%2d : %s\n", l.line, line.c_str());
  Arguments args(line);
  std::string name;
  args.word(name);
  const Keyword* found = nullptr;
  for (const Keyword& k : kKeywords)
    if (k.name == name) found = &k;
  if (!found) return report(LOADACB_ERR_COMMAND_LINE);
  // Advanced before the checks and the work, so a keyword that fails still counts as a line.
  ++l.line;
  AcbStatus status = check(l, found->need);
  if (!status) status = found->work(l, args);
  return status ? report(status) : 0;
}

}  // namespace acbloader
