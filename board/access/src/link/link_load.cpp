// Linking an object file into a board's memory through the board calls, and
// the copy of the loader text.

#include "link_load.h"

#include <algorithm>

#include "acb/acb_loads.h"
#include "coff_format.h"
#include "win/export.h"

namespace acbaccess {

// Connects the linker to a board: link_file opens a host file, and link_source wraps the board
// number in a BoardTarget for one call, so the linker's writes go out through AcbWriteNByte.
// Messages collect in the shared loader text, which AcbLinkLoad restarts before linking and
// AcbCopyDisplayBuf copies out.
AcbStatus BoardTarget::write(uint32_t address, const uint8_t* bytes, uint32_t count) {
  return AcbWriteNByte(board_, bytes, address, count);
}

AcbStatus copy_font_pieces(coff::ObjectSource& font, coff::LinkTarget& board, DWORD address, DWORD bytes,
                           DWORD units) {
  constexpr DWORD kPieceBytes = 512;
  uint8_t piece[kPieceBytes];
  for (DWORD done = 0; done < bytes;) {
    DWORD n = std::min(bytes - done, kPieceBytes);
    if (!font.read(done, piece, n)) return coff::kStatusBadFont;
    // A failed write ends the copy with its status; pieces already written stay on the board.
    if (AcbStatus status = board.write(address, piece, n)) return status;
    // The address moves in address units and done in bytes: with 8 units per byte, a full piece
    // advances them by 4096 and 512.
    address += n * units;
    done += n;
  }
  return 0;
}

AcbStatus link_file(DWORD board, LPCSTR file, DWORD address, bool os_load, coff::LinkResult* result,
                    const coff::MemoryBlock* block) {
  std::unique_ptr<coff::ObjectSource> source = coff::open_host_file(file);
  if (source == nullptr) return coff::kStatusCannotOpen;
  return link_source(board, *source, address, os_load, result, block);
}

AcbStatus link_source(DWORD board, coff::ObjectSource& source, DWORD address, bool os_load,
                      coff::LinkResult* result, const coff::MemoryBlock* block) {
  BoardTarget target(board);
  return coff::link_object(source, address, os_load, target, loader_text(), result, block);
}

}  // namespace acbaccess

using namespace acbaccess;

ZEXPORT AcbStatus WINAPI AcbLinkLoad(LPCSTR file, DWORD address, DWORD messages, DWORD board) {
  loader_text().restart(messages != 0);
  // No block is passed, so the 32-bit address space is the only bound on where sections may lie.
  return link_file(board, file, address, false, nullptr);
}

ZEXPORT AcbStatus WINAPI AcbCopyDisplayBuf(LPSTR buffer, DWORD size) {
  loader_text().copy(buffer, size);
  return 0;
}
