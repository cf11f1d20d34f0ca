// Print jobs on CUPS queues.

#include "cups_job.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "cups_link.h"
#include "printer_dc.h"
#include "win/profile.h"
#include "win/spool.h"
#include "win/ui/gdi.h"
#include "win/ui/picture.h"

namespace zwin::spool {

// Carries a printer DC's job to a CUPS queue. start_cups_job checks the queue, opens a writer on a
// private document and creates the CUPS job; add_cups_page turns the DC's bitmap into rows for
// that writer; end_cups_job closes the writer and sends the file. This struct holds what those
// steps share, and PrinterDc owns it through a CupsJobPtr, so dropping that pointer closes an open
// writer, removes the folder and cancels a CUPS job not yet handed over.
struct CupsJob {
  const ZwinCupsBackend* cups = nullptr;
  std::string queue;
  int id = 0;
  int document = ZWIN_CUPS_PDF;  // ZwinCupsDocument
  std::string folder;  // private temporary folder
  std::string path;    // the document in it
  void* writer = nullptr;

  bool pwg() const { return document == ZWIN_CUPS_PWG; }

  // Drops the document and its folder; the writer is closed first.
  void drop_document() {
    if (writer != nullptr) cups->writer_close(writer);
    writer = nullptr;
    std::error_code error;
    if (!folder.empty()) std::filesystem::remove_all(folder, error);
    folder.clear();
  }
  void cancel() {
    // Zero means that no CUPS job was made or that it was handed over, so the deleter may call
    // this in either case.
    if (id == 0) return;
    char message[256] = {};
    if (!cups->cancel_job(queue.c_str(), id, message, sizeof message)) {
      log_cups("cancelling job " + std::to_string(id) + " on " + queue, message);
    }
    id = 0;
  }
};

void CupsJobDeleter::operator()(CupsJob* job) const {
  if (job == nullptr) return;
  job->drop_document();
  job->cancel();
  delete job;
}

namespace {

std::string temporary_root() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && *tmp == '/' ? tmp : "/tmp";
}

// A folder only this user can enter, and the document file in it made
// private before anything is written to it.
bool make_private_document(CupsJob& job) {
  std::string pattern = temporary_root() + "/zvspool.XXXXXX";
  // mkdtemp puts the folder's final name into the pattern, so the name is copied only afterwards;
  // from then on the job's deleter removes the folder, also when the open below fails.
  if (::mkdtemp(pattern.data()) == nullptr) return false;
  job.folder = pattern;
  job.path = job.folder + (job.pwg() ? "/document.pwg" : "/document.pdf");
  const int fd = ::open(job.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

ZwinCupsJobOptions job_options(const PrinterDc& state) {
  const Paper* p = paper(state.record.dmPaperSize);
  if (p == nullptr) p = paper(state.printer.papers.front());
  ZwinCupsJobOptions o{};
  o.copies = state.record.dmCopies;
  o.duplex = state.record.dmDuplex;
  o.landscape = state.record.dmOrientation == DMORIENT_LANDSCAPE;
  // Not swapped for landscape: the back end takes the portrait size and the orientation apart.
  o.paper_width = p->width;
  o.paper_height = p->height;
  return o;
}

bool queue_takes_jobs(const std::string& queue, ZwinCupsQueue* found) {
  std::string why;
  const std::optional<ZwinCupsQueue> q = find_cups_queue(queue, &why);
  if (!q) {
    log_cups("no CUPS queue " + queue, why.c_str());
    return false;
  }
  if (q->stopped || !q->accepting) {
    log_cups("CUPS queue " + queue + (q->stopped ? " is stopped" : " refuses jobs"), q->message);
    return false;
  }
  if (found != nullptr) *found = *q;
  return true;
}

// The DC's page as the back end takes it: 1-bit rows with black as 1, or
// RGB rows.
struct PageRows {
  std::vector<unsigned char> bytes;
  std::ptrdiff_t stride = 0;
};

PageRows page_rows(const ui::Picture& picture, bool one_bit) {
  PageRows rows;
  // A row of 10 pixels takes (10 + 7) / 8 = 2 bytes at one bit a pixel, or 30 as RGB, with no
  // padding between rows.
  rows.stride = one_bit ? (picture.width + 7) / 8 : std::ptrdiff_t{picture.width} * 3;
  rows.bytes.assign(static_cast<size_t>(rows.stride) * picture.height, 0);
  for (int y = 0; y < picture.height; ++y) {
    const BYTE* bgr = &picture.bgr[static_cast<size_t>(y) * picture.width * 3];
    unsigned char* out = &rows.bytes[static_cast<size_t>(y) * rows.stride];
    for (int x = 0; x < picture.width; ++x, bgr += 3) {
      if (one_bit) {
        // Green alone decides: below 128 is black. Pixel 10 sets bit 0x80 >> 2 = 0x20 of byte 1;
        // white pixels and the spare bits of the last byte keep the 0 they were filled with.
        if (bgr[1] < 128) out[x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7));
      } else {
        out[x * 3] = bgr[2];
        out[x * 3 + 1] = bgr[1];
        out[x * 3 + 2] = bgr[0];
      }
    }
  }
  return rows;
}

}  // namespace

bool start_cups_job(PrinterDc& state, const std::string& queue) {
  const ZwinCupsBackend* cups = cups_backend();
  ZwinCupsQueue q{};
  if (cups == nullptr || !queue_takes_jobs(queue, &q)) return false;
  CupsJobPtr job(new CupsJob);
  job->cups = cups;
  // The look-up ignores case, so CUPS's own spelling is kept for the later calls.
  job->queue = q.name;
  job->document = q.document;
  char message[256] = {};
  if (!make_private_document(*job)) {
    log_cups("a private document for " + queue + " cannot be made", std::strerror(errno));
    return false;
  }
  job->writer = cups->writer_open(job->path.c_str(), job->pwg(), message, sizeof message);
  if (job->writer == nullptr) {
    log_cups("the document for " + queue + " cannot be written", message);
    return false;
  }
  const ZwinCupsJobOptions options = job_options(state);
  job->id = cups->create_job(job->queue.c_str(), state.document.c_str(), &options, message, sizeof message);
  if (job->id == 0) {
    log_cups("CUPS refuses the job on " + queue, message);
    return false;
  }
  // The id is kept apart from the job object, since EndDoc writes it to JOB.INI after end_cups_job
  // has taken that object away.
  state.cups_job = job->id;
  state.cups = std::move(job);
  return true;
}

int add_cups_page(HDC dc, PrinterDc& state) {
  CupsJob& job = *state.cups;
  ui::Picture picture;
  if (!ui::render_bitmap(static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP)), &picture)) return SP_OUTOFMEMORY;
  const bool one_bit = GetDeviceCaps(dc, BITSPIXEL) == 1;
  const PageRows rows = page_rows(picture, one_bit);
  const PageGeometry g = page_geometry(state.printer, state.record);
  const ZwinCupsPage page{picture.width,    picture.height,   one_bit ? 1 : 24, rows.bytes.data(), rows.stride,
                          g.physical_width, g.physical_height, g.offset_x,      g.offset_y,        g.dpi_x,
                          g.dpi_y};
  // Cleared so that an ENOSPC left by an earlier call is not taken for the cause of this page's
  // failure.
  errno = 0;
  if (!job.cups->writer_page(job.writer, &page)) return errno == ENOSPC ? SP_OUTOFDISK : SP_ERROR;
  return 1;
}

bool end_cups_job(PrinterDc& state) {
  // Taken out of the DC, so each return below ends the job: the folder goes, and the CUPS job is
  // cancelled unless its id has been zeroed.
  CupsJobPtr job = std::move(state.cups);
  if (state.cancelled) return true;  // the deleter cancels the CUPS job
  const bool whole = job->cups->writer_close(job->writer) != 0;
  // Cleared even when the close failed, or the deleter would close the writer a second time.
  job->writer = nullptr;
  if (!whole) {
    log_cups("the document for " + job->queue + " cannot be finished", "");
    return false;
  }
  // The queue may have stopped while the pages were made.
  if (!queue_takes_jobs(job->queue, nullptr)) return false;
  char message[256] = {};
  if (!job->cups->send_document(job->queue.c_str(), job->id, job->path.c_str(), job->document, message,
                                sizeof message)) {
    log_cups("the document did not reach " + job->queue, message);
    return false;
  }
  job->id = 0;  // handed over: nothing to cancel
  return true;
}

// With no CUPS job on the DC this does nothing, so StartDoc and AbortDoc can call it whatever the
// printer is.
void abort_cups_job(PrinterDc& state) { state.cups.reset(); }

bool cups_job_state(int cups_job, int* ipp_state, int* pages) {
  const ZwinCupsBackend* cups = cups_backend();
  return cups != nullptr && cups->job_state(cups_job, ipp_state, pages) != 0;
}

}  // namespace zwin::spool
