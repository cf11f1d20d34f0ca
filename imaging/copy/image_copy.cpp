// IPLImageCopy and IPLImageMove: one image streamed line by line from a
// reader to a writer, converted on the way as the settings ask.

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "copy/copy_rules.h"
#include "copy/copy_status.h"
#include "copy/descriptor_attrs.h"
#include "copy/direct_transfer.h"
#include "copy/line_convert.h"
#include "copy/line_reader.h"
#include "copy/line_writer.h"
#include "copy/quantize.h"
#include "core/status.h"
#include "ipl/copy.h"
#include "ipl/formats.h"
#include "ipl/image.h"
#include "ipl/settings.h"
#include "stgfilter.h"
#include "zcl/exception.h"

namespace imglib::copy {
namespace {

constexpr DWORD kPackedOrderFilterId = 12;
constexpr DWORD kStoredColourFlag = 0x10000000;
constexpr DWORD kAttrOffers = 223;  // of an in-memory descriptor: the kinds its image can give

DWORD setting(HIPLSETTINGS settings, DWORD id, ZERR& status) {
  DWORD v = 0;
  if (status == ZERR_OK) status = IPLGet(settings, id, 0, &v, sizeof v);
  return v;
}

// What the line loop does to each line.
struct Plan {
  DWORD out_bits = 1, out_samples = 1;
  bool convert = false;
  bool quantize = false;
  bool swap_order = false;
  bool to_palette = false;  // colour to palette index by dither
  bool to_gray = false;
  bool dynamic_after = false;
  DWORD dither = 0, threshold = 128;
};

// Whether an in-memory source can give its image's lines, and then the
// image, asked for in the kind that suits the copy.
bool memory_source_image(Attrs& src, DWORD bits, DWORD samples, HIPLIMAGE& image) {
  const DWORD offers = src.get(kAttrOffers);
  if (src.status() != ZERR_OK) return true;
  DWORD kind = 0;
  if (offers & 0x4) {
    kind = 4;
  } else if (offers & 0x2) {
    kind = bits == 1 && samples == 1 ? 4 : 2;
  } else if (offers & 0x20) {
    kind = 4;
  } else {
    return false;
  }
  src.set(IMGATTR_MEMKIND, kind);
  image = static_cast<HIPLIMAGE>(src.get(IMGATTR_MEMIMAGE));
  return true;
}

// The results that every exit writes into the settings.
struct Results {
  HIPLSETTINGS settings;
  DWORD lines = 0;
  DWORD offset = 0;
  ~Results() {
    IPLSet(settings, IPLS_uLinesDecomped, 0, lines, sizeof(DWORD));
    IPLSet(settings, IPLS_dwCompDataOffset, 0, offset, sizeof(DWORD));
  }
};

ZERR copy_image(ImageDesc source, ImageDesc destination, HIPLSETTINGS settings, Results& results) {
  Attrs src(source), dst(destination);
  // 1-2: who the two are.
  const DWORD src_id = src.get(IMGATTR_FILTERID);
  const DWORD src_format = src.get(IMGATTR_COMPFORMAT);
  const DWORD src_flags = src.get(IMGATTR_FORMATFLAGS);
  const DWORD dst_id = dst.get(IMGATTR_FILTERID);
  DWORD dst_format = dst.get(IMGATTR_COMPFORMAT);
  DWORD dst_flags = dst.get(IMGATTR_FORMATFLAGS);
  const DWORD bits = src.get(IMGATTR_BITSPERSAMPLE);
  const DWORD samples = src.get(IMGATTR_SAMPLESPERPIXEL);
  if (src.status() != ZERR_OK) return src.status();
  if (dst.status() != ZERR_OK) return dst.status();
  if (bits == 8 && samples == 3 && (src_flags & kStoredColourFlag)) {
    dst_flags |= kStoredColourFlag;
    dst.set(IMGATTR_FORMATFLAGS, dst_flags);
  }
  // 3
  ZERR st = ZERR_OK;
  const DWORD options = setting(settings, IPLS_dwCopyOptions, st);
  const DWORD pal_device = setting(settings, IPLS_bPalDevice, st);
  const DWORD quant2 = setting(settings, IPLS_bQuant2Pass, st);
  Plan plan;
  plan.dither = setting(settings, IPLS_dwBitonalDither, st);
  plan.threshold = setting(settings, IPLS_uBitonalThreshold, st);
  const DWORD colour_dither = setting(settings, IPLS_dwColorDither, st);
  if (st != ZERR_OK) return st;
  // 4: the hand-over value travels with the image; failures do not matter.
  if (DWORD v = 0; src.try_get(IMGATTR_HANDOVER, v)) {
    dst.try_set(IMGATTR_HANDOVER, v);
    src.try_set(IMGATTR_HANDOVER, 0);
  }
  // 5: the destination format.
  if (options & IPL_COPY_SAME_FORMAT) {
    dst_format = src_format;
    dst_flags = src_flags;
    dst.set(IMGATTR_COMPFORMAT, dst_format);
    dst.set(IMGATTR_FORMATFLAGS, dst_flags);
  } else if (!(options & IPL_COPY_BITONAL)) {
    if (ZERR rule = check_format(dst_format, bits, samples); rule != ZERR_OK) {
      DWORD fallback = 0;
      if (!dst.try_get(IMGATTR_ALTCOMPFORMAT, fallback)) return rule;
      dst_format = fallback;
      dst.set(IMGATTR_COMPFORMAT, dst_format);
    }
  }
  // 6
  const DWORD width = src.get(IMGATTR_WIDTH);
  const DWORD height = src.get(IMGATTR_HEIGHT);
  for (DWORD id : {IMGATTR_WIDTH, IMGATTR_HEIGHT, IMGATTR_XRES, IMGATTR_YRES}) dst.set(id, src.get(id));
  {
    std::array<char, 257> text{};
    ZERR s = 0;
    GetImageAttrString(source, IMGATTR_DESCRIPTION, text.data(), 256, &s);
    if (s == ZERR_OK || s == ZERR_BUFFER_SMALL) {
      text[256] = 0;
      dst.try_set(IMGATTR_DESCRIPTION, static_cast<DWORD>(0));
      ZERR t = 0;
      SetImageAttr(destination, IMGATTR_DESCRIPTION, reinterpret_cast<LPARAM>(text.data()), &t);
    }
  }
  dst.set(225, src.get(225));
  if (src.status() != ZERR_OK) return src.status();
  if (dst.status() != ZERR_OK) return dst.status();
  // 7: the width, and the move without decoding when it stays.
  const WidthDecision wd = width_rule(width, options, dst_flags);
  if (wd.stays) {
    bool moved = false;
    if (ZERR s = direct_transfer(source, destination, options, &moved); s != ZERR_OK || moved) return s;
    dst_flags = dst.get(IMGATTR_FORMATFLAGS);
  } else {
    dst.set(IMGATTR_WIDTH, wd.width);
    if (DWORD q = 0; src.try_get(IMGATTR_QUALITY, q)) dst.try_set(IMGATTR_QUALITY, q);
  }
  // 8
  if (options & IPL_COPY_SAME_FLAGS) {
    dst_flags = src_flags | (dst_flags & kStoredColourFlag);
    dst.set(IMGATTR_FORMATFLAGS, dst_flags);
  }
  // 9
  if (ZERR rule = check_format(src_format, bits, samples); rule != ZERR_OK) return rule;
  // 10: the output depth.
  plan.out_bits = bits;
  plan.out_samples = samples;
  if (samples == 3 && ((options & IPL_COPY_PAL_ALWAYS) ||
                       ((options & IPL_COPY_PAL_DEVICE) && pal_device &&
                        (dst_format == ZGCOMPRAW || dst_format == ZGCOMPPACKDIB)))) {
    if (quant2) {
      plan.quantize = true;
    } else {
      plan.to_palette = true;
      plan.out_bits = 8;
      plan.out_samples = 1;
    }
  }
  if ((options & IPL_COPY_GRAY) && bits > 1) {
    plan.to_gray = true;
    plan.to_palette = false;
    plan.out_bits = 8;
    plan.out_samples = 1;
  }
  if ((options & IPL_COPY_BITONAL) && bits > 1) {
    if (plan.dither != kDitherDynamic) {
      plan.to_gray = true;
      plan.to_palette = false;
      plan.out_bits = 1;
      plan.out_samples = 1;
    }
    plan.dynamic_after = (plan.dither & kDitherDynamic) != 0;
  }
  plan.convert = plan.to_gray || plan.to_palette || plan.out_bits != bits || plan.out_samples != samples;
  if (plan.to_gray && plan.dither == kDitherDynamic && (options & IPL_COPY_BITONAL)) {
    // The page stays gray here and is thresholded as a whole afterwards.
    plan.out_bits = 8;
  }
  if (samples == 3 && !plan.convert) {
    const bool src_packed = (src_id == kMemoryFilterId && (src.get(kAttrOffers) & 0x2)) || src_id == kPackedOrderFilterId;
    const bool dst_packed = dst_id == kPackedOrderFilterId ||
                            (dst_id == kMemoryFilterId && (dst_format == ZGCOMPRAW || dst_format == ZGCOMPPACKDIB));
    plan.swap_order = plan.quantize ? src_id == kPackedOrderFilterId : src_packed != dst_packed;
  }
  // 11
  if (ZERR rule = check_format(dst_format, plan.out_bits, plan.out_samples); rule != ZERR_OK) return rule;
  dst.set(IMGATTR_BITSPERSAMPLE, plan.out_bits);
  dst.set(IMGATTR_SAMPLESPERPIXEL, plan.out_samples);
  uint8_t palette[1024] = {};
  if (bits > 1) {
    ZERR s = 0;
    GetImageAttrString(source, IMGATTR_PALETTE, palette, sizeof palette, &s);
    if (s != ZERR_OK) return s;
  }
  if (dst.status() != ZERR_OK) return dst.status();
  // 12: an in-memory destination makes its own image.
  if (dst_id == kMemoryFilterId) {
    if (plan.out_bits == 1 && src_id != kPackedOrderFilterId &&
        (dst_format == ZGCOMPRAW || dst_format == ZGCOMPPACKDIB)) {
      dst_format = ZGCOMPREE;
      dst.set(IMGATTR_COMPFORMAT, dst_format);
    }
    if (ZERR s = create_destination(destination); s != ZERR_OK) return s;
  }
  // 13: the palette of a multi-bit output.
  if (plan.out_bits > 1) {
    if (dst_id == kMemoryFilterId &&
        (dst_format == ZGCOMPRAW || dst_format == ZGCOMPPACKDIB || dst_format == ZGCOMPREE)) {
      dst_format = ZGCOMPPACKDIB;
      dst.set(IMGATTR_COMPFORMAT, dst_format);
    }
    uint8_t out_palette[1024];
    std::memcpy(out_palette, palette, sizeof out_palette);
    DWORD count = src.get(IMGATTR_PALETTECOUNT);
    if (plan.convert && (options & (IPL_COPY_GRAY | IPL_COPY_BITONAL))) {
      for (unsigned i = 0; i < 256; ++i) {
        out_palette[i * 4] = out_palette[i * 4 + 1] = out_palette[i * 4 + 2] = static_cast<uint8_t>(i);
        out_palette[i * 4 + 3] = 0;
      }
      count = 256;
    } else if (plan.convert && samples == 3 && plan.out_samples == 1) {
      DWORD handle = 0;
      if (ZERR s = global_palette(&handle, out_palette); s != ZERR_OK) return s;
      dst.set(IMGATTR_HPALETTE, handle);
      count = 256;
    }
    dst.set(IMGATTR_PALETTECOUNT, count);
    ZERR s = 0;
    SetImageAttr(destination, IMGATTR_PALETTE, reinterpret_cast<LPARAM>(out_palette), &s);
    if (s != ZERR_OK) return s;
  }
  if (src.status() != ZERR_OK) return src.status();
  if (dst.status() != ZERR_OK) return dst.status();
  if (plan.out_bits == 1 && bits > 1 && !(plan.dither & 0xF)) return ZERR_BAD_PARAM;

  // 14-18: reader, writer, buffers.
  SourceLayout sl;
  sl.format = src_format;
  sl.flags = src_flags;
  sl.width = width;
  sl.height = height;
  sl.bits = bits;
  sl.samples = samples;
  sl.pitch = src.get(IMGATTR_PITCH);
  sl.strip_lines = src.get(IMGATTR_STRIPLINES);
  sl.k_factor = src.get(IMGATTR_KFACTOR);
  if (sl.pitch == 0) sl.pitch = sl.row_bytes();
  DestLayout dl;
  dl.format = dst_format;
  dl.flags = dst_flags;
  dl.width = dst.get(IMGATTR_WIDTH);
  dl.height = height;
  dl.bits = plan.out_bits;
  dl.samples = plan.out_samples;
  dl.k_factor = dst.get(IMGATTR_KFACTOR);
  if (DWORD q = 0; dst.try_get(IMGATTR_QUALITY, q)) dl.quality = q & 0xFFFF;
  const DWORD dst_row = static_cast<DWORD>((uint64_t{dl.width} * dl.bits * dl.samples + 7) / 8);
  dl.pitch = dst_format == ZGCOMPPACKDIB ? (dst_row + 3) & ~3u : dst_row;
  if (src.status() != ZERR_OK) return src.status();
  if (dst.status() != ZERR_OK) return dst.status();

  LONG a = 0, b = 0;
  if (dst_format == ZGCOMPRAW || dst_format == ZGCOMPPACKDIB) {
    dst.try_set(IMGATTR_PITCH, dl.pitch);
    ImageDataSeek(destination, &a, &b, TRUE, dl.pitch);
  } else {
    ImageDataSeek(destination, &a, &b, FALSE, 0);
  }
  std::unique_ptr<LineWriter> writer;
  // An in-memory destination has its image filled directly, unless the lines
  // come in the packed-bitmap sample order, which the filter's store keeps.
  const bool fill_image = dst_id == kMemoryFilterId && src_id != kPackedOrderFilterId && is_uncoded(dst_format);
  if (ZERR s = fill_image ? make_image_writer(destination, dl, writer) : make_writer(destination, dl, writer);
      s != ZERR_OK) {
    return s;
  }
  std::unique_ptr<LineReader> reader;
  if (HIPLIMAGE image = 0; src_id == kMemoryFilterId && memory_source_image(src, bits, samples, image)) {
    if (src.status() != ZERR_OK) return src.status();
    if (image == 0) return ZERR_NULL;
    if (ZERR s = make_image_reader(image, sl, reader); s != ZERR_OK) return s;
  } else {
    if (src.status() != ZERR_OK) return src.status();
    a = b = 0;
    if (src_format == ZGCOMPRAW || src_format == ZGCOMPPACKDIB) {
      ImageDataSeek(source, &a, &b, TRUE, sl.pitch);
    } else {
      ImageDataSeek(source, &a, &b, FALSE, 0);
    }
    if (ZERR s = make_reader(source, sl, reader); s != ZERR_OK) return s;
  }

  // Lines in the reader's form are at most the larger of both rows (stored
  // source lines come at their pitch); widened bitonal lines gain white
  // columns.
  const size_t room = std::max<size_t>({sl.row_bytes(), sl.pitch, dst_row, size_t{width} * 3}) + 8;
  std::vector<uint8_t> line(room), gray(plan.convert ? room : 0), out(room);

  // 19: the line loop.
  ZERR broken = ZERR_OK;
  DWORD good_lines = 0;
  for (DWORD y = 0; y < height; ++y) {
    std::span<uint8_t> cur(line);
    if (broken == ZERR_OK) {
      const ZERR r = reader->read(cur);
      if (r == ZERR_BAD_DATA) {
        broken = r;
        good_lines = y;
      } else if (r != ZERR_OK) {
        results.offset = reader->data_offset();
        results.lines = y;
        return r;
      }
    }
    if (broken != ZERR_OK) std::fill(line.begin(), line.end(), 0);  // white in every form but gray
    if (broken != ZERR_OK && bits > 1) std::fill(line.begin(), line.end(), 0xFF);
    if (plan.convert) {
      const uint8_t* gray_src = line.data();
      if (plan.to_palette) {
        colour_to_index(line.data(), out.data(), width, y);
        cur = std::span(out);
      } else {
        if (samples == 3) {
          gray_from_colour(line.data(), gray.data(), width);
          gray_src = gray.data();
        } else if (bits == 8 && src.get(IMGATTR_PALETTECOUNT) != 0) {
          gray_from_palette(line.data(), gray.data(), width, palette);
          gray_src = gray.data();
        }
        if (plan.out_bits == 1) {
          std::fill(out.begin(), out.end(), 0);
          if (ZERR s = gray_to_bits(gray_src, out.data(), width, y, plan.dither, plan.threshold); s != ZERR_OK) {
            return s;
          }
          cur = std::span(out);
        } else if (gray_src != line.data()) {
          cur = std::span(gray);
        }
      }
    } else if (plan.swap_order) {
      IPLColorLineToRGB(line.data(), line.data(), width);
    }
    if (plan.out_bits == 1 && dl.width > width) {
      // Added columns are white: clear the bits past the source width.
      const DWORD full = width / 8;
      if (width % 8) cur[full] &= static_cast<uint8_t>(0xFF00 >> (width % 8));
      std::fill(cur.begin() + full + (width % 8 ? 1 : 0), cur.end(), 0);
    }
    if (ZERR s = writer->write(cur, y + 1 == height); s != ZERR_OK) {
      results.offset = reader->data_offset();
      results.lines = broken != ZERR_OK ? good_lines : y;
      return s;
    }
  }
  results.offset = reader->data_offset();
  results.lines = broken != ZERR_OK ? good_lines : height;
  writer.reset();

  // The passes after the loop.
  if (plan.quantize) {
    if (dst_id != kMemoryFilterId) return ZERR_BAD_HANDLE;
    if (ZERR s = quantize_memory_destination(destination, colour_dither != 0); s != ZERR_OK) return s;
  }
  if (plan.dynamic_after && (options & IPL_COPY_BITONAL)) {
    if (ZERR s = threshold_page(destination, settings); s != ZERR_OK) return s;
  }
  return broken;
}

}  // namespace
}  // namespace imglib::copy

using namespace imglib::copy;

ZEXPORT ZERR WINAPI IPLImageCopy(ImageDesc source, ImageDesc destination, HIPLSETTINGS settings) {
  return zcl::guarded("iplcopy", 2379, [&]() -> ZERR {
    Results results{settings};
    return copy_image(source, destination, settings, results);
  });
}

ZEXPORT ZERR WINAPI IPLImageMove(ImageDesc source, ImageDesc destination, HIPLSETTINGS settings) {
  return zcl::guarded("iplcopy", 2379, [&]() -> ZERR {
    Attrs src(source), dst(destination);
    const DWORD si = src.get(IMGATTR_FILTERID), di = dst.get(IMGATTR_FILTERID);
    const DWORD sfmt = src.get(IMGATTR_COMPFORMAT), dfmt = dst.get(IMGATTR_COMPFORMAT);
    const DWORD sf = src.get(IMGATTR_FORMATFLAGS), df = dst.get(IMGATTR_FORMATFLAGS);
    const DWORD width = src.get(IMGATTR_WIDTH);
    if (src.status() != ZERR_OK) return src.status();
    if (dst.status() != ZERR_OK) return dst.status();
    DWORD sq = 0, dq = 0;
    const bool raises = src.try_get(IMGATTR_QUALITY, sq) && dst.try_get(IMGATTR_QUALITY, dq) &&
                        (sq & 0xFFFF) > (dq & 0xFFFF);
    const bool hand_over = si == kMemoryFilterId && di == kMemoryFilterId && sfmt == dfmt && sf == df && !raises;
    DWORD options = 0;
    if (ZERR s = IPLGet(settings, IPLS_dwCopyOptions, 0, &options, sizeof options); s != ZERR_OK) return s;
    const bool stays = width_rule(width, options, df).stays;
    const ZERR s = stays && hand_over ? MoveImageDesc(source, destination) : IPLImageCopy(source, destination, settings);
    if (s != ZERR_OK) return s;
    CloseImage(source);
    return ZERR_OK;
  });
}
