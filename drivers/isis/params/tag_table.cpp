// The parameter table's rows and the module traffic of building each.

#include "tag_table.h"

#include <cstring>
#include <iterator>

#include "conversions.h"
#include "module_values.h"

namespace zvrscan {

namespace {

using ParamPtr = std::unique_ptr<Param>;

LONG read_or(ModuleLink& module, DWORD id, LONG index, LONG fallback) {
  LONG value = 0;
  return module.get(id, index, &value) == ZERR_OK ? value : fallback;
}
// Index -1 asks for the set of supported codes, index 0 for the current one. A failed get gives 0,
// which the builders treat as nothing supported.
DWORD capability(ModuleLink& module, DWORD id) { return static_cast<DWORD>(read_or(module, id, -1, 0)); }

// A parameter without a choice list. The arguments are taken by value, so a text literal arrives
// as a plain character pointer.
template <typename T, typename... Args>
ParamPtr plain(Args... args) {
  return std::make_unique<Param>(std::make_unique<T>(args...));
}

ParamPtr with_choices(std::unique_ptr<ZValue> current, std::unique_ptr<ZChoiceArray> choices) {
  return std::make_unique<Param>(std::move(current), std::move(choices));
}

// A numbered setting whose capability bits convert to values: the choices
// are the bits that convert, the current value the setting's; a setting
// that converts to nothing takes the first choice, which is written back.
template <typename Make>
ParamPtr coded(ModuleLink& module, DWORD id, int bits, LONG (*convert)(DWORD), Make make) {
  const DWORD cap = capability(module, id);
  auto choices = std::make_unique<ZChoiceArray>();
  DWORD first = 0;
  for (int bit = 0; bit < bits; ++bit) {
    const DWORD code = cap & (1u << bit);
    // Bits that are not set, or that convert to nothing, never become choices, so the host is not
    // offered a value the tables cannot express.
    if (code == 0 || convert(code) == 0) continue;
    // Remembers the lowest usable code as the replacement for an unusable current setting.
    if (first == 0) first = code;
    choices->add(make(convert(code)));
  }
  LONG value = convert(static_cast<DWORD>(read_or(module, id, 0, 0)));
  // With capability 0x28 and a current code of 256, which has no dpi, the value becomes 200 and
  // code 8 is written to the module, keeping both sides equal. With no usable bit the value stays
  // 0 and nothing is written.
  if (value == 0 && first != 0) {
    value = convert(first);
    module.set(id, static_cast<LONG>(first));
  }
  return with_choices(make(value), std::move(choices));
}

std::unique_ptr<ZValue> make_dpi(LONG dpi) { return std::make_unique<Z_DPI>(dpi, 1); }
std::unique_ptr<ZValue> make_spp(LONG spp) { return std::make_unique<Z_SPP>(spp); }
std::unique_ptr<ZValue> make_bps(LONG bps) { return std::make_unique<Z_BPS>(bps); }

ParamPtr build_xresolution(BuildContext& c) { return coded(c.module, setting::kDpi, 32, dpi_of_code, make_dpi); }

ParamPtr build_yresolution(BuildContext& c) {
  // Needs the x resolution to be in the table already, so row 282 must stay ahead of row 283.
  const Param* x = c.table.find(282);
  auto y = std::make_unique<Z_DPI>();
  // Starts y at x's value, including any replacement made while x was built. Without x it keeps
  // its default, and y has no choice list of its own.
  if (x != nullptr && x->current() != nullptr) y->assign(*x->current());
  return std::make_unique<Param>(std::move(y));
}

// Only the low 8 capability bits are looked at, which covers all codes in the sample tables.
ParamPtr build_spp(BuildContext& c) { return coded(c.module, setting::kSampPerPixel, 8, spp_of_code, make_spp); }
ParamPtr build_bps(BuildContext& c) { return coded(c.module, setting::kBitsPerSample, 8, bps_of_code, make_bps); }

// Follows the same scheme as coded(), but through names: a size is usable only if it has a text,
// which leaves out the codes whose ids lie above 6021.
ParamPtr build_page_size(BuildContext& c) {
  const DWORD cap = capability(c.module, setting::kSize);
  auto choices = std::make_unique<ZChoiceArray>();
  DWORD first = 0;
  char name[64];
  for (int bit = 0; bit < 32; ++bit) {
    const DWORD code = cap & (1u << bit);
    if (code == 0 || !paper_name(code, name, sizeof name)) continue;
    if (first == 0) first = code;
    choices->add(std::make_unique<Z_PageSize>(name));
  }
  // The result can be ignored because paper_name empties the buffer when there is no name, and the
  // test below looks at that.
  paper_name(static_cast<DWORD>(read_or(c.module, setting::kSize, 0, 0)), name, sizeof name);
  if (name[0] == '\0' && first != 0) {
    paper_name(first, name, sizeof name);
    // Writes the replacement back, so the module scans the size the parameter shows.
    c.module.set(setting::kSize, static_cast<LONG>(first));
  }
  return with_choices(std::make_unique<Z_PageSize>(name), std::move(choices));
}

ParamPtr build_compression(BuildContext&) {
  auto choices = std::make_unique<ZChoiceArray>();
  choices->add(std::make_unique<ZLongValue>(1));
  choices->add(std::make_unique<ZLongValue>(4));
  return with_choices(std::make_unique<ZLongValue>(1), std::move(choices));
}

// Built from the capability, not the current source: it tells which feeders exist, and a failed
// get gives 0.
ParamPtr build_feeder(BuildContext& c) {
  return plain<ZFeeders>(feeder_of(capability(c.module, setting::kSource)));
}

ParamPtr build_scan_type(BuildContext& c) {
  auto choices = std::make_unique<ZChoiceArray>();
  LONG duplexCap = 0;
  // Duplex is offered first, and only if the get succeeds with a nonzero capability.
  if (c.module.get(setting::kDuplex, -1, &duplexCap) == ZERR_OK && duplexCap != 0) {
    choices->add(std::make_unique<Z_ScanType>(4));
  }
  const DWORD sources = capability(c.module, setting::kSource);
  DWORD first = 0;
  for (int bit = 0; bit < 32; ++bit) {
    const DWORD code = sources & (1u << bit);
    // Duplex is passed as 0 to get the one-sided type of each source: capability 3 adds the types
    // 2 and 3. Bits that give -1 are skipped.
    const LONG type = scan_type_of(0, code);
    if (code == 0 || type == -1) continue;
    if (first == 0) first = code;
    choices->add(std::make_unique<Z_ScanType>(type));
  }
  LONG type = 4;
  // A failed duplex get counts as off, so the type then comes from the source; -1 marks a source
  // with no type.
  if (read_or(c.module, setting::kDuplex, 0, 0) == 0) {
    type = scan_type_of(0, static_cast<DWORD>(read_or(c.module, setting::kSource, 0, 0)));
  }
  auto current = std::make_unique<Z_ScanType>(type);
  if (type == -1 && first != 0) {
    current->set(scan_type_of(0, first));
    // Goes through the value's own write, which sets duplex and source together. If the first
    // source is code 1, the type becomes 2 and the module gets duplex 0 and source 1.
    current->write(c.module);
  }
  return with_choices(std::move(current), std::move(choices));
}

// A long bound to a module setting, its current value read from it.
ParamPtr bound_read(BuildContext& c, DWORD id) {
  return plain<ZLongValue>(read_or(c.module, id, 0, 0), id);
}
// A long bound to a module setting, 0 written to it.
ParamPtr bound_zero(BuildContext& c, DWORD id) {
  // Puts the module into the state the parameter starts with; the value is 0 whether or not the
  // set succeeds.
  c.module.set(id, 0);
  return plain<ZLongValue>(0, id);
}

// Starts from the module's paper height; a later change of the x resolution replaces it with a
// computed line count.
ParamPtr build_platen(BuildContext& c) { return bound_read(c, setting::kPaperHeight); }
ParamPtr build_scan_ahead(BuildContext& c) { return bound_zero(c, setting::kScanBatch); }
ParamPtr build_scan_ahead_max(BuildContext& c) { return bound_zero(c, setting::kPreScan); }

ParamPtr build_orientation(BuildContext& c) {
  auto choices = std::make_unique<ZChoiceArray>();
  choices->add(std::make_unique<ZLongValue>(1, setting::kDirection));
  choices->add(std::make_unique<ZLongValue>(2, setting::kDirection));
  // The current value is taken as the module gives it, 0 after a failed get, and is not matched
  // against the two choices.
  return with_choices(std::make_unique<ZLongValue>(read_or(c.module, setting::kDirection, 0, 0), setting::kDirection),
                      std::move(choices));
}

ParamPtr build_more_settings(BuildContext& c) {
  auto more = std::make_unique<Z_MoreSettings>();
  // This read sets the module's active dialog, so building the table already has that effect. The
  // parameter then holds 1 if the module accepted it, else 0.
  more->read(c.module);
  return std::make_unique<Param>(std::move(more));
}

// The module counts seconds and the parameter tenths: 60 becomes 600. The minimum that ZTimeOut
// applies on writing is not applied here.
ParamPtr build_timeout(BuildContext& c) { return plain<ZTimeOut>(read_or(c.module, setting::kTimeout, 0, 0) * 10); }

ParamPtr build_detect(BuildContext& c) {
  auto choices = std::make_unique<ZChoiceArray>();
  choices->add(std::make_unique<Z_PageSizeDetect>(0));
  // Detection is offered only when the module reports the capability; the parameter starts at 0
  // either way, and nothing is written to the module here.
  if (capability(c.module, setting::kWrenEnable) != 0) choices->add(std::make_unique<Z_PageSizeDetect>(1));
  return with_choices(std::make_unique<Z_PageSizeDetect>(0), std::move(choices));
}

// The order of the rows is the order of building and so of the module's gets and sets. A builder
// that looks up another parameter must come after that parameter's row.
constexpr TagRow kRows[] = {
    {282, "PARM_XRESOLUTION", build_xresolution},
    {283, "PARM_YRESOLUTION", build_yresolution},
    {277, "PARM_SAMPLESPERPIXEL", build_spp},
    {258, "PARM_BITSPERSAMPLE", build_bps},
    {1294, "PARM_PAGESIZE", build_page_size},
    {259, "PARM_COMPRESSION", build_compression},
    {1280, "PARM_DITHER", [](BuildContext&) { return plain<ZStringValue>("None"); }},
    {266, "PARM_FILLORDER", [](BuildContext&) { return plain<ZLongValue>(1); }},
    {286, "PARM_XPOSITION", [](BuildContext&) { return plain<Z_XPosition>(0); }},
    {287, "PARM_YPOSITION", [](BuildContext&) { return plain<Z_YPosition>(0); }},
    {256, "PARM_IMAGEWIDTH", [](BuildContext&) { return plain<Z_ImageWidth>(0); }},
    {257, "PARM_IMAGELENGTH", [](BuildContext&) { return plain<Z_ImageLength>(0); }},
    {1283, "PARM_FEEDER", build_feeder},
    {1300, "PARM_SCANTYPE", build_scan_type},
    {1284, "PARM_MAXPAGES", [](BuildContext&) { return plain<ZLongValue>(1000); }},
    {1288, "PARM_BELL", [](BuildContext&) { return plain<ZLongValue>(0); }},
    {1291, "PARM_PLATENLENGTH", build_platen},
    {1293, "PARM_SCANAHEAD", build_scan_ahead},
    {1404, "PARM_SCANAHEAD_MAXPAGES", build_scan_ahead_max},
    {1301, "PARM_SCANAHEAD_PAGES", [](BuildContext&) { return plain<ZLongValue>(1); }},
    {262, "PARM_PHOTOMETRICINTERPRETATION", [](BuildContext&) { return plain<ZLongValue>(0); }},
    {274, "PARM_ORIENTATION", build_orientation},
    {1298, "PARM_MORE_SETTINGS", build_more_settings},
    {1285, "PARM_MAXTIME", build_timeout},
    {1290, "PARM_SCANNERID", [](BuildContext&) { return plain<ZStringValue>("ZvrZpm"); }},
    {1403, "PARM_DETECTPAGESIZE", build_detect},
};
static_assert(std::size(kRows) == 26, "the driver's 26 parameters");

}  // namespace

// The rows are static, so the pointer stays valid; count must not be null.
const TagRow* tag_rows(size_t* count) {
  *count = std::size(kRows);
  return kRows;
}

// Null for a tag outside the table, so callers must test the result before using it as text.
const char* tag_key(SHORT tag) {
  for (const TagRow& row : kRows) {
    if (row.tag == tag) return row.key;
  }
  return nullptr;
}

// Fills the table by running each row's builder in turn and inserting the result before the next
// one starts, which is how build_yresolution can find x. The builders also write to the module,
// replacing unusable settings and zeroing the scan-ahead ones, so the link must already be working
// and a rebuild can change the module's state.
void build_table(ModuleLink& module, ZvrParams& table) {
  BuildContext context{module, table};
  for (const TagRow& row : kRows) {
    table.insert(row.tag, row.build(context));
  }
}

}  // namespace zvrscan
