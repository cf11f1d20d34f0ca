// Board loads through the board access library, the driver acb.sys and the
// board OS stand-in on the simulated bus.
//   coff_link_1mb: an object of 1 MB with 10,000 relocation entries linked
//     into board memory (AcbLinkLoad), beside the same bytes written there
//     with AcbWriteNByte (the same access path, no linking).
//   whole_board_load: the board OS, 10 primitives, 8 tasks and a font,
//     beside writing all their bytes with AcbWriteNByte.
//   coff_symbols_400k: an object of 400,000 symbols (relocations against
//     the first and the last) linked with AcbLinkLoad, beside reading the
//     same file and keeping every symbol's index, section and value in a
//     table, which is the least a link of it has to do.
// Prints "<name> ours_ms=<x> peer_ms=<y> ratio=<x/y>" (best of 5 runs).

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "acb/acb_loads.h"
#include "acb/acbwin32.h"
#include "coffwrite/coff_writer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 5;

std::string g_root;
double reset_ms = 1e30;

double best_ms(const std::function<bool()>& work) {
  double best = 1e30;
  for (int i = 0; i < kRuns; ++i) {
    auto start = Clock::now();
    if (!work()) return -1;
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return best;
}

void report(const char* name, double ours, double peer) {
  std::printf("%s ours_ms=%.3f peer_ms=%.3f ratio=%.2f\n", name, ours, peer, ours / peer);
}

std::vector<uint8_t> pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> b(n);
  uint32_t x = seed + 1u;
  for (auto& v : b) {
    x = x * 1103515245u + 12345u;
    v = static_cast<uint8_t>(x >> 16);
  }
  return b;
}

// A byte-addressed object of `bytes` bytes of code and data with
// `relocations` entries spread evenly over it.
coffwrite::Object object(size_t bytes, size_t relocations, uint8_t seed) {
  coffwrite::Object o;
  o.entry = 4;
  coffwrite::Section text{".text", 0, 0, 0, pattern(bytes / 2, seed), true, {}, coffwrite::kText};
  coffwrite::Section data{".data", uint32_t(bytes / 2), uint32_t(bytes / 2), 0, pattern(bytes - bytes / 2, seed + 1),
                          true, {}, coffwrite::kData};
  for (size_t i = 0; i < relocations; ++i) {
    coffwrite::Section& s = i % 2 == 0 ? text : data;
    uint32_t at = static_cast<uint32_t>((i / 2) * (s.data.size() / (relocations / 2 + 1)));
    s.relocations.push_back({at & ~3u, 0, 31, false});
  }
  o.sections = {text, data};
  o.symbols = {{"_start", 0, 1, 2, 0}};
  return o;
}

std::string save(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(g_root + "/c/bench");
  coffwrite::save(g_root + "/c/bench/" + name, bytes);
  return "C:\\bench\\" + name;
}

bool set_up() {
  char folder[] = "/tmp/coff-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) return false;
  g_root = folder;
  setenv("ZIVRA_ROOT", folder, 1);
  std::filesystem::create_directories(g_root + "/c/WINDOWS");
  std::ofstream(g_root + "/c/WINDOWS/kernel.ini") << "[Slot1]\nModel=acb\nVector=59\nPromKind=0\nOs=1\n";
  DWORD board = 0;
  if (AcbOpen("engine1", &board) != 0 || board != 1) return false;
  return AcbResetACBOS(1) == 0 && AcbInitACBOS(1) == 0;
}

void link_one_megabyte() {
  std::vector<uint8_t> file = coffwrite::write_object(object(1 << 20, 10000, 1));
  std::string name = save("big.obj", file);
  std::vector<uint8_t> raw = pattern(1 << 20, 3);
  DWORD address = 0;
  if (AcbAllocMem(1, &address, (1 << 20) + 64) != 0) return;
  double ours = best_ms([&] { return AcbLinkLoad(name.c_str(), address, 0, 1) == 0; });
  double peer = best_ms([&] { return AcbWriteNByte(1, raw.data(), address, DWORD(raw.size())) == 0; });
  AcbReleaseMem(1, address);
  report("coff_link_1mb", ours, peer);
}

void whole_board_load() {
  std::string os = save("acbos.obj", coffwrite::write_object(coffwrite::os_image(0x0100)));
  std::vector<std::string> primitives, tasks;
  size_t bytes = 0;
  for (int i = 0; i < 10; ++i) {
    std::vector<uint8_t> f = coffwrite::write_object(object(16 << 10, 200, uint8_t(10 + i)));
    bytes += f.size();
    primitives.push_back(save("prim" + std::to_string(i) + ".obj", f));
  }
  for (int i = 0; i < 8; ++i) {
    std::vector<uint8_t> f = coffwrite::write_object(object(8 << 10, 100, uint8_t(30 + i)));
    bytes += f.size();
    tasks.push_back(save("task" + std::to_string(i) + ".obj", f));
  }
  std::vector<uint8_t> font_bytes = coffwrite::font_file(64 << 10, 5);
  std::string font = save("font.fnt", font_bytes);
  bytes += font_bytes.size() + 0x600;

  double ours = best_ms([&] {
    if (AcbLoadACBOS(1, os.c_str(), 1) != 0 || AcbInitACBOS(1) != 0) return false;
    for (size_t i = 0; i < primitives.size(); ++i)
      if (AcbLoadPrimitive(1, primitives[i].c_str(), DWORD(0x100 + i), 1, 2, 1) != 0) return false;
    for (size_t i = 0; i < tasks.size(); ++i)
      if (AcbLoadApplication(1, tasks[i].c_str(), DWORD(0x200 + i), 1) != 0) return false;
    return AcbLoadFont(1, font.c_str(), 0x300, 1) == 0;
  });
  std::vector<uint8_t> raw = pattern(bytes, 7);
  double peer = best_ms([&] { return AcbWriteNByte(1, raw.data(), 0x00300000, DWORD(raw.size())) == 0; });
  report("whole_board_load", ours, peer);
  // The part of it that is the driver's return of a running board to its
  // PROM (the first step of the OS load), measured alone.
  double reset = best_ms([&] {
    if (AcbLoadACBOS(1, os.c_str(), 1) != 0 || AcbInitACBOS(1) != 0) return false;
    auto start = Clock::now();
    bool ok = AcbResetACBOS(1) == 0;
    reset_ms = std::min(reset_ms, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    return ok;
  });
  (void)reset;
  std::printf("# of which the board OS reset of a running board: %.3f ms\n", reset_ms);
}

constexpr size_t kSymbols = 400000;
constexpr size_t kSymbolBytes = 18;

std::vector<uint8_t> symbol_object() {
  coffwrite::Object o;
  coffwrite::Section text{".text", 0, 0, 0, pattern(4096, 9), true, {}, coffwrite::kText};
  text.relocations = {{0, 0, 31, false}, {8, uint32_t(kSymbols - 1), 31, false}};
  o.sections = {text};
  o.symbols.reserve(kSymbols);
  for (size_t i = 0; i < kSymbols; ++i) o.symbols.push_back({"_s", uint32_t(i), 1, 2, 0});
  return coffwrite::write_object(o);
}

// The peer: the file read whole and its symbols decoded into a table.
bool read_symbol_table(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  std::vector<uint8_t> bytes(std::filesystem::file_size(path));
  const bool read = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
  std::fclose(f);
  if (!read || bytes.size() < 20) return false;
  auto u32 = [&](size_t at) { return uint32_t(bytes[at]) | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24; };
  const size_t table = u32(8), count = u32(12);
  if (table + count * kSymbolBytes > bytes.size()) return false;
  struct Entry {
    uint32_t index;
    int16_t section;
    uint32_t value;
  };
  std::vector<Entry> entries;
  entries.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* e = bytes.data() + table + i * kSymbolBytes;
    entries.push_back({uint32_t(i), int16_t(e[12] | e[13] << 8), uint32_t(e[8]) | e[9] << 8 | e[10] << 16 | uint32_t(e[11]) << 24});
  }
  return entries.back().value == count - 1;
}

void link_many_symbols() {
  const std::string name = save("symbols.obj", symbol_object());
  DWORD address = 0;
  if (AcbAllocMem(1, &address, 8192) != 0) return;
  double ours = best_ms([&] { return AcbLinkLoad(name.c_str(), address, 0, 1) == 0; });
  double peer = best_ms([&] { return read_symbol_table(g_root + "/c/bench/symbols.obj"); });
  AcbReleaseMem(1, address);
  report("coff_symbols_400k", ours, peer);
}

}  // namespace

int main() {
  if (!set_up()) {
    std::fprintf(stderr, "the simulated board does not come up\n");
    return 1;
  }
  link_one_megabyte();
  link_many_symbols();
  whole_board_load();
  AcbCloseAll();
  std::filesystem::remove_all(g_root);
  return 0;
}
