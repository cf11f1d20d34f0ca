// The page reader.

#include "module/reader.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/learn.h"
#include "ipl/formats.h"
#include "ipl/image.h"
#include "win/memory.h"
#include "win/time.h"
#include "zcl/bits.h"

namespace bar {
namespace {

constexpr uint32_t kMargin = 140;  // blank lines above and below the page
constexpr ZERR kLearnRefused = -47;
constexpr uint32_t kMaxPitch = 8190;

struct Quality {
  uint32_t spacing, trace;
};

Quality quality_values(uint32_t quality, uint32_t height) {
  switch (quality) {
    case 2:
      return {height / 5, 4};
    case 3:
      return {height / 11, 8};
    default:
      return {height / 3, 2};
  }
}

uint64_t little_endian(uint64_t v) {
  if constexpr (std::endian::native == std::endian::big) return __builtin_bswap64(v);
  return v;
}

DWORD property(HIPLIMAGE image, DWORD id, ZERR& status) {
  DWORD value = 0;
  if (status == ZERR_OK) status = IPLImageGet(image, id, 0, &value, sizeof value);
  return value;
}

// The engine's view of the page and the pass in progress.
struct Pass {
  BarFindBlock& find;
  const uint8_t* page;  // first line of the page in the buffer
  uint32_t pitch, width, height;
  const BarLineFiller* filler;  // the page's lines set on first read, or none
  uint32_t rowOffset = 0, columnOffset = 0;
};

// Gives the engine the page from the pass's offsets on.
void place(Pass& p) {
  const uint32_t byte = p.columnOffset / 8;
  p.find.page = p.page + static_cast<size_t>(p.rowOffset) * p.pitch + byte;
  p.find.filler = p.filler;
  p.find.firstLine = p.rowOffset;
  p.find.width = static_cast<uint16_t>(std::min<uint32_t>(p.width - byte * 8, 65535));
  p.find.height = static_cast<uint16_t>(std::min<uint32_t>(p.height - p.rowOffset, 65535));
}

struct Results {
  BarReadRequest& request;
  std::vector<BarGeometry>& geometry;
  uint32_t minHeight;
};

// The start of a find lies within a box round another's start as long and
// as tall as that symbol each way: a symbol found again on another line of a
// skewed symbol starts a little before or above the first find, not only after
// and below it.
bool inside(const BarGeometry& box, const BarGeometry& point) {
  return std::abs(point.column - box.column) <= box.along && std::abs(point.line - box.line) <= box.across;
}

// Two finds are one symbol when the shorter text lies inside the longer and
// the start of either lies inside the other's box.
bool same_symbol(const BarReadResult* results, const BarGeometry* geometry, uint32_t i, uint32_t j) {
  const bool iShorter = geometry[i].textLength <= geometry[j].textLength;
  const uint32_t shorter = iShorter ? i : j, longer = iShorter ? j : i;
  const std::string_view inner(results[shorter].text, geometry[shorter].textLength);
  const std::string_view outer(results[longer].text, geometry[longer].textLength);
  if (outer.find(inner) == std::string_view::npos) return false;
  return inside(geometry[i], geometry[j]) || inside(geometry[j], geometry[i]);
}

// Records a find at the page position the offsets give; one outside the
// page is passed over.
void record(Results& r, const Pass& p, uint32_t limit) {
  const BarFindBlock& f = p.find;
  const uint32_t column = f.column + (p.columnOffset / 8) * 8;
  const uint32_t line = f.line + p.rowOffset;
  if (column >= p.width || line >= p.height || r.request.count >= limit) return;
  BarReadResult& out = r.request.results[r.request.count];
  const uint32_t length = std::min<uint32_t>(f.textLength, kTextSize);
  std::memcpy(out.text, f.text, length);
  out.text[length] = 0;
  out.column = column;
  out.line = line;
  out.symbology = f.symbology;
  out.orientation = f.orientation;
  // Across the scan the box is at least the least bar height the settings
  // give: the bars measured at a find that lies near the symbol's top or
  // bottom, or among specks, are shorter than the symbol, and a second find
  // of it further along its bars must still count as the same symbol.
  r.geometry[r.request.count] = {static_cast<int32_t>(line),
                                 static_cast<int32_t>(column),
                                 static_cast<int32_t>(std::max<uint32_t>(f.extentAlong, 3 * r.minHeight)),
                                 static_cast<int32_t>(std::max<uint32_t>(f.extentAcross, r.minHeight)),
                                 static_cast<int32_t>(length),
                                 0};
  // A symbol found again (on a later pass, or by the search of the lines
  // below it) is not counted against the page's limit: the one the duplicate
  // rule keeps (the longer text, the later find when equal) takes the earlier
  // slot.
  const uint32_t at = r.request.count;
  for (uint32_t i = 0; i < at; ++i) {
    if (!same_symbol(r.request.results, r.geometry.data(), i, at)) continue;
    if (r.geometry[at].textLength >= r.geometry[i].textLength) {
      r.request.results[i] = r.request.results[at];
      r.geometry[i] = r.geometry[at];
    }
    return;
  }
  ++r.request.count;
}

// One pass over the page: finds until the limit or the page's end.
void run_pass(Pass& p, Results& r, uint32_t limit, bool byColumns, uint32_t spacing) {
  BarFindBlock& f = p.find;
  while (r.request.count < limit) {
    place(p);
    if (f.width == 0 || f.height == 0) return;
    f.flags &= ~kContinue;
    BarEngineFindNext(f);
    if (f.status != kEngineOk || f.findStatus != 0) return;
    const uint16_t rowAdvance = f.rowAdvance, columnAdvance = f.columnAdvance;
    uint32_t waiting = f.waiting;
    record(r, p, limit);
    if (waiting > 0) {
      uint32_t n = std::min<uint32_t>(waiting, r.request.perLine > 0 ? r.request.perLine - 1 : 0);
      n = std::min<uint32_t>(n, limit - r.request.count);
      f.flags |= kContinue;
      for (uint32_t i = 0; i < n; ++i) {
        BarEngineFindNext(f);
        if (f.status != kEngineOk) break;
        record(r, p, limit);
      }
      f.flags &= ~kContinue;
    }
    if (!byColumns) {
      p.rowOffset += std::max<uint32_t>(rowAdvance, spacing);
      if (p.rowOffset >= p.height) return;
    } else {
      // Exact positions: the engine gets the page from the byte that holds
      // the advanced column, and the byte's first column is added back.
      p.columnOffset = p.columnOffset / 8 * 8 + std::max<uint32_t>(columnAdvance, 1);
      if (p.columnOffset >= p.width) return;
    }
  }
}

// Sets the black runs of a run-transition record into a cleared buffer line
// whose bytes hold their first pixel in the lowest bit: pixel x is bit x % 64
// of the little-endian word x / 64. Only the record's own entries are read
// (as many as its length word says), pairs of start and end, up to a start
// at or past `columns`; an end past it stops there, and an end not after its
// start holds no black, as every reader of run lines takes them.
inline void set_runs_reversed_in(const uint16_t* record, uint32_t columns, uint8_t* line, size_t bytes) {
  size_t entries = record[0] / 2;
  entries = entries > 0 ? entries - 1 : 0;
  const uint16_t* p = record + 1;
  const uint16_t* const end = p + (entries & ~size_t{1});
  uint64_t acc = 0;
  size_t word = 0;
  const auto flush = [&] {
    if (acc == 0) return;
    const size_t at = word * 8;
    if (at + 8 <= bytes) {
      uint64_t v;
      std::memcpy(&v, line + at, 8);
      v |= little_endian(acc);
      std::memcpy(line + at, &v, 8);
    } else {
      for (size_t i = 0; at + i < bytes; ++i) line[at + i] |= static_cast<uint8_t>(acc >> (8 * i));
    }
    acc = 0;
  };
  for (; p != end; p += 2) {
    const uint32_t start = p[0];
    if (start >= columns) break;
    const uint32_t stop = std::min<uint32_t>(p[1], columns);
    if (stop <= start) continue;
    const size_t first = start >> 6, last = (stop - 1) >> 6;
    if (first != word) {
      flush();
      word = first;
    }
    const uint64_t head = ~0ull << (start & 63);
    const uint64_t tail = ~0ull >> (63 - ((stop - 1) & 63));
    if (first == last) {
      acc |= head & tail;
      continue;
    }
    acc |= head;
    flush();
    // Words wholly inside the run are wholly inside the line.
    for (size_t w = first + 1; w < last; ++w) std::memset(line + w * 8, 0xFF, 8);
    word = last;
    acc = tail;
  }
  flush();
}

void set_runs_plain(const uint16_t* record, uint32_t columns, uint8_t* line, size_t bytes) {
  set_runs_reversed_in(record, columns, line, bytes);
}

// The same, built for processors with the flag-free shifts, which spare the
// moves of every shift count into one register.
[[gnu::target("bmi,bmi2"), gnu::flatten]] void set_runs_bmi2(const uint16_t* record, uint32_t columns,
                                                              uint8_t* line, size_t bytes) {
  set_runs_reversed_in(record, columns, line, bytes);
}

void set_runs_reversed(const uint16_t* record, uint32_t columns, uint8_t* line, size_t bytes) {
  static const bool bmi2 = __builtin_cpu_supports("bmi2");
  (bmi2 ? set_runs_bmi2 : set_runs_plain)(record, columns, line, bytes);
}

enum class LearnOutcome { learned, nothing, refused };

// The learn step over the page: the request then reads with the learned
// ratio, narrow width and bar height.
LearnOutcome learn(const uint8_t* page, BarReadRequest& request, uint32_t width, uint32_t height, uint32_t pitch) {
  BarLearnBlock block{};
  block.page = page;
  block.bitsPerLine = static_cast<uint16_t>(pitch * 8);
  block.width = static_cast<uint16_t>(std::min(width, pitch * 8));
  block.height = static_cast<uint16_t>(std::min<uint32_t>(height, 65535));
  block.orientations = static_cast<uint16_t>(request.orientations & 0xF);
  // A mask past 16 bits is refused like any other bad mask.
  block.symbologies = request.symbologies > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(request.symbologies);
  block.length = static_cast<uint16_t>(std::min<uint32_t>(request.length, 65535));
  char text[kTextSize];
  BarEngineLearn(block, text);
  if (block.status != kEngineOk) return LearnOutcome::refused;
  if (block.learnStatus != 0) return LearnOutcome::nothing;
  request.ratioTwo = block.ratio != 0;
  request.narrow = block.narrow;
  request.height = block.barHeight;
  return LearnOutcome::learned;
}

// The page's lines as the copy takes them from the image.
struct Source {
  DWORD format = 0;
  const BYTE* const* lines = nullptr;
  uint8_t* page = nullptr;  // the buffer's first page line
  uint32_t columns = 0;     // those a buffer line holds
  size_t bytes = 0;         // of a raw line copied
  uint32_t pitch = 0;
  std::vector<uint8_t> filled;  // a flag per page line
  BarLineFiller filler{};
};

ZERR open_source(HIPLIMAGE image, Source& s, uint8_t* page, uint32_t width, uint32_t pitch) {
  ZERR status = ZERR_OK;
  s.format = property(image, IPLI_dwCmpFmt, status);
  void* address = nullptr;
  if (status == ZERR_OK) status = IPLImageGet(image, IPLI_LineTable, 0, &address, sizeof address);
  if (status != ZERR_OK) return status;
  DWORD imagePitch = property(image, IPLI_nPitch, status);
  if (status != ZERR_OK) return status;
  s.lines = static_cast<const BYTE* const*>(address);
  s.page = page;
  // The columns a buffer line holds; those past the page's width stay white.
  s.columns = std::min<uint32_t>(width, pitch * 8);
  s.bytes = std::min<size_t>({imagePitch, (size_t{width} + 7) / 8, pitch});
  s.pitch = pitch;
  return ZERR_OK;
}

void copy_line(const Source& s, uint32_t y) {
  uint8_t* out = s.page + static_cast<size_t>(y) * s.pitch;
  if (s.format == ZGCOMPRAW) {
    std::memcpy(out, s.lines[y], s.bytes);
    std::memset(out + s.bytes, 0, s.pitch - s.bytes);
    if (s.columns % 8 != 0) out[s.columns / 8] &= static_cast<uint8_t>(0xFF00 >> (s.columns % 8));
    ZCLBitsex(out, s.pitch);
  } else {
    // A run-transition line is set straight into the buffer in its bit
    // order: one pass over the line, no work line to clear, copy and turn.
    std::memset(out, 0, s.pitch);
    set_runs_reversed(reinterpret_cast<const uint16_t*>(s.lines[y]), s.columns, out, s.pitch);
  }
}

void fill_line(void* owner, uint32_t line) {
  auto& s = *static_cast<Source*>(owner);
  copy_line(s, line);
  s.filled[line] = 1;
}

ZERR read_buffer(const uint8_t* page, BarReadRequest& request, uint32_t width, uint32_t height, uint32_t pitch,
                 uint32_t dpi, Source* lazy) {
  const Quality q = quality_values(request.quality, request.height);
  if (request.learnEnable != 0) {
    // The learn step reads the page itself: every line is set first.
    if (lazy != nullptr) {
      for (uint32_t y = 0; y < height; ++y) {
        if (lazy->filled[y] == 0) fill_line(lazy, y);
      }
      lazy = nullptr;
    }
    const LearnOutcome learned = learn(page, request, width, height, pitch);
    if (learned != LearnOutcome::learned) return learned == LearnOutcome::refused ? kLearnRefused : ZERR_OK;
  }
  uint16_t flags = BarFlagsWord(request.orientations, request.qualifiers, request.perLine);
  const bool horizontal = (flags & kHorizontal) != 0, vertical = (flags & kVertical) != 0;
  const bool twoPasses = horizontal && vertical;
  BarOpenBlock open{static_cast<uint16_t>(request.ratioTwo != 0 ? kRatioTwo : 0),
                    static_cast<uint16_t>(request.symbologies & 0xFFFF),
                    static_cast<uint16_t>(std::min<uint32_t>(request.narrow, 65535)), 0, 0};
  BarEngineOpen(open);
  if (open.status != kEngineOk) return ZERR_NOT_OPEN;
  BarFindBlock find{};
  find.handle = open.handle;
  find.bitsPerLine = static_cast<uint16_t>(pitch * 8);
  find.flags = twoPasses ? static_cast<uint16_t>(flags & ~kVertical) : flags;
  // A spacing of 0 would read nothing: at least every line.
  find.spacing = static_cast<uint16_t>(std::clamp<uint32_t>(q.spacing, 1, 65535));
  find.length = static_cast<uint16_t>(std::min<uint32_t>(request.length, 65535));
  find.trace = q.trace;
  find.dpiCode = BarDpiCode(dpi);
  const uint32_t limit = (request.symbologies & kPostnet) ? 1 : std::min<uint32_t>(request.perPage, kMaxResults);
  std::vector<BarGeometry> geometry(kMaxResults);
  Results results{request, geometry, request.height};
  const uint32_t pageWidth = std::min(width, pitch * 8);
  Pass pass{find, page, pitch, pageWidth, height, lazy != nullptr ? &lazy->filler : nullptr};
  run_pass(pass, results, limit, !horizontal, find.spacing);
  if (twoPasses) {
    pass.rowOffset = pass.columnOffset = 0;
    find.flags = static_cast<uint16_t>((flags & ~kHorizontal) | (request.orientations & ~kHorizontal & 0xFFFF));
    find.startLine = find.startColumn = 0;
    run_pass(pass, results, limit, true, find.spacing);
  }
  BarDropDuplicates(request.results, geometry.data(), request.count);
  BarCloseBlock close{open.handle, 0};
  BarEngineClose(close);
  return ZERR_OK;
}

}  // namespace

uint16_t BarFlagsWord(uint32_t orientations, uint32_t qualifiers, uint32_t perLine) {
  uint16_t flags = static_cast<uint16_t>((orientations | qualifiers | 0x8040) & 0xFFFF);
  if (flags & kCheckChar) flags |= kDropCheck;
  if (perLine > 1) flags |= kSeveralPerLine;
  return flags;
}

ZERR BarCopyPage(HIPLIMAGE image, uint8_t* page, uint32_t width, uint32_t height, uint32_t pitch) {
  Source source;
  if (ZERR status = open_source(image, source, page + static_cast<size_t>(kMargin) * pitch, width, pitch)) {
    return status;
  }
  for (uint32_t y = 0; y < height; ++y) copy_line(source, y);
  return ZERR_OK;
}

void BarDropDuplicates(BarReadResult* results, BarGeometry* geometry, uint32_t& count) {
  for (uint32_t i = 0; i < count; ++i) {
    for (uint32_t j = i + 1; j < count; ++j) {
      // The shorter (i when equal) is the one dropped.
      if (!same_symbol(results, geometry, i, j)) continue;
      geometry[geometry[i].textLength <= geometry[j].textLength ? i : j].dropped = 1;
    }
  }
  uint32_t kept = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (geometry[i].dropped) continue;
    if (kept != i) {
      results[kept] = results[i];
      geometry[kept] = geometry[i];
    }
    ++kept;
  }
  count = kept;
}

ZERR BarReadPage(HIPLIMAGE image, BarReadRequest& request) {
  request.count = 0;
  const DWORD started = timeGetTime();
  ZERR status = ZERR_OK;
  const uint32_t width = property(image, IPLI_nWidth, status);
  const uint32_t height = property(image, IPLI_nHeight, status);
  const uint32_t dpi = property(image, IPLI_nHDpi, status);
  if (status != ZERR_OK) {
    request.time = timeGetTime() - started;
    return status;
  }
  // The engine's lines: whole 16-bit words, at most 8190 bytes (its bits
  // per line are 16 bits); columns past them are not read.
  const uint32_t pitch = std::min<uint32_t>((width + 15) / 16 * 2, kMaxPitch);
  const uint64_t bytes = (uint64_t{height} + 2 * kMargin) * pitch;
  uint8_t* page = nullptr;
  if (bytes == 0 || bytes > 0xFFFFFFFFu) {
    status = bytes == 0 ? ZERR_OK : ZERR_NO_MEMORY;
  } else {
    // Only the margins are cleared: the copy writes every byte of a page
    // line before the engine reads it.
    page = static_cast<uint8_t*>(IPLGlobalAlloc(static_cast<DWORD>(bytes), GMEM_MOVEABLE, &status));
    if (page != nullptr) {
      const size_t margin = size_t{kMargin} * pitch;
      std::memset(page, 0, margin);
      std::memset(page + bytes - margin, 0, margin);
    }
  }
  if (page == nullptr) {
    request.time = timeGetTime() - started;
    return status != ZERR_OK ? status : ZERR_NO_MEMORY;
  }
  // A line is set in the buffer when the search first reads it: most of a
  // page's lines are never read.
  Source source;
  status = open_source(image, source, page + static_cast<size_t>(kMargin) * pitch, width, pitch);
  if (status == ZERR_OK) {
    source.filled.assign(height, 0);
    source.filler = {source.filled.data(), fill_line, &source};
    status = read_buffer(source.page, request, width, height, pitch, dpi, &source);
  }
  IPLGlobalFree(page);
  request.time = timeGetTime() - started;
  return status;
}

}  // namespace bar
