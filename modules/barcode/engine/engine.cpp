// The engine's frame: tables built once, the one configuration slot, open,
// find next and close.

#include "engine/engine.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "decoders/postnet.h"
#include "engine/context.h"
#include "engine/tables.h"
#include "search/search.h"

namespace bar {

EngineState& engine() {
  static EngineState state;
  return state;
}

uint32_t PageView::word16(int x, int y) const {
  uint32_t w = 0;
  for (int i = 0; i < 16; i += 8) {
    const int b = x + i;
    if (y < 0 || y >= height || b >= width || b + 8 <= 0) continue;
    // Up to 8 pixels from b, inside the page.
    uint32_t bits = 0;
    const int first = std::max(b, 0);
    const int last = std::min(b + 8, width);
    const uint8_t* bytes = row(y);
    const int lo = first >> 3;
    const int hi = (last - 1) >> 3;
    uint32_t raw = bytes[lo];
    if (hi != lo) raw |= static_cast<uint32_t>(bytes[hi]) << 8;
    bits = (raw >> (first & 7)) & ((1u << (last - first)) - 1);
    w |= bits << (first - x);
  }
  return w & 0xFFFF;
}

int PageView::next_pixel(int x, int end, int y, bool white) const {
  if (x >= end) return end;
  const int last = std::min(end, width);
  if (y < 0 || y >= height || x >= last) return white ? x : end;
  if (x < 0) {
    if (white) return x;
    x = 0;
  }
  const uint8_t* line = row(y);
  const int bytes = (last + 7) >> 3;
  // Eight bytes of the row from byte i, the first pixel in bit 0; the bytes
  // past the row's last are read as white.
  const auto load = [&](int i) {
    uint64_t w = 0;
    if (i + 8 <= bytes) {
      std::memcpy(&w, line + i, 8);
      if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    } else {
      for (int k = 0; i + k < bytes; ++k) w |= uint64_t{line[i + k]} << (8 * k);
    }
    return white ? ~w : w;
  };
  int i = x >> 3;
  uint64_t w = load(i) >> (x & 7);
  int base = x;
  for (;;) {
    if (w != 0) {
      const int found = base + std::countr_zero(w);
      // A black pixel past the page's last column does not count; a white
      // one is there in any case.
      if (found < last) return found;
      return white ? last : end;
    }
    i += 8;
    base = i * 8;
    if (base >= last) return white ? last : end;
    w = load(i);
  }
}

namespace {

// Narrow width and ratio flag each fixed list stands for.
struct ListInfo {
  ListName name;
  uint16_t ratio, narrow;
};
constexpr ListInfo kListInfo[] = {
    {ListName::W10, 0, 10},  {ListName::T6, 0, 6},    {ListName::T2, 0, 3}, {ListName::T3, 0, 4}, {ListName::T4, 0, 5},
    {ListName::T5, 0x10, 5}, {ListName::T7, 0x10, 6}, {ListName::T1, 0, 2}, {ListName::Q6, 0, 6}, {ListName::Q2, 0, 2},
    {ListName::Q3, 0, 3},    {ListName::Q4, 0, 4},    {ListName::Q5, 0, 5}, {ListName::Q7, 0, 7},
};

const ListInfo& info_of(ListName name) {
  for (const ListInfo& i : kListInfo) {
    if (i.name == name) return i;
  }
  return kListInfo[0];
}

int quiet_length(int c, int r, uint16_t mask) {
  int q = c < 5 ? 4 : 0;
  if (mask & kCode39) q += r * c * 3;
  q += std::max(c, 3) * (r + 1);
  if (mask & (kCode128 | kEan13 | kUpcA | kUpcE | kCode93)) q += 5 * c;
  return q;
}

void build_fixed_chains(EngineConfig& cfg) {
  for (size_t i = 0; i < kTwoWidthChain.size(); ++i) {
    const ListInfo& li = info_of(kTwoWidthChain[i]);
    cfg.twoNodes[i] = {i + 1 < kTwoWidthChain.size() ? &cfg.twoNodes[i + 1] : nullptr, class_list(li.name), 0, li.ratio,
                       li.narrow};
  }
  for (size_t i = 0; i < kFourWidthChain.size(); ++i) {
    const ListInfo& li = info_of(kFourWidthChain[i]);
    cfg.fourNodes[i] = {i + 1 < kFourWidthChain.size() ? &cfg.fourNodes[i + 1] : nullptr, class_list(li.name), 0,
                        li.ratio, li.narrow};
  }
  for (int v = 0; v < 3; ++v) {
    cfg.twoChain[v] = &cfg.twoNodes[0];
    cfg.fourChain[v] = &cfg.fourNodes[0];
  }
}

// Nodes for a given narrow width: default, variant 0x400, variant 0x200.
void build_width_nodes(EngineConfig& cfg, int c) {
  const uint16_t ratio = cfg.ratio == 2 ? 0x10 : 0;
  BarClassList two, four, fourVariant;
  if (c <= 7) {
    two = two_width_list(c, cfg.ratio);
    four = four_width_list(c, false);
    fourVariant = four_width_list(c, true);
  } else {
    cfg.twoComputed[0] = computed_two_width(c, cfg.ratio);
    cfg.fourComputed[0] = computed_four_width(c);
    two = BarClassList(cfg.twoComputed.data(), 1);
    four = fourVariant = BarClassList(cfg.fourComputed.data(), 1);
  }
  for (int v = 0; v < 3; ++v) {
    cfg.twoNodes[v] = {nullptr, two, 0, ratio, static_cast<uint16_t>(c)};
    cfg.fourNodes[v] = {nullptr, v == 0 ? four : fourVariant, 0, ratio, static_cast<uint16_t>(c)};
    cfg.twoChain[v] = &cfg.twoNodes[v];
    cfg.fourChain[v] = &cfg.fourNodes[v];
  }
}

bool valid_mask(uint16_t mask) {
  if (mask == 0 || (mask & ~kAllSymbologies) != 0) return false;
  if ((mask & kEan13) && (mask & kUpcA)) return false;
  if ((mask & kInterleaved25) && (mask & kLinear25)) return false;
  return true;
}

void clear_outputs(BarFindBlock& b) {
  b.findStatus = 1;
  b.orientation = 0;
  b.textLength = b.column = b.line = b.linesTried = b.waiting = b.symbology = 0;
  b.rowAdvance = b.columnAdvance = b.seen = 0;
  b.extentAcross = b.extentAlong = 0;
}

void report(BarFindBlock& b, const FoundSymbol& s) {
  b.findStatus = 0;
  b.orientation = s.orientation;
  std::memcpy(b.text, s.text, sizeof b.text);
  b.textLength = s.textLength;
  b.column = s.column;
  b.line = s.line;
  b.linesTried = s.linesTried;
  b.symbology = s.symbology;
  b.rowAdvance = s.rowAdvance;
  b.columnAdvance = s.columnAdvance;
  b.extentAcross = s.extentAcross;
  b.extentAlong = s.extentAlong;
}

void hand_out_stored(BarFindBlock& b) {
  EngineState& st = engine();
  const int remaining = st.storedCount - st.storedNext;
  if (remaining <= 0) {
    b.status = kEngineInvalid;
    return;
  }
  report(b, st.stored[st.storedNext]);
  ++st.storedNext;
  b.waiting = static_cast<uint16_t>(remaining - 1);
  b.status = kEngineOk;
}

int identify_count(uint16_t mask) {
  int n = 12;
  if (mask & kCode128) n = 14;
  if (mask & kCodabar) n = 16;
  if (mask & (kEan13 | kUpcA | kUpcE | kCode93 | kInterleaved25)) n = 17;
  if (mask & kLinear25) n = 27;
  return n;
}

bool build_context(const BarFindBlock& b, ScanContext& c) {
  if (b.bitsPerLine < 8 || b.page == nullptr || b.width == 0 || b.height == 0 || b.spacing == 0) return false;
  // A line must hold the page's width.
  if (b.bitsPerLine < b.width) return false;
  const EngineConfig& cfg = engine().config;
  c.page = {b.page, b.bitsPerLine / 8, b.width, b.height, b.filler, b.firstLine};
  c.flags = b.flags | cfg.ratioWord;
  c.trace = b.trace;
  c.dpiCode = b.dpiCode;
  c.enabled = c.candidates = cfg.symbologies;
  c.check = (c.flags & kCheckChar) != 0;
  c.check7 = (b.trace & 1) != 0;
  c.spacing = b.spacing;
  c.length = b.length == 0 ? 1 : b.length;
  c.ratio = cfg.ratio;
  c.quiet = cfg.quiet;
  c.startLine = b.startLine;
  c.startColumn = b.startColumn;
  c.lineLimit = b.lineLimit;
  c.identifyCount = identify_count(cfg.symbologies);
  const int variant = (c.flags & kThinVariant) ? 2 : (c.flags & kThickVariant) ? 1 : 0;
  c.twoChain = cfg.twoChain[variant];
  c.fourChain = cfg.fourChain[variant];
  const int dpi = static_cast<int>(BarResolutionFromCode(b.dpiCode));
  c.quietUnit = (dpi * 75 + 500) / 1000 / 16 + 1;
  return true;
}

void clear_found_flags(EngineConfig& cfg) {
  for (BarClassNode& n : cfg.twoNodes) n.found = 0;
  for (BarClassNode& n : cfg.fourNodes) n.found = 0;
}

}  // namespace

void measure_advance(const ScanContext& c, FoundSymbol& s) {
  if (!c.axis.columns) {
    const Axis rows{false};
    const int depth = BarFollowEdge(c.page, rows, s.column, s.line, 1, 600, 4);
    s.rowAdvance = static_cast<uint16_t>(std::min(65535, s.line + depth + 20));
    s.columnAdvance = s.column;
  } else {
    const Axis cols{true};
    const int extent = BarFollowEdge(c.page, cols, s.line, s.column, 1, 600, 4);
    s.columnAdvance = static_cast<uint16_t>(std::min(65535, s.column + extent + 20));
    s.rowAdvance = s.line;
  }
}

FoundSymbol found_symbol(const ScanContext& c) {
  FoundSymbol s;
  s.orientation = c.orientation;
  std::memcpy(s.text, c.text, sizeof s.text);
  s.textLength = static_cast<uint16_t>(c.textLength);
  const int along = c.position, across = c.line;
  s.column = static_cast<uint16_t>(c.axis.columns ? across : along);
  s.line = static_cast<uint16_t>(c.axis.columns ? along : across);
  s.linesTried = static_cast<uint16_t>(std::min(c.linesTried, 65535));
  s.symbology = c.symbology;
  s.extentAlong = static_cast<uint16_t>(std::clamp(c.extentAlong, 0, 65535));
  // The bars' whole height: the slope trace stops at 65 lines each way and
  // at a speck, and a second find of the same symbol further along its bars
  // must still fall inside the first one's box.
  const int up = BarFollowEdge(c.page, c.axis, c.position, c.line, -1, 600, 4);
  const int down = BarFollowEdge(c.page, c.axis, c.position, c.line, 1, 600, 4);
  s.extentAcross = static_cast<uint16_t>(std::clamp(std::max(c.extentAcross, up + down), 0, 65535));
  return s;
}

void BarEngineInit() {
  EngineState& st = engine();
  if (st.tablesBuilt) return;
  build_byte_tables();
  st.tablesBuilt = true;
}

void BarEngineFreeAll() { engine().tablesBuilt = false; }

void BarEngineOpen(BarOpenBlock& block) {
  BarEngineInit();
  block.handle = 0;
  EngineState& st = engine();
  if (!valid_mask(block.symbologies)) {
    block.status = kEngineInvalid;
    return;
  }
  if (st.config.inUse) {
    block.status = kEngineSlotTaken;
    return;
  }
  EngineConfig& cfg = st.config;
  cfg = EngineConfig{};
  if (block.symbologies & kPostnet) {
    cfg.symbologies = kPostnet;
    cfg.inUse = true;
    block.status = kEngineOk;
    return;
  }
  if (block.narrow == 1) {
    block.status = kEngineInvalid;
    return;
  }
  // 0x800 puts every find of this open into statistics mode (the learn step).
  cfg.ratioWord = block.ratio & (kRatioTwo | kStatistics);
  cfg.ratio = (block.ratio & kRatioTwo) ? 2 : 3;
  cfg.symbologies = block.symbologies;
  cfg.narrow = block.narrow;
  if (block.narrow == 0) {
    build_fixed_chains(cfg);
    cfg.quiet = 40;
  } else {
    build_width_nodes(cfg, block.narrow);
    cfg.quiet = quiet_length(block.narrow, cfg.ratio, cfg.symbologies);
  }
  cfg.inUse = true;
  block.status = kEngineOk;
}

void BarEngineFindNext(BarFindBlock& b) {
  EngineState& st = engine();
  if (b.handle != 0 || !st.config.inUse) {
    b.status = kEngineInvalid;
    return;
  }
  clear_outputs(b);
  st.seen = SeenRecord{};
  if (b.flags & kContinue) {
    hand_out_stored(b);
    return;
  }
  st.storedCount = st.storedNext = 0;
  ScanContext c;
  if (!build_context(b, c)) {
    b.status = kEngineInvalid;
    return;
  }
  b.status = kEngineOk;
  const bool postnet = st.config.symbologies == kPostnet;
  if (!postnet) clear_found_flags(st.config);
  if ((postnet ? BarPostnetSearch(c) : BarSearch(c)) != 0) {
    b.findStatus = 1;
    b.linesTried = static_cast<uint16_t>(std::min(c.linesTried, 65535));
    if (st.seen.set) {
      b.seen = 1;
      b.orientation = st.seen.orientation;
      b.column = st.seen.column;
      b.line = st.seen.line;
      b.symbology = st.seen.symbology;
    }
    return;
  }
  FoundSymbol s = st.storedCount > 0 ? st.stored[0] : found_symbol(c);
  if (!(b.flags & kReportAdvance)) {
    s.rowAdvance = s.columnAdvance = 0;
  } else if (st.storedCount == 0) {
    measure_advance(c, s);
  }
  report(b, s);
  if (st.storedCount > 0) {
    // The first stored symbol is the one just reported.
    st.storedNext = 1;
    b.waiting = static_cast<uint16_t>(st.storedCount - 1);
  }
}

void BarEngineClose(BarCloseBlock& block) {
  if (block.handle != 0) {
    block.status = kEngineInvalid;
    return;
  }
  engine().config.inUse = false;
  engine().storedCount = engine().storedNext = 0;
  block.status = kEngineOk;
}

uint32_t BarDpiCode(uint32_t dpi) {
  constexpr uint32_t kDpi[][2] = {{75, 0x001},  {100, 0x002}, {150, 0x004}, {200, 0x008}, {240, 0x010}, {300, 0x020},
                                  {400, 0x040}, {600, 0x080}, {180, 0x200}, {360, 0x400}, {720, 0x800}};
  for (const auto& d : kDpi) {
    if (d[0] == dpi) return d[1];
  }
  return 0x008;
}

uint32_t BarResolutionFromCode(uint32_t code) {
  constexpr uint32_t kDpi[] = {75, 100, 150, 200, 240, 300, 400, 600, 0, 180, 360, 720};
  for (int i = 0; i < 12; ++i) {
    if (code == (1u << i) && kDpi[i] != 0) return kDpi[i];
  }
  return 200;
}

}  // namespace bar
