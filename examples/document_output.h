#pragma once
// The main job's document road: pages written one after the other into one
// multi-page G4 TIFF document through a storage session (append mode).

#include <string>
#include <vector>

#include "ipl/settings.h"
#include "zvstg310.h"

// A storage session on "Zivra200.ini" (its filter sections and FilterPath)
// with the document filter "MTIFF" active and G4 as its compression.
class DocumentOutput {
 public:
  DocumentOutput() = default;
  DocumentOutput(const DocumentOutput&) = delete;
  DocumentOutput& operator=(const DocumentOutput&) = delete;
  ~DocumentOutput();

  ZERR open();
  ZVStorageHandle session() const { return session_; }
  // The session's image copy (STG_ImageCopy's), with settings of its own
  // that tell whether the copy made the page's lines (decoded them or took
  // them as they were) and so coded them again for a coded destination: *coded
  // is true then, false when the coded data went across unchanged or the
  // destination holds lines.
  ZERR copy(ImageDesc from, ImageDesc to, bool* coded);
  // Appends the image as the document's next page (the document is made by
  // the first); on success *pages is its page count after, on failure it is
  // left. A page that fails is taken out again rather than kept
  // half-written.
  ZERR append(const std::string& document, ImageDesc image, DWORD* pages);
  // Pages of the document whose lines this session coded, rather than
  // writing the coded data they came with.
  DWORD pages_coded() const { return pages_coded_; }

 private:
  ZVStorageHandle session_ = 0;
  HIPLSETTINGS settings_ = 0;
  bool library_open_ = false;
  DWORD pages_coded_ = 0;
};

// Appends every page file (opened with whichever file filter reads it).
// Prints a line per page and a summary; 0 when every page went in, 1
// otherwise.
int write_document(const std::string& document, const std::vector<std::string>& pages);
