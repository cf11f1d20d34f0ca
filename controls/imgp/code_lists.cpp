// The property browser's lists of the three bit-field properties:
// PatchTriggers, BarOrientation and BarType.

#include <string>

#include "imgp_ctrl.h"

namespace {

using zctl::CapsEntry;

constexpr const char* kSource = "zipopup";
constexpr int kStringsLine = 2210;
constexpr int kValueLine = 2236;
constexpr int kDisplayLine = 2262;

// Each row is a bit and its text. The rows follow the numerals, not the bits.
constexpr CapsEntry kTriggerRows[] = {{8, "Patchcode I"},   {2, "Patchcode II"}, {1, "Patchcode III"},
                                      {16, "Patchcode IV"}, {32, "Patchcode VI"}, {4, "Patchcode T"}};
constexpr CapsEntry kOrientationRows[] = {{1, "0"}, {2, "90"}, {4, "180"}, {8, "270"}};
constexpr CapsEntry kTypeRows[] = {{1, "Code 39 (3 of 9)"}, {2, "Interleaved 2 of 5"}, {4, "Code 128"},
                                   {8, "EAN"},              {16, "UPC-A"},              {32, "UPC-E"},
                                   {64, "Codabar"},         {128, "Code 93"},           {256, "Postnet"},
                                   {512, "Linear 2 of 5"}};

// Ties a property's dispatch id to its rows and its getter. The mask is the sum of the row bits,
// such as 1+2+4+8 = 15 for the orientations, so a new row needs a new mask.
struct BitList {
  DISPID id;
  std::span<const CapsEntry> rows;
  DWORD mask;
  SHORT (CZImgpCtrl::*value)();
};
const BitList kLists[] = {
    {4, kTriggerRows, 63, &CZImgpCtrl::GetPatchTriggers},
    {19, kOrientationRows, 15, &CZImgpCtrl::GetBarOrientation},
    {24, kTypeRows, 1023, &CZImgpCtrl::GetShort<0x100A0003, 0x100A0001>},
};

// A null result sends the three overrides below to the base class.
const BitList* list_of(DISPID id) {
  for (const BitList& l : kLists) {
    if (l.id == id) return &l;
  }
  return nullptr;
}

}  // namespace

BOOL CZImgpCtrl::OnGetPredefinedStrings(DISPID id, std::vector<std::string>& strings, std::vector<DWORD>& cookies) {
  const BitList* list = list_of(id);
  if (list == nullptr) return CZivraOcx::OnGetPredefinedStrings(id, strings, cookies);
  BOOL handled = FALSE;
  // Only the guarded body sets handled, so it stays FALSE if the body does not finish.
  RunGuarded(kSource, kStringsLine,
             [&] { handled = BuildPredefinedList(list->rows, list->mask, strings, cookies, TRUE); });
  return handled;
}

BOOL CZImgpCtrl::OnGetPredefinedValue(DISPID id, DWORD cookie, VARIANT* value) {
  if (list_of(id) == nullptr) return CZivraOcx::OnGetPredefinedValue(id, cookie, value);
  BOOL handled = FALSE;
  RunGuarded(kSource, kValueLine, [&] {
    // VariantClear frees what the variant held, so the caller must pass an initialised one. The
    // cookie is itself the property value, and no row is looked up.
    VariantClear(value);
    value->vt = VT_I2;
    value->iVal = static_cast<SHORT>(cookie);
    handled = TRUE;
  });
  return handled;
}

// The texts of the set bits of the current value; "(default)" when none is
// set or the session cannot be read.
BOOL CZImgpCtrl::OnGetDisplayString(DISPID id, std::string& text) {
  const BitList* list = list_of(id);
  if (list == nullptr) return CZivraOcx::OnGetDisplayString(id, text);
  text = "(default)";
  RunGuarded(kSource, kDisplayLine, [&] {
    BOOL usable = FALSE;
    // A refusal here is swallowed, which leaves "(default)" in place.
    try {
      usable = ReadGuard();
    } catch (const COleDispatchException&) {
    }
    if (!usable) return;
    SHORT value = 0;
    try {
      value = (this->*list->value)();
    } catch (const COleDispatchException&) {
      // Id 4 is PatchTriggers: a failure of its getter also ends as "(default)", while the other
      // two pass theirs on.
      if (id == 4) return;
      throw;
    }
    FormatCapsString(list->rows, static_cast<USHORT>(value), text);
  });
  return TRUE;
}
