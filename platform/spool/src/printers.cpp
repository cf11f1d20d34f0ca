// The printers of "spooler.ini" and the records their driver keeps.

#include "printers.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "win/path.h"
#include "win/profile.h"

namespace zwin::spool {
namespace {

// Papers by code; sizes in tenths of a millimetre, portrait.
constexpr std::array<Paper, 19> kPapers{{
    {1, 2159, 2794},   // letter
    {2, 2159, 2794},   // letter small
    {3, 2794, 4318},   // tabloid
    {5, 2159, 3556},   // legal
    {7, 1841, 2667},   // executive
    {8, 2970, 4200},   // A3
    {9, 2100, 2970},   // A4
    {10, 2100, 2970},  // A4 small
    {11, 1480, 2100},  // A5
    {12, 2500, 3540},  // B4
    {13, 1820, 2570},  // B5
    {17, 2794, 4318},  // 11 x 17
    {20, 1048, 2413},  // envelope #10
    {27, 1100, 2200},  // envelope DL
    {28, 1620, 2290},  // envelope C5
    {29, 3240, 4580},  // envelope C3
    {30, 2290, 3240},  // envelope C4
    {37, 984, 1905},   // envelope Monarch
    {14, 2159, 3302},  // folio
}};

// Values are cut at 255 characters by the buffer, which also limits the length of the list keys.
// The fallback is returned when the key is absent.
std::string text(const char* section, const char* key, const char* fallback) {
  char buffer[256] = {};
  GetPrivateProfileStringA(section, key, fallback, buffer, sizeof buffer, config_file().c_str());
  return buffer;
}

// Entries that are no number or lie outside 1 to 32766 are dropped, not reported: "1, 9,x,40000"
// gives 1 and 9. The upper limit lets paper and bin codes fit the SHORT fields of a record.
std::vector<int> numbers(const std::string& list) {
  std::vector<int> out;
  std::stringstream stream(list);
  std::string item;
  while (std::getline(stream, item, ',')) {
    char* end = nullptr;
    const long value = std::strtol(item.c_str(), &end, 10);
    if (end != item.c_str() && value > 0 && value < 0x7FFF) out.push_back(static_cast<int>(value));
  }
  return out;
}

// "300x300,600X1200,abc,5000x5000" gives the first two: "abc" has no x, and 5000 exceeds the limit
// of 2400. That limit also keeps both values within a SHORT.
std::vector<POINT> resolutions(const std::string& list) {
  std::vector<POINT> out;
  std::stringstream stream(list);
  std::string item;
  while (std::getline(stream, item, ',')) {
    const size_t x = item.find_first_of("xX");
    if (x == std::string::npos) continue;
    const long h = std::strtol(item.substr(0, x).c_str(), nullptr, 10);
    const long v = std::strtol(item.substr(x + 1).c_str(), nullptr, 10);
    if (h > 0 && v > 0 && h <= 2400 && v <= 2400) out.push_back(POINT{static_cast<LONG>(h), static_cast<LONG>(v)});
  }
  return out;
}

bool listed(const std::vector<int>& list, int value) { return std::find(list.begin(), list.end(), value) != list.end(); }

// The listed resolution of x dpi across and y down; without y the square
// one, else the first of that x.
const POINT* listed_resolution(const PrinterConfig& printer, int x, int y) {
  const POINT* first = nullptr;
  for (const POINT& r : printer.resolutions) {
    if (r.x != x) continue;
    // With 300x300, 600x1200 and 600x600 listed, 600 without y finds 600x600 and 600 with 1200
    // finds 600x1200. A y that is given but not listed yields null, not a near match.
    if (r.y == (y > 0 ? y : x)) return &r;
    if (y <= 0 && first == nullptr) first = &r;
  }
  return first;
}

// The fields of a record up to dmCollate: a smaller record is refused.
constexpr WORD kSmallestRecord = offsetof(DEVMODEA, dmFormName);

// The resolution a record's quality and y resolution stand for.
POINT resolution_of(const PrinterConfig& printer, const DEVMODEA& record) {
  // Must not be empty: both the extremes and the fallback below dereference an element.
  const std::vector<POINT>& list = printer.resolutions;
  if (record.dmPrintQuality < 0) {
    auto area = [](const POINT& r) { return long{r.x} * r.y; };
    auto cmp = [&](const POINT& a, const POINT& b) { return area(a) < area(b); };
    // The symbolic qualities run from -1 (draft) to -4 (high). Medium and high, -3 and -4, take
    // the resolution with the most dots per area; draft and low take the one with the fewest.
    const bool high = record.dmPrintQuality <= DMRES_MEDIUM;
    return high ? *std::max_element(list.begin(), list.end(), cmp) : *std::min_element(list.begin(), list.end(), cmp);
  }
  const POINT* r = listed_resolution(printer, record.dmPrintQuality, record.dmYResolution);
  return r != nullptr ? *r : list.front();
}

}  // namespace

// Points into the constant table, so the result stays valid and is not to be freed; null for an
// unknown code.
const Paper* paper(int code) {
  auto it = std::find_if(kPapers.begin(), kPapers.end(), [code](const Paper& p) { return p.code == code; });
  return it == kPapers.end() ? nullptr : &*it;
}

std::vector<int> known_paper_codes() {
  std::vector<int> codes;
  for (const Paper& p : kPapers) codes.push_back(p.code);
  return codes;
}

std::string config_file() { return windows_directory_native() + "/spooler.ini"; }

std::optional<PrinterConfig> find_printer(const char* name) {
  if (name == nullptr || *name == '\0') return std::nullopt;
  std::vector<char> sections(65536);
  const DWORD length = GetPrivateProfileSectionNamesA(sections.data(), static_cast<DWORD>(sections.size()),
                                                       config_file().c_str());
  std::string found;
  for (const char* s = sections.data(); s < sections.data() + length && *s != '\0'; s += std::strlen(s) + 1) {
    if (::strcasecmp(s, name) == 0) {
      // Keeps the section's own spelling, so "laser" opens "Laser" and the name reported is the
      // one in the file.
      found = s;
      break;
    }
  }
  // Sections are searched first, so a section hides a CUPS queue of the same name.
  if (found.empty()) {
    // A printer of no section may be a CUPS queue of that name.
    if (std::optional<ZwinCupsQueue> queue = find_cups_queue(name, nullptr)) return printer_from_queue(*queue);
    return std::nullopt;
  }
  const char* section = found.c_str();
  PrinterConfig p;
  p.name = found;
  p.driver = text(section, "Driver", "ZIVRAPRN").substr(0, 12);
  p.port = text(section, "Port", "LPT1:");
  // An absent key means 300x300. If the key is there but nothing in it parses, the list
  // PrinterConfig starts with is kept; an empty one would break the front() calls in
  // default_record.
  if (auto r = resolutions(text(section, "Resolutions", "300x300")); !r.empty()) p.resolutions = r;
  p.color = GetPrivateProfileIntA(section, "Color", 0, config_file().c_str()) != 0;
  std::vector<int> papers;
  for (int code : numbers(text(section, "Papers", "1"))) {
    // Keeps only codes with a known size, since page_geometry and DC_PAPERSIZE use the looked-up
    // paper without a null check for these.
    if (paper(code) != nullptr) papers.push_back(code);
  }
  if (!papers.empty()) p.papers = papers;
  if (auto bins = numbers(text(section, "Bins", "7")); !bins.empty()) p.bins = bins;
  p.duplex = GetPrivateProfileIntA(section, "Duplex", 0, config_file().c_str()) != 0;
  p.landscape = static_cast<int>(GetPrivateProfileIntA(section, "Landscape", 90, config_file().c_str()));
  // At least 1, because merge_record caps requests at this number and would otherwise store 0
  // copies or fewer.
  p.copies = std::max(1, static_cast<int>(GetPrivateProfileIntA(section, "Copies", 1, config_file().c_str())));
  // Pictures of the pages: always for a printer of the picture folder, on
  // request for a CUPS queue.
  p.pictures = cups_queue_of(p).empty() ||
               GetPrivateProfileIntA(section, "Pictures", 0, config_file().c_str()) != 0;
  // Hundredths of an inch, so 25 is a quarter inch. Both values are needed: a list of any other
  // length leaves the margins PrinterConfig starts with.
  const std::vector<int> margins = numbers(text(section, "Margins", "25,25"));
  if (margins.size() == 2) {
    p.margin_x = margins[0];
    p.margin_y = margins[1];
  }
  return p;
}

void default_record(const PrinterConfig& printer, DEVMODEA& record, BYTE* extra) {
  std::memset(&record, 0, sizeof record);
  // Copies at most one byte less than the field; the memset above supplies the terminating NUL.
  std::memcpy(record.dmDeviceName, printer.name.data(), std::min<size_t>(printer.name.size(), CCHDEVICENAME - 1));
  record.dmSpecVersion = DM_SPECVERSION;
  record.dmDriverVersion = 0x0100;
  record.dmSize = sizeof(DEVMODEA);
  record.dmDriverExtra = kDriverExtra;
  record.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DEFAULTSOURCE | DM_PRINTQUALITY |
                    DM_YRESOLUTION | (printer.color ? DM_COLOR : 0) | (printer.duplex ? DM_DUPLEX : 0);
  record.dmOrientation = DMORIENT_PORTRAIT;
  // The first entry of each list is the printer's default, so the order in the ini file matters.
  record.dmPaperSize = static_cast<SHORT>(printer.papers.front());
  record.dmCopies = 1;
  record.dmDefaultSource = static_cast<SHORT>(printer.bins.front());
  record.dmPrintQuality = static_cast<SHORT>(printer.resolutions.front().x);
  record.dmYResolution = static_cast<SHORT>(printer.resolutions.front().y);
  record.dmColor = printer.color ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;
  record.dmDuplex = DMDUP_SIMPLEX;
  if (extra != nullptr) {
    std::memset(extra, 0, kDriverExtra);
    // The mark fills bytes 0 to 3 and byte 4 holds the version; the other three stay zero.
    std::memcpy(extra, &kDriverMark, sizeof kDriverMark);
    extra[4] = 1;
  }
}

// Expects `record` to hold valid settings already, normally from default_record. A requested value
// the printer cannot provide is skipped and the old one stays, still with a true result; false
// comes only from a bad size, before anything has changed.
bool merge_record(const PrinterConfig& printer, DEVMODEA& record, BYTE*, const DEVMODEA& given) {
  if (given.dmSize < kSmallestRecord || given.dmSize > sizeof(DEVMODEA)) return false;
  // Only the bytes the caller's record says it has.
  DEVMODEA in{};
  // Fields beyond the caller's dmSize read as zero instead of as whatever follows its record in
  // memory.
  std::memcpy(&in, &given, given.dmSize);
  const DWORD fields = in.dmFields;
  // A landscape angle of 0 marks a printer that cannot turn the page; portrait is accepted
  // regardless.
  if ((fields & DM_ORIENTATION) && (in.dmOrientation == DMORIENT_PORTRAIT ||
                                    (in.dmOrientation == DMORIENT_LANDSCAPE && printer.landscape != 0))) {
    record.dmOrientation = in.dmOrientation;
  }
  if ((fields & DM_PAPERSIZE) && listed(printer.papers, in.dmPaperSize)) record.dmPaperSize = in.dmPaperSize;
  // A request for 500 copies on a printer that allows 99 becomes 99; zero or a negative number
  // leaves the old count.
  if ((fields & DM_COPIES) && in.dmCopies >= 1) record.dmCopies = static_cast<SHORT>(std::min<int>(in.dmCopies, printer.copies));
  if ((fields & DM_DEFAULTSOURCE) && listed(printer.bins, in.dmDefaultSource)) {
    record.dmDefaultSource = in.dmDefaultSource;
  }
  if (fields & DM_PRINTQUALITY) {
    const SHORT quality = in.dmPrintQuality;
    const SHORT y = (fields & DM_YRESOLUTION) ? in.dmYResolution : 0;
    // Symbolic qualities are stored as they are, with y cleared, and become real dots only in
    // page_geometry. Other values must match a listed resolution, and then x and y are set
    // together so that the record names a pair the printer has.
    if (quality < 0 && quality >= DMRES_HIGH) {
      record.dmPrintQuality = quality;
      record.dmYResolution = 0;
    } else if (const POINT* r = listed_resolution(printer, quality, y)) {
      record.dmPrintQuality = static_cast<SHORT>(r->x);
      record.dmYResolution = static_cast<SHORT>(r->y);
    }
  }
  if ((fields & DM_COLOR) && (in.dmColor == DMCOLOR_MONOCHROME || (in.dmColor == DMCOLOR_COLOR && printer.color))) {
    record.dmColor = in.dmColor;
  }
  // A printer without duplex still accepts an explicit request for simplex.
  if ((fields & DM_DUPLEX) && in.dmDuplex >= DMDUP_SIMPLEX && in.dmDuplex <= DMDUP_HORIZONTAL &&
      (printer.duplex || in.dmDuplex == DMDUP_SIMPLEX)) {
    record.dmDuplex = in.dmDuplex;
  }
  return true;
}

PageGeometry page_geometry(const PrinterConfig& printer, const DEVMODEA& record) {
  const POINT dpi = resolution_of(printer, record);
  const Paper* p = paper(record.dmPaperSize);
  // A record with an unknown paper code falls back to the printer's first paper.
  if (p == nullptr) p = paper(printer.papers.front());
  int width = p->width, height = p->height;
  // The table holds portrait sizes, so landscape swaps the sides before the conversion to pixels,
  // which may use different dpi in x and y.
  if (record.dmOrientation == DMORIENT_LANDSCAPE) std::swap(width, height);
  PageGeometry g{};
  g.dpi_x = dpi.x;
  g.dpi_y = dpi.y;
  g.bits = record.dmColor == DMCOLOR_COLOR && printer.color ? 24 : 1;
  // Tenths of a millimetre to pixels, rounded.
  g.physical_width = static_cast<int>((long{width} * dpi.x + 127) / 254);
  // There are 254 tenths of a millimetre to an inch, and adding 127 rounds to the nearest pixel:
  // A4's 2970 at 300 dpi is 891127 / 254, or 3508.
  g.physical_height = static_cast<int>((long{height} * dpi.y + 127) / 254);
  // The margins turn with the paper, so landscape exchanges them.
  const int mx = record.dmOrientation == DMORIENT_LANDSCAPE ? printer.margin_y : printer.margin_x;
  const int my = record.dmOrientation == DMORIENT_LANDSCAPE ? printer.margin_x : printer.margin_y;
  // 25 at 300 dpi is 75 pixels. The cap keeps at least one printable pixel between two large
  // margins: a width of 2551 allows an offset of at most 1275, leaving 1.
  g.offset_x = std::min(mx * dpi.x / 100, (g.physical_width - 1) / 2);
  g.offset_y = std::min(my * dpi.y / 100, (g.physical_height - 1) / 2);
  return g;
}

}  // namespace zwin::spool
