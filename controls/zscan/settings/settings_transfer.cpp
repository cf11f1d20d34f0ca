// The device settings transfer: the geometry and the custom command to and
// from the session, and the transfers in bulk that raise automation errors:
// SendAllSettings, Set Device Settings (Action 10) and Get Device Settings
// (Action 11, and after a reserve or a settings dialog).

#include <string>

#include "object/scan_ctrl.h"
#include "settings/hex_codec.h"
#include "settings/session_settings.h"
#include "settings/storage_settings.h"
#include "settings/transfer.h"
#include "settings/value_codes.h"
#include "zrq310.h"

namespace {

namespace s = zscan::session;

// These statuses are compared with, or returned beside, those of the engine calls, so 0 means
// success and a nonzero one stops a Transfer.
constexpr ZERR kNotReserved = -112;
constexpr ZERR kBusy = -46;
constexpr ZERR kBadParameter = -24;
constexpr ZERR kPaperJam = -38;
constexpr ZERR kOutOfPaper = -37;
constexpr LONG kOutOfPaperFlag = 1;  // ZSDEVICESTATUSOUTOFPAPER
constexpr LONG kPaperJamFlag = 2;    // ZSDEVICESTATUSPAPERJAM
constexpr LONG kScannerDevice = 0;
constexpr SHORT kSetSettings = 1;    // PrivateAction: the companion writes its settings
constexpr SHORT kGetSettings = 2;    // PrivateAction: it reads them back
constexpr DWORD kFormatDefault = 8;
constexpr DWORD kCompKFactorDefault = 4;
// The unit field of a rectangle record is 1 for English, 2 for metric and 4 for pixels.
constexpr LONG kPixelsUnit = 4;

}  // namespace

// Reserved and idle; the scan values need the scanner.
ZERR CZScanCtrl::CheckTransfer(bool scanner_only) {
  // The order decides which status a caller sees: a control that is not reserved gives -112 even
  // if its source is not a scanner, and the device type is looked at last.
  if (!IsReserved()) return kNotReserved;
  if (props.DeviceBusy) return kBusy;
  if (scanner_only && props.ActiveDevice != kScannerDevice) return kBadParameter;
  return 0;
}

// --- Geometry -------------------------------------------------------------------------

ZERR CZScanCtrl::SetGeometrySettings() {
  if (ZERR status = CheckTransfer(false)) return status;
  // The first failing status sticks in t and turns every later set into a no-op, so the sequence
  // needs no checks between its lines and returns that first failure.
  zscan::Transfer t(EngineSession);
  const SideCache& c = SideSettings;
  t.set(s::kPickRectEnabled, static_cast<DWORD>(c.pick_rect[0]));
  t.set(s::kPickRectEnableBack, static_cast<DWORD>(c.pick_rect[1]));
  for (int side : {0, 1}) {
    LONG unit = kPixelsUnit;
    if (!c.pick_pixels[side]) {
      // Unit matters only for a side that is not in pixels. With two pixel rectangles an
      // unsuitable Unit passes; otherwise this ends the transfer before that side's rectangle is
      // written.
      if (Unit != ZGUNITENGLISH && Unit != ZGUNITMETRIC) t.fail(kBadParameter);
      unit = Unit == ZGUNITMETRIC ? 2 : 1;
    }
    // The record holds unit, top, left, width, height in this order, and GetGeometrySettings takes
    // c1 to c4 back in the same order. Change both together.
    const ZRQUnitRect record{unit, c.top[side], c.left[side], c.width[side], c.height[side]};
    t.set_bytes(side == 0 ? s::kPickingRect : s::kPickingRectBack, &record, sizeof record);
  }
  t.set(s::kScanPad, static_cast<DWORD>(props.ScanPad));
  t.set(s::kRotationFront, zscan::RotationToFlag(c.rotate[0]));
  t.set(s::kRotationBack, zscan::RotationToFlag(c.rotate[1]));
  // Format and K factor are fixed values with no property behind them, which is why
  // GetGeometrySettings does not read them.
  t.set(s::kFormat, kFormatDefault);
  t.set(s::kCompKFactor, kCompKFactorDefault);
  t.set(s::kDeleteFrontSize, static_cast<DWORD>(c.del[0]));
  t.set(s::kDeleteFront, static_cast<DWORD>(c.del_checked[0]));
  t.set(s::kDeleteFrontCap, static_cast<DWORD>(c.del_enabled[0]));
  t.set(s::kDeleteBackSize, static_cast<DWORD>(c.del[1]));
  t.set(s::kDeleteBack, static_cast<DWORD>(c.del_checked[1]));
  t.set(s::kDeleteBackCap, static_cast<DWORD>(c.del_enabled[1]));
  t.set(s::kPreScan, static_cast<DWORD>(props.DeviceCache));
  // The timeouts are 2-byte settings. The cast to WORD keeps the upper half of the DWORD clear, so
  // a 16-bit -1 goes out as 0xFFFF, not 0xFFFFFFFF.
  t.set(s::kScanTimeout, static_cast<WORD>(props.ScanStartTimeout), 2);
  t.set(s::kTimeout, static_cast<WORD>(props.DeviceTimeout), 2);
  t.set(s::kBacksideEnable, static_cast<DWORD>(props.ScanBack));
  return t.status();
}

// The rectangles come as they are, in the unit the session gives them.
ZERR CZScanCtrl::GetGeometrySettings() {
  if (ZERR status = CheckTransfer(false)) return status;
  zscan::Transfer t(EngineSession);
  SideCache& c = SideSettings;
  // Each get stores straight into the cache or the property and leaves it alone on failure, so
  // after an error the earlier fields are new and the later ones keep their old values.
  t.get(s::kPickRectEnabled, c.pick_rect[0]);
  t.get(s::kPickRectEnableBack, c.pick_rect[1]);
  for (int side : {0, 1}) {
    ZRQUnitRect record{};
    t.get_bytes(side == 0 ? s::kPickingRect : s::kPickingRectBack, &record, sizeof record);
    // Without this break a failed read would overwrite the cached rectangle with the zeroed
    // record. The gets after the loop then do nothing, as the status is already set.
    if (!t.ok()) break;
    c.pick_pixels[side] = record.unit == kPixelsUnit ? TRUE : FALSE;
    c.top[side] = record.c1;
    c.left[side] = record.c2;
    c.width[side] = record.c3;
    c.height[side] = record.c4;
  }
  t.get(s::kScanPad, props.ScanPad);
  DWORD flag = 0;
  t.get(s::kRotationFront, flag);
  // flag is shared by both sides and a failed get does not change it, so without the ok() tests a
  // failure on the back would give it the front's rotation.
  if (t.ok()) c.rotate[0] = zscan::FlagToRotation(flag);
  t.get(s::kRotationBack, flag);
  if (t.ok()) c.rotate[1] = zscan::FlagToRotation(flag);
  t.get(s::kDeleteFrontSize, c.del[0]);
  t.get(s::kDeleteFront, c.del_checked[0]);
  t.get(s::kDeleteFrontCap, c.del_enabled[0]);
  t.get(s::kDeleteBackSize, c.del[1]);
  t.get(s::kDeleteBack, c.del_checked[1]);
  t.get(s::kDeleteBackCap, c.del_enabled[1]);
  t.get(s::kPreScan, props.DeviceCache);
  t.get(s::kScanTimeout, props.ScanStartTimeout);
  t.get(s::kTimeout, props.DeviceTimeout);
  t.get(s::kBacksideEnable, props.ScanBack);
  return t.status();
}

// --- The custom command ----------------------------------------------------------------

ZERR CZScanCtrl::SetCustomCommandSettings() {
  // No reservation check is made here. In SetDeviceSettings it has already happened, through
  // SendAllSettings and SetGeometrySettings.
  zscan::Transfer t(EngineSession);
  t.set(s::kCustomDevice, static_cast<DWORD>(props.ScanCustomDevice));
  BYTE bytes[s::kCustomBytes] = {};
  // An empty text writes nothing, so the session keeps the command it had. Text that fails to
  // convert stops the transfer before its bytes are written.
  if (!props.ScanCustomCmd.empty()) {
    t.step([&] { return zscan::HexTextToBytes(props.ScanCustomCmd.c_str(), bytes, sizeof bytes); });
    t.set_bytes(s::kCustomCommand, bytes, sizeof bytes);
  }
  if (!CustomResultText.empty()) {
    t.step([&] { return zscan::HexTextToBytes(CustomResultText.c_str(), bytes, sizeof bytes); });
    t.set_bytes(s::kCustomResult, bytes, sizeof bytes);
  }
  return t.status();
}

ZERR CZScanCtrl::GetCustomCommandSettings() {
  zscan::Transfer t(EngineSession);
  DWORD device = 0;
  t.get(s::kCustomDevice, device);
  // Only the low 16 bits fit the property: 0x00010002 is stored as 2.
  if (t.ok()) props.ScanCustomDevice = static_cast<SHORT>(device & 0xFFFF);
  BYTE bytes[s::kCustomBytes] = {};
  // Two digits for each of the 80 bytes and a terminator make 161 characters. The whole block is
  // converted, so a command set as "0A1B" reads back as 160 digits, padded with zeros.
  char text[2 * s::kCustomBytes + 1] = {};
  t.get_bytes(s::kCustomCommand, bytes, sizeof bytes);
  t.step([&] { return zscan::BytesToHexText(bytes, sizeof bytes, text, sizeof text); });
  if (t.ok()) props.ScanCustomCmd = text;
  t.get_bytes(s::kCustomResult, bytes, sizeof bytes);
  t.step([&] { return zscan::BytesToHexText(bytes, sizeof bytes, text, sizeof text); });
  if (t.ok()) CustomResultText = text;
  return t.status();
}

// --- Transfers in bulk ---------------------------------------------------------------------

void CZScanCtrl::SendAllSettings() {
  // The filter belongs to the storage session, not the engine session, and is passed by value. It
  // goes out before SetGeometrySettings checks the reservation.
  ThrowIfFailed(zctl::Services().set_setting(StorageSession, zscan::storage::kActiveFilter, ActiveFilter,
                                             sizeof(DWORD)));
  ThrowIfFailed(SetGeometrySettings());
  if (props.ActiveDevice == kScannerDevice) ThrowIfFailed(SetScanSettings());
  if (slots_[zscan::kImageProc] == 0) return;
  try {
    const SHORT action = kSetSettings;
    SetPropertyByName(ControlOfNumber(slots_[zscan::kImageProc]), "PrivateAction", VT_I2, &action);
  } catch (const COleDispatchException& e) {
    // Only "not capable" is tolerated from the companion; the bare throw passes every other
    // automation error on unchanged.
    if (GetExceptionErrorCode(e) != ZGERRNOTCAPABLE) throw;
  }
}

void CZScanCtrl::SetDeviceSettings() {
  SendAllSettings();
  if (props.ActiveDevice == kScannerDevice) {
    // Clearing both bits first keeps an old paper condition from outliving its cause; the other
    // bits of DeviceStatus stay. A value of 3 becomes 0 here.
    props.DeviceStatus &= ~(kOutOfPaperFlag | kPaperJamFlag);
    ZivraOcxServices& api = zctl::Services();
    api.task_set_default_links(EngineSession, FALSE, FALSE);
    ZERR scanner = 0;
    // Two results come back: the return value is the call's own failure and raises, while the
    // scanner's condition arrives in scanner. A jam or empty tray is only recorded here, so the
    // custom command below is still sent.
    ThrowIfFailed(api.scanner_set_settings(EngineSession, &scanner));
    if (scanner == kPaperJam) {
      props.DeviceStatus |= kPaperJamFlag;
    } else if (scanner == kOutOfPaper) {
      props.DeviceStatus |= kOutOfPaperFlag;
    } else if (scanner != 0) {
      ThrowErrorId(ZGERRCANTREADSCANNER);
    }
  }
  SendCustomCommand();
}

void CZScanCtrl::GetDeviceSettings(BOOL set_first, BOOL ignore_errors, BOOL report_paper) {
  CheckIdleReserve();
  if (set_first) {
    try {
      SetDeviceSettings();
    } catch (const COleDispatchException&) {
    } catch (...) {
      // Automation errors are dropped above whatever ignore_errors says; the flag decides only
      // about other exceptions. The settings are read back in either case unless one is rethrown.
      if (!ignore_errors) throw;
    }
  }
  if (props.ActiveDevice == kScannerDevice) {
    // This can raise for paper, and then neither the scan values nor the geometry are read.
    ReadScannerStatus(ignore_errors, report_paper);
    ThrowIfFailed(GetScanSettings());
  }
  ThrowIfFailed(GetGeometrySettings());
  RebindCompanions();
}

void CZScanCtrl::ReadScannerStatus(BOOL ignore_errors, BOOL report_paper) {
  props.DeviceStatus &= ~(kOutOfPaperFlag | kPaperJamFlag);
  ZivraOcxServices& api = zctl::Services();
  ZERR scanner = 0;
  const ZERR set = api.scanner_set_settings(EngineSession, &scanner);
  if (!ignore_errors) ThrowIfFailed(set);
  // Both calls report into the same variable, so the tests below see what it holds after the
  // second. ignore_errors covers only the two return values: an unexpected scanner status still
  // raises.
  const ZERR get = api.scanner_get_settings(EngineSession, &scanner);
  if (!ignore_errors) ThrowIfFailed(get);
  if (scanner == kPaperJam) {
    // The flag is set before the raise, so DeviceStatus shows the jam even when the caller gets an
    // error.
    props.DeviceStatus |= kPaperJamFlag;
    if (report_paper) ThrowErrorId(ZGERRSCANNERPAPERJAM);
  } else if (scanner == kOutOfPaper) {
    props.DeviceStatus |= kOutOfPaperFlag;
    if (report_paper) ThrowErrorId(ZGERRSCANNERNOPAPER);
  } else if (scanner != 0) {
    ThrowErrorId(ZGERRCANTREADSCANNER);
  }
}

// An empty slot is bound again by its name; the image-processing control
// then reads its settings back from the session.
void CZScanCtrl::RebindCompanions() {
  if (slots_[zscan::kImageProc] == 0) SetSlotName(zscan::kImageProc, slot_names_[zscan::kImageProc]);
  // The slot is tested again because binding by name can leave it empty.
  if (slots_[zscan::kImageProc] != 0) {
    const SHORT action = kGetSettings;
    SetPropertyByName(ControlOfNumber(slots_[zscan::kImageProc]), "PrivateAction", VT_I2, &action);
  }
  // This slot is only bound again; no PrivateAction is sent to it.
  if (slots_[zscan::kFormProc] == 0) SetSlotName(zscan::kFormProc, slot_names_[zscan::kFormProc]);
}
