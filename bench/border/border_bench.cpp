// The border removal module's command 1 on 300-dpi letter pages, each beside
// Leptonica's pixRemoveBorderConnComps (8-connected) on the same page in the
// same run. The pages: "framed", the text page in a straight black frame of
// 75 pixels (the full-frame test passes, quality 2 takes the straight cut),
// and "unframed", the text page turned 2 degrees on black, as a skewed sheet
// on a scanner's black background, with no straight frame around it (the
// test fails, quality 2 takes the edge erosion in mode 2). Figures:
//   q0, q1, q2   qualities 0, 1 and 2 on both pages
//   q21          quality 21 (the straight cut) on the framed page
// Each iteration gets a fresh in-memory descriptor of the page, made
// untimed. Prints "<figure> ours_ms=<x> peer_ms=<y> ratio=<x/y>", then, in a
// child process of its own per figure, the memory the command takes beyond
// the page (peak resident bytes over the page's run-transition bytes) and
// its page faults, and the run's peak RSS. `border_bench --memory FIGURE
// QUALITY PAGE` (page 0 framed, 1 unframed) measures one figure alone.
//
// Run one after the other in one process, each side finds the heap and the
// caches as the other left them: Leptonica's call takes a few ms after our
// run and several times that alone. So every figure also runs cold and warm,
// each side in a child process of its own, ours and the peer's in turn
// (5 rounds): cold is the first call in a process that has just made its
// page, warm the fastest of the 5 calls after it. Prints, medians of the
// rounds,
//   <figure>/<page> cold ours_ms=<x> peer_ms=<y> ratio=<x/y>
//   <figure>/<page> warm ours_ms=<x> peer_ms=<y> ratio=<x/y>
// `border_bench --once ours|peer QUALITY PAGE` runs one side so and prints
// "cold_ms=<x> warm_ms=<y>".

#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "../runs/letter_images.h"
#include "filterhub.h"
#include "imglib.h"
#include "module_library.h"
#include "ratio_report.h"
#include "stgfilter.h"
#include "win/path.h"
#include "zpm310.h"

namespace {

using letter_page::kHeight;
using letter_page::kPitch;
using letter_page::kWidth;

letter_page::Page framed_page() {
  letter_page::Page page = letter_page::text_page();
  const uint32_t b = 75;
  page.fill(0, 0, kWidth, b);
  page.fill(0, kHeight - b, kWidth, b);
  page.fill(0, 0, b, kHeight);
  page.fill(kWidth - b, 0, b, kHeight);
  return page;
}

// The text page turned 2 degrees about its centre; what no part of the
// sheet covers is the black background.
letter_page::Page unframed_page() {
  const letter_page::Page text = letter_page::text_page();
  letter_page::Page page;
  const double a = 2.0 * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
  const double cx = kWidth / 2.0, cy = kHeight / 2.0;
  // The sheet is a little smaller than the scan, so it shows black all round.
  const double shrink = 0.97;
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      const double dx = (x - cx) / shrink, dy = (y - cy) / shrink;
      const double sx = c * dx + s * dy + cx, sy = -s * dx + c * dy + cy;
      bool black = true;
      if (sx >= 0 && sy >= 0 && sx < kWidth && sy < kHeight) {
        const uint32_t ix = uint32_t(sx), iy = uint32_t(sy);
        black = (text.raw[iy * kPitch + ix / 8] & (0x80 >> (ix % 8))) != 0;
      }
      if (black) page.line(y)[x / 8] |= uint8_t(0x80 >> (x % 8));
    }
  }
  return page;
}

const letter_page::Page& page_for(int which) {
  static const letter_page::Page framed = framed_page();
  static const letter_page::Page unframed = unframed_page();
  return which == 0 ? framed : unframed;
}

using letter_page::lept_page;
using letter_page::ree_image;

// The bytes of the page's run-transition records.
size_t ree_bytes(HIPLIMAGE image) {
  uint16_t** table = nullptr;
  IPLImageGet(image, IPLI_LineTable, 0, &table, sizeof table);
  size_t bytes = 0;
  for (uint32_t y = 0; y < kHeight; ++y) bytes += table[y][0];
  return bytes;
}

ImageDesc descriptor(HIPLIMAGE image) {
  ImageDesc desc = 0;
  IPLStorageCreateDescrip(0, 14, &desc, IPL_STG_BY_ID);
  IPLStoragePutImage(desc, image);
  ZERR s = 0;
  for (auto [id, v] : {std::pair{IMGATTR_WIDTH, kWidth}, std::pair{IMGATTR_HEIGHT, kHeight},
                       std::pair{IMGATTR_SAMPLESPERPIXEL, 1u}, std::pair{IMGATTR_BITSPERSAMPLE, 1u}}) {
    SetImageAttr(desc, id, v, &s);
  }
  return desc;
}

// A module instance enabled at a quality.
ZPMHandle module(DWORD quality) {
  zbench::open_module_library();
  ZPMHandle m = 0;
  if (ZPM_ProcessCreate((zwin::module_directory_native() + "/bordermod.zpm").c_str(), nullptr, &m) != 0) return 0;
  ZPM_CallProcessProc(m, ZPM_MSG_SET, 1, 0, 1, 4);
  ZPM_CallProcessProc(m, ZPM_MSG_SET, 5, 0, quality, 4);
  return m;
}

ZERR command(ZPMHandle m, ImageDesc desc) {
  ZPM_CallProcessProc(m, ZPM_MSG_SET, ZPM_SET_IMAGE, 0, desc, 4);
  return ZPM_CallProcessProc(m, ZPM_MSG_COMMAND, ZPM_CMD_PROCESS, 0, 0, 0);
}

void ours(benchmark::State& state, DWORD quality) {
  const letter_page::Page& page = page_for(int(state.range(0)));
  const ZPMHandle m = module(quality);
  if (m == 0) {
    state.SkipWithError("bordermod.zpm does not load");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    const ImageDesc desc = descriptor(ree_image(page));
    state.ResumeTiming();
    const ZERR status = command(m, desc);
    state.PauseTiming();
    DeleteImageDesc(desc);
    if (status != 0) {
      state.SkipWithError(("command 1: " + std::to_string(status)).c_str());
      break;
    }
    state.ResumeTiming();
  }
  ZPM_ProcessDestroy(m);
}

void peer(benchmark::State& state) {
  const letter_page::Page& page = page_for(int(state.range(0)));
  PIX* pix = lept_page(page);
  for (auto _ : state) {
    PIX* out = pixRemoveBorderConnComps(pix, 8);
    benchmark::DoNotOptimize(out);
    pixDestroy(&out);
  }
  pixDestroy(&pix);
}

long status_kb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::strlen(key)));
  }
  return -1;
}

// The peak resident bytes command 1 adds to a process that holds the page,
// and its page faults. Run in a process of its own (see main): the heap is
// trimmed first, so memory freed while the page was made is counted again
// when the command takes it.
int memory(const char* figure, DWORD quality, int which) {
  const ZPMHandle m = module(quality);
  const HIPLIMAGE image = ree_image(page_for(which));
  const size_t bytes = ree_bytes(image);
  const ImageDesc desc = descriptor(image);
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts from here
  const long base = status_kb("VmRSS:");
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  const ZERR status = command(m, desc);
  getrusage(RUSAGE_SELF, &after);
  const long peak = status_kb("VmHWM:");
  const double extra = double(peak - base) * 1024;
  std::printf("%s/%s memory extra_bytes=%.0f ree_bytes=%zu extra_over_ree=%.2f minor_faults=%ld status=%d\n", figure,
              which == 0 ? "framed" : "unframed", extra, bytes, extra / double(bytes),
              after.ru_minflt - before.ru_minflt, int(status));
  return status == 0 ? 0 : 1;
}

// Runs this program again for one figure's memory.
void measure_memory(const char* figure, DWORD quality, int which) {
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    const std::string q = std::to_string(quality), w = std::to_string(which);
    execl("/proc/self/exe", "border_bench", "--memory", figure, q.c_str(), w.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int ws = 0;
  waitpid(child, &ws, 0);
}

// ---- Cold and warm, each side alone -------------------------------------------

constexpr int kWarmCalls = 5;
constexpr int kRounds = 5;

double ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// One side's first call and the fastest of the calls after it, on a page
// made before each call and not timed.
int once(const char* side, DWORD quality, int which) {
  const letter_page::Page& page = page_for(which);
  double cold = 0, warm = 1e30;
  if (std::strcmp(side, "peer") == 0) {
    for (int call = 0; call <= kWarmCalls; ++call) {
      PIX* pix = lept_page(page);
      const auto start = std::chrono::steady_clock::now();
      PIX* out = pixRemoveBorderConnComps(pix, 8);
      const double ms = ms_since(start);
      pixDestroy(&out);
      pixDestroy(&pix);
      if (call == 0) {
        cold = ms;
      } else {
        warm = std::min(warm, ms);
      }
    }
  } else {
    const ZPMHandle m = module(quality);
    if (m == 0) return 1;
    for (int call = 0; call <= kWarmCalls; ++call) {
      const ImageDesc desc = descriptor(ree_image(page));
      const auto start = std::chrono::steady_clock::now();
      const ZERR status = command(m, desc);
      const double ms = ms_since(start);
      DeleteImageDesc(desc);
      if (status != 0) return 1;
      if (call == 0) {
        cold = ms;
      } else {
        warm = std::min(warm, ms);
      }
    }
    ZPM_ProcessDestroy(m);
  }
  std::printf("cold_ms=%.3f warm_ms=%.3f\n", cold, warm);
  return 0;
}

// Runs this program again for one side, once; false when it failed.
bool run_once(const char* side, DWORD quality, int which, double* cold, double* warm) {
  const std::string command = "/proc/" + std::to_string(getpid()) + "/exe --once " + side + " " +
                              std::to_string(quality) + " " + std::to_string(which);
  FILE* child = popen(command.c_str(), "r");
  if (child == nullptr) return false;
  const int got = std::fscanf(child, "cold_ms=%lf warm_ms=%lf", cold, warm);
  return pclose(child) == 0 && got == 2;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void cold_and_warm(const char* figure, DWORD quality, int which) {
  std::vector<double> cold[2], warm[2];
  for (int round = 0; round < kRounds; ++round) {
    for (int side = 0; side < 2; ++side) {
      double c = 0, w = 0;
      if (!run_once(side == 0 ? "ours" : "peer", quality, which, &c, &w)) {
        std::printf("%s/%s cold and warm: a run failed\n", figure, which == 0 ? "framed" : "unframed");
        return;
      }
      cold[side].push_back(c);
      warm[side].push_back(w);
    }
  }
  const char* page = which == 0 ? "framed" : "unframed";
  for (auto [kind, times] : {std::pair{"cold", cold}, std::pair{"warm", warm}}) {
    const double o = median(times[0]), p = median(times[1]);
    std::printf("%s/%s %s ours_ms=%.3f peer_ms=%.3f ratio=%.2f\n", figure, page, kind, o, p, o / p);
  }
}

void pages(benchmark::internal::Benchmark* b) { b->ArgName("unframed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond); }
void framed(benchmark::internal::Benchmark* b) { b->ArgName("unframed")->Arg(0)->Unit(benchmark::kMillisecond); }

}  // namespace

BENCHMARK_CAPTURE(ours, q0, 0)->Name("q0/ours")->Apply(pages);
BENCHMARK(peer)->Name("q0/peer")->Apply(pages);
BENCHMARK_CAPTURE(ours, q1, 1)->Name("q1/ours")->Apply(pages);
BENCHMARK(peer)->Name("q1/peer")->Apply(pages);
BENCHMARK_CAPTURE(ours, q2, 2)->Name("q2/ours")->Apply(pages);
BENCHMARK(peer)->Name("q2/peer")->Apply(pages);
BENCHMARK_CAPTURE(ours, q21, 21)->Name("q21/ours")->Apply(framed);
BENCHMARK(peer)->Name("q21/peer")->Apply(framed);

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--memory") == 0) {
    return memory(argv[2], DWORD(std::atoi(argv[3])), std::atoi(argv[4]));
  }
  if (argc == 5 && std::strcmp(argv[1], "--once") == 0) {
    return once(argv[2], DWORD(std::atoi(argv[3])), std::atoi(argv[4]));
  }
  const int result = zbench::run_with_ratios(argc, argv, "peer");
  for (auto [figure, quality] : {std::pair{"q0", 0u}, std::pair{"q1", 1u}, std::pair{"q2", 2u}}) {
    for (int which : {0, 1}) measure_memory(figure, quality, which);
  }
  measure_memory("q21", 21, 0);
  std::fflush(stdout);
  for (auto [figure, quality] : {std::pair{"q0", 0u}, std::pair{"q1", 1u}, std::pair{"q2", 2u}}) {
    for (int which : {0, 1}) cold_and_warm(figure, quality, which);
  }
  cold_and_warm("q21", 21, 0);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak_rss_kb=%ld\n", usage.ru_maxrss);
  return result;
}
