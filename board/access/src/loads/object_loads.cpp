// Loads of object files: the board OS at the start of free memory, and
// primitives and applications into memory allocated for them and announced
// to the board OS.

#include "acb/acb_loads.h"
#include "acb/device_interface.h"
#include "../link/coff_format.h"
#include "../link/link_load.h"
#include "object_commands.h"
#include "win/export.h"

using namespace acbaccess;

namespace {

constexpr DWORD kSpareBytes = 16;
constexpr DWORD kSpareBytesBitAddressed = 64;
constexpr DWORD kBitAddressedAlignment = 512;

// On the bit-addressed processor the object starts at the next 512-unit
// boundary strictly above the allocation, inside the 64 spare bytes.
DWORD link_address(const coff::ObjectSize& size, DWORD allocated) {
  if (size.target != coff::kTargetBitAddressed) return allocated;
  return (allocated + kBitAddressedAlignment) & ~(kBitAddressedAlignment - 1);
}

}  // namespace

ZEXPORT AcbStatus WINAPI AcbLoadACBOS(DWORD board, LPCSTR file, DWORD messages) {
  loader_text().restart(messages == 0);
  if (AcbStatus status = AcbResetACBOS(board)) return status;
  DWORD bank1_words = 0, bank1_start = 0, bank2_words = 0, bank2_start = 0;
  if (AcbStatus status = AcbGetFreeMemoryStats(board, &bank1_words, &bank1_start, &bank2_words, &bank2_start))
    return status;
  if (AcbStatus status = link_file(board, file, bank1_start, true, nullptr)) return status;
  AcbGspDefinition definition{};
  if (AcbStatus status = AcbGetGSPDefinition(board, &definition)) return status;
  return AcbPutSCBBoard(board, definition.boardType);
}

ZEXPORT AcbStatus WINAPI AcbLoadPrimitive(DWORD board, LPCSTR file, DWORD id, DWORD first, DWORD second,
                                          DWORD messages) {
  loader_text().restart(messages == 0);
  // One open of the file serves its size and its link.
  std::unique_ptr<coff::ObjectSource> source = coff::open_host_file(file);
  if (source == nullptr) return coff::kStatusCannotOpen;
  coff::ObjectSize size;
  if (AcbStatus status = coff::object_size(*source, &size)) return status;
  DWORD spare = size.target == coff::kTargetBitAddressed ? kSpareBytesBitAddressed : kSpareBytes;
  if (size.bytes > 0xFFFFFFFFu - spare) return coff::kStatusInvalidObject;  // no block that large
  DWORD allocated = 0;
  if (AcbStatus status = AcbAllocMem(board, &allocated, size.bytes + spare)) return status;
  // The object is written nowhere but in the memory allocated for it.
  const uint32_t units = size.target == coff::kTargetBitAddressed ? 8 : 1;
  const coff::MemoryBlock block{allocated, uint64_t{allocated} + (uint64_t{size.bytes} + spare) * units};
  coff::LinkResult linked;
  AcbStatus status = link_source(board, *source, link_address(size, allocated), false, &linked, &block);
  if (status == 0) {
    status = announce_object(board, {id, static_cast<WORD>(first), static_cast<WORD>(second), allocated, linked.entry,
                                     size.bytes});
  }
  if (status != 0) AcbReleaseMem(board, allocated);
  return status;
}

ZEXPORT AcbStatus WINAPI AcbLoadApplication(DWORD board, LPCSTR file, DWORD id, DWORD messages) {
  return AcbLoadPrimitive(board, file, id, 0, 0, messages);
}
