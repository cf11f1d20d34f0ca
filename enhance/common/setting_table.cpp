/*
 * Describes the enhancement settings as constant data and carries out the module writes that need
 * more than copying a number. Small constexpr builders fill the rows, which are checked during
 * compilation and then published as kSettingTable; setting_row finds a row by id, and setting_key
 * turns an id into its profile key. The value classes at the end stand between a kept number and
 * the board. They read a capability or the resolution before acting, and pure helpers work out the
 * speck size or filter bit that is written.
 */
#include "setting_table.h"

#include "zvr_scan.h"

namespace osprey {
namespace {

using K = ValueKind;
using D = DefaultFrom;
using C = ChoiceKind;

// A long bound to a module setting; P saved in profiles.
constexpr SettingRow saved(eOsprey_SettingID id, const char* key, LONG value, DWORD module) {
  // Fields not named here keep the defaults of SettingRow: a long, taken from the row, with no
  // choice. Designated initializers must follow the order of the struct's members, so moving a
  // member there means reordering these builders.
  return {.id = id, .key = key, .built = true, .value = value, .moduleId = module, .persistent = true};
}
// The bounds describe the choice only; SetLong of the settings map does not check a value against
// them.
constexpr SettingRow ranged(eOsprey_SettingID id, const char* key, LONG value, LONG low, LONG high, DWORD module) {
  return {.id = id, .key = key, .built = true, .value = value, .choice = C::kRange, .minimum = low, .maximum = high,
          .moduleId = module, .persistent = true};
}
// L: read from the module before every get, never written.
constexpr SettingRow live(eOsprey_SettingID id, const char* key, DWORD module) {
  // The row's value stays 0 and persistent stays false, because the module is the source and a
  // saved copy would be stale.
  return {.id = id, .key = key, .built = true, .moduleId = module, .live = true};
}
// Kept by the hub alone.
constexpr SettingRow kept(eOsprey_SettingID id, const char* key, LONG value) {
  return {.id = id, .key = key, .built = true, .value = value};
}
// The board's capability is the default and the only choice.
constexpr SettingRow capable(eOsprey_SettingID id, const char* key, DWORD board) {
  // The row's value stays 0 and is not the default here, since `from` points to the board instead.
  // One id serves both as the capability asked for and as the module setting.
  return {.id = id, .key = key, .built = true, .from = D::kCapability, .choice = C::kCapability,
          .capabilityOf = board, .moduleId = board, .persistent = true};
}
// 0 by default, the board's capability as the choice.
constexpr SettingRow switched(eOsprey_SettingID id, const char* key, DWORD board, bool persistent) {
  // Unlike in capable, `from` stays kRow, so a board that has the feature still starts with it
  // off.
  return {.id = id, .key = key, .built = true, .choice = C::kCapability, .capabilityOf = board, .moduleId = board,
          .persistent = persistent};
}
// No moduleId is given because the kind selects a value class, and classes such as ZDilateZeal
// name their module setting in their own constructor.
constexpr SettingRow special(eOsprey_SettingID id, const char* key, ValueKind kind, LONG value) {
  return {.id = id, .key = key, .built = true, .kind = kind, .value = value, .persistent = true};
}
// Neither live nor persistent: the text is read once, when the setting is built.
constexpr SettingRow board_text(eOsprey_SettingID id, const char* key, DWORD board) {
  return {.id = id, .key = key, .built = true, .kind = K::kText, .from = D::kBoard, .moduleId = board};
}
// Answered -25 by every get and set.
constexpr SettingRow unbuilt(eOsprey_SettingID id, const char* key) { return {.id = id, .key = key, .built = false}; }

}  // namespace

// Built rows in building order, then the rows the hub does not build.
namespace {

// CropEnable takes its default from the value CropCapable was read with, so CropCapable has to
// stay above it. The array is constexpr so that the checks below can walk it during compilation.
// Rows left out would be zero-filled, and two of them would share id 0 and fail unique_ids.
constexpr std::array<SettingRow, kSettingRows> kRows = {{
    live(Osprey_SettingID_WidthDetected, "WidthDetected", 0x100F0825),
    live(Osprey_SettingID_HeightDetected, "HeightDetected", 0x100F0826),
    ranged(Osprey_SettingID_Brightness, "Brightness", 50, 1, 100, 0x100F080C),
    ranged(Osprey_SettingID_Contrast, "Contrast", 60, 1, 100, 0x100F080B),
    capable(Osprey_SettingID_AutoBrightnessEnable, "AutoBrightnessEnable", kBoardAutoBrightness),
    switched(Osprey_SettingID_AutoContrastEnable, "AutoContrastEnable", kBoardAutoContrast, true),
    kept(Osprey_SettingID_AutoBrightnessOverride, "AutoBrightnessOverride", 0),
    kept(Osprey_SettingID_AutoContrastOverride, "AutoContrastOverride", 0),
    ranged(Osprey_SettingID_Shadow, "Shadow", 50, 0, 100, 0x100F080A),
    ranged(Osprey_SettingID_Highlight, "Highlight", 50, 0, 100, 0x100F0808),
    ranged(Osprey_SettingID_Sensitivity, "Sensitivity", -10, -100, 100, 0x100F0809),
    live(Osprey_SettingID_BrightnessDetected, "BrightnessDetected", 0x100F0815),
    live(Osprey_SettingID_ContrastDetected, "ContrastDetected", 0x100F0816),
    live(Osprey_SettingID_GammaDetected, "GammaDetected", 0x100F0817),
    saved(Osprey_SettingID_PolarRotateEnable, "PolarRotateEnable", 0, 0x100F041E),
    saved(Osprey_SettingID_PolarRotateDir, "PolarRotateDir", 1, 0x100F041D),
    switched(Osprey_SettingID_RotateEnable, "RotateEnable", 0x100F080F, false),
    ranged(Osprey_SettingID_RotateAngle, "RotateAngle", 0, -45, 45, 0x100F080E),
    capable(Osprey_SettingID_GrayscaleDeskew, "GrayscaleDeskew", 0x100F0803),
    live(Osprey_SettingID_AngleDetected, "AngleDetected", 0x100F0810),
    live(Osprey_SettingID_FoldDetected, "FoldDetected", 0x100F0818),
    special(Osprey_SettingID_DespecEnable, "DespecEnable", K::kDespeckleEnable, 0),
    {.id = Osprey_SettingID_Despec, .key = "Despec", .built = true, .kind = K::kDespeckleZeal, .value = 2,
     .choice = C::kFixed, .minimum = 7, .persistent = true},
    live(Osprey_SettingID_SpeckleDetected, "SpeckleDetected", kDespeckleCount),
    special(Osprey_SettingID_DilateEnable, "DilateEnable", K::kDilateEnable, 0),
    special(Osprey_SettingID_Dilate, "Dilate", K::kDilateZeal, 5),
    {.id = Osprey_SettingID_CropCapable, .key = "CropCapable", .built = true, .kind = K::kCropCapable,
     .from = D::kBoard, .live = true},
    {.id = Osprey_SettingID_CropEnable, .key = "CropEnable", .built = true, .kind = K::kCropEnable,
     .from = D::kCropCapable, .persistent = true},
    saved(Osprey_SettingID_HdwrIPConvEnable, "HdwrIPConvEnable", 0, 0x100F0420),
    saved(Osprey_SettingID_HdwrIPConvAlgo, "HdwrIPConvAlgo", 0, 0x100F041F),
    kept(Osprey_SettingID_DialogReturnCode, "DialogReturnCode", 0),
    capable(Osprey_SettingID_AcceleratedScan, "AcceleratedScan", 0x100F0807),
    live(Osprey_SettingID_ImageHandle, "ImageHandle", 0x100F800B),
    live(Osprey_SettingID_ScannerStatus, "ScannerStatus", 0x100F041C),
    kept(Osprey_SettingID_BatchInProgress, "BatchInProgress", 0),
    kept(Osprey_SettingID_UIDisplayed, "UIDisplayed", 0),
    kept(Osprey_SettingID_RescanScaleFactor, "RescanScaleFactor", 100),
    board_text(Osprey_SettingID_WrenVersionStr, "WrenVersionStr", 0x100F0834),
    board_text(Osprey_SettingID_WrenSerialStr, "WrenSerialStr", 0x100F0835),
    {.id = Osprey_SettingID_ConfigActive, .key = "ConfigActive", .built = true, .kind = K::kText,
     .text = "Default settings"},
    // Not built.
    unbuilt(Osprey_SettingID_AutoBrightness, "AutoBrightness"),
    unbuilt(Osprey_SettingID_AutoContrast, "AutoContrast"),
    unbuilt(Osprey_SettingID_CDEnable, nullptr),
    unbuilt(Osprey_SettingID_CDLearn, nullptr),
    unbuilt(Osprey_SettingID_CDLearnTrial, nullptr),
    unbuilt(Osprey_SettingID_CDLearnFinal, nullptr),
    unbuilt(Osprey_SettingID_CDBaseColor, nullptr),
    unbuilt(Osprey_SettingID_CDRegionWidth, nullptr),
    unbuilt(Osprey_SettingID_CDRegionDarkness, nullptr),
    unbuilt(Osprey_SettingID_CDRegionLightness, nullptr),
    unbuilt(Osprey_SettingID_CDGlobalDarkRegion, nullptr),
    unbuilt(Osprey_SettingID_AutoShadow, "AutoShadow"),
    unbuilt(Osprey_SettingID_AutoHighlight, "AutoHighlight"),
    unbuilt(Osprey_SettingID_AutoSensitivity, "AutoSensitivity"),
    unbuilt(Osprey_SettingID_OrientDetect, "OrientDetect"),
    unbuilt(Osprey_SettingID_DespecRemoved, "DespecRemoved"),
    unbuilt(Osprey_SettingID_CalcHorzRegister, "CalcHorzRegister"),
    unbuilt(Osprey_SettingID_2ndImageEnable, "2ndImageEnable"),
    unbuilt(Osprey_SettingID_2ndImagePath, "2ndImagePath"),
    unbuilt(Osprey_SettingID_ScanOnDemand, "ScanOnDemand"),
    unbuilt(Osprey_SettingID_DisableAllTraps, nullptr),
    unbuilt(Osprey_SettingID_ErrorCode, nullptr),
    // Built from the profile files, not from its row.
    unbuilt(Osprey_SettingID_ConfigAllNames, "ConfigAllNames"),
    unbuilt(Osprey_SettingID_DeleteConfigName, nullptr),
    unbuilt(Osprey_SettingID_SoftwareVersion, nullptr),
    unbuilt(Osprey_SettingID_HardwareVersion, nullptr),
}};

// Only the total is compared with kBuiltRows, so turning an unbuilt row into a built one means
// raising that constant too.
constexpr size_t count_built() {
  size_t n = 0;
  for (const SettingRow& r : kRows) n += r.built ? 1 : 0;
  return n;
}

// Compares each pair once, as b starts after a. setting_row stops at its first match, so a second
// row with the same id could not be reached.
constexpr bool unique_ids() {
  for (size_t a = 0; a < kRows.size(); ++a) {
    for (size_t b = a + 1; b < kRows.size(); ++b) {
      if (kRows[a].id == kRows[b].id) return false;
    }
  }
  return true;
}

// The 18 traps complete the 84 members of eOsprey_SettingID.
static_assert(kSettingRows + 18 == 84);
// 40 built rows and 26 unbuilt ones make up the 66 of kSettingRows.
static_assert(count_built() == kBuiltRows);
static_assert(unique_ids());

}  // namespace

// Initialized from a constant expression, so it is ready before the dynamic initializers of other
// translation units run.
const std::array<SettingRow, kSettingRows> kSettingTable = kRows;

// Unbuilt rows are found too, so a caller that needs a working setting has to look at `built`. The
// pointer leads into the static table and stays valid while the program runs.
const SettingRow* setting_row(DWORD id) {
  for (const SettingRow& r : kSettingTable) {
    if (static_cast<DWORD>(r.id) == id) return &r;
  }
  return nullptr;
}

ZERR setting_key(DWORD id, const char** key) {
  const SettingRow* row = setting_row(id);
  // An unbuilt row may still own a key: AutoBrightness answers its name, while CDEnable has a null
  // key and fails like an unknown id. The key is set on both paths.
  if (row == nullptr || row->key == nullptr) {
    *key = "keyUnknown";
    return ZERR_BAD_ID;
  }
  *key = row->key;
  return ZERR_OK;
}

DWORD despeckle_factor(DWORD code) {
  // The result is a percentage of the zeal. Codes are compared whole and not as a mask: 1 and 2
  // give 20, but 3 falls to the default 26.
  switch (code) {
    case 1: case 2: case 4: case 8: case 0x200:
      return 20;
    case 0x40: case 0x80: case 0x800:
      return 32;
    default:
      return 26;
  }
}

DWORD despeckle_size(LONG zeal, DWORD code) {
  // Adding 50 before the division rounds to the nearest size. Zeal 7 with factor 26 gives 182 + 50
  // = 232, so 2; zeal 2 with factor 20 gives 40 + 50 = 90, so 0, which is then raised to 1.
  const DWORD size = (static_cast<DWORD>(zeal) * despeckle_factor(code) + 50) / 100;
  return size < 1 ? 1 : size;
}

DWORD dilate_bit(LONG level) {
  // The filter bit of levels 1 to 9; any other level switches no filter.
  constexpr DWORD kBits[] = {2, 2, 8, 32, 0, 64, 16, 128, 4};
  // Levels 1 and 2 share the bit value 2, so a bit cannot be turned back into a level. Level 5,
  // the default of the Dilate row, gives 0 just as a level out of range does.
  return level >= 1 && level <= 9 ? kBits[level - 1] : 0;
}

}  // namespace osprey

ZERR ZCropEnable::ApplyToModule(ZvrScan& impl) {
  DWORD capability = 0;
  if (ZERR status = impl.ReadCapability(osprey::kBoardAutoPageSize, &capability)) return status;
  // Success without a write, so a profile that enables cropping still loads on a board that cannot
  // crop; the kept value is not changed.
  if (capability == 0) return ZERR_OK;
  return impl.WriteSetting(osprey::kBoardAutoPageSize, static_cast<DWORD>(value));
}

ZERR ZCropCapable::ReadFromModule(ZvrScan& impl) {
  DWORD capability = 0;
  DWORD defeat = 0;
  if (ZERR status = impl.ReadCapability(osprey::kBoardAutoPageSize, &capability)) return status;
  if (ZERR status = impl.ReadSetting(osprey::kBoardCropDefeat, &defeat)) return status;
  // Assigned only after both reads succeeded, so a failed read leaves the previous answer.
  // Capability 1 with defeat 1 gives 0.
  value = capability != 0 && defeat == 0 ? 1 : 0;
  return ZERR_OK;
}

ZERR ZDespeckleZeal::ApplyToModule(ZvrScan& impl) {
  DWORD code = 0;
  // The sizes follow the resolution at the time of this call, so after a resolution change the
  // zeal has to be applied again to match it.
  if (ZERR status = impl.ReadSetting(osprey::kBoardResolution, &code)) return status;
  const DWORD size = osprey::despeckle_size(value, code);
  // Width and height get the same size. If the height write fails, the new width is already in the
  // module.
  if (ZERR status = impl.WriteSetting(osprey::kDespeckleWidth, size)) return status;
  return impl.WriteSetting(osprey::kDespeckleHeight, size);
}

ZERR ZDilateZeal::ApplyToModule(ZvrScan& impl) {
  // A level without a bit is still written, as 0. Switching the filter on or off is left to
  // ZDilateEnable, which has its own module setting.
  return impl.WriteSetting(osprey::kFilterAlgorithm, osprey::dilate_bit(value));
}
