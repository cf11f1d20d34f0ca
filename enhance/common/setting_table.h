#pragma once
// The enhancement settings: one row per id of eOsprey_SettingID outside the
// traps, the built rows first in the order the hub builds them, and the
// value classes whose module writes are their own.

#include <array>

#include "osprey/osprey.h"
#include "values.h"

namespace osprey {

// The kind of value a setting keeps.
enum class ValueKind : BYTE {
  kLong,
  kText,
  kCropEnable,
  kCropCapable,
  kDespeckleEnable,
  kDespeckleZeal,
  kDilateEnable,
  kDilateZeal,
};

// Where a built setting's first value comes from.
enum class DefaultFrom : BYTE {
  kRow,          // the row's value or text
  kCapability,   // the board's capability of `capabilityOf` (also its choice)
  kCropCapable,  // the value CropCapable was read with
  kBoard,        // read from the module when built (CropCapable, board texts)
};

enum class ChoiceKind : BYTE {
  kNone,
  kRange,       // minimum to maximum by 1
  kCapability,  // one value: the board's capability of `capabilityOf`
  kFixed,       // one value: `minimum`
};

struct SettingRow {
  eOsprey_SettingID id;
  const char* key;  // the member name, which is the profile key; null: none
  bool built;
  ValueKind kind = ValueKind::kLong;
  LONG value = 0;
  const char* text = nullptr;
  DefaultFrom from = DefaultFrom::kRow;
  ChoiceKind choice = ChoiceKind::kNone;
  LONG minimum = 0;
  LONG maximum = 0;
  DWORD capabilityOf = 0;  // board setting whose capability is read
  DWORD moduleId = 0;      // through the scheduler; 0 none
  bool persistent = false;
  bool live = false;
};

inline constexpr size_t kSettingRows = 66;
inline constexpr size_t kBuiltRows = 40;
extern const std::array<SettingRow, kSettingRows> kSettingTable;

// The row of an id, or null.
const SettingRow* setting_row(DWORD id);
// The profile key of a setting id (ZSettingName).
ZERR setting_key(DWORD id, const char** key);

// Module settings the values reach, through the scheduler's groups.
inline constexpr DWORD kBorderEnable = 0x10055556;
inline constexpr DWORD kDespeckleEnableId = 0x10045001;
inline constexpr DWORD kDespeckleWidth = 0x10045002;
inline constexpr DWORD kDespeckleHeight = 0x10045003;
inline constexpr DWORD kDespeckleCount = 0x10045004;
inline constexpr DWORD kFilterEnable = 0x100B999A;
inline constexpr DWORD kFilterAlgorithm = 0x100B999B;
inline constexpr DWORD kBoardResolution = 0x100F0002;     // srGet.modes.dpi
inline constexpr DWORD kBoardAutoPageSize = 0x100F0804;   // bWrenAutoPageSize
inline constexpr DWORD kBoardCropDefeat = 0x100F081E;     // bWrenCropDefeat
inline constexpr DWORD kBoardAutoBrightness = 0x100F081F;
inline constexpr DWORD kBoardAutoContrast = 0x100F0820;
inline constexpr DWORD kBoardTextSize = 48;

// The despeckle factor of a resolution code, and the speck size of a zeal.
DWORD despeckle_factor(DWORD resolutionCode);
DWORD despeckle_size(LONG zeal, DWORD resolutionCode);
// The image filter's algorithm bit of a dilation level.
DWORD dilate_bit(LONG level);

}  // namespace osprey

// Written only where the board can crop (its capability of bWrenAutoPageSize).
class ZCropEnable : public ZLongValue {
 public:
  explicit ZCropEnable(LONG v) : ZLongValue(osprey::kBoardAutoPageSize, v, 1, 0) {}
  std::unique_ptr<ZValue> Clone() const override { return std::make_unique<ZCropEnable>(*this); }
  ZERR ApplyToModule(ZvrScan& impl) override;
};

// 1 when the board can crop and its crop defeat is off; read, never written.
class ZCropCapable : public ZLongValue {
 public:
  ZCropCapable() : ZLongValue(osprey::kBoardAutoPageSize, 0, 0, 1) {}
  std::unique_ptr<ZValue> Clone() const override { return std::make_unique<ZCropCapable>(*this); }
  ZERR ReadFromModule(ZvrScan& impl) override;
};

class ZDespeckleEnable : public ZLongValue {
 public:
  explicit ZDespeckleEnable(LONG v) : ZLongValue(osprey::kDespeckleEnableId, v, 1, 0) {}
  std::unique_ptr<ZValue> Clone() const override { return std::make_unique<ZDespeckleEnable>(*this); }
};

// A zeal written as the speck sizes for the board's resolution. The module
// holds sizes, not the zeal, so nothing is read back.
class ZDespeckleZeal : public ZLongValue {
 public:
  explicit ZDespeckleZeal(LONG v) : ZLongValue(osprey::kDespeckleWidth, v, 1, 0) {}
  std::unique_ptr<ZValue> Clone() const override { return std::make_unique<ZDespeckleZeal>(*this); }
  ZERR ApplyToModule(ZvrScan& impl) override;
  ZERR ReadFromModule(ZvrScan&) override { return ZERR_OK; }
};

class ZDilateEnable : public ZLongValue {
 public:
  explicit ZDilateEnable(LONG v) : ZLongValue(osprey::kFilterEnable, v, 1, 0) {}
  std::unique_ptr<ZValue> Clone() const override { return std::make_unique<ZDilateEnable>(*this); }
};

// A level written as the filter's algorithm bit; the bit does not give the
// level back, so nothing is read.
class ZDilateZeal : public ZLongValue {
 public:
  explicit ZDilateZeal(LONG v) : ZLongValue(osprey::kFilterAlgorithm, v, 1, 0) {}
  std::unique_ptr<ZValue> Clone() const override { return std::make_unique<ZDilateZeal>(*this); }
  ZERR ApplyToModule(ZvrScan& impl) override;
  ZERR ReadFromModule(ZvrScan&) override { return ZERR_OK; }
};
