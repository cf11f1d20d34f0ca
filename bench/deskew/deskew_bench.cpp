// The deskew module's two steps on text pages turned 2 degrees, at 200, 300
// and 600 dpi, letter and A3, each beside Leptonica on the same page in the
// same run:
//   detect_<page>          our measuring (skw::detect on the page's raw
//                          lines) beside pixFindSkew on the same page as a
//                          1-bit picture; both give the angle in degrees.
//   correct_bytes_<page>   our straightening with byte bands (options 0x11),
//   correct_bits_<page>    and with bit bands (options 0x10), by the pitch
//                          we measured, the page given back as raw lines,
//                          beside pixRotate2Shear by the same angle about the
//                          centre, white brought in (a new raw picture).
// Each side gets its input made untimed: our raw image is a fresh copy of the
// page per iteration (the correction works in place), Leptonica's picture is
// made once (pixRotate2Shear makes a new one, timed). The heap keeps freed
// pages, so neither side faults in a fresh page at every call.
// Prints "<figure> ours_ms=<x> peer_ms=<y> ratio=<x/y>" (the peer: Leptonica), after a check
// of each page: the angle each finder gives (in its own sign: ours is
// positive for lines falling to the right, Leptonica's the opposite), and
// the angle pixFindSkew finds on each side's straightened page.
// `deskew_bench --once FIGURE ours|peer` runs one call of one side
// after its setup, with callgrind's collection on around that call only:
//   valgrind --tool=callgrind --collect-atstart=no deskew_bench --once ...
// counts the instructions of the call alone.

#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>
#include <malloc.h>
#include <valgrind/callgrind.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "../runs/letter_page.h"
#include "correct.h"
#include "detect.h"
#include "ipl/formats.h"
#include "ipl/image.h"
#include "ratio_report.h"

namespace {

constexpr double kTurn = 2.0;  // degrees; a line's right end rises

struct PageSize {
  const char* name;
  double inches_w, inches_h;
  uint32_t dpi;
  uint32_t width() const { return uint32_t(inches_w * dpi + 0.5); }
  uint32_t height() const { return uint32_t(inches_h * dpi + 0.5); }
};

const PageSize kPages[] = {
    {"letter_200", 8.5, 11.0, 200},   {"letter_300", 8.5, 11.0, 300},   {"letter_600", 8.5, 11.0, 600},
    {"a3_200", 11.693, 16.535, 200},  {"a3_300", 11.693, 16.535, 300},  {"a3_600", 11.693, 16.535, 600},
};

// A raw bitonal page: lines of `pitch` bytes (32-bit aligned), first pixel
// in the top bit, 1 black.
struct Page {
  uint32_t width = 0, height = 0;
  size_t pitch = 0;
  std::vector<uint8_t> raw;
  Page(uint32_t w, uint32_t h) : width(w), height(h), pitch(((w + 31) / 32) * 4), raw(pitch * h) {}
  uint8_t* line(uint32_t y) { return raw.data() + pitch * y; }
  const uint8_t* line(uint32_t y) const { return raw.data() + pitch * y; }
  bool at(uint32_t x, uint32_t y) const { return (line(y)[x / 8] >> (7 - x % 8)) & 1; }
  void fill(uint32_t x0, uint32_t y0, uint32_t w, uint32_t h) {
    for (uint32_t y = y0; y < y0 + h && y < height; ++y)
      for (uint32_t x = x0; x < x0 + w && x < width; ++x) line(y)[x / 8] |= uint8_t(0x80 >> (x % 8));
  }
};

// Lines of 12-point text (the letter page's glyphs scaled to the
// resolution) with inch margins, straight.
Page straight_text(const PageSize& size) {
  std::mt19937 rng(2024);
  const auto glyphs = letter_page::make_glyphs(rng);
  Page page(size.width(), size.height());
  const double k = size.dpi / 300.0;
  const uint32_t margin = size.dpi, pitch = uint32_t(50 * k);
  for (uint32_t base = margin; base + pitch < page.height - margin; base += pitch) {
    if (rng() % 12 == 0) continue;  // paragraph break
    const uint32_t right = page.width - margin - (rng() % 6 == 0 ? uint32_t(rng() % 1200 * k) : 0);
    for (uint32_t x = margin; x < right;) {
      for (uint32_t letters = 2 + rng() % 8; letters > 0 && x < right; --letters) {
        const letter_page::Glyph& g = glyphs[rng() % glyphs.size()];
        for (const auto& s : g.strokes) {
          page.fill(x + uint32_t(s[0] * k), base + uint32_t(s[1] * k), uint32_t(s[2] * k + 0.5),
                    uint32_t(s[3] * k + 0.5));
        }
        x += uint32_t((g.width + 3 + rng() % 3) * k);
      }
      x += uint32_t(14 * k);  // word space
    }
  }
  return page;
}

// The page turned by `degrees` about its centre (positive: counter-clockwise,
// as a sheet fed crooked), nearest pixel.
Page turned(const Page& straight, double degrees) {
  Page page(straight.width, straight.height);
  const double t = degrees * std::numbers::pi / 180.0, c = std::cos(t), s = std::sin(t);
  const double cx = page.width / 2.0, cy = page.height / 2.0;
  for (uint32_t y = 0; y < page.height; ++y) {
    const double dy = y - cy;
    double sx = cx - cx * c - s * dy, sy = cy - cx * s + c * dy;  // the source of x = 0
    uint8_t* out = page.line(y);
    for (uint32_t x = 0; x < page.width; ++x, sx += c, sy += s) {
      if (sx < 0 || sy < 0 || sx >= straight.width || sy >= straight.height) continue;
      if (straight.at(uint32_t(sx), uint32_t(sy))) out[x / 8] |= uint8_t(0x80 >> (x % 8));
    }
  }
  return page;
}

const Page& page_named(const std::string& name) {
  static std::map<std::string, Page> pages;
  auto at = pages.find(name);
  if (at == pages.end()) {
    for (const PageSize& size : kPages) {
      if (name == size.name) at = pages.emplace(name, turned(straight_text(size), kTurn)).first;
    }
  }
  return at->second;
}

std::vector<uint8_t*> line_table(Page& page) {
  std::vector<uint8_t*> t(page.height);
  for (uint32_t y = 0; y < page.height; ++y) t[y] = page.line(y);
  return t;
}

PIX* lept_of(const Page& page) {
  PIX* pix = pixCreate(int(page.width), int(page.height), 1);
  l_uint32* data = pixGetData(pix);
  const int wpl = pixGetWpl(pix);
  for (uint32_t y = 0; y < page.height; ++y) std::memcpy(data + size_t(y) * wpl, page.line(y), page.pitch);
  pixEndianByteSwap(pix);  // Leptonica keeps the first pixel in the top bit of a native word
  return pix;
}

// A raw image of the library holding a copy of the page.
HIPLIMAGE image_of(const Page& page) {
  HIPLIMAGE image = 0;
  IPLImageOpen(&image);
  const std::pair<DWORD, DWORD> properties[] = {{IPLI_nWidth, page.width}, {IPLI_nHeight, page.height},
                                                {IPLI_nHDpi, 300},         {IPLI_nVDpi, 300},
                                                {IPLI_dwCmpFmt, ZGCOMPRAW}};
  for (auto [id, v] : properties) IPLImageSet(image, id, 0, v, sizeof v);
  IPLImageDataStore(image, page.raw.data(), DWORD(page.pitch), page.height, IPL_STORE_LAST);
  return image;
}

double degrees_of(int pitch) { return pitch == 0 ? 0.0 : std::atan(10.0 / pitch) * 180.0 / std::numbers::pi; }

// Our pitch of a page, measured once.
int our_pitch(const std::string& name) {
  static std::map<std::string, int> pitches;
  auto at = pitches.find(name);
  if (at == pitches.end()) {
    Page copy = page_named(name);
    const auto table = line_table(copy);
    at = pitches.emplace(name, skw::detect({table.data(), copy.width, copy.height}).pitch).first;
  }
  return at->second;
}

// The calls timed, one per side and step.

double our_detect(Page& page, const std::vector<uint8_t*>& table) {
  return degrees_of(skw::detect({table.data(), page.width, page.height}).pitch);
}

double peer_detect(PIX* pix) {
  l_float32 angle = 0, conf = 0;
  pixFindSkew(pix, &angle, &conf);
  return angle;
}

// Straightened in place and given back as raw lines.
ZERR our_correct(HIPLIMAGE image, int pitch, DWORD options) {
  uint32_t step = 0;
  const ZERR status = skw::correct(image, pitch, options, 0x1, step);
  return status != ZERR_OK ? status : IPLImageConvert(image, ZGCOMPRAW);
}

PIX* peer_correct(PIX* pix, int pitch) {
  // pixFindSkew's angle has the opposite sign of our pitch; a turn by it
  // straightens the page.
  const float radians = float(-degrees_of(pitch) * std::numbers::pi / 180.0);
  return pixRotate2Shear(pix, pixGetWidth(pix) / 2, pixGetHeight(pix) / 2, radians, L_BRING_IN_WHITE);
}

// The benchmarks.

void ours_detect(benchmark::State& state, std::string name) {
  Page page = page_named(name);
  const auto table = line_table(page);
  for (auto _ : state) benchmark::DoNotOptimize(our_detect(page, table));
}

void peer_detect_bench(benchmark::State& state, std::string name) {
  PIX* pix = lept_of(page_named(name));
  for (auto _ : state) benchmark::DoNotOptimize(peer_detect(pix));
  pixDestroy(&pix);
}

void ours_correct(benchmark::State& state, std::string name, DWORD options) {
  const Page& page = page_named(name);
  const int pitch = our_pitch(name);
  for (auto _ : state) {
    state.PauseTiming();
    HIPLIMAGE image = image_of(page);
    state.ResumeTiming();
    const ZERR status = our_correct(image, pitch, options);
    state.PauseTiming();
    IPLImageClose(image);
    if (status != ZERR_OK) {
      state.SkipWithError(("correct: " + std::to_string(status)).c_str());
      break;
    }
    state.ResumeTiming();
  }
}

void peer_correct_bench(benchmark::State& state, std::string name) {
  PIX* pix = lept_of(page_named(name));
  const int pitch = our_pitch(name);
  for (auto _ : state) {
    PIX* out = peer_correct(pix, pitch);
    benchmark::DoNotOptimize(out);
    pixDestroy(&out);
  }
  pixDestroy(&pix);
}

void register_all() {
  for (const PageSize& size : kPages) {
    const std::string n = size.name;
    benchmark::RegisterBenchmark(("detect_" + n + "/ours").c_str(), ours_detect, n)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("detect_" + n + "/peer").c_str(), peer_detect_bench, n)
        ->Unit(benchmark::kMillisecond);
    for (auto [kind, options] : {std::pair{"bytes", DWORD{0x11}}, std::pair{"bits", DWORD{0x10}}}) {
      const std::string figure = std::string("correct_") + kind + "_" + n;
      benchmark::RegisterBenchmark((figure + "/ours").c_str(), ours_correct, n, options)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark((figure + "/peer").c_str(), peer_correct_bench, n)
          ->Unit(benchmark::kMillisecond);
    }
  }
}

// The angle each finder gives on each page, and what pixFindSkew finds on
// each side's straightened page.
void check_pages() {
  for (const PageSize& size : kPages) {
    const Page& page = page_named(size.name);
    const int pitch = our_pitch(size.name);
    PIX* pix = lept_of(page);
    PIX* theirs = peer_correct(pix, pitch);
    HIPLIMAGE image = image_of(page);
    const ZERR status = our_correct(image, pitch, 0x11);
    void* table = nullptr;
    IPLImageGet(image, IPLI_LineTable, 0, &table, sizeof table);
    Page back(page.width, page.height);
    for (uint32_t y = 0; status == ZERR_OK && y < page.height; ++y) {
      std::memcpy(back.line(y), static_cast<uint8_t* const*>(table)[y], (page.width + 7) / 8);
    }
    PIX* mine = lept_of(back);
    std::printf("check %s %ux%u turned %.2f: ours %.2f leptonica %.2f; straightened: ours %.2f leptonica %.2f\n",
                size.name, page.width, page.height, kTurn, degrees_of(pitch), peer_detect(pix), peer_detect(mine),
                peer_detect(theirs));
    IPLImageClose(image);
    pixDestroy(&mine);
    pixDestroy(&theirs);
    pixDestroy(&pix);
  }
  std::fflush(stdout);
}

// One call of one side, counted by callgrind when run under it.
int once(const std::string& figure, const std::string& side) {
  const auto under = figure.rfind('_', figure.rfind('_') - 1);
  const std::string step = figure.substr(0, under), name = figure.substr(under + 1);
  const Page& page = page_named(name);
  const bool ours = side == "ours";
  if (step == "detect") {
    Page copy = page;
    const auto table = line_table(copy);
    PIX* pix = lept_of(page);
    CALLGRIND_TOGGLE_COLLECT;
    const double angle = ours ? our_detect(copy, table) : peer_detect(pix);
    CALLGRIND_TOGGLE_COLLECT;
    std::printf("%s %s angle %.3f\n", figure.c_str(), side.c_str(), angle);
    pixDestroy(&pix);
    return 0;
  }
  const int pitch = our_pitch(name);
  const DWORD options = step == "correct_bytes" ? 0x11 : 0x10;
  HIPLIMAGE image = image_of(page);
  PIX* pix = lept_of(page);
  CALLGRIND_TOGGLE_COLLECT;
  PIX* out = nullptr;
  const ZERR status = ours ? our_correct(image, pitch, options) : ((out = peer_correct(pix, pitch)) ? 0 : -1);
  CALLGRIND_TOGGLE_COLLECT;
  std::printf("%s %s status %d\n", figure.c_str(), side.c_str(), int(status));
  pixDestroy(&out);
  pixDestroy(&pix);
  IPLImageClose(image);
  return status == ZERR_OK ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Freed pages stay in the heap, so neither side's page-sized allocations
  // (Leptonica's new picture, our copy of the page) fault in fresh memory
  // at every call.
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  setLeptDebugOK(0);
  if (argc == 4 && std::strcmp(argv[1], "--once") == 0) return once(argv[2], argv[3]);
  check_pages();
  register_all();
  return zbench::run_with_ratios(argc, argv, "peer");
}
