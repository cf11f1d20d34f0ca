// The property browser's lists of CZPrntCtrl: the values the selected
// printer (or the active storage filter) supports, and the printers the
// print handle knows.

#include <string>

#include "print_ctrl.h"
#include "zrq/print.h"

namespace {

using zctl::CapsEntry;

constexpr const char* kSource = "zppopup";
constexpr int kStringsLine = 1412;
constexpr int kValueLine = 1471;
constexpr int kDisplayLine = 1503;

constexpr DISPID kDestination = 8;
constexpr DISPID kDpi = 19;
constexpr DISPID kDuplex = 21;
constexpr DISPID kIOCompression = 29;
constexpr DISPID kJogPosition = 37;
constexpr DISPID kOrientation = 39;
constexpr DISPID kPaperSize = 45;
constexpr DISPID kPrinterName = 60;
// The trailing underscore keeps this id apart from kSource, the tag handed to RunGuarded.
constexpr DISPID kSource_ = 81;

// Each row pairs a bit of the capability mask with its text; the same rows serve the list and the
// display string.
constexpr CapsEntry kDestinationRows[] = {
    {0x100, "Stacker 1"}, {0x200, "Stacker 2"}, {0x400, "Stacker 3"}, {0x800, "Panel Destination"}};
constexpr CapsEntry kDuplexRows[] = {{1, "Single Side"}, {4, "Vertical Short Bind"}, {2, "Horizontal Long Bind"}};
constexpr CapsEntry kJogRows[] = {{1, "Panel"}, {2, "Position 1"}, {4, "Position 2"}};
constexpr CapsEntry kOrientationRows[] = {{1, "Portrait"}, {2, "Landscape"}, {4, "Landscape 270"}};
constexpr CapsEntry kSourceRows[] = {{1, "Tray 1"},       {2, "Tray 2"},      {4, "Tray 3"},
                                     {8, "Auto Feed"},    {16, "Holding Tray"}, {32, "Manual Feed"},
                                     {64, "Panel Source"}};

// A property with a table of its own: its rows, its capability and value.
struct OwnList {
  DISPID id;
  // Refers to the constant arrays above, which live as long as the program.
  std::span<const CapsEntry> rows;
  SHORT (CZPrntCtrl::*cap)();
  SHORT (CZPrntCtrl::*value)();
};
// The table an id stands in also fixes its variant type: rows here are given out as VT_I2, those
// of kBaseLists as VT_I4. A property moved between the tables changes type for the browser.
const OwnList kOwnLists[] = {
    {kDestination, kDestinationRows, &CZPrntCtrl::GetPrinterShortCap<ZVP_ufDst>,
     &CZPrntCtrl::GetPrinterShort<ZVP_ufDst>},
    {kDuplex, kDuplexRows, &CZPrntCtrl::GetPrinterShortCap<ZVP_ufDuplex>, &CZPrntCtrl::GetPrinterShort<ZVP_ufDuplex>},
    {kJogPosition, kJogRows, &CZPrntCtrl::GetPrinterShortCap<ZVP_ufJogPos>,
     &CZPrntCtrl::GetPrinterShort<ZVP_ufJogPos>},
    {kOrientation, kOrientationRows, &CZPrntCtrl::GetOrientationCap, &CZPrntCtrl::GetOrientation},
    {kSource_, kSourceRows, &CZPrntCtrl::GetPrinterShortCap<ZVP_ufSrc>, &CZPrntCtrl::GetPrinterShort<ZVP_ufSrc>},
};

// A property listed from the base's tables: its list kind, capability and
// value.
struct BaseList {
  DISPID id;
  // Selects the base's table, both for the list and for the display string, so one number has to
  // suit both calls.
  int kind;
  LONG (CZPrntCtrl::*cap)();
  LONG (CZPrntCtrl::*value)();
};
const BaseList kBaseLists[] = {
    {kDpi, 1, &CZPrntCtrl::GetPrinterLongCap<ZVP_dwfDpi>, &CZPrntCtrl::GetPrinterLong<ZVP_dwfDpi>},
    {kIOCompression, 5, &CZPrntCtrl::GetIOCompressionCap, &CZPrntCtrl::GetIOCompression},
    {kPaperSize, 0, &CZPrntCtrl::GetPrinterLongCap<ZVP_dwfSize>, &CZPrntCtrl::GetPrinterLong<ZVP_dwfSize>},
};

// Null means the id is not in this table. No id stands in both tables, so the order of the two
// lookups does not matter.
const OwnList* FindOwn(DISPID id) {
  for (const OwnList& l : kOwnLists) {
    if (l.id == id) return &l;
  }
  return nullptr;
}

const BaseList* FindBase(DISPID id) {
  for (const BaseList& l : kBaseLists) {
    if (l.id == id) return &l;
  }
  return nullptr;
}

}  // namespace

BOOL CZPrntCtrl::OnGetPredefinedStrings(DISPID id, std::vector<std::string>& strings, std::vector<DWORD>& cookies) {
  const OwnList* own = FindOwn(id);
  const BaseList* base = FindBase(id);
  if (own == nullptr && base == nullptr && id != kPrinterName) return FALSE;
  // Capability getters such as GetOrientationCap and GetPrinterNameCap check through
  // ThrowIfNoShowUnlessListing, so the flag has to be up before they are called.
  zprint::FlagScope listing(ListingStrings);
  // Set to TRUE as the last act of a branch, so a list that fails on the way is reported as none.
  BOOL result = FALSE;
  RunGuarded(kSource, kStringsLine, [&] {
    if (own != nullptr) {
      // Through USHORT first: a SHORT with its top bit set would otherwise be sign-extended,
      // 0x8000 becoming 0xFFFF8000, and claim bits the printer did not report.
      const DWORD mask = static_cast<USHORT>((this->*own->cap)());
      BuildPredefinedList(own->rows, mask, strings, cookies, FALSE);
      result = TRUE;
    } else if (base != nullptr) {
      GetPredefinedStrings(base->kind, static_cast<DWORD>((this->*base->cap)()), strings, cookies, FALSE);
      result = TRUE;
    } else {
      // A printer list that cannot be read shows no list at all.
      try {
        strings.push_back("(default)");
        // Cookies run parallel to the strings. Zero stands for the default entry and other values
        // are the printer's index, which is how OnGetPredefinedValue reads them back.
        cookies.push_back(0);
        // GetPrinterNameCap returns an empty name one past the last printer: with three printers,
        // 1 to 3 give names and 4 ends the loop. The test on n stops a counter that wraps beyond
        // 32767.
        for (SHORT n = 1; n > 0; ++n) {
          std::string name = GetPrinterNameCap(n);
          if (name.empty()) break;
          strings.push_back(std::move(name));
          cookies.push_back(static_cast<DWORD>(n));
        }
        result = TRUE;
      } catch (const CException&) {
        // Drops the entries gathered before the failure, including the default one.
        strings.clear();
        cookies.clear();
        result = FALSE;
      }
    }
  });
  return result;
}

BOOL CZPrntCtrl::OnGetPredefinedValue(DISPID id, DWORD cookie, VARIANT* value) {
  if (FindOwn(id) == nullptr && FindBase(id) == nullptr && id != kPrinterName) return FALSE;
  if (value == nullptr) return FALSE;
  zprint::FlagScope giving(GivingValue);
  BOOL result = FALSE;
  RunGuarded(kSource, kValueLine, [&] {
    // Frees what the variant held, so the caller must pass an initialised one.
    VariantClear(value);
    if (FindOwn(id) != nullptr) {
      value->vt = VT_I2;
      value->iVal = static_cast<SHORT>(cookie);
    } else if (FindBase(id) != nullptr) {
      value->vt = VT_I4;
      value->lVal = static_cast<LONG>(cookie);
    } else {
      // The cookie is an index, so the name is read again from the print handle instead of being
      // remembered from the listing.
      const std::string name = cookie == 0 ? "(default)" : GetPrinterNameCap(static_cast<SHORT>(cookie));
      value->vt = VT_BSTR;
      // The new string passes to the caller with the variant.
      value->bstrVal = StringToBSTR(name.c_str());
    }
    result = TRUE;
  });
  return result;
}

BOOL CZPrntCtrl::OnGetDisplayString(DISPID id, std::string& text) {
  const OwnList* own = FindOwn(id);
  const BaseList* base = FindBase(id);
  // The printer name is listed by the other two methods but has no display string here, so it
  // returns FALSE with the text unchanged.
  if (own == nullptr && base == nullptr) return FALSE;
  BOOL result = FALSE;
  RunGuarded(kSource, kDisplayLine, [&] {
    if (own != nullptr) {
      // Formats the current value, not the capability, with the same widening through USHORT as
      // the list.
      FormatCapsString(own->rows, static_cast<USHORT>((this->*own->value)()), text);
    } else {
      GetCapsDisplayString(base->kind, static_cast<DWORD>((this->*base->value)()), text);
    }
    result = TRUE;
  });
  return result;
}
