// Loads of data files (plain files, logic bit files, fonts) into memory
// allocated for them and announced to the board OS, and the copy of a memory
// file back to the host.

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "acb/acb_loads.h"
#include "acb/device_interface.h"
#include "../link/coff_format.h"
#include "../link/coff_source.h"
#include "../link/link_load.h"
#include "object_commands.h"
#include "win/export.h"
#include "win/file.h"
#include "win/path.h"

using namespace acbaccess;

namespace {

// Copies host files into board memory and copies a memory file back out. A load finds the address
// units per byte, opens the file, allocates a block, fills it and announces it under the caller's
// id; a failed copy or announcement gives the block back. The plain load takes its size from the
// file, the font load from the font's header. The unload asks the board OS for the address and
// size behind an id and writes the words there to a host file.
constexpr uint32_t kFontHeaderBytes = 60;
constexpr uint16_t kFontMagic = 0xABCD;

AcbStatus units_per_byte(DWORD board, DWORD* units) {
  AcbBitByteRecord record{};
  if (AcbStatus status = AcbBitByte(board, &record)) return status;
  *units = record.unitsPerByte;
  return 0;
}

// Announces data at an allocated address; on any failure the memory goes
// back to the board OS.
AcbStatus announce_or_release(DWORD board, DWORD id, DWORD address, DWORD bytes, AcbStatus status) {
  // The copy has already run when this is entered, as the caller passes its result in as the
  // status. A failed copy is therefore not announced.
  if (status == 0) status = announce_object(board, {id, 0, 0, address, 0, bytes});
  // The release's own status is dropped, so the caller gets the failure of the copy or the
  // announcement.
  if (status != 0) AcbReleaseMem(board, address);
  return status;
}

AcbStatus copy_whole_file(DWORD board, coff::ObjectSource& source, DWORD address, DWORD bytes) {
  std::vector<uint8_t> data;
  try {
    // The whole file is held in host memory at once, and by now the board block exists. Returning
    // a status instead of letting the exception out lets announce_or_release free that block.
    data.resize(bytes);
  } catch (const std::bad_alloc&) {
    return coff::kStatusOutOfMemory;
  }
  if (!source.read(0, data.data(), bytes)) return coff::kStatusPrematureEof;
  return AcbWriteNByte(board, data.data(), address, bytes);
}

AcbStatus copy_pieces(DWORD board, coff::ObjectSource& source, DWORD address, DWORD bytes, DWORD units) {
  BoardTarget target(board);
  return copy_font_pieces(source, target, address, bytes, units);
}

}  // namespace

ZEXPORT AcbStatus WINAPI AcbLoadFile(DWORD board, LPCSTR file, DWORD id, DWORD messages) {
  loader_text().restart(messages == 0);
  DWORD units = 0;
  if (AcbStatus status = units_per_byte(board, &units)) return status;
  std::unique_ptr<coff::ObjectSource> source = coff::open_host_file(file);
  if (source == nullptr) return coff::kStatusCannotOpen;
  // Board sizes are 32 bits. Without this test a file of 0x100000010 bytes would be cut to 16 by
  // the cast below.
  if (source->size() > 0xFFFFFFFFu) return coff::kStatusOutOfMemory;
  DWORD bytes = static_cast<DWORD>(source->size());
  DWORD address = 0;
  if (AcbStatus status = AcbAllocMem(board, &address, bytes)) return status;
  AcbStatus status = announce_or_release(board, id, address, bytes, copy_whole_file(board, *source, address, bytes));
  if (status == 0) {
    loader_text().say("\n   File load address = 0x%lx", static_cast<unsigned long>(address));
    loader_text().say("\n   File load size = 0x%lx\n", static_cast<unsigned long>(bytes) * units);
  }
  return status;
}

ZEXPORT AcbStatus WINAPI AcbLoadLCA(DWORD board, LPCSTR file, DWORD id, DWORD messages) {
  return AcbLoadFile(board, file, id, messages);
}

ZEXPORT AcbStatus WINAPI AcbLoadFont(DWORD board, LPCSTR file, DWORD id, DWORD messages) {
  loader_text().restart(messages == 0);
  DWORD units = 0;
  if (AcbStatus status = units_per_byte(board, &units)) return status;
  std::unique_ptr<coff::ObjectSource> source = coff::open_host_file(file);
  if (source == nullptr) return coff::kStatusCannotOpen;
  uint8_t header[kFontHeaderBytes];
  if (!source->read(0, header, sizeof header)) return coff::kStatusBadFont;
  coff::ByteOrder host{false};
  DWORD bytes = host.u32(header + 4);
  // The size field at offset 4, not the file's length, sets the allocation, so a zero there is
  // refused before the board is asked for memory.
  if (host.u16(header) != kFontMagic || bytes == 0) return coff::kStatusBadFont;
  DWORD address = 0;
  if (AcbStatus status = AcbAllocMem(board, &address, bytes)) return status;
  AcbStatus status = announce_or_release(board, id, address, bytes, copy_pieces(board, *source, address, bytes, units));
  if (status == 0) {
    loader_text().say("\n   Font load address = 0x%lx", static_cast<unsigned long>(address));
    loader_text().say("\n   Font load size = 0x%lx\n", static_cast<unsigned long>(bytes) * units);
  }
  return status;
}

// Words are read one at a time and stepped by two bytes' worth of address
// units, as the board reports them.
ZEXPORT AcbStatus WINAPI AcbUnloadFile(DWORD board, LPCSTR file, DWORD id) {
  const std::string native = zwin::native_path_inside_root(file);
  if (native.empty()) return coff::kStatusCannotOpen;
  HANDLE out = CreateFileA(native.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, 0);
  if (out == INVALID_HANDLE_VALUE) return coff::kStatusCannotOpen;
  AcbStatus status = 0;
  MemoryFile memory;
  DWORD units = 0;
  if ((status = query_memory_file(board, id, &memory)) == 0 && !memory.exists) status = coff::kStatusNoMemoryFile;
  if (status == 0) status = units_per_byte(board, &units);
  DWORD address = memory.address;
  // A word is 2 bytes, or 2 * units addresses: with 8 units per byte the address moves by 16, with
  // 1 by 2. A failure in the steps above keeps the loop from starting.
  for (DWORD word = 0; status == 0 && word < memory.bytes / 2; ++word, address += 2 * units) {
    WORD value = 0;
    if ((status = AcbReadWord(board, address, &value)) != 0) break;
    DWORD written = 0;
    if (!WriteFile(out, &value, sizeof value, &written, nullptr) || written != sizeof value)
      status = coff::kStatusPrematureEof;
  }
  // There is no return between the opening and this line, so the handle is closed on failures too.
  CloseHandle(out);
  return status;
}
