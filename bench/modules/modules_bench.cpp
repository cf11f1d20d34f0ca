// Command 1 of filtermod (algorithms 0x1 and 0x20) and of patchmod through
// the process-module frame on a 300-dpi letter page, each beside the bare
// image-library call the module makes (IPLFilter, IPLPatchDetect) on the
// same page in the same run; annotmod's stamp alone. Every iteration gets
// a fresh run-transition image of the page (in a fresh in-memory
// descriptor for the modules), made untimed. Figures:
//   filter_0x1, filter_0x20   command 1 without a store, beside IPLFilter
//   filter_store_0x1          command 1 with an attribute store holding the
//                             page (copy, filter, hand back), beside IPLFilter
//   patch                     command 1 at 600 hundredths, beside IPLPatchDetect
//                             at column 1800 (a separator sheet's bars there)
//   annot                     command 1: the banner stamped (goal under 15 ms)
// Prints "<figure> ours_ms=<x> peer_ms=<y> ratio=<x/y>".

#include <benchmark/benchmark.h>

#include <string>

#include "../runs/letter_page.h"
#include "filterhub.h"
#include "imglib.h"
#include "module_library.h"
#include "ratio_report.h"
#include "stgfilter.h"
#include "win/path.h"
#include "zas.h"
#include "zpm310.h"

namespace {

using letter_page::kHeight;
using letter_page::kPitch;
using letter_page::kWidth;

// The letter page with code 1's bars (0.2 and 0.08 inch at 300 dpi) around
// column 1800 in the top inches, as a separator sheet carries them.
const letter_page::Page& page() {
  static const letter_page::Page p = [] {
    letter_page::Page page = letter_page::text_page();
    const bool long_element[7] = {1, 0, 0, 0, 1, 0, 0};
    uint32_t y = 150;
    for (int k = 0; k < 7; ++k) {
      const uint32_t lines = long_element[k] ? 60 : 24;
      if (k % 2 == 0) page.fill(1750, y, 100, lines);
      y += lines;
    }
    return page;
  }();
  return p;
}

// A 300-dpi image of the page in run-transition lines; the caller closes it.
HIPLIMAGE ree_image() { return letter_page::ree_image(page()); }

// An instance of the module with its settings (id, value) written.
ZPMHandle module(const char* file, std::initializer_list<std::pair<DWORD, DWORD>> settings) {
  zbench::open_module_library();
  ZPMHandle m = 0;
  if (ZPM_ProcessCreate((zwin::module_directory_native() + "/" + file).c_str(), nullptr, &m) != 0) return 0;
  for (auto [id, v] : settings) ZPM_CallProcessProc(m, ZPM_MSG_SET, id, 0, v, 4);
  return m;
}

ZERR command(ZPMHandle m, ImageDesc desc) {
  ZPM_CallProcessProc(m, ZPM_MSG_SET, ZPM_SET_IMAGE, 0, desc, 4);
  return ZPM_CallProcessProc(m, ZPM_MSG_COMMAND, ZPM_CMD_PROCESS, 0, 0, 0);
}

// Command 1 on a fresh descriptor of the page per iteration; what is left in
// hID afterwards is deleted untimed.
void run_module(benchmark::State& state, ZPMHandle m, const char* file) {
  if (m == 0) {
    state.SkipWithError((std::string(file) + " does not load").c_str());
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    const ImageDesc desc = zbench::memory_descriptor(ree_image());
    state.ResumeTiming();
    const ZERR status = command(m, desc);
    state.PauseTiming();
    DWORD held = 0;
    ZPM_CallProcessProc(m, ZPM_MSG_GET, ZPM_SET_IMAGE, 0, reinterpret_cast<DWORD_PTR>(&held), 4);
    if (held != 0) DeleteImageDesc(held);
    ZPM_CallProcessProc(m, ZPM_MSG_SET, ZPM_SET_IMAGE, 0, 0, 4);
    if (status != 0) {
      state.SkipWithError(("command 1: " + std::to_string(status)).c_str());
      break;
    }
    state.ResumeTiming();
  }
  ZPM_ProcessDestroy(m);
}

void filter_ours(benchmark::State& state, DWORD algorithm) {
  run_module(state, module("filtermod.zpm", {{1, 1}, {2, algorithm}}), "filtermod.zpm");
}

void filter_peer(benchmark::State& state, DWORD algorithm) {
  for (auto _ : state) {
    state.PauseTiming();
    const HIPLIMAGE image = ree_image();
    state.ResumeTiming();
    DWORD ms = 0;
    const ZERR status = IPLFilter(image, algorithm, &ms);
    state.PauseTiming();
    IPLImageClose(image);
    if (status != 0) state.SkipWithError(("IPLFilter: " + std::to_string(status)).c_str());
    state.ResumeTiming();
  }
}

// The store road: the frame holds a store whose current image store holds
// the page; the module filters a copy and hands it back.
void filter_store_ours(benchmark::State& state, DWORD algorithm) {
  const ZPMHandle m = module("filtermod.zpm", {});
  if (m == 0) {
    state.SkipWithError("filtermod.zpm does not load");
    return;
  }
  ZASStore root = 0, ui = 0;
  ZAS_Create(&root);
  ZAS_Create(&ui);
  ZAS_SetSettingAttrStoreChild(root, "ui.bag", "Attribute.Value", ui);
  ZAS_Release(ui);
  ZAS_UtilReInitImageTree(root);
  ZAS_AddRef(root);
  ZPM_CallProcessProc(m, ZPM_MSG_SET, ZPM_SET_ATTRIBUTE_STORE, 0, root, 4);
  ZAS_SetSettingDword(root, "Filter.algorithm", "Attribute.Value", algorithm);
  for (auto _ : state) {
    state.PauseTiming();
    ZAS_UtilUpdateStoredImages(root, zbench::memory_descriptor(ree_image()), FALSE);
    state.ResumeTiming();
    const ZERR status = ZPM_CallProcessProc(m, ZPM_MSG_COMMAND, ZPM_CMD_PROCESS, 0, 0, 0);
    if (status != 0) {
      state.SkipWithError(("command 1: " + std::to_string(status)).c_str());
      break;
    }
  }
  ZPM_ProcessDestroy(m);
  ZAS_Release(root);
}

void patch_ours(benchmark::State& state) {
  run_module(state, module("patchmod.zpm", {{1, 1}, {3, 600}}), "patchmod.zpm");
}

void patch_peer(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const HIPLIMAGE image = ree_image();
    state.ResumeTiming();
    BOOL found = 0;
    DWORD code = 0, ms = 0;
    const ZERR status = IPLPatchDetect(image, 1800, &found, &code, &ms);
    state.PauseTiming();
    IPLImageClose(image);
    if (status != 0 || code != 1) state.SkipWithError("IPLPatchDetect found no code 1");
    state.ResumeTiming();
  }
}

void annot_ours(benchmark::State& state) { run_module(state, module("annotmod.zpm", {}), "annotmod.zpm"); }

void unit(benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond); }

}  // namespace

BENCHMARK_CAPTURE(filter_ours, 0x1, 0x1)->Name("filter_0x1/ours")->Apply(unit);
BENCHMARK_CAPTURE(filter_peer, 0x1, 0x1)->Name("filter_0x1/peer")->Apply(unit);
BENCHMARK_CAPTURE(filter_ours, 0x20, 0x20)->Name("filter_0x20/ours")->Apply(unit);
BENCHMARK_CAPTURE(filter_peer, 0x20, 0x20)->Name("filter_0x20/peer")->Apply(unit);
BENCHMARK_CAPTURE(filter_store_ours, 0x1, 0x1)->Name("filter_store_0x1/ours")->Apply(unit);
BENCHMARK_CAPTURE(filter_peer, 0x1, 0x1)->Name("filter_store_0x1/peer")->Apply(unit);
BENCHMARK(patch_ours)->Name("patch/ours")->Apply(unit);
BENCHMARK(patch_peer)->Name("patch/peer")->Apply(unit);
BENCHMARK(annot_ours)->Name("annot/ours")->Apply(unit);

int main(int argc, char** argv) { return zbench::run_with_ratios(argc, argv, "peer"); }
