#include "codecs/ccitt_decode.h"

#include <immintrin.h>

#include <bit>

#include "codecs/ccitt_tables.h"
#include "ipl/formats.h"

namespace imglib::ccitt {
namespace {

constexpr int kBad = -1;
constexpr int kOutOfData = -2;
constexpr uint32_t kSecondMask = (1u << kSecondBits) - 1;

// Attempts of a G3 1D line before it is given up.
constexpr int kG3Attempts = 10;

LineResult failure(int code) { return code == kOutOfData ? LineResult::out_of_data : LineResult::bad_line; }

// Reads one run of colour C: make-up codes, then the terminating code that
// ends it. Returns the run, kBad for a code error or a run longer than
// `limit`, kOutOfData when the decision needs bytes not yet attached.
inline int read_run(const RunTables& t, BitReader& r, int limit) {
  int run = 0;
  for (;;) {
    r.refill_if_below(kMaxCodeLength);
    RunEntry e = t.first[r.peek(kFirstBits)];
    if (e.kind == RunKind::longer) e = t.second[r.peek(kMaxCodeLength) & kSecondMask];
    // The common case first: a terminating code within the bits ready.
    if (e.kind == RunKind::terminating && e.length <= r.bits()) {
      r.skip(e.length);
      return run + e.run;
    }
    if (e.kind == RunKind::invalid) return r.starved(kMaxCodeLength) ? kOutOfData : kBad;
    // Only the last bits of the data can leave fewer than the longest code's.
    if (e.length > r.bits()) return r.final() ? kBad : kOutOfData;
    r.skip(e.length);
    run += e.run;
    // Make-up codes alone could go on for ever; no run passes the line end.
    if (run > limit) return kBad;
  }
}

// Appends a change at `pos` (never left of the last one). A change at the
// last one's column cancels it: an empty run in the middle of a line joins
// its neighbours, so the columns stay strictly ascending and a line can never
// hold more than width + 1 of them.
inline void emit(uint16_t* out, size_t& n, int pos, int width) {
  if (n != 0 && out[n - 1] == pos) {
    if (pos < width) --n;
  } else {
    out[n++] = static_cast<uint16_t>(pos);
  }
}

inline unsigned finish_line(uint16_t* out, size_t n, int width, int copies) {
  for (int i = 0; i < copies; ++i) out[n + i] = static_cast<uint16_t>(width);
  return static_cast<unsigned>(2 * (n + copies) + 2);
}

unsigned white_line(std::span<uint16_t> out, unsigned width) {
  if (out.size() < 4) return 0;
  return finish_line(out.data(), 0, static_cast<int>(width), 4);
}

}  // namespace

LineResult decode_1d(BitReader& r, std::span<uint16_t> out_span, unsigned uwidth, unsigned* length) {
  const int width = static_cast<int>(uwidth);
  uint16_t* out = out_span.data();
  size_t n = 0;
  int col = 0;
  for (;;) {
    int run = read_run(kRunTables[kWhite], r, width - col);
    if (run < 0) return failure(run);
    col += run;
    if (col > width) return LineResult::bad_line;
    emit(out, n, col, width);
    if (col == width) break;

    run = read_run(kRunTables[kBlack], r, width - col);
    if (run < 0) return failure(run);
    col += run;
    if (col > width) return LineResult::bad_line;
    emit(out, n, col, width);
    if (col == width) break;
  }
  *length = finish_line(out, n, width, 4);
  return LineResult::ok;
}

namespace {

// The state of one two-dimensional line while it decodes: the reader (a copy,
// handed back when the line ends, so that its state stays in registers), the
// reference line and the changes found so far.
//
// bi is b1's entry in the reference; its parity is the colour of a0 (every
// vertical code moves it by one, everything else by two), so the colour
// needs no variable of its own. The reference ends with copies of the width,
// which stop every search along it before its end.
template <bool Wide>
struct Line2d {
  BitReader& outer;
  BitReader r;
  const uint16_t* ref;
  size_t ref_size;
  uint16_t* out;
  int width;
  size_t out_room;  // entries out may take
  size_t n = 0;
  size_t bi = 0;
  int a0 = -1;  // before the first column until the first change

  ~Line2d() { outer.follow(r); }

  // b1: the first change of the reference right of a0 that goes to the other
  // colour.
  int find_b1() {
    while (ref[bi] <= a0) bi += 2;
    return ref[bi];
  }
  // Past a vertical code a0 takes the other colour.
  void flip() { bi = bi != 0 ? bi - 1 : 1; }

  // A run of V0 codes, one 1 bit each: a1 lands on b1 every time. They come
  // in long runs, so they are counted at once and the reader moves once.
  // b1 is right of a0, so no change cancels the one before it. bi is left at
  // the next b1 (the state flip() and find_b1() would give), except at the
  // line's end.
  bool v0_codes(int count) {
    find_b1();
    int used = 0;
    while (used < count) {
      if (const int taken = Wide ? v0_lanes_wide(count - used) : v0_lanes(count - used); taken > 0) {
        used += taken;
        if (a0 >= width) break;
        continue;
      }
      const int a1 = ref[bi];
      if (a1 > width) return false;
      out[n++] = static_cast<uint16_t>(a1);
      a0 = a1;
      ++used;
      if (a0 >= width) break;
      next_b1();
    }
    r.skip(used);
    return true;
  }

  // b1 after a V0 code that landed on entry e: where the reference ascends
  // around e, the search from e - 1 would step once, to e + 1.
  void next_b1() {
    const size_t e = bi;
    if ((e == 0 || ref[e - 1] <= a0) && ref[e + 1] > a0) {
      bi = e + 1;
    } else {
      flip();
      find_b1();
    }
  }

  // Up to eight of `left` V0 codes at once, where the reference's changes
  // from b1's entry on each lie below the next one and below the width (b1's
  // too): each code then lands on the next change. A change at the width
  // right after them ends the line and is taken with them. Returns the codes
  // taken; 0 leaves the next code to the step above.
  int v0_lanes(int left) {
    if (bi + 9 > ref_size || n + 8 > out_room || (bi != 0 && ref[bi - 1] > ref[bi])) return 0;
    const __m128i sign = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ref + bi));
    const __m128i signed_here = _mm_xor_si128(here, sign);
    const __m128i next = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(ref + bi + 1)), sign);
    const __m128i limit = _mm_xor_si128(_mm_set1_epi16(static_cast<short>(width)), sign);
    const __m128i ok = _mm_and_si128(_mm_cmplt_epi16(signed_here, next), _mm_cmplt_epi16(signed_here, limit));
    const int lanes = std::countr_one(static_cast<unsigned>(_mm_movemask_epi8(ok))) / 2;
    const int taken = codes_to_take(lanes, left, 8);
    if (taken == 0) return 0;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n), here);
    return advance(taken);
  }

  // Of `left` codes, those that land on the first `lanes` of at most `most`
  // changes loaded, and on the width after them.
  int codes_to_take(int lanes, int left, int most) const {
    const int taken = left < most ? left : most;
    if (lanes >= taken) return taken;
    return ref[bi + lanes] == width ? lanes + 1 : lanes;
  }
  // Moves past `taken` codes whose changes were stored.
  int advance(int taken) {
    n += taken;
    bi += taken;
    a0 = ref[bi - 1];
    return taken;
  }

  // v0_lanes() for sixteen codes, on processors with the wider vectors;
  // near the ends of the lines, eight.
  [[gnu::target("avx2")]] int v0_lanes_wide(int left) {
    if (bi + 17 > ref_size || n + 16 > out_room) return v0_lanes(left);
    if (bi != 0 && ref[bi - 1] > ref[bi]) return 0;
    const __m256i sign = _mm256_set1_epi16(static_cast<short>(0x8000));
    const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ref + bi));
    const __m256i signed_here = _mm256_xor_si256(here, sign);
    const __m256i next = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(ref + bi + 1)), sign);
    const __m256i limit = _mm256_xor_si256(_mm256_set1_epi16(static_cast<short>(width)), sign);
    const __m256i ok =
        _mm256_and_si256(_mm256_cmpgt_epi16(next, signed_here), _mm256_cmpgt_epi16(limit, signed_here));
    const int lanes = std::countr_one(static_cast<unsigned>(_mm256_movemask_epi8(ok))) / 2;
    const int taken = codes_to_take(lanes, left, 16);
    if (taken == 0) return 0;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + n), here);
    return advance(taken);
  }

  bool vertical(int delta) {
    const int a1 = find_b1() + delta;
    if (a1 < (a0 < 0 ? 0 : a0) || a1 > width) return false;
    emit(out, n, a1, width);
    a0 = a1;
    flip();
    return true;
  }

  bool pass() {
    find_b1();
    const int b2 = ref[bi + 1];
    if (b2 <= a0) return false;
    a0 = b2;
    bi += 2;
    return true;
  }

  // Two runs, a0's colour first. Returns ok, bad_line or out_of_data.
  LineResult horizontal() {
    // b1 plays no part; bi's parity already is a0's colour.
    const Colour colour = static_cast<Colour>(bi & 1);
    const int start = a0 < 0 ? 0 : a0;
    const int run1 = read_run(kRunTables[colour], r, width - start);
    if (run1 < 0) return failure(run1);
    const int a1 = start + run1;
    if (a1 > width) return LineResult::bad_line;
    const int run2 = read_run(kRunTables[colour ^ 1], r, width - a1);
    if (run2 < 0) return failure(run2);
    const int a2 = a1 + run2;
    if (a2 > width) return LineResult::bad_line;
    // Every change so far lies at or left of a0, so only a run of 0 can meet
    // the change before it.
    if (run1 != 0)
      out[n++] = static_cast<uint16_t>(a1);
    else
      emit(out, n, a1, width);
    if (run2 != 0)
      out[n++] = static_cast<uint16_t>(a2);
    else
      emit(out, n, a2, width);
    a0 = a2;
    return LineResult::ok;
  }

  LineResult decode() {
    r.refill();
    if (r.starved(kModeBits)) return LineResult::out_of_data;
    if (r.peek(kModeBits) == 0) return LineResult::end_of_data;
    while (a0 < width) {
      r.refill_if_below(kModeBits);
      // A 1 bit (V0) first: it is the commonest code by far.
      if (r.peek(1) != 0) {
        if (!v0_codes(r.leading_ones())) return LineResult::bad_line;
        continue;
      }
      const ModeEntry m = kModeTable[r.peek(kModeBits)];
      if (m.kind >= kModeExtension) return r.starved(kModeBits) ? LineResult::out_of_data : LineResult::bad_line;
      // Only the last bits of the data can leave fewer than a mode code's.
      if (r.bits() < kModeBits && m.length > r.bits()) return r.final() ? LineResult::bad_line : LineResult::out_of_data;
      r.skip(m.length);
      if (m.kind < kModePass) {
        if (!vertical(m.kind - kModeV0)) return LineResult::bad_line;
      } else if (m.kind == kModePass) {
        if (!pass()) return LineResult::bad_line;
      } else if (const LineResult h = horizontal(); h != LineResult::ok) {
        return h;
      }
    }
    return n != 0 && out[n - 1] == width ? LineResult::ok : LineResult::bad_line;
  }
};

// Flattened so that the line's state lives in registers, not in memory.
template <bool Wide>
inline LineResult run_2d(std::span<const uint16_t> ref, std::span<uint16_t> out, unsigned width, BitReader& reader,
                         unsigned* length) {
  Line2d<Wide> line{reader, reader, ref.data(), ref.size(), out.data(), static_cast<int>(width), out.size()};
  const LineResult result = line.decode();
  if (result == LineResult::ok) *length = finish_line(line.out, line.n, line.width, 3);
  return result;
}

[[gnu::flatten]] LineResult run_2d_plain(std::span<const uint16_t> ref, std::span<uint16_t> out, unsigned width,
                                         BitReader& reader, unsigned* length) {
  return run_2d<false>(ref, out, width, reader, length);
}

// The same, built for processors with the wider vectors and the flag-free
// shifts (which leave the count register free for the reader's state).
[[gnu::target("avx2,bmi,bmi2"), gnu::flatten]] LineResult run_2d_wide(std::span<const uint16_t> ref,
                                                                       std::span<uint16_t> out, unsigned width,
                                                                       BitReader& reader, unsigned* length) {
  return run_2d<true>(ref, out, width, reader, length);
}

}  // namespace

LineResult decode_2d(std::span<const uint16_t> ref, std::span<uint16_t> out, unsigned width, BitReader& reader,
                     unsigned* length) {
  static const bool wide = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2");
  return wide ? run_2d_wide(ref, out, width, reader, length) : run_2d_plain(ref, out, width, reader, length);
}

int find_eol(BitReader& r, bool two_d) {
  constexpr int kEnd = static_cast<int>(LineResult::end_of_data);
  constexpr int kMore = static_cast<int>(LineResult::out_of_data);
  const BitReader::Mark start = r.mark();
  int found = 0;
  int tag = 0;
  bool other_data = false;
  auto ran_out = [&] {
    if (!r.final()) return kMore;
    r.restore(start);
    return kEnd;
  };
  for (int look = 0; look < 6; ++look) {
    r.refill();
    if (r.starved(kEol.length)) return kMore;
    const uint32_t next = r.peek(kEol.length);
    if (next == kEol.bits) {
      r.skip(kEol.length);
    } else if (next == 0) {
      // An end-of-line code after fill bits.
      if (r.skip_zeros_through_one() < 0) return ran_out();
    } else if (look == 0) {
      // Resynchronise on the next end-of-line code.
      long zeros;
      do {
        zeros = r.skip_zeros_through_one();
      } while (zeros >= 0 && zeros < kEol.length - 1);
      if (zeros < 0) return ran_out();
      other_data = true;
    } else {
      break;
    }
    ++found;
    if (two_d) {
      r.refill();
      if (r.bits() < 1) return ran_out();
      tag = static_cast<int>(r.take(1));
    }
  }
  if (found == 6 || (found >= 5 && !other_data) || (two_d && found >= 2 && !other_data)) {
    r.restore(start);
    return kEnd;
  }
  return two_d ? tag : 0;
}

ZERR decode_line(uint32_t format, unsigned width, BitReader& r, std::span<const uint16_t> ref,
                 std::span<uint16_t> out, unsigned* length) {
  unsigned scratch = 0;
  if (length == nullptr) length = &scratch;
  const bool two_d = format == ZGCOMPG32D || format == ZGCOMPG4;
  const bool known = two_d || format == ZGCOMPG31D || format == ZGCOMPTIFF2;
  const bool ref_ok = !two_d || (ref.size() >= 3 && ref[ref.size() - 1] >= width &&
                                 ref[ref.size() - 2] >= width && ref[ref.size() - 3] >= width);
  if (!known || width == 0 || width > kMaxWidth || out.size() < line_capacity(width) || !ref_ok) {
    *length = white_line(out, width);
    return ZERR_BAD_PARAM;
  }

  const BitReader::Mark start = r.mark();
  LineResult result = LineResult::bad_line;
  switch (format) {
    case ZGCOMPG31D:
      for (int attempt = 0; attempt < kG3Attempts; ++attempt) {
        const int eol = find_eol(r, false);
        if (eol == static_cast<int>(LineResult::end_of_data) || eol == static_cast<int>(LineResult::out_of_data)) {
          result = static_cast<LineResult>(eol);
          break;
        }
        result = decode_1d(r, out, width, length);
        if (result != LineResult::bad_line) break;
      }
      break;
    case ZGCOMPG32D: {
      const int eol = find_eol(r, true);
      if (eol == 1) {
        result = decode_1d(r, out, width, length);
      } else if (eol == 0) {
        result = decode_2d(ref, out, width, r, length);
        // Only the end-of-line search ends a G3 page, so a 2D line that
        // starts with zeros is damage.
        if (result == LineResult::end_of_data) result = LineResult::bad_line;
      } else {
        result = static_cast<LineResult>(eol);
      }
      break;
    }
    case ZGCOMPTIFF2:
      // No run code starts with eight 0 bits: there the lines have ended
      // (end-of-line codes after the last line, fill, or no bytes at all).
      r.refill();
      if (r.starved(kModeBits))
        result = LineResult::out_of_data;
      else if (r.peek(kModeBits) == 0)
        result = LineResult::end_of_data;
      else
        result = decode_1d(r, out, width, length);
      if (result == LineResult::ok) r.align_to_byte();
      break;
    case ZGCOMPG4:
      result = decode_2d(ref, out, width, r, length);
      break;
  }

  switch (result) {
    case LineResult::ok:
      return ZERR_OK;
    case LineResult::out_of_data:
      r.restore(start);
      *length = white_line(out, width);
      return kNeedData;
    case LineResult::end_of_data:
      *length = white_line(out, width);
      return ZERR_END_OF_IMAGE;
    case LineResult::bad_line:
      break;
  }
  *length = white_line(out, width);
  return ZERR_BAD_DATA;
}

}  // namespace imglib::ccitt
