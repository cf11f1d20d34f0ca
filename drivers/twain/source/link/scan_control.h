/*
 * Gives callers typed accessors over one automation connection, so that they work with properties
 * instead of dispatch ids. Each accessor makes a single get or put and nothing is cached, so a get
 * asks the control again every time and a put costs one call. Where a property has both a get and
 * a put, the two share one id and must stay in step. The wrapper only borrows the connection,
 * which has to outlive it.
 */
#pragma once
// The scan control the scanning server hosts, as the source uses it: one
// typed get or put per property, by dispatch id, over its automation
// connection. Failures travel as AutomationFailure.

#include "link/automation.h"

namespace zivrads {

// The scan control's constants the source uses.
namespace zscan {
inline constexpr LONG kUnitEnglish = 0;
inline constexpr LONG kUnitMetric = 1;
inline constexpr LONG kActionReserve = 1;
inline constexpr LONG kActionUnreserve = 2;
inline constexpr LONG kActionReset = 3;
inline constexpr LONG kActionStopImmediate = 13;
inline constexpr LONG kSideFront = 0;
inline constexpr LONG kSideBack = 1;
// Typed short, unlike its LONG neighbours, to match ScanSource, which reads its property through
// GetShort.
inline constexpr short kSourceFlatbed = 1;
inline constexpr LONG kIoWriteModeOverwrite = 0;
inline constexpr LONG kDpiPanel = 256;
inline constexpr LONG kDpiCustom = 4096;
inline constexpr LONG kDensityAuto = 256;
inline constexpr LONG kDensityPercent = 32768;
inline constexpr LONG kDensity5 = 16;
}  // namespace zscan

// Holds nothing but a reference, so it is cheap to build for a single call, and copies act on the
// same control.
class ScanControl {
 public:
  // Takes a reference, so a caller holding a DispatchLink must rule out null before dereferencing
  // it.
  explicit ScanControl(Automation& control) : control_(control) {}

  LONG Unit() { return control_.GetLong(2); }
  void SetUnit(LONG unit) { control_.PutLong(2, unit); }
  void SetAction(LONG action) { control_.PutLong(3, action); }
  BOOL ScanBack() { return control_.GetBool(14); }
  BOOL ScanBackCap() { return control_.GetBool(15); }
  // The contrast and density codes and masks are read as 32-bit values;
  // only their low 16 bits count (a 16-bit property arrives sign-extended).
  LONG ScanContrast() { return control_.GetLong(16) & 0xFFFF; }
  // The cast keeps the low 16 bits, which are the ones the matching get lets through.
  void SetScanContrast(LONG code) { control_.PutShort(16, static_cast<short>(code)); }
  LONG ScanContrastCap() { return control_.GetLong(17) & 0xFFFF; }
  LONG ScanDensity() { return control_.GetLong(21) & 0xFFFF; }
  // kDensityPercent, 32768, goes out as the short -32768. When it comes back sign-extended as
  // 0xFFFF8000, the mask in ScanDensity makes it 32768 again, so comparing it with the constant
  // works.
  void SetScanDensity(LONG code) { control_.PutShort(21, static_cast<short>(code)); }
  LONG ScanDensityCap() { return control_.GetLong(22) & 0xFFFF; }
  // Read and written as a full 32-bit value, so unlike contrast and density it needs no mask.
  LONG ScanDpi() { return control_.GetLong(27); }
  void SetScanDpi(LONG code) { control_.PutLong(27, code); }
  LONG ScanDpiCap() { return control_.GetLong(28); }
  BOOL ScanDuplex() { return control_.GetBool(29); }
  BOOL ScanDuplexCap() { return control_.GetBool(30); }
  LONG ScanSideMode() { return control_.GetLong(40); }
  void SetScanSideMode(LONG side) { control_.PutLong(40, side); }
  float ScanSizeLength() { return control_.GetFloat(41); }
  float ScanSizeWidth() { return control_.GetFloat(42); }
  BOOL ScanSizePixels() { return control_.GetBool(43); }
  void SetScanSizePixels(BOOL on) { control_.PutBool(43, on); }
  LONG ScanSize() { return control_.GetLong(47); }
  void SetScanSize(LONG code) { control_.PutLong(47, code); }
  LONG ScanSizeCap() { return control_.GetLong(48); }
  short ScanSource() { return control_.GetShort(51); }
  void SetIOStgFlt(const char* filter) { control_.PutString(55, filter); }
  void SetIOWriteMode(LONG mode) { control_.PutLong(60, mode); }
  BOOL DeviceBusy() { return control_.GetBool(67); }
  BOOL DevicePickingRect() { return control_.GetBool(69); }
  void SetDevicePickingRect(BOOL on) { control_.PutBool(69, on); }
  BOOL DevicePickingPixels() { return control_.GetBool(70); }
  void SetDevicePickingPixels(BOOL on) { control_.PutBool(70, on); }
  float DevicePickingTop() { return control_.GetFloat(71); }
  void SetDevicePickingTop(float v) { control_.PutFloat(71, v); }
  float DevicePickingLeft() { return control_.GetFloat(72); }
  void SetDevicePickingLeft(float v) { control_.PutFloat(72, v); }
  float DevicePickingWidth() { return control_.GetFloat(73); }
  void SetDevicePickingWidth(float v) { control_.PutFloat(73, v); }
  float DevicePickingHeight() { return control_.GetFloat(74); }
  void SetDevicePickingHeight(float v) { control_.PutFloat(74, v); }

 private:
  // A reference member cannot be reseated, so a wrapper stays with one connection and cannot be
  // assigned to.
  Automation& control_;
};

}  // namespace zivrads
