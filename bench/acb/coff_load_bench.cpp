// Board loads through the board access library, the driver acb.sys and the
// board OS stand-in on the simulated bus.
//   coff_link_1mb: an object of 1 MB with 10,000 relocation entries linked
//     into board memory (AcbLinkLoad), beside a plain link of the same file:
//     read whole, its symbols tabulated, each relocation added into its
//     section's bytes and each section written with AcbWriteNByte (the same
//     access path).
//   whole_board_load: the board OS, 10 primitives, 8 tasks and a font
//     (the OS's start between them untimed, as the peer has none), beside
//     the board OS reset that loading an OS starts with, a plain link of
//     each object and the font's bytes written in one piece.
//   coff_symbols_400k: an object of 400,000 symbols (relocations against
//     the first and the last) linked with AcbLinkLoad, beside reading the
//     same file and keeping every symbol's index, section and value in a
//     table, which is the least a link of it has to do.
// Prints "<name> ours_ms=<x> peer_ms=<y> ratio=<x/y>" (best of 5 runs).
// With names as arguments, runs only those figures (to profile one); a name
// that is no figure is refused with status 2 before anything runs.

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

constexpr size_t kSymbolBytes = 18;

// The file read whole; empty when it cannot be.
std::vector<uint8_t> read_file(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return {};
  std::vector<uint8_t> bytes(std::filesystem::file_size(path));
  const bool read = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
  std::fclose(f);
  if (!read) bytes.clear();
  return bytes;
}

uint32_t u16_at(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }
uint32_t u32_at(const std::vector<uint8_t>& b, size_t at) { return u16_at(b, at) | u16_at(b, at + 2) << 16; }

struct SymbolEntry {
  uint32_t index;
  int16_t section;
  uint32_t value;
};

// Every symbol of a file read whole into a table.
bool tabulate_symbols(const std::vector<uint8_t>& bytes, std::vector<SymbolEntry>& entries) {
  if (bytes.size() < 20) return false;
  const size_t table = u32_at(bytes, 8), count = u32_at(bytes, 12);
  if (table + count * kSymbolBytes > bytes.size()) return false;
  entries.clear();
  entries.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const size_t e = table + i * kSymbolBytes;
    entries.push_back({uint32_t(i), int16_t(u16_at(bytes, e + 12)), u32_at(bytes, e + 8)});
  }
  return true;
}

// The peer of the 400,000 symbols: the file read whole and its symbols
// decoded into a table.
bool read_symbol_table(const std::string& path) {
  std::vector<SymbolEntry> entries;
  return tabulate_symbols(read_file(path), entries) && entries.back().value == entries.size() - 1;
}

// The linker's own pieces: it writes a section 4 KB at a time.
constexpr uint32_t kPieceBytes = 4096;

// A plain link of one of this bench's objects (headers in the host's order,
// relocations adding the load address to a 32-bit field): the file read
// whole, its symbols tabulated, each section's relocations added into a copy
// of its bytes and the section written to the board at `load` plus its
// address. False when a relocation names no symbol or a write fails.
bool plain_link(const std::string& path, uint32_t load) {
  const std::vector<uint8_t> bytes = read_file(path);
  std::vector<SymbolEntry> symbols;
  if (!tabulate_symbols(bytes, symbols)) return false;
  const bool big_endian = (u16_at(bytes, 18) & 0x0200) != 0;
  const size_t sections = u16_at(bytes, 2), first = 20 + u16_at(bytes, 16);
  std::vector<uint8_t> section;
  for (size_t i = 0; i < sections; ++i) {
    const size_t h = first + 40 * i;
    const uint32_t address = u32_at(bytes, h + 12), size = u32_at(bytes, h + 16), raw = u32_at(bytes, h + 20);
    const uint32_t relocations = u32_at(bytes, h + 24), count = u16_at(bytes, h + 32);
    if (raw == 0 || size == 0) continue;
    section.assign(bytes.begin() + raw, bytes.begin() + raw + size);
    for (uint32_t r = 0; r < count; ++r) {
      const size_t e = relocations + r * 10;
      const uint32_t at = u32_at(bytes, e), symbol = u32_at(bytes, e + 4);
      if (symbol >= symbols.size() || at + 4 > size) return false;
      uint32_t field = 0;
      for (int k = 0; k < 4; ++k) field |= uint32_t(section[at + k]) << (big_endian ? 24 - 8 * k : 8 * k);
      field += symbols[symbol].section > 0 ? load : 0;
      for (int k = 0; k < 4; ++k) section[at + k] = uint8_t(field >> (big_endian ? 24 - 8 * k : 8 * k));
    }
    for (uint32_t done = 0; done < size; done += kPieceBytes) {
      const uint32_t n = std::min<uint32_t>(kPieceBytes, size - done);
      if (AcbWriteNByte(1, section.data() + done, load + address + done, n) != 0) return false;
    }
  }
  return true;
}

void link_one_megabyte() {
  std::vector<uint8_t> file = coffwrite::write_object(object(1 << 20, 10000, 1));
  std::string name = save("big.obj", file);
  DWORD address = 0;
  if (AcbAllocMem(1, &address, (1 << 20) + 64) != 0) return;
  double ours = best_ms([&] { return AcbLinkLoad(name.c_str(), address, 0, 1) == 0; });
  double peer = best_ms([&] { return plain_link(g_root + "/c/bench/big.obj", address); });
  AcbReleaseMem(1, address);
  report("coff_link_1mb", ours, peer);
}

// False when the board refused a step of either side.
bool whole_board_load() {
  std::string os = save("acbos.obj", coffwrite::write_object(coffwrite::os_image(0x0100)));
  std::vector<std::string> primitives, tasks;
  for (int i = 0; i < 10; ++i) {
    primitives.push_back(save("prim" + std::to_string(i) + ".obj", coffwrite::write_object(object(16 << 10, 200, uint8_t(10 + i)))));
  }
  for (int i = 0; i < 8; ++i) {
    tasks.push_back(save("task" + std::to_string(i) + ".obj", coffwrite::write_object(object(8 << 10, 100, uint8_t(30 + i)))));
  }
  std::string font = save("font.fnt", coffwrite::font_file(64 << 10, 5));

  // The OS's start (AcbInitACBOS) runs between the OS's load and the
  // primitives' but is left out of the time: the peer has nothing like it.
  double ours = 1e30;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = Clock::now();
    if (AcbLoadACBOS(1, os.c_str(), 1) != 0) return false;
    const auto loaded = Clock::now();
    if (AcbInitACBOS(1) != 0) return false;
    const auto started = Clock::now();
    for (size_t i = 0; i < primitives.size(); ++i)
      if (AcbLoadPrimitive(1, primitives[i].c_str(), DWORD(0x100 + i), 1, 2, 1) != 0) return false;
    for (size_t i = 0; i < tasks.size(); ++i)
      if (AcbLoadApplication(1, tasks[i].c_str(), DWORD(0x200 + i), 1) != 0) return false;
    if (AcbLoadFont(1, font.c_str(), 0x300, 1) != 0) return false;
    const auto end = Clock::now();
    ours = std::min(ours, std::chrono::duration<double, std::milli>((loaded - start) + (end - started)).count());
  }
  // The peer starts, as ours does, from a running board: the OS is loaded
  // untimed before each run. The reset is also timed alone.
  std::vector<std::string> objects = {g_root + "/c/bench/acbos.obj"};
  for (size_t i = 0; i < primitives.size(); ++i) objects.push_back(g_root + "/c/bench/prim" + std::to_string(i) + ".obj");
  for (size_t i = 0; i < tasks.size(); ++i) objects.push_back(g_root + "/c/bench/task" + std::to_string(i) + ".obj");
  double peer = 1e30;
  for (int run = 0; run < kRuns; ++run) {
    if (AcbLoadACBOS(1, os.c_str(), 1) != 0 || AcbInitACBOS(1) != 0) return false;
    const auto start = Clock::now();
    if (AcbResetACBOS(1) != 0) return false;
    const auto reset = Clock::now();
    uint32_t at = 0x00300000;
    for (const std::string& object : objects) {
      if (!plain_link(object, at)) return false;
      at += 0x10000;
    }
    const std::vector<uint8_t> font_raw = read_file(g_root + "/c/bench/font.fnt");
    if (font_raw.empty() || AcbWriteNByte(1, font_raw.data(), at, DWORD(font_raw.size())) != 0) return false;
    peer = std::min(peer, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    reset_ms = std::min(reset_ms, std::chrono::duration<double, std::milli>(reset - start).count());
  }
  report("whole_board_load", ours, peer);
  std::printf("# of which the board OS reset of a running board: %.3f ms\n", reset_ms);
  return true;
}

constexpr size_t kSymbols = 400000;

std::vector<uint8_t> symbol_object() {
  coffwrite::Object o;
  coffwrite::Section text{".text", 0, 0, 0, pattern(4096, 9), true, {}, coffwrite::kText};
  text.relocations = {{0, 0, 31, false}, {8, uint32_t(kSymbols - 1), 31, false}};
  o.sections = {text};
  o.symbols.reserve(kSymbols);
  for (size_t i = 0; i < kSymbols; ++i) o.symbols.push_back({"_s", uint32_t(i), 1, 2, 0});
  return coffwrite::write_object(o);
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

// The figures, by the names a caller asks for them.
constexpr const char* kFigures[] = {"coff_link_1mb", "coff_symbols_400k", "whole_board_load"};

int main(int argc, char** argv) {
  // A name that is no figure would otherwise run nothing and pass for a run.
  for (int i = 1; i < argc; ++i) {
    if (std::none_of(std::begin(kFigures), std::end(kFigures),
                     [&](const char* figure) { return std::strcmp(argv[i], figure) == 0; })) {
      std::fprintf(stderr, "coff_load_bench: unknown figure %s\nusage: coff_load_bench [FIGURE ...]\nfigures:", argv[i]);
      for (const char* figure : kFigures) std::fprintf(stderr, " %s", figure);
      std::fprintf(stderr, "\n");
      return 2;
    }
  }
  auto wanted = [&](const char* name) {
    if (argc < 2) return true;
    for (int i = 1; i < argc; ++i)
      if (std::strcmp(argv[i], name) == 0) return true;
    return false;
  };
  if (!set_up()) {
    std::fprintf(stderr, "the simulated board does not come up\n");
    return 1;
  }
  if (wanted("coff_link_1mb")) link_one_megabyte();
  if (wanted("coff_symbols_400k")) link_many_symbols();
  const bool loaded = !wanted("whole_board_load") || whole_board_load();
  if (!loaded) std::fprintf(stderr, "whole_board_load: the board refused a load\n");
  AcbCloseAll();
  std::filesystem::remove_all(g_root);
  return loaded ? 0 : 1;
}
