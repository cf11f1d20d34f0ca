// The back end's one export: the table the spooler calls through.

#include <memory>

#include "jobs.h"
#include "queues.h"
#include "writers.h"

namespace zwin::spool::cups {
namespace {

// Puts the C++ page writers behind a table of plain C functions: a DocumentWriter crosses it as an
// opaque pointer and its bool answers become 1 or 0. A writer is opened, given its pages in order,
// then closed once, which also frees it.
void* writer_open(const char* path, int pwg, char* message, int message_size) {
  return pwg ? open_pwg(path, message, message_size) : open_pdf(path, message, message_size);
}

int writer_page(void* writer, const ZwinCupsPage* page) {
  return writer != nullptr && page != nullptr && static_cast<DocumentWriter*>(writer)->add(*page) ? 1 : 0;
}

int writer_close(void* writer) {
  // Owned before close() runs, so a failed close frees the writer too.
  std::unique_ptr<DocumentWriter> owned(static_cast<DocumentWriter*>(writer));
  return owned && owned->close() ? 1 : 0;
}

constexpr ZwinCupsBackend kBackend{
    kZwinCupsBackendVersion, queues, queue, create_job, send_document, cancel_job, job_state,
    writer_open,             writer_page, writer_close,
};

}  // namespace
}  // namespace zwin::spool::cups

extern "C" __attribute__((visibility("default"))) const ZwinCupsBackend* zwin_cups_backend() {
  return &zwin::spool::cups::kBackend;
}
