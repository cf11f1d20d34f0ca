// A full redraw of a 300-dpi letter page (2550 x 3300) into a window of
// 850 x 1100, beside Leptonica making the same 850 x 1100 page in the same
// run:
// - bitonal/gray: IPLImageDisplay of the page held as run lines, shown as
//   17-level gray, against pixScaleToGray3 of the same bits (its fastest
//   road for this factor; pixScaleToGray(1/3) takes another, slower one);
// - colour/nearest: IPLImageDisplay of a 24-bit page (nearest neighbour,
//   the display's default) against pixScaleBySampling(1/3), the same work;
// - colour_li_2x: the display interpolating (bDisplayGlobalPal2) the top
//   left 425 x 550 pixels of the 24-bit page enlarged 1:2 into the window,
//   against pixScaleColorLI(2) of those pixels (which takes its own road
//   for doubling); colour_li_3_2: the top left 567 x 734 at 2:3 against
//   pixScaleColorLI(1.5). Bilinear on both sides. (Below a factor of 0.7
//   pixScaleColorLI smooths by area instead, other work than ours, so the
//   comparisons enlarge.)
// Ours includes putting the page on the device (a 24-bit raster);
// bitonal_gray_bands times the gray bytes alone (IPLImageRead band by band),
// the same work as the peer's. Each
// prints <name> ours_ms=<x> peer_ms=<y> ratio=<x/y>.

#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <tuple>

#include "../runs/letter_page.h"
#include "imglib.h"
#include "temp_root.h"
#include "win/path.h"
#include "win/ui/device.h"

namespace {

constexpr int kWindowWidth = 850;
constexpr int kWindowHeight = 1100;

// An in-memory descriptor holding an image of the page's lines.
ImageDesc memory_page(uint32_t width, uint32_t height, DWORD bits, DWORD samples, DWORD format,
                      const std::function<void(uint32_t, uint8_t*)>& row) {
  HIPLIMAGE image = 0;
  IPLImageOpen(&image);
  for (auto [id, v] : {std::pair<DWORD, DWORD>{IPLI_uBitsPerSample, bits}, {IPLI_uSamplesPerPixel, samples},
                       {IPLI_nWidth, width}, {IPLI_nHeight, height}, {IPLI_dwCmpFmt, format},
                       {IPLI_nHDpi, 300}, {IPLI_nVDpi, 300}}) {
    IPLImageSet(image, id, 0, v, sizeof v);
  }
  DWORD pitch = 0;
  IPLImageGet(image, IPLI_nPitch, 0, &pitch, sizeof pitch);
  std::vector<uint8_t> line(pitch);
  for (uint32_t y = 0; y < height; ++y) {
    std::fill(line.begin(), line.end(), 0);
    row(y, line.data());
    IPLImageDataStore(image, line.data(), pitch, 1, y + 1 == height ? DWORD{IPL_STORE_LAST} : 0u);
  }
  if (bits == 1) IPLImageConvert(image, ZGCOMPREE);
  ImageDesc desc = 0;
  IPLStorageCreateDescrip(0, STGFLT_ID_MEMORY, &desc, IPL_STG_BY_ID);
  ZERR s = 0;
  SetImageAttr(desc, 175, static_cast<LPARAM>(image), &s);
  if (s != 0) std::fprintf(stderr, "page not held: %d\n", s);
  return desc;
}

struct Pages {
  letter_page::Page text = letter_page::text_page();
  ImageDesc bitonal = 0;
  ImageDesc colour = 0;
  PIX* bitonal_pix = nullptr;
  PIX* colour_pix = nullptr;
  PIX* colour_half_pix = nullptr;       // the top left 425 x 550
  PIX* colour_two_thirds_pix = nullptr;  // the top left 566 x 733

  static uint8_t red(uint32_t x, uint32_t) { return static_cast<uint8_t>((x * 255) / letter_page::kWidth); }
  static uint8_t green(uint32_t, uint32_t y) { return static_cast<uint8_t>((y * 255) / letter_page::kHeight); }
  static uint8_t blue(uint32_t x, uint32_t y) { return static_cast<uint8_t>((x ^ y) & 0xFF); }

  Pages() {
    zbench::temp_root();
    // The in-memory filter loads from the folder of the system's libraries.
    std::ofstream(zwin::windows_directory_native() + "/Zivra200.ini")
        << "[Defaults]\nFilterPath=" << zwin::module_directory_native() << "\n";
    LONG count = 0;
    IPLOpen(&count, nullptr);
    using letter_page::kHeight;
    using letter_page::kWidth;
    bitonal = memory_page(kWidth, kHeight, 1, 1, ZGCOMPRAW, [&](uint32_t y, uint8_t* line) {
      std::memcpy(line, text.line(y), letter_page::kPitch);
    });
    colour = memory_page(kWidth, kHeight, 8, 3, ZGCOMPPACKDIB, [&](uint32_t y, uint8_t* line) {
      for (uint32_t x = 0; x < kWidth; ++x) {
        line[x * 3] = blue(x, y);
        line[x * 3 + 1] = green(x, y);
        line[x * 3 + 2] = red(x, y);
      }
    });
    // Leptonica's pages of the same pixels: 1 bit a pixel with its words
    // in its own byte order, and 32-bit RGB.
    bitonal_pix = pixCreate(kWidth, kHeight, 1);
    for (uint32_t y = 0; y < kHeight; ++y) {
      std::memcpy(pixGetData(bitonal_pix) + y * pixGetWpl(bitonal_pix), text.line(y), letter_page::kPitch);
    }
    pixEndianByteSwap(bitonal_pix);
    colour_pix = pixCreate(kWidth, kHeight, 32);
    for (uint32_t y = 0; y < kHeight; ++y) {
      l_uint32* row = pixGetData(colour_pix) + y * pixGetWpl(colour_pix);
      for (uint32_t x = 0; x < kWidth; ++x) composeRGBPixel(red(x, y), green(x, y), blue(x, y), row + x);
    }
    // Leptonica rounds the scaled size: 566 x 733 at 1.5 gives 849 x 1100.
    for (auto [pix, w, h] : {std::tuple{&colour_half_pix, 425, 550}, std::tuple{&colour_two_thirds_pix, 566, 733}}) {
      BOX* corner = boxCreate(0, 0, w, h);
      *pix = pixClipRectangle(colour_pix, corner, nullptr);
      boxDestroy(&corner);
    }
  }
};

Pages& pages() {
  static Pages p;
  return p;
}

// A window's worth of device raster, 24 bits a pixel.
HDC window_dc() {
  static HDC dc = [] {
    const ZwinDeviceInfo info{DT_RASDISPLAY, kWindowWidth, kWindowHeight, 24, 96, 96};
    return zwin_create_device_dc(&info);
  }();
  return dc;
}

// A redraw of the window at N:M (N page pixels on M window pixels).
void redraw(benchmark::State& state, ImageDesc page, bool gray, bool interpolate = false, DWORD n = 3, DWORD m = 1) {
  HIPLSETTINGS settings = 0;
  IPLSettingsOpen(&settings);
  IPLSettingsSet(settings, IPLS_bScaleToGray, 0, gray ? 1 : 0, 4);
  IPLSettingsSet(settings, IPLS_bDisplayGlobalPal2, 0, interpolate ? 1 : 0, 4);
  for (DWORD id : {IPLS_nHorzScaleN, IPLS_nVertScaleN}) IPLSettingsSet(settings, id, 0, n, 4);
  for (DWORD id : {IPLS_nHorzScaleM, IPLS_nVertScaleM}) IPLSettingsSet(settings, id, 0, m, 4);
  const RECT window{0, 0, kWindowWidth, kWindowHeight};
  for (auto _ : state) {
    const ZERR s = IPLImageDisplay(page, settings, nullptr, window_dc(), 0, 0, &window, nullptr, 0, 0, 0);
    if (s != 0) state.SkipWithError("display failed");
  }
  IPLSettingsClose(settings);
}

void peer(benchmark::State& state, PIX* (*scale)(PIX*)) {
  for (auto _ : state) {
    PIX* out = scale(nullptr);
    // pixScaleToGray3 makes its width a multiple of 8 (848).
    if (out == nullptr || pixGetWidth(out) > kWindowWidth || pixGetWidth(out) < kWindowWidth - 7 ||
        pixGetHeight(out) != kWindowHeight) {
      state.SkipWithError("peer gave another size");
    }
    pixDestroy(&out);
  }
}

constexpr float kThird = 1.0f / 3.0f;

void BM_bitonal_gray_ours(benchmark::State& state) { redraw(state, pages().bitonal, true); }
void BM_bitonal_gray_peer(benchmark::State& state) {
  peer(state, [](PIX*) { return pixScaleToGray3(pages().bitonal_pix); });
}
// The gray bytes alone, band by band, as pixScaleToGray3 makes them.
void BM_bitonal_gray_bands_ours(benchmark::State& state) {
  HIPLSETTINGS settings = 0;
  IPLSettingsOpen(&settings);
  IPLSettingsSet(settings, IPLS_bScaleToGray, 0, 1, 4);
  for (DWORD id : {IPLS_nHorzScaleNAct, IPLS_nVertScaleNAct}) IPLSettingsSet(settings, id, 0, 3, 4);
  ZERR s = 0;
  const auto image = static_cast<HIPLIMAGE>(GetImageAttr(pages().bitonal, IMGATTR_MEMIMAGE, &s));
  constexpr DWORD kLineBytes = (kWindowWidth + 31) & ~31;
  constexpr LONG kLines = 49982 / kLineBytes;
  std::vector<BYTE> band(kLineBytes * kLines);
  for (auto _ : state) {
    for (LONG top = 0; top < kWindowHeight; top += kLines) {
      const RECT rect{0, top, kWindowWidth, std::min<LONG>(top + kLines, kWindowHeight)};
      if (IPLImageRead(image, settings, &rect, band.data(), kLineBytes, 0) != 0) state.SkipWithError("read failed");
    }
    benchmark::DoNotOptimize(band.data());
  }
  IPLSettingsClose(settings);
}
void BM_bitonal_gray_bands_peer(benchmark::State& state) {
  peer(state, [](PIX*) { return pixScaleToGray3(pages().bitonal_pix); });
}
void BM_bitonal_bw_ours(benchmark::State& state) { redraw(state, pages().bitonal, false); }
void BM_bitonal_bw_peer(benchmark::State& state) {
  peer(state, [](PIX*) { return pixScaleBySampling(pages().bitonal_pix, kThird, kThird); });
}
void BM_colour_nearest_ours(benchmark::State& state) { redraw(state, pages().colour, false); }
void BM_colour_nearest_peer(benchmark::State& state) {
  peer(state, [](PIX*) { return pixScaleBySampling(pages().colour_pix, kThird, kThird); });
}
void BM_colour_li_2x_ours(benchmark::State& state) { redraw(state, pages().colour, false, true, 1, 2); }
void BM_colour_li_2x_peer(benchmark::State& state) {
  peer(state, [](PIX*) { return pixScaleColorLI(pages().colour_half_pix, 2.0f, 2.0f); });
}
void BM_colour_li_3_2_ours(benchmark::State& state) { redraw(state, pages().colour, false, true, 2, 3); }
void BM_colour_li_3_2_peer(benchmark::State& state) {
  peer(state, [](PIX*) { return pixScaleColorLI(pages().colour_two_thirds_pix, 1.5f, 1.5f); });
}

BENCHMARK(BM_bitonal_gray_ours)->Name("bitonal_gray/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_bitonal_gray_peer)->Name("bitonal_gray/peer")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_bitonal_gray_bands_ours)->Name("bitonal_gray_bands/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_bitonal_gray_bands_peer)->Name("bitonal_gray_bands/peer")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_bitonal_bw_ours)->Name("bitonal_bw/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_bitonal_bw_peer)->Name("bitonal_bw/peer")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_colour_nearest_ours)->Name("colour_nearest/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_colour_nearest_peer)->Name("colour_nearest/peer")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_colour_li_2x_ours)->Name("colour_li_2x/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_colour_li_2x_peer)->Name("colour_li_2x/peer")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_colour_li_3_2_ours)->Name("colour_li_3_2/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_colour_li_3_2_peer)->Name("colour_li_3_2/peer")->Unit(benchmark::kMillisecond);

// Keeps the milliseconds of each figure's two halves and prints the ratios.
class PeerReport : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Iteration && r.iterations > 0 && !r.error_occurred) {
        // Processor time of the one thread (both sides run on one), and with
        // repetitions the fastest: the others lost time to other work on
        // the machine.
        const double ms = r.cpu_accumulated_time * 1e3 / static_cast<double>(r.iterations);
        const auto [at, fresh] = ms_.try_emplace(r.run_name.function_name, ms);
        if (!fresh) at->second = std::min(at->second, ms);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void print() const {
    std::printf("\n");
    for (const auto& [name, ms] : ms_) {
      const auto at = name.find("/ours");
      if (at == std::string::npos) continue;
      const std::string figure = name.substr(0, at);
      const auto theirs = ms_.find(figure + "/peer");
      if (theirs == ms_.end() || theirs->second <= 0) continue;
      std::printf("%s ours_ms=%.3f peer_ms=%.3f ratio=%.2f\n", figure.c_str(), ms, theirs->second, ms / theirs->second);
    }
  }

 private:
  std::map<std::string, double> ms_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  setMsgSeverity(L_SEVERITY_ERROR);
  pages();
  PeerReport report;
  benchmark::RunSpecifiedBenchmarks(&report);
  benchmark::Shutdown();
  report.print();
  return 0;
}
