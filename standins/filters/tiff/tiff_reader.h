#pragma once
// Reading one page of a TIFF file: either its coded strips as they are
// stored (so a page can move to another file without being decoded) or its
// decoded lines.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tiff_file.h"
#include "win/types.h"
#include "zerr.h"

namespace zflt::tiff {

// What a page is, in the descriptor's terms.
struct PageLayout {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t rows_per_strip = 0;
  uint16_t bits = 0;
  uint16_t samples = 0;
  uint16_t photometric = 0;
  uint16_t compression = 0;
  uint16_t fill_order = 1;
  DWORD code = 0;  // the compression code of its coded strips; 0 when only lines can be had
  uint32_t x_dpi = 0;
  uint32_t y_dpi = 0;
  uint32_t colours = 0;
  std::array<uint8_t, 1024> palette{};  // red, green, blue, 0
};

class TiffReader {
 public:
  // Opens page `directory` (from 0) of a file: -135 for a missing file, -7
  // for a missing page, -14 for a file libtiff refuses or whose header lies
  // (sides of 0 or above 65535, strips beyond the file), -2 for tiled pages,
  // -147 and -148 for layouts other than 1-bit, 8-bit and 8-bit 3-sample
  // contiguous ones, -9 when a decoded strip would be too big, -22 for a
  // JPEG page whose tables are cut short or missing. A page comes as its
  // coded strips when the image library decodes them (the facsimile codings
  // and JPEG), else as decoded lines.
  ZERR open(const std::string& name, uint32_t directory);

  const PageLayout& layout() const { return layout_; }
  bool coded() const { return coded_; }
  // Coded strips (the page's own code) or decoded lines; back to the start.
  ZERR deliver_coded(bool coded);

  // Format flags (144), lines per strip (13) and pitch (14) of what is delivered.
  DWORD format_flags() const;
  uint32_t strip_lines() const { return coded_ ? layout_.rows_per_strip : layout_.height; }
  uint32_t pitch() const { return pitch_; }

  // The next bytes; status 2 at the end of a coded strip, 1 at the end of
  // the image, -12 or -22 when the file fails.
  DWORD retrieve(uint8_t* buffer, DWORD count, ZERR* status);
  // Positions: coded, strip and byte in it (no pitch); lines, byte offset
  // `first` x `pitch` + `second`, or the whole offset without a pitch.
  DWORD seek(DWORD pitch, DWORD position, ZERR* status);

 private:
  struct Strip {
    uint64_t offset;
    uint64_t bytes;
  };
  DWORD retrieve_coded(uint8_t* buffer, DWORD count, ZERR* status);
  DWORD retrieve_lines(uint8_t* buffer, DWORD count, ZERR* status);
  // Starts coded strip `index`: whether JPEG tables go in front of it.
  bool enter_strip(size_t index);
  // The head put in front of each strip of a JPEG page; -22 when the page's
  // tables are broken, or missing while its first strip has none.
  ZERR take_jpeg_tables(const TiffFile& tiff, const PageLayout& page, const Strip& first);
  uint64_t lines_total() const { return uint64_t{pitch_} * layout_.height; }

  std::unique_ptr<TiffFile> tiff_;
  PageLayout layout_;
  bool coded_ = false;
  uint32_t pitch_ = 0;
  std::vector<Strip> strips_;
  std::vector<uint8_t> strip_head_;  // what goes in front of a JPEG strip in place of its start marker
  // Coded position.
  size_t strip_ = 0;
  uint64_t strip_offset_ = 0;  // bytes of the delivered strip given so far
  uint64_t prefix_ = 0;        // head bytes in front of the current strip
  uint64_t skip_ = 0;          // bytes of the stored strip not delivered (its start marker)
  // Line position and the decoded strip in hand.
  uint64_t position_ = 0;
  std::vector<uint8_t> decoded_;
  uint32_t decoded_strip_ = UINT32_MAX;
  uint64_t decoded_first_ = 0;  // offset of the decoded strip's first byte
};

}  // namespace zflt::tiff
