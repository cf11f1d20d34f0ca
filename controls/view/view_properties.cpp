// The dispatch handlers of the view control's properties with their checks.

#include <cmath>

#include "view_ctrl.h"

namespace {

constexpr DWORD kStgFltFilter = 1;  // storage setting "szFileOpenDlgFilter"
// Both limits are inclusive and are checked together with a lower bound of 0, so there are seven
// banding modes and four rotations.
constexpr SHORT kLastBandingMode = 6;
constexpr SHORT kLastRotation = 3;

}  // namespace

// --- The stock font's attributes (run time only to read) -----------------------

BSTR CZViewCtrl::GetFontName() {
  // The getters here make this check before they touch the font, so a refused read builds no
  // string. The setters go straight to the font.
  ThrowIfNoShow();
  return StringToBSTR(InternalGetFont().GetName().c_str());
}
void CZViewCtrl::SetFontName(LPCSTR name) { InternalGetFont().SetName(name); }
BOOL CZViewCtrl::GetFontBold() {
  ThrowIfNoShow();
  return InternalGetFont().GetBold();
}
void CZViewCtrl::SetFontBold(BOOL value) { InternalGetFont().SetBold(value); }
BOOL CZViewCtrl::GetFontItalic() {
  ThrowIfNoShow();
  return InternalGetFont().GetItalic();
}
void CZViewCtrl::SetFontItalic(BOOL value) { InternalGetFont().SetItalic(value); }
BOOL CZViewCtrl::GetFontUnderline() {
  ThrowIfNoShow();
  return InternalGetFont().GetUnderline();
}
void CZViewCtrl::SetFontUnderline(BOOL value) { InternalGetFont().SetUnderline(value); }
BOOL CZViewCtrl::GetFontStrikethru() {
  ThrowIfNoShow();
  return InternalGetFont().GetStrikethrough();
}
void CZViewCtrl::SetFontStrikethru(BOOL value) { InternalGetFont().SetStrikethrough(value); }
float CZViewCtrl::GetFontSize() {
  ThrowIfNoShow();
  // A CY holds ten-thousandths in a 64-bit integer, so a stored 82500 reads back as 8.25.
  return static_cast<float>(static_cast<double>(InternalGetFont().GetSize().int64) / 10000.0);
}
void CZViewCtrl::SetFontSize(float value) {
  CY size{};
  // Rounds instead of truncating, because a float often lies just below the decimal value meant:
  // 9.95f times 10000 is about 99499.998, which must become 99500 and not 99499.
  size.int64 = static_cast<LONGLONG>(std::llround(static_cast<double>(value) * 10000.0));
  InternalGetFont().SetSize(size);
}

// --- Companion values ----------------------------------------------------------------

BSTR CZViewCtrl::GetPrivateControlName() {
  ThrowIfNoShow();
  return StringToBSTR(GetControlName(GetControllingUnknown()).c_str());
}
void CZViewCtrl::SetPrivateControlName(LPCSTR) { ThrowErrorId(ZGERRVBPROPERTYISREADONLY); }

SHORT CZViewCtrl::GetPrivateAction() {
  ThrowIfNoShow();
  return 0;
}

void CZViewCtrl::SetPrivateAction(SHORT value) {
  // Writing 0, the value the getter reports, does nothing. Writing 1 scans and then has the
  // window, if there is one, paint before the call returns. Other values are refused.
  if (value == 0) return;
  if (value != 1) ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
  ScanDisplay();
  if (GetHwnd() != 0) UpdateWindow(GetHwnd());
}

LONG CZViewCtrl::GetPrivateScanHID() {
  ThrowErrorId(ZGERRVBPROPERTYISWRITEONLY);
  // Not reached, since ThrowErrorId leaves by exception; it only gives the function its return
  // value.
  return 0;
}

// A hand-off that replaces one not yet taken closes the first.
void CZViewCtrl::SetPrivateScanHID(LONG value) {
  const auto image = static_cast<ImageDesc>(value);
  // Handing over the same image again must not close it, as it is the one being kept. Handing over
  // 0 closes a waiting image and leaves none pending.
  if (pending_scan_ != 0 && pending_scan_ != image) ZVStorageImageClose(storage_, pending_scan_);
  pending_scan_ = image;
}

// --- Modes and dialogs ---------------------------------------------------------------------

void CZViewCtrl::SetActiveDialog(SHORT value) {
  // The check stands before the assignment, so a refused value leaves the property as it was. The
  // other range-checked setters keep this order.
  if (value < 0 || value > 1) ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
  ActiveDialog = value;
}

void CZViewCtrl::SetBandingMode(SHORT value) {
  // The zone gestures read the banding mode at each step, so a running one is ended before the
  // mode can change. This comes before the range check, so a refused value ends the gesture too.
  EndGesture();
  if (value < 0 || value > kLastBandingMode) ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
  BandingMode = value;
}

void CZViewCtrl::SetBandingRight(SHORT value) {
  EndGesture();
  if (value < 0 || value > kLastBandingMode) ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
  BandingRight = value;
}

void CZViewCtrl::SetClipFormat(SHORT value) {
  if (value != 0) ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
  ClipFormat = value;
}

// --- The page and its view -----------------------------------------------------------------

BOOL CZViewCtrl::GetDisplayed() {
  ThrowIfNoShow();
  return image_ != 0 ? TRUE : FALSE;
}

SHORT CZViewCtrl::GetDisplayWndHandle() {
  ThrowIfNoShow();
  ThrowErrorId(ZGERROBSOLETE);
  return 0;
}
void CZViewCtrl::SetDisplayWndHandle(SHORT) { ThrowErrorId(ZGERROBSOLETE); }

BSTR CZViewCtrl::GetEngine() {
  ThrowIfNoShow();
  return StringToBSTR("IPL");
}

BOOL CZViewCtrl::GetPrintCap() {
  ThrowIfNoShow();
  return TRUE;
}

void CZViewCtrl::SetFileName(LPCSTR value) {
  // A null name is stored as the empty string.
  FileName = value != nullptr ? value : "";
  // Nothing is opened here; the flag only marks the page as due for loading.
  reload_ = TRUE;
  // The old file's page count no longer holds. With the count at 1, SetPage refuses every page but
  // the first until the count is set anew.
  Page = MultiPageCount = 1;
#ifdef ZVIEWLIB_BUILD
  published_held_ = FALSE;
#endif
}

void CZViewCtrl::SetRotation(SHORT value) {
  if (value < 0 || value > kLastRotation) ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
  Rotation = value;
}

void CZViewCtrl::CheckScaleTerm(SHORT value) {
  // The lower bound of 1 keeps zero out of both terms of the scale. Each term is checked by
  // itself, not the ratio they form.
  if (value < 1 || value > largest_term_) ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
}
void CZViewCtrl::SetScaleN(SHORT value) {
  CheckScaleTerm(value);
  ScaleN = value;
}
void CZViewCtrl::SetScaleM(SHORT value) {
  CheckScaleTerm(value);
  ScaleM = value;
}

void CZViewCtrl::SetScrollBars(BOOL value) {
  ScrollBars = value;
  UpdateScrollBars();
}

SHORT CZViewCtrl::GetScrollLength() {
  ThrowIfNoShow();
  return ScrollLength;
}
SHORT CZViewCtrl::GetScrollWidth() {
  ThrowIfNoShow();
  return ScrollWidth;
}

void CZViewCtrl::SetXOffset(SHORT value) {
  // The scroll range itself is a valid offset. With a range of 0, nothing but 0 is accepted.
  if (value < 0 || value > ScrollWidth) ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
  XOffset = value;
}
void CZViewCtrl::SetYOffset(SHORT value) {
  if (value < 0 || value > ScrollLength) ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
  YOffset = value;
}

void CZViewCtrl::SetErr(LONG value) {
  Err = value;
  // The text follows the number, so Err and Error describe the same error after each assignment.
  LoadErrorText(value, Error);
}

void CZViewCtrl::SetPage(SHORT value) {
  if (value < 1 || value > MultiPageCount) ThrowErrorId(ZGERRINVALIDPAGENUMBER);
  // Compared before Page is overwritten; setting the current page again asks for no reload.
  if (value != Page) reload_ = TRUE;
  Page = value;
}

SHORT CZViewCtrl::GetMultiPageCount() {
  ThrowIfNoShow();
  return MultiPageCount;
}

// --- Attributes of the displayed page (run time, a page needed) --------------------------

namespace {
void require_image(CZViewCtrl& c) {
  // Tested first, so a read that is refused in both respects reports this error and not the
  // missing page.
  c.ThrowIfNoShow();
  if (c.image_ == 0) CZivraOcx::ThrowErrorId(ZGERRNOIMAGEOPEN);
}
}  // namespace

LONG CZViewCtrl::GetIOCompression() {
  require_image(*this);
  return IOCompression;
}
BOOL CZViewCtrl::GetBitSex() {
  require_image(*this);
  return BitSex;
}
BOOL CZViewCtrl::GetColor() {
  require_image(*this);
  return Color;
}
BSTR CZViewCtrl::GetDescription() {
  require_image(*this);
  return StringToBSTR(Description.c_str());
}
SHORT CZViewCtrl::GetActualWidth() {
  require_image(*this);
  return ActualWidth;
}
SHORT CZViewCtrl::GetActualHeight() {
  require_image(*this);
  return ActualHeight;
}
// The type library declares them 16-bit: the low 16 bits of the size.
SHORT CZViewCtrl::GetDisplayWidth() {
  require_image(*this);
  // A width of 40000 comes out as -25536; a caller gets 40000 back by masking with 0xFFFF.
  return static_cast<SHORT>(DisplayWidth & 0xFFFF);
}
SHORT CZViewCtrl::GetDisplayHeight() {
  require_image(*this);
  return static_cast<SHORT>(DisplayHeight & 0xFFFF);
}

BSTR CZViewCtrl::GetIOStgFltFilter() {
  ThrowIfNoShow();
  char text[256] = {};
  // The call is told of 255 bytes, one fewer than the buffer has, which leaves the last byte for
  // the terminator set below.
  ThrowIfFailed(ZVStorageGetSetting(storage_, kStgFltFilter, 0, sizeof text - 1, text));
  text[sizeof text - 1] = '\0';
  return StringToBSTR(text);
}

// --- Methods -------------------------------------------------------------------------------

void CZViewCtrl::Clear() { CloseImage(); }

void CZViewCtrl::Refresh() {
  // If displaying the page throws, the base class's refresh is not reached.
  DisplayImage(TRUE);
  COleControl::Refresh();
}
