// LOADOS, LOADTASK, LOADFONT and LOADFILE: the board OS and the objects and
// data files a running board OS keeps by id.

#include <cstring>

#include "acb/acb_loads.h"
#include "engine_bits.h"
#include "keyword_work.h"
#include "log_driver.h"

namespace acbloader {
namespace {

constexpr size_t kScbBytes = 48;
constexpr char kOsFamily[] = "ACBOS";

// The OS version and fault status the loaded image put in the SCB.
AcbStatus read_scb(Loader& l) {
  // The version is the word at byte 2 and the fault the double word at byte 8; memcpy takes them
  // out without any demand on alignment. A version of 0x0203 prints as 2.3.
  BYTE scb[kScbBytes] = {};
  if (AcbStatus status = AcbGetSCB(current_board(l), scb)) return status;
  WORD version = 0;
  DWORD fault = 0;
  std::memcpy(&version, scb + 2, sizeof version);
  std::memcpy(&fault, scb + 8, sizeof fault);
  say("\n   OS version is: %d.%d\n", version >> 8, version & 0xFF);
  // A fault only marks the slot; the status stays 0, so LOADOS itself still succeeds.
  if (fault) current(l).state = kOsFault;
  return 0;
}

using DataLoad = AcbStatus(WINAPI*)(DWORD, LPCSTR, DWORD, DWORD);

// A data file or font under an id, then found on the board by that id.
AcbStatus load_data(Loader& l, Arguments& args, DataLoad load) {
  DWORD id = 0;
  std::string name;
  if (!args.hex(id) || !args.word(name)) return LOADACB_ERR_ARGUMENT;
  std::string file;
  if (AcbStatus status = file_of_line(l, name, &file)) return status;
  const DWORD board = current_board(l);
  if (AcbStatus status = echoed_load(l, [&](DWORD keep) { return load(board, file.c_str(), id, keep); }))
    return status;
  return must_be_on_board(board, id);
}

}  // namespace

AcbStatus do_loados(Loader& l, Arguments&) {
  PrimitiveEntry os;
  // Both lookups come before the reset, so a failure in either returns with the board not yet
  // reset.
  if (AcbStatus status = database(l).primitive(kOsFamily, l.engine_id, &os)) return status;
  std::string file;
  if (AcbStatus status = file_of_line(l, os.file, &file)) return status;
  const DWORD board = current_board(l);
  if (AcbStatus status = AcbResetACBOS(board)) return status;
  // Marking the slot between reset and load means that a failed load leaves it kHalted instead of
  // in the state it had before the reset.
  current(l).state = kHalted;
  const AcbStatus loaded = echoed_load(l, [&](DWORD keep) { return AcbLoadACBOS(board, file.c_str(), keep); });
  if (loaded) return said_if_unopened(loaded, file);
  // Set before read_scb, which may replace it with kOsFault.
  current(l).state = kOsLoaded;
  return read_scb(l);
}

AcbStatus do_loadtask(Loader& l, Arguments& args) {
  DWORD id = 0;
  std::string name, option;
  if (!args.hex(id) || !args.word(name)) return LOADACB_ERR_ARGUMENT;
  // The option may be missing; log_level_of gives kNone for whatever is not LOG or LOG2.
  args.word(option);
  say("\n\tId is: %lx\n", static_cast<unsigned long>(id));
  const LogLevel level = log_level_of(option);
  std::string file;
  if (AcbStatus status = file_of_line(l, name, &file)) return status;
  // Has to run before the load because it can change file to the debugging build's name;
  // set_log_level comes after the load because it looks the object up on the board by id.
  if (AcbStatus status = prepare_logging(l, level, file)) return status;
  if (level != LogLevel::kNone) say("\n Load log driver for application \n");
  const DWORD board = current_board(l);
  if (AcbStatus status =
          echoed_load(l, [&](DWORD keep) { return AcbLoadApplication(board, file.c_str(), id, keep); }))
    return said_if_unopened(status, file);
  if (AcbStatus status = set_log_level(l, level, id, file)) return status;
  return must_be_on_board(board, id);
}

AcbStatus do_loadfont(Loader& l, Arguments& args) { return load_data(l, args, AcbLoadFont); }
AcbStatus do_loadfile(Loader& l, Arguments& args) { return load_data(l, args, AcbLoadFile); }

}  // namespace acbloader
