#pragma once
// The document a CUPS job gets: a PDF (cairo) or PWG raster (libcups), a
// page at a time, so a long job never holds its pages in memory.

#include "../src/cups_backend.h"

namespace zwin::spool::cups {

class DocumentWriter {
 public:
  virtual ~DocumentWriter() = default;
  // Adds a page; false when it is not in the file whole. A page that failed
  // may have left a piece of itself in the file, which nothing takes back:
  // the document is broken for good, and every later page and its close
  // fail, so that it is never sent.
  bool add(const ZwinCupsPage& page) {
    if (broken_) return false;
    broken_ = !write_page(page);
    return !broken_;
  }
  // Finishes the file; true when it is whole.
  bool close() { return !broken_ && finish(); }

 private:
  virtual bool write_page(const ZwinCupsPage& page) = 0;
  virtual bool finish() = 0;

  bool broken_ = false;
};

DocumentWriter* open_pdf(const char* path, char* message, int message_size);
DocumentWriter* open_pwg(const char* path, char* message, int message_size);

}  // namespace zwin::spool::cups
