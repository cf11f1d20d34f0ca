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

#include "fax_figures.h"
#include "ipl/codec.h"
#include "ratio_report.h"
#include "temp_root.h"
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

}  // namespace

int main(int argc, char** argv) {
  zbench::temp_root();
  const auto encode = [](const Page& page, const CcittCoding& c) {
    Sink sink;
    if (!compress(page, c, sink)) std::fprintf(stderr, "coding failed\n");
    return sink.bytes;
  };
  zbench::register_fax_figures("page-300.tif", "page300", "_objects", encode, decompress);
  zbench::register_fax_figures("page-600.tif", "page600", "_objects", encode, decompress);
  return zbench::run_with_ratios(argc, argv);
}
