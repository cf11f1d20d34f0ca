#pragma once
// A bitonal image's run-transition lines as the clean-up steps see them:
// every line checked once when the image is opened, then read as the
// ascending columns below the width (black runs [p0, p1), [p2, p3) ...; an
// odd count means the last run reaches the right edge) and written back as a
// whole line.

#include <cstdint>
#include <span>
#include <vector>

#include "core/image_object.h"
#include "runs/run_search.h"

namespace imglib::enhance {

using Positions = std::span<const uint16_t>;

class RunImage {
 public:
  // The image behind `handle` with its lines turned into run-transition
  // records. -16 for a bad handle, -147 / -148 for an image that is not
  // 1 bit 1 sample, -7 for an image without lines, -15 for one whose lines
  // are not all stored, -22 for a line whose columns do not ascend or that
  // ends without a column at or beyond the width, or the conversion's
  // status.
  static ZERR open(HIPLIMAGE handle, RunImage& out);

  uint32_t width() const { return image_->nWidth; }
  uint32_t height() const { return image_->nHeight; }
  uint32_t hdpi() const { return image_->nHDpi; }
  uint32_t vdpi() const { return image_->nVDpi; }
  IPLImage& image() const { return *image_; }

  // The columns of line y below the width. Valid until the line is written.
  Positions line(uint32_t y) const {
    return {static_cast<const uint16_t*>(image_->lines.line(y)) + 1, counts_[y]};
  }

  // Replaces line y by `positions` (ascending, below the width; they may lie
  // in the line itself). -9 when memory is short (the line is unchanged).
  ZERR write(uint32_t y, Positions positions);

  // Drops the run whose start is entry `index` of line y.
  ZERR erase_run(uint32_t y, size_t index);

 private:
  // Closes the n positions in record_ and stores the record as line y.
  ZERR store(uint32_t y, size_t n);

  IPLImage* image_ = nullptr;
  std::vector<uint32_t> counts_;
  std::vector<uint16_t> record_;  // the record being written
};

// The run searches of the run-line library, under the names the clean-up
// steps use.
using runs::first_run_ending_from;
using runs::first_run_ending_near;
using runs::run_end;

}  // namespace imglib::enhance
