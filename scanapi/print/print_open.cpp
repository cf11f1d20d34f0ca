// Print handles: open (with the printer listing), close and the handle
// check.

#include <cstring>
#include <string_view>

#include "ipl/settings.h"
#include "print_handle.h"
#include "services/statuses.h"
#include "win/profile.h"
#include "zcl/exception.h"
#include "zcl/memory.h"
#include "zcl/settings.h"
#include "zrq/print.h"
#include "zrq/storage.h"

namespace zrq::print {

// Opens, checks and closes print handles, and lists the printers named in the profile. ZVPrintOpen
// registers a zero-filled, tagged block and has build take the shared table, the image library, a
// settings object, a storage session and the printer listing, in that order; the token is given
// out only when all of it worked. close_parts releases what the block's fields and tableTaken show
// as held, so it serves a half-built handle as well as ZVPrintClose.
ZVPrintHandle* resolve(HANDLE handle) {
  auto* record = zwin::resolve<ZVPrintHandle>(handle, ZWIN_KIND_ZVPRINT);
  if (record == nullptr || std::memcmp(record->tag, kTag, sizeof kTag) != 0) return nullptr;
  return record;
}

namespace {

constexpr DWORD kListSize = 2048;
// 19 printers, as entry 0 of the tables stays empty.
constexpr DWORD kMaxListed = kPrinters - 1;

// Field `n` (0 first) of a comma-separated text into a buffer of `size`
// characters with its terminator: -24 when missing or empty, -27 when it
// does not fit.
template <size_t N>
ZERR field(std::string_view text, int n, char (&out)[N], size_t size = N) {
  for (int i = 0; i < n; ++i) {
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos) return ZERR_BAD_PARAM;
    text.remove_prefix(comma + 1);
  }
  // For the last field find returns npos, and substr then takes all the rest. With
  // "winspool,Ne00:,15,45" and n of 1, the loop drops "winspool," and this line leaves "Ne00:".
  text = text.substr(0, text.find(','));
  if (text.empty()) return ZERR_BAD_PARAM;
  // The size counts the terminator: the 13-byte driver field takes 12 characters, and 13 are
  // refused rather than cut.
  if (text.size() >= size) return ZERR_BUFFER_SMALL;
  std::memset(out, 0, N);
  std::memcpy(out, text.data(), text.size());
  return ZERR_OK;
}

// A name cut to 79 characters.
void copy_name(const char* name, char (&out)[80]) {
  std::memset(out, 0, sizeof out);
  // At most 79 bytes are copied, so the last byte keeps the zero from the memset and the name is
  // always terminated.
  std::memcpy(out, name, strnlen(name, sizeof out - 1));
}

// The listing is made in a copy of the handle's fields and kept only whole.
struct Listing {
  DWORD count = 0;
  char szDefaultPrinter[80] = {};
  char szPrinterCap[kPrinters][80] = {};
  PrinterEntry printerTable[kPrinters] = {};
};

ZERR list_into(Listing& list) {
  char names[kListSize] = {};
  const DWORD length = GetProfileStringA("PrinterPorts", nullptr, "", names, kListSize);
  // With a null key the call returns the names one after another, each with its terminator, and an
  // empty one at the end. A list that was cut short returns the size less 2, here 2046, so that
  // length is refused.
  if (length >= kListSize - 2) return ZERR_BUFFER_SMALL;
  // The empty name ends the walk. Printers beyond the 19th are left out without an error.
  for (const char* name = names; *name != '\0' && list.count < kMaxListed; name += std::strlen(name) + 1) {
    // Raised before use, so the first printer lands in entry 1. szPrinterCap is filled at the same
    // index and must stay in step.
    PrinterEntry& entry = list.printerTable[++list.count];
    copy_name(name, entry.name);
    copy_name(name, list.szPrinterCap[list.count]);
    char value[257] = {};
    GetProfileStringA("PrinterPorts", name, "", value, sizeof value);
    // One printer without a driver or port, or with one too long, fails the whole listing and with
    // it the open.
    if (ZERR status = field(value, 0, entry.driver)) return status;
    if (ZERR status = field(value, 1, entry.port)) return status;
  }
  char device[257] = {};
  // The default of bare commas gives an empty first field, so a profile without a default printer
  // leaves szDefaultPrinter empty and is no error.
  GetProfileStringA("windows", "device", ",,,", device, sizeof device);
  const std::string_view text(device);
  const std::string_view first = text.substr(0, text.find(','));
  // Equal length is refused as well, to leave room for the terminator, which comes from the
  // zero-filled Listing.
  if (first.size() >= sizeof list.szDefaultPrinter) return ZERR_BUFFER_SMALL;
  std::memcpy(list.szDefaultPrinter, first.data(), first.size());
  return ZERR_OK;
}

ZERR build(ZVPrintHandle& print, bool& tableTaken) {
  HANDLE table = 0;
  if (ZERR status = acquire_table(&table)) return status;
  tableTaken = true;
  if (ZERR status = ZCLSETTableInitialize(table, &print)) return status;
  LONG count = 0;
  if (ZERR status = IPLOpen(&count, nullptr)) return status;
  print.iplOpen = 1;
  if (ZERR status = IPLSettingsOpen(&print.settings)) return status;
  if (ZERR status = ZVStorageOpen(&print.storage)) return status;
  if (ZERR status = list_printers(print)) return status;
  print.bBusy = FALSE;
  print.bPageStarted = FALSE;
  print.bPageEndFailed = FALSE;
  return ZERR_OK;
}

// Everything the handle holds; the first failure stops and is returned.
ZERR close_parts(ZVPrintHandle& print, bool tableTaken) {
  if (print.bReserved) unreserve(print);
  if (print.settings != 0) {
    if (ZERR status = IPLSettingsClose(print.settings)) return status;
    // Zeroed only after a successful close, so when a later part fails, ZVPrintClose can be called
    // again and skips what is already gone.
    print.settings = 0;
  }
  if (print.iplOpen) {
    if (ZERR status = IPLClose(nullptr, nullptr)) return status;
    print.iplOpen = 0;
  }
  if (print.storage != 0) {
    if (ZERR status = ZVStorageClose(print.storage)) return status;
    print.storage = 0;
  }
  return tableTaken ? release_table(&print) : ZERR_OK;
}

void free_handle(HANDLE token, ZVPrintHandle* print) {
  // Unregistered first, so that the token cannot lead to a freed block.
  zwin_handle_unregister(token, ZWIN_KIND_ZVPRINT);
  ZCLFree(print);
}

}  // namespace

ZERR list_printers(ZVPrintHandle& print) {
  Listing list;
  if (ZERR status = list_into(list)) return status;
  // Nothing in the handle changes before this point. The arrays are copied whole, so entries of a
  // longer earlier listing are overwritten with zeros.
  print.uActivePrinterMax = list.count;
  std::memcpy(print.szDefaultPrinter, list.szDefaultPrinter, sizeof list.szDefaultPrinter);
  std::memcpy(print.szPrinterCap, list.szPrinterCap, sizeof list.szPrinterCap);
  std::memcpy(print.printerTable, list.printerTable, sizeof list.printerTable);
  return ZERR_OK;
}

}  // namespace zrq::print

using zrq::print::ZVPrintHandle;

ZRQAPI ZERR WINAPI ZVPrintOpen(HANDLE* out) {
  return zcl::guarded(zrq::print::kSource, __LINE__, [&]() -> ZERR {
    if (out == nullptr) return ZERR_BAD_POINTER;
    *out = 0;
    ZERR status = ZERR_OK;
    auto* print = static_cast<ZVPrintHandle*>(ZCLAlloc(sizeof(ZVPrintHandle), ZCL_ALLOC_ZEROINIT, &status));
    // A null block must never be reported as success, so ZERR_NO_MEMORY stands in when the
    // allocator has set no status.
    if (print == nullptr) return status != ZERR_OK ? status : ZERR_NO_MEMORY;
    std::memcpy(print->tag, zrq::print::kTag, sizeof print->tag);
    const HANDLE token = zwin_handle_register(ZWIN_KIND_ZVPRINT, print);
    if (token == 0) {
      ZCLFree(print);
      return ZERR_NO_MEMORY;
    }
    bool tableTaken = false;
    status = zrq::print::build(*print, tableTaken);
    if (status != ZERR_OK) {
      zrq::print::close_parts(*print, tableTaken);
      zrq::print::free_handle(token, print);
      return status;
    }
    *out = token;
    return ZERR_OK;
  });
}

ZRQAPI ZERR WINAPI ZVPrintClose(HANDLE handle) {
  return zcl::guarded(zrq::print::kSource, __LINE__, [&]() -> ZERR {
    ZVPrintHandle* print = zrq::print::resolve(handle);
    if (print == nullptr) return ZERR_BAD_HANDLE;
    if (ZERR status = zrq::print::close_parts(*print, true)) return status;
    zrq::print::free_handle(handle, print);
    return ZERR_OK;
  });
}

ZRQAPI ZERR WINAPI ZVPrintValidateHandle(HANDLE handle) {
  return zrq::print::resolve(handle) != nullptr ? ZERR_OK : ZERR_BAD_HANDLE;
}
