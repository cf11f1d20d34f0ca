// The capability state: the five operations through the capability table,
// the defaults taken at open and the device test.

#include "capabilities/twain_class.h"

#include "capabilities/cap_containers.h"
#include "capabilities/cap_conversions.h"
#include "capabilities/cap_table.h"
#include "capabilities/scan_bridge.h"
#include "triplets/relay_error.h"

using namespace zivrads;

namespace {

// Runs the table's rule of the operation; a capability without one is
// TWCC_CAPUNSUPPORTED.
void run(TWAINClass& state, Automation& control, Automation* server, TW_CAPABILITY& cap, CapOperation op,
         TW_UINT32 value = 0) {
  const CapRow* row = FindCapability(cap.Cap);
  // The row is tested before its rule, and the refusal must throw, since the code below uses both
  // without another test.
  if (row == nullptr || row->rules[op] == nullptr) refuse(TWCC_CAPUNSUPPORTED, kCapSource, __LINE__);
  // The ScanControl wrapper lives for this one call. Operations other than set leave value at 0.
  CapCall call{state, control, ScanControl(control), server, cap, value};
  row->rules[op](call);
}

// Puts Action, true when the control took it.
bool act(ScanControl& control, LONG action) {
  // A failure becomes false rather than an exception, so GetDeviceOnline can go on to its next
  // step.
  try {
    control.SetAction(action);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

TWAINClass::TWAINClass() = default;

void TWAINClass::Get(Automation& control, Automation* server, TW_CAPABILITY& cap) {
  run(*this, control, server, cap, kOpGet);
}

void TWAINClass::GetCurrent(Automation& control, Automation* server, TW_CAPABILITY& cap) {
  run(*this, control, server, cap, kOpGetCurrent);
}

void TWAINClass::GetDefault(Automation& control, Automation* server, TW_CAPABILITY& cap) {
  run(*this, control, server, cap, kOpGetDefault);
}

// The container is read first, for every capability.
void TWAINClass::Set(Automation& control, Automation* server, TW_CAPABILITY& cap) {
  // Because this comes before the table lookup, a container that GetCapValue refuses is reported
  // ahead of an unsupported capability.
  const TW_UINT32 value = GetCapValue(cap);
  run(*this, control, server, cap, kOpSet, value);
}

void TWAINClass::Reset(Automation& control, Automation* server, TW_CAPABILITY& cap) {
  run(*this, control, server, cap, kOpReset);
}

void TWAINClass::SetDefaultStruct(Automation& automation) {
  ScanControl control(automation);
  default_units_ = CurrentTwainUnit(control);
  default_resolution_ = static_cast<TW_INT16>(DpiFromCode(control.ScanDpi()));
  xfer_mech_ = TWSX_NATIVE;
  pixel_type_ = TWPT_BW;
  pixel_flavor_ = default_pixel_flavor_ = TWPF_CHOCOLATE;
  // One bit of the density capabilities is kept as a plain 0 or 1.
  auto_bright_available_ = (control.ScanDensityCap() & zscan::kDensityAuto) != 0 ? 1 : 0;
  default_brightness_ = LevelToFix32(control.ScanDensity());
  default_contrast_ = LevelToFix32(control.ScanContrast());
  // The picking rectangle belongs to the side the control is put to, so the front must be chosen
  // before the test in the next line.
  control.SetScanSideMode(zscan::kSideFront);
  // A picking rectangle in force means no standard size describes the scan area, hence TWSS_NONE.
  default_size_ = current_size_ = PickingRectInForce(control) ? TWSS_NONE : SizeCodeToTwss(control.ScanSize());
  planar_chunky_ = TWPC_PLANAR;
  bit_order_ = TWBO_MSBFIRST;
  xfer_count_ = default_xfer_count_ = -1;
  // Must stay last: it decides the side the control is left at, and the front side put above would
  // otherwise override it.
  SetSideAtOpen(control);
}

BOOL TWAINClass::GetDeviceOnline(Automation& automation) {
  ScanControl control(automation);
  // If even the release fails, the answer is FALSE at once, with no reset tried.
  if (!act(control, zscan::kActionUnreserve)) return FALSE;
  if (act(control, zscan::kActionReserve)) return TRUE;
  // One reset and one more try; a failed reset skips the reservation. TRUE leaves the device
  // reserved.
  return act(control, zscan::kActionReset) && act(control, zscan::kActionReserve) ? TRUE : FALSE;
}
