// Values of the scan that the tree answers: the board resolution for a zoom,
// the black background flag and the batch attribute name.

#include <cstdio>
#include <cstring>
#include <string>

#include "store/store.h"
#include "tree/tree.h"

namespace zas::tree {
namespace {

// Answers questions about the scan from settings held in bags that the root itself must own; an
// inherited bag ends the call with its lookup result. The numbers inside a bag may be inherited,
// and each helper decides whether an absent one gets a default or stops the call. The exported
// functions pass through checked, which tests the root handle and one pointer before the body runs
// under guarded.
constexpr ZERR kDpiUnknown = ZERR_DPI_UNKNOWN;

// Board resolutions by capability bit (bits 0 to 7 of the mask).
struct BoardResolution {
  DWORD code;
  DWORD dpi;
};
// zoomed_dpi stops at the first entry that is large enough, so the entries must stay in ascending
// dpi order.
constexpr BoardResolution kResolutions[] = {
    {0x1, 75}, {0x2, 100}, {0x4, 150}, {0x8, 200}, {0x10, 240}, {0x20, 300}, {0x40, 400}, {0x80, 600},
};

// A number of the current bag (inherited), or its default when absent.
ZERR number_or(ZASStore bag, const char* group, DWORD fallback, DWORD* value) {
  *value = fallback;
  ZERR r = ZAS_GetSettingDword(bag, group, kValue, value);
  // Found, inherited and absent all become ZERR_OK, so a caller can't tell a default from a stored
  // value.
  return r < 0 ? r : ZERR_OK;
}

// Picks the lowest offered resolution that reaches zoom times wanted, or the highest offered if
// none does. With mask 0xFF, zoom 150 and wanted 200, 300 dpi are needed: code is 0x20 and percent
// is (20000 + 150) / 300 = 67.
ZERR zoomed_dpi(ZASStore root, DWORD mask, DWORD* code, DWORD* percent) {
  Ref bag;
  if (ZERR r = own_store(root, kCurrent, kValue, bag)) return r;
  DWORD zoom = 0, wanted = 0;
  if (ZERR status = number_or(bag.get(), "scan_zoom_percent", 100, &zoom)) return status;
  if (ZERR status = number_or(bag.get(), "Destination.Vertical_DPI", 200, &wanted)) return status;
  const BoardResolution* chosen = nullptr;
  // The fraction is dropped: 75 percent of 150 dpi needs 112.
  const auto needed = static_cast<int64_t>(zoom * 0.01 * wanted);
  for (const BoardResolution& r : kResolutions) {
    if ((mask & r.code) == 0) continue;
    chosen = &r;
    if (r.dpi >= needed) break;
  }
  // Happens when the mask has none of the eight bits; it also keeps a null entry out of the
  // division below.
  if (chosen == nullptr) return kDpiUnknown;
  *code = chosen->code;
  *percent = static_cast<DWORD>((uint64_t{wanted} * 100 + chosen->dpi / 2) / chosen->dpi);
  return ZERR_OK;
}

ZERR set_background(ZASStore root, const char* bagName, BOOL flag) {
  Ref bag;
  if (ZERR r = own_store(root, bagName, kValue, bag)) return r;
  // The flag is stored as passed; the getter turns any nonzero value into TRUE.
  if (ZERR status = ZAS_SetSettingDword(bag.get(), "scanner_is_black_background", kValue, flag)) return status;
  return ZAS_SetSettingDword(bag.get(), "auto_crop_capable", kValue, flag);
}

// A number of the current bag that must be there, as at most 4 characters.
ZERR short_number(ZASStore bag, const char* group, std::string* text) {
  DWORD value = 0;
  ZERR r = ZAS_GetSettingDword(bag, group, kValue, &value);
  if (r != ZAS_FOUND && r != ZAS_FOUND_IN_ANCESTOR) return r;
  char digits[16];
  int n = std::snprintf(digits, sizeof digits, "%d", static_cast<int>(value));
  // 9999 and -999 still fit; 10000 has five characters and fails.
  if (n < 0 || n > 4) return ZERR_GENERAL;
  *text = digits;
  return ZERR_OK;
}

ZERR batch_name(ZASStore root, LPSTR buffer, DWORD size) {
  Ref bag;
  if (ZERR r = own_store(root, kCurrent, kValue, bag)) return r;
  char scanner[64] = "GenericScanner";
  ZERR r = ZAS_GetSettingString(bag.get(), "scanner_name", kValue, scanner, sizeof scanner);
  if (r < 0 && r != ZERR_BUFFER_SMALL) return r;  // a cut name is taken as it is
  std::string resolution, width;
  if (ZERR status = short_number(bag.get(), "Source.Horizontal_DPI", &resolution)) return status;
  if (ZERR status = short_number(bag.get(), "scanner_scan_width", &width)) return status;
  bool front = false;
  if (ZERR status = current_is_front(root, &front)) return status;
  const std::string name =
      std::string(scanner) + "." + resolution + "." + width + "." + (front ? "front" : "back");
  // Tested before size - 1 is used, which would wrap around for zero.
  if (size == 0) return ZERR_BUFFER_SMALL;
  // One byte is kept for the terminator. GenericScanner.300.2550.front has 29 characters: a buffer
  // of 30 takes it whole, one of 29 gets 28 characters and ZERR_BUFFER_SMALL.
  const size_t n = name.size() < size ? name.size() : size - 1;
  std::memcpy(buffer, name.data(), n);
  buffer[n] = '\0';
  return n < name.size() ? ZERR_BUFFER_SMALL : ZERR_OK;
}

// The handle is tested before the pointer, so a bad root wins when both are wrong. The setters
// pass the address of their own parameter, which is never null.
template <class Body>
ZERR checked(ZASStore root, const void* out, Body body) {
  if (resolve(root) == nullptr) return ZERR_BAD_HANDLE;
  if (out == nullptr) return ZERR_BAD_POINTER;
  return guarded(body);
}

}  // namespace
}  // namespace zas::tree

using namespace zas::tree;

ZERR WINAPI ZAS_UtilGetZoomedACBDPI(ZASStore root, DWORD mask, DWORD* code, DWORD* percent) {
  // checked tests a single pointer, so percent is tested here, with the same precedence for a bad
  // root.
  if (percent == nullptr) return zas::resolve(root) == nullptr ? ZERR_BAD_HANDLE : ZERR_BAD_POINTER;
  return checked(root, code, [&]() -> ZERR { return zoomed_dpi(root, mask, code, percent); });
}

ZERR WINAPI ZAS_UtilGetScannerIsBlackBackground(ZASStore root, BOOL* flag) {
  return checked(root, flag, [&]() -> ZERR {
    *flag = FALSE;
    Ref ui;
    if (ZERR r = own_store(root, kUiBag, kValue, ui)) return r;
    DWORD value = 0;
    ZERR r = ZAS_GetSettingDword(ui.get(), "scanner_is_black_background", kValue, &value);
    if (r < 0) return r;
    *flag = r != ZAS_NOT_FOUND && value != 0 ? TRUE : FALSE;
    return ZERR_OK;
  });
}

ZERR WINAPI ZAS_UtilSetScannerIsBlackBackground(ZASStore root, BOOL flag) {
  return checked(root, &flag, [&]() -> ZERR { return set_background(root, kUiBag, flag); });
}

ZERR WINAPI ZAS_UtilSetScannerIsBlackBackgroundDefault(ZASStore root, BOOL flag) {
  return checked(root, &flag, [&]() -> ZERR { return set_background(root, kDefaultsBag, flag); });
}

ZERR WINAPI ZAS_UtilGenerateBatchAttributeName(ZASStore root, LPSTR buffer, DWORD size) {
  return checked(root, buffer, [&]() -> ZERR { return batch_name(root, buffer, size); });
}
