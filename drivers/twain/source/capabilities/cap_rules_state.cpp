// Rules of the capabilities the source answers from its own state or from
// simple scan-control properties: the device test, the supported list,
// transfer mechanism and count, units, physical size, pixel type, bit
// depth, pixel flavor, compression and the feeder.

#include <vector>

#include "capabilities/cap_conversions.h"
#include "capabilities/cap_rules.h"
#include "capabilities/scan_bridge.h"

namespace zivrads::rules {

namespace {

// The index of `value` among `items`, or 0.
template <class T>
TW_UINT32 index_of(std::span<const T> items, T value) {
  // A value that is not found gives the same 0 as a match on the first item, so a list built from
  // it then shows its first item as selected: an unlisted unit would appear as TWUN_PIXELS.
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i] == value) return static_cast<TW_UINT32>(i);
  }
  return 0;
}

// The order is tied to XferMechList, which writes the indexes out by hand: 0 for native, 1 for
// memory.
constexpr TW_UINT16 kMechanisms[] = {TWSX_NATIVE, TWSX_MEMORY};
// This order can change freely, since UnitsList looks its indexes up with index_of.
constexpr TW_UINT16 kUnits[] = {TWUN_PIXELS, TWUN_INCHES, TWUN_CENTIMETERS};
// FlavorList relies on vanilla at 0 and chocolate at 1.
constexpr TW_UINT16 kFlavors[] = {TWPF_VANILLA, TWPF_CHOCOLATE};

// Widens through int32_t so that -1 becomes 0xFFFFFFFF, not 0x0000FFFF. XferCountSet reads the
// full 32 bits back, so an answered -1 can be set again, while 0x0000FFFF would read as 65535 and
// be refused.
TW_UINT32 sign_extended(TW_INT16 v) { return static_cast<TW_UINT32>(static_cast<int32_t>(v)); }

// The page-size frame in the current unit at the current resolution.
TW_FRAME page_frame(CapCall& call) {
  // Zeroed first because PageSizeFrame leaves Right and Bottom unwritten for a unit it does not
  // know.
  TW_FRAME frame{};
  const TW_UINT16 unit = CurrentTwainUnit(call.control);
  PageSizeFrame(call.control, frame, unit, DpiFromCode(call.control.ScanDpi()));
  return frame;
}

}  // namespace

// The item type must match exactly and nothing is converted: a TWTY_UINT16 item holding 5 is
// refused where TWTY_INT16 is asked for. The refusal throws, so callers can use the result without
// a test.
TW_ONEVALUE RequireOneValue(const CapCall& call, TW_UINT16 type) {
  TW_ONEVALUE one{};
  if (!ReadOneValue(call.cap, one) || one.ItemType != type) refuse_cap(TWCC_BADVALUE, __LINE__);
  return one;
}

// Differs from an empty table entry, which run() refuses with TWCC_CAPUNSUPPORTED instead.
void BadOperation(CapCall&) { refuse_cap(TWCC_CAPBADOPERATION, __LINE__); }

// Not a passive query: GetDeviceOnline releases the device and reserves it again on every call.
void DeviceOnline(CapCall& call) {
  BuildOneValue(call.cap, TWTY_BOOL, call.state.GetDeviceOnline(call.automation) ? TRUE : FALSE);
}

void SupportedCaps(CapCall& call) {
  std::vector<TW_UINT16> codes;
  // Taken from the table itself, so a row added there is listed without a change here.
  for (const CapRow& row : CapabilityTable()) codes.push_back(row.code);
  BuildArray16(call.cap, codes);
}

void XferMechList(CapCall& call) {
  // Anything but TWSX_MEMORY shows as native. The closing 0 in the next line is the default index,
  // native, which agrees with XferMechReset.
  const TW_UINT32 current = call.state.xfer_mech_ == TWSX_MEMORY ? 1 : 0;
  BuildEnum16(call.cap, TWTY_UINT16, kMechanisms, current, 0);
}

void XferMechCurrent(CapCall& call) { BuildOneValue(call.cap, TWTY_UINT16, call.state.xfer_mech_); }

void XferMechSet(CapCall& call) {
  // Tests the 32-bit value that Set already read from the container, before it is narrowed:
  // 0x10000 would otherwise become 0 and pass as TWSX_NATIVE.
  if (call.value != TWSX_NATIVE && call.value != TWSX_MEMORY) refuse_cap(TWCC_BADVALUE, __LINE__);
  call.state.xfer_mech_ = static_cast<TW_UINT16>(call.value);
}

void XferMechReset(CapCall& call) {
  call.state.xfer_mech_ = TWSX_NATIVE;
  XferMechCurrent(call);
}

void XferCountCurrent(CapCall& call) { BuildOneValue(call.cap, TWTY_INT16, sign_extended(call.state.xfer_count_)); }

void XferCountDefault(CapCall& call) {
  BuildOneValue(call.cap, TWTY_INT16, sign_extended(call.state.default_xfer_count_));
}

// -1 (as many as come) up to the most a 16-bit count holds; a larger Item
// would lose its high bits.
void XferCountSet(CapCall& call) {
  const TW_ONEVALUE one = RequireOneValue(call, TWTY_INT16);
  // The signed view makes 0xFFFFFFFF -1, which passes, while 40000 stays 40000 and is refused. A
  // count of 0 passes too.
  const int32_t count = static_cast<int32_t>(one.Item);
  if (count < -1 || count > 32767) refuse_cap(TWCC_BADVALUE, __LINE__);
  call.state.xfer_count_ = static_cast<TW_INT16>(count);
}

void XferCountReset(CapCall& call) {
  // Restored before the answer is built, so the default that is answered is also the current
  // count.
  call.state.xfer_count_ = call.state.default_xfer_count_;
  XferCountDefault(call);
}

void UnitsList(CapCall& call) {
  // The current unit is read live from the control, while the default is the one SetDefaultStruct
  // kept at open.
  const TW_UINT16 current = CurrentTwainUnit(call.control);
  BuildEnum16(call.cap, TWTY_UINT16, kUnits, index_of<TW_UINT16>(kUnits, current),
              index_of<TW_UINT16>(kUnits, call.state.default_units_));
}

void UnitsCurrent(CapCall& call) { BuildOneValue(call.cap, TWTY_UINT16, CurrentTwainUnit(call.control)); }

void UnitsSet(CapCall& call) {
  // The catch turns every failure, a failed automation call as well as a refusal, into
  // TWCC_BADVALUE, so the application sees one condition code.
  try {
    const TW_ONEVALUE one = RequireOneValue(call, TWTY_UINT16);
    if (one.Item != TWUN_INCHES && one.Item != TWUN_CENTIMETERS && one.Item != TWUN_PIXELS) {
      refuse_cap(TWCC_BADVALUE, __LINE__);
    }
    if (!ApplyTwainUnit(call.control, static_cast<TW_UINT16>(one.Item))) refuse_cap(TWCC_BADVALUE, __LINE__);
  } catch (...) {
    refuse_cap(TWCC_BADVALUE, __LINE__);
  }
}

// Left is 0 in a page frame, so Right is the width; likewise Bottom is the height below.
void PhysicalWidth(CapCall& call) { BuildOneValueFix32(call.cap, page_frame(call).Right); }

void PhysicalHeight(CapCall& call) { BuildOneValueFix32(call.cap, page_frame(call).Bottom); }

// An enumeration is taken without being read.
void PixelTypeSet(CapCall& call) {
  if (call.cap.ConType == TWON_ENUMERATION) return;
  try {
    // Black and white is the one type accepted, so an accepted set has nothing to store.
    const TW_ONEVALUE one = RequireOneValue(call, TWTY_UINT16);
    if (one.Item != TWPT_BW) refuse_cap(TWCC_BADVALUE, __LINE__);
  } catch (...) {
    refuse_cap(TWCC_BADVALUE, __LINE__);
  }
}

void BitDepthSet(CapCall& call) {
  try {
    const TW_ONEVALUE one = RequireOneValue(call, TWTY_UINT16);
    if (one.Item != 1) refuse_cap(TWCC_BADVALUE, __LINE__);
  } catch (...) {
    refuse_cap(TWCC_BADVALUE, __LINE__);
  }
}

void FlavorList(CapCall& call) {
  const TW_UINT32 current = call.state.pixel_flavor_ == TWPF_CHOCOLATE ? 1 : 0;
  // The two tests fall back differently: an unexpected current flavor shows as vanilla, an
  // unexpected default as chocolate.
  const TW_UINT32 default_index = call.state.default_pixel_flavor_ == TWPF_VANILLA ? 0 : 1;
  BuildEnum16(call.cap, TWTY_UINT16, kFlavors, current, default_index);
}

void FlavorCurrent(CapCall& call) { BuildOneValue(call.cap, TWTY_UINT16, call.state.pixel_flavor_); }

void FlavorDefault(CapCall& call) { BuildOneValue(call.cap, TWTY_UINT16, TWPF_CHOCOLATE); }

void FlavorSet(CapCall& call) {
  const TW_ONEVALUE one = RequireOneValue(call, TWTY_UINT16);
  // Compared as 32 bits before the narrowing below, so high bits cannot be dropped to make a value
  // fit.
  if (one.Item != TWPF_CHOCOLATE && one.Item != TWPF_VANILLA) refuse_cap(TWCC_BADVALUE, __LINE__);
  call.state.pixel_flavor_ = static_cast<TW_UINT16>(one.Item);
}

void CompressionSet(CapCall& call) {
  // No compression is the single choice and the table answers it as a constant, so nothing is
  // stored.
  if (call.value != TWCP_NONE) refuse_cap(TWCC_BADVALUE, __LINE__);
}

void FeederEnabled(CapCall& call) {
  // Any source code other than the flatbed's counts as the feeder.
  BuildOneValue(call.cap, TWTY_BOOL, call.control.ScanSource() != zscan::kSourceFlatbed ? TRUE : FALSE);
}

}  // namespace zivrads::rules
