// The print settings: 23 of group 0x1003 in a table shared by all print
// handles, each a field of the handle's block. Group mask 1 marks those
// that need a reserved printer.

#include <array>
#include <cstddef>

#include "print_handle.h"
#include "services/shared_table.h"
#include "zcl/settings.h"
#include "zrq/print.h"

namespace zrq::print {
namespace {

// Describes each print setting once, as a constant row, and turns the rows into the table that
// print handles share. A row gives the setting's place as an offset into ZVPrintHandle, so the
// values stay in each handle, whose block accompanies every read and write. build fills a new
// table from the rows and is passed to the SharedTable by acquire_table. shared_table passes no
// builder, so a table has to be acquired before settings are used, and release_table hands it
// back.
struct Entry {
  DWORD id;
  const char* name;
  DWORD type;
  DWORD flags;
  DWORD group;
  DWORD capability;  // the fixed capability, or what the capability word starts as
  DWORD defaultValue;
  // Bytes from the start of ZVPrintHandle.
  DWORD offset;
  DWORD elementSize;
  // Larger than elementSize only for a setting with several elements: szPrinterCap has kPrinters
  // elements of 80 bytes.
  DWORD totalSize;
  DWORD capOffset;  // 0: none
};

#define ZRQ_FIELD(member) static_cast<DWORD>(offsetof(ZVPrintHandle, member))
// Fills the last four members of a row. The sizes are fixed at 4, so the field must be four bytes
// wide.
#define ZRQ_NUMBER(member) ZRQ_FIELD(member), 4, 4, 0
// Pastes Cap onto the name, so ufDuplex needs a ufDuplexCap field beside it in the handle.
#define ZRQ_FLAGS(member) ZRQ_FIELD(member), 4, 4, ZRQ_FIELD(member##Cap)

constexpr DWORD kRO = ZCLSET_F_READONLY;
constexpr DWORD kText = ZCLSET_F_NORANGE;
constexpr DWORD kFixedFlag = ZCLSET_F_READONLY | ZCLSET_F_NORANGE | ZCLSET_F_FIXEDCAP | ZCLSET_F_ZEROOK;  // 0xB1
constexpr DWORD kSingle = ZCLSET_F_NORANGE | ZCLSET_F_SINGLE;                                            // 0x110
constexpr DWORD kBlock = ZCLSET_F_READONLY | ZCLSET_F_NOINILOAD | ZCLSET_F_NOINISAVE | ZCLSET_F_NORANGE;  // 0x1D

// Where a row has a capability field, its capability holds only until a printer is probed. dwfDpi
// starts with 511, which includes its default 32, and probe_resolutions then stores the printer's
// own flags in dwfDpiCap.
constexpr std::array<Entry, 23> kEntries{{
    {ZVP_bReserved, "bReserved", ZCLSET_BOOL, kFixedFlag, 0, 1, 0, ZRQ_NUMBER(bReserved)},
    {ZVP_uTimeout, "uTimeout", ZCLSET_UINT, 0, 1, 0, 0, ZRQ_NUMBER(uTimeout)},
    {ZVP_ufDuplex, "ufDuplex", ZCLSET_FLAGSET, kSingle, 1, 1, 1, ZRQ_FLAGS(ufDuplex)},
    {ZVP_bGray, "bGray", ZCLSET_BOOL, kText, 1, 0, 0, ZRQ_FLAGS(bGray)},
    {ZVP_dwfSize, "dwfSize", ZCLSET_FLAGS, kSingle, 1, 128, 128, ZRQ_FLAGS(dwfSize)},
    {ZVP_dwfTray, "dwfTray", ZCLSET_FLAGS, kSingle | kRO, 1, 128, 128, ZRQ_FLAGS(dwfTray)},
    {ZVP_dwfDpi, "dwfDpi", ZCLSET_FLAGS, kSingle, 1, 511, 32, ZRQ_FLAGS(dwfDpi)},
    {ZVP_ufDst, "ufDst", ZCLSET_FLAGSET, kSingle, 1, 256, 256, ZRQ_FLAGS(ufDst)},
    {ZVP_ufOrient, "ufOrient", ZCLSET_FLAGSET, kSingle, 1, 1, 1, ZRQ_FLAGS(ufOrient)},
    {ZVP_rcPrintable, "rcPrintable", ZCLSET_BINARY, kBlock, 1, 0, 0, ZRQ_FIELD(rcPrintable), 16, 16, 0},
    {ZVP_szPrinterCap, "szPrinterCap", ZCLSET_BINARY, kBlock | ZCLSET_F_NOINIT, 0, 0, 0, ZRQ_FIELD(szPrinterCap), 80,
     80 * kPrinters, 0},
    {ZVP_szDevice, "szDevice", ZCLSET_STRING, kText, 0, 0, 0, ZRQ_FIELD(szDevice), 80, 80, 0},
    {ZVP_hPrintDC, "hPrintDC", ZCLSET_UINT, kText, 1, 0, 0, ZRQ_NUMBER(hPrintDC)},
    {ZVP_szDocName, "szDocName", ZCLSET_STRING, kText, 0, 0, 0, ZRQ_FIELD(szDocName), 32, 32, 0},
    {ZVP_bColor, "bColor", ZCLSET_BOOL, kText, 1, 0, 0, ZRQ_FLAGS(bColor)},
    {ZVP_ufSrc, "ufSrc", ZCLSET_FLAGSET, kSingle, 1, 8, 8, ZRQ_FLAGS(ufSrc)},
    {ZVP_uActivePrinterMax, "uActivePrinterMax", ZCLSET_UINT, kText, 0, 0, 0, ZRQ_NUMBER(uActivePrinterMax)},
    {ZVP_bBusy, "bBusy", ZCLSET_BOOL, kFixedFlag, 0, 1, 0, ZRQ_NUMBER(bBusy)},
    {ZVP_szDefaultPrinter, "szDefaultPrinter", ZCLSET_STRING, kText, 0, 0, 0, ZRQ_FIELD(szDefaultPrinter), 80, 80, 0},
    {ZVP_ufJogPos, "ufJogPos", ZCLSET_FLAGSET, kSingle, 1, 7, 2, ZRQ_FLAGS(ufJogPos)},
    {ZVP_uCopies, "uCopies", ZCLSET_UINT, kText, 0, 0, 0, ZRQ_NUMBER(uCopies)},
    {ZVP_uCopiesMax, "uCopiesMax", ZCLSET_UINT, kText, 0, 0, 0, ZRQ_NUMBER(uCopiesMax)},
    {ZVP_ucPaperSize, "ucPaperSize", ZCLSET_BINARY, kBlock, 1, 0, 0, ZRQ_FIELD(ucPaperSize), 20, 20, 0},
}};
static_assert(kEntries.size() == 23);

#undef ZRQ_FLAGS
#undef ZRQ_NUMBER
#undef ZRQ_FIELD

// String and binary defaults are passed as pointers, so they refer to static storage that outlives
// the table.
constexpr char kEmpty[] = "";
// As long as the largest binary setting, szPrinterCap; a larger one would need this to grow with
// it.
constexpr BYTE kZeros[80 * kPrinters] = {};

// The timeout's range, which the table does not otherwise bound.
constexpr LONG kTimeoutMax = 65535;

// Builds all or nothing: `out` is written only once every row has been added.
ZERR build(HANDLE* out) {
  ZCLSETTable table = 0;
  if (ZERR status = ZCLSETTableCreate(&table)) return status;
  for (const Entry& e : kEntries) {
    DWORD_PTR defaultValue = e.defaultValue;
    // For these two types the row's own default is replaced by a pointer.
    if (e.type == ZCLSET_STRING) defaultValue = reinterpret_cast<DWORD_PTR>(kEmpty);
    if (e.type == ZCLSET_BINARY) defaultValue = reinterpret_cast<DWORD_PTR>(kZeros);
    const LONG maximum = e.id == ZVP_uTimeout ? kTimeoutMax : 0;
    ZERR status = ZCLSETAdd(table, e.id, e.flags, e.group, 0, maximum, 0, 0, e.capability, defaultValue, e.name, e.type,
                            e.elementSize, e.offset, e.capOffset, 0, e.totalSize, 0, 0);
    if (status != ZERR_OK) {
      // Discards the rows added so far, so a failed build leaves no table behind.
      ZCLSETTableDestroy(table);
      return status;
    }
  }
  *out = table;
  return ZERR_OK;
}

SharedTable& table() {
  // Created on the first call, so it does not depend on the order in which other static objects
  // are set up.
  static SharedTable shared;
  return shared;
}

}  // namespace

ZERR acquire_table(HANDLE* out) { return table().acquire(build, out); }
ZERR release_table(void* handle) { return table().release(handle); }
HANDLE shared_table() { return table().current(); }

}  // namespace zrq::print
