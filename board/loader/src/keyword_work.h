#pragma once
// What the keywords' work shares: the current board, file names in the file
// directory, the driver database, loads with their messages echoed, and the
// board's memory-file lookup.

#include <string>

#include "arguments.h"
#include "database.h"
#include "loader_state.h"

namespace acbloader {

inline constexpr AcbStatus kCannotOpenFile = 0x40001010;
inline constexpr AcbStatus kNoMemoryFile = 0x20001004;
inline constexpr AcbStatus kUnknownPrimitive = 0x20001002;
inline constexpr AcbStatus kMemoryFileExists = 0x20001003;
inline constexpr WORD kCmdUnloadObject = 9;
inline constexpr WORD kCmdQueryFile = 10;

Slot& current(Loader& l);
DWORD current_board(Loader& l);
// A name that starts with "\", "." or a drive stays as it is; any other is
// in the file directory.
std::string full_name(const Loader& l, const std::string& name);
// full_name of a file a line names, when it lies inside the machine root
// (after its links are followed): 0. A name that leads outside gives
// kCannotOpenFile, said as for a file that does not open, and nothing is
// loaded from it.
AcbStatus file_of_line(const Loader& l, const std::string& name, std::string* file);
Database database(const Loader& l);
// The engine bits of the current board (a TX3080 probes its I/O modules).
WORD board_engine_bits(Loader& l);

void echo_loader_text();

// Runs a load with its messages kept in the library's text, then writes that
// text out; in output mode 2 the load writes to the standard output itself.
template <typename Load>
AcbStatus echoed_load(Loader& l, Load load) {
  const bool keep = l.mode != 2;
  const AcbStatus status = load(keep ? 1u : 0u);
  if (keep) echo_loader_text();
  return status;
}
// "Cannot open file" for a file a load could not open.
AcbStatus said_if_unopened(AcbStatus status, const std::string& file);

// Command 10: where a memory file lies on the board.
struct MemoryFile {
  bool exists = false;
  DWORD address = 0;
  DWORD bytes = 0;
};
AcbStatus query_file(DWORD board, DWORD id, MemoryFile* file);
// The object must be on the board (0x20001004 otherwise).
AcbStatus must_be_on_board(DWORD board, DWORD id);
AcbStatus unload_object(DWORD board, DWORD id);

// The keywords' work.
AcbStatus do_loados(Loader& l, Arguments& args);
AcbStatus do_loadtask(Loader& l, Arguments& args);
AcbStatus do_loadfont(Loader& l, Arguments& args);
AcbStatus do_loadfile(Loader& l, Arguments& args);
AcbStatus do_loadprim(Loader& l, Arguments& args);
AcbStatus do_unloadprim(Loader& l, Arguments& args);
AcbStatus do_diag(Loader& l, Arguments& args);

}  // namespace acbloader
