#pragma once
// The board OS commands of the loads: announce a loaded object (8) and look
// a memory file up (10), each waiting at most 3 seconds for its answer.

#include "acb/acbwin32.h"

namespace acbaccess {

struct Announcement {
  DWORD id = 0;
  WORD first = 0;
  WORD second = 0;
  DWORD address = 0;
  DWORD entry = 0;
  DWORD bytes = 0;
};
AcbStatus announce_object(DWORD board, const Announcement& object);

struct MemoryFile {
  bool exists = false;
  DWORD address = 0;
  DWORD bytes = 0;
};
AcbStatus query_memory_file(DWORD board, DWORD id, MemoryFile* file);

}  // namespace acbaccess
