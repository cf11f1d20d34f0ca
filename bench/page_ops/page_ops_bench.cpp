// Turns, dynamic thresholding, scaling and three-line filters of a 300-dpi
// letter page (2550 x 3300), each beside the nearest operation of
// Leptonica on the same page in the same run:
//   quarter turn      IPLImageRotate90      pixRotate90
//   half turn         IPLImageRotate (4)    pixRotate180 (in place)
//   thresholding      the Centroid method   pixSauvolaBinarize, same window
//   gray scaling      IPLScale8BitBilinear  pixScaleGrayLI
//   colour scaling    IPLScale24BitBilinear pixScaleColorLI (32-bit pixels)
//   3 x 3 filter      IPLFilter 0x4 / 0x2   pixDilateBrick / pixErodeBrick
// Bitonal pages are turned both as our run-transition lines and from raw
// lines to raw lines, the form Leptonica keeps. Large blocks are kept in the
// heap where it can, so neither side pays page faults for every block it
// allocates per call. Each pair is <name>/ours and <name>/peer (Leptonica);
// prints `<name> ours_ms=<x> peer_ms=<y> ratio=<x/y>`.

#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>
#include <malloc.h>

#include <cmath>
#include <array>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/image_object.h"
#include "imglib.h"
#include "ipl/filter.h"
#include "ipl/rotate.h"
#include "ipl/scale_view.h"
#include "letter_page.h"
#include "ratio_report.h"
#include "stgfilter.h"
#include "temp_root.h"
#include "threshold/dynamic_threshold.h"
#include "win/path.h"

namespace {

using letter_page::kHeight;
using letter_page::kWidth;

constexpr int kHalfWindow = 7;  // a 15 x 15 window on both sides

// The gray page: the text page's strokes softened over 3 x 3, on paper
// that darkens toward one corner, with sensor noise.
std::vector<uint8_t> gray_page() {
  static const std::vector<uint8_t> page = [] {
    letter_page::Page text = letter_page::text_page();
    std::vector<uint8_t> g(size_t{kWidth} * kHeight);
    std::mt19937 rng(5);
    auto black = [&](long x, long y) {
      if (x < 0 || y < 0 || x >= long(kWidth) || y >= long(kHeight)) return 0;
      return (text.line(uint32_t(y))[x / 8] >> (7 - x % 8)) & 1;
    };
    for (long y = 0; y < long(kHeight); ++y)
      for (long x = 0; x < long(kWidth); ++x) {
        int ink = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) ink += black(x + dx, y + dy);
        const int paper = 238 - int(60.0 * (x + y) / (kWidth + kHeight));
        const int v = paper - ink * (paper - 35) / 9 + int(rng() % 13) - 6;
        g[size_t(y) * kWidth + size_t(x)] = uint8_t(std::clamp(v, 0, 255));
      }
    return g;
  }();
  return page;
}

// Colour pages tint the gray page: blue, green and red from its level.
int channel(uint8_t gray, uint32_t c) { return c == 0 ? gray / 2 + 60 : c == 1 ? gray * 3 / 4 + 30 : gray; }

// Our images, made once through the library's exports.
HIPLIMAGE bitonal_image(DWORD format) {
  letter_page::Page text = letter_page::text_page();
  HIPLIMAGE image = 0;
  IPLImageOpen(&image);
  IPLImageSet(image, IPLI_nWidth, 0, kWidth, 4);
  IPLImageSet(image, IPLI_nHeight, 0, kHeight, 4);
  IPLImageSet(image, IPLI_dwCmpFmt, 0, ZGCOMPRAW, 4);
  IPLImageDataStore(image, text.raw.data(), letter_page::kPitch, kHeight, IPL_STORE_LAST);
  IPLImageConvert(image, format);
  return image;
}

HIPLIMAGE bitmap_image(DWORD samples) {
  const std::vector<uint8_t> gray = gray_page();
  HIPLIMAGE image = 0;
  IPLImageOpen(&image);
  IPLImageSet(image, IPLI_uBitsPerSample, 0, 8, 4);
  IPLImageSet(image, IPLI_uSamplesPerPixel, 0, samples, 4);
  IPLImageSet(image, IPLI_nWidth, 0, kWidth, 4);
  IPLImageSet(image, IPLI_nHeight, 0, kHeight, 4);
  IPLImageSet(image, IPLI_dwCmpFmt, 0, ZGCOMPPACKDIB, 4);
  std::vector<uint8_t> row(size_t{kWidth} * samples);
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x)
      for (uint32_t c = 0; c < samples; ++c) row[x * samples + c] = samples == 1 ? gray[size_t{y} * kWidth + x] : uint8_t(channel(gray[size_t{y} * kWidth + x], c));
    IPLImageDataStore(image, row.data(), DWORD(row.size()), 1, 0);
  }
  return image;
}

// Leptonica's pixes of the same pages.
PIX* bitonal_pix() {
  letter_page::Page text = letter_page::text_page();
  PIX* pix = pixCreate(kWidth, kHeight, 1);
  std::memcpy(pixGetData(pix), text.raw.data(), text.raw.size());
  pixEndianByteSwap(pix);  // our bytes run first pixel first; Leptonica keeps 32-bit words
  return pix;
}

PIX* bitmap_pix(int depth) {
  const std::vector<uint8_t> gray = gray_page();
  PIX* pix = pixCreate(kWidth, kHeight, depth);
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x) {
      const uint8_t g = gray[size_t{y} * kWidth + x];
      if (depth == 8) {
        pixSetPixel(pix, x, y, g);
      } else {
        l_uint32 v = 0;
        composeRGBPixel(channel(g, 2), channel(g, 1), channel(g, 0), &v);
        pixSetPixel(pix, x, y, v);
      }
    }
  return pix;
}

// One untimed call, then the timed ones: a single slow call (the first
// touch of large fresh blocks) can otherwise be the whole figure.
template <class Call>
void warmed(benchmark::State& state, Call call) {
  call();
  for (auto _ : state) call();
}

// ---- turns

void Rotate90RunsOurs(benchmark::State& state) {
  HIPLIMAGE image = bitonal_image(ZGCOMPREE);
  for (auto _ : state) IPLImageRotate90(image, image, nullptr);
  IPLImageClose(image);
}

void Rotate90RawOurs(benchmark::State& state) {
  // Raw lines in, raw lines out: the form the peer keeps.
  HIPLIMAGE image = bitonal_image(ZGCOMPRAW);
  for (auto _ : state) {
    IPLImageRotate90(image, image, nullptr);
    IPLImageConvert(image, ZGCOMPRAW);
  }
  IPLImageClose(image);
}

void Rotate90Bitonal(benchmark::State& state) {
  PIX* pix = bitonal_pix();
  for (auto _ : state) {
    PIX* turned = pixRotate90(pix, 1);
    benchmark::DoNotOptimize(turned);
    pixDestroy(&turned);
  }
  pixDestroy(&pix);
}

void Rotate180RawOurs(benchmark::State& state) {
  HIPLIMAGE image = bitonal_image(ZGCOMPRAW);
  for (auto _ : state) IPLImageRotate(image, image, 4, nullptr);
  IPLImageClose(image);
}

void Rotate180RunsOurs(benchmark::State& state) {
  HIPLIMAGE image = bitonal_image(ZGCOMPREE);
  for (auto _ : state) IPLImageRotate(image, image, 4, nullptr);
  IPLImageClose(image);
}

void Rotate180Pix(benchmark::State& state, int depth) {
  PIX* pix = depth == 1 ? bitonal_pix() : bitmap_pix(depth);
  for (auto _ : state) pixRotate180(pix, pix);
  pixDestroy(&pix);
}

void Rotate90BitmapOurs(benchmark::State& state, DWORD samples) {
  HIPLIMAGE image = bitmap_image(samples);
  for (auto _ : state) IPLImageRotate90(image, image, nullptr);
  IPLImageClose(image);
}

void Rotate180BitmapOurs(benchmark::State& state, DWORD samples) {
  HIPLIMAGE image = bitmap_image(samples);
  for (auto _ : state) IPLImageRotate(image, image, 4, nullptr);
  IPLImageClose(image);
}

void Rotate90Pix(benchmark::State& state, int depth) {
  PIX* pix = bitmap_pix(depth);
  for (auto _ : state) {
    PIX* turned = pixRotate90(pix, 1);
    benchmark::DoNotOptimize(turned);
    pixDestroy(&turned);
  }
  pixDestroy(&pix);
}

// ---- thresholding

void ThresholdOurs(benchmark::State& state) {
  HIPLIMAGE gray = bitmap_image(1);
  HIPLIMAGE bitonal = 0;
  IPLImageOpen(&bitonal);
  IPLImageSet(bitonal, IPLI_dwCmpFmt, 0, ZGCOMPRAW, 4);
  IPLImageSet(bitonal, IPLI_nWidth, 0, kWidth, 4);
  IPLImageSet(bitonal, IPLI_nHeight, 0, kHeight, 4);
  IPLImageAllocate(bitonal, IPL_IMAGE_BLANK);
  auto* g = imglib::DerefImageHandle(gray, nullptr);
  auto* b = imglib::DerefImageHandle(bitonal, nullptr);
  imglib::threshold::CentroidInputs in;
  in.half_size = kHalfWindow;
  const imglib::threshold::CentroidTuning tuning;
  auto once = [&] {
    // The step starts from a blank page each time.
    for (DWORD y = 0; y < kHeight; ++y) std::memset(b->lines.line(y), 0, b->nPitch);
    imglib::threshold::centroid_threshold(*g, *b, in, tuning);
  };
  warmed(state, once);
  IPLImageClose(bitonal);
  IPLImageClose(gray);
}

// The whole step on a descriptor: the gray page taken out, the blank page
// made, "dbgthrsh.ini" read and written back. The page put in before each
// call is not timed. The descriptor needs the in-memory filter, found
// through [Defaults] FilterPath of "Zivra200.ini".
void ThresholdStepOurs(benchmark::State& state) {
  zbench::temp_root();
  std::ofstream(zwin::windows_directory_native() + "/Zivra200.ini")
      << "[Defaults]\nFilterPath=" << zwin::module_directory_native() << "\n";
  LONG count = 0;
  IPLOpen(&count, nullptr);
  HIPLSETTINGS settings = 0;
  IPLSettingsOpen(&settings);
  IPLSettingsSet(settings, IPLS_dwStrokeWidthThr, 0, kHalfWindow, 4);
  ImageDesc d = 0;
  if (ZERR status = IPLStorageCreateDescrip(0, 14, &d, IPL_STG_BY_ID)) {
    state.SkipWithError(("no in-memory descriptor: " + std::to_string(status)).c_str());
  }
  for (auto _ : state) {
    state.PauseTiming();
    IPLStoragePutImage(d, bitmap_image(1));
    state.ResumeTiming();
    const ZERR status = imglib::threshold::DynamicThresholdImage(d, settings);
    state.PauseTiming();
    CloseImage(d);
    state.ResumeTiming();
    if (status != ZERR_OK) {
      state.SkipWithError(("thresholding failed: " + std::to_string(status)).c_str());
      break;
    }
  }
  if (d != 0) DeleteImageDesc(d);
  IPLSettingsClose(settings);
}

// The settings file's share of every call: the method and the tuning read
// and written back.
void ThresholdIniOurs(benchmark::State& state) {
  zbench::temp_root();
  std::array<char, imglib::threshold::kMethodChars> method{};
  imglib::threshold::CentroidTuning tuning;
  for (auto _ : state) {
    imglib::threshold::read_method(method);
    imglib::threshold::read_tuning(tuning);
  }
}

void ThresholdPeer(benchmark::State& state) {
  PIX* pix = bitmap_pix(8);
  warmed(state, [&] {
    PIX* binary = nullptr;
    pixSauvolaBinarize(pix, kHalfWindow, 0.35f, 1, nullptr, nullptr, nullptr, &binary);
    benchmark::DoNotOptimize(binary);
    pixDestroy(&binary);
  });
  pixDestroy(&pix);
}

// ---- scaling: the whole page at N:M

void ScaleOurs(benchmark::State& state, DWORD samples, DWORD n, DWORD m) {
  HIPLIMAGE image = bitmap_image(samples);
  const LONG w = LONG((kWidth * m + n - 1) / n), h = LONG((kHeight * m + n - 1) / n);
  std::vector<uint8_t> out(size_t(w) * size_t(h) * samples);
  const RECT rect{0, 0, w, h};
  warmed(state, [&] {
    if (samples == 3) {
      IPLScale24BitBilinear(image, out.data(), LONG(w * 3), &rect, n, m, n, m);
    } else {
      IPLScale8BitBilinear(image, out.data(), w, &rect, n, m, n, m);
    }
    benchmark::DoNotOptimize(out.data());
  });
  IPLImageClose(image);
}

void ScalePeer(benchmark::State& state, int depth, float scale) {
  PIX* pix = bitmap_pix(depth);
  warmed(state, [&] {
    PIX* scaled = depth == 8 ? pixScaleGrayLI(pix, scale, scale) : pixScaleColorLI(pix, scale, scale);
    benchmark::DoNotOptimize(scaled);
    pixDestroy(&scaled);
  });
  pixDestroy(&pix);
}

// ---- 3 x 3 filters: ours in place, so each call first restores the page
// (timed, as the peer reads one page and writes another).

void FilterOurs(benchmark::State& state, DWORD mask) {
  HIPLIMAGE image = bitonal_image(ZGCOMPRAW);
  letter_page::Page text = letter_page::text_page();
  auto* object = imglib::DerefImageHandle(image, nullptr);
  for (auto _ : state) {
    for (DWORD y = 0; y < kHeight; ++y) std::memcpy(object->lines.line(y), text.line(y), letter_page::kPitch);
    IPLFilter(image, mask, nullptr);
  }
  IPLImageClose(image);
}

void FilterPeer(benchmark::State& state, bool dilate) {
  PIX* pix = bitonal_pix();
  PIX* out = pixCreateTemplate(pix);
  for (auto _ : state) {
    if (dilate) {
      pixDilateBrick(out, pix, 3, 3);
    } else {
      pixErodeBrick(out, pix, 3, 3);
    }
    benchmark::DoNotOptimize(out);
  }
  pixDestroy(&out);
  pixDestroy(&pix);
}

void register_all() {
  auto ms = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->MinTime(0.5); };
  ms(benchmark::RegisterBenchmark("rotate90_bitonal_runs/ours", Rotate90RunsOurs));
  ms(benchmark::RegisterBenchmark("rotate90_bitonal_runs/peer", Rotate90Bitonal));
  ms(benchmark::RegisterBenchmark("rotate90_bitonal_raw/ours", Rotate90RawOurs));
  ms(benchmark::RegisterBenchmark("rotate90_bitonal_raw/peer", Rotate90Bitonal));
  ms(benchmark::RegisterBenchmark("rotate180_bitonal_raw/ours", Rotate180RawOurs));
  ms(benchmark::RegisterBenchmark("rotate180_bitonal_raw/peer", Rotate180Pix, 1));
  ms(benchmark::RegisterBenchmark("rotate180_bitonal_runs/ours", Rotate180RunsOurs));
  ms(benchmark::RegisterBenchmark("rotate180_bitonal_runs/peer", Rotate180Pix, 1));
  ms(benchmark::RegisterBenchmark("rotate90_gray/ours", Rotate90BitmapOurs, 1));
  ms(benchmark::RegisterBenchmark("rotate90_gray/peer", Rotate90Pix, 8));
  ms(benchmark::RegisterBenchmark("rotate180_gray/ours", Rotate180BitmapOurs, 1));
  ms(benchmark::RegisterBenchmark("rotate180_gray/peer", Rotate180Pix, 8));
  ms(benchmark::RegisterBenchmark("rotate90_colour/ours", Rotate90BitmapOurs, 3));
  ms(benchmark::RegisterBenchmark("rotate90_colour/peer", Rotate90Pix, 32));
  ms(benchmark::RegisterBenchmark("rotate180_colour/ours", Rotate180BitmapOurs, 3));
  ms(benchmark::RegisterBenchmark("rotate180_colour/peer", Rotate180Pix, 32));
  ms(benchmark::RegisterBenchmark("threshold_window15/ours", ThresholdOurs));
  ms(benchmark::RegisterBenchmark("threshold_window15/peer", ThresholdPeer));
  ms(benchmark::RegisterBenchmark("threshold_step_with_ini/ours", ThresholdStepOurs));
  ms(benchmark::RegisterBenchmark("threshold_step_with_ini/peer", ThresholdPeer));
  // No peer keeps a settings file: this figure is the part of the step above.
  ms(benchmark::RegisterBenchmark("threshold_ini_rewrite", ThresholdIniOurs));
  ms(benchmark::RegisterBenchmark("scale_gray_2to3/ours", ScaleOurs, 1, 3, 2));
  ms(benchmark::RegisterBenchmark("scale_gray_2to3/peer", ScalePeer, 8, 2.0f / 3));
  ms(benchmark::RegisterBenchmark("scale_gray_3to2/ours", ScaleOurs, 1, 2, 3));
  ms(benchmark::RegisterBenchmark("scale_gray_3to2/peer", ScalePeer, 8, 1.5f));
  ms(benchmark::RegisterBenchmark("scale_colour_2to3/ours", ScaleOurs, 3, 3, 2));
  ms(benchmark::RegisterBenchmark("scale_colour_2to3/peer", ScalePeer, 32, 2.0f / 3));
  ms(benchmark::RegisterBenchmark("dilate3x3/ours", FilterOurs, IPL_FILTER_DILATE));
  ms(benchmark::RegisterBenchmark("dilate3x3/peer", FilterPeer, true));
  ms(benchmark::RegisterBenchmark("erode3x3/ours", FilterOurs, IPL_FILTER_ERODE));
  ms(benchmark::RegisterBenchmark("erode3x3/peer", FilterPeer, false));
}

}  // namespace

int main(int argc, char** argv) {
  // Freed page-sized blocks stay in the heap for the next call.
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  zbench::temp_root();
  register_all();
  return zbench::run_with_ratios(argc, argv, "peer");
}
