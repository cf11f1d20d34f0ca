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
  // half-written. The document stays open for the next append to it (its
  // name resolved, its file held and its pages known once for the job)
  // until close_document, an append to another document or a failure.
  ZERR append(const std::string& document, ImageDesc image, DWORD* pages);
  // Whether the last append that failed failed writing the document: at
  // the document or its new page, or in the copy with the storage's write
  // failure (the image it copies from being fine).
  bool failed_writing() const { return failed_writing_; }
  // Lets the document of the appends go; 0 when none was open.
  ZERR close_document();
  // Pages of the document whose lines this session coded, rather than
  // writing the coded data they came with.
  DWORD pages_coded() const { return pages_coded_; }

 private:
  ZERR open_document(const std::string& document, ImageDesc* page);
  ZERR start_document(const std::string& document, DocDesc* doc, ImageDesc* page, DWORD* count);
  void drop_page(ImageDesc page);

  ZVStorageHandle session_ = 0;
  // The document held between appends, its name and page count.
  DocDesc document_ = 0;
  std::string document_name_;
  DWORD document_pages_ = 0;
  HIPLSETTINGS settings_ = 0;
  bool library_open_ = false;
  DWORD pages_coded_ = 0;
  bool failed_writing_ = false;
};

// Appends every page file (opened with whichever file filter reads it),
// named as given in `pages` and read through its native path of `natives`.
// Prints a line per page and a summary, and names the document with the
// reason when a page cannot be written into it; 0 when every page went in,
// 1 otherwise.
int write_document(const std::string& document, const std::vector<std::string>& pages,
                   const std::vector<std::string>& natives);
