// The scan control's INI file: Write INI (Action 9) into a new file and Read
// INI (Action 8) from it, beside a peer in the same run that does the same
// work in one go:
//   zscan_ini_write/ours  the put of Action 9 through IDispatch, the file
//                         removed first, so that each pass makes it anew
//   zscan_ini_write/peer  the same keys and texts formatted into one text,
//                         written to a temporary file, synced and renamed
//                         over the file (the file removed first as well)
//   zscan_ini_read/ours   the put of Action 8 through IDispatch
//   zscan_ini_read/peer   the file read and parsed once into a table, then
//                         every key looked up and converted to its number
// The keys are those a new control in run mode writes without a reserved
// device (its general, device, scanner, storage, side and late groups).
// Times are wall time, the fastest of the repetitions asked for (the
// writes are bound by the sync); the console lines show CPU time as well.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ratio_report.h"
#include "temp_root.h"
#include "win/ocx.h"
#include "windows.h"
#include "zv/container/form.h"

namespace {

HRESULT put(IDispatch* d, const char16_t* name, VARIANT value) {
  LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
  DISPID id = DISPID_UNKNOWN;
  d->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{&value, &named, 1, 1};
  EXCEPINFO info{};
  const HRESULT hr = d->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, &info, nullptr);
  SysFreeString(info.bstrDescription);
  SysFreeString(info.bstrSource);
  SysFreeString(info.bstrHelpFile);
  return hr;
}

VARIANT short_value(SHORT v) {
  VARIANT a{};
  a.vt = VT_I2;
  a.iVal = v;
  return a;
}

struct Bench {
  std::unique_ptr<zv::container::Form> form;
  IDispatch* scan = nullptr;
  std::string file;  // the native path of "zscan.ini"
  std::vector<std::pair<std::string, std::string>> keys;
};

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

Bench& bench() {
  static Bench b = [] {
    const std::string root = zbench::temp_root();
    const std::string windows = root + "/c/WINDOWS";
    std::filesystem::create_directories(windows);
    std::filesystem::create_directories(root + "/c/ZIVRA");
    std::ofstream(windows + "/Zivra200.ini")
        << "[ErrorLog]\r\nFilename=C:\\ZIVRA\\zivra.log\r\nRethrowError=LogOnly\r\n";
    Bench made;
    made.file = windows + "/zscan.ini";
    CoInitialize(nullptr);
    HMODULE library = LoadLibraryA(ZV_ZSCAN);
    auto reg = reinterpret_cast<LPFNREGISTERSERVER>(reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer")));
    if (reg == nullptr || reg() != S_OK) std::abort();
    made.form = std::make_unique<zv::container::Form>(300, 200);
    if (made.form->create("Scan1", "ZSCAN.ZscanCtrl.1", RECT{10, 10, 38, 38}) != S_OK) std::abort();
    made.form->set_user_mode(TRUE);
    made.scan = made.form->control("Scan1");
    if (put(made.scan, u"Action", short_value(9)) != S_OK) std::abort();
    // The keys and texts the control wrote, for the peer.
    std::istringstream lines(read_all(made.file));
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const size_t eq = line.find('=');
      if (eq != std::string::npos) made.keys.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    if (made.keys.size() < 50) std::abort();
    return made;
  }();
  return b;
}

void write_ours(benchmark::State& state) {
  Bench& b = bench();
  for (auto _ : state) {
    std::filesystem::remove(b.file);
    if (put(b.scan, u"Action", short_value(9)) != S_OK) {
      state.SkipWithError("Action 9 failed");
      break;
    }
  }
  state.counters["keys"] = static_cast<double>(b.keys.size());
}

void write_peer(benchmark::State& state) {
  Bench& b = bench();
  const std::string temp = b.file + ".new";
  for (auto _ : state) {
    std::filesystem::remove(b.file);
    std::string text = "[ZScan]\r\n";
    for (const auto& [key, value] : b.keys) text.append(key).append("=").append(value).append("\r\n");
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
              ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    ok = ok && ::rename(temp.c_str(), b.file.c_str()) == 0;
    if (!ok) {
      state.SkipWithError("write failed");
      break;
    }
  }
}

void read_ours(benchmark::State& state) {
  Bench& b = bench();
  if (put(b.scan, u"Action", short_value(9)) != S_OK) std::abort();
  for (auto _ : state) {
    if (put(b.scan, u"Action", short_value(8)) != S_OK) {
      state.SkipWithError("Action 8 failed");
      break;
    }
  }
}

void read_peer(benchmark::State& state) {
  Bench& b = bench();
  for (auto _ : state) {
    const std::string text = read_all(b.file);
    std::unordered_map<std::string, std::string> values;
    size_t at = 0;
    bool in_section = false;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string_view line(text.data() + at, end - at);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (!line.empty() && line.front() == '[') {
        in_section = line == "[ZScan]";
      } else if (in_section) {
        const size_t eq = line.find('=');
        if (eq != std::string_view::npos) values.emplace(line.substr(0, eq), line.substr(eq + 1));
      }
      at = end + 1;
    }
    long sum = 0;
    for (const auto& [key, unused] : b.keys) {
      const auto found = values.find(key);
      if (found != values.end()) sum += std::strtol(found->second.c_str(), nullptr, 10);
    }
    benchmark::DoNotOptimize(sum);
  }
}

BENCHMARK(write_ours)->Name("zscan_ini_write/ours")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(write_peer)->Name("zscan_ini_write/peer")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(read_ours)->Name("zscan_ini_read/ours")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(read_peer)->Name("zscan_ini_read/peer")->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return zbench::run_with_ratios(argc, argv, "peer"); }
