// Printer device contexts: made by CreateDC and CreateIC through the user
// interface's printer-driver hook, reset with a new record, and forgotten
// when the DC is deleted.

#include "printer_dc.h"

#include <cstring>
#include <map>
#include <mutex>

#include "win/error.h"
#include "win/ui/device.h"
#include "win/ui/gdi.h"

namespace zwin::spool {
namespace {

// Ties each printer DC to its state. The mutex guards the map and the states in it, and is not
// recursive.
struct Registry {
  std::mutex mutex;
  std::map<HDC, PrinterDc> dcs;
};

// Built on first use, so the hook works even if it is called while other static objects are still
// being set up.
Registry& registry() {
  static Registry r;
  return r;
}

// The margin is taken off both sides: letter at 300 dpi with margins of 25 is 2550 x 3300 pixels
// with offsets of 75, leaving 2400 x 3150 to draw on.
void describe(const PrinterConfig& printer, const DEVMODEA& record, ZwinDeviceInfo& device, ZwinPaper& paper) {
  const PageGeometry g = page_geometry(printer, record);
  device = ZwinDeviceInfo{DT_RASPRINTER, g.physical_width - 2 * g.offset_x, g.physical_height - 2 * g.offset_y,
                          g.bits, g.dpi_x, g.dpi_y};
  paper = ZwinPaper{g.physical_width, g.physical_height, g.offset_x, g.offset_y};
}

HDC create(LPCSTR, LPCSTR device, LPCSTR, const void* devmode, BOOL info_only) {
  std::optional<PrinterConfig> printer = find_printer(device);
  if (!printer) return zwin::fail(ERROR_INVALID_PRINTER_NAME), 0;
  // The state is completed before the DC is made, so a refused record leaves no DC to undo.
  PrinterDc state;
  state.printer = std::move(*printer);
  default_record(state.printer, state.record, state.extra);
  if (devmode != nullptr &&
      !merge_record(state.printer, state.record, state.extra, *static_cast<const DEVMODEA*>(devmode))) {
    return zwin::fail(ERROR_INVALID_PARAMETER), 0;
  }
  ZwinDeviceInfo info{};
  ZwinPaper paper{};
  describe(state.printer, state.record, info, paper);
  const HDC dc = zwin_create_printer_dc(&info, &paper, info_only);
  if (dc == 0) return 0;
  zwin_set_device_drawing(dc, FALSE);  // no page is started
  // The lock covers only the insertion; the DC is made outside it.
  std::lock_guard<std::mutex> lock(registry().mutex);
  registry().dcs[dc] = std::move(state);
  return dc;
}

// Erasing the entry also destroys the job state held in it; a DC that is not in the map is
// ignored.
void deleted(HDC dc) {
  std::lock_guard<std::mutex> lock(registry().mutex);
  registry().dcs.erase(dc);
}

// Static storage matters: the user interface is given this object's address.
constexpr ZwinPrinterDriver kDriver{create, deleted};

// The user interface reaches the printers once this library is loaded.
[[maybe_unused]] const bool kRegistered = (zwin_set_printer_driver(&kDriver), true);

}  // namespace

// The work runs with the lock held, so it must not call with_printer_dc or cancel_jobs, or cause
// deleted() to run, as each would lock again. The reference it gets must not be kept after it
// returns.
bool with_printer_dc(HDC dc, const std::function<void(PrinterDc&)>& work) {
  std::lock_guard<std::mutex> lock(registry().mutex);
  auto it = registry().dcs.find(dc);
  if (it == registry().dcs.end()) return false;
  work(it->second);
  return true;
}

int cancel_jobs(const char* printer) {
  if (printer == nullptr) return 0;
  std::lock_guard<std::mutex> lock(registry().mutex);
  int count = 0;
  for (auto& [dc, state] : registry().dcs) {
    // Only marks the job. One that is already marked is not counted, so an immediate second call
    // returns 0.
    if (state.job != 0 && !state.cancelled && ::strcasecmp(state.printer.name.c_str(), printer) == 0) {
      state.cancelled = true;
      ++count;
    }
  }
  return count;
}

bool apply_page(HDC dc, const PrinterConfig& printer, const DEVMODEA& record) {
  ZwinDeviceInfo info{};
  ZwinPaper paper{};
  describe(printer, record, info, paper);
  return zwin_reset_device_dc(dc, &info, &paper) != FALSE;
}

// Takes the state directly instead of looking it up, so it can be called from inside
// with_printer_dc.
void set_page_started(HDC dc, PrinterDc& state, bool started) {
  state.page_started = started;
  zwin_set_device_drawing(dc, started ? TRUE : FALSE);
}

}  // namespace zwin::spool

using namespace zwin::spool;

extern "C" {

HDC ResetDCA(HDC dc, const DEVMODEA* devmode) {
  if (devmode == nullptr) return zwin::fail(ERROR_INVALID_PARAMETER), 0;
  bool ok = false;
  const bool known = with_printer_dc(dc, [&](PrinterDc& state) {
    if (state.page_started) return;
    // The merge starts from the DC's current record, so fields the caller does not name keep their
    // earlier settings. It works on copies, stored only once the raster has accepted the new page;
    // a failure leaves record and raster in agreement.
    DEVMODEA record = state.record;
    BYTE extra[kDriverExtra];
    std::memcpy(extra, state.extra, sizeof extra);
    if (!merge_record(state.printer, record, extra, *devmode)) return;
    if (!apply_page(dc, state.printer, record)) return;
    state.record = record;
    std::memcpy(state.extra, extra, sizeof extra);
    ok = true;
  });
  if (!known || !ok) return zwin::fail(ERROR_INVALID_PARAMETER), 0;
  return dc;
}

int zwin_spool_cancel_jobs(LPCSTR printer) { return cancel_jobs(printer); }

}  // extern "C"
