// Helpers the keywords' work shares.

#include "keyword_work.h"

#include "win/path.h"

#include "acb/acb_loads.h"
#include "board_command.h"
#include "engine_bits.h"

namespace acbloader {

// Gives the keywords their common steps: finding the current board and its files, echoing library
// messages, and sending memory-file commands. The current slot is indexed without a check, so a
// board must have been made current before anything here that uses it.
Slot& current(Loader& l) { return l.slots[static_cast<size_t>(l.current)]; }
DWORD current_board(Loader& l) { return current(l).board; }

std::string full_name(const Loader& l, const std::string& name) {
  // "C:x.out" stays as it is, while "fonts\a.fnt" gets the file directory put in front.
  const bool drive = name.size() >= 2 && name[1] == ':';
  if (drive || name.starts_with("\\") || name.starts_with(".")) return name;
  return l.directory + "\\" + name;
}

AcbStatus file_of_line(const Loader& l, const std::string& name, std::string* file) {
  *file = full_name(l, name);
  if (zwin::native_path_inside_root(file->c_str()).empty()) return said_if_unopened(kCannotOpenFile, *file);
  return 0;
}

Database database(const Loader& l) { return Database(l.directory + "\\" + l.database); }

WORD board_engine_bits(Loader& l) {
  const DWORD board = current_board(l);
  return engine_bits(current(l).gsp.boardType,
                     [board](DWORD address, WORD* value) { return AcbReadWord(board, address, value) == 0; });
}

void echo_loader_text() {
  char text[600] = {};
  AcbCopyDisplayBuf(text, sizeof text);
  // Passed through "%s" so that a percent sign in the library's text is not read as a format.
  say("%s", text);
}

AcbStatus said_if_unopened(AcbStatus status, const std::string& file) {
  if (status == kCannotOpenFile) say("\nCannot open file %s", file.c_str());
  return status;
}

AcbStatus query_file(DWORD board, DWORD id, MemoryFile* file) {
  BoardCommand command(kCmdQueryFile, sizeof(DWORD));
  command.put<DWORD>(0, id);
  // On failure `*file` keeps what it held, so callers must look at the status first.
  if (AcbStatus status = command.execute(board)) return status;
  file->exists = command.answer<WORD>(0) != 0;
  file->address = command.answer<DWORD>(12);
  file->bytes = command.answer<DWORD>(20);
  return 0;
}

AcbStatus must_be_on_board(DWORD board, DWORD id) {
  MemoryFile file;
  if (AcbStatus status = query_file(board, id, &file)) return status;
  return file.exists ? 0 : kNoMemoryFile;
}

AcbStatus unload_object(DWORD board, DWORD id) {
  BoardCommand command(kCmdUnloadObject, 12);
  command.put<DWORD>(0, id).put<WORD>(4, 1).put<WORD>(6, 0).put<DWORD>(8, 0);
  return command.execute(board);
}

}  // namespace acbloader
