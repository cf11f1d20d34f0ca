// Look-ups in a warm profile cache, and writes, on a settings file of 75
// sections of 12 keys each; the same look-ups on a copy written one second
// before (a settings file a program has just saved), whose peer is the first;
// the common library's section list of a 4 MB settings file read as text.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "temp_root.h"
#include "windows.h"
#include "zcl/profile.h"

namespace {

constexpr int kSections = 75;
constexpr int kKeys = 12;
constexpr const char* kFile = "Bench200.ini";

struct Names {
  std::vector<std::string> sections;
  std::vector<std::string> keys;
};

// A temporary root with the settings file, set up once per run.
const Names& fixture() {
  static const Names names = [] {
    zbench::temp_root();

    Names n;
    std::string text = "; settings\r\n";
    for (int s = 0; s < kSections; ++s) {
      n.sections.push_back("Section" + std::to_string(s) + "\xB3Scan");
      text += "[" + n.sections.back() + "]\r\n";
      for (int k = 0; k < kKeys; ++k) {
        text += "Key" + std::to_string(k) + " = value of key " + std::to_string(k) + "\r\n";
      }
      text += "\r\n";
    }
    for (int k = 0; k < kKeys; ++k) n.keys.push_back("KEY" + std::to_string(k));
    const std::string path = zwin::windows_directory_native() + "/" + kFile;
    std::ofstream(path, std::ios::binary) << text;
    // Most settings files are read long after they were written.
    const timespec old[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), old, 0);
    return n;
  }();
  return names;
}

void BM_GetPrivateProfileString(benchmark::State& state) {
  const Names& n = fixture();
  char buffer[128];
  size_t i = 0;
  for (auto _ : state) {
    const std::string& section = n.sections[i % kSections];
    const std::string& key = n.keys[(i / kSections) % kKeys];
    benchmark::DoNotOptimize(
        GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer, sizeof buffer, kFile));
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetPrivateProfileString);

// The same look-ups on a copy of the file written one second before each
// run (the peer is BM_GetPrivateProfileString, in the same run).
void BM_GetPrivateProfileStringWrittenASecondBefore(benchmark::State& state) {
  const Names& n = fixture();
  const std::string fresh = "Fresh200.ini";
  const std::string path = zwin::windows_directory_native() + "/" + fresh;
  std::filesystem::copy_file(zwin::windows_directory_native() + "/" + kFile, path,
                             std::filesystem::copy_options::overwrite_existing);
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const timespec written[2] = {{now.tv_sec - 1, now.tv_nsec}, {now.tv_sec - 1, now.tv_nsec}};
  ::utimensat(AT_FDCWD, path.c_str(), written, 0);
  char buffer[128];
  size_t i = 0;
  for (auto _ : state) {
    const std::string& section = n.sections[i % kSections];
    const std::string& key = n.keys[(i / kSections) % kKeys];
    benchmark::DoNotOptimize(
        GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer, sizeof buffer, fresh.c_str()));
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetPrivateProfileStringWrittenASecondBefore);

void BM_GetPrivateProfileInt(benchmark::State& state) {
  const Names& n = fixture();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(GetPrivateProfileIntA(n.sections[i % kSections].c_str(), "Key3", 0, kFile));
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetPrivateProfileInt);

void BM_SectionNames(benchmark::State& state) {
  fixture();
  std::vector<char> buffer(4096);
  for (auto _ : state) {
    benchmark::DoNotOptimize(GetPrivateProfileSectionNamesA(buffer.data(), 4096, kFile));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SectionNames);

// ZCLGetProfileSections reads the file line by line as text: a 4 MB file
// of 5000 sections.
void BM_ZCLGetProfileSections4MB(benchmark::State& state) {
  fixture();
  static const bool made = [] {
    std::string text;
    for (int s = 0; text.size() < (4u << 20); ++s) {
      text += "[Scanner model " + std::to_string(s) + "]\r\n";
      for (int k = 0; k < 30; ++k) text += "Setting" + std::to_string(k) + "=a value of some length here\r\n";
    }
    std::ofstream(zwin::windows_directory_native() + "/Big.ini", std::ios::binary) << text;
    return true;
  }();
  benchmark::DoNotOptimize(made);
  std::vector<char> buffer(1 << 20);
  DWORD count = 0, length = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        ZCLGetProfileSections("C:\\WINDOWS\\Big.ini", buffer.data(), static_cast<DWORD>(buffer.size()), &count, &length));
  }
  state.counters["sections"] = count;
  state.SetBytesProcessed(state.iterations() * int64_t{4 << 20});
}
BENCHMARK(BM_ZCLGetProfileSections4MB)->Unit(benchmark::kMillisecond);

// A write that changes a value: read, edit, write a new file, sync, rename.
void BM_WritePrivateProfileString(benchmark::State& state) {
  const Names& n = fixture();
  const std::string copy = "Write.ini";
  std::filesystem::copy_file(zwin::windows_directory_native() + "/" + kFile,
                             zwin::windows_directory_native() + "/" + copy,
                             std::filesystem::copy_options::overwrite_existing);
  int i = 0;
  for (auto _ : state) {
    std::string v = std::to_string(i++);
    benchmark::DoNotOptimize(WritePrivateProfileStringA(n.sections[40].c_str(), "Key5", v.c_str(), copy.c_str()));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WritePrivateProfileString);

}  // namespace
