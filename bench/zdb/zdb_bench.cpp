// Formatting, trace lines that go nowhere (the usual case in production)
// and trace lines to the log file. The library is loaded by name from a
// temporary root, so the run reads no one's WIN.INI.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "temp_root.h"
#include "windows.h"
#include "zdb310.h"

namespace {

// Loads the library at run time, looks its functions up by name, and times formatting and tracing
// through the resulting pointers. The table of pointers is built once, on first use, and shared by
// the benchmarks. Routing and flags are state inside the loaded library, so the trace benchmarks
// set what they need before their loops.
template <class F>
F entry(HMODULE module, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The pointer types are taken from the header declarations with decltype, which needs no link-time
// reference to the functions.
struct Library {
  decltype(&ZDB_lsprintf) lsprintf;
  decltype(&ZDB_log) log;
  decltype(&ZDB_log_fcn_entry) enter;
  decltype(&ZDB_log_fcn_exit) exit;
  decltype(&ZDBSetDebugRoute) set_route;
  decltype(&ZDBSetDebugFlags) set_flags;
  decltype(&ZDB_start_logging) start_logging;
  std::string log_file;
};

const Library& library() {
  static const Library lib = [] {
    // The temporary root is requested before the library loads; the order matters, because loading
    // is when the library could first look for its settings.
    const std::string& root = zbench::temp_root();
    HMODULE module = LoadLibraryA("ZDB310.dll");
    if (module == 0) std::abort();
    // Filled by position, so this list must keep the order of the fields in Library.
    Library l{entry<decltype(&ZDB_lsprintf)>(module, "ZDB_lsprintf"),
              entry<decltype(&ZDB_log)>(module, "ZDB_log"),
              entry<decltype(&ZDB_log_fcn_entry)>(module, "ZDB_log_fcn_entry"),
              entry<decltype(&ZDB_log_fcn_exit)>(module, "ZDB_log_fcn_exit"),
              entry<decltype(&ZDBSetDebugRoute)>(module, "ZDBSetDebugRoute"),
              entry<decltype(&ZDBSetDebugFlags)>(module, "ZDBSetDebugFlags"),
              entry<decltype(&ZDB_start_logging)>(module, "ZDB_start_logging"),
              root + "/zdb.log"};
    return l;
  }();
  return lib;
}

void BM_Format(benchmark::State& state) {
  const Library& zdb = library();
  char buffer[ZDB_FORMAT_BUFFER];
  int page = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        zdb.lsprintf(buffer, "page %5d of %s: status %d (0x%08lx) at %p", ++page, "batch", -38, 0xFFDAUL, buffer));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Format);

// Traced functions with every route off: what instrumented code pays.
void BM_EntryTraceExitRoutedNowhere(benchmark::State& state) {
  const Library& zdb = library();
  // Set here because an earlier run may have left another route on.
  zdb.set_route(0);
  for (auto _ : state) {
    zdb.enter("ProcessPage");
    zdb.log("line %d", 1);
    benchmark::DoNotOptimize(zdb.exit("ProcessPage", "%d", 0));
  }
}
BENCHMARK(BM_EntryTraceExitRoutedNowhere);

void BM_TraceLineToFile(benchmark::State& state) {
  const Library& zdb = library();
  zdb.start_logging(zdb.log_file.c_str());
  zdb.set_flags(state.range(0) != 0 ? ZDB_FLAG_TIMER_OUTPUT : 0);
  int page = 0;
  for (auto _ : state) zdb.log("page %d stored, %d bytes", ++page, 48213);
  // Routing is turned off before the file is removed, so later trace calls do not go on writing to
  // it.
  zdb.set_route(0);
  std::filesystem::remove(zdb.log_file);
}
BENCHMARK(BM_TraceLineToFile)->Arg(0)->Arg(1);

}  // namespace
