#pragma once
// Print handles: the system's printers listed, one chosen by name, reserved
// (opened through the print spooler with a device context whose settings
// record carries the handle's settings) and pages printed on it through the
// image library's display code, fitted to the printable area. The handle's
// settings (group 0x1003) are read and written with ZVGetSetting,
// ZVSetSetting and ZVGetCap.
//
// Sequence: ZVPrintOpen, set ZVP_szDevice, ZVPrinterReserve,
// ZVPrinterDocStart, then per page ZVPrinterPageStart, ZVPrint ...,
// ZVPrinterPageEnd; ZVPrinterDocEnd, ZVPrinterUnreserve, ZVPrintClose.

#include "filterhub.h"
#include "win/handles.h"
#include "win/types.h"
#include "win/ui/gdi.h"
#include "zerr.h"
#include "zrq/export.h"

// A print handle is a token of the handle table of this kind.
#define ZWIN_KIND_ZVPRINT (ZWIN_KIND_LIBRARY_FIRST + 0x24)

// The settings object's emphasis switches.
#define ZVP_bHorzEmphasis 0x10030001u
#define ZVP_bVertEmphasis 0x10030002u
// The table's settings. "R" marks those that need a reserved printer: a
// value read before reserving gives -130 (ucPaperSize -112).
#define ZVP_bReserved 0x10030020u          // read only
#define ZVP_uTimeout 0x10030021u           // R; kept, not passed to the printer
#define ZVP_ufDuplex 0x10030022u           // R; 0x1 simplex, 0x2 long edge, 0x4 short edge
#define ZVP_bGray 0x10030023u              // R
#define ZVP_dwfSize 0x10030024u            // R; paper flags
#define ZVP_dwfTray 0x10030025u            // R; read only, kept
#define ZVP_dwfDpi 0x10030026u             // R; resolution flags (0x20 300 dpi ...)
#define ZVP_ufDst 0x10030027u              // R
#define ZVP_ufOrient 0x10030028u           // R; 0x1 portrait, 0x2 / 0x4 landscape
#define ZVP_rcPrintable 0x10030029u        // R; left, top, right, bottom (device pixels)
#define ZVP_szPrinterCap 0x1003002Au       // element i (1 to uActivePrinterMax): printer i's name
#define ZVP_szDevice 0x1003002Bu           // the chosen printer; a set chooses it
#define ZVP_hPrintDC 0x1003002Du           // R
#define ZVP_szDocName 0x1003002Eu
#define ZVP_hDevMode 0x10030030u           // the printer's settings record (below)
#define ZVP_bColor 0x10030031u             // R
#define ZVP_ufSrc 0x10030032u              // R; paper bin flags
#define ZVP_uActivePrinterMax 0x10030033u
#define ZVP_bBusy 0x10030034u              // read only: a document is started
#define ZVP_szDefaultPrinter 0x10030035u
#define ZVP_ufJogPos 0x10030036u           // R; kept, not passed to the printer
#define ZVP_uCopies 0x10030037u            // 1 to uCopiesMax (-26 otherwise)
#define ZVP_uCopiesMax 0x10030038u
#define ZVP_ucPaperSize 0x10030039u        // R; the paper as a 20-byte unit clip record

// ZVPrintOpen: a new print handle into *handle, with the printers of WIN.INI
// [PrinterPorts] listed (at most 19; a name's value is "driver,port,...")
// and [windows] device's printer as szDefaultPrinter; no printer is chosen.
// -108 for a null out pointer; -27 a printer list, driver or port too long,
// -24 a printer without driver or port; the image library's or the storage
// session's status. On failure *handle stays 0 and nothing is left open.
ZRQAPI ZERR WINAPI ZVPrintOpen(HANDLE* handle);

// ZVPrintClose: unreserves a reserved printer and closes the handle. -16
// for a bad handle; a failing close of the settings object, the library or
// the storage session is returned at once.
ZRQAPI ZERR WINAPI ZVPrintClose(HANDLE handle);

// ZVPrintValidateHandle: 0 for a live print handle, else -16.
ZRQAPI ZERR WINAPI ZVPrintValidateHandle(HANDLE handle);

// ZVPrinterReserve: opens the chosen printer, probes what it can do, makes
// its device context and applies the handle's settings. -16, -41 already
// reserved, -29 no printer chosen or it cannot be opened, -129 the driver
// refuses a record, -45 no device context; a failed reservation leaves the
// printer unreserved.
ZRQAPI ZERR WINAPI ZVPrinterReserve(HANDLE handle);
// ZVPrinterUnreserve: aborts a started document, deletes the context and
// closes the printer. -16, -112 not reserved.
ZRQAPI ZERR WINAPI ZVPrinterUnreserve(HANDLE handle);
// ZVPrinterReset: unreserves and reserves again (nothing when not
// reserved). -16, -110 while a document is started.
ZRQAPI ZERR WINAPI ZVPrinterReset(HANDLE handle);
// ZVPrinterDocStart: applies the settings and starts a document named
// szDocName. -16, -112 not reserved, -110 a document is started, -129.
ZRQAPI ZERR WINAPI ZVPrinterDocStart(HANDLE handle);
// ZVPrinterDocEnd: ends the document, which is no longer started even when
// its end fails. -16, -112, -110 none started; -58 disk full, -129 any
// other printer error (the spooler could not deliver or record the job).
ZRQAPI ZERR WINAPI ZVPrinterDocEnd(HANDLE handle);
// ZVPrinterPageStart: -16, -112, -110 without a document or with a page
// started, -129.
ZRQAPI ZERR WINAPI ZVPrinterPageStart(HANDLE handle);
// ZVPrinterPageEnd: the page goes to the printer. -16, -112, -110 without a
// document or page; -9 out of memory, -58 disk full, -53 cancelled by the
// user, -129 any other printer error. A page whose end fails stays started;
// its end tried again once the cause is gone (the disk or the spooler's job
// record writable again) ends it, counted once. Until then ZVPrint draws
// nothing on it (-110).
ZRQAPI ZERR WINAPI ZVPrinterPageEnd(HANDLE handle);
// ZVPrinterAbort: aborts a started document, then resets the printer.
// -16, -112, -129.
ZRQAPI ZERR WINAPI ZVPrinterAbort(HANDLE handle);

// ZVPrint: draws an in-memory image on the started page, fitted into the
// printable area (the settings object's fit and rotation are set for it).
// A multi-bit image goes as an 8-bit gray copy to a gray printer (bGray)
// and as a bitonal copy to a printer without colour. -16, -7 null image,
// -112 not reserved, -110 without a document and a page or on a page whose
// end failed; the image library's status otherwise.
ZRQAPI ZERR WINAPI ZVPrint(ImageDesc image, HANDLE handle, const RECT* imageRect, LONG xOffset, LONG yOffset,
                           DWORD flags);
