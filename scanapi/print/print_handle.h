#pragma once
// The print handle's record and the steps its functions share.

#include "ipl/context.h"
#include "win/types.h"
#include "win/ui/devmode.h"
#include "zerr.h"

namespace zrq::print {

inline constexpr char kTag[4] = {'C', 'P', 'S', 'P'};
inline constexpr const char* kSource = "PRINTER";
inline constexpr DWORD kPrinters = 20;  // entry 0 stays empty

struct PrinterEntry {
  char name[80];
  char port[80];
  char driver[13];
};

// The handle's block, zero-filled when made; its settings are fields, each
// flag setting followed by its capability word.
struct ZVPrintHandle {
  char tag[4];
  HIPLSETTINGS settings;
  LONG iplOpen;    // 1 while the handle holds a use of the image library
  HANDLE storage;  // the storage session of converted copies
  DWORD uActivePrinterMax;
  char szDefaultPrinter[80];
  char szDevice[80];
  char szPort[80];
  char szPrinterCap[kPrinters][80];
  char szDriver[13];
  PrinterEntry printerTable[kPrinters];
  BOOL bBusy;
  BOOL bPageStarted;
  BOOL bPageEndFailed;  // the started page's end failed: it is only ended again
  HANDLE hPrinter;
  HDC hPrintDC;
  DEVMODEA* pDevMode;  // the driver's record with its extra bytes
  DWORD devModeSize;
  BOOL bReserved;
  DWORD uTimeout;
  char szDocName[32];
  DWORD ufDuplex, ufDuplexCap;
  DWORD dwfSize, dwfSizeCap;
  DWORD dwfTray, dwfTrayCap;
  DWORD dwfDpi, dwfDpiCap;
  DWORD ufSrc, ufSrcCap;
  DWORD ufDst, ufDstCap;
  DWORD ufOrient, ufOrientCap;
  DWORD ufJogPos, ufJogPosCap;
  BOOL bGray, bGrayCap;
  BOOL bColor, bColorCap;
  DWORD uCopies;
  DWORD uCopiesMax;
  LONG rcPrintable[4];
  BYTE ucPaperSize[20];
};

// The record of a live print handle, else null.
ZVPrintHandle* resolve(HANDLE handle);

// The table shared by every print handle: one use taken or given back.
ZERR acquire_table(HANDLE* table);
ZERR release_table(void* handle);
HANDLE shared_table();

// Lists the printers of WIN.INI; a failure leaves the handle as it was.
ZERR list_printers(ZVPrintHandle& print);

// Reserving: the whole road, its undoing, and the steps used apart.
ZERR reserve(ZVPrintHandle& print);
void unreserve(ZVPrintHandle& print);
ZERR reset(ZVPrintHandle& print);
ZERR apply_settings(ZVPrintHandle& print);
ZERR read_back(ZVPrintHandle& print);
// Takes a caller's record (the block's bytes) as the printer's record.
ZERR take_record(ZVPrintHandle& print, const BYTE* block, SIZE_T blockSize);

// What a test has the printer report over its driver's answers
// (print_testing.cpp, zrq/testing.h): the capabilities after a probe, the
// settings after a read-back. Nothing changes while no test asks.
void report_capabilities(ZVPrintHandle& print);
void report_settings(ZVPrintHandle& print);

// Settings of the handle (ZRQ_Get / ZRQ_Set).
ZERR get(HANDLE handle, DWORD id, LONG index, DWORD size, void* out);
ZERR set(HANDLE handle, DWORD id, LONG index, DWORD size, DWORD_PTR value);

// The flags and the printer's codes (print_flags.cpp).
DWORD dpi_flag(LONG dpi);         // 0x1000 for a resolution of no flag
LONG dpi_of_flag(DWORD flag);     // 0 for 0x1000, -1 for no single known flag
DWORD paper_flag(LONG code);      // 0 for a paper of no flag
LONG paper_of_flag(DWORD flag);   // 0 for 0 or no known flag
DWORD bin_flag(LONG bin);
LONG bin_of_flag(DWORD flag, LONG current, bool severalBins);
ZERR duplex_flag(LONG duplex, DWORD* flag);
LONG duplex_of_flag(DWORD flag, LONG current);

}  // namespace zrq::print
