#pragma once
// Printer device contexts: the record each one was made with and its job.

#include <functional>
#include <string>

#include "cups_job.h"
#include "printers.h"

namespace zwin::spool {

struct PrinterDc {
  PrinterConfig printer;
  DEVMODEA record{};
  BYTE extra[kDriverExtra] = {};
  int job = 0;  // 0: no job
  std::string document;
  bool page_started = false;
  bool record_owed = false;  // a page ended whose count JOB.INI could not take
  bool cancelled = false;
  int pages = 0;
  CupsJobPtr cups;    // the job's CUPS side, for a CUPS printer
  int cups_job = 0;   // its CUPS job id, kept for JOB.INI
};

// Runs `work` on the printer state of a DC under the spooler's lock; false
// when the DC is no printer's.
bool with_printer_dc(HDC dc, const std::function<void(PrinterDc&)>& work);

// Cancels the jobs of a printer; the number cancelled.
int cancel_jobs(const char* printer);

// What "JOB.INI" (and CUPS, for a CUPS job) says of a job.
struct JobReport {
  std::string printer, document, state;
  DWORD status = 0;  // JOB_STATUS_*
  int pages = 0, pages_printed = 0;
};
std::optional<JobReport> report_job(int job);

// The name of an open printer; false for a bad handle.
bool printer_name_of(HANDLE printer, std::string* name);

// Gives the DC's raster the record's page (white).
bool apply_page(HDC dc, const PrinterConfig& printer, const DEVMODEA& record);

// Starts or ends the DC's page. The DC takes drawing only while a page is
// started, as GDI refuses drawing outside a page: what is drawn between
// pages, or after a page end that failed once the page was printed, would
// never be printed, so the drawing call fails instead of being taken.
void set_page_started(HDC dc, PrinterDc& state, bool started);

}  // namespace zwin::spool
