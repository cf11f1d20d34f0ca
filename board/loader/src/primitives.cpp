// LOADPRIM and UNLOADPRIM: primitives found in the driver database by family
// (or named outright with SPECIFIC), loaded, opened and checked.

#include "primitives.h"

#include "acb/acb_loads.h"
#include "board_command.h"
#include "keyword_work.h"

namespace acbloader {
namespace {

constexpr WORD kScsiBase = 560;
constexpr WORD kValueBase = 180;
constexpr WORD kCmdSetValue = 198;
constexpr WORD kBitsTx3080Uart = 0x0200;
constexpr AcbStatus kIncompatible = 0x70001012;
constexpr AcbStatus kCheckIoModule = 0x7000101B;

// What one line names. With specific set, id and base come from the line itself, and engines is
// not looked up in the database.
struct PrimitiveLine {
  std::string name;
  bool specific = false;
  DWORD termination = 0;
  PrimitiveEntry entry;
};

// The family name and what names the primitive: SPECIFIC's own tokens (a
// file only when loading), else the database.
AcbStatus read_primitive(Loader& l, Arguments& args, WORD bits, bool loading, PrimitiveLine* line) {
  if (!args.word(line->name)) return LOADACB_ERR_ARGUMENT;
  if (line->name == "SPECIFIC") {
    long base = 0;
    line->specific = true;
    if (!args.hex(line->entry.id) || !args.decimal(base) || (loading && !args.word(line->entry.file)))
      return LOADACB_ERR_ARGUMENT;
    line->entry.base = static_cast<WORD>(base);
    return 0;
  }
  if (loading && line->name == "SCSI") {
    std::string option;
    if (!args.word(option)) return LOADACB_ERR_ARGUMENT;
    // Loading SCSI requires an option word, but only TERM_DISABLE changes anything; other words
    // give 0.
    line->termination = option == "TERM_DISABLE" ? 1 : 0;
  }
  const AcbStatus status = database(l).primitive(line->name, bits, &line->entry);
  // A failed UART lookup on a board with the 0x0200 bit is reported as a module to check; other
  // boards keep the database's status.
  if (status && line->name == "UART" && (bits & kBitsTx3080Uart)) return kCheckIoModule;
  return status;
}

// The base number is itself the open command, and for SCSI it carries the termination value. The
// version question that follows confirms that the primitive answers; the number itself is dropped
// here.
AcbStatus open_primitive(Loader& l, const PrimitiveLine& line) {
  const DWORD board = current_board(l);
  const WORD base = line.entry.base;
  WORD version = 0;
  if (base == kScsiBase) {
    if (AcbStatus status = send(board, kScsiBase, {line.termination}, kOpenSeconds)) return status;
    return primitive_version(board, base, &version);
  }
  if (AcbStatus status = BoardCommand(base, 0).execute(board)) return status;
  return primitive_version(board, base, &version);
}

// After the open: the value of base 180, the log kinds of the log driver.
AcbStatus after_open(Loader& l, const PrimitiveLine& line, Arguments& args) {
  // The log driver's remaining tokens are kinds of logging, not a log option, so do_loadprim does
  // not call log_option for this base.
  if (line.entry.base == kLogBase) return log_kinds(l, args);
  if (line.entry.base != kValueBase) return 0;
  DWORD value = 0;
  // The value is optional: a missing one, or 0, sends no command and is no error.
  if (!args.hex(value) || value == 0) return 0;
  BoardCommand command(kCmdSetValue, 16);
  command.put<DWORD>(0, value);
  return command.execute(current_board(l));
}

}  // namespace

// The log option among the line's further tokens (blanks and commas
// separate them; other tokens are passed over).
LogLevel log_option(Arguments args) {
  // args is a copy, so reading to the end here leaves the caller's position for after_open. The
  // last option found wins: LOG,LOG2 gives kLog2.
  args.commas_separate();
  LogLevel level = LogLevel::kNone;
  for (std::string token; args.word(token);)
    if (LogLevel found = log_level_of(token); found != LogLevel::kNone) level = found;
  return level;
}

AcbStatus primitive_version(DWORD board, WORD base, WORD* version) {
  // For base 120 the question is command 122.
  BoardCommand ask(static_cast<WORD>(base + 2), 0);
  if (AcbStatus status = ask.execute(board)) return status;
  *version = ask.answer<WORD>(0);
  return 0;
}

AcbStatus say_primitive_version(DWORD board, WORD base) {
  WORD version = 0;
  if (AcbStatus status = primitive_version(board, base, &version)) return status;
  say("\n   Driver version is: %d.%d\n", version >> 8, version & 0xFF);
  return 0;
}

AcbStatus load_primitive_file(Loader& l, const PrimitiveEntry& entry, const std::string& name, LogLevel level) {
  std::string file = full_name(l, name);
  if (AcbStatus status = prepare_logging(l, level, file)) return status;
  const DWORD board = current_board(l);
  const AcbStatus loaded = echoed_load(
      l, [&](DWORD keep) { return AcbLoadPrimitive(board, file.c_str(), entry.id, entry.base, 7, keep); });
  if (loaded) return said_if_unopened(loaded, file);
  return set_log_level(l, level, entry.id, file);
}

AcbStatus do_loadprim(Loader& l, Arguments& args) {
  const WORD bits = board_engine_bits(l);
  PrimitiveLine line;
  if (AcbStatus status = read_primitive(l, args, bits, true, &line)) return status;
  const DWORD board = current_board(l);
  WORD version = 0;
  // Needs the base from read_primitive and stands before the engine check: a primitive that
  // already answers gives success without being compared, loaded or opened again.
  if (primitive_version(board, line.entry.base, &version) == 0) return 0;  // already loaded
  // At least one engine bit must be shared: engines 0x0004 against bits 0x0400 leaves 0 and gives
  // kIncompatible. SPECIFIC is exempt because it has no engines from the database.
  if (!line.specific && (line.entry.engines & bits) == 0) return kIncompatible;
  if (line.entry.base == kScannerBase || line.entry.base == kPrinterBase) return load_device(l, args, line.entry, bits);
  const LogLevel level = line.entry.base == kLogBase ? LogLevel::kNone : log_option(args);
  if (AcbStatus status = load_primitive_file(l, line.entry, line.entry.file, level)) return status;
  AcbStatus status = open_primitive(l, line);
  if (!status) status = say_primitive_version(board, line.entry.base);
  if (status) {
    // A primitive that loads but fails to open or to give its version is taken off the board; the
    // caller gets the earlier failure, not the unload's result.
    unload_object(board, line.entry.id);
    return status;
  }
  return after_open(l, line, args);
}

AcbStatus do_unloadprim(Loader& l, Arguments& args) {
  PrimitiveLine line;
  if (AcbStatus status = read_primitive(l, args, board_engine_bits(l), false, &line)) return status;
  const WORD base = line.entry.base;
  if (base == kScannerBase || base == kPrinterBase) return unload_device(l, base);
  const DWORD board = current_board(l);
  // base + 1 goes out before the object is removed, 121 for base 120; if it fails, the object is
  // not unloaded.
  if (AcbStatus status = BoardCommand(static_cast<WORD>(base + 1), 0).execute(board)) return status;
  return unload_object(board, line.entry.id);
}

}  // namespace acbloader
