// The reader and the writer of one copy, and the layouts they work to.

#include "copy/copy_job.h"
#include "copy/copy_rules.h"
#include "copy/direct_transfer.h"
#include "ipl/formats.h"
#include "stgfilter.h"

namespace imglib::copy {
namespace {

bool is_stored_dib(DWORD format) { return format == ZGCOMPRAW || format == ZGCOMPPACKDIB; }

// Whether an in-memory source can give its image's lines, and then the
// image, asked for in the kind that suits the copy. The reader takes raw and
// run-transition lines alike, so a page is read in the form it is held in:
// raw lines are not turned into runs only to be expanded again. A page held
// as a device bitmap is read through the data messages instead, which give
// its rows as raw lines a band at a time: made into an image it would be
// held twice over.
bool memory_source_image(Attrs& src, DWORD bits, DWORD samples, HIPLIMAGE& image) {
  const DWORD offers = src.get(kAttrOffers);
  if (src.status() != ZERR_OK) return true;
  const DWORD held = src.get(IMGATTR_MEMKIND);
  if (src.status() != ZERR_OK) return true;
  if (held == 0x20) return false;
  const bool bitonal = bits == 1 && samples == 1;
  DWORD kind = 0;
  if ((offers & 0x2) && held == 2) {
    kind = 2;
  } else if (offers & 0x4) {
    kind = 4;
  } else if (offers & 0x2) {
    kind = bitonal ? 4 : 2;
  } else if (offers & 0x20) {
    kind = 4;
  } else {
    return false;
  }
  src.set(IMGATTR_MEMKIND, kind);
  image = static_cast<HIPLIMAGE>(src.get(IMGATTR_MEMIMAGE));
  return true;
}

// Positions a descriptor at the start of its data: stored lines by pitch.
void seek_to_start(ImageDesc desc, DWORD format, DWORD pitch) {
  LONG a = 0, b = 0;
  if (is_stored_dib(format)) {
    ImageDataSeek(desc, &a, &b, TRUE, pitch);
  } else {
    ImageDataSeek(desc, &a, &b, FALSE, 0);
  }
}

}  // namespace

ZERR describe_layouts(CopyJob& job) {
  SourceLayout& sl = job.source_layout;
  sl.format = job.src_format;
  sl.flags = job.src_flags;
  sl.width = job.width;
  sl.height = job.height;
  sl.bits = job.bits;
  sl.samples = job.samples;
  sl.pitch = job.src.get(IMGATTR_PITCH);
  sl.strip_lines = job.src.get(IMGATTR_STRIPLINES);
  sl.k_factor = job.src.get(IMGATTR_KFACTOR);
  if (sl.pitch == 0) sl.pitch = sl.row_bytes();
  DestLayout& dl = job.dest_layout;
  dl.format = job.dst_format;
  dl.flags = job.dst_flags;
  dl.width = job.dst.get(IMGATTR_WIDTH);
  dl.height = job.height;
  dl.bits = job.plan.out_bits;
  dl.samples = job.plan.out_samples;
  dl.k_factor = job.dst.get(IMGATTR_KFACTOR);
  if (DWORD q = 0; job.dst.try_get(IMGATTR_QUALITY, q)) dl.quality = q & 0xFFFF;
  job.dst_row = static_cast<DWORD>((uint64_t{dl.width} * dl.bits * dl.samples + 7) / 8);
  dl.pitch = job.dst_format == ZGCOMPPACKDIB ? (job.dst_row + 3) & ~3u : job.dst_row;
  return job.attr_status();
}

ZERR open_writer(CopyJob& job) {
  if (is_stored_dib(job.dst_format)) job.dst.try_set(IMGATTR_PITCH, job.dest_layout.pitch);
  seek_to_start(job.destination, job.dst_format, job.dest_layout.pitch);
  // An in-memory destination has its image filled directly, unless the lines
  // come in the packed-bitmap sample order, which the filter's store keeps.
  const bool fill_image =
      job.dst_id == kMemoryFilterId && job.src_id != kPackedOrderFilterId && is_uncoded(job.dst_format);
  return fill_image ? make_image_writer(job.destination, job.dest_layout, job.writer)
                    : make_writer(job.destination, job.dest_layout, job.writer);
}

ZERR open_reader(CopyJob& job) {
  if (HIPLIMAGE image = 0; job.src_id == kMemoryFilterId && memory_source_image(job.src, job.bits, job.samples, image)) {
    if (job.src.status() != ZERR_OK) return job.src.status();
    if (image == 0) return ZERR_NULL;
    return make_image_reader(image, job.source_layout, job.reader);
  }
  if (job.src.status() != ZERR_OK) return job.src.status();
  seek_to_start(job.source, job.src_format, job.source_layout.pitch);
  // Bitonal lines that go unchanged into run-transition lines travel as the
  // decoder's records when it has them.
  job.plan.records = job.writer->takes_records() && !job.plan.convert && job.dest_layout.width == job.width;
  return make_reader(job.source, job.source_layout, job.plan.records, job.reader);
}

}  // namespace imglib::copy
