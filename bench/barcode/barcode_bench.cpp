// barmod.zpm's command 1 on 300-dpi letter pages (the dense text page of
// bench/runs with 5 symbols of one symbology pasted in), beside zxing-cpp's
// ReadBarcodes on the same page and formats in the same run (the peer in a
// child process; POSTNET and Linear 2 of 5 have no peer there: time only).
// For each symbology: the symbology alone read left to right, then all that
// may be read together (POSTNET alone) in all four orientations (zxing-cpp
// then also tries the page turned), with the learn step off and on. The
// fastest of several runs of each counts; the page's image (ours) and grey
// buffer (the peer's) are made untimed. Prints
//   <name> ours_ms=<x> peer_ms=<y> ratio=<x/y> ours_found=<n> peer_found=<m>
// Goals: at least the peer's count; a ratio of at most 1.0; the learn step
// at most doubles a read's time.

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "../runs/letter_page.h"
#include "filterhub.h"
#include "imglib.h"
#include "module_library.h"
#include "stgfilter.h"
#include "win/path.h"
#include "zpm310.h"

namespace {

using Clock = std::chrono::steady_clock;
using letter_page::kHeight;
using letter_page::kWidth;

constexpr int kRuns = 5;

// Module counts of a symbol's elements, bar first: zxing-cpp's writer, or
// zint's dump for Linear 2 of 5 (IATA) and POSTNET (two rows: the tall parts,
// then every bar).
std::vector<int> writer_runs(ZXing::BarcodeFormat format, const std::string& text) {
  ZXing::MultiFormatWriter writer(format);
  writer.setMargin(0);
  const ZXing::BitMatrix m = writer.encode(std::wstring(text.begin(), text.end()), 1, 1);
  std::vector<int> runs;
  for (int i = 0; i < m.width(); ++i) {
    if (i == 0 || m.get(i, 0) != m.get(i - 1, 0)) runs.push_back(0);
    ++runs.back();
  }
  return runs;
}

std::vector<std::string> zint_rows(int symbology, const std::string& text) {
  const std::string command = "zint -b " + std::to_string(symbology) + " --dump -d " + text;
  std::vector<std::string> rows;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return rows;
  char line[4096];
  while (fgets(line, sizeof line, pipe) != nullptr) {
    std::string bits;
    for (const char* p = line; *p; ++p) {
      if (!std::isxdigit(static_cast<unsigned char>(*p))) continue;
      const int v = std::stoi(std::string(1, *p), nullptr, 16);
      for (int b = 3; b >= 0; --b) bits.push_back((v >> b) & 1 ? '1' : '0');
    }
    rows.push_back(bits);
  }
  pclose(pipe);
  return rows;
}

enum class Kind { twoWidth, fourWidth, linear25, postnet };

// A symbol at (x, y), 150 lines tall: two-width symbols narrow 4 pixels (13
// mils), wide 12; four-width ones 4 pixels a module; POSTNET bars 6 pixels
// every 14, tall 38 and short 15 (its standard's sizes at 300 dpi).
void draw_symbol(letter_page::Page& page, Kind kind, ZXing::BarcodeFormat format, const std::string& text, uint32_t x,
                 uint32_t y) {
  if (kind == Kind::postnet) {
    const auto rows = zint_rows(40, text);
    if (rows.size() < 2) return;
    for (size_t i = 0; i < rows[1].size(); ++i) {
      if (rows[1][i] != '1') continue;
      const uint32_t h = rows[0][i] == '1' ? 38 : 15;
      page.fill(x, y + 38 - h, 6, h);
      x += 14;
    }
    return;
  }
  std::vector<int> runs;
  if (kind == Kind::linear25) {
    const auto rows = zint_rows(4, text);
    if (rows.empty()) return;
    std::string bits = rows[0];
    while (!bits.empty() && bits.back() == '0') bits.pop_back();
    for (size_t i = 0; i < bits.size(); ++i) {
      if (i == 0 || bits[i] != bits[i - 1]) runs.push_back(0);
      ++runs.back();
    }
  } else {
    runs = writer_runs(format, text);
  }
  int narrow = runs.empty() ? 1 : *std::min_element(runs.begin(), runs.end());
  for (size_t i = 0; i < runs.size(); ++i) {
    const uint32_t w = kind == Kind::fourWidth ? 4 * runs[i] : runs[i] > narrow ? 12 : 4;
    if (i % 2 == 0) page.fill(x, y, w, 150);
    x += w;
  }
}

struct Figure {
  std::string name;
  letter_page::Page page;
  DWORD symbologies;
  DWORD orientations;
  bool learn;
  ZXing::BarcodeFormats formats;  // none: no peer
};

struct Symbology {
  const char* label;
  Kind kind;
  ZXing::BarcodeFormat format;
  DWORD bit;
  DWORD all;  // the symbologies read together with it
  const char* texts[5];
};

// Everything but UPC-A (which goes with EAN-13 only one at a time),
// Linear 2 of 5 (likewise with Interleaved 2 of 5) and POSTNET (alone).
constexpr DWORD kAll = 0x0EF;

const Symbology kSymbologies[] = {
    {"code39",
     Kind::twoWidth,
     ZXing::BarcodeFormat::Code39,
     0x001,
     kAll,
     {"CODE39-0", "CODE39-1", "CODE39-2", "CODE39-3", "CODE39-4"}},
    {"itf",
     Kind::twoWidth,
     ZXing::BarcodeFormat::ITF,
     0x002,
     kAll,
     {"12345600", "12345601", "12345602", "12345603", "12345604"}},
    {"code128",
     Kind::fourWidth,
     ZXing::BarcodeFormat::Code128,
     0x004,
     kAll,
     {"Code128-0", "Code128-1", "Code128-2", "Code128-3", "Code128-4"}},
    {"ean13",
     Kind::fourWidth,
     ZXing::BarcodeFormat::EAN13,
     0x008,
     kAll,
     {"590123412340", "590123412341", "590123412342", "590123412343", "590123412344"}},
    {"upca",
     Kind::fourWidth,
     ZXing::BarcodeFormat::UPCA,
     0x010,
     (kAll & ~0x008u) | 0x010,
     {"03600029140", "03600029141", "03600029142", "03600029143", "03600029144"}},
    {"upce",
     Kind::fourWidth,
     ZXing::BarcodeFormat::UPCE,
     0x020,
     kAll,
     {"0123450", "0123451", "0123452", "0123453", "0123454"}},
    {"codabar",
     Kind::twoWidth,
     ZXing::BarcodeFormat::Codabar,
     0x040,
     kAll,
     {"A40150B", "A40151B", "A40152B", "A40153B", "A40154B"}},
    {"code93",
     Kind::fourWidth,
     ZXing::BarcodeFormat::Code93,
     0x080,
     kAll,
     {"CODE93-0", "CODE93-1", "CODE93-2", "CODE93-3", "CODE93-4"}},
    {"postnet", Kind::postnet, ZXing::BarcodeFormat::None, 0x100, 0x100, {"12345", "23456", "34567", "45678", "56789"}},
    {"linear25",
     Kind::linear25,
     ZXing::BarcodeFormat::None,
     0x200,
     (kAll & ~0x002u) | 0x200,
     {"123450", "123451", "123452", "123453", "123454"}},
};

// The peer's formats of a symbology mask.
ZXing::BarcodeFormats formats_of(DWORD mask) {
  using F = ZXing::BarcodeFormat;
  constexpr std::pair<DWORD, F> kFormats[] = {{0x001, F::Code39}, {0x002, F::ITF},     {0x004, F::Code128},
                                              {0x008, F::EAN13},  {0x008, F::EAN8},    {0x010, F::UPCA},
                                              {0x020, F::UPCE},   {0x040, F::Codabar}, {0x080, F::Code93}};
  ZXing::BarcodeFormats out;
  for (const auto& [bit, format] : kFormats) {
    if (mask & bit) out |= format;
  }
  return out;
}

// The text page with 5 symbols in the left margin band, cleared behind
// them.
letter_page::Page page_with(const Symbology& sym) {
  letter_page::Page page = letter_page::text_page();
  for (int i = 0; i < 5; ++i) {
    const uint32_t y = 350 + 600 * i;
    for (uint32_t line = y - 40; line < y + 190; ++line) std::fill_n(page.line(line) + 30, 200, 0);
    draw_symbol(page, sym.kind, sym.format, sym.texts[i], 400, y);
  }
  return page;
}

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// Our best time and count.
std::pair<double, int> ours(ZPMHandle m, const Figure& f) {
  ZPM_CallProcessProc(m, ZPM_MSG_SET, 3, 0, f.symbologies, 4);
  ZPM_CallProcessProc(m, ZPM_MSG_SET, 8, 0, f.orientations, 4);
  ZPM_CallProcessProc(m, ZPM_MSG_SET, 2, 0, f.learn ? 1 : 0, 4);
  ZPM_CallProcessProc(m, ZPM_MSG_SET, 4, 0, 14, 4);  // the default width, whatever a learn left
  double best = 1e9;
  DWORD found = 0;
  for (int r = 0; r < kRuns; ++r) {
    const ImageDesc desc = zbench::memory_descriptor(letter_page::ree_image(f.page));
    ZPM_CallProcessProc(m, ZPM_MSG_SET, ZPM_SET_IMAGE, 0, desc, 4);
    const Clock::time_point t = Clock::now();
    ZPM_CallProcessProc(m, ZPM_MSG_COMMAND, ZPM_CMD_PROCESS, 0, 0, 0);
    best = std::min(best, ms_since(t));
    ZPM_CallProcessProc(m, ZPM_MSG_GET, 11, 0, reinterpret_cast<DWORD_PTR>(&found), 4);
    DWORD held = 0;
    ZPM_CallProcessProc(m, ZPM_MSG_GET, ZPM_SET_IMAGE, 0, reinterpret_cast<DWORD_PTR>(&held), 4);
    if (held != 0) DeleteImageDesc(held);
  }
  return {best, static_cast<int>(found)};
}

std::pair<double, int> peer_in_process(const Figure& f, int most) {
  std::vector<uint8_t> grey(size_t{kWidth} * kHeight);
  for (uint32_t y = 0; y < kHeight; ++y) {
    const uint8_t* line = f.page.raw.data() + letter_page::kPitch * y;
    for (uint32_t x = 0; x < kWidth; ++x) grey[size_t{y} * kWidth + x] = (line[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
  }
  ZXing::DecodeHints hints;
  hints.setFormats(f.formats);
  hints.setTryRotate(f.orientations != 1);
  hints.setMaxNumberOfSymbols(static_cast<uint8_t>(most));
  double best = 1e9;
  int found = 0;
  for (int r = 0; r < kRuns; ++r) {
    const Clock::time_point t = Clock::now();
    const auto results = ZXing::ReadBarcodes({grey.data(), int(kWidth), int(kHeight), ZXing::ImageFormat::Lum}, hints);
    best = std::min(best, ms_since(t));
    found = static_cast<int>(results.size());
  }
  return {best, found};
}

// The peer runs in a child process: Debian's zxing-cpp 1.4 stops on an
// assertion on some pages when it may return several symbols; it is then
// asked for one (and found -1 when that fails too).
std::pair<double, int> peer_once(const Figure& f, int most) {
  int fds[2];
  if (pipe(fds) != 0) return {0, -1};
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    const auto result = peer_in_process(f, most);
    (void)!write(fds[1], &result, sizeof result);
    _exit(0);
  }
  close(fds[1]);
  std::pair<double, int> result{0, -1};
  if (read(fds[0], &result, sizeof result) != sizeof result) result = {0, -1};
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return result;
}

std::pair<double, int> peer(const Figure& f) {
  if (f.formats.empty()) return {0, 0};
  const auto several = peer_once(f, 5);
  return several.second >= 0 ? several : peer_once(f, 1);
}

}  // namespace

int main() {
  zbench::open_module_library();
  ZPMHandle m = 0;
  if (ZPM_ProcessCreate((zwin::module_directory_native() + "/barmod.zpm").c_str(), nullptr, &m) != 0) {
    std::printf("barmod.zpm does not load\n");
    return 1;
  }
  ZPM_CallProcessProc(m, ZPM_MSG_SET, 1, 0, 1, 4);  // read
  std::vector<Figure> figures;
  for (const Symbology& sym : kSymbologies) {
    const letter_page::Page page = page_with(sym);
    const std::string base = std::string(sym.label) + "_5";
    const bool peer = sym.format != ZXing::BarcodeFormat::None;
    figures.push_back(
        {base + "_o1_one", page, sym.bit, 1, false, peer ? formats_of(sym.bit) : ZXing::BarcodeFormats{}});
    for (bool learn : {false, true}) {
      figures.push_back({base + "_o15_all" + (learn ? "_learn" : ""), page, sym.all, 0xF, learn,
                         peer ? formats_of(sym.all) : ZXing::BarcodeFormats{}});
    }
  }
  for (const Figure& f : figures) {
    std::fflush(stdout);
    const auto [oursMs, oursFound] = ours(m, f);
    const auto [peerMs, peerFound] = peer(f);
    if (f.formats.empty()) {
      std::printf("%s ours_ms=%.2f ours_found=%d\n", f.name.c_str(), oursMs, oursFound);
    } else {
      std::printf("%s ours_ms=%.2f peer_ms=%.2f ratio=%.2f ours_found=%d peer_found=%d\n", f.name.c_str(), oursMs,
                  peerMs, oursMs / peerMs, oursFound, peerFound);
    }
  }
  ZPM_ProcessDestroy(m);
  return 0;
}
