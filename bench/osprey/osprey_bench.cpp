// GetLong through the hub's command channel on its worker thread (the
// caller waits, dispatching its messages), beside a plain request and answer
// between two threads over a mutex and condition variable, in the same run.
//
//   osprey_bench [round trips]
//
// Prints "osprey_worker_get_long ours_us=<x> peer_us=<y> ratio=<x/y>": the
// median over rounds of the mean time of one round trip.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hub_proxy.h"
#include "machine.h"
#include "zpm310.h"
#include "zpm_messages.h"

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The machine the hub needs, with the worker path chosen.
ZPMHandle prepare() { return zbench::prepare_machine(true) ? zbench::load_scheduler() : 0; }

// One thread asks, the other answers, over one mutex and condition variable.
class PlainPeer {
 public:
  PlainPeer() : thread_([this] { serve(); }) {}
  ~PlainPeer() {
    {
      std::lock_guard hold(lock_);
      quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  LONG ask(LONG value) {
    std::unique_lock hold(lock_);
    request_ = value;
    asked_ = true;
    wake_.notify_all();
    wake_.wait(hold, [this] { return !asked_; });
    return answer_;
  }

 private:
  void serve() {
    std::unique_lock hold(lock_);
    for (;;) {
      wake_.wait(hold, [this] { return asked_ || quit_; });
      if (quit_) return;
      answer_ = request_ + 1;
      asked_ = false;
      wake_.notify_all();
    }
  }
  std::mutex lock_;
  std::condition_variable wake_;
  bool asked_ = false, quit_ = false;
  LONG request_ = 0, answer_ = 0;
  std::thread thread_;
};

}  // namespace

int main(int argc, char** argv) {
  const int trips = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
  CoInitialize(nullptr);
  const ZPMHandle scheduler = prepare();
  if (scheduler == 0) {
    std::fprintf(stderr, "osprey_bench: the scheduler or the registrations failed\n");
    return 1;
  }
  double ours = 0, peer = 0;
  {
    OspreyHubProxy proxy;
    if (const LONG started = proxy.Start(scheduler); started != 0) {
      std::fprintf(stderr, "osprey_bench: the hub did not start (0x%lX)\n", static_cast<unsigned long>(started));
      return 1;
    }
    PlainPeer plain;
    std::vector<double> mine, theirs;
    LONG sink = 0;
    for (int round = 0; round < 7; ++round) {
      auto t0 = Clock::now();
      for (int i = 0; i < trips; ++i) proxy.GetLong(Osprey_SettingID_Brightness, 0, 0, &sink);
      auto t1 = Clock::now();
      for (int i = 0; i < trips; ++i) sink += plain.ask(i);
      auto t2 = Clock::now();
      mine.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() / trips);
      theirs.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count() / trips);
    }
    ours = median(mine);
    peer = median(theirs);
  }
  ZPM_ProcessDestroy(scheduler);
  CoUninitialize();
  std::printf("osprey_worker_get_long ours_us=%.2f peer_us=%.2f ratio=%.2f\n", ours, peer, ours / peer);
  return 0;
}
