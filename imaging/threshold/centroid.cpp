// The "Centroid" method: each pixel against the mean and deviation of the
// (2s+1)-square window around it. Window sums are running sums: per column
// the sums of the window's lines move down a line at a time, and along a
// line the window moves a column at a time, so the cost per pixel does not
// grow with s; only a line of column sums is held besides the pages.

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "threshold/dynamic_threshold.h"

namespace imglib::threshold {
namespace {

// A pixel lighter than this is always white.
constexpr unsigned kAlwaysWhite = 230;

constexpr std::array<uint32_t, 256> kSquares = [] {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) t[i] = i * i;
  return t;
}();

// The decision for one pixel, with the window's statistics asked for only
// when the fixed rules leave it open.
struct Rule {
  unsigned fixed;
  int min_deviation;
  unsigned flat_threshold;
  double average_weight;
  double deviation_weight;
  uint64_t area;

  template <class Stats>
  bool black(unsigned p, Stats&& stats) const {
    if (p < fixed) return true;
    if (p > kAlwaysWhite) return false;
    uint64_t sum = 0, squares = 0;
    stats(sum, squares);
    const auto mean = static_cast<double>(sum / area);
    const double exact_mean = static_cast<double>(sum) / static_cast<double>(area);
    const double variance = static_cast<double>(squares) / static_cast<double>(area) - exact_mean * exact_mean;
    const int deviation = variance > 0 ? static_cast<int>(std::sqrt(variance)) : 0;
    if (deviation < min_deviation) return p < flat_threshold;
    // p < trunc(T) for the integer p is T >= p + 1, without converting T.
    const double t = mean * average_weight - static_cast<double>(deviation) * deviation_weight;
    return t >= static_cast<double>(p) + 1.0;
  }
};

Rule rule_of(const CentroidInputs& in, const CentroidTuning& tuning, uint64_t side) {
  // The weights are hundredths, kept to single precision.
  const float average = static_cast<float>(tuning.average_weight * 0.01);
  const float deviation = static_cast<float>(tuning.deviation_weight * 0.01);
  const unsigned flat = static_cast<unsigned>(std::clamp(tuning.flat_threshold, 0, 256));
  return {in.fixed_threshold, tuning.min_deviation, flat, average, deviation, side * side};
}

class ColumnSums {
 public:
  ColumnSums(const uint8_t* const* rows, DWORD width) : rows_(rows), sum_(width, 0), squares_(width, 0) {}

  void add(DWORD y) { step(rows_[y], +1); }
  void drop(DWORD y) { step(rows_[y], -1); }
  uint64_t sum(DWORD x) const { return sum_[x]; }
  uint64_t squares(DWORD x) const { return squares_[x]; }

 private:
  void step(const uint8_t* row, int sign) {
    for (size_t x = 0; x < sum_.size(); ++x) {
      sum_[x] += static_cast<uint64_t>(sign * int64_t{row[x]});
      squares_[x] += static_cast<uint64_t>(sign * int64_t{kSquares[row[x]]});
    }
  }

  const uint8_t* const* rows_;
  std::vector<uint64_t> sum_, squares_;
};

// One line y of the page, whose column sums cover lines y - s to y + s.
void threshold_line(const uint8_t* row, uint8_t* out, DWORD width, DWORD s, const ColumnSums& columns,
                    const Rule& rule) {
  uint64_t sum = 0, squares = 0;
  for (DWORD x = 0; x < 2 * s; ++x) sum += columns.sum(x), squares += columns.squares(x);
  for (DWORD x = s; x + s < width; ++x) {
    sum += columns.sum(x + s);
    squares += columns.squares(x + s);
    const bool black = rule.black(row[x], [&](uint64_t& sm, uint64_t& sq) { sm = sum, sq = squares; });
    if (black) out[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    sum -= columns.sum(x - s);
    squares -= columns.squares(x - s);
  }
}

}  // namespace

void centroid_threshold(const IPLImage& gray, IPLImage& bitonal, const CentroidInputs& in, const CentroidTuning& tuning) {
  const DWORD width = gray.nWidth;
  const DWORD height = gray.nHeight;
  const DWORD s = in.half_size;
  // The window lies wholly inside the page: without room for one, no pixel
  // is thresholded and the page stays white.
  if (uint64_t{s} * 2 < height && uint64_t{s} * 2 < width) {
    const auto* rows = reinterpret_cast<const uint8_t* const*>(gray.lines.table());
    auto* const* out = reinterpret_cast<uint8_t* const*>(bitonal.lines.table());
    const Rule rule = rule_of(in, tuning, uint64_t{s} * 2 + 1);
    ColumnSums columns(rows, width);
    for (DWORD y = 0; y < 2 * s; ++y) columns.add(y);
    for (DWORD y = s; y + s < height; ++y) {
      columns.add(y + s);
      threshold_line(rows[y], out[y], width, s, columns, rule);
      columns.drop(y - s);
    }
  }
  remove_isolated_dots(bitonal);
  fill_edge_notches(bitonal);
  remove_edge_bumps(bitonal);
}

}  // namespace imglib::threshold
