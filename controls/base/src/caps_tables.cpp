// The property browser's value lists: one value-name table per list kind,
// and the list and display-text builders over them.

#include <array>
#include <string>

#include "zctl/ocx_base.h"

namespace {

using zctl::CapsEntry;

// Each value is a single bit, so one DWORD mask can offer several sizes at once. Bits without an
// entry, such as 0x100000 and 0x200000, add nothing to a list or a display text.
constexpr CapsEntry kPaperSize[] = {
    {0, "(default)"},   {0x1, "A0"},         {0x2, "A1"},           {0x4, "A2"},          {0x8, "A3"},
    {0x10, "A4"},       {0x20, "A5"},        {0x40, "B"},           {0x80, "Letter"},     {0x100, "B0"},
    {0x200, "B1"},      {0x400, "B2"},       {0x800, "B3"},         {0x1000, "B4"},       {0x2000, "B5"},
    {0x4000, "B6"},     {0x8000, "Legal"},   {0x10000, "Panel"},    {0x20000, "Coupon"},  {0x40000, "Personal"},
    {0x80000, "Business"}, {0x400000, "Maximum"}, {0x2000000, "Minimum"}};
// The names are plain text for display. Callers get the bit back, not the number: choosing "300"
// yields 0x20.
constexpr CapsEntry kResolution[] = {{0, "(default)"}, {0x1, "75"},    {0x2, "100"},    {0x4, "150"},  {0x8, "200"},
                                     {0x10, "240"},    {0x20, "300"},  {0x40, "400"},   {0x80, "600"}, {0x100, "Panel"},
                                     {0x200, "180"},   {0x400, "360"}, {0x800, "720"},  {0x1000, "0"}};
// No zero entry; 0x20 is named after the format the system writes with it.
constexpr CapsEntry kCompression[] = {
    {0x10, "CompRaw"},       {0x1, "CompG31D"},     {0x4, "CompTiff2"},     {0x2, "CompG32D"},   {0x8, "CompG4"},
    {0x20, "CompPCX"},       {0x40, "CompPackBytes"}, {0x80, "CompLZW"},    {0x100, "CompG4Raw"}, {0x200, "CompIBMMMR"},
    {0x400, "CompREE"},      {0x800, "CompRLE4"},   {0x1000, "CompRLE8"},   {0x2000, "CompJPEG"}, {0x4000, "CompPackDIB"}};
constexpr CapsEntry kColorMode[] = {{0, "(default)"}, {0x1, "Bitonal"},  {0x2, "Millions of Colors"},
                                    {0x4, "256 Color"}, {0x8, "256 Gray"}, {0x10, "16 Gray"}};
constexpr CapsEntry kScanMode[] = {{0, "(default)"}, {0x1, "Panel"}, {0x2, "Line"}, {0x4, "Photo"}, {0x8, "Mixed"}};
constexpr CapsEntry kPaperSource[] = {{0, "(default)"}, {0x1, "Flatbed"}, {0x2, "ADF"}, {0x4, "Panel"}, {0x8, "Manual"}};
constexpr CapsEntry kPaperDestination[] = {{0, "(default)"}, {0x1, "Bin1"}, {0x2, "Bin2"}};
constexpr CapsEntry kScanDirection[] = {{0, "(default)"}, {0x1, "Portrait"}, {0x2, "Landscape"}, {0x4, "Panel"}};
constexpr CapsEntry kDensity[] = {{0, "(default)"}, {0x1, "Density1"},  {0x2, "Density2"},  {0x4, "Density3"},
                                  {0x8, "Density4"}, {0x10, "Density5"}, {0x20, "Density6"}, {0x40, "Density7"},
                                  {0x80, "Density8"}, {0x100, "Auto"},   {0x200, "Panel"},   {0x8000, "Percent"}};
constexpr CapsEntry kContrast[] = {{0, "(default)"}, {0x1, "Contrast1"},  {0x2, "Contrast2"},  {0x4, "Contrast3"},
                                   {0x8, "Contrast4"}, {0x10, "Contrast5"}, {0x20, "Contrast6"}, {0x40, "Contrast7"},
                                   {0x80, "Contrast8"}, {0x100, "Auto"},    {0x200, "Panel"},    {0x8000, "Percent"}};
constexpr CapsEntry kDither[] = {{0, "Dither None"}, {0x1, "Dither1"},   {0x2, "Dither2"},   {0x4, "Dither3"},
                                 {0x8, "Dither4"},   {0x10, "Dither5"},  {0x20, "Dither6"},  {0x40, "Dither7"},
                                 {0x80, "Dither8"},  {0x100, "Dither9"}, {0x200, "Dither10"}, {0x400, "Panel"}};

// The counts are fixed here so that an entry dropped or doubled in an edit stops the build instead
// of silently changing the browser's lists.
static_assert(std::size(kPaperSize) == 23 && std::size(kResolution) == 14 && std::size(kCompression) == 15);
static_assert(std::size(kDensity) == 12 && std::size(kContrast) == 12 && std::size(kDither) == 12);

// The position is the list kind, so the order must not change: 0 is paper size, 5 compression, 13
// dither. Kinds 2, 3 and 4 hold empty spans to keep the later kinds in place.
constexpr std::array<std::span<const CapsEntry>, 14> kTables = {
    kPaperSize, kResolution, {}, {}, {}, kCompression, kColorMode,
    kScanMode, kPaperSource, kPaperDestination, kScanDirection, kDensity, kContrast, kDither};

}  // namespace

namespace zctl {

// An empty span stands both for a kind outside 0 to 13 and for a kind without a table, so callers
// need one test for the two. The spans view constant tables and stay valid for the library's life.
std::span<const CapsEntry> CapsTable(int kind) {
  if (kind < 0 || static_cast<size_t>(kind) >= kTables.size()) return {};
  return kTables[static_cast<size_t>(kind)];
}

}  // namespace zctl

BOOL CZivraOcx::GetPredefinedStrings(int kind, DWORD mask, std::vector<std::string>& strings,
                                     std::vector<DWORD>& values, BOOL include_zero) {
  const auto table = zctl::CapsTable(kind);
  // Returns before the vectors are touched, so the caller's lists keep what they held.
  if (table.empty()) return 0;
  // Kinds 6 to 13 always offer their zero entry.
  return BuildPredefinedList(table, mask, strings, values, kind >= 6 ? TRUE : include_zero);
}

// Appends the table's matching entries in table order, and strings[i] names values[i]. With the
// resolution table, mask 0x24 and include_zero set, the result is "(default)", "150", "300" with
// 0, 0x4, 0x20.
BOOL CZivraOcx::BuildPredefinedList(std::span<const zctl::CapsEntry> table, DWORD mask,
                                    std::vector<std::string>& strings, std::vector<DWORD>& values,
                                    BOOL include_zero) {
  try {
    for (const zctl::CapsEntry& e : table) {
      // A zero value can never match a mask, so the zero entry needs its own condition. For a
      // table without one, such as compression, include_zero changes nothing.
      if ((e.value & mask) != 0 || (e.value == 0 && include_zero)) {
        strings.emplace_back(e.name);
        values.push_back(e.value);
      }
    }
    return TRUE;
  } catch (const CException&) {
    // Both lists are emptied together, including entries from before the call, so they stay
    // parallel.
    strings.clear();
    values.clear();
  } catch (...) {
    if (ReportUnhandled(zctl::kBaseSource, 1842)) throw;
  }
  return FALSE;
}

// For a kind without a table, out is left unchanged.
void CZivraOcx::GetCapsDisplayString(int kind, DWORD value, std::string& out) {
  const auto table = zctl::CapsTable(kind);
  if (!table.empty()) FormatCapsString(table, value, out);
}

// Joins the names of all set bits in table order: paper source 0x3 gives "Flatbed, ADF", and
// compression 0x6 gives "CompTiff2, CompG32D".
void CZivraOcx::FormatCapsString(std::span<const zctl::CapsEntry> table, DWORD value, std::string& out) {
  std::string text;
  for (const zctl::CapsEntry& e : table) {
    // Zero matches the zero entry alone, so dither 0 reads "Dither None".
    if ((e.value & value) != 0 || (e.value == 0 && value == 0)) {
      if (!text.empty()) text += ", ";
      text += e.name;
    }
  }
  // Reached with no text when no bit is known, or for 0 in a table without a zero entry.
  out = text.empty() ? "(default)" : text;
}
