// Patch-code detection: the bars and gaps of a window of columns, read down
// the page every second line, classed long or short and matched against the
// six codes.

#include <algorithm>
#include <array>
#include <optional>

#include "core/status.h"
#include "ipl/cleanup.h"
#include "run_image.h"
#include "win/time.h"

namespace imglib::enhance {
namespace {

// Bit k of a pattern is 1 when element k (bar, gap, bar, ... from the top) is
// long; the result of each.
struct PatchCode {
  uint8_t pattern;
  DWORD code;
};
constexpr std::array<PatchCode, 6> kCodes = {{{17, 1}, {65, 2}, {68, 4}, {5, 8}, {20, 16}, {80, 32}}};
static_assert(kCodes.size() == 6);

constexpr int kElements = 7;

// Element lengths in sampled lines (1 for the first, 2 for each further),
// classed from the horizontal resolution.
struct Classes {
  long long_min, long_max, short_min, short_max;
  explicit Classes(long dpi) {
    const long l = dpi * 10 / 50, s = dpi * 10 / 125;
    long_min = l - l / 3;
    long_max = l + l / 3;
    // Below 125 dpi the lower bound falls under 1: every length up to the
    // upper bound is short then.
    short_min = std::max(1L, s - s / 3 - 7);
    short_max = s + s / 3 + 7;
  }
};

// The sliding window over the classed elements.
class Elements {
 public:
  explicit Elements(const Classes& c) : classes_(c) {}

  // A change of state after an element of `length`; the code when seven
  // elements now match one.
  std::optional<DWORD> change(bool to_black, long length) {
    if (to_black && count_ == 0) return std::nullopt;  // the white above the first bar
    if (length >= classes_.long_min && length <= classes_.long_max) {
      pattern_ |= 1u << count_;
      ++count_;
    } else if (length >= classes_.short_min && length <= classes_.short_max) {
      ++count_;
    } else {
      pattern_ = 0;
      count_ = 0;
      return std::nullopt;
    }
    if (count_ < kElements) return std::nullopt;
    const auto match = std::find_if(kCodes.begin(), kCodes.end(), [&](const PatchCode& c) { return c.pattern == pattern_; });
    pattern_ >>= 1;
    count_ = kElements - 1;
    if (match != kCodes.end()) return match->code;
    return std::nullopt;
  }

 private:
  const Classes& classes_;
  unsigned pattern_ = 0;
  int count_ = 0;
};

// Black pixels of the line inside [a, b).
uint32_t black_in(Positions p, uint32_t a, uint32_t b, uint32_t width) {
  uint32_t n = 0;
  for (size_t i = first_run_ending_from(p, a + 1, width); i < p.size() && p[i] < b; i += 2)
    n += std::min<uint32_t>(run_end(p, i, width), b) - std::max<uint32_t>(p[i], a);
  return n;
}

std::optional<DWORD> search_column(const RunImage& image, uint32_t x, const Classes& classes) {
  const uint32_t w = image.width(), half = image.hdpi() / 4;
  const uint32_t a = x > half ? x - half : 0, b = std::min<uint64_t>(uint64_t{x} + half, w);
  const uint32_t threshold = (b - a) * 60 / 100;
  const uint32_t limit = std::min<uint64_t>(uint64_t{image.vdpi()} * 4, image.height() - 1);
  Elements elements(classes);
  bool black = false;
  long length = 0;
  for (uint32_t y = 0; y < limit; y += 2) {
    const bool now = black_in(image.line(y), a, b, w) > threshold;
    if (now == black) {
      length += 2;
      continue;
    }
    if (auto code = elements.change(now, length)) return code;
    black = now;
    length = 1;
  }
  return std::nullopt;
}

std::optional<DWORD> search(const RunImage& image, DWORD column) {
  const Classes classes(long(image.hdpi()));
  const uint32_t w = image.width();
  if (column != 0 && column <= w) return search_column(image, column, classes);
  for (uint32_t k = 1; k <= 10; ++k) {
    if (auto code = search_column(image, k * (w / 11), classes)) return code;
  }
  return std::nullopt;
}

}  // namespace
}  // namespace imglib::enhance

ZEXPORT ZERR WINAPI IPLPatchDetect(HIPLIMAGE handle, DWORD column, BOOL* found, DWORD* code, DWORD* milliseconds) {
  using namespace imglib::enhance;
  if (found == nullptr || code == nullptr) return ZERR_BAD_POINTER;
  *found = 0;
  *code = 0;
  const DWORD start = timeGetTime();
  RunImage image;
  if (ZERR status = RunImage::open(handle, image)) return status;
  if (image.width() < 7) return imglib::kBadSize;
  if (auto result = search(image, column)) {
    *found = 1;
    *code = *result;
  }
  if (milliseconds != nullptr) *milliseconds = timeGetTime() - start;
  return ZERR_OK;
}
