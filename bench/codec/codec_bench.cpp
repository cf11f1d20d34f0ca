// Codes and decodes the 300- and 600-dpi page fixtures through the
// compressor and decompressor objects, the way callers drive them (one raw
// row a call, coded bytes through the data callbacks in blocks), and with
// libtiff's fax codec on the same rows, and prints one line per figure:
//   <name> ours_ms=<x> libtiff_ms=<y> ratio=<x/y>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ccitt_codings.h"
#include "ipl/codec.h"
#include "ratio_report.h"
#include "synthetic_pages.h"
#include "temp_root.h"
#include "tiff_peer.h"
#include "win/handles.h"

namespace {

using namespace imgtest;
using Bytes = std::vector<uint8_t>;

struct Source {
  const Bytes* data = nullptr;
  size_t position = 0;
  static ZERR WINAPI callback(LPBYTE buffer, DWORD room, DWORD* delivered, LPVOID context) {
    auto& self = *static_cast<Source*>(context);
    const size_t n = std::min<size_t>(room, self.data->size() - self.position);
    std::memcpy(buffer, self.data->data() + self.position, n);
    self.position += n;
    *delivered = static_cast<DWORD>(n);
    return self.position == self.data->size() ? ZERR_END_OF_FILE : ZERR_OK;
  }
};

struct Sink {
  Bytes bytes;
  static ZERR WINAPI callback(LPBYTE buffer, DWORD count, LPVOID context) {
    auto& self = *static_cast<Sink*>(context);
    self.bytes.insert(self.bytes.end(), buffer, buffer + count);
    return ZERR_OK;
  }
};

DWORD token_of(void* pointer) { return zwin_handle_register(ZWIN_KIND_POINTER, pointer); }

void set(IPLHANDLE object, DWORD id, DWORD value) { IPLSet(object, id, 0, value, sizeof(value)); }

// The page through a compressor; false when a call fails.
bool compress(const Page& page, const CcittCoding& c, Sink& sink) {
  static const DWORD sink_token = token_of(reinterpret_cast<void*>(&Sink::callback));
  const DWORD context = token_of(&sink);
  HIPLCOMP comp = 0;
  IPLCompOpen(&comp);
  set(comp, IPLC_uWidth, page.width);
  set(comp, IPLC_uHeight, page.height);
  set(comp, IPLC_dwCmpFmt, c.format);
  set(comp, IPLC_uKFactor, c.k_factor);
  set(comp, IPLC_dwFmtFlags, ZGFMT_CODED_MSB_FIRST);
  set(comp, IPLC_dwSrcCmpFmt, ZGCOMPRAW);
  set(comp, IPLC_lpfnDataDst, sink_token);
  set(comp, IPLC_dwUserContext, context);
  bool ok = true;
  for (unsigned y = 0; y < page.height && ok; ++y) {
    const DWORD options = (y == 0 ? DWORD{IPL_COMP_START} : 0) | (y + 1 == page.height ? DWORD{IPL_COMP_END} : 0);
    ok = IPLCompLine(comp, page.row(y), options) == 0;
  }
  IPLCompClose(comp);
  zwin_handle_unregister(context, ZWIN_KIND_POINTER);
  return ok;
}

// The coded page through a decompressor into raw rows.
bool decompress(const Bytes& coded, const CcittCoding& c, Page& page) {
  static const DWORD source_token = token_of(reinterpret_cast<void*>(&Source::callback));
  Source source{&coded, 0};
  const DWORD context = token_of(&source);
  HIPLDECOMP decomp = 0;
  IPLDecompOpen(&decomp);
  set(decomp, IPLD_uWidth, page.width);
  set(decomp, IPLD_uHeight, page.height);
  set(decomp, IPLD_dwCmpFmt, c.format);
  set(decomp, IPLD_dwFmtFlags, ZGFMT_CODED_MSB_FIRST);
  set(decomp, IPLD_dwDestCmpFmt, ZGCOMPRAW);
  set(decomp, IPLD_lpfnDataSrc, source_token);
  set(decomp, IPLD_dwUserContext, context);
  bool ok = true;
  for (unsigned y = 0; y < page.height && ok; ++y) {
    DWORD length = 0, flags = 0;
    ok = IPLDecompGetLine(decomp, page.row(y), &length, &flags) == 0;
  }
  IPLDecompClose(decomp);
  zwin_handle_unregister(context, ZWIN_KIND_POINTER);
  return ok;
}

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
    const std::string base = label + "_" + c.name + "_objects";
    benchmark::RegisterBenchmark((base + "_encode/ours").c_str(), [page, c](benchmark::State& s) {
      for (auto _ : s) {
        Sink sink;
        if (!compress(*page, c, sink)) s.SkipWithError("coding failed");
        benchmark::DoNotOptimize(sink.bytes.data());
      }
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark((base + "_encode/libtiff").c_str(), [page, c](benchmark::State& s) {
      std::vector<uint8_t> rows = page->bits;
      for (auto _ : s) benchmark::DoNotOptimize(tiff_encode_rows(page->width, page->height, rows, c.tags));
    })->Unit(benchmark::kMillisecond)->UseRealTime();

    Sink ours;
    if (!compress(*page, c, ours)) std::fprintf(stderr, "%s: coding failed\n", base.c_str());
    const Bytes theirs = tiff_encode(*page, c.tags);
    benchmark::RegisterBenchmark((base + "_decode/ours").c_str(), [page, c, coded = ours.bytes](benchmark::State& s) {
      Page out(page->width, page->height);
      for (auto _ : s) {
        if (!decompress(coded, c, out)) s.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(out.bits.data());
      }
      if (out.bits != page->bits) s.SkipWithError("decoded page differs");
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
  zbench::temp_root();
  register_page("page-300.tif", "page300");
  register_page("page-600.tif", "page600");
  return zbench::run_with_ratios(argc, argv);
}
