#pragma once
// The linker over a board reached through the library's own calls.

#include "acb/acbwin32.h"
#include "coff_linker.h"

namespace acbaccess {

// Board writes through AcbWriteNByte.
class BoardTarget : public coff::LinkTarget {
 public:
  explicit BoardTarget(DWORD board) : board_(board) {}
  AcbStatus write(uint32_t address, const uint8_t* bytes, uint32_t count) override;

 private:
  DWORD board_;
};

// Copies `bytes` bytes of a font file from its start to the board in
// pieces of at most 512 bytes, each at the next board address (`units`
// address units per byte); a short read gives the bad-font status.
AcbStatus copy_font_pieces(coff::ObjectSource& font, coff::LinkTarget& board, DWORD address, DWORD bytes,
                           DWORD units);

// Opens and links a host object file at a board address, with the messages
// into the loader text as it was last restarted; with a block, nothing is
// written outside it.
AcbStatus link_file(DWORD board, LPCSTR file, DWORD address, bool os_load, coff::LinkResult* result,
                    const coff::MemoryBlock* block = nullptr);

// The same with the object file already open (a load that sized it first
// links what it read, without opening the file again).
AcbStatus link_source(DWORD board, coff::ObjectSource& source, DWORD address, bool os_load,
                      coff::LinkResult* result, const coff::MemoryBlock* block = nullptr);

}  // namespace acbaccess
