// Settings reads and writes on a table the size of the session's (296
// entries), and whole-object defaults and copies.

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "zcl310.h"

namespace {

// Measures single reads and writes by id, then whole-table initialization and copying. Each
// benchmark builds its own table and object buffer before its loop, so no values carry over
// between them.
constexpr DWORD kEntries = 296;
constexpr DWORD kGroup = 0x10010000;

// Every entry a 4-byte number at its own offset; every eighth a string.
class SessionLikeTable {
 public:
  SessionLikeTable() {
    ZCLSETTableCreate(&table_);
    for (DWORD i = 0; i < kEntries; ++i) {
      // Picks entries 7, 15 and so on up to 295, 37 strings in all.
      bool text = i % 8 == 7;
      DWORD_PTR fallback = text ? reinterpret_cast<DWORD_PTR>("HELV3P08.BFF") : i;
      ZCLSETAdd(table_, kGroup + i, 0, 0, 0, 1000, 0, 0, 0, fallback, nullptr,
                text ? ZCLSET_STRING : ZCLSET_UINT, text ? 16 : 4, 8 + 16 * i, 0, 0, text ? 16 : 4,
                0, 0);
    }
    // Each entry has a 16-byte slot starting at 8 + 16 * i. The last one ends at 4744, within the
    // 4752 bytes allocated.
    object_.resize(16 * kEntries + 16);
    ZCLSETTableInitialize(table_, object_.data());
  }
  ~SessionLikeTable() { ZCLSETTableDestroy(table_); }
  ZCLSETTable table() const { return table_; }
  BYTE* object() { return object_.data(); }

 private:
  ZCLSETTable table_ = 0;
  std::vector<BYTE> object_;
};

void BM_GetNumber(benchmark::State& state) {
  SessionLikeTable t;
  DWORD i = 0;
  DWORD out = 0;
  for (auto _ : state) {
    DWORD id = kGroup + (i++ * 37) % kEntries;
    // kGroup is a multiple of 8, so the id's remainder equals the index's. Steps of 37 reach one
    // string, 111, which moves to 112. A different step could hit 295, whose successor lies
    // outside the table.
    if (id % 8 == 7) ++id;
    benchmark::DoNotOptimize(ZCLSETGet(t.table(), t.object(), id, 0, 4, 0, 0, &out, nullptr));
  }
}
BENCHMARK(BM_GetNumber);

void BM_SetNumber(benchmark::State& state) {
  SessionLikeTable t;
  DWORD i = 0;
  for (auto _ : state) {
    DWORD id = kGroup + (i * 37) % kEntries;
    if (id % 8 == 7) ++id;
    // The increment follows the id computation above, so id and value come from the same i.
    benchmark::DoNotOptimize(ZCLSETSet(t.table(), t.object(), id, 0, 4, 0, 0, i++ % 1000, nullptr));
  }
}
BENCHMARK(BM_SetNumber);

void BM_Initialize(benchmark::State& state) {
  SessionLikeTable t;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ZCLSETTableInitialize(t.table(), t.object()));
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_Initialize);

void BM_DataCopy(benchmark::State& state) {
  SessionLikeTable t;
  std::vector<BYTE> copy(16 * kEntries + 16);
  for (auto _ : state) {
    benchmark::DoNotOptimize(ZCLSETTableDataCopy(t.table(), t.object(), copy.data(), 0, 0));
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_DataCopy);

}  // namespace
