#pragma once
// Printer device contexts: the record each one was made with and its job.

#include <functional>
#include <string>

#include "printers.h"

namespace zwin::spool {

struct PrinterDc {
  PrinterConfig printer;
  DEVMODEA record{};
  BYTE extra[kDriverExtra] = {};
  int job = 0;  // 0: no job
  std::string document;
  bool page_started = false;
  bool cancelled = false;
  int pages = 0;
};

// Runs `work` on the printer state of a DC under the spooler's lock; false
// when the DC is no printer's.
bool with_printer_dc(HDC dc, const std::function<void(PrinterDc&)>& work);

// Cancels the jobs of a printer; the number cancelled.
int cancel_jobs(const char* printer);

// Gives the DC's raster the record's page (white).
bool apply_page(HDC dc, const PrinterDc& state);

}  // namespace zwin::spool
