// A 300-dpi letter page (2550 x 3300) of raw lines turned into
// run-transition records and back, one line at a time as the library does:
// a synthetic text page, and a page of alternating pixels, the worst case.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "letter_page.h"
#include "runs/ree.h"

namespace {

using namespace imglib::runs;
using namespace letter_page;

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
