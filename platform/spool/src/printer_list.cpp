// EnumPrinters and GetJob: the printers of "spooler.ini" and CUPS, and what
// a job is doing, in the packed form of the Windows structures (structures
// first, their strings after them, in the caller's one buffer).

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cups_link.h"
#include "printer_dc.h"
#include "printers.h"
#include "win/error.h"
#include "win/handles.h"
#include "win/profile.h"

namespace zwin::spool {
namespace {

// Lays out `count` structures of `fixed` bytes followed by strings.
class PackedBuffer {
 public:
  // The strings start right behind the fixed part. A null buffer makes a counting pass: with 24
  // fixed bytes, placing "Laser" moves the end from 24 to 30 and writes nothing.
  PackedBuffer(LPBYTE buffer, DWORD size, size_t fixed_bytes) : buffer_(buffer), size_(size), end_(fixed_bytes) {}

  // Places a string after the structures; its address, or null while only
  // the size is being counted.
  LPSTR place(const std::string& text) {
    // The end moves on even when the text does not fit, so needed() gives the full size after a
    // counting pass. As it only grows, fits() cannot become true again once the buffer is
    // exceeded.
    const size_t at = end_;
    end_ += text.size() + 1;
    if (!fits()) return nullptr;
    std::memcpy(buffer_ + at, text.c_str(), text.size() + 1);
    return reinterpret_cast<LPSTR>(buffer_ + at);
  }
  bool fits() const { return buffer_ != nullptr && end_ <= size_; }
  size_t needed() const { return end_; }

 private:
  LPBYTE buffer_;
  DWORD size_;
  size_t end_;
};

// The status is filled in only for queues found through CUPS; printers with an ini section report
// 0.
struct Listed {
  PrinterConfig config;
  DWORD status = 0;
};

std::vector<std::string> ini_printer_names() {
  std::vector<char> sections(65536);
  const DWORD length = GetPrivateProfileSectionNamesA(sections.data(), static_cast<DWORD>(sections.size()),
                                                       config_file().c_str());
  std::vector<std::string> names;
  // The names arrive back to back, each ending in a NUL, with an empty one closing the list:
  // "Laser", "Fax", "" gives two names. The length check also stops the walk.
  for (const char* s = sections.data(); s < sections.data() + length && *s != '\0'; s += std::strlen(s) + 1) {
    names.emplace_back(s);
  }
  return names;
}

std::vector<Listed> list_printers() {
  std::vector<Listed> list;
  for (const std::string& name : ini_printer_names()) {
    if (std::optional<PrinterConfig> p = find_printer(name.c_str())) list.push_back(Listed{std::move(*p)});
  }
  // One listing gives the queues and their states.
  for (const ZwinCupsQueue& q : cups_queues(nullptr)) {
    // Matched by printer name, not by port: a section called "Office" that prints on queue "laser"
    // does not hide "laser", while a section called "Laser" does.
    const bool configured = std::any_of(list.begin(), list.end(), [&](const Listed& l) {
      return ::strcasecmp(l.config.name.c_str(), q.name) == 0;
    });
    if (configured) continue;
    DWORD status = 0;
    if (q.stopped) status |= PRINTER_STATUS_PAUSED;
    if (!q.accepting) status |= PRINTER_STATUS_NOT_AVAILABLE;
    list.push_back(Listed{printer_from_queue(q), status});
  }
  return list;
}

// A result of 0 marks an unsupported level. EnumPrintersA refuses it up front, so the last branch
// of fill can take level 4 for granted.
size_t fixed_size(DWORD level) {
  switch (level) {
    case 1: return sizeof(PRINTER_INFO_1A);
    case 2: return sizeof(PRINTER_INFO_2A);
    case 4: return sizeof(PRINTER_INFO_4A);
    default: return 0;
  }
}

// Used for both passes, so the size counted and the bytes written follow from the same sequence of
// place() calls.
void fill(const Listed& printer, DWORD level, LPBYTE at, PackedBuffer& strings) {
  const PrinterConfig& p = printer.config;
  // Read before any string is placed. In the counting pass it is false, which keeps the null `at`
  // from being written to; in the writing pass the size has already been checked.
  const bool write = strings.fits();
  if (level == 1) {
    PRINTER_INFO_1A info{};
    info.Flags = 0x00800000;  // PRINTER_ENUM_ICON8: a printer
    info.pDescription = strings.place(p.name + "," + p.driver + "," + p.port);
    info.pName = strings.place(p.name);
    info.pComment = strings.place("");
    if (write) std::memcpy(at, &info, sizeof info);
  } else if (level == 2) {
    PRINTER_INFO_2A info{};
    info.pServerName = nullptr;
    info.pPrinterName = strings.place(p.name);
    info.pPortName = strings.place(p.port);
    info.pDriverName = strings.place(p.driver);
    info.pPrintProcessor = strings.place("WinPrint");
    info.pDatatype = strings.place("RAW");
    info.Attributes = PRINTER_ATTRIBUTE_LOCAL;
    info.Status = printer.status;
    if (write) std::memcpy(at, &info, sizeof info);
  } else {
    PRINTER_INFO_4A info{};
    info.pPrinterName = strings.place(p.name);
    info.Attributes = PRINTER_ATTRIBUTE_LOCAL;
    if (write) std::memcpy(at, &info, sizeof info);
  }
}

// Reports the full size along with the error, so the caller can allocate that much and call again.
BOOL too_small(LPDWORD needed, size_t bytes) {
  if (needed != nullptr) *needed = static_cast<DWORD>(bytes);
  return zwin::fail(ERROR_INSUFFICIENT_BUFFER);
}

}  // namespace
}  // namespace zwin::spool

using namespace zwin::spool;

extern "C" {

BOOL EnumPrintersA(DWORD flags, LPSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                   LPDWORD returned) {
  // Both outputs are cleared before any check, so a failed call does not leave old counts behind.
  if (returned != nullptr) *returned = 0;
  if (needed != nullptr) *needed = 0;
  const size_t fixed = fixed_size(level);
  if (fixed == 0) return zwin::fail(ERROR_INVALID_LEVEL);
  if (!(flags & (PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS)) || (name != nullptr && *name != '\0') ||
      needed == nullptr || returned == nullptr) {
    return zwin::fail(ERROR_INVALID_PARAMETER);
  }
  // One list serves both passes; listing again between them could find other printers and make the
  // counted size wrong.
  const std::vector<Listed> printers = list_printers();
  // Counted first, so nothing is written into a buffer that cannot hold it.
  PackedBuffer count(nullptr, 0, fixed * printers.size());
  for (size_t i = 0; i < printers.size(); ++i) fill(printers[i], level, nullptr, count);
  if (buffer == nullptr || count.needed() > size) return too_small(needed, count.needed());
  PackedBuffer out(buffer, size, fixed * printers.size());
  // Structure i goes to its slot in the array at the front, while its strings are appended behind
  // the whole array. The pointers stored point into the caller's buffer, so the result is valid
  // only while that buffer stays in place.
  for (size_t i = 0; i < printers.size(); ++i) fill(printers[i], level, buffer + i * fixed, out);
  *needed = static_cast<DWORD>(out.needed());
  *returned = static_cast<DWORD>(printers.size());
  return TRUE;
}

BOOL GetJobA(HANDLE printer, DWORD job, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  if (needed != nullptr) *needed = 0;
  std::string printer_name;
  if (!printer_name_of(printer, &printer_name)) return zwin::fail(ERROR_INVALID_HANDLE);
  if (level != 1) return zwin::fail(ERROR_INVALID_LEVEL);
  if (needed == nullptr) return zwin::fail(ERROR_INVALID_PARAMETER);
  std::optional<JobReport> report = report_job(static_cast<int>(job));
  // A job is reported only through a handle of its own printer, so a valid job number used with
  // another printer's handle fails like an unknown one.
  if (!report || ::strcasecmp(report->printer.c_str(), printer_name.c_str()) != 0) {
    return zwin::fail(ERROR_INVALID_PARAMETER);
  }
  // Runs once to count and once to write, on the same report, so both passes place the same
  // strings.
  auto fill_job = [&](PackedBuffer& strings, LPBYTE at) {
    JOB_INFO_1A info{};
    info.JobId = job;
    info.pPrinterName = strings.place(report->printer);
    info.pDocument = strings.place(report->document);
    info.pDatatype = strings.place("RAW");
    info.pStatus = strings.place(report->state);
    info.Status = report->status;
    info.Priority = 1;
    info.TotalPages = static_cast<DWORD>(report->pages);
    info.PagesPrinted = static_cast<DWORD>(report->pages_printed);
    // False throughout the counting pass, where `at` is null. In the writing pass the size check
    // below has already passed.
    if (strings.fits()) std::memcpy(at, &info, sizeof info);
  };
  PackedBuffer count(nullptr, 0, sizeof(JOB_INFO_1A));
  fill_job(count, nullptr);
  if (buffer == nullptr || count.needed() > size) return too_small(needed, count.needed());
  PackedBuffer out(buffer, size, sizeof(JOB_INFO_1A));
  fill_job(out, buffer);
  *needed = static_cast<DWORD>(out.needed());
  return TRUE;
}

}  // extern "C"
