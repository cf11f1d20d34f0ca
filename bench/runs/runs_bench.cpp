// A 300-dpi letter page (2550 x 3300) of raw lines turned into
// run-transition records and back, one line at a time as the library does:
// a synthetic text page, and a page of alternating pixels, the worst case.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "runs/ree.h"

namespace {

using namespace imglib::runs;

constexpr uint32_t kWidth = 2550;
constexpr uint32_t kHeight = 3300;
constexpr size_t kPitch = ((kWidth + 31) >> 3) & ~size_t{3};

struct Page {
  std::vector<uint8_t> raw = std::vector<uint8_t>(kPitch * kHeight);
  uint8_t* line(uint32_t y) { return raw.data() + kPitch * y; }
  void fill(uint32_t x0, uint32_t y0, uint32_t w, uint32_t h) {
    for (uint32_t y = y0; y < y0 + h && y < kHeight; ++y)
      for (uint32_t x = x0; x < x0 + w && x < kWidth; ++x) line(y)[x / 8] |= uint8_t(0x80 >> (x % 8));
  }
};

// Glyph-like blobs: stems, bars, bowls and dots of 3-pixel strokes in a
// 20 x 30 box, so that lines of them have the run structure of 12-point text.
struct Glyph {
  uint32_t width;
  std::vector<std::array<uint32_t, 4>> strokes;  // x, y, w, h within the box
};

std::vector<Glyph> make_glyphs(std::mt19937& rng) {
  std::vector<Glyph> glyphs;
  for (int g = 0; g < 52; ++g) {
    Glyph glyph{uint32_t(14 + rng() % 10), {}};
    const uint32_t w = glyph.width, top = g < 26 ? 0 : 9;  // capitals and small letters
    const uint32_t h = 30 - top;
    switch (rng() % 4) {
      case 0:  // stem and bowl
        glyph.strokes = {{0, top, 3, h}, {0, top, w, 3}, {w - 3, top, 3, h / 2}, {0, top + h / 2, w, 3}};
        break;
      case 1:  // closed bowl
        glyph.strokes = {{0, top + 2, 3, h - 4}, {w - 3, top + 2, 3, h - 4}, {2, top, w - 4, 3}, {2, top + h - 3, w - 4, 3}};
        break;
      case 2:  // two stems and a bar
        glyph.strokes = {{0, top, 3, h}, {w - 3, top, 3, h}, {0, top + h / 2, w, 3}};
        break;
      default:  // a diagonal as steps, with a descender now and then
        for (uint32_t s = 0; s < h; s += 3) glyph.strokes.push_back({s * (w - 3) / h, top + s, 4, 3});
        if (rng() % 3 == 0) glyph.strokes.push_back({w / 2, top + h, 3, 9});
    }
    glyphs.push_back(glyph);
  }
  return glyphs;
}

Page text_page() {
  std::mt19937 rng(2024);
  const auto glyphs = make_glyphs(rng);
  Page page;
  const uint32_t margin = 300, pitch = 50;
  for (uint32_t base = margin; base + pitch < kHeight - margin; base += pitch) {
    if (rng() % 12 == 0) continue;  // paragraph break
    const uint32_t right = kWidth - margin - (rng() % 6 == 0 ? rng() % 1200 : 0);
    for (uint32_t x = margin; x < right;) {
      for (uint32_t letters = 2 + rng() % 8; letters > 0 && x < right; --letters) {
        const Glyph& g = glyphs[rng() % glyphs.size()];
        for (const auto& s : g.strokes) page.fill(x + s[0], base + s[1], s[2], s[3]);
        x += g.width + 3 + rng() % 3;
      }
      x += 14;  // word space
    }
  }
  return page;
}

Page alternating_page() {
  Page page;
  for (uint32_t y = 0; y < kHeight; ++y) {
    std::memset(page.line(y), y % 2 ? 0x55 : 0xAA, raw_bytes(kWidth));
    page.line(y)[kWidth / 8] &= uint8_t(0xFF << (8 - kWidth % 8));  // bits after the width are 0
  }
  return page;
}

// Records packed one after another as in the image's line buffer, each with
// room for the longest line the encoder may write.
struct Records {
  std::vector<uint16_t> words = std::vector<uint16_t>(kHeight * (encoded_entries(kWidth) + 1));
  std::vector<size_t> start = std::vector<size_t>(kHeight);
  size_t transitions = 0;
};

void encode_page(Page& page, Records& out) {
  size_t at = 0;
  out.transitions = 0;
  for (uint32_t y = 0; y < kHeight; ++y) {
    out.start[y] = at;
    const std::span<uint16_t> record(out.words.data() + at, encoded_entries(kWidth) + 1);
    if (encode_record({page.line(y), kPitch}, kWidth, record) != ZERR_OK) std::abort();
    at += record[0] / 2;
    out.transitions += record[0] / 2 - 1 - kEncoderCopies;
  }
}

void expand_page(const Records& in, Page& page) {
  std::memset(page.raw.data(), 0, page.raw.size());
  for (uint32_t y = 0; y < kHeight; ++y) {
    const uint16_t* record = in.words.data() + in.start[y];
    const std::span<const uint16_t> positions(record + 1, record[0] / 2 - 1);
    if (expand(positions, kWidth, {page.line(y), kPitch}) != ZERR_OK) std::abort();
  }
}

void run_encode(benchmark::State& state, Page page) {
  Records records;
  for (auto _ : state) {
    encode_page(page, records);
    benchmark::DoNotOptimize(records.words.data());
  }
  state.counters["transitions"] = double(records.transitions);
}

void run_expand(benchmark::State& state, Page page) {
  Records records;
  encode_page(page, records);
  Page back;
  for (auto _ : state) {
    expand_page(records, back);
    benchmark::DoNotOptimize(back.raw.data());
  }
  if (back.raw != page.raw) state.SkipWithError("the page did not come back");
  state.counters["transitions"] = double(records.transitions);
}

void BM_EncodeTextPage(benchmark::State& state) { run_encode(state, text_page()); }
void BM_ExpandTextPage(benchmark::State& state) { run_expand(state, text_page()); }
void BM_EncodeAlternatingPage(benchmark::State& state) { run_encode(state, alternating_page()); }
void BM_ExpandAlternatingPage(benchmark::State& state) { run_expand(state, alternating_page()); }

BENCHMARK(BM_EncodeTextPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandTextPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeAlternatingPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandAlternatingPage)->Unit(benchmark::kMillisecond);

}  // namespace
