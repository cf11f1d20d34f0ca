// CZViewCtrl: construction with its handles, destruction, reset,
// persistence, the scan hand-off and the about box.

#include "view_ctrl.h"

#include "zctl/services.h"

namespace {

// Lines of the catch-all reports of this file's routines.
constexpr int kConstructLine = 118;
constexpr int kDestroyDisplayLine = 152;
constexpr int kDestroyStorageLine = 160;
constexpr int kDestroyZonesLine = 164;
constexpr int kDestroyImagesLine = 168;
constexpr int kExchangeLine = 205;
constexpr int kResetLine = 231;
constexpr int kAboutLine = 262;
constexpr int kPreCreateLine = 280;

// The largest term a scale may have, as the display handle gives it.
constexpr LONG kLargestTermSelector = -4;
constexpr LONG kLargestTermLimit = 32767;
constexpr DWORD kCopyOptionsSetting = 15;  // the storage session's dwCopyOptions

}  // namespace

CZViewCtrl::CZViewCtrl() {
  ResetViewProperties();
  RunGuarded(zview::kSource, kConstructLine, [this] { OpenHandles(); });
}

// A failed display open leaves no handle: every later display use then
// raises the error of a bad handle.
void CZViewCtrl::OpenHandles() {
  HANDLE display = 0;
  const ZERR opened = ZVDisplayOpen(&display);
  display_ = opened == 0 ? display : 0;
  // Pages are copied at their own depth: a colour page stays colour.
  if (ZVStorageOpen(&storage_) == 0) ZVStorageSetSetting(storage_, kCopyOptionsSetting, 0, sizeof(DWORD), 0);
  ThrowIfFailed(opened);
  LONG largest = 255;
  ThrowIfFailed(zctl::Services().get(display_, ZVD_nHorzScaleN, kLargestTermSelector, sizeof largest, &largest));
  if (largest < 1 || largest > kLargestTermLimit) ThrowErrorId(ZGERRSCALINGERROR);
  largest_term_ = static_cast<SHORT>(largest);
}

CZViewCtrl::~CZViewCtrl() {
  RunGuarded(zview::kSource, kDestroyDisplayLine, [this] {
    if (display_ != 0) ZVDisplayClose(display_);
    display_ = 0;
  });
  // Images still held (a page shown without a window, a hand-off never
  // taken) go with the storage session.
  RunGuarded(zview::kSource, kDestroyImagesLine, [this] {
    ForgetImage(FALSE);
    if (pending_scan_ != 0) ZVStorageImageClose(storage_, pending_scan_);
    pending_scan_ = 0;
  });
  // The zones go without their events: by now the container has
  // disconnected its sinks, and an event holds a reference on the control,
  // which a control being destroyed cannot give.
  RunGuarded(zview::kSource, kDestroyZonesLine, [this] { FreeZones(); });
  RunGuarded(zview::kSource, kDestroyStorageLine, [this] {
    if (storage_ != 0) ZVStorageClose(storage_);
    storage_ = 0;
  });
}

void CZViewCtrl::ResetViewProperties() {
  PrivateEngine = 0;
  PrivateScanCtl = 0;
  PrivateScanNameProp1 = PrivateScanNameProp2 = PrivateScanHwndProp1 = PrivateScanHwndProp2 = 0;
  PrivatePageNum = 0;
  ActiveDialog = BandingMode = BandingRight = CacheThreshold = 0;
  ClearBackground = CorrectAspectRatio = DropEnabled = FastScale = FitHeight = FitWidth = FALSE;
  Rotation = ScrollLength = ScrollWidth = XOffset = YOffset = 0;
  XSaturate = YSaturate = FALSE;
  Err = 0;
  FreeZones();
  IOCompression = 0;
  BitSex = Color = FALSE;
  PrivateFileName.clear();
  m_strDialogTitle.clear();
  FileName.clear();
  Error.clear();
  ZoneIniFileName.clear();
  Description.clear();
  Gray = TRUE;
  IniFileName = "zview.ini";
  IniSectionName = "Current";
  m_nDialogResponse = ZGDIALOGRESPONSEERROR;
  ScaleN = ScaleM = 1;
  ScrollBars = TRUE;
  Page = MultiPageCount = 1;
  factors_ = previous_factors_ = ZCLScaleFactors{1, 1, 1, 1};
  // Nothing held is forgotten without being closed.
  ForgetImage(FALSE);
  if (pending_scan_ != 0) ZVStorageImageClose(storage_, pending_scan_);
  pending_scan_ = 0;
  draw_error_ = 0;
  reload_ = display_pending_ = FALSE;
  resetting_ = TRUE;
  SetBackColor(0xFFFFFF);
  resetting_ = FALSE;
  EndGesture();
}

// --- Persistence ----------------------------------------------------------------

void CZViewCtrl::DoPropExchange(CPropExchange* px) {
  RunGuarded(zview::kSource, kExchangeLine, [&] {
    ExchangeVersion(px, MAKELONG(0, 3));
    CZivraOcx::DoPropExchange(px);
    PX_VBXFontConvert(px, InternalGetFont());
    CZivraPropExchange properties(px);
    ExchangeViewProperties(properties);
  });
}

namespace {

// A property exchanged through its setter: loading applies the value read
// with the setter (its error becomes the exchange's error), saving takes
// the getter's value.
template <class T, class Get, class Set, class Exchange>
void through_setter(CZivraPropExchange& px, LONG& recorded, Get get, Set set, Exchange exchange) {
  T value = get();
  exchange(value);
  if (!px.IsLoading()) return;
  try {
    set(value);
  } catch (const COleDispatchException& e) {
    recorded = CZivraOcx::GetExceptionErrorCode(e);
    px.SetTag(recorded);
  }
}

}  // namespace

void CZViewCtrl::ExchangeViewProperties(CZivraPropExchange& px) {
  px.PX_Short("ActiveDialog", ActiveDialog, 0);
  px.PX_Short("CacheThreshold", CacheThreshold, 0);
  px.PX_Bool("ClearBackground", ClearBackground, FALSE);
  px.PX_Bool("CorrectAspectRatio", CorrectAspectRatio, FALSE);
  px.PX_String("DialogTitle", m_strDialogTitle, "");
  px.PX_Bool("DropEnabled", DropEnabled, FALSE);
  px.PX_Bool("FastScale", FastScale, FALSE);
  px.PX_Bool("FitHeight", FitHeight, FALSE);
  px.PX_Bool("FitWidth", FitWidth, FALSE);
  px.PX_Bool("Gray", Gray, FALSE);
  px.PX_String("IniFileName", IniFileName, "zview.ini");
  px.PX_String("IniSectionName", IniSectionName, "Current");
  px.PX_Short("Rotation", Rotation, 0);
  px.PX_Bool("XSaturate", XSaturate, FALSE);
  px.PX_Bool("YSaturate", YSaturate, FALSE);
  px.PX_Short("ZoneXOffset", ZoneXOffset, 0);
  px.PX_Short("ZoneYOffset", ZoneYOffset, 0);
  px.PX_String("ZoneIniFileName", ZoneIniFileName, "");
  auto short_entry = [&](LPCSTR name, SHORT def, SHORT (CZViewCtrl::*get)(), void (CZViewCtrl::*set)(SHORT)) {
    through_setter<SHORT>(
        px, exchange_error_, [&] { return (this->*get)(); }, [&](SHORT v) { (this->*set)(v); },
        [&](SHORT& v) { px.PX_Short(name, v, def); });
  };
  short_entry("BandingMode", 0, &CZViewCtrl::GetBandingMode, &CZViewCtrl::SetBandingMode);
  short_entry("BandingRight", 0, &CZViewCtrl::GetBandingRight, &CZViewCtrl::SetBandingRight);
  through_setter<std::string>(
      px, exchange_error_, [&] { return FileName; }, [&](const std::string& v) { SetFileName(v.c_str()); },
      [&](std::string& v) { px.PX_String("FileName", v, ""); });
  short_entry("ScaleM", 1, &CZViewCtrl::GetScaleM, &CZViewCtrl::SetScaleM);
  short_entry("ScaleN", 1, &CZViewCtrl::GetScaleN, &CZViewCtrl::SetScaleN);
  through_setter<BOOL>(
      px, exchange_error_, [&] { return ScrollBars; }, [&](BOOL v) { SetScrollBars(v); },
      [&](BOOL& v) { px.PX_Bool("ScrollBars", v, TRUE); });
  short_entry("Page", 1, &CZViewCtrl::GetPage, &CZViewCtrl::SetPage);
  short_entry("ClipFormat", 0, &CZViewCtrl::GetClipFormat, &CZViewCtrl::SetClipFormat);
}

void CZViewCtrl::OnResetState() {
  RunGuarded(zview::kSource, kResetLine, [this] {
    COleControl::OnResetState();
    ResetViewProperties();
  });
}

BOOL CZViewCtrl::PreCreateWindow(CREATESTRUCTA& cs) {
  BOOL result = TRUE;
  RunGuarded(zview::kSource, kPreCreateLine, [&] { result = COleControl::PreCreateWindow(cs); });
  return result;
}

// --- The scan hand-off ------------------------------------------------------------

void CZViewCtrl::ScanDisplay() {
  ForgetImage(TRUE);
  if (!PrivateFileName.empty()) FileName = PrivateFileName;
  Page = PrivatePageNum;
  PrivateFileName.clear();
  PrivatePageNum = 1;
  reload_ = TRUE;
  DisplayImage(TRUE);
}

void CZViewCtrl::AboutBox() {
  RunGuarded(zview::kSource, kAboutLine, [this] {
    DoAboutBox("ZView", "ZView ActiveX Control", "V3.30.30", "", "Copyright (c) Zivra. All rights reserved.");
  });
}

void CZViewCtrl::FireViewEvent(DISPID id) {
  if (!destroying_) FireEvent(id);
}
