// Rectangle copy between 1-bit line buffers at any bit alignment.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "zcl/bits.h"

namespace {

uint64_t load_be64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return __builtin_bswap64(v);
}

void store_be64(uint8_t* p, uint64_t v) {
  v = __builtin_bswap64(v);
  std::memcpy(p, &v, 8);
}

// What every line of one copy shares. Byte indexes count from the byte that
// holds the first pixel of the line, in the source and in the destination.
struct Geometry {
  ptrdiff_t src_bytes;  // source bytes holding pixels of a line
  ptrdiff_t dst_bytes;  // destination bytes holding pixels of a line
  int shift;            // source bit alignment minus destination alignment
  uint8_t first_mask;   // rectangle's bits in the first destination byte
  uint8_t last_mask;    // and in the last
};

Geometry make_geometry(int src_bit, int dst_bit, int64_t width) {
  Geometry g;
  g.src_bytes = static_cast<ptrdiff_t>(((src_bit + width - 1) >> 3) + 1);
  g.dst_bytes = static_cast<ptrdiff_t>(((dst_bit + width - 1) >> 3) + 1);
  g.shift = src_bit - dst_bit;
  g.first_mask = static_cast<uint8_t>(0xFFu >> dst_bit);
  g.last_mask = static_cast<uint8_t>(0xFFu << (7 - ((dst_bit + width - 1) & 7)));
  if (g.dst_bytes == 1) g.first_mask = g.last_mask = g.first_mask & g.last_mask;
  return g;
}

// The plain copies keep the destination's bits outside the rectangle; the
// inverted copy sets them (callers of that operation rely on it).
template <bool kInvert>
void put_masked(uint8_t* d, unsigned value, uint8_t mask) {
  if (kInvert) {
    *d = static_cast<uint8_t>(~(value & mask));
  } else {
    *d = static_cast<uint8_t>((*d & ~mask) | (value & mask));
  }
}

// Source and destination bits at the same alignment: the inner bytes copy
// straight across.
template <bool kInvert>
void copy_line_aligned(const uint8_t* s, uint8_t* d, const Geometry& g) {
  const ptrdiff_t n = g.dst_bytes;
  put_masked<kInvert>(d, s[0], g.first_mask);
  if (n == 1) return;
  if (kInvert) {
    // Two words a step, which the compiler joins into one vector operation.
    ptrdiff_t k = 1;
    for (; k + 16 <= n - 1; k += 16) {
      uint64_t w[2];
      std::memcpy(w, s + k, 16);
      w[0] = ~w[0];
      w[1] = ~w[1];
      std::memcpy(d + k, w, 16);
    }
    for (; k < n - 1; ++k) d[k] = static_cast<uint8_t>(~s[k]);
  } else if (n > 2) {
    std::memcpy(d + 1, s + 1, static_cast<size_t>(n - 2));
  }
  put_masked<kInvert>(d + n - 1, s[n - 1], g.last_mask);
}

// Destination byte k is taken from the 16-bit window of source bytes
// k + offset and k + offset + 1, shifted left by sh (1 to 7).
template <bool kInvert>
void copy_line_shifted(const uint8_t* s, uint8_t* d, const Geometry& g) {
  const ptrdiff_t n = g.dst_bytes;
  const ptrdiff_t limit = g.src_bytes;
  const ptrdiff_t offset = g.shift > 0 ? 0 : -1;
  const unsigned sh = static_cast<unsigned>(g.shift > 0 ? g.shift : g.shift + 8);
  // Bytes outside the line's pixel bytes are never read; their bits only
  // fall outside the rectangle anyway.
  auto fetch = [&](ptrdiff_t j) -> unsigned { return j >= 0 && j < limit ? s[j] : 0u; };
  auto window = [&](ptrdiff_t k) -> unsigned {
    return (fetch(k + offset) << sh) | (fetch(k + offset + 1) >> (8 - sh));
  };

  put_masked<kInvert>(d, window(0), g.first_mask);
  if (n == 1) return;
  // Inner bytes hold only pixels of the rectangle, so both bytes of their
  // windows lie inside the source line.
  ptrdiff_t k = 1;
  for (; k + 8 <= n - 1; k += 8) {
    const uint8_t* p = s + k + offset;
    uint64_t w = (load_be64(p) << sh) | (p[8] >> (8 - sh));
    store_be64(d + k, kInvert ? ~w : w);
  }
  for (; k < n - 1; ++k) {
    const uint8_t* p = s + k + offset;
    unsigned v = (static_cast<unsigned>(p[0]) << sh) | (p[1] >> (8 - sh));
    d[k] = static_cast<uint8_t>(kInvert ? ~v : v);
  }
  put_masked<kInvert>(d + n - 1, window(n - 1), g.last_mask);
}

template <bool kInvert>
void copy_rect(const uint8_t* s, ptrdiff_t s_stride, uint8_t* d, ptrdiff_t d_stride, LONG height,
               const Geometry& g) {
  if (g.shift == 0) {
    for (LONG y = 0; y < height; ++y) copy_line_aligned<kInvert>(s + y * s_stride, d + y * d_stride, g);
  } else {
    for (LONG y = 0; y < height; ++y) copy_line_shifted<kInvert>(s + y * s_stride, d + y * d_stride, g);
  }
}

// Lowest address and one past the highest of the bytes a copy touches.
struct Extent {
  uintptr_t lo, hi;
};

Extent extent_of(const uint8_t* first, ptrdiff_t stride, LONG height, ptrdiff_t bytes) {
  const auto a = reinterpret_cast<uintptr_t>(first);
  const auto b = a + static_cast<uintptr_t>(stride * (height - 1));
  return {std::min(a, b), std::max(a, b) + static_cast<uintptr_t>(bytes)};
}

}  // namespace

ZERR ZCLBlt(DWORD operation, const BYTE* src, LONG srcStride, LONG srcX, LONG srcY, LPBYTE dst, LONG dstStride,
            LONG dstX, LONG dstY, LONG width, LONG height) {
  if (operation != ZCL_BLT_COPY && operation != ZCL_BLT_COPY_INVERTED && operation != ZCL_BLT_COPY_BOTTOM_UP) {
    return ZERR_BLT_UNSUPPORTED;
  }
  if (srcX < 0 || srcY < 0 || dstX < 0 || dstY < 0 || width < 0 || height < 0) return ZERR_BAD_PARAM;
  if (width == 0 || height == 0) return ZERR_OK;
  if (src == nullptr || dst == nullptr) return ZERR_NULL;

  const Geometry g = make_geometry(srcX & 7, dstX & 7, width);
  ptrdiff_t s_stride = srcStride;
  const ptrdiff_t d_stride = dstStride;
  const uint8_t* s = src + (srcX >> 3) + s_stride * srcY;
  uint8_t* d = dst + (dstX >> 3) + d_stride * dstY;
  if (operation == ZCL_BLT_COPY_BOTTOM_UP) {
    s += s_stride * (height - 1);
    s_stride = -s_stride;
  }

  // Copies within one image may overlap; take the source aside first so that
  // no pixel is overwritten before it is read.
  std::vector<uint8_t> aside;
  const Extent se = extent_of(s, s_stride, height, g.src_bytes);
  const Extent de = extent_of(d, d_stride, height, g.dst_bytes);
  if (se.lo < de.hi && de.lo < se.hi) {
    try {
      aside.resize(static_cast<size_t>(g.src_bytes) * static_cast<size_t>(height));
    } catch (const std::bad_alloc&) {
      return ZERR_NO_MEMORY;
    }
    for (LONG y = 0; y < height; ++y) {
      std::memcpy(aside.data() + y * g.src_bytes, s + y * s_stride, static_cast<size_t>(g.src_bytes));
    }
    s = aside.data();
    s_stride = g.src_bytes;
  }

  if (operation == ZCL_BLT_COPY_INVERTED) {
    copy_rect<true>(s, s_stride, d, d_stride, height, g);
  } else {
    copy_rect<false>(s, s_stride, d, d_stride, height, g);
  }
  return ZERR_OK;
}
