#pragma once
// The paper in the scanner stand-in's feeder: a stack of sheets, each a
// front and (for duplex scans) a back page image, read from image files or
// made by a test. Sheets are taken in order; the scanner delivers each side
// at the session's resolution, colour mode and paper size.
//
// Page images hold their lines top to bottom, samples in order (gray, or
// red, green, blue), bitonal pixels eight to a byte with the leftmost in the
// high bit and 1 for black; bitonal lines are padded to 32 pixels, others
// to whole bytes.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace acbboard {

// A result the board's recognition tasks find on a page (the stand-in does
// not read barcodes itself: a page says what would be found on it).
struct PageBarcode {
  uint16_t type = 0;
  uint16_t angle = 0;
  uint16_t x = 0;
  uint16_t y = 0;
  std::string text;  // at most 64 bytes are kept
};

struct PageImage {
  uint32_t width = 0;
  uint32_t height = 0;
  uint16_t bits = 1;     // bits per sample: 1 or 8
  uint16_t samples = 1;  // samples per pixel: 1 or 3
  uint32_t stride = 0;   // bytes per stored line
  std::vector<uint8_t> data;
  // What the recognition tasks report for this page.
  std::vector<PageBarcode> barcodes;
  uint16_t patch = 0;             // patch code 0 to 63
  int16_t skew = -32768;          // detected slope in 1/4096; -32768: none
};

// Stored bytes per line of an image of that shape.
uint32_t page_stride(uint32_t width, uint16_t bits, uint16_t samples);
// A blank (white) page of that shape.
PageImage blank_page(uint32_t width, uint32_t height, uint16_t bits, uint16_t samples);
// A page of that shape whose bytes are left as they come: for a reader that
// writes every byte of every line, padding included.
PageImage unset_page(uint32_t width, uint32_t height, uint16_t bits, uint16_t samples);
// Gives a page's memory back once the board is done with it. The next pages
// made (blank_page, unset_page, the page readers) take it again, so a scan
// does not fault in and clear fresh memory for every side. A few buffers
// are kept; the rest are freed.
void recycle_page(PageImage&& page);
// A page with a pattern of its own number drawn in: bars, boxes and a
// frame, different for every number, for tests and examples.
PageImage generated_page(uint32_t number, uint32_t width, uint32_t height, uint16_t bits, uint16_t samples);
// The page resampled (nearest pixel) to width x height and converted to the
// bits and samples given (gray to bitonal at half intensity, colour to gray
// by the usual weights); a page of that shape already is returned as it is.
PageImage fit_page(PageImage page, uint32_t width, uint32_t height, uint16_t bits, uint16_t samples);

// Reads a page image file: TIFF (first page; bitonal, gray or RGB, 8 bits
// or 1), PNG (any, reduced to 8-bit gray or RGB) or PNM (P1 to P6, maxval
// up to 255). Nothing for a file that is not one of those or is damaged,
// or that is no regular file (a folder, a pipe: never waited on); `why`
// then says why, as a phrase that follows the file's name ("is not a
// TIFF, PNG or PNM page", "cannot be opened: No such file or directory").
std::optional<PageImage> read_page_file(const std::string& path, std::string* why = nullptr);
// The same from bytes in memory.
std::optional<PageImage> read_page_bytes(const std::vector<uint8_t>& bytes);
// Whether the file opens as one of those kinds by its first bytes (its
// image is not read).
bool looks_like_page_file(const std::string& path);

struct Sheet {
  PageImage front;
  std::optional<PageImage> back;  // a blank back when a duplex scan finds none
};

// What the feeder does on taking the next sheet.
// kJamMidPage gives the sheet whose front side the scanner was reading.
// kMisfeed: a file of the sheet, front or back, does not read as a page;
// the sheet is lost as in a jam.
enum class FeedResult { kSheet, kEmpty, kJam, kJamMidPage, kStopped, kMisfeed };

// Sheets from files are read when the feeder takes them, not before, so a
// stack of any height holds only the sheet being scanned; once taken, a
// sheet belongs to the scanner. A sheet whose front or back does not read
// then (missing, a folder, no page, damaged) misfeeds: it is lost, never
// passed over nor given a blank side, and the feed says which file and why.
class PageStack {
 public:
  void add(Sheet sheet);
  // Every sheet file of the folder, by file name: one sheet each, or front
  // and back from consecutive files when `pairs` is set. A sheet file is
  // one named as a page file (".tif", ".tiff", ".png", ".pbm", ".pgm",
  // ".ppm", ".pnm", in any case), whatever it is or holds, or one that
  // looks like a page file; anything else (the ".codes" beside a page, a
  // note) is not paper and is passed over. The number of sheet files
  // taken.
  size_t add_folder(const std::string& folder, bool pairs);
  // The same, one sheet per file, except that a file whose name (without
  // its extension) ends in "-back" is the back of the sheet of the same
  // name without it ("p1.pbm" and "p1-back.pbm" make one sheet); a back
  // whose front is missing is a sheet of its own.
  size_t add_folder_with_backs(const std::string& folder);

  // The sheet of that index (counted from the first ever added) jams in
  // the scanner: it is lost and the feed reports the jam; mid-page, the
  // scanner has read part of its front side when it jams.
  void jam_at_sheet(size_t sheet_index, bool mid_page = false);
  // The next feed finds the stop button pressed.
  void press_stop();

  // The next sheet into `out`. On kMisfeed, `why` (when not null) says
  // which sheet and file and why ("sheet 2: /paper/s2.pbm is not a TIFF,
  // PNG or PNM page").
  FeedResult feed(Sheet* out, std::string* why = nullptr);
  size_t remaining();
  size_t fed();

 private:
  // A sheet made in memory, or the files it is read from.
  struct Entry {
    Sheet sheet;
    std::string front_file;  // empty: `sheet` holds it
    std::string back_file;   // empty: no back
  };
  void add_files(std::string front_file, std::string back_file);
  // The sheet of the entry; false with which file and why when its front
  // or back does not read.
  static bool read_entry(Entry& entry, Sheet* out, std::string* why);

  std::mutex mutex_;
  std::vector<Entry> sheets_;
  size_t next_ = 0;
  std::optional<size_t> jam_;
  bool jam_mid_page_ = false;
  bool stop_ = false;
};

}  // namespace acbboard
