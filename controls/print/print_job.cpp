// The print job of CZPrntCtrl: a state machine that advances one step at a
// time, inside Action 1 (a loop that pumps no messages) or on timer 69 of
// the hidden timer window (Action 2), firing one event per step.

#include "print_ctrl.h"

#include "ipl/formats.h"
#include "win/ocx/dispatch_map.h"
#include "zrq/print.h"
#include "zrq310.h"

namespace {

using namespace zprint;

// Handed with kStepLine to ReportUnhandled when something other than a CException escapes a step.
constexpr const char* kSource = "zpprint";
constexpr int kStepLine = 512;
constexpr UINT_PTR kJobTimer = 69;
// A setting of the storage handle, written through ZVSetSetting. It shares the number 15 with
// kAttrXRes, which is an image attribute and goes through SetImageAttr, so the two must not be
// mixed up.
constexpr DWORD kCopyOptions = 15;
constexpr DWORD kAttrWidth = 10;
constexpr DWORD kAttrHeight = 11;
constexpr DWORD kAttrXRes = 15;
constexpr DWORD kAttrYRes = 16;
constexpr DWORD kAttrCompression = 143;
constexpr DWORD kAttrFormatFlags = 144;
constexpr DWORD kTopBitFirst = 0x2;  // lines carry the first pixel in the top bit
constexpr DWORD kAttrMemKind = 221;
constexpr DWORD kAttrMemImage = 222;
constexpr DWORD kAttrMemDC = 224;
constexpr DWORD kKindBitmap = 32;
constexpr ZERR kMissing = -24;
constexpr ZERR kNoStorage = -32380;  // 20126
constexpr ZERR kGdiFailed = -160;
constexpr ZERR kOutOfMemory = -9;

// Returns the status instead of throwing, unlike PrintableRect, so that callers holding a DC or an
// image can clean up first.
ZERR PrintableOf(HANDLE print, RECT* r) { return ZVGetSetting(print, ZVP_rcPrintable, r, sizeof *r); }

}  // namespace

// --- Properties of the job ------------------------------------------------------------

void CZPrntCtrl::SetAction(SHORT value) {
  switch (value) {
    case 0:
      return;
    case 1:
      return StartPrint();
    case 2:
      return StartPrintAsync();
    case 3:
      return StopPrint();
    case 4:
      return OpenDialog();
    case 5:
      return ReadIni();
    case 6:
      return WriteIni();
    default:
      ThrowErrorId(ZGERRINVALIDACTION);
  }
}

void CZPrntCtrl::SetActiveDialog(SHORT value) {
  if (value < 0 || value > 2) ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
  ActiveDialog = value;
  SetModifiedFlag();
}

void CZPrntCtrl::SetAsyncInterval(SHORT value) {
  // The upper and lower bounds keep the cast to UINT in StartPrintAsync exact. The value is read
  // when the timer starts, so a change during a job applies from the next one.
  if (value < 0 || value > 20000) ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
  AsyncInterval = value;
}

BOOL CZPrntCtrl::GetBusy() {
  ThrowIfNoShow();
  return Busy;
}

void CZPrntCtrl::SetDeviceMethod(SHORT value) {
  // Locked during a job because OnPageDone and RunStep both read it after a page: one to decide
  // whether to release the DC, the other whether to go on to another page. They have to see the
  // same value.
  if (Busy) ThrowErrorId(ZGERRDEVICEBUSY);
  if (value != 0 && value != 1) ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
  DeviceMethod = value;
  SetModifiedFlag();
}

SHORT CZPrntCtrl::GetPagesProcessed() {
  ThrowIfNoShow();
  return PagesProcessed;
}

LONG CZPrntCtrl::GetPrintDC() {
  ThrowIfNoShow();
  // Zero until OnPageEnd has prepared a DC, and zero again once ReleasePageDC has run. Handlers of
  // the annotate event draw through this value.
  return static_cast<LONG>(PageDC);
}

void CZPrntCtrl::SetPrintToFile(BOOL value) {
  // Locked during a job: the value decides whether a printer document is opened and later closed,
  // and whether the page DC is the printer's or a memory DC that the control must delete.
  if (Busy) ThrowErrorId(ZGERRVBPERMISSIONDENIED);
  PrintToFile = value != 0 ? TRUE : FALSE;
  SetModifiedFlag();
}

// --- Actions 1 to 3 -------------------------------------------------------------------------

void CZPrntCtrl::BeginJob() {
  // The checks come before the first write, so a refused start leaves a running job's flags and
  // state untouched.
  RequirePrinter();
  if (Busy) ThrowErrorId(ZGERRDEVICEBUSY);
  AbortRequested = FALSE;
  SourceExhausted = FALSE;
  Busy = TRUE;
  JobState = kBatchStart;
}

void CZPrntCtrl::StartPrint() {
  BeginJob();
  while (Busy) {
    try {
      // Goes through the timer procedure with the timer window's own handle, so both ways of
      // printing share one path and one event guard.
      PrintTimerProc(TimerWnd.GetSafeHwnd(), 0, 0, 0);
    } catch (const CException& e) {
      // A failure that escapes a step ends the job as a failing step does.
      FireErrorEvent(static_cast<SHORT>(GetExceptionErrorCode(e)));
      AbortJob();
    }
    // The default branch of RunStep sets kDone without clearing Busy, and without this line the
    // loop would not end there. OnBatchEnd and AbortJob clear Busy themselves.
    if (JobState == kDone) Busy = FALSE;
  }
}

void CZPrntCtrl::StartPrintAsync() {
  BeginJob();
  // Returns once the timer is set; the steps run on later ticks. If no timer can be had, Busy is
  // taken back so that another start is possible.
  TimerId = TimerWnd.StartTimer(kJobTimer, static_cast<UINT>(AsyncInterval), &CZPrntCtrl::PrintTimerProc);
  if (TimerId == 0) {
    Busy = FALSE;
    ThrowErrorId(ZGERRVBNOTIMERAVAILABLE);
  }
}

void CZPrntCtrl::StopPrint() {
  RequirePrinter();
  // Raises a flag and leaves the work to the next step, because a handler may call this in the
  // middle of a step that still uses the page's DC and image.
  if (Busy && !AbortRequested) AbortRequested = TRUE;
}

// --- One step ----------------------------------------------------------------------------------

void CALLBACK CZPrntCtrl::PrintTimerProc(HWND window, UINT, UINT_PTR, DWORD) {
  // A timer callback carries no object pointer, so the control is fetched from slot 0 of the timer
  // window. With no window object or an empty slot the tick is dropped.
  CZivraTimerWnd* timer = CZivraTimerWnd::FromHandle(window);
  void* slot = nullptr;
  if (timer == nullptr || !timer->GetSlot(0, &slot) || slot == nullptr) return;
  CZPrntCtrl& control = *static_cast<CZPrntCtrl*>(slot);
  // The step fires the job's events: the control stays whole through them.
  EventGuard guard(control);
  control.RunStep();
}

// Runs one state and picks the next. With EjectPage off, several source pages share one output
// page: two files give PageStart, PageEnd, PageStart, PageEnd, then a PageStart with an empty
// name, which leads to PageDone and BatchEnd. With hDCCreate set, PageAnnotate follows each
// PageEnd.
void CZPrntCtrl::RunStep() {
  if (StepGuard != 0) return;  // a handler pumped messages inside a step
  StepGuard = 1;
  try {
    // Tested before the state, so a stop requested in a handler takes effect at the next step
    // whatever state the last one chose.
    if (AbortRequested) {
      AbortJob();
    } else {
      switch (JobState) {
        case kBatchStart:
          OnBatchStart();
          JobState = kPageStart;
          break;
        case kPageStart:
          OnPageStart();
          // An exhausted source leaves three cases: a page drawn but not yet finished is finished
          // now, a job whose last page is finished ends normally, and a job that produced no page
          // is aborted.
          if (!SourceExhausted) {
            JobState = kPageEnd;
          } else if (PageDrawn) {
            JobState = kPageDone;
          } else if (PageEnded) {
            JobState = kBatchEnd;
          } else {
            AbortJob();
          }
          break;
        case kPageEnd:
          OnPageEnd();
          JobState = hDCCreate ? kPageAnnotate : EjectPage ? kPageDone : kPageStart;
          break;
        case kPageAnnotate:
          OnPageAnnotate();
          JobState = EjectPage ? kPageDone : kPageStart;
          break;
        case kPageDone:
          OnPageDone();
          // With DeviceMethod 0 the job ends after one finished page; with 1 it asks for the next
          // page until the source runs out.
          JobState = !SourceExhausted && DeviceMethod == 1 ? kPageStart : kBatchEnd;
          break;
        case kBatchEnd:
          OnBatchEnd();
          JobState = kDone;
          break;
        default:
          JobState = kDone;
          break;
      }
    }
  } catch (const CException& e) {
    // The error event goes out before AbortJob fires the batch end, so a handler hears the reason
    // first.
    FireErrorEvent(static_cast<SHORT>(GetExceptionErrorCode(e)));
    AbortJob();
  } catch (...) {
    ReportUnhandled(kSource, kStepLine);
    AbortJob();
  }
  StepGuard = 0;
}

// --- The steps ------------------------------------------------------------------------------------

void CZPrntCtrl::OnBatchStart() {
  // Fired before the colour settings are read and the document is started, so changes the handler
  // makes to the printer still count for this job.
  FireEvent(kEventBatchStart);
  const BOOL colour = GetPrinterBool<ZVP_bColor>();
  const BOOL gray = GetPrinterBool<ZVP_bGray>();
  // True when the printer reports neither colour nor gray; OnPageStart picks the copy option by
  // it.
  BitonalOutput = !colour && !gray ? TRUE : FALSE;
  if (!PrintToFile) ThrowIfFailed(ZVPrinterDocStart(PrintHandle));
  PrinterPageNeeded = TRUE;
  PageDrawn = FALSE;
  PageEnded = FALSE;
}

void CZPrntCtrl::OnPageStart() {
  // Reset before the event, so a handler that names a file without a page number gets page 1.
  PSPage = 1;
  {
    FlagScope open(InPageStart);
    FireEvent(kEventPageStart);
  }
  // RunStep moves on to kPageEnd after this return, but the abort test at the top of the next step
  // comes first, so no page end runs without an image.
  if (AbortRequested) return;
  // An empty name is how the handler ends the source. The previous name is not cleared here before
  // the event, so the handler has to empty it.
  if (PSFileName.empty()) {
    SourceExhausted = TRUE;
    return;
  }
  ZERR first = 0;
  // The printer page is opened for the first source page placed on it; further pages drawn before
  // an eject skip this, until OnPageDone sets the flag again.
  if (!PrintToFile && PrinterPageNeeded) {
    first = ZVPrinterPageStart(PrintHandle);
    if (first == 0) PrinterPageNeeded = FALSE;
  }
  if (first != 0) ThrowIfFailed(first);
  const HANDLE storage = RequireStorage().Handle();
  DWORD pages = 0;
  DocDesc document = 0;
  ImageDesc opened = 0;
  first = ZVStorageDocAsImageOpen(storage, PSFileName.c_str(), static_cast<DWORD>(PSPage), &pages, &document,
                                  &opened);
  if (first == 0) {
    if (PageImage != 0) ZVStorageImageClose(storage, PageImage);
    // Zeroed before the create call, so that a failure there does not leave a closed handle for
    // AbortJob to close again.
    PageImage = 0;
    first = ZVStorageImageCreate(storage, nullptr, "MEM", FALSE, &PageImage);
    // The display draws lines: the page is held uncoded.
    if (first == 0) SetImageAttr(PageImage, kAttrCompression, ZGCOMPRAW, &first);
    if (first == 0) first = ZVSetSetting(storage, kCopyOptions, BitonalOutput ? 32 : 0, sizeof(DWORD));
    if (first == 0) first = ZVStorageImageCopy(storage, opened, PageImage);
  }
  if (opened != 0) {
    // The source is closed even when the copy failed, and the earlier error is the one kept. A
    // PageImage left by a failed copy stays in its field, where AbortJob closes it.
    const ZERR closed = ZVStorageDocAsImageClose(storage, document, opened);
    if (first == 0) first = closed;
  }
  ThrowIfFailed(first);
}

void CZPrntCtrl::OnPageEnd() {
  PEPage = 1;
  {
    FlagScope open(InPageEnd);
    FireEvent(kEventPageEnd);
  }
  // An existing DC is kept, so that pages placed before an eject are drawn onto the same output
  // page.
  ZERR status = PageDC == 0 ? PreparePageDC() : 0;
  if (status == 0) {
    status = RenderPage();
    // Tells RunStep, when the source later runs out, that an unfinished page still has to go
    // through OnPageDone.
    if (status == 0) PageDrawn = TRUE;
  }
  // Closed before the status is thrown: the page image is released whether or not drawing
  // succeeded.
  if (PageImage != 0 && Storage) ZVStorageImageClose(Storage->Handle(), PageImage);
  PageImage = 0;
  ThrowIfFailed(status);
}

void CZPrntCtrl::OnPageAnnotate() {
  HGDIOBJ replaced = 0;
  // The bitmap stays deselected between steps and is selected for the event so that the handler's
  // drawing lands in it. When printing directly PageBitmap is 0 and the printer DC is used as it
  // is.
  if (PageBitmap != 0) replaced = SelectObject(PageDC, PageBitmap);
  FireEvent(kEventPageAnnotate);
  if (PageBitmap != 0 && replaced != 0) SelectObject(PageDC, replaced);
}

// The page bitmap of a page printed to file, as an in-memory image for the
// writing. The bitmap stays the control's: it is taken out of the image
// again before the image is closed.
void CZPrntCtrl::NotePageDoneImage(ImageDesc image, ZERR& first) {
  RECT r{};
  LONG dpi = 0;
  // Read from the same setting that sized the bitmap in PreparePageDC. A rectangle from left 50 to
  // right 2450 gives a width of 2400 in both places.
  first = PrintableOf(PrintHandle, &r);
  if (first == 0) first = PrinterDpiStatus(&dpi);
  // The in-memory filter takes the bitmap first and then its kind; the
  // page carries the printer's resolution into the copy, and its rows are
  // read in the order the bitmap keeps them, so that no side reverses the
  // bits of every byte.
  const std::pair<DWORD, LPARAM> attributes[] = {{kAttrWidth, r.right - r.left},
                                                  {kAttrHeight, r.bottom - r.top},
                                                  {kAttrXRes, dpi},
                                                  {kAttrYRes, dpi},
                                                  {kAttrFormatFlags, kTopBitFirst},
                                                  {kAttrMemImage, static_cast<LPARAM>(PageBitmap)},
                                                  {kAttrMemKind, kKindBitmap},
                                                  {kAttrMemDC, static_cast<LPARAM>(PageDC)}};
  for (const auto& [id, value] : attributes) {
    if (first != 0) return;
    // A status of its own per attribute, so that a refused DC does not stop the write.
    ZERR status = 0;
    SetImageAttr(image, id, value, &status);
    // The DC is a hint a filter may leave unread.
    if (id != kAttrMemDC) first = status;
  }
  if (first == 0) first = WritePageToFile(image);
  // A bitmap the image still holds is taken back out, so that closing the
  // image leaves it to the page DC. A bitmap the filter turned into lines for
  // the writing is gone with the conversion; the lines are the image's, freed
  // when it closes, and the page DC is let go without it.
  ZERR status = 0;
  const DWORD kind = GetImageAttr(image, kAttrMemKind, &status);
  if (status == 0 && kind != kKindBitmap) {
    DeleteDC(PageDC);
    // With both fields zero, ReleasePageDC has nothing left to delete and the next OnPageEnd
    // builds a new pair.
    PageDC = 0;
    PageBitmap = 0;
    return;
  }
  ZERR ignored = 0;
  SetImageAttr(image, kAttrMemImage, 0, &ignored);
}

void CZPrntCtrl::OnPageDone() {
  ZERR first = 0;
  ImageDesc image = 0;
  // A page bitmap exists when printing to file, so this branch is what writes the page out; a
  // printer page goes straight to ZVPrinterPageEnd.
  if (PageBitmap != 0) {
    if (!Storage) {
      first = kNoStorage;
    } else {
      first = ZVStorageImageCreate(Storage->Handle(), nullptr, "MEM", FALSE, &image);
      if (first == 0) NotePageDoneImage(image, first);
    }
  }
  if (first == 0 && !PrintToFile) first = ZVPrinterPageEnd(PrintHandle);
  if (first == 0) {
    ++PagesProcessed;
    // Released here when another page is to follow, so that it starts on a fresh DC. Otherwise
    // OnBatchEnd releases it.
    if (!SourceExhausted && DeviceMethod == 1) ReleasePageDC();
  }
  // The flags are set before the throw and the event. PageEnded makes a later empty source end the
  // job normally instead of aborting it.
  PrinterPageNeeded = TRUE;
  PageEnded = TRUE;
  PageDrawn = FALSE;
  if (image != 0) ZVStorageImageClose(Storage->Handle(), image);
  ThrowIfFailed(first);
  if (!AbortRequested) FireEvent(kEventPageDone);
}

void CZPrntCtrl::OnBatchEnd() {
  // The status is kept and thrown after the DC, timer and Busy are dealt with. A failure then
  // skips the event below, and RunStep's handler reaches AbortJob, which fires it instead.
  const ZERR status = PrintToFile ? 0 : ZVPrinterDocEnd(PrintHandle);
  ReleasePageDC();
  if (TimerId != 0) TimerWnd.StopTimer(kJobTimer);
  TimerId = 0;
  Busy = FALSE;
  ThrowIfFailed(status);
  FireEvent(kEventBatchEnd);
}

void CZPrntCtrl::AbortJob() {
  // Busy is already FALSE when OnBatchEnd failed, so the printer document is not ended a second
  // time. The results of both calls are ignored: the job is over either way.
  if (Busy && !PrintToFile) {
    ZVPrinterAbort(PrintHandle);
    ZVPrinterDocEnd(PrintHandle);
  }
  ReleasePageDC();
  if (PageImage != 0 && Storage) ZVStorageImageClose(Storage->Handle(), PageImage);
  PageImage = 0;
  if (TimerId != 0) TimerWnd.StopTimer(kJobTimer);
  TimerId = 0;
  Busy = FALSE;
  JobState = kDone;
  FireEvent(kEventBatchEnd);
}

void CZPrntCtrl::FireErrorEvent(SHORT id) {
  std::string text;
  LoadErrorText(id, text);
  // The string is owned here and freed after the event returns.
  BSTR message = StringToBSTR(text.c_str());
  SHORT number = id;
  VARIANT args[] = {zwin::ocx::arg_ref(number), zwin::ocx::arg_ref(message)};
  FireEvent(kEventError, args);
  SysFreeString(message);
}

// --- The page's device context and drawing -----------------------------------------------------------

ZERR CZPrntCtrl::PreparePageDC() {
  DWORD printer_dc = 0;
  if (ZERR status = ZVGetSetting(PrintHandle, ZVP_hPrintDC, &printer_dc, sizeof printer_dc)) return status;
  if (!PrintToFile) {
    // This DC belongs to the print handle. A zero PageBitmap marks it as borrowed, and
    // ReleasePageDC then forgets it without deleting it.
    PageDC = static_cast<HDC>(printer_dc);
    PageBitmap = 0;
    return 0;
  }
  const HDC memory = CreateCompatibleDC(static_cast<HDC>(printer_dc));
  if (memory == 0) return kGdiFailed;
  RECT r{};
  if (ZERR status = PrintableOf(PrintHandle, &r)) {
    DeleteDC(memory);
    return status;
  }
  // Made from the printer DC, not the memory DC: a new memory DC holds a monochrome bitmap, and a
  // bitmap compatible with it would be monochrome too.
  const HBITMAP bitmap = CreateCompatibleBitmap(static_cast<HDC>(printer_dc), r.right - r.left, r.bottom - r.top);
  if (bitmap == 0) {
    DeleteDC(memory);
    return kOutOfMemory;
  }
  const HGDIOBJ replaced = SelectObject(memory, bitmap);
  if (replaced == 0) {
    DeleteObject(bitmap);
    DeleteDC(memory);
    return kGdiFailed;
  }
  // A new bitmap's contents are undefined, so the page is whitened before the first drawing.
  PatBlt(memory, 0, 0, r.right - r.left, r.bottom - r.top, WHITENESS);
  // Deselected again because GDI allows a bitmap in one DC at a time and refuses to delete a
  // selected one. The fields are set after this, so a failure above leaves them zero.
  SelectObject(memory, replaced);
  PageDC = memory;
  PageBitmap = bitmap;
  return 0;
}

void CZPrntCtrl::ReleasePageDC() {
  if (PageBitmap != 0 && PageDC != 0) {
    DeleteObject(PageBitmap);
    DeleteDC(PageDC);
  }
  PageDC = 0;
  PageBitmap = 0;
}

// Turns a clip in its own units into a pixel rectangle: c1 is the top, c2 the left, c3 the width
// and c4 the height. A zero extent runs to the edge: with a width of 1700, a left of 100 and c3 of
// 0, the extent is 1600 and the right side 1700.
ZERR CZPrntCtrl::MakeClipRect(LONG xdpi, LONG ydpi, const ZRQUnitRect* clip, LONG width, LONG height, RECT* out) {
  if (clip == nullptr || out == nullptr) return kMissing;
  ZRQUnitRect pixels{};
  if (ZERR status = ZRQMakeUnitClip(clip, static_cast<DWORD>(xdpi), static_cast<DWORD>(ydpi), 4, &pixels)) {
    return status;
  }
  const LONG top = pixels.c1;
  const LONG left = pixels.c2;
  const LONG w = pixels.c3 == 0 ? width - left : pixels.c3;
  const LONG h = pixels.c4 == 0 ? height - top : pixels.c4;
  *out = RECT{left, top, left + w, top + h};
  return 0;
}

ZERR CZPrntCtrl::RenderPage() {
  if (DisplayHandle == 0 || PrintHandle == 0 || PageDC == 0 || PageImage == 0) return kMissing;
  ZERR status = 0;
  LONG xres = static_cast<LONG>(GetImageAttr(PageImage, kAttrXRes, &status));
  // Each read depends on the one before, so the first failing status survives to the check below.
  LONG yres = status == 0 ? static_cast<LONG>(GetImageAttr(PageImage, kAttrYRes, &status)) : 0;
  const LONG width = status == 0 ? static_cast<LONG>(GetImageAttr(PageImage, kAttrWidth, &status)) : 0;
  const LONG height = status == 0 ? static_cast<LONG>(GetImageAttr(PageImage, kAttrHeight, &status)) : 0;
  if (status != 0) return status;
  // An image without a resolution counts as 200 dots per inch, and a missing vertical value
  // follows the horizontal: 0 and 0 become 200 by 200, 300 and 0 become 300 by 300.
  if (xres == 0) xres = 200;
  if (yres == 0) yres = xres;
  RECT source{};
  if ((status = MakeClipRect(xres, yres, &SourceClip, width, height, &source))) return status;
  LONG dpi = 0;
  if ((status = PrinterDpiStatus(&dpi))) return status;
  RECT printable{};
  if ((status = PrintableOf(PrintHandle, &printable))) return status;
  RECT destination{};
  if ((status = MakeClipRect(dpi, dpi, &DestClip, printable.right - printable.left, printable.bottom - printable.top,
                             &destination))) {
    return status;
  }
  // A clip starting past the edge comes out empty: a left of 1800 on a width of 1700 gives a right
  // of 1700. An empty source is passed as null and an empty destination becomes the printable
  // area.
  const RECT* source_rect = IsRectEmpty(&source) ? nullptr : &source;
  if (IsRectEmpty(&destination)) destination = printable;
  HGDIOBJ replaced = 0;
  if (PageBitmap != 0) {
    replaced = SelectObject(PageDC, PageBitmap);
    if (replaced == 0) return kGdiFailed;
  }
  status = ZVDisplay(PageImage, DisplayHandle, source_rect, PageDC, 0, &destination, &destination, 0, 0, 0);
  // Done before the status is returned, so the bitmap is free for the following steps even when
  // the display call failed.
  if (PageBitmap != 0) SelectObject(PageDC, replaced);
  return status;
}
