// The module's settings table, its defaults and its own set rules.

#include <algorithm>
#include <cstring>

#include "module/instance.h"
#include "zpm_module_entry.h"
#include "zpm_setting_rows.h"

namespace bar {
namespace {

using namespace zpm::flags;

// Rows reach their fields by byte offset into BarInstance, so a row's type, size and count must
// match the member it names; reordering the members needs no change here.
#define AT(member) static_cast<DWORD>(offsetof(BarInstance, member))

constexpr DWORD kNoRange = ZCLSET_F_NORANGE;          // 0x10
constexpr DWORD kAppendFlags = kNotInIni | ZCLSET_F_NOINIT;  // 0x5C

// load_settings walks these same rows: a new one is also looked up in the INI section under its
// name unless its flags hold read-only or no-INI-load.
constexpr zpm::SettingRow kRows[] = {
    {ZPM_SET_DESCRIPTION, kReadOnly, ZCLSET_STRING, 80, 1, AT(szDescription), 0, 0, 0,
     "Barcode Zivra Process Module DLL", "szDescription"},
    {ZPM_SET_VERSION, kReadOnly, ZCLSET_DWORD, 4, 1, AT(dwVersion), 0, 0, 0x3001E, nullptr, "dwVersion"},
    {ZPM_SET_VERSION_TEXT, kReadOnly, ZCLSET_STRING, 80, 1, AT(szVersion), 0, 0, 0, "V3.30.30", "szVersion"},
    {ZPM_SET_TYPE, zpm::flags::kType, ZCLSET_FLAGS, 4, 1, AT(dwZPMType), 0, 2, 2, nullptr, "dwZPMType"},
    {ZPM_SET_MAX_SETTINGS, kReadOnly, ZCLSET_UINT, 4, 1, AT(uMaxSettings), 0, 0, 0, nullptr, "uMaxSettings"},
    {ZPM_SET_HELP_FILE, kReadOnly, ZCLSET_STRING, 256, 1, AT(szHelpFile), 0, 0, 0, "", "szHelpFile"},
    {ZPM_SET_ACTIVE_DIALOG, ZCLSET_F_READONLY, ZCLSET_UINT, 4, 1, AT(uActiveDialog), 0, 0, 0, nullptr,
     "uActiveDialog"},
    {ZPM_SET_IMAGE, kNotInIni, ZCLSET_UINT, 4, 1, AT(hID), 0, 0, 0, nullptr, "hID"},
    {ZPM_SET_TABLE, kTable, ZCLSET_DWORD, 4, 1, AT(hTable), 0, 0, 0, nullptr, "hTable"},
    {ZPM_SET_EXECUTE_TIME, kResult, ZCLSET_DWORD, 4, 1, AT(dwExecuteTime), 0, 0, 0, nullptr, "dwExecuteTime"},
    {kReadEnable, kNoRange, ZCLSET_BOOL, 4, 1, AT(bBarReadEnable), AT(enableCapability), 0, 0, nullptr,
     "bBarReadEnable"},
    {kLearnEnable, kNoRange, ZCLSET_BOOL, 4, 1, AT(bBarLearnEnable), AT(enableCapability), 0, 0, nullptr,
     "bBarLearnEnable"},
    {kType, kFlagSet, ZCLSET_FLAGSET, 4, 1, AT(uBarType), 0, 0x3FF, 1, nullptr, "uBarType"},
    {kWidth, 0, ZCLSET_UINT, 4, 1, AT(uBarWidth), 0, 0, 14, nullptr, "uBarWidth", 10, 50},
    {kHeight, 0, ZCLSET_UINT, 4, 1, AT(uBarHeight), 0, 0, 50, nullptr, "uBarHeight", 15, 125},
    {kLength, 0, ZCLSET_UINT, 4, 1, AT(uBarLength), 0, 0, 0, nullptr, "uBarLength", 0, 256},
    {kMinNumChar, 0, ZCLSET_UINT, 4, 1, AT(uBarMinNumChar), 0, 0, 0, nullptr, "uBarMinNumChar", 0, 256},
    {kRatio2To1, kNoRange, ZCLSET_BOOL, 4, 1, AT(bBarRatio2To1), 0, 0, 0, nullptr, "bBarRatio2To1"},
    {kAngle, kFlagSet, ZCLSET_FLAGSET, 4, 1, AT(uBarAngle), 0, 0xFF, 1, nullptr, "uBarAngle"},
    {kPerPageMax, 0, ZCLSET_UINT, 4, 1, AT(uBarPerPageMax), 0, 0, 5, nullptr, "uBarPerPageMax", 1, 64},
    {kPerLineMax, 0, ZCLSET_UINT, 4, 1, AT(uBarPerLineMax), 0, 0, 1, nullptr, "uBarPerLineMax", 1, 64},
    {kNumFound, kNotInIni, ZCLSET_UINT, 4, 1, AT(uBarNumFound), 0, 0, 0, nullptr, "uBarNumFound"},
    {kReadTime, kResult, ZCLSET_DWORD, 4, 1, AT(dwBarReadTime), 0, 0, 0, nullptr, "dwBarReadTime"},
    {kX, kResult, ZCLSET_UINT, 4, kSlots, AT(uBarcodeX), 0, 0, 0, nullptr, "uBarcodeX"},
    {kY, kResult, ZCLSET_UINT, 4, kSlots, AT(uBarcodeY), 0, 0, 0, nullptr, "uBarcodeY"},
    {kTypeOf, kResult, ZCLSET_UINT, 4, kSlots, AT(uBarcodeType), 0, 0, 0, nullptr, "uBarcodeType"},
    {kAngleOf, kResult, ZCLSET_UINT, 4, kSlots, AT(uBarcodeAngle), 0, 0, 0, nullptr, "uBarcodeAngle"},
    {kText, kTable, ZCLSET_BINARY, kTextBytes, kSlots, AT(szBarcodeText), 0, 0, 0, nullptr, "szBarcodeText"},
    {kQuality, 0, ZCLSET_UINT, 4, 1, AT(uBarQuality), 0, 0, 1, nullptr, "uBarQuality", 1, 3},
    {kQualifiers, kFlagSet, ZCLSET_FLAGSET, 4, 1, AT(ufBarQualifiers), 0, 0x20, 0, nullptr, "ufBarQualifiers"},
    {kAppend, kAppendFlags, ZCLSET_BINARY, 1, kTextBytes, AT(szBarcodeAppend), 0, 0, 0, nullptr,
     "szBarcodeAppend"},
};

// Adding or removing a row stops the build until this count is changed with it.
static_assert(std::size(kRows) == 31);

#undef AT

constexpr ZERR kForbiddenCombination = -251;

// Bits outside 0x3FF are refused first, with a different code from legal bits that cannot go
// together. 0 passes every test.
ZERR check_type(DWORD value) {
  if (value & ~0x3FFu) return ZERR_NOT_CAPABLE;
  // The refused pairs are 0x008 with 0x010, 0x010 with 0x020, and 0x002 with 0x200. 0x028 passes,
  // since 0x008 and 0x020 clash only with 0x010.
  if (((value & 0x008) && (value & 0x010)) || ((value & 0x010) && (value & 0x020)) ||
      ((value & 0x002) && (value & 0x200))) {
    return kForbiddenCombination;
  }
  // 0x100 must stand alone: 0x100 passes, 0x101 is refused.
  if ((value & 0x100) && !ZCLOneBit(value)) return kForbiddenCombination;
  return ZERR_OK;
}

// A null text empties the result list by resetting the count alone; the slots keep their old
// contents and appendPending is left as it was.
ZERR append_text(BarInstance& self, const char* text) {
  if (text == nullptr) {
    self.uBarNumFound = 0;
    return ZERR_OK;
  }
  // Raised before the room check, so it is set even when a full list refuses the text.
  self.appendPending = 1;
  if (self.uBarNumFound >= kSlots) return ZERR_BAD_INDEX;
  const DWORD slot = self.uBarNumFound;
  self.uBarcodeX[slot] = 0;
  self.uBarcodeY[slot] = 0;
  self.uBarcodeType[slot] = 1;
  self.uBarcodeAngle[slot] = 1;
  // A longer text is cut to 255 bytes, so the closing zero lands at index 255 at most, inside the
  // slot's 258 bytes.
  const size_t length = strnlen(text, 255);
  std::memcpy(self.szBarcodeText[slot], text, length);
  self.szBarcodeText[slot][length] = 0;
  ++self.uBarNumFound;
  return ZERR_OK;
}

}  // namespace

// The table has to exist before the rows can be added to it.
ZERR build_settings(BarInstance& self) {
  if (ZERR status = ZCLSETTableCreate(&self.hTable)) return status;
  return zpm::add_rows(self.hTable, kRows);
}

std::span<const zpm::SettingRow> setting_rows() { return kRows; }

ZERR set_defaults(BarInstance& self) {
  if (ZERR status = zpm::initialize_settings(self, self.uMaxSettings)) return status;
  // This field has no row of its own, so it is set by hand; the read and learn switch rows refer
  // to it by offset.
  self.enableCapability = 1;
  return ZERR_OK;
}

// Only the cases that return early bypass the frame: a type that passes its check is still handed
// on to be stored.
ZERR set_setting(BarInstance& self, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
  switch (id) {
    case kType:
      if (ZERR status = check_type(static_cast<DWORD>(value))) return status;
      break;
    case kWidth:
      // The row's range is 10 to 50, so 0 is stored directly instead of going through the frame.
      if (value == 0) {
        self.uBarWidth = 0;
        return ZERR_OK;
      }
      break;
    case kAppend:
      return append_text(self, reinterpret_cast<const char*>(value));
    default:
      break;
  }
  return ZPM_DefProcessProc(&self, ZPM_MSG_SET, id, index, value, size);
}

DWORD width_in_pixels(DWORD thousandths, DWORD dpi) {
  // Rounds to the nearest pixel, in 64 bits so the product cannot overflow: 14 at 200 dpi gives
  // 3300 / 1000 = 3.
  return static_cast<DWORD>((uint64_t{thousandths} * dpi + 500) / 1000);
}

DWORD height_in_pixels(DWORD hundredths, DWORD dpi, DWORD imageHeight) {
  DWORD pixels = static_cast<DWORD>((uint64_t{dpi} * hundredths + 50) / 100);
  // A bar height taller than the image becomes a quarter of the image, not its full height: 100
  // pixels against 80 lines gives 20. The result is at least 1.
  if (pixels > imageHeight) pixels = imageHeight / 4;
  return pixels == 0 ? 1 : pixels;
}

// The dpi must not be 0. Rounding makes the way back inexact: 3 pixels at 200 dpi give 3100 / 200
// = 15, though 14 also maps to 3 pixels.
DWORD width_from_pixels(DWORD pixels, DWORD dpi) {
  DWORD w = static_cast<DWORD>((uint64_t{dpi} / 2 + uint64_t{pixels} * 1000) / dpi);
  // 1 to 9 rise to 10 while 0 stays 0, so the result is a width that set_setting's range or its
  // zero case covers.
  if (w >= 1 && w <= 9) w = 10;
  return std::min<DWORD>(w, 50);
}

DWORD height_from_pixels(DWORD pixels, DWORD dpi) {
  const DWORD h = static_cast<DWORD>((uint64_t{dpi} / 2 + uint64_t{pixels} * 100) / dpi);
  // Unlike the width, 0 has no special meaning here and becomes 15; 100 pixels at 200 dpi give 50.
  return std::clamp<DWORD>(h, 15, 125);
}

}  // namespace bar
