// The two shears that straighten a page.

#include "correct.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "ipl/formats.h"
#include "ipl/image.h"
#include "zcl/bits.h"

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

void copy_bytes(RawPage& page, const Band& b, long y, const uint8_t* fill) {
  const long source = y + b.offset;
  const uint8_t* from = source >= 0 && source < static_cast<long>(page.height) ? page.lines[source] : fill;
  std::memmove(page.lines[y] + b.from, from + b.from, b.to - b.from);
}

ZERR copy_bits(RawPage& page, const Band& b, long y, const uint8_t* fill) {
  const long source = y + b.offset;
  const uint8_t* from = source >= 0 && source < static_cast<long>(page.height) ? page.lines[source] : fill;
  const LONG x = static_cast<LONG>(b.from);
  return ZCLBlt(ZCL_BLT_COPY, from, 0, x, 0, page.lines[y], 0, x, 0, static_cast<LONG>(b.to - b.from), 1);
}

void decode(const uint16_t* record, uint32_t width, RunLine& out) {
  out.clear();
  const size_t words = record[0] / 2;
  for (size_t i = 1; i < words && record[i] < width; i += 2) {
    const uint16_t end = i + 1 < words ? std::min<uint16_t>(record[i + 1], static_cast<uint16_t>(width)) : width;
    out.push_back(record[i]);
    out.push_back(end);
  }
}

// The record bytes the library writes for a line: positions and five widths.
uint32_t record_bytes(const RunLine& line, uint32_t width) {
  size_t positions = line.size();
  if (!line.empty() && line.back() >= width) --positions;
  return static_cast<uint32_t>(2 * positions + 12);
}

ZERR write_lines(HIPLIMAGE image, const std::vector<RunLine>& lines, uint32_t width) {
  DWORD hdpi = 0, vdpi = 0;
  ZERR status = IPLImageGet(image, IPLI_nHDpi, 0, &hdpi, sizeof hdpi);
  if (status == ZERR_OK) status = IPLImageGet(image, IPLI_nVDpi, 0, &vdpi, sizeof vdpi);
  HIPLIMAGE fresh = 0;
  if (status == ZERR_OK) status = IPLImageOpen(&fresh);
  if (status != ZERR_OK) return status;
  const std::pair<DWORD, DWORD> properties[] = {
      {IPLI_dwCmpFmt, ZGCOMPREE},
      {IPLI_nWidth, width},
      {IPLI_nHeight, static_cast<DWORD>(lines.size())},
      {IPLI_nHDpi, hdpi},
      {IPLI_nVDpi, vdpi},
  };
  for (auto [id, value] : properties) {
    if (status == ZERR_OK) status = IPLImageSet(fresh, id, 0, value, sizeof value);
  }
  if (status == ZERR_OK) status = IPLImageAllocate(fresh, 0);
  std::vector<uint16_t> record;
  for (size_t y = 0; y < lines.size() && status == ZERR_OK; ++y) {
    record.assign(1, 0);
    record.insert(record.end(), lines[y].begin(), lines[y].end());
    if (record.size() > 1 && record.back() >= width) record.pop_back();
    record.insert(record.end(), 5, static_cast<uint16_t>(width));
    record[0] = static_cast<uint16_t>(record.size() * 2);
    const DWORD last = y + 1 == lines.size() ? DWORD{IPL_STORE_LAST} : 0;
    status = IPLImageDataStore(fresh, record.data(), record[0], 1, last);
  }
  if (status == ZERR_OK) status = IPLImageReplace(image, fresh);
  if (status != ZERR_OK) IPLImageClose(fresh);
  return status;
}

ZERR run_lines(HIPLIMAGE image, uint32_t width, uint32_t height, std::vector<RunLine>& lines) {
  if (ZERR status = IPLImageConvert(image, ZGCOMPREE)) return status;
  void* table = nullptr;
  if (ZERR status = IPLImageGet(image, IPLI_LineTable, 0, &table, sizeof table)) return status;
  const auto* records = static_cast<const uint16_t* const*>(table);
  try {
    lines.resize(height);
    for (uint32_t y = 0; y < height; ++y) decode(records[y], width, lines[y]);
  } catch (const std::bad_alloc&) {
    return ZERR_NO_MEMORY;
  }
  return ZERR_OK;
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
  std::vector<uint8_t> fill;
  try {
    fill.assign(page.bytes() + 4, black ? 0xFF : 0x00);
  } catch (const std::bad_alloc&) {
    return ZERR_NO_MEMORY;
  }
  const long h = static_cast<long>(page.height);
  for (const Band& b : bands(s, page.width, bits)) {
    // Lines read from below go top down, from above bottom up: no source
    // line is overwritten before it is read.
    const bool down = b.offset >= 0;
    for (long i = 0; i < h; ++i) {
      const long y = down ? i : h - 1 - i;
      if (!bits) {
        copy_bytes(page, b, y, fill.data());
      } else if (ZERR status = copy_bits(page, b, y, fill.data())) {
        return status;
      }
    }
  }
  return ZERR_OK;
}

void shift_line(RunLine& line, long shift, uint32_t width, bool black) {
  if (shift == 0) return;
  const long w = static_cast<long>(width);
  shift = std::clamp(shift, -w, w);
  RunLine out;
  out.reserve(line.size() + 2);
  if (shift > 0 && black) {
    out.push_back(0);
    out.push_back(static_cast<uint16_t>(shift));
  }
  for (size_t i = 0; i + 1 < line.size(); i += 2) {
    long start = line[i] + shift;
    long end = std::min<long>(line[i + 1] + shift, w);
    if (shift < 0 && end <= 0) continue;
    if (start >= w) break;
    start = std::max(start, 0L);
    if (!out.empty() && out.back() == start) {
      out.back() = static_cast<uint16_t>(end);
    } else {
      out.push_back(static_cast<uint16_t>(start));
      out.push_back(static_cast<uint16_t>(end));
    }
  }
  if (shift < 0 && black) {
    const long margin = w + shift;
    if (!out.empty() && out.back() == margin) {
      out.back() = static_cast<uint16_t>(w);
    } else {
      out.push_back(static_cast<uint16_t>(margin));
      out.push_back(static_cast<uint16_t>(w));
    }
  }
  line.swap(out);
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

void shear_horizontal(std::vector<RunLine>& lines, uint32_t width, const Shear& s, DWORD options, bool black) {
  const uint32_t h = static_cast<uint32_t>(lines.size());
  const bool quiet = (options & 0x10) != 0 && s.n / 2 > 3;
  const bool markers = (options & 0x8) != 0;
  // The lines at which the shift grows, nominal and as moved.
  std::vector<uint32_t> changes;
  std::vector<uint32_t> bytes;
  if (quiet) {
    bytes.resize(h);
    for (uint32_t y = 0; y < h; ++y) bytes[y] = record_bytes(lines[y], width);
  }
  uint64_t at = s.n + (pattern_bit(s.pattern, 0) ? 1 : 0);
  for (uint32_t t = 1; at < h; ++t) {
    changes.push_back(quiet ? quiet_line(bytes, static_cast<uint32_t>(at), s.n / 2) : static_cast<uint32_t>(at));
    at += s.n + (pattern_bit(s.pattern, t) ? 1 : 0);
  }
  long shift = -(s.v * s.sign);
  size_t next = 0;
  for (uint32_t y = 0; y < h; ++y) {
    bool change = false;
    while (next < changes.size() && changes[next] == y) {
      shift += s.sign;
      ++next;
      change = true;
    }
    shift_line(lines[y], shift, width, black);
    if (change && markers) lines[y] = {kMarkerStart, static_cast<uint16_t>(width)};
  }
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
  std::vector<RunLine> lines;
  if (ZERR status = run_lines(image, page.width, page.height, lines)) return status;
  if ((options & 0x8) != 0 && s.hs < static_cast<long>(page.height)) {
    for (long h = s.hs; h < static_cast<long>(page.height); h += s.n) {
      if (h > 0) lines[h - 1] = {0, static_cast<uint16_t>(page.width)};
    }
  }
  shear_horizontal(lines, page.width, s, options, black);
  return write_lines(image, lines, page.width);
}

}  // namespace skw
