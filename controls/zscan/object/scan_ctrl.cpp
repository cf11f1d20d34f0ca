// CZScanCtrl: construction with its sessions, destruction, persistence, the
// about box and the access rules of its plain properties.

#include "object/scan_ctrl.h"

#include <cstring>

#include "settings/session_settings.h"
#include "settings/storage_settings.h"
#include "zrq310.h"

namespace {

// Carries the control from construction to destruction, takes it through persistence and enforces
// the access rules of its plain properties. The constructor sets defaults before opening the
// engine and storage sessions; the destructor gives up device and job, closes the sessions, then
// empties the companion slots. DoPropExchange leads into the property list, which calls back the
// relevance gates here. CheckGet and CheckPut judge an access by its rule and by the state of the
// page events.
constexpr const char* kSource = "ZSCANCTL";
constexpr const char* kActionSource = "zscanact";
// Lines of the catch-all reports of this file's routines.
constexpr int kConstructLine = 212;
// The destructor has three guarded blocks, and a number for each lets a report tell which one
// failed.
constexpr int kDestroyUnreserveLine = 257;
constexpr int kDestroySessionsLine = 268;
constexpr int kDestroySlotsLine = 279;
constexpr int kExchangeLine = 331;
constexpr int kResetLine = 352;
constexpr int kAboutLine = 377;
constexpr int kPresentDialogLine = 96;

constexpr UINT kDesignBitmap = 4;

}  // namespace

CZScanCtrl::CZScanCtrl() : TimerWnd(0, 1) {
  // Stays FALSE until ExchangeProperties reaches its end, which sets it after a save as well as a
  // load.
  PropertiesLoaded = FALSE;
  InitDefaults();
  RunGuarded(kSource, kConstructLine, [this] { OpenEngine(); });
}

// Fields not set here keep the zero, FALSE or empty initializers of ScanProperties. Values that
// persistence.cpp repeats as defaults, such as ScanDpi 8 and DeviceTimeout 15, must agree with it,
// or a new control would differ from one loaded without those keys.
void CZScanCtrl::InitDefaults() {
  m_nBitmapId = kDesignBitmap;
  m_nDialogResponse = ZGDIALOGRESPONSEERROR;
  props.Display = TRUE;
  props.ScanColorMode = 1;
  props.ScanDpi = 8;
  props.ScanMode = 2;
  props.ScanStartTimeout = 10;
  props.DeviceTimeout = 15;
  props.DeviceCache = 1;
  props.FujitsuIPCZoomFactorMin = 100;
  props.FujitsuIPCZoomFactorMax = 100;
  props.KodakATPEnable = TRUE;
  props.ScanCustomCmd = "00";
  CustomResultText = "00";
  props.IniFileName = "zscan.ini";
  props.IniSectionName = "ZScan";
  SetDefaultCaps();
}

void CZScanCtrl::SetDefaultCaps() {
  props.ScanDestinationCap = 3;
  props.ScanManualStartCap = 1;
  props.ScanDuplexCap = 1;
  props.ScanDirectionCap = 7;
  props.ScanModeCap = 15;
  props.ScanSourceCap = 15;
  props.ScanDitherCap = 0x7FF;
  // 0x83FF has bit 15 set, so as a SHORT it is -31745; widened to a LONG it also has the upper 16
  // bits set.
  props.ScanDensityCap = static_cast<SHORT>(0x83FF);
  props.ScanContrastCap = static_cast<SHORT>(0x83FF);
  props.ScanDpiCap = 0x1FFF;
  props.ScanSizeCap = 0x24FFFFF;
  props.ScanColorModeCap = 31;
}

// The sessions' results are not checked: a control whose engine failed to
// open is still made, and its engine calls raise the bad-handle error.
void CZScanCtrl::OpenEngine() {
  ZVOpen(&EngineSession);
  ZVStorageOpen(&StorageSession);
  // Unlike the two opens, this status is checked: a failure leaves before the filter search, and
  // ActiveFilter stays 0.
  ThrowIfFailed(zctl::Services().set_setting(StorageSession, zscan::storage::kCopyOptions, 2, sizeof(DWORD)));
  FindFirstDiskFilter();
}

// Pages are written with the first filter that writes image files; without
// one, setting 2 is left at the last filter and ActiveFilter at 0.
void CZScanCtrl::FindFirstDiskFilter() {
  // An ActiveFilter of 0 is ambiguous: either the first filter fits, or none does.
  const UINT count = FilterCount();
  for (UINT i = 0; i < count; ++i) {
    SelectFilter(i);
    StorageText(zscan::storage::kLabel, zscan::storage::kLabelSize);
    if (SelectedIsDiskFilter()) {
      ActiveFilter = i;
      SelectFilter(i);
      return;
    }
  }
}

// Device and job go first, while the engine session they work through is still open.
CZScanCtrl::~CZScanCtrl() {
  RunGuarded(kSource, kDestroyUnreserveLine, [this] {
    if (IsReserved()) UnreserveDevice();
    // A job the abort pass left: its record and images go, without BatchEnd.
    DiscardJob();
  });
  RunGuarded(kSource, kDestroySessionsLine, [this] {
    if (EngineSession != 0) ZVClose(EngineSession);
    EngineSession = 0;
    if (StorageSession != 0) ZVStorageClose(StorageSession);
    StorageSession = 0;
  });
  RunGuarded(kSource, kDestroySlotsLine, [this] {
    // Emptying a slot goes through BindCompanion, which sends a bound companion a zero
    // PrivateScanDispatch, so it does not keep a reference to a control that is gone.
    SetDisplayCtl1(0);
    SetDisplayCtl2(0);
    SetFormProcCtl(0);
    SetImageProcCtl(0);
  });
}

BOOL CZScanCtrl::IsReserved() {
  BOOL reserved = FALSE;
  // A failing query counts as not reserved instead of raising an error.
  if (zctl::Services().get_setting(EngineSession, zscan::session::kReserved, &reserved, sizeof reserved) != 0) return FALSE;
  return reserved;
}

void CZScanCtrl::PresentDialog(HANDLE handle, LONG number, LPARAM argument) {
  try {
    // Qualified because the three-argument form here hides the base's name; it adds the control's
    // Unit.
    CZivraOcx::PresentDialog(handle, number, argument, Unit);
  } catch (const CException&) {
    // Must stand before the catch-all, so that framework exceptions reach the caller unreported
    // and unchanged.
    throw;
  } catch (...) {
    if (ReportUnhandled(kActionSource, kPresentDialogLine)) throw;
  }
}

// --- Persistence ----------------------------------------------------------------

void CZScanCtrl::DoPropExchange(CPropExchange* px) {
  RunGuarded(kSource, kExchangeLine, [&] {
    // The high word is the major version, so this is 3.0. ExchangeLatePart wants a low word of at
    // least 1 and therefore skips its part for such a stream. The version comes first because
    // later steps depend on it.
    ExchangeVersion(px, MAKELONG(0, 3));
    CZivraOcx::DoPropExchange(px);
    PX_VBXFontConvert(px, InternalGetFont());
    CZivraPropExchange properties(px);
    ExchangeProperties(properties);
    // Drops the side values that ExchangeSides has just loaded; they are still read there to keep
    // the order of the stream.
    if (px->IsLoading()) ResetSideSettings();
  });
}

void CZScanCtrl::OnResetState() {
  // In MFC the base resets by running DoPropExchange with an exchange that loads defaults, so the
  // defaults of the property list apply, not those of InitDefaults.
  RunGuarded(kSource, kResetLine, [this] { COleControl::OnResetState(); });
}

void CZScanCtrl::ResetSideSettings() {
  SideSettings = SideCache{};
  props.AsyncInterval = 0;
}

BOOL CZScanCtrl::IsIniRelevant(CZivraPropExchange& px, BOOL (CZScanCtrl::*test)()) {
  // The container's exchange, and any exchange at design time, takes every family without asking
  // for its capability.
  if (px.GetMode() == CZivraPropExchange::kContainer || !AmbientUserMode()) return TRUE;
  try {
    return (this->*test)() != 0 ? TRUE : FALSE;
  } catch (const COleDispatchException& e) {
    px.SetTag(GetExceptionErrorCode(e));
    // A capability that cannot be read does not exclude the family: the error id becomes the tag
    // and the exchange goes ahead.
    return TRUE;
  }
}

BOOL CZScanCtrl::IsScannerOnlyRelevant(CZivraPropExchange& px) {
  if (px.GetMode() == CZivraPropExchange::kContainer) return TRUE;
  // ExchangeDeviceGroup runs earlier, so an ActiveDevice just loaded from the INI file already
  // decides here.
  return props.ActiveDevice == 0 ? TRUE : FALSE;
}

void CZScanCtrl::AboutBox() {
  RunGuarded(kSource, kAboutLine, [this] {
    DoAboutBox("Zscan", "ZScan ActiveX Control", "V3.30.30", "", "Copyright (c) Zivra. All rights reserved.");
  });
}

// --- Access rules -------------------------------------------------------------------

void CZScanCtrl::CheckGet(zscan::Access access) {
  using zscan::Access;
  // RW, RO and METHOD reach the default and pass. The page rules call ThrowIfNoShow before testing
  // their flag, so its error takes precedence over permission denied.
  switch (access) {
    case Access::OBSOLETE:
      ThrowErrorId(ZGERROBSOLETE);
      break;
    case Access::PUT_ONLY:
      ThrowErrorId(ZGERRVBPROPERTYISWRITEONLY);
      break;
    case Access::RO_RUN:
    case Access::RW_RUN:
      ThrowIfNoShow();
      break;
    case Access::RO_PAGESTART:
    case Access::RW_PAGESTART:
      ThrowIfNoShow();
      if (!PageStartFiring) ThrowErrorId(ZGERRVBPERMISSIONDENIED);
      break;
    case Access::RO_PAGEEND:
    case Access::RW_PAGEEND:
      ThrowIfNoShow();
      if (!PageEndFiring) ThrowErrorId(ZGERRVBPERMISSIONDENIED);
      break;
    case Access::RO_ANNOTATE:
      ThrowIfNoShow();
      if (props.PAhDC == 0) ThrowErrorId(ZGERRVBPERMISSIONDENIED);
      break;
    default:
      break;
  }
}

void CZScanCtrl::CheckPut(zscan::Access access) {
  using zscan::Access;
  // Read-only rules refuse a put whatever the event state. PUT_ONLY and RW_RUN pass, and
  // ThrowIfNoShow is not called here; a put under RW_PAGESTART with PageStartFiring FALSE raises
  // permission denied.
  switch (access) {
    case Access::OBSOLETE:
      ThrowErrorId(ZGERROBSOLETE);
      break;
    case Access::RO:
    case Access::RO_RUN:
    case Access::RO_PAGESTART:
    case Access::RO_PAGEEND:
    case Access::RO_ANNOTATE:
      ThrowErrorId(ZGERRVBPROPERTYISREADONLY);
      break;
    case Access::RW_PAGESTART:
      if (!PageStartFiring) ThrowErrorId(ZGERRVBPERMISSIONDENIED);
      break;
    case Access::RW_PAGEEND:
      if (!PageEndFiring) ThrowErrorId(ZGERRVBPERMISSIONDENIED);
      break;
    default:
      break;
  }
}

