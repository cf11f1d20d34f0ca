// GetLong through the hub's command channel on its worker thread (the
// caller waits, dispatching its messages), beside a plain request and answer
// between two threads over a mutex and condition variable, in the same run.
//
//   osprey_bench [round trips]
//
// Prints "osprey_worker_get_long ours_us=<x> peer_us=<y> ratio=<x/y>": the
// median over rounds of the mean time of one round trip.

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hub_proxy.h"
#include "temp_root.h"
#include "zpm310.h"
#include "zpm_messages.h"

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

int run(const char* program, const char* a, const char* b = nullptr) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execl(program, program, a, b, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void write_file(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// The machine the hub needs: the scheduler over the scripted board, the
// hub and its plug-ins registered, the worker path chosen.
ZPMHandle prepare() {
  const std::string windows = zbench::temp_root() + "/c/WINDOWS";
  std::filesystem::create_directories(windows);
  write_file(windows + "/Zivra200.ini", std::string("[Defaults]\nZPMPath=") + ZV_OUTPUT_DIR + "\nFilterPath=" + ZV_OUTPUT_DIR + "\n");
  write_file(windows + "/zpmwhelk.ini",
             "[WHELK100_ZPM]\nbEnable=1\nProcessCount=4\nProcess1=scriptbrd.zpm\nProcess2=dspkmod.zpm\n"
             "Process3=bordermod.zpm\nProcess4=filtermod.zpm\n");
  if (run(ZV_REGSVR32, "/s", (std::string(ZV_OUTPUT_DIR) + "/OspreyHub.dll").c_str()) != 0 ||
      run(ZV_OSPREY_PLUGINS, "-RegServer") != 0)
    return 0;
  HKEY key = 0;
  const DWORD one = 1;
  RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Zivra\\Osprey\\1.0\\ComThread", 0, nullptr, 0, KEY_ALL_ACCESS,
                  nullptr, &key, nullptr);
  RegSetValueExA(key, "UseComThread", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
  RegCloseKey(key);
  ZPMHandle s = 0;
  if (ZPM_ProcessCreate((std::string(ZV_OUTPUT_DIR) + "/WHELK100.ZPM").c_str(), nullptr, &s) != 0) return 0;
  const std::string ini = "zpmwhelk.ini";
  ZPM_CallProcessProc(s, ZPM_MSG_SET, ZPM_SET_INI_FILE, 0, reinterpret_cast<DWORD_PTR>(ini.c_str()),
                      static_cast<DWORD>(ini.size() + 1));
  ZPM_CallProcessProc(s, ZPM_MSG_COMMAND, ZPM_CMD_LOAD, 0, 0, 0);
  return s;
}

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
