// Palette indexes expanded into 3-byte pixels.

#include "index_expand.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

namespace zwin::ui {

namespace {

inline void put(uint8_t* p, uint32_t c) {
  p[0] = static_cast<uint8_t>(c);
  p[1] = static_cast<uint8_t>(c >> 8);
  p[2] = static_cast<uint8_t>(c >> 16);
}

// ---- 64 at a time (AVX-512 VBMI) ----

// How 64 pixels' blue, green and red bytes are woven into the 192 bytes of
// their 3-byte pixels: output byte k is channel k % 3 of pixel k / 3. For
// each of the three 64-byte parts of the output, `blue_green` picks from
// the blue (0-63) and green (64-127) bytes, then the red bytes (`red_mask`)
// are taken from the red ones at `red`.
struct Weave64 {
  alignas(64) uint8_t blue_green[3][64];
  alignas(64) uint8_t red[3][64];
  uint64_t red_mask[3];
};

constexpr Weave64 make_weave64() {
  Weave64 w{};
  for (int part = 0; part < 3; ++part) {
    for (int j = 0; j < 64; ++j) {
      const int k = part * 64 + j, pixel = k / 3, channel = k % 3;
      w.blue_green[part][j] = static_cast<uint8_t>(channel == 1 ? 64 + pixel : pixel);
      w.red[part][j] = static_cast<uint8_t>(pixel);
      if (channel == 2) w.red_mask[part] |= uint64_t{1} << j;
    }
  }
  return w;
}

constexpr Weave64 kWeave64 = make_weave64();

// Each channel is looked up in its 256-byte table (two 128-byte halves
// chosen by the index's top bit), and the three channels are woven into 192
// bytes of pixels. Returns the pixels done (a multiple of 64).
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) size_t expand_64s(const uint8_t* index, size_t n,
                                                                          const uint8_t (&channels)[3][256],
                                                                          uint8_t* out) {
  __m512i table[3][4];
  for (int c = 0; c < 3; ++c) {
    for (int q = 0; q < 4; ++q) table[c][q] = _mm512_load_si512(channels[c] + 64 * q);
  }
  __m512i blue_green[3], red[3];
  for (int part = 0; part < 3; ++part) {
    blue_green[part] = _mm512_load_si512(kWeave64.blue_green[part]);
    red[part] = _mm512_load_si512(kWeave64.red[part]);
  }
  size_t done = 0;
  for (; done + 64 <= n; done += 64, out += 192) {
    const __m512i i = _mm512_loadu_si512(index + done);
    const __mmask64 high = _mm512_movepi8_mask(i);
    __m512i v[3];
    for (int c = 0; c < 3; ++c) {
      const __m512i low_half = _mm512_permutex2var_epi8(table[c][0], i, table[c][1]);
      const __m512i high_half = _mm512_permutex2var_epi8(table[c][2], i, table[c][3]);
      v[c] = _mm512_mask_blend_epi8(high, low_half, high_half);
    }
    for (int part = 0; part < 3; ++part) {
      const __m512i bg = _mm512_permutex2var_epi8(v[0], blue_green[part], v[1]);
      _mm512_storeu_si512(out + 64 * part,
                          _mm512_mask_permutexvar_epi8(bg, kWeave64.red_mask[part], red[part], v[2]));
    }
  }
  return done;
}

// ---- 32 at a time (AVX2) ----

// Byte shuffles work within 16-byte lanes, so 32 pixels are two lanes of 16,
// each woven into three 16-byte parts of its 48 bytes. `channel[part][c]`
// takes channel c's bytes to their places in the part (0x80 elsewhere, which
// gives 0); `gray[part]` takes one byte to all three channels of its pixel.
struct Weave32 {
  alignas(16) uint8_t channel[3][3][16];
  alignas(16) uint8_t gray[3][16];
};

constexpr Weave32 make_weave32() {
  Weave32 w{};
  for (int part = 0; part < 3; ++part) {
    for (int j = 0; j < 16; ++j) {
      const int k = part * 16 + j, pixel = k / 3, channel = k % 3;
      for (int c = 0; c < 3; ++c) w.channel[part][c][j] = static_cast<uint8_t>(c == channel ? pixel : 0x80);
      w.gray[part][j] = static_cast<uint8_t>(pixel);
    }
  }
  return w;
}

constexpr Weave32 kWeave32 = make_weave32();

__attribute__((target("avx2"))) inline __m256i both_lanes(const uint8_t* p) {
  return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(p)));
}

// The smallest of n (at least 32) indexes.
__attribute__((target("avx2"))) uint8_t smallest_avx2(const uint8_t* index, size_t n) {
  __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(index));
  size_t i = 32;
  for (; i + 32 <= n; i += 32) m = _mm256_min_epu8(m, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(index + i)));
  // The last 32, overlapping the ones already seen.
  m = _mm256_min_epu8(m, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(index + n - 32)));
  __m128i h = _mm_min_epu8(_mm256_castsi256_si128(m), _mm256_extracti128_si256(m, 1));
  h = _mm_min_epu8(h, _mm_srli_si128(h, 8));
  h = _mm_min_epu8(h, _mm_srli_si128(h, 4));
  h = _mm_min_epu8(h, _mm_srli_si128(h, 2));
  h = _mm_min_epu8(h, _mm_srli_si128(h, 1));
  return static_cast<uint8_t>(_mm_cvtsi128_si32(h));
}

// One channel of 32 indexes t (0-31): two 16-entry table shuffles, bit 4
// of t (moved to the top bit in `upper`) choosing between them.
__attribute__((target("avx2"))) inline __m256i look_up(__m256i low, __m256i high, __m256i t, __m256i upper) {
  return _mm256_blendv_epi8(_mm256_shuffle_epi8(low, t), _mm256_shuffle_epi8(high, t), upper);
}

// Expands blocks of 32 indexes while every index of a block lies in the
// window's 32 colours. Returns the pixels done (a multiple
// of 32); it stops before a block outside the window and before fewer than
// 32 indexes.
__attribute__((target("avx2"))) size_t window_run_avx2(const uint8_t* index, size_t n,
                                                       const IndexExpander::Window& w, uint8_t* out) {
  const __m256i base = _mm256_set1_epi8(static_cast<char>(w.base));
  const __m256i last = _mm256_set1_epi8(31);
  __m256i low[3], high[3];
  for (int c = 0; c < 3; ++c) {
    low[c] = both_lanes(w.channel[c]);
    high[c] = both_lanes(w.channel[c] + 16);
  }
  size_t done = 0;
  for (; done + 32 <= n; done += 32, out += 96) {
    const __m256i t = _mm256_sub_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(index + done)), base);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(t, last), t)) != -1) break;
    // Bit 4 of each byte moved to its top bit, where the blend looks.
    const __m256i upper = _mm256_slli_epi16(t, 3);
    __m256i part[3];
    if (w.grays) {
      const __m256i v = look_up(low[0], high[0], t, upper);
      for (int p = 0; p < 3; ++p) part[p] = _mm256_shuffle_epi8(v, both_lanes(kWeave32.gray[p]));
    } else {
      const __m256i v[3] = {look_up(low[0], high[0], t, upper), look_up(low[1], high[1], t, upper),
                            look_up(low[2], high[2], t, upper)};
      for (int p = 0; p < 3; ++p) {
        part[p] = _mm256_or_si256(
            _mm256_or_si256(_mm256_shuffle_epi8(v[0], both_lanes(kWeave32.channel[p][0])),
                            _mm256_shuffle_epi8(v[1], both_lanes(kWeave32.channel[p][1]))),
            _mm256_shuffle_epi8(v[2], both_lanes(kWeave32.channel[p][2])));
      }
    }
    // The low lanes hold pixels 0-15, the high ones 16-31.
    auto* o = reinterpret_cast<__m256i*>(out);
    _mm256_storeu_si256(o, _mm256_permute2x128_si256(part[0], part[1], 0x20));
    _mm256_storeu_si256(o + 1, _mm256_permute2x128_si256(part[2], part[0], 0x30));
    _mm256_storeu_si256(o + 2, _mm256_permute2x128_si256(part[1], part[2], 0x31));
  }
  return done;
}

bool cpu_has_avx512_permutes() {
#ifdef ZV_NO_AVX512
  return false;
#else
  static const bool yes = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("avx512vbmi");
  return yes;
#endif
}

}  // namespace

bool IndexExpander::runs(Road road) {
  switch (road) {
    case Road::plain:
      return true;
    case Road::avx2: {
      static const bool yes = __builtin_cpu_supports("avx2");
      return yes;
    }
    case Road::avx512:
      return cpu_has_avx512_permutes();
  }
  return false;
}

IndexExpander::Road IndexExpander::widest() {
  if (runs(Road::avx512)) return Road::avx512;
  return runs(Road::avx2) ? Road::avx2 : Road::plain;
}

IndexExpander::IndexExpander(const std::array<uint32_t, 256>& rgb, Road road)
    : rgb_(rgb), road_(runs(road) ? road : Road::plain) {
  if (road_ == Road::avx512) {
    for (size_t i = 0; i < 256; ++i) {
      for (int c = 0; c < 3; ++c) channels_[c][i] = static_cast<uint8_t>(rgb_[i] >> (8 * c));
    }
  }
}

// Every pixel but the last is stored as a 4-byte word whose spare byte the
// next pixel overwrites.
void IndexExpander::plain(const uint8_t* index, size_t n, uint8_t* out) const {
  if (n == 0) return;
  for (size_t i = 0; i + 1 < n; ++i, out += 3) std::memcpy(out, &rgb_[index[i]], 4);
  put(out, rgb_[index[n - 1]]);
}

void IndexExpander::set_window(int base) {
  if (window_.base == base) return;
  window_.base = base;
  window_.grays = true;
  for (int j = 0; j < 32; ++j) {
    // Indexes count modulo 256 from the base, as the shuffles' differences
    // do: past 255 the window goes on at 0.
    const uint32_t c = rgb_[static_cast<size_t>((base + j) & 0xFF)];
    for (int ch = 0; ch < 3; ++ch) window_.channel[ch][j] = static_cast<uint8_t>(c >> (8 * ch));
    if (((c ^ (c >> 8)) & 0xFFFF) != 0) window_.grays = false;
  }
}

void IndexExpander::expand(const uint8_t* index, size_t n, uint8_t* out) {
  size_t done = 0;
  if (road_ == Road::avx512) {
    done = expand_64s(index, n, channels_, out);
  } else if (road_ == Road::avx2) {
    while (n - done >= 32) {
      if (window_.base >= 0) done += window_run_avx2(index + done, n - done, window_, out + 3 * done);
      if (n - done < 32) break;
      // A block outside the window (the last line's, at first): the window
      // moves to the smallest index of the rest of the line, or, where it
      // is there already, the block goes a pixel at a time.
      const int base = smallest_avx2(index + done, n - done);
      if (base != window_.base) {
        set_window(base);
        continue;
      }
      plain(index + done, 32, out + 3 * done);
      done += 32;
    }
    // The last pixels as the last 32 of the line, the ones before them
    // written again with the same bytes.
    if (done < n && n >= 32 && window_run_avx2(index + n - 32, 32, window_, out + 3 * (n - 32)) == 32) done = n;
  }
  plain(index + done, n - done, out + 3 * done);
}

}  // namespace zwin::ui
