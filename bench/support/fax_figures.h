#pragma once
// The figures of the fax benchmarks: each page fixture coded and decoded in
// every facsimile coding by our code and by libtiff's fax codec, from and to
// raw 1-bit rows held in memory, registered as <figure>/ours and
// <figure>/libtiff for the ratio report.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "ccitt_codings.h"
#include "synthetic_pages.h"
#include "tiff_peer.h"

namespace zbench {

// Our side: the coded bytes of a page, and a page decoded from them (false
// when that fails).
using FaxEncode = std::function<std::vector<uint8_t>(const imgtest::Page&, const imgtest::CcittCoding&)>;
using FaxDecode =
    std::function<bool(const std::vector<uint8_t>&, const imgtest::CcittCoding&, imgtest::Page&)>;

// Figures are named <label>_<coding><suffix>_encode and ..._decode.
inline void register_fax_figures(const std::string& fixture, const std::string& label, const std::string& suffix,
                                 const FaxEncode& encode, const FaxDecode& decode) {
  using imgtest::Page;
  static std::deque<Page> pages;  // kept alive for the benchmarks
  pages.push_back(imgtest::fixture_page(fixture));
  const Page* page = &pages.back();
  if (page->height == 0) {
    std::fprintf(stderr, "fixture %s missing\n", fixture.c_str());
    return;
  }
  for (const imgtest::CcittCoding& c : imgtest::kCcittCodings) {
    const std::string base = label + "_" + c.name + suffix;
    benchmark::RegisterBenchmark((base + "_encode/ours").c_str(), [page, c, encode](benchmark::State& s) {
      for (auto _ : s) benchmark::DoNotOptimize(encode(*page, c));
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark((base + "_encode/libtiff").c_str(), [page, c](benchmark::State& s) {
      std::vector<uint8_t> rows = page->bits;
      for (auto _ : s) benchmark::DoNotOptimize(imgtest::tiff_encode_rows(page->width, page->height, rows, c.tags));
    })->Unit(benchmark::kMillisecond)->UseRealTime();

    const std::vector<uint8_t> ours = encode(*page, c);
    const std::vector<uint8_t> theirs = imgtest::tiff_encode(*page, c.tags);
    benchmark::RegisterBenchmark((base + "_decode/ours").c_str(), [page, c, ours, decode](benchmark::State& s) {
      Page out(page->width, page->height);
      for (auto _ : s) {
        if (!decode(ours, c, out)) s.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(out.bits.data());
      }
      if (out.bits != page->bits) s.SkipWithError("the decoded page differs");
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark((base + "_decode/libtiff").c_str(), [page, theirs](benchmark::State& s) {
      std::vector<uint8_t> rows(page->bits.size());
      for (auto _ : s) {
        if (!imgtest::tiff_decode_strip(theirs, rows)) s.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(rows.data());
      }
    })->Unit(benchmark::kMillisecond)->UseRealTime();
  }
}

}  // namespace zbench
