#pragma once
// The document a CUPS job gets: a PDF (cairo) or PWG raster (libcups), a
// page at a time, so a long job never holds its pages in memory.

#include "../src/cups_backend.h"

namespace zwin::spool::cups {

class DocumentWriter {
 public:
  virtual ~DocumentWriter() = default;
  virtual bool page(const ZwinCupsPage& page) = 0;
  // Finishes the file; true when it is whole.
  virtual bool finish() = 0;
};

DocumentWriter* open_pdf(const char* path, char* message, int message_size);
DocumentWriter* open_pwg(const char* path, char* message, int message_size);

}  // namespace zwin::spool::cups
