#pragma once
// The print spooler: the printers this machine knows, their settings records
// (DEVMODE), their capabilities, printer device contexts and print jobs.
//
// Printers are configured in "spooler.ini" in the Windows directory, one
// section per printer name:
//   Driver       the driver name (12 characters at most), default "ZIVRAPRN"
//   Port         the port, default "LPT1:"; "cups:QUEUE" prints on the CUPS
//                queue QUEUE (see below)
//   Resolutions  "X x Y" pairs in dpi separated by commas, default "300x300";
//                the first is the printer's default
//   Color        1 for a colour printer (24-bit pages), 0 monochrome (1-bit)
//   Papers       paper codes (DMPAPER_*) separated by commas, default "1";
//                the first is the default; codes without a known size are
//                left out
//   Bins         bin codes (DMBIN_*), default "7" (automatic)
//   Duplex       1 when the printer prints both sides
//   Landscape    the landscape angle, 0 (none), 90 or 270; default 90
//   Copies       the most copies one job can ask, default 1
//   Margins      left/right and top/bottom unprintable margins in
//                hundredths of an inch, default "25,25"
//   Pictures     1: a CUPS printer also leaves the PNG pictures of its
//                pages in the job's folder (other printers always do)
// `zwin::spool::install_printer` writes such a section and announces the
// printer in WIN.INI [PrinterPorts] and [Devices], as adding a printer does.
//
// A printer DC (CreateDC with a printer's device name) draws into a raster
// of the printable area at the record's resolution: 24 bits for a colour
// record, 1 bit otherwise. GetDeviceCaps answers the paper
// (PHYSICALWIDTH/HEIGHT) and where the raster sits on it
// (PHYSICALOFFSETX/Y). Each page of a job (StartPage ... EndPage) is written
// as a PNG file "PAGEnnnn.PNG" into the job's folder
// C:\WINDOWS\SPOOL\PRINTERS\JOBnnnnn, beside "JOB.INI" ([Job] Printer,
// Document, Pages, State "Printing", "Done" or "Cancelled"), so a person can
// look at what was printed. An aborted job's folder is removed.
//
// A CUPS printer (port "cups:QUEUE") prints through the CUPS server that
// CUPS_SERVER or the machine's client settings name. StartDoc checks the
// queue against the server's list (a queue that is missing, stopped or not
// accepting jobs fails the StartDoc, CUPS's message in the debug output)
// and creates the CUPS job, with the document name as its title and the
// record's copies, duplex, orientation and paper as IPP options; its id is
// [Job] CupsJob of "JOB.INI". The pages go page by page into a PDF (PWG
// raster for a queue that takes no PDF) in a private temporary folder; EndDoc
// checks the queue again and sends the document, which is then removed, and
// fails (cancelling the CUPS job, no half job left) when the queue stopped or
// refused it. AbortDoc and a cancelled job cancel the CUPS job. The CUPS
// back end (libzwincups.so) is loaded on the first use of CUPS, so nothing
// else needs libcups. A printer name without a section of "spooler.ini" is
// looked up among the CUPS queues; EnumPrinters lists both.
//
// Left out: printing to a file (DOCINFO lpszOutput), abort procedures,
// print processors and data types, forms, printer names on other machines,
// jobs shared between processes (each process numbers its jobs past the
// folders that exist).

#include <string>
#include <vector>

#include "win/types.h"
#include "win/ui/devmode.h"
#include "win/ui/types.h"

#include "win/export.h"
#define WINSPOOLAPI ZWINAPI_EXPORT

#ifndef ERROR_INVALID_LEVEL
#define ERROR_INVALID_LEVEL 124L
#endif
#ifndef ERROR_INVALID_PRINTER_NAME
#define ERROR_INVALID_PRINTER_NAME 1801L
#endif

#define PRINTER_ENUM_LOCAL 0x00000002
#define PRINTER_ENUM_CONNECTIONS 0x00000004
#define PRINTER_ATTRIBUTE_LOCAL 0x00000040
#define PRINTER_ATTRIBUTE_NETWORK 0x00000010
#define PRINTER_STATUS_PAUSED 0x00000001
#define PRINTER_STATUS_NOT_AVAILABLE 0x00001000

#define JOB_STATUS_PAUSED 0x00000001
#define JOB_STATUS_ERROR 0x00000002
#define JOB_STATUS_DELETING 0x00000004
#define JOB_STATUS_SPOOLING 0x00000008
#define JOB_STATUS_PRINTING 0x00000010
#define JOB_STATUS_PRINTED 0x00000080
#define JOB_STATUS_DELETED 0x00000100
#define JOB_STATUS_COMPLETE 0x00001000

// The handle kind of an open printer.
#define ZWIN_KIND_PRINTER 0x22

typedef struct _PRINTER_DEFAULTSA {
  LPSTR pDatatype;
  LPDEVMODEA pDevMode;
  DWORD DesiredAccess;
} PRINTER_DEFAULTSA, *LPPRINTER_DEFAULTSA;

typedef struct _PRINTER_INFO_1A {
  DWORD Flags;
  LPSTR pDescription;
  LPSTR pName;
  LPSTR pComment;
} PRINTER_INFO_1A, *LPPRINTER_INFO_1A;

typedef struct _PRINTER_INFO_2A {
  LPSTR pServerName;
  LPSTR pPrinterName;
  LPSTR pShareName;
  LPSTR pPortName;
  LPSTR pDriverName;
  LPSTR pComment;
  LPSTR pLocation;
  LPDEVMODEA pDevMode;
  LPSTR pSepFile;
  LPSTR pPrintProcessor;
  LPSTR pDatatype;
  LPSTR pParameters;
  LPVOID pSecurityDescriptor;
  DWORD Attributes;
  DWORD Priority;
  DWORD DefaultPriority;
  DWORD StartTime;
  DWORD UntilTime;
  DWORD Status;
  DWORD cJobs;
  DWORD AveragePPM;
} PRINTER_INFO_2A, *LPPRINTER_INFO_2A;

typedef struct _PRINTER_INFO_4A {
  LPSTR pPrinterName;
  LPSTR pServerName;
  DWORD Attributes;
} PRINTER_INFO_4A, *LPPRINTER_INFO_4A;

typedef struct _JOB_INFO_1A {
  DWORD JobId;
  LPSTR pPrinterName;
  LPSTR pMachineName;
  LPSTR pUserName;
  LPSTR pDocument;
  LPSTR pDatatype;
  LPSTR pStatus;
  DWORD Status;
  DWORD Priority;
  DWORD Position;
  DWORD TotalPages;
  DWORD PagesPrinted;
  SYSTEMTIME Submitted;
} JOB_INFO_1A, *LPJOB_INFO_1A;

typedef struct _DOCINFOA {
  int cbSize;
  LPCSTR lpszDocName;
  LPCSTR lpszOutput;
  LPCSTR lpszDatatype;
  DWORD fwType;
} DOCINFOA, *LPDOCINFOA;

// DocumentProperties modes.
#define DM_UPDATE 1
#define DM_COPY 2
#define DM_PROMPT 4
#define DM_MODIFY 8
#define DM_IN_BUFFER DM_MODIFY
#define DM_OUT_BUFFER DM_COPY
#ifndef IDOK
#define IDOK 1
#endif

// DeviceCapabilities queries.
#define DC_FIELDS 1
#define DC_PAPERS 2
#define DC_PAPERSIZE 3
#define DC_BINS 6
#define DC_DUPLEX 7
#define DC_SIZE 8
#define DC_EXTRA 9
#define DC_ENUMRESOLUTIONS 13
#define DC_ORIENTATION 17
#define DC_COPIES 18
#define DC_COLORDEVICE 32

#define DM_DEFAULTSOURCE_AUTO 7
#define DMBIN_UPPER 1
#define DMBIN_LOWER 2
#define DMBIN_MIDDLE 3
#define DMBIN_MANUAL 4
#define DMBIN_AUTO 7
#define DMDUP_SIMPLEX 1
#define DMDUP_VERTICAL 2
#define DMDUP_HORIZONTAL 3
#define DMRES_DRAFT (-1)
#define DMRES_LOW (-2)
#define DMRES_MEDIUM (-3)
#define DMRES_HIGH (-4)

// Answers of the job functions.
#define SP_ERROR (-1)
#define SP_APPABORT (-2)
#define SP_USERABORT (-3)
#define SP_OUTOFDISK (-4)
#define SP_OUTOFMEMORY (-5)

extern "C" {

// Opens a configured printer by name (case does not matter) into *printer.
// FALSE with ERROR_INVALID_PRINTER_NAME for an unknown name,
// ERROR_INVALID_PARAMETER for a null name or out pointer. The defaults are
// not read.
WINSPOOLAPI BOOL OpenPrinterA(LPSTR name, HANDLE* printer, LPPRINTER_DEFAULTSA defaults);
WINSPOOLAPI BOOL ClosePrinter(HANDLE printer);

// The printers of this machine: those of "spooler.ini", then the CUPS
// queues that have no section of their own. `flags` must ask for
// PRINTER_ENUM_LOCAL or PRINTER_ENUM_CONNECTIONS; `name` must be null or
// empty (no other print servers). Levels 1, 2 and 4; the structures come
// first in `buffer`, their strings after them. With too small a buffer:
// FALSE, ERROR_INSUFFICIENT_BUFFER and the size in *needed. Level 2 gives no
// settings record (pDevMode null); a CUPS queue that is stopped or refuses
// jobs has PRINTER_STATUS_PAUSED or PRINTER_STATUS_NOT_AVAILABLE.
WINSPOOLAPI BOOL EnumPrintersA(DWORD flags, LPSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                               LPDWORD returned);

// A job of the printer by the number StartDoc gave (level 1 only): its
// document, pages and status from "JOB.INI", and for a CUPS job its state
// and pages printed as CUPS reports them (JOB_STATUS_SPOOLING while the
// document is being made, PRINTING, PRINTED, DELETED when cancelled, ERROR
// when aborted by CUPS or failed). FALSE with ERROR_INVALID_PARAMETER for a
// job of no such number or another printer's, ERROR_INSUFFICIENT_BUFFER and
// *needed for too small a buffer.
WINSPOOLAPI BOOL GetJobA(HANDLE printer, DWORD job, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed);

// The printer's settings record. mode 0: the record's size (the DEVMODE and
// the driver's extra bytes). DM_OUT_BUFFER: `out` gets the printer's
// defaults, with DM_IN_BUFFER merged with the fields `in` names in
// dmFields; a value the printer cannot do keeps the default (a paper, bin or
// resolution it does not list, colour on a monochrome printer, duplex
// without duplex, landscape without a landscape angle; copies are held to 1
// ... Copies). `in` is read only as far as its dmSize (at most the DEVMODE's
// size); its driver bytes are never read (they hold nothing the driver
// needs, and nothing says the caller's block has them). IDOK,
// or -1 for a bad printer, a null `out` or an `in` whose dmSize is below
// the fields up to dmCollate or above the DEVMODE's size.
WINSPOOLAPI LONG DocumentPropertiesA(HWND window, HANDLE printer, LPSTR device, PDEVMODEA out, PDEVMODEA in,
                                     DWORD mode);

// One capability of the printer `device` (the port is not read): the count
// of items written to `output` (when not null), or the value asked for; -1
// for an unknown printer or query. DC_PAPERS WORD codes, DC_PAPERSIZE POINTs
// in tenths of a millimetre (portrait), DC_BINS WORD codes,
// DC_ENUMRESOLUTIONS LONG pairs (x, y), DC_DUPLEX 0 or 1, DC_ORIENTATION
// the landscape angle, DC_COPIES, DC_FIELDS, DC_SIZE, DC_EXTRA,
// DC_COLORDEVICE.
WINSPOOLAPI int DeviceCapabilitiesA(LPCSTR device, LPCSTR port, WORD capability, LPSTR output,
                                    const DEVMODEA* devmode);

// Gives a printer DC the settings of a record (merged as
// DocumentProperties merges); the page starts white. The DC, or 0 for a
// DC that is no printer's, a null record, or while a page is started.
WINSPOOLAPI HDC ResetDCA(HDC dc, const DEVMODEA* devmode);

// The job of a printer DC: StartDoc gives the job number (above 0) or
// SP_ERROR (a job already started, a bad DC or a job folder that cannot be
// made), or SP_OUTOFDISK / SP_ERROR when the job's "JOB.INI" cannot be
// written (the job is then not started). StartPage clears the page; EndPage
// writes it: above 0 on success, SP_USERABORT once the job was cancelled (the
// page is not written and stays started), SP_OUTOFDISK when the disk is full,
// SP_OUTOFMEMORY, SP_ERROR (a page that could not be written stays started,
// and EndPage tried again writes it); a page written whose count "JOB.INI"
// cannot take gives SP_OUTOFDISK or SP_ERROR, but the page is ended and kept,
// and the next record written counts it: that of the next page, or of
// EndPage tried again before any page is started, which then answers as its
// record was written. EndDoc ends the job: above 0, or SP_ERROR
// when CUPS did not take it, SP_OUTOFDISK or SP_ERROR when "JOB.INI" cannot
// say how it ended (it keeps its last record). "JOB.INI" is written whole
// each time, so a reader finds one record or the next, never a mix. AbortDoc
// ends the job and removes its folder.
WINSPOOLAPI int StartDocA(HDC dc, const DOCINFOA* info);
WINSPOOLAPI int StartPage(HDC dc);
WINSPOOLAPI int EndPage(HDC dc);
WINSPOOLAPI int EndDoc(HDC dc);
WINSPOOLAPI int AbortDoc(HDC dc);

// For tests: the user cancels every running job of the printer (as deleting
// them from its queue would); the number cancelled.
WINSPOOLAPI int zwin_spool_cancel_jobs(LPCSTR printer);

}  // extern "C"

#define OpenPrinter OpenPrinterA
#define DocumentProperties DocumentPropertiesA
#define DeviceCapabilities DeviceCapabilitiesA
#define EnumPrinters EnumPrintersA
#define GetJob GetJobA
#define ResetDC ResetDCA
#define StartDoc StartDocA
#define DOCINFO DOCINFOA

namespace zwin::spool {

// A printer as "spooler.ini" describes it (see above).
struct PrinterConfig {
  std::string name;
  std::string driver = "ZIVRAPRN";
  std::string port = "LPT1:";
  std::vector<POINT> resolutions{{300, 300}};
  bool color = false;
  std::vector<int> papers{1};
  std::vector<int> bins{DMBIN_AUTO};
  bool duplex = false;
  int landscape = 90;
  int copies = 1;
  int margin_x = 25;  // hundredths of an inch
  int margin_y = 25;
  bool pictures = true;  // PNG pictures of the pages (see "Pictures")
};

// Writes the printer's section of "spooler.ini" and its entries in WIN.INI
// [PrinterPorts] ("driver,port,15,45") and [Devices] ("driver,port").
// For a port "cups:QUEUE" the queue must be one CUPS lists (false
// otherwise); its driver becomes "CUPS" and the resolutions, colour, papers,
// duplex and copies are the queue's. false when a file cannot be written.
WINSPOOLAPI bool install_printer(const PrinterConfig& printer);

// The native path of a job's folder.
WINSPOOLAPI std::string job_folder(int job);

}  // namespace zwin::spool
