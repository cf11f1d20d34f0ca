// CZImgpCtrl: construction, reset values, Err and Error, the about box and
// the receiving side of the companion protocol.

#include "imgp_ctrl.h"

namespace {

// Sets up and resets the control's own state and receives what the scan control hands it: the
// session handle, the unit and the flags that open the page-start and page-end windows.
// Construction and reset share ApplyResetValues, so both leave the control without a session. The
// handle must arrive through SetPrivateEngine before a setting can be reached, and
// SetPrivateAction then moves the font choice in either direction.
constexpr const char* kSource = "ZImgpCtl";
constexpr int kConstructLine = 118;
constexpr int kResetLine = 171;
constexpr int kAboutLine = 190;
constexpr UINT kDesignBitmap = 4;

}  // namespace

CZImgpCtrl::CZImgpCtrl() {
  m_nBitmapId = kDesignBitmap;
  // Run under the guard so that a failure in the reset is handled there rather than leaving the
  // constructor directly.
  RunGuarded(kSource, kConstructLine, [this] { ApplyResetValues(); });
}

CZImgpCtrl::~CZImgpCtrl() = default;

void CZImgpCtrl::ApplyResetValues() {
  GetVersionString("FileVersion", m_strFileVersion);
  ActionValue = 0;
  ActiveDialog = 0;
  FontSize = FontDpi = FontOrientation = FontBackground = FontName = 0;
  ErrorNumber = 0;
  ErrorText.clear();
  PSAnnotateText.clear();
  PSEndorseText.clear();
  PSAnnotateTop = PSAnnotateLeft = PSEndorseTop = PSEndorseLeft = 0;
  PSAnnotate = PSEndorse = FALSE;
  PrivateUnit = 0;
  PageStartFiring = PageEndFiring = FALSE;
  ScanCtl = 0;
  ScanNameProp = ScanHwndProp = 0;
  // Only the members change; no session setting is converted, unlike in the unit setters.
  for (SHORT& unit : Units) unit = ZGUNITPIXELS;
  // Forgets the borrowed handle without closing it, as the control doesn't own the session.
  Engine = 0;
  IniFileName = "zimgp.ini";
  IniSectionName = "Current";
  m_nDialogResponse = ZGDIALOGRESPONSEERROR;
}

// The loaded flag keeps its value.
void CZImgpCtrl::OnResetState() {
  RunGuarded(kSource, kResetLine, [this] {
    // The base goes first so that the values set next have the last word.
    COleControl::OnResetState();
    ApplyResetValues();
  });
}

void CZImgpCtrl::SetErr(LONG value) {
  ErrorNumber = value;
  // Number and text change together, so GetError matches the last number put.
  LoadErrorText(value, ErrorText);
}

void CZImgpCtrl::SetError(LPCSTR) { ReadOnly(); }

void CZImgpCtrl::ReadOnly() { ThrowErrorId(ZGERRVBPROPERTYISREADONLY); }

void CZImgpCtrl::AboutBox() {
  RunGuarded(kSource, kAboutLine, [this] { DoAboutBox("ZImgp", "ZImgp ActiveX Control", "V3.30.30", "", ""); });
}

// --- Receiving side of the companion protocol ----------------------------------------------

LONG CZImgpCtrl::GetPrivateEngine() {
  ThrowIfNoShow();
  return Engine;
}
// Stored unchecked; CheckSession tests the session on later guarded access.
void CZImgpCtrl::SetPrivateEngine(LONG value) { Engine = value; }

SHORT CZImgpCtrl::GetPrivateUnit() {
  ThrowIfNoShow();
  // Reading needs the PageEnd window, while the put below works at any time.
  CheckPageEnd();
  return PrivateUnit;
}
void CZImgpCtrl::SetPrivateUnit(SHORT value) {
  if (value < 0 || value > 2) ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
  PrivateUnit = value;
}

SHORT CZImgpCtrl::GetPrivateAction() {
  ThrowIfNoShow();
  // An action runs during the put and leaves no state to report.
  return 0;
}
void CZImgpCtrl::SetPrivateAction(SHORT value) {
  switch (value) {
    case 0: return;
    case 1: ApplyFontChoice(); return;
    case 2: ReadFontChoice(); return;
    default: ThrowErrorId(ZGERRINVALIDACTION);
  }
}

std::string CZImgpCtrl::GetPrivateControlName() {
  ThrowIfNoShow();
  // Asked from the container on each read, so a renamed control reports its new name.
  return AmbientDisplayName();
}
void CZImgpCtrl::SetPrivateControlName(LPCSTR) { ReadOnly(); }

BOOL CZImgpCtrl::GetPrivatePageStartFiring() {
  ThrowIfNoShow();
  return PageStartFiring;
}
// Opens or closes the window CheckPageStart tests; any non-zero value, such as 5, is stored as
// TRUE.
void CZImgpCtrl::SetPrivatePageStartFiring(BOOL value) { PageStartFiring = value != 0 ? TRUE : FALSE; }
BOOL CZImgpCtrl::GetPrivatePageEndFiring() {
  ThrowIfNoShow();
  return PageEndFiring;
}
// While this is FALSE, the skew, speckle and unit reads raise permission denied.
void CZImgpCtrl::SetPrivatePageEndFiring(BOOL value) { PageEndFiring = value != 0 ? TRUE : FALSE; }

LONG CZImgpCtrl::GetPrivateScanCtl() {
  ThrowIfNoShow();
  return ScanCtl;
}
void CZImgpCtrl::SetPrivateScanCtl(LONG value) { ScanCtl = value; }
SHORT CZImgpCtrl::GetPrivateScanNameProp() {
  ThrowIfNoShow();
  return ScanNameProp;
}
void CZImgpCtrl::SetPrivateScanNameProp(SHORT value) { ScanNameProp = value; }
SHORT CZImgpCtrl::GetPrivateScanHwndProp() {
  ThrowIfNoShow();
  return ScanHwndProp;
}
void CZImgpCtrl::SetPrivateScanHwndProp(SHORT value) { ScanHwndProp = value; }
