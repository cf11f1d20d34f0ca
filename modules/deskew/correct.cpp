// The two shears that straighten a page.

#include "correct.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "ipl/formats.h"
#include "ipl/image.h"

namespace skw {
namespace {

constexpr uint32_t kQuietBytes = 20;  // a record this short is quiet enough
constexpr uint16_t kMarkerStart = 100;

// A band of the vertical shear: columns [from, to) whose lines come from
// `offset` lines further down.
struct Band {
  uint32_t from;
  uint32_t to;
  long offset;
};

// The bands of the vertical shear, in columns; byte bands end at whole bytes.
std::vector<Band> bands(const Shear& s, uint32_t width, bool bits) {
  std::vector<Band> out;
  const uint32_t bytes = (width + 7) / 8;
  uint64_t position = 0;
  uint32_t from = 0;
  long offset = s.hs - s.sign * (s.v / static_cast<long>(s.n));
  for (uint32_t t = 0; from < (bits ? width : bytes); ++t) {
    position += s.n + (pattern_bit(s.pattern, t) ? 1 : 0);
    const uint64_t end = bits ? std::min<uint64_t>(position, width) : std::min<uint64_t>((position + 4) / 8, bytes);
    if (end > from) out.push_back({from, static_cast<uint32_t>(end), offset});
    from = std::max(from, static_cast<uint32_t>(end));
    offset += s.sign;
  }
  return out;
}

// Copies columns [from, to) of a raw line into another.
// A band's columns within one 64-bit word of a line, as a mask of the word
// in memory order; `last` closes the word.
struct Piece {
  uint32_t word;
  long offset;
  ptrdiff_t delta;  // from the line's own word 0 to the source word, in a page of the stride
  uint64_t mask;
  bool last;
};

// The bands cut at word boundaries, in column order.
std::vector<Piece> word_pieces(const std::vector<Band>& columns, size_t stride) {
  std::vector<Piece> pieces;
  for (const Band& b : columns) {
    for (uint32_t x = b.from; x < b.to;) {
      const uint32_t word = x / 64, end = std::min(b.to, (word + 1) * 64);
      uint8_t bytes[8] = {};
      for (uint32_t c = x; c < end; ++c) bytes[(c % 64) / 8] |= static_cast<uint8_t>(0x80 >> (c % 8));
      uint64_t mask = 0;
      std::memcpy(&mask, bytes, 8);
      if (!pieces.empty() && pieces.back().word != word) pieces.back().last = true;
      const ptrdiff_t delta = b.offset * static_cast<ptrdiff_t>(stride) + word * 8;
      pieces.push_back({word, b.offset, delta, mask, false});
      x = end;
    }
  }
  if (!pieces.empty()) pieces.back().last = true;
  return pieces;
}

// Sets columns [from, to) of a raw line black.
void set_columns(uint8_t* line, uint32_t from, uint32_t to) {
  for (uint32_t x = from; x < to; ++x) {
    if (x % 8 == 0 && x + 8 <= to) {
      line[x / 8] = 0xFF;
      x += 7;
    } else {
      line[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
  }
}

// The bits past the width of a line's last byte.
uint8_t past_width(uint32_t width) { return static_cast<uint8_t>(0xFF >> ((width + 7) % 8 + 1)); }

uint64_t load_be64(const uint8_t* p) {
  uint64_t v = 0;
  std::memcpy(&v, p, 8);
  return __builtin_bswap64(v);
}

void store_be64(uint8_t* p, uint64_t v) {
  v = __builtin_bswap64(v);
  std::memcpy(p, &v, 8);
}

// Shifts lines of one width: each line is copied into the middle of a
// buffer with white of a whole line's width on both sides, and read back
// from where the shift says, eight bytes at a time.
class LineShifter {
 public:
  explicit LineShifter(uint32_t width)
      : width_(width), bytes_((width + 7) / 8), pad_(bytes_ + 8), buffer_(2 * size_t{pad_} + bytes_ + 16) {}

  void shift(uint8_t* line, long shift, bool black) {
    const long w = static_cast<long>(width_);
    shift = std::clamp(shift, -w, w);
    uint8_t* middle = buffer_.data() + pad_;
    std::memcpy(middle, line, bytes_);
    middle[bytes_ - 1] &= static_cast<uint8_t>(~past_width(width_));
    if (shift != 0) {
      const uint64_t start = uint64_t{pad_} * 8 - static_cast<uint64_t>(shift);  // the bit that lands on column 0
      uint32_t i = 0;
      for (; i + 8 <= bytes_; i += 8) store_be64(line + i, read64(start + uint64_t{i} * 8));
      if (i < bytes_) {
        uint8_t last[8];
        store_be64(last, read64(start + uint64_t{i} * 8));
        std::memcpy(line + i, last, bytes_ - i);
      }
      if (black && shift > 0) set_columns(line, 0, static_cast<uint32_t>(shift));
      if (black && shift < 0) set_columns(line, static_cast<uint32_t>(w + shift), width_);
    }
    line[bytes_ - 1] &= static_cast<uint8_t>(~past_width(width_));
  }

 private:
  // Sixty-four pixels of the buffer from bit `bit`.
  uint64_t read64(uint64_t bit) const {
    const uint8_t* p = buffer_.data() + bit / 8;
    const unsigned r = bit % 8;
    const uint64_t v = load_be64(p);
    return r == 0 ? v : (v << r) | (p[8] >> (8 - r));
  }

  uint32_t width_;
  uint32_t bytes_;
  uint32_t pad_;
  std::vector<uint8_t> buffer_;
};

// The lines at which the horizontal shift grows, as moved to quiet lines.
std::vector<uint32_t> change_lines(const RawPage& page, const Shear& s, bool quiet) {
  // Record bytes of the lines within reach of a change (0: not needed).
  std::vector<uint32_t> bytes(quiet ? page.height : 0);
  const long reach = s.n / 2 / 2;
  std::vector<uint32_t> changes;
  uint64_t at = s.n + (pattern_bit(s.pattern, 0) ? 1 : 0);
  for (uint32_t t = 1; at < page.height; ++t) {
    const long nominal = static_cast<long>(at);
    for (long y = std::max(0L, nominal - reach); quiet && y <= nominal + reach && y < static_cast<long>(page.height); ++y) {
      if (bytes[y] == 0) bytes[y] = record_bytes(page.lines[y], page.width);
    }
    changes.push_back(quiet ? quiet_line(bytes, static_cast<uint32_t>(at), s.n / 2) : static_cast<uint32_t>(at));
    at += s.n + (pattern_bit(s.pattern, t) ? 1 : 0);
  }
  return changes;
}

}  // namespace

ZERR raw_page(HIPLIMAGE image, RawPage& page) {
  DWORD width = 0, height = 0;
  ZERR status = IPLImageGet(image, IPLI_nWidth, 0, &width, sizeof width);
  if (status == ZERR_OK) status = IPLImageGet(image, IPLI_nHeight, 0, &height, sizeof height);
  if (status == ZERR_OK) status = IPLImageConvert(image, ZGCOMPRAW);
  void* table = nullptr;
  if (status == ZERR_OK) status = IPLImageGet(image, IPLI_LineTable, 0, &table, sizeof table);
  if (status != ZERR_OK) return status;
  page = {static_cast<uint8_t* const*>(table), width, height};
  return ZERR_OK;
}

ZERR plan(int pitch, uint32_t width, uint32_t height, Shear& out) {
  out.sign = pitch >= 0 ? 1 : -1;
  out.a = pitch == 0 ? 64000u : static_cast<uint32_t>(std::abs(static_cast<long>(pitch)));
  if (out.a < 10) return ZERR_BAD_PARAM;
  out.pattern = kFractionPattern[out.a % 10];
  out.n = out.a / 10;
  out.v = static_cast<long>(uint64_t{height} * 10 / out.a / 2);
  out.hs = static_cast<long>(uint64_t{width} * 10 / out.a / 2);
  if (pitch >= 0) out.hs = -out.hs;
  if (static_cast<long>(width) - out.v < 0) return ZERR_BAD_PARAM;
  return ZERR_OK;
}

bool corner_border(const RawPage& p) {
  if (p.height < 6 || p.width < 4) return false;
  const uint32_t last = p.width - 1;
  auto pixel = [&](uint32_t y, uint32_t x) { return (p.lines[y][x / 8] >> (7 - x % 8)) & 1; };
  auto left = [&](uint32_t y, int step) {
    if (p.lines[y][0] < 0xF0) return false;
    for (int i = 1; i <= 3; ++i) {
      if (!pixel(static_cast<uint32_t>(static_cast<int>(y) + step * i), 0)) return false;
    }
    return true;
  };
  auto right = [&](uint32_t y, int step) {
    for (uint32_t x = last - 3; x <= last; ++x) {
      if (!pixel(y, x)) return false;
    }
    for (int i = 1; i <= 3; ++i) {
      if (!pixel(static_cast<uint32_t>(static_cast<int>(y) + step * i), last)) return false;
    }
    return true;
  };
  const uint32_t bottom = p.height - 2;
  return left(1, 1) || left(bottom, -1) || right(1, 1) || right(bottom, -1);
}

ZERR shear_vertical(RawPage& page, const Shear& s, bool black, bool bits) {
  const size_t bytes = page.bytes(), stride = (bytes + 7) / 8 * 8;
  std::unique_ptr<uint8_t[]> before;
  std::vector<uint8_t> fill, out;
  std::vector<Piece> pieces;
  try {
    before.reset(new uint8_t[stride * page.height]);
    fill.assign(stride, black ? 0xFF : 0x00);
    out.resize(stride);
    std::vector<Band> columns = bands(s, page.width, bits);
    if (!bits) {
      for (Band& b : columns) b = {b.from * 8, b.to * 8, b.offset};
    }
    pieces = word_pieces(columns, stride);
  } catch (const std::bad_alloc&) {
    return ZERR_NO_MEMORY;
  }
  // Each line is put together from the page as it was, a word at a time.
  for (uint32_t y = 0; y < page.height; ++y) {
    std::memcpy(&before[y * stride], page.lines[y], bytes);
    std::memset(&before[y * stride + bytes], 0, stride - bytes);
  }
  const long h = static_cast<long>(page.height);
  long low = 0, high = 0;  // the offsets' range
  for (const Piece& piece : pieces) {
    low = std::min(low, piece.offset);
    high = std::max(high, piece.offset);
  }
  for (long y = 0; y < h; ++y) {
    uint8_t* const line = out.data();
    if (y + low >= 0 && y + high < h) {
      // Every source line is on the page.
      const uint8_t* const base = &before[static_cast<size_t>(y) * stride];
      uint64_t word = 0;
      for (const Piece& piece : pieces) {
        uint64_t v;
        std::memcpy(&v, base + piece.delta, 8);
        word |= v & piece.mask;
        if (piece.last) {
          std::memcpy(line + piece.word * 8, &word, 8);
          word = 0;
        }
      }
    } else {
      uint64_t word = 0;
      for (const Piece& piece : pieces) {
        const long source = y + piece.offset;
        const uint8_t* from = source >= 0 && source < h ? &before[static_cast<size_t>(source) * stride] : fill.data();
        uint64_t v;
        std::memcpy(&v, from + piece.word * 8, 8);
        word |= v & piece.mask;
        if (piece.last) {
          std::memcpy(line + piece.word * 8, &word, 8);
          word = 0;
        }
      }
    }
    std::memcpy(page.lines[y], line, bytes);
  }
  return ZERR_OK;
}

void shift_line(uint8_t* line, long shift, uint32_t width, bool black) { LineShifter(width).shift(line, shift, black); }

int ones(uint64_t v) {
  v = v - ((v >> 1) & 0x5555555555555555ull);
  v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
  v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<int>((v * 0x0101010101010101ull) >> 56);
}

uint32_t record_bytes(const uint8_t* line, uint32_t width) {
  // A colour change at x is a pixel unlike the one before it (white before
  // column 0); the record holds each change's position.
  const uint32_t bytes = (width + 7) / 8;
  uint32_t changes = 0;
  uint64_t before = 0;
  for (uint32_t i = 0; i < bytes; i += 8) {
    uint64_t v;
    if (i + 8 <= bytes) {
      v = load_be64(line + i);
    } else {
      uint8_t chunk[8] = {};
      std::memcpy(chunk, line + i, bytes - i);
      v = load_be64(chunk);
    }
    uint64_t differ = v ^ ((v >> 1) | (before << 63));
    const uint32_t columns = std::min<uint32_t>(64, width - i * 8);
    if (columns < 64) differ &= ~(~uint64_t{0} >> columns);
    changes += static_cast<uint32_t>(ones(differ));
    before = v & 1;
  }
  return 2 * changes + 12;
}

uint32_t quiet_line(const std::vector<uint32_t>& bytes, uint32_t nominal, uint32_t half_range) {
  if (bytes[nominal] < kQuietBytes) return nominal;
  uint32_t best = nominal;
  uint32_t best_half = bytes[nominal] / 2;
  const long reach = half_range / 2;
  for (int dir : {-1, 1}) {
    for (long i = 1; i <= reach; ++i) {
      const long y = static_cast<long>(nominal) + dir * i;
      if (y < 0 || y >= static_cast<long>(bytes.size())) break;
      if (bytes[y] / 2 < best_half) {
        best = static_cast<uint32_t>(y);
        best_half = bytes[y] / 2;
      }
      if (bytes[y] < kQuietBytes) return best;
    }
  }
  return best;
}

ZERR shear_horizontal(RawPage& page, const Shear& s, DWORD options, bool black) {
  const bool quiet = (options & 0x10) != 0 && s.n / 2 > 3;
  const bool markers = (options & 0x8) != 0;
  try {
    const std::vector<uint32_t> changes = change_lines(page, s, quiet);
    LineShifter shifter(page.width);
    long shift = -(s.v * s.sign);
    size_t next = 0;
    for (uint32_t y = 0; y < page.height; ++y) {
      bool change = false;
      while (next < changes.size() && changes[next] == y) {
        shift += s.sign;
        ++next;
        change = true;
      }
      shifter.shift(page.lines[y], shift, black);
      if (change && markers) {
        std::memset(page.lines[y], 0, page.bytes());
        set_columns(page.lines[y], std::min<uint32_t>(kMarkerStart, page.width), page.width);
      }
    }
  } catch (const std::bad_alloc&) {
    return ZERR_NO_MEMORY;
  }
  return ZERR_OK;
}

ZERR correct(HIPLIMAGE image, int pitch, DWORD options, DWORD fill, uint32_t& pitch_step) {
  RawPage page;
  if (ZERR status = raw_page(image, page)) return status;
  Shear s;
  if (ZERR status = plan(pitch, page.width, page.height, s)) return status;
  pitch_step = s.n;
  bool black = (fill & 0x2) != 0;
  if (!black && (fill & 0x4) != 0) black = corner_border(page);
  if (ZERR status = shear_vertical(page, s, black, (options & 0x1) == 0)) return status;
  if ((options & 0x8) != 0 && s.hs < static_cast<long>(page.height)) {
    for (long h = s.hs; h < static_cast<long>(page.height); h += s.n) {
      if (h > 0) set_columns(page.lines[h - 1], 0, page.width);
    }
  }
  return shear_horizontal(page, s, options, black);
}

}  // namespace skw
