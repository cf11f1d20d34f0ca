// What each module-bound value reads from and writes to the module.

#include "module_values.h"

#include "conversions.h"

namespace zvrscan {

namespace {

// Carries single settings between the parameter table and the module: write converts the held
// value to the module's code and sets it, read gets the code and converts it back. A failed get
// generally leaves the held value as it was. Values with an empty write or read have no traffic in
// that direction.
constexpr LONG kLeastTimeout = 600;  // tenths of a second

// A setting's value, or `fallback` when the get fails.
LONG value_or(ModuleLink& module, DWORD id, LONG index, LONG fallback) {
  LONG value = 0;
  return module.get(id, index, &value) == ZERR_OK ? value : fallback;
}

}  // namespace

void Z_DPI::write(ModuleLink& module) { module.set(setting::kDpi, static_cast<LONG>(code_of_dpi(integer()))); }
// A code without a row in the table sets 0; only a failed get keeps the old value.
void Z_DPI::read(ModuleLink& module) {
  LONG code = 0;
  if (module.get(setting::kDpi, 0, &code) == ZERR_OK) set(dpi_of_code(static_cast<DWORD>(code)));
}

void Z_PageSize::write(ModuleLink& module) {
  // A name that matches no paper gives code 0 and is not sent, so the module keeps its size.
  if (const DWORD code = code_of_paper_name(get())) module.set(setting::kSize, static_cast<LONG>(code));
}
void Z_PageSize::read(ModuleLink& module) {
  LONG code = 0;
  if (module.get(setting::kSize, 0, &code) != ZERR_OK) return;
  char name[64] = "";
  // Leaves the name empty for a code that has none, and the value then becomes the empty text.
  paper_name(static_cast<DWORD>(code), name, sizeof name);
  set(name);
}

void Z_BPS::write(ModuleLink& module) { module.set(setting::kBitsPerSample, static_cast<LONG>(code_of_bps(get()))); }
void Z_BPS::read(ModuleLink& module) {
  LONG code = 0;
  if (module.get(setting::kBitsPerSample, 0, &code) == ZERR_OK) set(bps_of_code(static_cast<DWORD>(code)));
}

void Z_SPP::write(ModuleLink& module) { module.set(setting::kSampPerPixel, static_cast<LONG>(code_of_spp(get()))); }
void Z_SPP::read(ModuleLink& module) {
  LONG code = 0;
  if (module.get(setting::kSampPerPixel, 0, &code) == ZERR_OK) set(spp_of_code(static_cast<DWORD>(code)));
}

// One type fills two settings: 4 sends duplex 1 and source 2, 2 sends duplex 0 and source 1.
void Z_ScanType::write(ModuleLink& module) {
  module.set(setting::kDuplex, get() == 4 ? 1 : 0);
  module.set(setting::kSource, static_cast<LONG>(source_of_scan_type(get())));
}
void Z_ScanType::read(ModuleLink& module) {
  LONG duplex = 0;
  if (module.get(setting::kDuplex, 0, &duplex) != ZERR_OK) return;
  LONG source = 0;
  // With duplex on, the source does not affect the type, so it is not asked for and its failure
  // cannot matter.
  if (duplex == 0 && module.get(setting::kSource, 0, &source) != ZERR_OK) return;
  set(scan_type_of(duplex, static_cast<DWORD>(source)));
}

void Z_XPosition::write(ModuleLink&) {}
void Z_XPosition::read(ModuleLink&) {}
void Z_YPosition::write(ModuleLink&) {}
void Z_YPosition::read(ModuleLink&) {}

void Z_ImageWidth::write(ModuleLink&) {}
// The value's own content is the fallback, so a failed get changes nothing.
void Z_ImageWidth::read(ModuleLink& module) { set(value_or(module, setting::kPaperWidth, 0, get())); }
void Z_ImageLength::write(ModuleLink&) {}
void Z_ImageLength::read(ModuleLink& module) { set(value_or(module, setting::kPaperHeight, 0, get())); }

void Z_MoreSettings::write(ModuleLink&) {}
// This read changes the module: it sets the active dialog to 2 and keeps 1 or 0 for whether the
// module accepted that.
void Z_MoreSettings::read(ModuleLink& module) { set(module.set(setting::kActiveDialog, 2) == ZERR_OK ? 1 : 0); }

// The sense is inverted: 1 turns the crop defeat off, and every other value turns it on.
void Z_PageSizeDetect::write(ModuleLink& module) { module.set(setting::kCropDefeat, get() != 1 ? 1 : 0); }
void Z_PageSizeDetect::read(ModuleLink&) {}

void ZTimeOut::write(ModuleLink& module) {
  auto tenths = static_cast<DWORD>(get());
  // Raises 0 to 599 to the minimum, so 300 is sent as 60 seconds. Negative values skip this and,
  // taken as unsigned, become a very long timeout: -1 gives 429496729 seconds. The held value
  // itself stays unchanged.
  if (get() < kLeastTimeout && get() >= 0) tenths = kLeastTimeout;
  module.set(setting::kTimeout, static_cast<LONG>(tenths / 10));
}
void ZTimeOut::read(ModuleLink& module) {
  LONG seconds = 0;
  if (module.get(setting::kTimeout, 0, &seconds) == ZERR_OK) set(seconds * 10);
}

void ZFeeders::write(ModuleLink&) {}
// Index -1 asks for the capability instead of the current source; a failed get counts as no
// sources and gives 0.
void ZFeeders::read(ModuleLink& module) { set(feeder_of(static_cast<DWORD>(value_or(module, setting::kSource, -1, 0)))); }

}  // namespace zvrscan
