#pragma once
// A print job on a CUPS queue: the CUPS job made at StartDoc, the document
// written page by page into a private temporary folder, sent at EndDoc.

#include <memory>
#include <string>

#include "win/types.h"

namespace zwin::spool {

struct PrinterDc;
struct CupsJob;

// Checks the queue and creates the CUPS job; false (logged, nothing left
// behind) when the queue is missing, stopped, refuses jobs, or the job or
// its document cannot be made. The job's id goes to JOB.INI.
bool start_cups_job(PrinterDc& state, const std::string& queue);

// Adds the DC's page to the document. The spooler's answer: 1, or
// SP_ERROR, SP_OUTOFDISK.
int add_cups_page(HDC dc, PrinterDc& state);

// Finishes the document and hands it to CUPS, or cancels the CUPS job of a
// cancelled job; false when it did not reach the queue (the CUPS job is then
// cancelled).
bool end_cups_job(PrinterDc& state);

// Cancels the CUPS job and drops the document.
void abort_cups_job(PrinterDc& state);

// The IPP state of a CUPS job and its pages printed, when CUPS knows it.
bool cups_job_state(int cups_job, int* ipp_state, int* pages);

// Ends what is left of a job whose DC went away mid-job.
struct CupsJobDeleter {
  void operator()(CupsJob* job) const;
};
using CupsJobPtr = std::unique_ptr<CupsJob, CupsJobDeleter>;

}  // namespace zwin::spool
