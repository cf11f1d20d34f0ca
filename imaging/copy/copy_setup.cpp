// The steps of the copy before the lines flow: who the two descriptors are,
// the destination's format, size and depth, and its palette.

#include <array>
#include <cstring>

#include "copy/copy_job.h"
#include "copy/copy_rules.h"
#include "copy/direct_transfer.h"
#include "copy/line_convert.h"
#include "copy/quantize.h"
#include "core/status.h"
#include "ipl/copy.h"
#include "ipl/formats.h"
#include "ipl/settings.h"
#include "stgfilter.h"

namespace imglib::copy {
namespace {

DWORD setting(HIPLSETTINGS settings, DWORD id, ZERR& status) {
  DWORD v = 0;
  if (status == ZERR_OK) status = IPLGet(settings, id, 0, &v, sizeof v);
  return v;
}

bool is_stored_dib(DWORD format) { return format == ZGCOMPRAW || format == ZGCOMPPACKDIB; }

// The description text travels with the page when the source has one.
void copy_description(ImageDesc source, ImageDesc destination, const Attrs& dst) {
  std::array<char, 257> text{};
  ZERR s = 0;
  GetImageAttrString(source, IMGATTR_DESCRIPTION, text.data(), 256, &s);
  if (s != ZERR_OK && s != ZERR_BUFFER_SMALL) return;
  text[256] = 0;
  dst.try_set(IMGATTR_DESCRIPTION, static_cast<DWORD>(0));
  ZERR t = 0;
  SetImageAttr(destination, IMGATTR_DESCRIPTION, reinterpret_cast<LPARAM>(text.data()), &t);
}

// Colour reduced to a palette: by the two-pass quantizer or by dither.
void plan_palette_reduction(CopyJob& job) {
  const bool to_device = (job.options & IPL_COPY_PAL_DEVICE) && job.pal_device && is_stored_dib(job.dst_format);
  if (job.samples != 3 || !((job.options & IPL_COPY_PAL_ALWAYS) || to_device)) return;
  if (job.quant2) {
    job.plan.quantize = true;
  } else {
    job.plan.to_palette = true;
    job.plan.out_bits = 8;
    job.plan.out_samples = 1;
  }
}

void plan_gray_and_bitonal(CopyJob& job) {
  Plan& plan = job.plan;
  if ((job.options & IPL_COPY_GRAY) && job.bits > 1) {
    plan.to_gray = true;
    plan.to_palette = false;
    plan.out_bits = 8;
    plan.out_samples = 1;
  }
  if ((job.options & IPL_COPY_BITONAL) && job.bits > 1) {
    if (plan.dither != kDitherDynamic) {
      plan.to_gray = true;
      plan.to_palette = false;
      plan.out_bits = 1;
      plan.out_samples = 1;
    }
    plan.dynamic_after = (plan.dither & kDitherDynamic) != 0;
  }
}

// A palette page for a JPEG destination, which holds no palette, becomes
// the colour of its map, or gray when the map is gray.
ZERR plan_palette_expansion(CopyJob& job) {
  if (job.bits != 8 || job.samples != 1 || job.dst_format != ZGCOMPJPEG) return ZERR_OK;
  if (job.options & (IPL_COPY_GRAY | IPL_COPY_BITONAL)) return ZERR_OK;
  const DWORD count = job.src.get(IMGATTR_PALETTECOUNT);
  if (count == 0) return job.src.status();
  ZERR s = 0;
  GetImageAttrString(job.source, IMGATTR_PALETTE, job.palette, sizeof job.palette, &s);
  if (s != ZERR_OK) return s;
  Plan& plan = job.plan;
  plan.from_palette = true;
  if (palette_is_gray(job.palette, count)) {
    plan.to_gray = true;
  } else {
    plan.out_samples = 3;
  }
  return ZERR_OK;
}

// Whether colour lines change between the two sample orders on the way.
bool colour_order_swaps(CopyJob& job) {
  const bool src_packed = (job.src_id == kMemoryFilterId && (job.src.get(kAttrOffers) & 0x2)) ||
                          job.src_id == kPackedOrderFilterId;
  const bool dst_packed = job.dst_id == kPackedOrderFilterId ||
                          (job.dst_id == kMemoryFilterId && is_stored_dib(job.dst_format));
  return job.plan.quantize ? job.src_id == kPackedOrderFilterId : src_packed != dst_packed;
}

}  // namespace

ZERR read_parties(CopyJob& job) {
  Attrs &src = job.src, &dst = job.dst;
  job.src_id = src.get(IMGATTR_FILTERID);
  job.src_format = src.get(IMGATTR_COMPFORMAT);
  job.src_flags = src.get(IMGATTR_FORMATFLAGS);
  job.dst_id = dst.get(IMGATTR_FILTERID);
  job.dst_format = dst.get(IMGATTR_COMPFORMAT);
  job.dst_flags = dst.get(IMGATTR_FORMATFLAGS);
  job.bits = src.get(IMGATTR_BITSPERSAMPLE);
  job.samples = src.get(IMGATTR_SAMPLESPERPIXEL);
  if (ZERR s = job.attr_status(); s != ZERR_OK) return s;
  if (job.bits == 8 && job.samples == 3 && (job.src_flags & kStoredColourFlag)) {
    job.dst_flags |= kStoredColourFlag;
    dst.set(IMGATTR_FORMATFLAGS, job.dst_flags);
  }
  return ZERR_OK;
}

ZERR read_settings(CopyJob& job) {
  ZERR st = ZERR_OK;
  job.options = setting(job.settings, IPLS_dwCopyOptions, st);
  job.pal_device = setting(job.settings, IPLS_bPalDevice, st);
  job.quant2 = setting(job.settings, IPLS_bQuant2Pass, st);
  job.plan.dither = setting(job.settings, IPLS_dwBitonalDither, st);
  job.plan.threshold = setting(job.settings, IPLS_uBitonalThreshold, st);
  job.colour_dither = setting(job.settings, IPLS_dwColorDither, st);
  return st;
}

// The hand-over value travels with the image; failures do not matter.
ZERR pass_handover(CopyJob& job) {
  if (DWORD v = 0; job.src.try_get(IMGATTR_HANDOVER, v)) {
    job.dst.try_set(IMGATTR_HANDOVER, v);
    job.src.try_set(IMGATTR_HANDOVER, 0);
  }
  return ZERR_OK;
}

// The source's own format, or the destination's when it can hold the page,
// or else the destination's fallback format.
ZERR choose_destination_format(CopyJob& job) {
  if (job.options & IPL_COPY_SAME_FORMAT) {
    job.dst_format = job.src_format;
    job.dst_flags = job.src_flags;
    job.dst.set(IMGATTR_COMPFORMAT, job.dst_format);
    job.dst.set(IMGATTR_FORMATFLAGS, job.dst_flags);
  } else if (!(job.options & IPL_COPY_BITONAL)) {
    if (ZERR rule = check_format(job.dst_format, job.bits, job.samples); rule != ZERR_OK) {
      DWORD fallback = 0;
      if (!job.dst.try_get(IMGATTR_ALTCOMPFORMAT, fallback)) return rule;
      job.dst_format = fallback;
      job.dst.set(IMGATTR_COMPFORMAT, job.dst_format);
    }
  }
  return ZERR_OK;
}

ZERR copy_page_attributes(CopyJob& job) {
  Attrs &src = job.src, &dst = job.dst;
  job.width = src.get(IMGATTR_WIDTH);
  job.height = src.get(IMGATTR_HEIGHT);
  for (DWORD id : {IMGATTR_WIDTH, IMGATTR_HEIGHT, IMGATTR_XRES, IMGATTR_YRES}) dst.set(id, src.get(id));
  copy_description(job.source, job.destination, dst);
  dst.set(225, src.get(225));
  return job.attr_status();
}

// The destination width, and the move without decoding when it stays.
ZERR apply_width_rule(CopyJob& job) {
  const WidthDecision wd = width_rule(job.width, job.options, job.dst_flags);
  if (!wd.stays) {
    job.dst.set(IMGATTR_WIDTH, wd.width);
    if (DWORD q = 0; job.src.try_get(IMGATTR_QUALITY, q)) job.dst.try_set(IMGATTR_QUALITY, q);
    return ZERR_OK;
  }
  bool moved = false;
  if (ZERR s = direct_transfer(job.source, job.destination, job.options, &moved); s != ZERR_OK || moved) {
    job.finished = moved;
    return s;
  }
  job.dst_flags = job.dst.get(IMGATTR_FORMATFLAGS);
  return ZERR_OK;
}

ZERR apply_source_flags(CopyJob& job) {
  if (job.options & IPL_COPY_SAME_FLAGS) {
    job.dst_flags = job.src_flags | (job.dst_flags & kStoredColourFlag);
    job.dst.set(IMGATTR_FORMATFLAGS, job.dst_flags);
  }
  return check_format(job.src_format, job.bits, job.samples);
}

ZERR plan_output_depth(CopyJob& job) {
  Plan& plan = job.plan;
  plan.out_bits = job.bits;
  plan.out_samples = job.samples;
  plan_palette_reduction(job);
  plan_gray_and_bitonal(job);
  if (ZERR s = plan_palette_expansion(job); s != ZERR_OK) return s;
  plan.convert = plan.to_gray || plan.to_palette || plan.out_bits != job.bits || plan.out_samples != job.samples;
  if (plan.to_gray && plan.dither == kDitherDynamic && (job.options & IPL_COPY_BITONAL)) {
    // The page stays gray here and is thresholded as a whole afterwards.
    plan.out_bits = 8;
  }
  if (job.samples == 3 && !plan.convert) plan.swap_order = colour_order_swaps(job);
  return ZERR_OK;
}

// The destination's depth, and the source's palette of a multi-bit page.
ZERR set_output_form(CopyJob& job) {
  if (ZERR rule = check_format(job.dst_format, job.plan.out_bits, job.plan.out_samples); rule != ZERR_OK) return rule;
  job.dst.set(IMGATTR_BITSPERSAMPLE, job.plan.out_bits);
  job.dst.set(IMGATTR_SAMPLESPERPIXEL, job.plan.out_samples);
  if (job.bits > 1) {
    ZERR s = 0;
    GetImageAttrString(job.source, IMGATTR_PALETTE, job.palette, sizeof job.palette, &s);
    if (s != ZERR_OK) return s;
  }
  return job.dst.status();
}

// An in-memory destination makes its own image; bitonal pages are kept
// run-length coded there.
ZERR prepare_memory_destination(CopyJob& job) {
  if (job.dst_id != kMemoryFilterId) return ZERR_OK;
  if (job.plan.out_bits == 1 && job.src_id != kPackedOrderFilterId && is_stored_dib(job.dst_format)) {
    job.dst_format = ZGCOMPREE;
    job.dst.set(IMGATTR_COMPFORMAT, job.dst_format);
  }
  return create_destination(job.destination);
}

// The palette of a multi-bit output: a gray ramp for gray and bitonal
// conversions, the global palette for dithered colour, else the source's.
ZERR write_output_palette(CopyJob& job) {
  const Plan& plan = job.plan;
  if (plan.out_bits > 1) {
    if (job.dst_id == kMemoryFilterId && (is_stored_dib(job.dst_format) || job.dst_format == ZGCOMPREE)) {
      job.dst_format = ZGCOMPPACKDIB;
      job.dst.set(IMGATTR_COMPFORMAT, job.dst_format);
    }
    uint8_t out_palette[1024];
    std::memcpy(out_palette, job.palette, sizeof out_palette);
    DWORD count = plan.from_palette ? 0 : job.src.get(IMGATTR_PALETTECOUNT);
    if (plan.convert && (job.options & (IPL_COPY_GRAY | IPL_COPY_BITONAL))) {
      for (unsigned i = 0; i < 256; ++i) {
        out_palette[i * 4] = out_palette[i * 4 + 1] = out_palette[i * 4 + 2] = static_cast<uint8_t>(i);
        out_palette[i * 4 + 3] = 0;
      }
      count = 256;
    } else if (plan.convert && job.samples == 3 && plan.out_samples == 1) {
      DWORD handle = 0;
      if (ZERR s = global_palette(&handle, out_palette); s != ZERR_OK) return s;
      // Only an in-memory destination keeps a palette handle; a file keeps
      // the colours themselves (below).
      job.dst.try_set(IMGATTR_HPALETTE, handle);
      count = 256;
    }
    job.dst.set(IMGATTR_PALETTECOUNT, count);
    ZERR s = 0;
    SetImageAttr(job.destination, IMGATTR_PALETTE, reinterpret_cast<LPARAM>(out_palette), &s);
    if (s != ZERR_OK) return s;
  }
  return job.attr_status();
}

// A multi-bit page made bitonal needs a method that makes bits.
ZERR check_bitonal_method(CopyJob& job) {
  if (job.plan.out_bits == 1 && job.bits > 1 && !(job.plan.dither & 0xF)) return ZERR_BAD_PARAM;
  return ZERR_OK;
}

}  // namespace imglib::copy
