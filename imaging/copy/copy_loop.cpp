// The line loop of the copy, and the passes over the whole page after it.

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "copy/copy_job.h"
#include "copy/direct_transfer.h"
#include "copy/line_convert.h"
#include "copy/quantize.h"
#include "ipl/copy.h"
#include "ipl/formats.h"
#include "ipl/image.h"
#include "runs/ree.h"
#include "stgfilter.h"
#include "threshold/dynamic_threshold.h"

namespace imglib::copy {
namespace {

// The buffers of the loop. Lines in the reader's form are at most the
// larger of both rows (stored source lines come at their pitch); widened
// bitonal lines gain white columns.
struct LineBuffers {
  explicit LineBuffers(const CopyJob& job) {
    const size_t room = std::max<size_t>({job.source_layout.row_bytes(), job.source_layout.pitch, job.dst_row,
                                          size_t{job.width} * 3, job.plan.records ? record_room(job.width) : 0}) +
                        8;
    line.resize(room);
    gray.resize(job.plan.convert ? room : 0);
    out.resize(room);
  }
  std::vector<uint8_t> line, gray, out;
};

// A white line: the empty record, or 0 in every form of bitmap but gray,
// where white is 0xFF.
void white_line(const CopyJob& job, std::vector<uint8_t>& line) {
  if (job.plan.records) {
    const uint16_t w = static_cast<uint16_t>(job.width);
    const uint16_t record[] = {runs::kEmptyRecordBytes, w, w, w, w};
    std::memcpy(line.data(), record, sizeof record);
    return;
  }
  std::fill(line.begin(), line.end(), job.bits > 1 ? 0xFF : 0);
}

// The next source line into `line`; once the coded data broke, white lines.
ZERR read_line(CopyJob& job, DWORD y, std::vector<uint8_t>& line) {
  if (job.broken == ZERR_OK) {
    const ZERR r = job.reader->read(std::span(line));
    if (r == ZERR_BAD_DATA) {
      job.broken = r;
      job.lines_done = y;
    } else if (r != ZERR_OK) {
      return r;
    }
  }
  if (job.broken != ZERR_OK) white_line(job, line);
  return ZERR_OK;
}

// Multi-bit source lines made gray, bitonal or palette indexes: the span
// that holds the result.
ZERR convert_line(CopyJob& job, DWORD y, LineBuffers& buf, DWORD palette_count, std::span<uint8_t>& cur) {
  const Plan& plan = job.plan;
  if (plan.to_palette) {
    colour_to_index(buf.line.data(), buf.out.data(), job.width, y);
    cur = std::span(buf.out);
    return ZERR_OK;
  }
  if (plan.from_palette && !plan.to_gray) {
    colour_from_palette(buf.line.data(), buf.out.data(), job.width, job.palette);
    cur = std::span(buf.out);
    return ZERR_OK;
  }
  const uint8_t* gray_src = buf.line.data();
  if (job.samples == 3) {
    gray_from_colour(buf.line.data(), buf.gray.data(), job.width);
    gray_src = buf.gray.data();
  } else if (job.bits == 8 && palette_count != 0) {
    gray_from_palette(buf.line.data(), buf.gray.data(), job.width, job.palette);
    gray_src = buf.gray.data();
  }
  if (plan.out_bits == 1) {
    std::fill(buf.out.begin(), buf.out.end(), 0);
    if (ZERR s = gray_to_bits(gray_src, buf.out.data(), job.width, y, plan.dither, plan.threshold); s != ZERR_OK) {
      return s;
    }
    cur = std::span(buf.out);
  } else if (gray_src != buf.line.data()) {
    cur = std::span(buf.gray);
  }
  return ZERR_OK;
}

// Columns added to a widened bitonal line are white: the bits past the
// source width are cleared.
void whiten_added_columns(std::span<uint8_t> cur, DWORD width) {
  const DWORD full = width / 8;
  if (width % 8) cur[full] &= static_cast<uint8_t>(0xFF00 >> (width % 8));
  std::fill(cur.begin() + full + (width % 8 ? 1 : 0), cur.end(), 0);
}

}  // namespace

ZERR stream_lines(CopyJob& job) {
  LineBuffers buf(job);
  const DWORD palette_count = job.plan.convert && job.bits == 8 && job.samples == 1 && !job.plan.to_palette
                                  ? job.src.get(IMGATTR_PALETTECOUNT)
                                  : 0;
  const auto stop = [&job](ZERR s, DWORD y) {
    job.data_offset = job.reader->data_offset();
    job.lines_done = job.broken != ZERR_OK ? job.lines_done : y;
    return s;
  };
  // Records decoded where the destination keeps them, while it has room.
  const size_t in_place = job.plan.records ? job.reader->in_place_bytes() : 0;
  for (DWORD y = 0; y < job.height; ++y) {
    const bool last = y + 1 == job.height;
    if (std::byte* place = in_place != 0 && job.broken == ZERR_OK ? job.writer->record_place(in_place) : nullptr) {
      size_t written = 0;
      const ZERR r = job.reader->read_in_place(place, &written);
      if (r == ZERR_OK) {
        if (ZERR s = job.writer->store_placed(place, in_place, written, last); s != ZERR_OK) return stop(s, y);
        continue;
      }
      job.writer->drop_placed(place, in_place);
      if (r != ZERR_BAD_DATA) return stop(r, y);
      // Broken data: the line is white, as read_line() makes it below.
      job.broken = r;
      job.lines_done = y;
    }
    if (ZERR r = read_line(job, y, buf.line); r != ZERR_OK) return stop(r, y);
    if (job.plan.records) {
      if (ZERR s = job.writer->write_record(buf.line, last); s != ZERR_OK) return stop(s, y);
      continue;
    }
    std::span<uint8_t> cur(buf.line);
    if (job.plan.convert) {
      if (ZERR s = convert_line(job, y, buf, palette_count, cur); s != ZERR_OK) return s;
    } else if (job.plan.swap_order) {
      IPLColorLineToRGB(buf.line.data(), buf.line.data(), job.width);
    }
    if (job.plan.out_bits == 1 && job.dest_layout.width > job.width) whiten_added_columns(cur, job.width);
    if (ZERR s = job.writer->write(cur, last); s != ZERR_OK) return stop(s, y);
  }
  stop(ZERR_OK, job.height);
  job.writer.reset();
  return ZERR_OK;
}

// The passes after the loop: the two-pass palette reduction and the
// dynamic thresholding that makes a gray page held in memory bitonal; a
// page whose coded data broke keeps that status.
ZERR finish_page(CopyJob& job) {
  if (job.plan.quantize) {
    if (job.dst_id != kMemoryFilterId) return ZERR_BAD_HANDLE;
    if (ZERR s = quantize_memory_destination(job.destination, job.colour_dither != 0); s != ZERR_OK) return s;
  }
  if (job.plan.dynamic_after && (job.options & IPL_COPY_BITONAL)) {
    if (ZERR s = threshold::DynamicThresholdImage(job.destination, job.settings); s != ZERR_OK) return s;
  }
  return job.broken;
}

}  // namespace imglib::copy
