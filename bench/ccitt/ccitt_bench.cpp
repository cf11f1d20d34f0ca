// Codes and decodes the 300- and 600-dpi page fixtures with our coders and
// with libtiff's fax codec, both starting from (or ending in) raw 1-bit
// rows and keeping everything in memory, and prints one line per figure:
//   <name> ours_ms=<x> libtiff_ms=<y> ratio=<x/y>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ccitt_codings.h"
#include "ccitt_stream.h"
#include "ipl/formats.h"
#include "synthetic_pages.h"
#include "tiff_peer.h"

namespace {

using namespace imgtest;

// Milliseconds per iteration of each benchmark, by name.
std::map<std::string, double> g_ms;

class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        g_ms[r.benchmark_name()] = r.real_accumulated_time * 1e3 / static_cast<double>(r.iterations);
    ConsoleReporter::ReportRuns(runs);
  }
};

void register_page(const std::string& fixture, const std::string& label) {
  static std::vector<Page> pages;  // kept alive for the benchmarks
  pages.reserve(8);
  pages.push_back(fixture_page(fixture));
  const Page* page = &pages.back();
  if (page->height == 0) {
    std::fprintf(stderr, "fixture %s missing\n", fixture.c_str());
    return;
  }
  for (const CcittCoding& c : kCcittCodings) {
    const std::string base = label + "_" + c.name;
    benchmark::RegisterBenchmark((base + "_encode/ours").c_str(), [page, c](benchmark::State& s) {
      for (auto _ : s) benchmark::DoNotOptimize(ccitt_encode(*page, c.format, c.k_factor));
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark((base + "_encode/libtiff").c_str(), [page, c](benchmark::State& s) {
      std::vector<uint8_t> rows = page->bits;
      for (auto _ : s) benchmark::DoNotOptimize(tiff_encode_rows(page->width, page->height, rows, c.tags));
    })->Unit(benchmark::kMillisecond)->UseRealTime();

    const std::vector<uint8_t> ours = ccitt_encode(*page, c.format, c.k_factor);
    const std::vector<uint8_t> theirs = tiff_encode(*page, c.tags);
    benchmark::RegisterBenchmark((base + "_decode/ours").c_str(), [page, c, ours](benchmark::State& s) {
      Page out(page->width, page->height);
      for (auto _ : s) {
        if (!ccitt_decode_page(ours, c.format, out)) s.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(out.bits.data());
      }
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark((base + "_decode/libtiff").c_str(), [page, theirs](benchmark::State& s) {
      std::vector<uint8_t> rows(page->bits.size());
      for (auto _ : s) {
        if (!tiff_decode_strip(theirs, rows)) s.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(rows.data());
      }
    })->Unit(benchmark::kMillisecond)->UseRealTime();
  }
}

}  // namespace

int main(int argc, char** argv) {
  register_page("page-300.tif", "page300");
  register_page("page-600.tif", "page600");
  benchmark::Initialize(&argc, argv);
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();
  std::printf("\n");

  for (const auto& [name, ms] : g_ms) {
    // Names are <figure>/ours[/real_time] and <figure>/libtiff[/real_time].
    const auto at = name.find("/ours");
    if (at == std::string::npos) continue;
    const std::string figure = name.substr(0, at);
    const auto theirs = g_ms.find(figure + "/libtiff" + name.substr(at + 5));
    if (theirs == g_ms.end() || theirs->second <= 0) continue;
    std::printf("%s ours_ms=%.3f libtiff_ms=%.3f ratio=%.2f\n", figure.c_str(), ms, theirs->second,
                ms / theirs->second);
  }
  return 0;
}
