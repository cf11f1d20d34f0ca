// The print handle's settings: the settings object's two emphasis
// switches, the printer's record as a global memory block, the choice of
// printer and the table's settings with their special cases.

#include <algorithm>
#include <cstring>

#include "ipl/settings.h"
#include "print_handle.h"
#include "services/statuses.h"
#include "win/memory.h"
#include "zcl/settings.h"
#include "zrq/print.h"

namespace zrq::print {
namespace {

// Bytes of the record that a block handed out carries.
constexpr DWORD kRecordCopied = 148;

// The group mask handed to the table: bit 1 admits the settings that need a reserved printer, and
// with 0 the table answers ZERR_INVALID_STATE for them.
DWORD group_of(const ZVPrintHandle& print) { return print.bReserved ? 1 : 0; }

// Anything but the horizontal id maps to the vertical one, so callers test is_emphasis first.
DWORD emphasis_property(DWORD id) { return id == ZVP_bHorzEmphasis ? IPLS_bHorzEmphasis : IPLS_bVertEmphasis; }

bool is_emphasis(DWORD id) { return id == ZVP_bHorzEmphasis || id == ZVP_bVertEmphasis; }

// The printer's record as a new movable block for the caller.
ZERR get_record(ZVPrintHandle& print, DWORD size, void* out) {
  // What the caller receives is the block's handle, not the record itself.
  if (size != sizeof(HGLOBAL)) return ZERR_PARAM_SIZE;
  if (!print.bReserved) return kZrqNotReserved;
  // Brings the record up to date with the handle's fields first, so this read fails with
  // kZrqSequencing while a page is started.
  if (ZERR status = apply_settings(print)) return status;
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, print.devModeSize);
  if (block == 0) return ZERR_NO_MEMORY;
  void* bytes = GlobalLock(block);
  if (bytes == nullptr) {
    GlobalFree(block);
    return ZERR_NO_MEMORY;
  }
  // The block has the full record size but carries at most 148 bytes of it; with a record of 500,
  // the last 352 stay zero.
  std::memcpy(bytes, print.pDevMode, std::min(kRecordCopied, print.devModeSize));
  GlobalUnlock(block);
  std::memcpy(out, &block, sizeof block);
  return ZERR_OK;
}

// A caller's record as the printer's; the block is freed whatever happens.
ZERR set_record(ZVPrintHandle& print, HGLOBAL block) {
  if (block == 0) return ZERR_BAD_HANDLE;
  ZERR status = kZrqNotReserved;
  if (print.bReserved) {
    // The block's size is the limit take_record checks the record's own lengths against.
    const SIZE_T size = GlobalSize(block);
    const auto* bytes = static_cast<const BYTE*>(GlobalLock(block));
    status = bytes == nullptr ? ZERR_BAD_HANDLE : take_record(print, bytes, size);
    if (bytes != nullptr) GlobalUnlock(block);
  }
  GlobalFree(block);
  return status;
}

// `size` bounds the caller's name: no more of it is read.
ZERR choose_printer(ZVPrintHandle& print, const char* text, DWORD size) {
  if (text == nullptr) return ZERR_BAD_POINTER;
  char name[sizeof print.szDevice] = {};
  std::memcpy(name, text, strnlen(text, std::min<size_t>(size, sizeof name - 1)));
  // Choosing the current printer again succeeds without a reset, even while a document runs.
  if (::strcasecmp(name, print.szDevice) == 0) return ZERR_OK;
  // Entry 0 is not searched. The second bound keeps the index inside the table whatever
  // uActivePrinterMax holds.
  for (DWORD i = 1; i <= print.uActivePrinterMax && i < kPrinters; ++i) {
    const PrinterEntry& entry = print.printerTable[i];
    if (::strcasecmp(name, entry.name) != 0) continue;
    // A document on the reserved printer keeps its printer.
    if (print.bBusy) return kZrqSequencing;
    // All three names are replaced before the reset, which opens the printer and creates its
    // context from them.
    std::memcpy(print.szDevice, entry.name, sizeof print.szDevice);
    std::memcpy(print.szPort, entry.port, sizeof print.szPort);
    std::memcpy(print.szDriver, entry.driver, sizeof print.szDriver);
    return reset(print);
  }
  return ZERR_BAD_VALUE;
}

// A change to one of these goes to the driver at once. Other table settings wait in the handle
// until the next apply_settings, for example when the record is fetched.
bool applies_on_change(DWORD id) {
  return id == ZVP_dwfSize || id == ZVP_dwfTray || id == ZVP_dwfDpi || id == ZVP_ufOrient;
}

ZERR table_set(ZVPrintHandle& print, DWORD id, LONG index, DWORD size, DWORD_PTR value) {
  const ZERR status = ZCLSETSet(shared_table(), &print, id, index, size, group_of(print), 0, value, nullptr);
  return status == ZERR_INVALID_STATE ? kZrqNotReserved : status;
}

}  // namespace

// Emphasis and the record are answered outside the table; the rest are read from the handle's
// block through it.
ZERR get(HANDLE handle, DWORD id, LONG index, DWORD size, void* out) {
  if (out == nullptr) return ZERR_BAD_POINTER;
  if (size == 0 || id == 0) return ZERR_BAD_VALUE;
  ZVPrintHandle* print = resolve(handle);
  if (print == nullptr) return ZERR_BAD_HANDLE;
  if (is_emphasis(id)) return IPLSettingsGet(print->settings, emphasis_property(id), index, out, size);
  if (id == ZVP_hDevMode) return get_record(*print, size, out);
  const ZERR status = ZCLSETGet(shared_table(), print, id, index, size, group_of(*print), 0, out, nullptr);
  if (status == ZERR_INVALID_STATE && id == ZVP_ucPaperSize) return kZrqNotReserved;
  return status;
}

// `value` is a number, a block handle or a pointer to text, depending on the id.
ZERR set(HANDLE handle, DWORD id, LONG index, DWORD size, DWORD_PTR value) {
  if (size == 0 || id == 0) return ZERR_BAD_VALUE;
  ZVPrintHandle* print = resolve(handle);
  if (print == nullptr) return ZERR_BAD_HANDLE;
  if (is_emphasis(id)) return IPLSettingsSet(print->settings, emphasis_property(id), index, value, size);
  if (id == ZVP_hDevMode) return set_record(*print, static_cast<HGLOBAL>(value));
  if (id == ZVP_szDevice && index == 0) return choose_printer(*print, reinterpret_cast<const char*>(value), size);
  // Checked here because the table entry has no range; a uCopiesMax of 0 refuses every count.
  if (id == ZVP_uCopies && index == 0 && (value < 1 || value > print->uCopiesMax)) return ZERR_BAD_VALUE;
  if (applies_on_change(id) && index == 0) {
    DWORD old = 0;
    // Remembers the old value so that setting the same one again costs no call to the driver.
    if (ZERR status = ZCLSETGet(shared_table(), print, id, 0, sizeof old, group_of(*print), 0, &old, nullptr)) {
      return status == ZERR_INVALID_STATE ? kZrqNotReserved : status;
    }
    if (ZERR status = table_set(*print, id, index, size, value)) return status;
    DWORD now = 0;
    // Read back from the table rather than taken from `value`, so the comparison uses what was
    // actually stored.
    ZCLSETGet(shared_table(), print, id, 0, sizeof now, group_of(*print), 0, &now, nullptr);
    return now != old ? apply_settings(*print) : ZERR_OK;
  }
  return table_set(*print, id, index, size, value);
}

}  // namespace zrq::print
