// Make and model lists over a scanner database of all 75 sections (15 makes
// of 5 models each), read warm: the file is parsed once by the profile
// cache, and every call checks it and walks the sections again.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tilda310.h"
#include "windows.h"

namespace {

constexpr int kMakes = 15;
constexpr int kModelsPerMake = 5;

// A temporary root with the database, and a handle on it, set up once.
TILHandle database() {
  static const TILHandle handle = [] {
    char pattern[] = "/tmp/zivra-bench-XXXXXX";
    const char* root = ::mkdtemp(pattern);
    if (root == nullptr) std::abort();
    ::setenv("ZIVRA_ROOT", root, 1);
    static const std::string kept_root = root;
    std::atexit([] { std::filesystem::remove_all(kept_root); });

    std::string text;
    int section = 1;
    for (int model = 1; model <= kModelsPerMake; ++model) {
      // Makes in reverse name order, so the sort has work to do.
      for (int make = kMakes; make >= 1; --make, ++section) {
        const std::string makeName = "Make" + std::string(1, static_cast<char>('A' + make - 1));
        text += "[SCANNER" + std::to_string(section) + "]\r\nBasaltMakeId=" + std::to_string(make) +
                "\r\nBasaltMake=" + makeName + "\r\nMakeDesc=" + makeName + " Imaging\r\nBasaltModelId=" +
                std::to_string(model) + "\r\nBasaltModel=M" + std::to_string(model) + "\r\nModelDesc=" + makeName +
                " model " + std::to_string(model) + "\r\nType=T\r\nModel=M\r\nTypeId=1\r\nModelId=1\r\n\r\n";
      }
    }
    const std::string folder = std::string(root) + "/c/ZIVRA";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/BPDRIVER.DAT";
    std::ofstream(path, std::ios::binary) << text;
    // A file modified in the last two seconds is read again on every call,
    // which is not what this measures.
    const timespec old[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), old, 0);

    TILHandle h = 0;
    if (TIL_Create(&h) != ZERR_OK || TIL_SetDriverPath(h, "C:\\ZIVRA") != ZERR_OK) std::abort();
    return h;
  }();
  return handle;
}

// Times one call, which must succeed and report `expected` items.
template <class Call>
void measure(benchmark::State& state, const char* what, INT expected, Call call) {
  const TILHandle handle = database();
  for (auto _ : state) {
    INT count = -1;
    if (call(handle, &count) != ZERR_OK || count != expected) state.SkipWithError(what);
    benchmark::ClobberMemory();
  }
}

LONG ids[64];
char list[1024];
INT length = 0;

void BM_MakeIds(benchmark::State& state) {
  measure(state, "make ids", kMakes, [](TILHandle h, INT* count) { return TIL_GetMakeIds(h, ids, 64, count); });
}
BENCHMARK(BM_MakeIds)->Unit(benchmark::kMicrosecond);

void BM_MakeDescriptions(benchmark::State& state) {
  measure(state, "make descriptions", kMakes, [](TILHandle h, INT* count) {
    return TIL_GetMakeDescriptions(h, list, sizeof list, &length, count);
  });
}
BENCHMARK(BM_MakeDescriptions)->Unit(benchmark::kMicrosecond);

void BM_ModelIds(benchmark::State& state) {
  measure(state, "model ids", kModelsPerMake,
          [](TILHandle h, INT* count) { return TIL_GetModelIds(h, 7, ids, 64, count); });
}
BENCHMARK(BM_ModelIds)->Unit(benchmark::kMicrosecond);

void BM_ModelDescriptions(benchmark::State& state) {
  measure(state, "model descriptions", kModelsPerMake, [](TILHandle h, INT* count) {
    return TIL_GetModelDescriptions(h, 7, list, sizeof list, &length, count);
  });
}
BENCHMARK(BM_ModelDescriptions)->Unit(benchmark::kMicrosecond);

// A look-up by ids that finds its section last.
void BM_ModelNameOfTheLastSection(benchmark::State& state) {
  measure(state, "model name", 3, [](TILHandle h, INT* count) {
    return TIL_GetModelName(h, 1, kModelsPerMake, list, sizeof list, count);
  });
}
BENCHMARK(BM_ModelNameOfTheLastSection)->Unit(benchmark::kMicrosecond);

}  // namespace
