#pragma once
// Benchmarks that time our code against a peer's register pairs named
// <figure>/ours and <figure>/<peer> (libtiff unless told); this reporter
// keeps the milliseconds of each (the fastest of the repetitions asked for)
// and, after the run, prints one line per figure:
//   <figure> ours_ms=<x> <peer>_ms=<y> ratio=<x/y>
// or, for a figure registered without a peer, <figure> ours_ms=<x>.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zbench {

class RatioReport : public benchmark::ConsoleReporter {
 public:
  explicit RatioReport(std::string peer = "libtiff") : peer_(std::move(peer)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    // With repetitions, the fastest: the others lost time to other work on
    // the machine.
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.iterations <= 0 || r.error_occurred) continue;
      const double ms = r.real_accumulated_time * 1e3 / static_cast<double>(r.iterations);
      const auto [at, fresh] = ms_.try_emplace(r.benchmark_name(), ms);
      if (!fresh) at->second = std::min(at->second, ms);
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void print_ratios() const {
    std::printf("\n");
    for (const auto& [name, ms] : ms_) {
      // Names are <figure>/ours[/real_time] and <figure>/<peer>[/real_time].
      const auto at = name.find("/ours");
      if (at == std::string::npos) continue;
      const std::string figure = name.substr(0, at);
      const std::string variant = name.substr(at + 5);  // arguments after the pair's name
      const auto theirs = ms_.find(figure + "/" + peer_ + variant);
      if (theirs == ms_.end() || theirs->second <= 0) {
        std::printf("%s%s ours_ms=%.3f\n", figure.c_str(), variant.c_str(), ms);
        continue;
      }
      std::printf("%s%s ours_ms=%.3f %s_ms=%.3f ratio=%.2f\n", figure.c_str(), variant.c_str(), ms, peer_.c_str(),
                  theirs->second, ms / theirs->second);
    }
  }

 private:
  std::string peer_;
  std::map<std::string, double> ms_;  // milliseconds per iteration, by name
};

// Runs the registered benchmarks with the reporter and prints the ratios.
inline int run_with_ratios(int argc, char** argv, const char* peer = "libtiff") {
  benchmark::Initialize(&argc, argv);
  RatioReport report(peer);
  benchmark::RunSpecifiedBenchmarks(&report);
  benchmark::Shutdown();
  report.print_ratios();
  return 0;
}

}  // namespace zbench
