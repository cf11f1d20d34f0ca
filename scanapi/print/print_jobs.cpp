// The print handle's printer, document and page functions, and ZVPrint.

#include <cstring>

#include "ipl/copy.h"
#include "ipl/display.h"
#include "ipl/formats.h"
#include "ipl/settings.h"
#include "print_calls.h"
#include "print_handle.h"
#include "services/statuses.h"
#include "win/spool.h"
#include "zcl/exception.h"
#include "zrq/print.h"
#include "zrq/storage.h"

namespace zrq::print {
namespace {

// Takes a print handle through reserving, document, page and drawing, and refuses calls made out
// of that order. The state lives in the handle's flags bReserved, bBusy, bPageStarted and
// bPageEndFailed, which the exports test before they call the spooler and update from its answers.
// ZVPrint draws on the started page, using a temporary gray or bitonal copy where the printer's
// settings call for one. The exports run through with_handle, so their bodies only ever see a
// resolved handle.
constexpr ZERR kNoPrinter = -29;
constexpr ZERR kUserAbort = -53;
constexpr ZERR kDiskFull = -58;
constexpr ZERR kPrinterError = -129;

// Runs an export's body on a live handle under the guard.
template <class Body>
ZERR with_handle(HANDLE handle, INT line, Body&& body) {
  // The line is passed in by the export, because __LINE__ written here would be the same for all
  // of them.
  return zcl::guarded(kSource, line, [&]() -> ZERR {
    ZVPrintHandle* print = resolve(handle);
    if (print == nullptr) return ZERR_BAD_HANDLE;
    return body(*print);
  });
}

// The status of the spooler's answer to a page or document end.
ZERR spooler_status(int answer) {
  switch (answer) {
    case SP_OUTOFMEMORY:
      return ZERR_NO_MEMORY;
    case SP_OUTOFDISK:
      return kDiskFull;
    case SP_USERABORT:
    case SP_APPABORT:
      return kUserAbort;
    default:
      // Reached only for answers without a case of their own: 1 gives ZERR_OK, while 0 or an
      // unlisted negative code gives kPrinterError.
      return answer > 0 ? ZERR_OK : kPrinterError;
  }
}

ZERR start_document(ZVPrintHandle& print) {
  // Comes before StartDocA, so that settings which cannot be applied stop the document before the
  // spooler has a job for it.
  if (ZERR status = apply_settings(print)) return status;
  DOCINFOA info{sizeof(DOCINFOA), print.szDocName, nullptr, nullptr, 0};
  // StartDocA answers with a job number above 0. bBusy is set only after that, so a failed start
  // leaves the handle ready for another try.
  if (os::StartDocA(print.hPrintDC, &info) <= 0) return kPrinterError;
  print.bBusy = TRUE;
  return ZERR_OK;
}

// Bits per sample of a descriptor's image, 0 when it cannot be read.
LONG bits_of(ImageDesc image) {
  ZERR status = ZERR_OK;
  const LPARAM bits = GetImageAttr(image, 26, &status);
  // An unreadable depth becomes 0, which converted_copy treats like a bitonal image: no copy is
  // made and the page is drawn from the original.
  return status == ZERR_OK ? static_cast<LONG>(bits) : 0;
}

// A printer without colour gets a gray or a bitonal copy of a multi-bit page.
ZERR converted_copy(ZVPrintHandle& print, ImageDesc image, ImageDesc* copy) {
  *copy = 0;
  // ZERR_OK with *copy at 0 means that the original is to be drawn. An 8-bit page with bColor set
  // and bGray clear needs no copy; with bGray set it gets a gray one, whatever bColor says; with
  // both clear it gets a bitonal one.
  if (bits_of(image) <= 1 || (print.bColor && !print.bGray)) return ZERR_OK;
  if (ZERR status = ZVStorageImageCreate(print.storage, nullptr, "MEM", FALSE, copy)) return status;
  // A memory image holds lines once it is told their form: run lines for a
  // bitonal copy, packed bytes for a gray one.
  ZERR formatStatus = ZERR_OK;
  SetImageAttr(*copy, IMGATTR_COMPFORMAT, print.bGray ? ZGCOMPPACKDIB : ZGCOMPREE, &formatStatus);
  if (formatStatus != ZERR_OK) {
    ZVStorageImageClose(print.storage, *copy);
    *copy = 0;
    return formatStatus;
  }
  // The same settings object later draws the page, so the copy option is saved here and put back
  // after the copy, whether that worked or not.
  DWORD options = 0;
  IPLSettingsGet(print.settings, IPLS_dwCopyOptions, 0, &options, sizeof options);
  ZERR status = IPLSettingsSet(print.settings, IPLS_dwCopyOptions, 0, print.bGray ? 0x10 : 0x20, sizeof(DWORD));
  if (status == ZERR_OK) status = IPLImageCopy(image, *copy, print.settings);
  IPLSettingsSet(print.settings, IPLS_dwCopyOptions, 0, options, sizeof options);
  if (status != ZERR_OK) {
    ZVStorageImageClose(print.storage, *copy);
    *copy = 0;
  }
  return status;
}

ZERR fit_to_page(ZVPrintHandle& print) {
  // Written anew for each page and not restored, so values a caller has set for these five
  // properties do not outlast a ZVPrint call.
  const std::pair<DWORD, DWORD> values[] = {
      {IPLS_uRotation, 1}, {IPLS_bFitWidth, 0}, {IPLS_bFitHeight, 0}, {IPLS_bFitWindow, 1}, {IPLS_bFillWindow, 0}};
  for (auto [property, value] : values) {
    if (ZERR status = IPLSettingsSet(print.settings, property, 0, value, sizeof(DWORD))) return status;
  }
  return ZERR_OK;
}

ZERR print_page(ZVPrintHandle& print, ImageDesc image, const RECT* imageRect, LONG x, LONG y, DWORD flags) {
  ImageDesc copy = 0;
  if (ZERR status = converted_copy(print, image, &copy)) return status;
  // From here on a copy may be held, so a failure is carried down to the close at the end and must
  // not return early.
  ZERR status = fit_to_page(print);
  if (status == ZERR_OK) {
    // The printable area moved to the origin, with only its width and height kept: rcPrintable of
    // 100, 50, 2500, 3250 gives a page of 0, 0, 2400, 3200.
    const RECT page{0, 0, print.rcPrintable[2] - print.rcPrintable[0], print.rcPrintable[3] - print.rcPrintable[1]};
    status = IPLImageDisplay(copy != 0 ? copy : image, print.settings, imageRect, print.hPrintDC, 0, 0, &page, nullptr,
                             x, y, flags);
  }
  if (copy != 0) ZVStorageImageClose(print.storage, copy);
  return status;
}

}  // namespace
}  // namespace zrq::print

using zrq::print::ZVPrintHandle;
using zrq::print::with_handle;

ZRQAPI ZERR WINAPI ZVPrinterReserve(HANDLE handle) {
  return with_handle(handle, __LINE__, [](ZVPrintHandle& print) -> ZERR {
    if (print.bReserved) return kZrqAlreadyReserved;
    // An empty device name means that no printer has been chosen, so there is nothing to reserve.
    if (print.szDevice[0] == '\0') return zrq::print::kNoPrinter;
    return zrq::print::reserve(print);
  });
}

ZRQAPI ZERR WINAPI ZVPrinterUnreserve(HANDLE handle) {
  return with_handle(handle, __LINE__, [](ZVPrintHandle& print) -> ZERR {
    if (!print.bReserved) return kZrqNotReserved;
    zrq::print::unreserve(print);
    return ZERR_OK;
  });
}

ZRQAPI ZERR WINAPI ZVPrinterReset(HANDLE handle) {
  return with_handle(handle, __LINE__, [](ZVPrintHandle& print) { return zrq::print::reset(print); });
}

ZRQAPI ZERR WINAPI ZVPrinterDocStart(HANDLE handle) {
  return with_handle(handle, __LINE__, [](ZVPrintHandle& print) -> ZERR {
    if (!print.bReserved) return kZrqNotReserved;
    if (print.bBusy) return kZrqSequencing;
    ZERR status = zrq::print::start_document(print);
    if (status != ZERR_OK && print.bBusy) {
      zrq::print::os::EndDoc(print.hPrintDC);
      print.bBusy = FALSE;
    }
    return status;
  });
}

ZRQAPI ZERR WINAPI ZVPrinterDocEnd(HANDLE handle) {
  return with_handle(handle, __LINE__, [](ZVPrintHandle& print) -> ZERR {
    if (!print.bReserved) return kZrqNotReserved;
    if (!print.bBusy) return kZrqSequencing;
    // Without a device context there is no spooler document to end, and the 1 makes spooler_status
    // report success.
    const int answer = print.hPrintDC != 0 ? zrq::print::os::EndDoc(print.hPrintDC) : 1;
    // Cleared whatever EndDoc answered: after a failure the caller gets the status, but the
    // document counts as over and ZVPrinterDocStart is allowed again. A page still started is
    // dropped with it.
    print.bBusy = FALSE;
    print.bPageStarted = FALSE;
    print.bPageEndFailed = FALSE;
    return zrq::print::spooler_status(answer);
  });
}

ZRQAPI ZERR WINAPI ZVPrinterPageStart(HANDLE handle) {
  return with_handle(handle, __LINE__, [](ZVPrintHandle& print) -> ZERR {
    if (!print.bReserved) return kZrqNotReserved;
    // Pages do not nest: a second start is refused until ZVPrinterPageEnd has succeeded or the
    // document has ended.
    if (!print.bBusy || print.bPageStarted) return kZrqSequencing;
    if (zrq::print::os::StartPage(print.hPrintDC) <= 0) return zrq::print::kPrinterError;
    print.bPageStarted = TRUE;
    return ZERR_OK;
  });
}

ZRQAPI ZERR WINAPI ZVPrinterPageEnd(HANDLE handle) {
  return with_handle(handle, __LINE__, [](ZVPrintHandle& print) -> ZERR {
    if (!print.bReserved) return kZrqNotReserved;
    if (!print.bBusy || !print.bPageStarted) return kZrqSequencing;
    // The page stays started until its end succeeds: the spooler's end tried
    // again writes the page, or the record, that the failed one could not.
    // Nothing is drawn on it meanwhile: a page whose record failed is
    // printed already, and what was drawn then would be lost.
    const ZERR status = zrq::print::spooler_status(zrq::print::os::EndPage(print.hPrintDC));
    // ZVPrint tests this flag and ZVPrinterPageEnd does not, so drawing is refused while the end
    // can be tried again.
    print.bPageEndFailed = status != ZERR_OK;
    if (status == ZERR_OK) print.bPageStarted = FALSE;
    return status;
  });
}

ZRQAPI ZERR WINAPI ZVPrinterAbort(HANDLE handle) {
  return with_handle(handle, __LINE__, [](ZVPrintHandle& print) -> ZERR {
    if (!print.bReserved) return kZrqNotReserved;
    if (print.bBusy) {
      // A failed abort returns with the flags untouched, so the document still counts as open and
      // can be aborted again or ended.
      if (zrq::print::os::AbortDoc(print.hPrintDC) <= 0) return zrq::print::kPrinterError;
      print.bBusy = FALSE;
      print.bPageStarted = FALSE;
      print.bPageEndFailed = FALSE;
    }
    // Runs without an open document too, so on an idle reserved handle an abort is just a reset.
    return zrq::print::reset(print);
  });
}

ZRQAPI ZERR WINAPI ZVPrint(ImageDesc image, HANDLE handle, const RECT* imageRect, LONG xOffset, LONG yOffset,
                           DWORD flags) {
  return with_handle(handle, __LINE__, [&](ZVPrintHandle& print) -> ZERR {
    // Tested ahead of the state, so an image of 0 gives ZERR_NOT_FOUND even on a handle that is
    // not reserved.
    if (image == 0) return ZERR_NOT_FOUND;
    if (!print.bReserved) return kZrqNotReserved;
    if (!print.bBusy || !print.bPageStarted || print.bPageEndFailed) return kZrqSequencing;
    return zrq::print::print_page(print, image, imageRect, xOffset, yOffset, flags);
  });
}
