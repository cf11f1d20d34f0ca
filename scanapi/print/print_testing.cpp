// The printers' reports for tests: words a print handle takes in place of
// what it reads from the driver, by printer name.

#include <strings.h>

#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "print_handle.h"
#include "zrq/testing.h"

namespace zrq::print {
namespace {

// Keeps one report per printer name, ignoring case, and lays it over a handle's fields.
// zrq_test_printer_report stores or removes reports; probe and read_back then call the two report
// functions after storing the driver's values, so the report wins. A mutex guards the map on both
// sides.
struct NoCase {
  bool operator()(const std::string& a, const std::string& b) const { return ::strcasecmp(a.c_str(), b.c_str()) < 0; }
};

struct Reports {
  std::mutex mutex;
  std::map<std::string, ZRQTestPrinterReport, NoCase> byPrinter;
};

Reports& reports() {
  static Reports r;
  return r;
}

// Returns a copy, so the lock is released before the report is used and a later removal does not
// affect it.
std::optional<ZRQTestPrinterReport> report_of(const ZVPrintHandle& print) {
  Reports& r = reports();
  std::lock_guard<std::mutex> lock(r.mutex);
  if (r.byPrinter.empty()) return std::nullopt;
  const std::string name(print.szDevice, strnlen(print.szDevice, sizeof print.szDevice));
  auto it = r.byPrinter.find(name);
  if (it == r.byPrinter.end()) return std::nullopt;
  return it->second;
}

}  // namespace

// Only capabilities whose bit is set in `fields` are replaced; the others keep the driver's
// answer.
void report_capabilities(ZVPrintHandle& print) {
  const std::optional<ZRQTestPrinterReport> report = report_of(print);
  if (!report) return;
  if (report->fields & ZRQ_TEST_SRC_CAP) print.ufSrcCap = report->ufSrcCap;
  if (report->fields & ZRQ_TEST_DST_CAP) print.ufDstCap = report->ufDstCap;
  if (report->fields & ZRQ_TEST_DUPLEX_CAP) print.ufDuplexCap = report->ufDuplexCap;
}

void report_settings(ZVPrintHandle& print) {
  const std::optional<ZRQTestPrinterReport> report = report_of(print);
  if (!report) return;
  if (report->fields & ZRQ_TEST_DST) print.ufDst = report->ufDst;
  if (report->fields & ZRQ_TEST_DUPLEX) print.ufDuplex = report->ufDuplex;
  if (report->fields & ZRQ_TEST_PRINTABLE) {
    std::memcpy(print.rcPrintable, report->rcPrintable, sizeof print.rcPrintable);
  }
}

}  // namespace zrq::print

// A null printer clears all reports, a null report removes that printer's, and otherwise the
// report is copied over any earlier one.
ZRQAPI void WINAPI zrq_test_printer_report(LPCSTR printer, const ZRQTestPrinterReport* report) {
  auto& r = zrq::print::reports();
  std::lock_guard<std::mutex> lock(r.mutex);
  if (printer == nullptr) {
    r.byPrinter.clear();
  } else if (report == nullptr) {
    r.byPrinter.erase(printer);
  } else {
    r.byPrinter[printer] = *report;
  }
}
