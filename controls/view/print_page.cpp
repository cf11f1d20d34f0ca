// Action 7: the displayed page as one document of one page on the default
// printer, laid out whole by the print handle (the view's zoom, rotation,
// offsets and zones play no part).

#include "view_ctrl.h"

namespace {

constexpr DWORD kPrinterNameSize = 80;
constexpr ZERR kImageNotFound = -7;  // error 52

}  // namespace

void CZViewCtrl::PrintPage() {
  HANDLE print = 0;
  ThrowIfFailed(ZVPrintOpen(&print));
  BOOL started = FALSE;
  try {
    char printer[kPrinterNameSize] = {};
    ThrowIfFailed(ZVGetSetting(print, ZVP_szDefaultPrinter, printer, kPrinterNameSize));
    printer[kPrinterNameSize - 1] = '\0';
    ThrowIfFailed(ZVSetSetting(print, ZVP_szDevice, reinterpret_cast<DWORD_PTR>(printer), kPrinterNameSize));
    ThrowIfFailed(ZVPrinterReserve(print));
    ThrowIfFailed(ZVPrinterDocStart(print));
    started = TRUE;
    ThrowIfFailed(ZVPrinterPageStart(print));
    ThrowIfFailed(PrintImage(print, image_));
    ThrowIfFailed(ZVPrinterPageEnd(print));
    ThrowIfFailed(ZVPrinterDocEnd(print));
    started = FALSE;
  } catch (...) {
    // A document that failed is aborted, so that no empty or partial job
    // reaches the printer.
    if (started) ZVPrinterAbort(print);
    ZVPrintClose(print);
    throw;
  }
  ThrowIfFailed(ZVPrintClose(print));
}

ZERR CZViewCtrl::PrintImage(HANDLE print, ImageDesc image) {
  if (image == 0) return kImageNotFound;
  for (DWORD id : {ZVP_bHorzEmphasis, ZVP_bVertEmphasis, ZVP_ufOrient}) {
    const ZERR status = ZVSetSetting(print, id, 1, sizeof(LONG));
    if (status != 0) return status;
  }
  return ZVPrint(image, print, nullptr, 0, 0, 0);
}
