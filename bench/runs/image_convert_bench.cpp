// A 300-dpi letter page held in an image object, converted from raw lines to
// run-transition lines and back: the encoder and the expansion with the
// image's line storage around them (chunks, line table, end lines).

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "ipl/formats.h"
#include "ipl/image.h"
#include "letter_page.h"

namespace {

using namespace letter_page;

HIPLIMAGE raw_image(const Page& page) {
  HIPLIMAGE image = 0;
  if (IPLImageOpen(&image) != 0) std::abort();
  const DWORD four = sizeof(DWORD);
  if (IPLImageSet(image, IPLI_nWidth, 0, kWidth, four) != 0 ||
      IPLImageSet(image, IPLI_nHeight, 0, kHeight, four) != 0 ||
      IPLImageSet(image, IPLI_dwCmpFmt, 0, ZGCOMPRAW, four) != 0 ||
      IPLImageDataStore(image, page.raw.data(), kPitch, kHeight, IPL_STORE_LAST) != 0) {
    std::abort();
  }
  return image;
}

// Each iteration converts one way; the page is turned back between timings.
void run(benchmark::State& state, const Page& page, DWORD to, DWORD back) {
  HIPLIMAGE image = raw_image(page);
  if (to == ZGCOMPRAW && IPLImageConvert(image, ZGCOMPREE) != 0) std::abort();
  for (auto _ : state) {
    if (IPLImageConvert(image, to) != 0) std::abort();
    state.PauseTiming();
    if (IPLImageConvert(image, back) != 0) std::abort();
    state.ResumeTiming();
  }
  IPLImageClose(image);
}

void BM_ImageRawToReeTextPage(benchmark::State& state) { run(state, text_page(), ZGCOMPREE, ZGCOMPRAW); }
void BM_ImageReeToRawTextPage(benchmark::State& state) { run(state, text_page(), ZGCOMPRAW, ZGCOMPREE); }
void BM_ImageRawToReeAlternatingPage(benchmark::State& state) { run(state, alternating_page(), ZGCOMPREE, ZGCOMPRAW); }
void BM_ImageReeToRawAlternatingPage(benchmark::State& state) { run(state, alternating_page(), ZGCOMPRAW, ZGCOMPREE); }

BENCHMARK(BM_ImageRawToReeTextPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageReeToRawTextPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageRawToReeAlternatingPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageReeToRawAlternatingPage)->Unit(benchmark::kMillisecond);

}  // namespace
