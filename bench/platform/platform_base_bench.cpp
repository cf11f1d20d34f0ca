// The platform services on the per-call paths of the libraries: pointer
// checks on every entry point, global-memory locks around every descriptor
// access, tick counts for time stamps.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "win/memory.h"
#include "win/system.h"
#include "win/time.h"

namespace {

// The buffer is allocated and zero-filled before the loop, so its pages have already been touched
// and only the check is timed. The argument is the length checked: 64 bytes, 4 KiB, then 1 MiB.
void BM_IsBadReadPtr(benchmark::State& state) {
  std::vector<char> block(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(IsBadReadPtr(block.data(), block.size()));
  state.SetLabel("bytes checked per call");
}
BENCHMARK(BM_IsBadReadPtr)->Arg(64)->Arg(4096)->Arg(1 << 20);

void BM_IsBadWritePtr(benchmark::State& state) {
  std::vector<char> block(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(IsBadWritePtr(block.data(), block.size()));
}
BENCHMARK(BM_IsBadWritePtr)->Arg(64)->Arg(1 << 20);

void BM_IsBadStringPtrA(benchmark::State& state) {
  const char* text = "C:\\WINDOWS\\Zivra200.ini";
  // 260 is an upper limit, not the string's length: the text takes 24 bytes with its terminator,
  // and the check ends there.
  for (auto _ : state) benchmark::DoNotOptimize(IsBadStringPtrA(text, 260));
}
BENCHMARK(BM_IsBadStringPtrA);

void BM_IsBadCodePtr(benchmark::State& state) {
  // The cast goes through void* because a direct cast between unlike function pointer types can
  // draw a compiler warning.
  auto code = reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&GetTickCount));
  for (auto _ : state) benchmark::DoNotOptimize(IsBadCodePtr(code));
}
BENCHMARK(BM_IsBadCodePtr);

void BM_GlobalLockUnlock(benchmark::State& state) {
  // GHND asks for a movable, zeroed block, so its address comes from GlobalLock, and each lock
  // needs its unlock. With Threads(4) every thread runs this function and locks a block of its
  // own.
  HGLOBAL block = GlobalAlloc(GHND, 256);
  for (auto _ : state) {
    benchmark::DoNotOptimize(GlobalLock(block));
    GlobalUnlock(block);
  }
  GlobalFree(block);
}
BENCHMARK(BM_GlobalLockUnlock)->Threads(1)->Threads(4);

void BM_GlobalAllocFree(benchmark::State& state) {
  for (auto _ : state) {
    // GHND zeroes the block, so clearing 64 or 10240 bytes is part of the figure.
    HGLOBAL block = GlobalAlloc(GHND, static_cast<SIZE_T>(state.range(0)));
    benchmark::DoNotOptimize(block);
    GlobalFree(block);
  }
}
BENCHMARK(BM_GlobalAllocFree)->Arg(64)->Arg(10240);

void BM_GlobalHandle(benchmark::State& state) {
  std::vector<HGLOBAL> blocks;
  // A thousand live blocks give the lookup a populated heap; the pointer sought belongs to one
  // from the middle.
  for (int i = 0; i < 1000; ++i) blocks.push_back(GlobalAlloc(GMEM_FIXED, 32));
  void* p = GlobalLock(blocks[500]);
  for (auto _ : state) benchmark::DoNotOptimize(GlobalHandle(p));
  for (HGLOBAL b : blocks) GlobalFree(b);
}
BENCHMARK(BM_GlobalHandle);

void BM_GetTickCount(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(GetTickCount());
}
BENCHMARK(BM_GetTickCount);

}  // namespace
