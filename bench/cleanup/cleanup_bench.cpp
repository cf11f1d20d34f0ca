// Clean-up steps on a 300-dpi letter page, each beside the nearest operation
// of Leptonica on the same page in the same run:
//   specks      IPLDespeckle (3 x 3, streaks of 1)   pixSelectBySize keeping what is wider or taller than 3
//   scale_half  IPLImageScaleRuns 1/2 by 1/2          pixScaleBinary 0.5
// and two without a peer:
//   lines_h     IPLLineHRemove (200 long, up to 20 thick, gaps of 2)
//   lines_v     IPLLineVRemove (the same, upright)
// Ruled lines are found here among the runs of the run lines; the nearest
// Leptonica operation, an opening with a 200-pixel line, works on every
// pixel of the page, far more work than that.
// On a text page and on a noisy one (specks, ruled lines, dark margins), and
// the whole chain of this clean-up through IPLImageProcess, memory to memory.
// Each iteration works on a fresh copy of the page; making the copy is not
// timed. Prints "<figure> ours_ms=<x> peer_ms=<y> ratio=<x/y>", and
// "<figure> ours_ms=<x>" for a figure without a peer.

#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>

#include "../runs/letter_images.h"
#include "filterhub.h"
#include "imglib.h"
#include "ipl/cleanup.h"
#include "ipl/process.h"
#include "ipl/scale.h"
#include "ratio_report.h"
#include "temp_root.h"
#include "win/path.h"

namespace {

using letter_page::kHeight;
using letter_page::kPitch;
using letter_page::kWidth;

letter_page::Page noisy_page() {
  letter_page::Page page = letter_page::text_page();
  std::mt19937 rng(15);
  for (int i = 0; i < 6000; ++i) page.fill(rng() % kWidth, rng() % kHeight, 1 + rng() % 3, 1 + rng() % 3);
  for (uint32_t y = 450; y < kHeight - 300; y += 600) page.fill(250, y + 25, 2050, 3);  // ruled lines
  for (uint32_t x : {260u, 1275u, 2290u}) page.fill(x, 350, 3, 2600);
  page.fill(0, 0, 40, kHeight);  // dark margins
  page.fill(kWidth - 30, 0, 30, kHeight);
  return page;
}

const letter_page::Page& page_for(int which) {
  static const letter_page::Page text = letter_page::text_page();
  static const letter_page::Page noisy = noisy_page();
  return which == 0 ? text : noisy;
}

using letter_page::lept_page;
using letter_page::ree_image;

// Times `op` on a fresh image of the page each iteration.
template <class Op>
void ours(benchmark::State& state, Op op) {
  const letter_page::Page& page = page_for(int(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    HIPLIMAGE image = ree_image(page);
    state.ResumeTiming();
    op(image);
    state.PauseTiming();
    IPLImageClose(image);
    state.ResumeTiming();
  }
}

template <class Op>
void peer(benchmark::State& state, Op op) {
  PIX* pix = lept_page(page_for(int(state.range(0))));
  for (auto _ : state) {
    PIX* out = op(pix);
    benchmark::DoNotOptimize(out);
    pixDestroy(&out);
  }
  pixDestroy(&pix);
}

void specks_ours(benchmark::State& s) {
  ours(s, [](HIPLIMAGE image) {
    DWORD removed = 0;
    IPLDespeckle(image, nullptr, TRUE, TRUE, 3, 3, 1, nullptr, &removed, nullptr, nullptr);
  });
}
void specks_peer(benchmark::State& s) {
  peer(s, [](PIX* pix) { return pixSelectBySize(pix, 3, 3, 8, L_SELECT_IF_EITHER, L_SELECT_IF_GT, nullptr); });
}
void lines_h_ours(benchmark::State& s) {
  ours(s, [](HIPLIMAGE image) {
    DWORD count = 0;
    IPLLineHRemove(image, 200, 20, 2, 2, FALSE, 0, 0, nullptr, &count, nullptr, nullptr, nullptr, nullptr, 0,
                   nullptr);
  });
}
void lines_v_ours(benchmark::State& s) {
  ours(s, [](HIPLIMAGE image) {
    DWORD count = 0;
    IPLLineVRemove(image, 200, 20, 2, 2, FALSE, 0, 0, nullptr, &count, nullptr, nullptr, nullptr, nullptr, 0,
                   nullptr);
  });
}

HIPLSETTINGS half_scale() {
  static HIPLSETTINGS settings = [] {
    HIPLSETTINGS s = 0;
    IPLSettingsOpen(&s);
    for (DWORD id : {IPLS_nHorzScaleN, IPLS_nVertScaleN}) IPLSettingsSet(s, id, 0, 2, sizeof(DWORD));
    return s;
  }();
  return settings;
}

void scale_half_ours(benchmark::State& s) {
  ours(s, [](HIPLIMAGE image) {
    HIPLIMAGE out = 0;
    IPLImageOpen(&out);
    IPLImageScaleRuns(image, out, half_scale());
    IPLImageClose(out);
  });
}
void scale_half_peer(benchmark::State& s) {
  peer(s, [](PIX* pix) { return pixScaleBinary(pix, 0.5, 0.5); });
}

// The clean-up chain of the driver: patch code, border, specks and streaks,
// vertical and horizontal lines, memory to memory.
void chain(benchmark::State& state) {
  zbench::temp_root();
  std::ofstream(zwin::windows_directory_native() + "/Zivra200.ini")
      << "[Defaults]\nFilterPath=" << zwin::module_directory_native() << "\n";
  LONG count = 0;
  IPLOpen(&count, nullptr);
  HIPLSETTINGS settings = 0;
  IPLSettingsOpen(&settings);
  for (DWORD id : {IPLS_bPatchDetect, IPLS_bBorderRemove, IPLS_bSpecRemove, IPLS_bStreakRemove, IPLS_bLineVRemove,
                   IPLS_bLineHRemove})
    IPLSettingsSet(settings, id, 0, 1, sizeof(DWORD));
  const letter_page::Page& page = page_for(int(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    ImageDesc source = 0, destination = 0;
    IPLStorageCreateDescrip(0, 14, &source, IPL_STG_BY_ID);
    IPLStorageCreateDescrip(0, 14, &destination, IPL_STG_BY_ID);
    ZERR s = 0;
    SetImageAttr(source, 175, static_cast<LPARAM>(ree_image(page)), &s);
    state.ResumeTiming();
    const ZERR status = IPLImageProcess(settings, source, destination);
    state.PauseTiming();
    if (status != 0) {
      std::fprintf(stderr, "IPLImageProcess: %d\n", int(status));
      state.SkipWithError("IPLImageProcess failed");
      break;
    }
    DeleteImageDesc(source);
    DeleteImageDesc(destination);
    state.ResumeTiming();
  }
  IPLSettingsClose(settings);
  IPLClose(nullptr, nullptr);
}

void pages(benchmark::internal::Benchmark* b) { b->ArgName("noisy")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond); }

}  // namespace

BENCHMARK(specks_ours)->Name("specks/ours")->Apply(pages);
BENCHMARK(specks_peer)->Name("specks/peer")->Apply(pages);
BENCHMARK(lines_h_ours)->Name("lines_h/ours")->Apply(pages);
BENCHMARK(lines_v_ours)->Name("lines_v/ours")->Apply(pages);
BENCHMARK(scale_half_ours)->Name("scale_half/ours")->Apply(pages);
BENCHMARK(scale_half_peer)->Name("scale_half/peer")->Apply(pages);
BENCHMARK(chain)->Name("chain")->Apply(pages);

int main(int argc, char** argv) { return zbench::run_with_ratios(argc, argv, "peer"); }
