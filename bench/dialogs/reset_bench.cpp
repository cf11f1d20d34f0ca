// The Reset dialog asked for a load without a window (close delay -2) over
// the sample's start script, beside the board load it runs, on the same
// simulated board in the same run: what the dialog library adds to a board
// reset.
//   reset/ours      ZDPresentDialog(12) with the script request, delay -2
//   reset/ZVBoardLoad  the load itself

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "ratio_report.h"
#include "session.h"
#include "temp_root.h"
#include "zvdlg310.h"

namespace {

struct Bench {
  HANDLE session = 0;
  std::string script;
};

Bench& bench() {
  static Bench b = [] {
    zbench::temp_root();
    Bench made;
    zdtest::write_simulated_root(zdtest::output_dir(), zdtest::sample_dir(), {}, false);
    std::ifstream in(zdtest::sample_dir() + "/START.SCR", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    made.script = text.str();
    if (ZVOpen(&made.session) != ZERR_OK) std::abort();
    return made;
  }();
  return b;
}

void reset_ours(benchmark::State& state) {
  Bench& b = bench();
  ZDResetRequest request{ZD_RESET_LEADING, b.script.c_str(), static_cast<DWORD>(b.script.size() + 1),
                         ZD_RESET_NO_WINDOW};
  for (auto _ : state) {
    if (ZDPresentDialog(0, b.session, ZD_DLG_RESET, reinterpret_cast<LPARAM>(&request), nullptr, nullptr, nullptr,
                        1) != ZERR_OK) {
      state.SkipWithError("the load failed");
      break;
    }
  }
}

void reset_load(benchmark::State& state) {
  Bench& b = bench();
  char failedLine[80];
  for (auto _ : state) {
    if (ZVBoardLoad(b.session, nullptr, 0, b.script.c_str(), static_cast<DWORD>(b.script.size() + 1), failedLine,
                    sizeof failedLine) != ZERR_OK) {
      state.SkipWithError("the load failed");
      break;
    }
  }
}

BENCHMARK(reset_ours)->Name("reset/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(reset_load)->Name("reset/ZVBoardLoad")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return zbench::run_with_ratios(argc, argv, "ZVBoardLoad"); }
