// A page's image tree is a chain of bags, one per processing step, and every
// module reads its values through it. Measured: a read found in the first
// bag from the last one of a chain of 8 (each bag holding 12 values), a read
// found at once, a read that misses through the whole chain, an overwrite,
// and a new page's tree.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "zas.h"

namespace {

constexpr int kBags = 8;
constexpr int kValuesPerBag = 12;

// The chain, built once; its last bag.
ZASStore last_bag() {
  static const ZASStore last = [] {
    ZASStore parent = 0;
    ZAS_Create(&parent);
    ZAS_SetSettingDword(parent, "Destination.Vertical_DPI", "Attribute.Value", 300);
    for (int b = 0; b < kBags; ++b) {
      for (int v = 0; v < kValuesPerBag; ++v) {
        ZAS_SetSettingDword(parent, ("step" + std::to_string(b) + ".value" + std::to_string(v)).c_str(),
                            "Attribute.Value", static_cast<DWORD>(v));
      }
      ZASStore child = 0;
      ZAS_Create(&child);
      ZAS_SetSettingAttrStoreChild(parent, "Current.ImageStore", "Attribute.Value", child);
      parent = child;
    }
    ZAS_SetSettingDword(parent, "Image", "Attribute.Image_Cached", 0);
    return parent;
  }();
  return last;
}

// Reads from the last bag: found in the first bag (through the chain), found
// at once, and missing (through the whole chain).
constexpr const char* kReadKeys[] = {"Destination.Vertical_DPI", "Image", "scan_zoom_percent"};
constexpr const char* kReadAttributes[] = {"Attribute.Value", "Attribute.Image_Cached", "Attribute.Value"};

void BM_Read(benchmark::State& state) {
  const ZASStore bag = last_bag();
  const auto which = static_cast<size_t>(state.range(0));
  DWORD value = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ZAS_GetSettingDword(bag, kReadKeys[which], kReadAttributes[which], &value));
  }
  state.SetLabel(which == 0 ? "through the chain" : which == 1 ? "in the bag" : "missing");
}
BENCHMARK(BM_Read)->DenseRange(0, 2);

void BM_Overwrite(benchmark::State& state) {
  const ZASStore bag = last_bag();
  DWORD n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ZAS_SetSettingDword(bag, "Image", "Attribute.Image_Cached", ++n & 1));
  }
}
BENCHMARK(BM_Overwrite);

// A new page: the tree of the last one destroyed and a fresh one built,
// then five steps appended.
void BM_NewPageTree(benchmark::State& state) {
  ZASStore root = 0, ui = 0;
  ZAS_Create(&root);
  ZAS_Create(&ui);
  ZAS_SetSettingAttrStoreChild(root, "ui.bag", "Attribute.Value", ui);
  ZAS_Release(ui);
  for (auto _ : state) {
    ZAS_UtilReInitImageTree(root);
    for (int step = 0; step < 5; ++step) {
      ZASStore bag = 0;
      ZAS_UtilAppendNewCurrentBag(root, TRUE, &bag);
      ZAS_SetSettingDword(bag, "step", "Attribute.Value", static_cast<DWORD>(step));
      ZAS_Release(bag);
    }
  }
  ZAS_Release(root);
}
BENCHMARK(BM_NewPageTree);

}  // namespace
