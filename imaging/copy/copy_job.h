#pragma once
// One run of IPLImageCopy: what it learns of the two descriptors and the
// settings, what it does to each line, and the steps it runs in turn.

#include <cstdint>
#include <memory>

#include "copy/descriptor_attrs.h"
#include "copy/line_reader.h"
#include "copy/line_writer.h"
#include "ipl/context.h"
#include "win/types.h"
#include "zerr.h"

namespace imglib::copy {

inline constexpr DWORD kPackedOrderFilterId = 12;
inline constexpr DWORD kStoredColourFlag = 0x10000000;
inline constexpr DWORD kAttrOffers = 223;  // of an in-memory descriptor: the kinds its image can give

// What the line loop does to each line.
struct Plan {
  DWORD out_bits = 1, out_samples = 1;
  bool convert = false;
  bool quantize = false;
  bool swap_order = false;
  bool to_palette = false;  // colour to palette index by dither
  bool to_gray = false;
  bool from_palette = false;  // palette indexes expanded through the map: JPEG holds none
  bool dynamic_after = false;
  bool records = false;  // lines go from the decoder to the image as run-transition records
  DWORD dither = 0, threshold = 128;
};

struct CopyJob {
  CopyJob(ImageDesc s, ImageDesc d, HIPLSETTINGS st) : source(s), destination(d), settings(st), src(s), dst(d) {}

  ImageDesc source, destination;
  HIPLSETTINGS settings;
  Attrs src, dst;

  // The two descriptors.
  DWORD src_id = 0, src_format = 0, src_flags = 0;
  DWORD dst_id = 0, dst_format = 0, dst_flags = 0;
  DWORD bits = 0, samples = 0, width = 0, height = 0;
  // The settings.
  DWORD options = 0, pal_device = 0, quant2 = 0, colour_dither = 0;

  Plan plan;
  uint8_t palette[1024] = {};  // the source's, of a multi-bit page
  SourceLayout source_layout;
  DestLayout dest_layout;
  DWORD dst_row = 0;  // bytes of a destination line
  std::unique_ptr<LineReader> reader;
  std::unique_ptr<LineWriter> writer;

  bool finished = false;  // the data moved without decoding: nothing left to do
  ZERR broken = ZERR_OK;  // the coded source ended early: the rest of the page is white
  // What the settings get back on every exit.
  DWORD lines_done = 0, data_offset = 0;

  // The first failure kept by either descriptor's attribute access.
  ZERR attr_status() const { return src.status() != ZERR_OK ? src.status() : dst.status(); }
};

// The steps before the lines flow, in the order they run.
ZERR read_parties(CopyJob& job);
ZERR read_settings(CopyJob& job);
ZERR pass_handover(CopyJob& job);
ZERR choose_destination_format(CopyJob& job);
ZERR copy_page_attributes(CopyJob& job);
ZERR apply_width_rule(CopyJob& job);
ZERR apply_source_flags(CopyJob& job);
ZERR plan_output_depth(CopyJob& job);
ZERR set_output_form(CopyJob& job);
ZERR prepare_memory_destination(CopyJob& job);
ZERR write_output_palette(CopyJob& job);
ZERR check_bitonal_method(CopyJob& job);

// Reader, writer and their layouts.
ZERR describe_layouts(CopyJob& job);
ZERR open_writer(CopyJob& job);
ZERR open_reader(CopyJob& job);

// The line loop and the whole-page passes after it.
ZERR stream_lines(CopyJob& job);
ZERR finish_page(CopyJob& job);

}  // namespace imglib::copy
