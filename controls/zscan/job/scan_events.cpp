// The scan control's events and what it prepares around each: its page
// values, the bound image-processing and form controls, the page's
// annotation and endorsement, and the page as a bitmap for PageAnnotate.

#include <cstring>

#include "filterhub.h"
#include "ipl/formats.h"
#include "ipl/storage.h"
#include "object/scan_ctrl.h"
#include "win/ui/gdi.h"
#include "zctl/services.h"
#include "zrq/storage.h"
#include "zrq310.h"

namespace {

constexpr const char* kFireSource = "zscanfir";
constexpr const char* kJobSource = "zscanstm";
constexpr int kFireLine = 96;
constexpr int kAnnotateLine = 1043;

enum EventId : DISPID {
  kBatchStart = 1,
  kBatchEnd = 2,
  kPageStart = 3,
  kPageEnd = 4,
  kPageAnnotate = 5,
  kPageDone = 6,
  kError = 7,
  kIdle = 8,
};

constexpr DWORD kAnnotEnable = 0x10010033;  // bAnnotEnable
constexpr DWORD kKindBitmap = 32;
constexpr DWORD kShortMax = 32767;

// Puts a flag on the bound image-processing control, then the form control.
void put_on_both(IUnknown* imgp, IUnknown* form, LPCSTR name, BOOL value) {
  if (imgp != nullptr) CZivraOcx::SetPropertyByName(imgp, name, VT_BOOL, &value);
  if (form != nullptr) CZivraOcx::SetPropertyByName(form, name, VT_BOOL, &value);
}

// The first 79 characters of a text, with its NUL.
void copy_79(char (&to)[80], const std::string& from) {
  const size_t n = std::min<size_t>(from.size(), 79);
  std::memcpy(to, from.data(), n);
  to[n] = '\0';
}

LONG get_short(IUnknown* object, LPCSTR name) {
  SHORT value = 0;
  CZivraOcx::GetPropertyByName(object, name, VT_I2, &value);
  return value;
}

// Sets BOOL `flag` for as long as it lives.
class Firing {
 public:
  explicit Firing(BOOL& flag) : flag_(flag) { flag_ = TRUE; }
  ~Firing() { flag_ = FALSE; }
  Firing(const Firing&) = delete;
  Firing& operator=(const Firing&) = delete;

 private:
  BOOL& flag_;
};

}  // namespace

// An event delivered under the catch-all: whatever the host's handler
// raises is reported and the routine goes on.
#define ZS_FIRE(...) RunGuarded(kFireSource, kFireLine, [&] { __VA_ARGS__; })

void CZScanCtrl::FireBatchStart() {
  EventGuard guard(*this);
  Firing firing(BatchStartFiring);
  ZS_FIRE(FireEvent(kBatchStart));
}

void CZScanCtrl::FireBatchEnd() {
  EventGuard guard(*this);
  if (TimerId != 0) TimerWnd.StopTimer(TimerId);
  TimerId = 0;
  ZS_FIRE(FireEvent(kBatchEnd));
}

void CZScanCtrl::FirePageStart(BOOL front, char* fileName, zscan::PageAnnotationRecord& annotation) {
  fileName[0] = '\0';
  annotation = zscan::PageAnnotationRecord{};
  props.PSFront = front;
  EventGuard guard(*this);
  IUnknown* imgp = guard.Hold(slots_[zscan::kImageProc]);
  IUnknown* form = guard.Hold(slots_[zscan::kFormProc]);
  put_on_both(imgp, form, "PrivatePageStartFiring", TRUE);
  {
    Firing firing(PageStartFiring);
    PSPage = 1;
    if (imgp != nullptr) {
      DWORD enabled = 0;
      ThrowIfFailed(zctl::Services().get_setting(EngineSession, kAnnotEnable, &enabled, sizeof enabled));
      const BOOL annotate = enabled != 0 ? TRUE : FALSE;
      SetPropertyByName(imgp, "PSAnnotate", VT_BOOL, &annotate);
    }
    ZS_FIRE(FireEvent(kPageStart));
    // Only what the handler left bound is called again.
    imgp = guard.Hold(slots_[zscan::kImageProc]);
    form = guard.Hold(slots_[zscan::kFormProc]);
    if (imgp != nullptr) {
      BOOL annotate = FALSE;
      GetPropertyByName(imgp, "PSAnnotate", VT_BOOL, &annotate);
      ThrowIfFailed(zctl::Services().set_setting(EngineSession, kAnnotEnable, annotate ? 1u : 0u, sizeof(DWORD)));
    }
  }
  if (imgp != nullptr) {
    std::string text;
    GetPropertyByName(imgp, "PSAnnotateText", VT_BSTR, &text);
    copy_79(annotation.annotateText, text);
    GetPropertyByName(imgp, "PSEndorseText", VT_BSTR, &text);
    copy_79(annotation.endorseText, text);
    annotation.annotateTop = get_short(imgp, "PSAnnotateTop");
    annotation.annotateLeft = get_short(imgp, "PSAnnotateLeft");
    annotation.endorseTop = get_short(imgp, "PSEndorseTop");
    annotation.endorseLeft = get_short(imgp, "PSEndorseLeft");
    GetPropertyByName(imgp, "PSAnnotate", VT_BOOL, &annotation.annotate);
    if (front) GetPropertyByName(imgp, "PSEndorse", VT_BOOL, &annotation.endorse);
  }
  put_on_both(imgp, form, "PrivatePageStartFiring", FALSE);
  std::strncpy(fileName, PSFileName.c_str(), zscan::kFileNameSize - 1);
  fileName[zscan::kFileNameSize - 1] = '\0';
}

void CZScanCtrl::FirePageEnd(char* fileName, BOOL front, DWORD imageSize, DWORD width, DWORD height, DWORD pedal) {
  fileName[0] = '\0';
  PEFileName.clear();
  props.PEFront = front;
  props.PEImageSize = static_cast<LONG>(imageSize);
  if (width > kShortMax) ThrowErrorId(ZGERRBADIMAGEWIDTH);
  props.PEImageWidth = static_cast<SHORT>(width);
  if (height > kShortMax) ThrowErrorId(ZGERRBADWIDTHORLENGTH);
  props.PEImageHeight = static_cast<SHORT>(height);
  if (pedal > kShortMax) ThrowErrorId(ZGERRBADFOOTSWITCH);
  props.PEPedalStatus = static_cast<SHORT>(pedal);
  PEPage = 1;
  const int side = front ? 0 : 1;
  props.PEDelete = SideSettings.del_checked[side] != 0 &&
                           imageSize < static_cast<DWORD>(SideSettings.del[side])
                       ? TRUE
                       : FALSE;
  EventGuard guard(*this);
  put_on_both(guard.Hold(slots_[zscan::kImageProc]), guard.Hold(slots_[zscan::kFormProc]), "PrivatePageEndFiring",
              TRUE);
  {
    Firing firing(PageEndFiring);
    ZS_FIRE(FireEvent(kPageEnd));
  }
  // Only what the handler left bound is called again.
  IUnknown* imgp = guard.Hold(slots_[zscan::kImageProc]);
  IUnknown* form = guard.Hold(slots_[zscan::kFormProc]);
  put_on_both(imgp, form, "PrivatePageEndFiring", FALSE);
  std::strncpy(fileName, PEFileName.c_str(), zscan::kFileNameSize - 1);
  fileName[zscan::kFileNameSize - 1] = '\0';
}

// The page as a bitmap in a memory device context; what the host draws
// through PAhDC becomes the page. The memory filter makes a bitmap only of
// lines, so a page held coded (the board's G4) is first decoded in place
// into the lines the page is then held as.
void CZScanCtrl::FirePageAnnotate(zscan::ScanJob& job) {
  EventGuard guard(*this);
  const ImageDesc page = job.pageImage;
  ImageDesc held = 0;
  HIPLIMAGE lines = 0;
  ZERR status = IPLStorageGetImage(page, &held, &lines, ZGCOMPRAW, 0);
  if (held != 0 && held != page) DeleteImageDesc(held);  // a copy: the page is not in memory
  HDC dc = CreateCompatibleDC(0);
  if (status == 0) SetImageAttr(page, IMGATTR_MEMKIND, kKindBitmap, &status);
  HBITMAP bitmap = 0;
  if (status == 0) bitmap = static_cast<HBITMAP>(GetImageAttr(page, IMGATTR_MEMIMAGE, &status));
  if (status == 0) {
    HGDIOBJ previous = SelectObject(dc, bitmap);
    props.PAhDC = static_cast<LONG>(dc);
    try {
      FireEvent(kPageAnnotate);
    } catch (const CException&) {
      // The host's error is dropped.
    } catch (...) {
      ReportUnhandled(kJobSource, kAnnotateLine);
    }
    props.PAhDC = 0;
    SelectObject(dc, previous);
    SetImageAttr(page, IMGATTR_MEMKIND, kKindBitmap, &status);
    if (status == 0) SetImageAttr(page, IMGATTR_MEMIMAGE, static_cast<LPARAM>(bitmap), &status);
  }
  DeleteDC(dc);
  ThrowIfFailed(status);
}

void CZScanCtrl::FirePageDone(LONG status) {
  EventGuard guard(*this);
  std::string text;
  if (status != 0) LoadErrorText(status, text);
  SHORT number = static_cast<SHORT>(status);
  BSTR message = StringToBSTR(text.c_str());
  VARIANT args[] = {zwin::ocx::arg_ref(number), zwin::ocx::arg_ref(message)};
  ZS_FIRE(FireEvent(kPageDone, args));
  SysFreeString(message);
}

void CZScanCtrl::FireError(LONG errorId) {
  EventGuard guard(*this);
  std::string text;
  LoadErrorText(errorId, text);
  SHORT number = static_cast<SHORT>(errorId);
  BSTR message = StringToBSTR(text.c_str());
  VARIANT args[] = {zwin::ocx::arg_ref(number), zwin::ocx::arg_ref(message)};
  ZS_FIRE(FireEvent(kError, args));
  SysFreeString(message);
}

void CZScanCtrl::FireIdle() {
  EventGuard guard(*this);
  ZS_FIRE(FireEvent(kIdle));
}
