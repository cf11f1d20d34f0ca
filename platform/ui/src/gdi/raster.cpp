// Raster operations on rows of pixel bytes.

#include "raster.h"
#include "bit_copy.h"
#include "index_expand.h"
#include "win/ui/window.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace zwin::ui {

namespace {

// Bit p x 4 + s x 2 + d of rop is the result for that combination of pattern, source and
// destination bits. Each line adds the positions where its combination occurs, so all 64 bits are
// worked out independently and bytes and words give the same answer. For 0xCC the set bits are 2,
// 3, 6 and 7, exactly those with s = 1, so the result is the source.
inline uint64_t eval_rop(uint8_t rop, uint64_t p, uint64_t s, uint64_t d) {
  uint64_t r = 0;
  if (rop & 0x01) r |= ~p & ~s & ~d;
  if (rop & 0x02) r |= ~p & ~s & d;
  if (rop & 0x04) r |= ~p & s & ~d;
  if (rop & 0x08) r |= ~p & s & d;
  if (rop & 0x10) r |= p & ~s & ~d;
  if (rop & 0x20) r |= p & ~s & d;
  if (rop & 0x40) r |= p & s & ~d;
  if (rop & 0x80) r |= p & s & d;
  return r;
}

// Row buffers reused by each thread.
struct Buffers {
  std::vector<uint8_t> pattern;
  std::vector<uint8_t> mask;
  std::vector<uint8_t> source;
  std::vector<uint8_t> zero;
};

// The four buffers grow together and never shrink. A call with a larger size may move them, so
// pointers from an earlier call on the same thread must not be kept across it. The zero row must
// never be written to: general_row reads it in place of an absent pattern or source.
Buffers& buffers(size_t size) {
  thread_local Buffers b;
  if (b.pattern.size() < size) {
    b.pattern.resize(size);
    b.mask.resize(size);
    b.source.resize(size);
    b.zero.assign(size, 0);
  }
  return b;
}

// The remainder of a negative number is negative in C++, so 8 is added and the remainder taken
// again. For -3 this gives -3, then 5, then 5.
int mod8(int v) { return ((v % 8) + 8) % 8; }

// Fills the pattern bytes (and the mask, when the pattern is transparent)
// for the pixels [x0, x1) of row y.
void pattern_row(const Paint& paint, int bpp, int y, int x0, int x1, uint8_t* out, uint8_t* mask) {
  if (paint.solid) {
    for (int x = x0; x < x1; ++x) write_pixel(out, bpp, x, paint.pixel);
    return;
  }
  int py = mod8(y - paint.org_y);
  const auto& row = paint.pixels[static_cast<size_t>(py)];
  uint8_t drawn = paint.drawn[static_cast<size_t>(py)];
  for (int x = x0; x < x1; ++x) {
    int px = mod8(x - paint.org_x);
    write_pixel(out, bpp, x, row[static_cast<size_t>(px)]);
    // 0xFFFFFF sets every bit of a pixel at all three depths, so the mask can be applied byte by
    // byte whatever the depth.
    if (mask != nullptr) write_pixel(mask, bpp, x, (drawn >> (7 - px)) & 1 ? 0xFFFFFFu : 0u);
  }
}

// A patterned brush copied on 24-bit rows (hatched fills): each of the
// eight pattern columns is written every eighth pixel, only where the
// pattern draws.
void pattern_copy_24(Surface& s, int y, int x0, int x1, const Paint& pattern) {
  uint8_t* d = s.row(y);
  const size_t py = static_cast<size_t>(mod8(y - pattern.org_y));
  const unsigned drawn = pattern.transparent ? pattern.drawn[py] : 0xFFu;
  // Only the columns the pattern draws: bit 7 - px of `drawn`.
  for (unsigned left = drawn; left != 0; left &= left - 1) {
    // The loop clears the lowest set bit each round, and ctz finds that bit. Bit 0 is the
    // rightmost column, hence 7 minus its number.
    const int px = 7 - __builtin_ctz(left);
    const uint32_t c = pattern.pixels[py][static_cast<size_t>(px)];
    const auto c0 = static_cast<uint8_t>(c), c1 = static_cast<uint8_t>(c >> 8), c2 = static_cast<uint8_t>(c >> 16);
    // Starts at the first x from x0 on that falls on this pattern column. With x0 = 10, org_x = 0
    // and px = 1, (1 - 10) & 7 is 7, so x starts at 17, and 17 & 7 is 1.
    for (int x = x0 + ((px + pattern.org_x - x0) & 7); x < x1; x += 8) {
      uint8_t* q = d + static_cast<size_t>(x) * 3;
      q[0] = c0;
      q[1] = c1;
      q[2] = c2;
    }
  }
}

// A one-pixel-wide column of one colour on 24-bit rows (vertical lines).
void put_column_24(Surface& s, int x, int y0, int y1, uint32_t pixel) {
  const auto c0 = static_cast<uint8_t>(pixel), c1 = static_cast<uint8_t>(pixel >> 8),
             c2 = static_cast<uint8_t>(pixel >> 16);
  for (int y = y0; y < y1; ++y) {
    uint8_t* q = s.row(y) + static_cast<size_t>(x) * 3;
    q[0] = c0;
    q[1] = c1;
    q[2] = c2;
  }
}

}  // namespace

// At 1 bit the leftmost pixel is the highest bit of its byte, and the byte's other seven pixels
// are kept. Any depth other than 1 and 8 is written as three bytes, lowest byte first.
void write_pixel(uint8_t* row, int bpp, int x, uint32_t pixel) {
  switch (bpp) {
    case 1: {
      uint8_t bit = static_cast<uint8_t>(0x80u >> (x & 7));
      if (pixel & 1u) {
        row[x >> 3] |= bit;
      } else {
        row[x >> 3] &= static_cast<uint8_t>(~bit);
      }
      break;
    }
    case 8:
      row[x] = static_cast<uint8_t>(pixel);
      break;
    default: {
      uint8_t* p = row + static_cast<size_t>(x) * 3;
      p[0] = static_cast<uint8_t>(pixel);
      p[1] = static_cast<uint8_t>(pixel >> 8);
      p[2] = static_cast<uint8_t>(pixel >> 16);
      break;
    }
  }
}

Paint solid_paint(const Surface& s, COLORREF colour) {
  Paint p;
  p.null = false;
  p.solid = true;
  p.pixel = s.pixel_for(colour);
  return p;
}

// Bit p x 2 + d of rop2 - 1 is the result for a pen bit p and a destination bit d. Each result is
// copied to both values of the source bit, so the operation ignores the source. R2_COPYPEN is 13,
// so the table is 12 with bits 2 and 3 set, which become bits 4 to 7, or 0xF0. A value out of
// range is taken as R2_COPYPEN.
uint8_t rop3_of_rop2(int rop2) {
  if (rop2 < R2_BLACK || rop2 > R2_WHITE) rop2 = R2_COPYPEN;
  unsigned table = static_cast<unsigned>(rop2 - 1);
  uint8_t rop = 0;
  for (int p = 0; p < 2; ++p) {
    for (int s = 0; s < 2; ++s) {
      for (int d = 0; d < 2; ++d) {
        if ((table >> (p * 2 + d)) & 1u) rop |= static_cast<uint8_t>(1u << (p * 4 + s * 2 + d));
      }
    }
  }
  return rop;
}

// An operation depends on an operand if the half of its table where that operand is 1 differs from
// the half where it is 0. For the source those halves lie two bits apart, for the pattern four and
// for the destination one. With 0xF0, both halves of the source test give 0x30, so the source is
// not used.
bool rop_uses_source(uint8_t rop) { return ((rop >> 2) & 0x33) != (rop & 0x33); }
bool rop_uses_pattern(uint8_t rop) { return ((rop >> 4) & 0x0F) != (rop & 0x0F); }
bool rop_uses_dest(uint8_t rop) { return ((rop >> 1) & 0x55) != (rop & 0x55); }

namespace {

// The bytes of a row that pixels [x0, x1) touch, with the masks of the edge
// bytes of a bitonal row.
struct RowSpan {
  // The byte range is half open. The masks have a 1 for each bit that belongs to the span, and
  // stay 0xFF at 8 and 24 bits, where pixels fill whole bytes.
  size_t b0 = 0, b1 = 0;
  uint8_t first_mask = 0xFF, last_mask = 0xFF;
};

// Needs x1 > x0, which apply_row checks first. On a 1-bit row, pixels 3 to 12 (x1 = 13) give bytes
// 0 and 1 with masks 0x1F and 0xF8.
RowSpan span_of(int bpp, int x0, int x1) {
  RowSpan r;
  if (bpp == 24) {
    r.b0 = static_cast<size_t>(x0) * 3;
    r.b1 = static_cast<size_t>(x1) * 3;
  } else if (bpp == 8) {
    r.b0 = static_cast<size_t>(x0);
    r.b1 = static_cast<size_t>(x1);
  } else {
    r.b0 = static_cast<size_t>(x0) >> 3;
    r.b1 = (static_cast<size_t>(x1) + 7) >> 3;
    r.first_mask = static_cast<uint8_t>(0xFFu >> (x0 & 7));
    r.last_mask = (x1 & 7) ? static_cast<uint8_t>(0xFFu << (8 - (x1 & 7))) : 0xFF;
    // A span within one byte is bounded on both sides by that byte, so both masks become their
    // intersection. Pixels 2 to 4 give 0x3F & 0xF8 = 0x38.
    if (r.b1 - r.b0 == 1) r.first_mask = r.last_mask = static_cast<uint8_t>(r.first_mask & r.last_mask);
  }
  return r;
}

// A copy of bits or a fill of every bit (BLACKNESS, WHITENESS) on whole
// bytes: the edge bytes keep the pixels outside the span.
void copy_or_fill_bytes(uint8_t* d, const RowSpan& r, const uint8_t* source, bool bit_copy, uint8_t rop) {
  const auto fill = static_cast<uint8_t>(rop == 0xFF ? 0xFF : 0x00);
  const size_t last = r.b1 - 1;
  const auto at = [&](size_t i) { return bit_copy ? source[i] : fill; };
  d[r.b0] = static_cast<uint8_t>((at(r.b0) & r.first_mask) | (d[r.b0] & ~r.first_mask));
  // With a single byte the work is done. Going on would make the length last - b0 - 1 wrap round
  // to a huge value.
  if (last <= r.b0) return;
  if (bit_copy) {
    std::memcpy(d + r.b0 + 1, source + r.b0 + 1, last - r.b0 - 1);
  } else {
    std::memset(d + r.b0 + 1, fill, last - r.b0 - 1);
  }
  d[last] = static_cast<uint8_t>((at(last) & r.last_mask) | (d[last] & ~r.last_mask));
}

void fill_solid(uint8_t* d, const RowSpan& r, int bpp, uint32_t pixel) {
  if (bpp == 8) {
    std::memset(d + r.b0, static_cast<int>(pixel), r.b1 - r.b0);
    return;
  }
  uint8_t c0 = static_cast<uint8_t>(pixel), c1 = static_cast<uint8_t>(pixel >> 8), c2 = static_cast<uint8_t>(pixel >> 16);
  // Steps by whole pixels. span_of multiplies both ends by 3 at 24 bits, so the last step ends
  // exactly at b1.
  for (size_t i = r.b0; i < r.b1; i += 3) {
    d[i] = c0;
    d[i + 1] = c1;
    d[i + 2] = c2;
  }
}

// The common operations on 8- and 24-bit rows with no mask: a source copy,
// a solid or a patterned brush copied. False for any other.
bool deep_row_road(uint8_t* d, const RowSpan& r, int bpp, int y, int x0, int x1, const uint8_t* source,
                   const Paint* pattern, uint8_t rop, bool use_s, bool use_p) {
  if (rop == 0xCC && use_s) {
    std::memcpy(d + r.b0, source + r.b0, r.b1 - r.b0);
    return true;
  }
  // Only a brush copy is left at this point. Returning false sends the row on to general_row.
  if (rop != 0xF0 || !use_p) return false;
  if (pattern->solid) {
    fill_solid(d, r, bpp, pattern->pixel);
  } else {
    // A pattern copied as it is goes straight into the row.
    pattern_row(*pattern, bpp, y, x0, x1, d, nullptr);
  }
  return true;
}

// Any raster operation, byte by byte (whole words where nothing is masked),
// with the pattern's transparent pixels left alone.
void general_row(Surface& s, int y, int x0, int x1, const RowSpan& r, const uint8_t* source, const Paint* pattern,
                 uint8_t rop, bool use_s, bool use_p, bool masked) {
  const int bpp = s.bpp();
  uint8_t* d = s.row(y);
  Buffers& buf = buffers(s.row_bytes() + 8);
  const uint8_t* p = buf.zero.data();
  // An operand that is absent reads as zero bytes, so the operation is still evaluated, as if that
  // operand were black.
  const uint8_t* src = use_s ? source : buf.zero.data();
  uint8_t* mask = nullptr;
  if (use_p) {
    if (masked) {
      mask = buf.mask.data();
      std::memset(mask + r.b0, 0, r.b1 - r.b0);
    }
    pattern_row(*pattern, bpp, y, x0, x1, buf.pattern.data(), mask);
    p = buf.pattern.data();
  }
  for (size_t i = r.b0; i < r.b1; ++i) {
    // m collects the bits of this byte that may change: the edges of the span, then the pixels the
    // pattern draws.
    uint8_t m = 0xFF;
    if (i == r.b0) m &= r.first_mask;
    if (i + 1 == r.b1) m &= r.last_mask;
    if (mask != nullptr) m &= mask[i];
    if (m == 0) continue;
    // Words are used only strictly between the edge bytes, because they are stored without a mask.
    // For bytes 0 to 19, byte 0 goes alone, words start at 1 and 9, and bytes 17 to 19 go singly.
    if (m == 0xFF && mask == nullptr && i + 8 < r.b1 && i > r.b0) {
      uint64_t pw, sw, dw;
      std::memcpy(&pw, p + i, 8);
      std::memcpy(&sw, src + i, 8);
      std::memcpy(&dw, d + i, 8);
      dw = eval_rop(rop, pw, sw, dw);
      std::memcpy(d + i, &dw, 8);
      // The loop's own increment adds the eighth byte.
      i += 7;
      continue;
    }
    uint8_t v = static_cast<uint8_t>(eval_rop(rop, p[i], src[i], d[i]));
    d[i] = static_cast<uint8_t>((v & m) | (d[i] & ~m));
  }
}

}  // namespace

// Combines one row of the surface with the source and pattern, trying the cheaper roads first and
// ending in general_row, which handles every case. Nothing is clipped here, so the caller must
// keep [x0, x1) and y within the surface. The source row has the surface's depth and is indexed by
// destination x, not from x0.
void apply_row(Surface& s, int y, int x0, int x1, const uint8_t* source, const Paint* pattern, uint8_t rop) {
  if (x1 <= x0) return;
  const int bpp = s.bpp();
  const RowSpan span = span_of(bpp, x0, x1);
  const bool use_p = rop_uses_pattern(rop) && pattern != nullptr && !pattern->null;
  const bool use_s = rop_uses_source(rop) && source != nullptr;
  const bool masked = use_p && pattern->transparent;

  const bool bit_copy = bpp == 1 && rop == 0xCC && use_s;
  // The two constant operations need no operand at any depth. A transparent pattern rules this
  // road out, because its undrawn pixels must keep the destination.
  if (!masked && (bit_copy || rop == 0x00 || rop == 0xFF)) {
    copy_or_fill_bytes(s.row(y), span, source, bit_copy, rop);
    return;
  }
  // A patterned brush copied on 24-bit rows (hatched fills): each of the
  // eight pattern columns is written every eighth pixel, only where the
  // pattern draws.
  if (rop == 0xF0 && use_p && !pattern->solid && bpp == 24) {
    pattern_copy_24(s, y, x0, x1, *pattern);
    return;
  }
  if (!masked && bpp != 1 && deep_row_road(s.row(y), span, bpp, y, x0, x1, source, pattern, rop, use_s, use_p)) {
    return;
  }
  general_row(s, y, x0, x1, span, source, pattern, rop, use_s, use_p, masked);
}

void apply_rect(Surface& s, const Region& clip, const RECT& area, RowSource* source, const Paint* pattern,
                uint8_t rop) {
  // Every write below stays within the surface because each clip rectangle is cut to these bounds.
  RECT bounds = rect_intersect(area, RECT{0, 0, s.width(), s.height()});
  if (rect_empty(bounds)) return;
  Buffers& buf = buffers(s.row_bytes() + 8);
  std::vector<uint8_t> src_row;
  // A plain copy of whole bytes from memory apart from the surface goes
  // straight into its rows.
  const bool direct = source != nullptr && rop == 0xCC && s.bpp() != 1 && !source->reads(s);
  // As long as a full surface row, since a source writes each pixel at its destination x.
  if (source != nullptr && !direct) src_row.resize(s.row_bytes() + 8);
  const bool solid = source == nullptr && solid_copy_24(s, pattern, rop);
  const bool hatch = source == nullptr && rop == 0xF0 && s.bpp() == 24 && pattern != nullptr && !pattern->null &&
                     !pattern->solid;
  for (const RECT& c : clip.rects()) {
    RECT r = rect_intersect(c, bounds);
    if (rect_empty(r)) continue;
    if (solid && r.right - r.left == 1) {
      put_column_24(s, r.left, r.top, r.bottom, pattern->pixel);
      continue;
    }
    for (int y = r.top; y < r.bottom; ++y) {
      if (solid) {
        put_solid_24(s, y, r.left, r.right, pattern->pixel);
        continue;
      }
      if (hatch) {
        pattern_copy_24(s, y, r.left, r.right, *pattern);
        continue;
      }
      if (direct) {
        source->row(y, r.left, r.right, s.row(y));
        continue;
      }
      if (source != nullptr) source->row(y, r.left, r.right, src_row.data());
      apply_row(s, y, r.left, r.right, source ? src_row.data() : nullptr, pattern, rop);
    }
  }
  (void)buf;
  s.touch();
}

void fill_rect(Surface& s, const Region& clip, const RECT& area, const Paint& paint, uint8_t rop) {
  // A null brush draws nothing where the operation needs a pattern. An operation that ignores it,
  // such as 0x55, which inverts the destination, still goes ahead.
  if (paint.null && rop_uses_pattern(rop)) return;
  apply_rect(s, clip, area, nullptr, &paint, rop);
}

void fill_span_clipped(Surface& s, const Region& clip, int y, int x0, int x1, const Paint& paint, uint8_t rop) {
  if (x1 <= x0 || y < 0 || y >= s.height()) return;
  const bool solid = solid_copy_24(s, &paint, rop);
  for (const RECT& c : clip.rects()) {
    // Leaving the loop here relies on the region listing its rectangles in ascending order of top.
    if (c.top > y) break;
    if (c.bottom <= y) continue;
    int a = std::max<int>(x0, c.left), b = std::min<int>(x1, c.right);
    if (a >= b) continue;
    if (solid) {
      put_solid_24(s, y, a, b, paint.pixel);
    } else {
      apply_row(s, y, a, b, nullptr, &paint, rop);
    }
  }
}

// Turns a packed 0x00RRGGBB colour into a pixel value of the destination. At 24 bits the two are
// the same. With mono_by_background set, pixels equal to the background become 1 and all others 0.
uint32_t ToDest::operator()(uint32_t rgb) const {
  if (dst->bpp() == 24) return rgb;
  if (mono_by_background) return rgb == background ? 1u : 0u;
  return dst->pixel_for(colorref(rgb));
}

namespace {

// Reads the packed colour of a source pixel.
inline uint32_t source_rgb(const SourceImage& src, const uint8_t* row, int x) {
  switch (src.bpp) {
    case 1:
      // Palette sources are looked up in rgb, with the leftmost pixel of a 1-bit row in the high
      // bit.
      return src.rgb[(row[x >> 3] >> (7 - (x & 7))) & 1u];
    case 8:
      return src.rgb[row[x]];
    default: {
      const uint8_t* p = row + static_cast<size_t>(x) * 3;
      return (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
    }
  }
}

// Maps destination positions to source ranges [start, end): position i
// starts at floor(i x src_len / dst_len), stepped without division. Both
// lengths are positive (stretch() leaves empty rectangles alone).
void build_map(int dst_len, int src_start, int src_len, bool mirror, std::vector<int>& start, std::vector<int>& end) {
  start.resize(static_cast<size_t>(dst_len));
  end.resize(static_cast<size_t>(dst_len));
  // rest gathers the fractions, and b moves one further whenever they fill a whole step. Shrinking
  // 10 to 4 has whole = 2 and part = 2, and gives [0,2), [2,5), [5,7) and [7,10).
  const int whole = src_len / dst_len, part = src_len % dst_len;
  int a = 0, rest = 0;  // a = floor(i x src_len / dst_len), rest its remainder
  for (int i = 0; i < dst_len; ++i) {
    int b = a + whole;
    rest += part;
    if (rest >= dst_len) {
      rest -= dst_len;
      ++b;
    }
    // When enlarging, a step may advance by nothing, so the range is widened to one pixel.
    // Stretching 2 to 4 gives [0,1) twice, then [1,2) twice.
    int s0 = a, s1 = b > a ? b : a + 1;
    a = b;
    // Reflects the range within the source length and keeps it half open. In a length of 10, [0,2)
    // becomes [8,10).
    if (mirror) {
      const int m0 = src_len - s1, m1 = src_len - s0;
      s0 = m0;
      s1 = m1;
    }
    const auto k = static_cast<size_t>(i);
    start[k] = src_start + s0;
    end[k] = src_start + s1;
  }
}

// Produces stretched rows of a source image for apply_rect. The constructor works out the column
// and row maps once, together with the flags that decide which road row() may take. It refers to
// the source image without copying it, so the image must outlive it.
class StretchSource : public RowSource {
 public:
  StretchSource(const SourceImage& src, const RECT& dst_rect, const RECT& src_rect, bool mirror_x, bool mirror_y,
                int mode, const ToDest& to, int dst_bpp)
      : src_(src), dst_rect_(dst_rect), mode_(mode), to_(to), dst_bpp_(dst_bpp) {
    build_map(dst_rect.right - dst_rect.left, src_rect.left, src_rect.right - src_rect.left, mirror_x, col0_, col1_);
    build_map(dst_rect.bottom - dst_rect.top, src_rect.top, src_rect.bottom - src_rect.top, mirror_y, row0_, row1_);
    // When the destination does not shrink, every box holds one pixel.
    single_ = (src_rect.right - src_rect.left) <= (dst_rect.right - dst_rect.left) &&
              (src_rect.bottom - src_rect.top) <= (dst_rect.bottom - dst_rect.top);
    // In this mode only the first pixel of each box is taken, and the rest are dropped even when
    // shrinking.
    if (mode_ == COLORONCOLOR) single_ = true;
    // Source columns that follow one another, one a destination column.
    contiguous_ = !mirror_x && (src_rect.right - src_rect.left) == (dst_rect.right - dst_rect.left);
    // Each palette colour is converted once here, which spares a conversion for every pixel in
    // row().
    if (src_.bpp != 24 && dst_bpp_ != 24) {
      for (size_t i = 0; i < 256; ++i) lut_[i] = to_(src_.rgb[i]);
      use_lut_ = true;
    }
    if (src_.bpp == 8 && dst_bpp_ == 24 && contiguous_) expander_.emplace(src_.rgb);
  }

  // Tells whether the memory of the image and of the surface overlap, judging by their whole
  // address ranges. It may therefore say true where the pixels actually used are apart, which
  // costs only the detour through src_row.
  bool reads(const Surface& s) const override {
    if (src_.height <= 0) return false;
    const uint8_t* a = src_.row(0);
    const uint8_t* b = src_.row(src_.height - 1);
    // With a negative stride the last row has the lowest address, so both ends are compared and
    // one row length is added to the higher. The surface's base is found in the same spirit, by
    // stepping back from row 0 when its stride is negative.
    const uint8_t* lo = std::min(a, b);
    const uint8_t* hi = std::max(a, b) + std::abs(src_.stride);
    const auto* base = reinterpret_cast<const uint8_t*>(s.row(0)) - (s.stride() < 0 ? (s.height() - 1) * -s.stride() : 0);
    const uint8_t* end = base + static_cast<ptrdiff_t>(s.height()) * std::abs(s.stride());
    return lo < end && base < hi;
  }

  void row(int y, int x0, int x1, uint8_t* out) override {
    // apply_rect cuts its rows to the destination rectangle, so this index stays within the maps.
    size_t ry = static_cast<size_t>(y - dst_rect_.top);
    int sy0 = row0_[ry], sy1 = row1_[ry];
    if (single_) sy1 = sy0 + 1;
    // The source rectangle may reach outside the image, in which case its edge row is repeated.
    // The second clamp keeps at least one row: a range [-2, -1) becomes [0, 1).
    sy0 = std::clamp(sy0, 0, src_.height - 1);
    sy1 = std::clamp(sy1, sy0 + 1, src_.height);
    const uint8_t* first = src_.row(sy0);
    if (single_ && dst_bpp_ == 24) {
      true_colour_row(first, x0, x1, out);
      return;
    }
    if (bit_copy_row(first, x0, x1, out)) return;
    for (int x = x0; x < x1; ++x) {
      size_t cx = static_cast<size_t>(x - dst_rect_.left);
      int sx0 = std::clamp(col0_[cx], 0, src_.width - 1);
      int sx1 = std::clamp(col1_[cx], sx0 + 1, src_.width);
      if (single_) {
        if (use_lut_ && src_.bpp == 8) {
          write_pixel(out, dst_bpp_, x, lut_[first[sx0]]);
        } else if (use_lut_) {
          write_pixel(out, dst_bpp_, x, lut_[(first[sx0 >> 3] >> (7 - (sx0 & 7))) & 1u]);
        } else {
          write_pixel(out, dst_bpp_, x, to_(source_rgb(src_, first, sx0)));
        }
        continue;
      }
      // Reached only when shrinking in a mode that merges pixels, so a whole box is combined and
      // the result converted once.
      write_pixel(out, dst_bpp_, x, to_(combine_box(sx0, sx1, sy0, sy1)));
    }
  }

 private:
  // One source pixel a destination pixel onto a 24-bit surface: colours are
  // bytes blue, green, red on both sides, so pixels move as bytes.
  void true_colour_row(const uint8_t* first, int x0, int x1, uint8_t* out) const {
    uint8_t* o = out + static_cast<size_t>(x0) * 3;
    const int last = src_.width - 1;
    const size_t a = static_cast<size_t>(x0 - dst_rect_.left), b = static_cast<size_t>(x1 - dst_rect_.left);
    // Checking the two ends is enough, because the map only rises, or only falls when mirrored.
    // Both ends are tested against both limits to cover either direction.
    const bool inside = col0_[a] >= 0 && col0_[b - 1] <= last && col0_[a] <= last && col0_[b - 1] >= 0;
    if (src_.bpp == 24 && contiguous_ && inside) {
      std::memcpy(o, first + static_cast<size_t>(col0_[a]) * 3, (b - a) * 3);
      return;
    }
    // The clamp repeats the edge column, and is skipped when the whole run is known to lie inside
    // the image.
    const auto column = [&](size_t cx) { return inside ? col0_[cx] : std::clamp(col0_[cx], 0, last); };
    const auto put = [](uint8_t* p, uint32_t c) {
      p[0] = static_cast<uint8_t>(c);
      p[1] = static_cast<uint8_t>(c >> 8);
      p[2] = static_cast<uint8_t>(c >> 16);
    };
    // Every pixel but the last is stored as a 4-byte word whose spare byte
    // the next pixel overwrites.
    const auto put_word = [](uint8_t* p, uint32_t c) { std::memcpy(p, &c, 4); };
    // The last pixel is stored as exactly three bytes, since out may be the surface row itself and
    // the pixel after the span must survive.
    const size_t end = b - 1;
    switch (src_.bpp) {
      case 24:
        for (size_t cx = a; cx < b; ++cx, o += 3) std::memcpy(o, first + static_cast<size_t>(column(cx)) * 3, 3);
        break;
      case 8: {
        // The expander exists only where source columns follow one another, and it reads b - a
        // consecutive indexes, so the run must also lie inside the image.
        if (expander_ && inside) {
          // A straight run of source bytes.
          expander_->expand(first + col0_[a], b - a, o);
          break;
        }
        for (size_t cx = a; cx < end; ++cx, o += 3) put_word(o, src_.rgb[first[column(cx)]]);
        put(o, src_.rgb[first[column(end)]]);
        break;
      }
      default: {
        const auto colour = [&](size_t cx) {
          const int sx = column(cx);
          return src_.rgb[(first[sx >> 3] >> (7 - (sx & 7))) & 1u];
        };
        for (size_t cx = a; cx < end; ++cx, o += 3) put_word(o, colour(cx));
        put(o, colour(end));
        break;
      }
    }
  }

  // One source pixel a destination pixel from 1 bit onto 1 bit, the two
  // values kept or swapped: the row's bits move a byte at a time.
  bool bit_copy_row(const uint8_t* first, int x0, int x1, uint8_t* out) const {
    if (!single_ || !contiguous_ || src_.bpp != 1 || dst_bpp_ != 1 || !use_lut_) return false;
    const uint32_t zero = lut_[0] & 1u, one = lut_[1] & 1u;
    // If both source values map to the same destination value, the row is neither a copy nor an
    // inversion, and the pixel loop handles it.
    if (zero == one) return false;
    const size_t a = static_cast<size_t>(x0 - dst_rect_.left), b = static_cast<size_t>(x1 - dst_rect_.left);
    // Columns outside the image need the clamping of the pixel loop.
    if (col0_[a] < 0 || col0_[b - 1] >= src_.width) return false;
    // The bits are swapped when source 0 maps to 1.
    copy_bits(first, (static_cast<size_t>(src_.width) + 7) / 8, col0_[a], out, x0, x1, zero == 1);
    return true;
  }

  // Merges a box of source pixels into one colour. HALFTONE averages each channel, WHITEONBLACK
  // ORs the packed colours so light pixels win, and the remaining modes AND them so dark ones win.
  // For 0xFF0000 and 0x0000FF the results are 0x7F007F, 0xFF00FF and 0. The box has at least one
  // pixel, because row() clamps it so, and n is therefore never 0.
  uint32_t combine_box(int sx0, int sx1, int sy0, int sy1) const {
    if (mode_ == HALFTONE) {
      uint32_t r = 0, g = 0, b = 0, n = 0;
      for (int sy = sy0; sy < sy1; ++sy) {
        const uint8_t* row = src_.row(sy);
        for (int sx = sx0; sx < sx1; ++sx) {
          uint32_t c = source_rgb(src_, row, sx);
          r += (c >> 16) & 0xFF;
          g += (c >> 8) & 0xFF;
          b += c & 0xFF;
          ++n;
        }
      }
      return ((r / n) << 16) | ((g / n) << 8) | (b / n);
    }
    bool or_mode = mode_ == WHITEONBLACK;
    uint32_t v = or_mode ? 0u : 0xFFFFFFu;
    for (int sy = sy0; sy < sy1; ++sy) {
      const uint8_t* row = src_.row(sy);
      for (int sx = sx0; sx < sx1; ++sx) {
        uint32_t c = source_rgb(src_, row, sx);
        v = or_mode ? (v | c) : (v & c);
      }
    }
    return v;
  }

  const SourceImage& src_;
  RECT dst_rect_;
  int mode_;
  ToDest to_;
  int dst_bpp_;
  bool single_ = false;
  bool contiguous_ = false;
  bool use_lut_ = false;
  std::array<uint32_t, 256> lut_{};
  mutable std::optional<IndexExpander> expander_;  // 8-bit sources one to one onto 24-bit surfaces
  // Half-open source ranges for each destination column and row, counted from the left and top of
  // dst_rect_.
  std::vector<int> col0_, col1_, row0_, row1_;
};

}  // namespace

void stretch(Surface& dst, const Region& clip, const RECT& dst_rect, bool mirror_x, bool mirror_y,
             const SourceImage& src, const RECT& src_rect, int stretch_mode, const ToDest& to, const Paint* pattern,
             uint8_t rop3) {
  // build_map divides by the destination lengths, and the clamps in row() need an image of at
  // least one pixel, so empty input stops here.
  if (rect_empty(dst_rect) || rect_empty(src_rect) || src.width <= 0 || src.height <= 0) return;
  // An operation that ignores the source needs no maps and is drawn as a plain fill.
  if (!rop_uses_source(rop3)) {
    apply_rect(dst, clip, dst_rect, nullptr, pattern, rop3);
    return;
  }
  StretchSource source(src, dst_rect, src_rect, mirror_x, mirror_y, stretch_mode, to, dst.bpp());
  apply_rect(dst, clip, dst_rect, &source, pattern, rop3);
}

namespace {

// The pixels a hatch draws in row y of its 8 x 8 cell: bit 7 - x for column x.
unsigned hatch_line(ULONG_PTR hatch, int y) {
  const unsigned column0 = 0x80u, full = 0xFFu;
  // The forward diagonal starts in column 0 at the top and moves right as y grows. The backward
  // one starts in column 7 and moves left. In row 2 they are 0x20 and 0x04.
  const unsigned forward = 0x80u >> y, backward = 0x01u << y;
  switch (hatch) {
    case HS_HORIZONTAL: return y == 0 ? full : 0u;
    case HS_VERTICAL: return column0;
    case HS_FDIAGONAL: return forward;
    case HS_BDIAGONAL: return backward;
    case HS_CROSS: return y == 0 ? full : column0;
    default: return forward | backward;
  }
}

}  // namespace

// Turns a brush into pixel values of this surface, either one solid value or an 8 x 8 cell, so
// that the row functions need no colour conversion. The result depends on the DC's colours,
// background mode and brush origin as they are now, and must be made again when those change.
Paint realize_brush(const DeviceContext& dc, const Brush& brush, const Surface& s, POINT origin) {
  Paint p;
  switch (brush.log.lbStyle) {
    case BS_NULL:
      return p;
    case BS_SOLID: {
      COLORREF c;
      // A system colour comes before the DC brush colour, and the stored colour is used only when
      // neither applies.
      if (brush.system_colour >= 0) {
        c = GetSysColor(brush.system_colour);
      } else if (brush.dc_brush) {
        c = dc.state.dc_brush_colour;
      } else {
        c = resolve_colour(dc, brush.log.lbColor);
      }
      return solid_paint(s, c);
    }
    default:
      break;
  }
  p.null = false;
  p.solid = false;
  // The surface position where column 0 and row 0 of the cell fall. The row functions subtract it
  // before taking the remainder by 8.
  p.org_x = origin.x + dc.state.brush_org.x;
  p.org_y = origin.y + dc.state.brush_org.y;
  if (brush.log.lbStyle == BS_HATCHED) {
    uint32_t fore = s.pixel_for(resolve_colour(dc, brush.log.lbColor));
    uint32_t back = s.pixel_for(resolve_colour(dc, dc.state.bk));
    p.transparent = dc.state.bk_mode == TRANSPARENT;
    for (int y = 0; y < 8; ++y) {
      const unsigned line = hatch_line(brush.log.lbHatch, y);
      for (int x = 0; x < 8; ++x) {
        p.pixels[static_cast<size_t>(y)][static_cast<size_t>(x)] = (line & (0x80u >> x)) != 0 ? fore : back;
      }
      // In transparent mode only the hatch lines are marked as drawn, so the background values
      // stored between them are not used. In opaque mode the whole row is drawn.
      p.drawn[static_cast<size_t>(y)] = static_cast<uint8_t>(p.transparent ? line : 0xFFu);
    }
    return p;
  }
  // A pattern bitmap: a monochrome one takes the DC's text and background.
  if (!brush.pattern) return Paint{};
  const Surface& pat = *brush.pattern;
  uint32_t text = s.pixel_for(resolve_colour(dc, dc.state.text));
  uint32_t back = s.pixel_for(resolve_colour(dc, dc.state.bk));
  for (int y = 0; y < 8; ++y) {
    p.drawn[static_cast<size_t>(y)] = 0xFF;
    for (int x = 0; x < 8; ++x) {
      // The coordinates wrap at the bitmap's size, so a 4 x 4 bitmap is repeated four times in the
      // cell.
      uint32_t v = pat.get_pixel(x % pat.width(), y % pat.height());
      uint32_t px;
      if (pat.monochrome_device()) {
        // In a monochrome pattern a 1 stands for the background and a 0 for the text colour, both
        // converted for this surface.
        px = v ? back : text;
      } else {
        px = s.pixel_for(pat.colour_of(v));
      }
      p.pixels[static_cast<size_t>(y)][static_cast<size_t>(x)] = px;
    }
  }
  return p;
}

}  // namespace zwin::ui
