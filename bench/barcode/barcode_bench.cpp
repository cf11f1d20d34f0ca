// barmod.zpm's command 1 on 300-dpi letter pages (the dense text page of
// bench/runs with 0, 1 or 5 Code 39 or Interleaved 2 of 5 symbols pasted
// in), beside zxing-cpp's ReadBarcodes on the same page and formats in the
// same run (the peer in a child process). For each page: one symbology or all that may be read together
// (Code 39, Interleaved 2 of 5 and Codabar), orientation 1 or all four
// (zxing-cpp then also tries the page turned). The fastest of several runs
// of each counts; the page's image (ours) and grey buffer (the peer's) are
// made untimed. Prints
//   <name> ours_ms=<x> peer_ms=<y> ratio=<x/y> ours_found=<n> peer_found=<m>
// Goals: at least the peer's count; a ratio of at most 1.0; the text page
// under 50 ms with everything on.

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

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

// The writer's modules of a symbol, drawn 4 pixels a module (13 mils at
// 300 dpi), wide elements three times narrow, 150 lines tall.
void draw_symbol(letter_page::Page& page, ZXing::BarcodeFormat format, const std::string& text, uint32_t x,
                 uint32_t y) {
  ZXing::MultiFormatWriter writer(format);
  writer.setMargin(0);
  const ZXing::BitMatrix m = writer.encode(std::wstring(text.begin(), text.end()), 1, 1);
  std::vector<std::pair<bool, int>> runs;
  for (int i = 0; i < m.width(); ++i) {
    if (runs.empty() || runs.back().first != m.get(i, 0)) runs.push_back({m.get(i, 0), 0});
    ++runs.back().second;
  }
  int narrow = runs[0].second;
  for (auto [black, n] : runs) narrow = std::min(narrow, n);
  for (auto [black, n] : runs) {
    const uint32_t w = n > narrow ? 12 : 4;
    if (black) page.fill(x, y, w, 150);
    x += w;
  }
}

struct Figure {
  std::string name;
  letter_page::Page page;
  DWORD symbologies;
  DWORD orientations;
  ZXing::BarcodeFormats formats;
};

// The text page with `count` symbols in the left margin band, cleared
// behind them.
letter_page::Page page_with(ZXing::BarcodeFormat format, int count) {
  letter_page::Page page = letter_page::text_page();
  for (int i = 0; i < count; ++i) {
    const uint32_t y = 350 + 600 * i;
    for (uint32_t line = y - 40; line < y + 190; ++line) std::fill_n(page.line(line) + 30, 200, 0);
    const std::string text = format == ZXing::BarcodeFormat::Code39 ? "CODE39-" + std::to_string(i)
                                                                    : "1234560" + std::to_string(i);
    draw_symbol(page, format, text, 400, y);
  }
  return page;
}

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// Our best time and count.
std::pair<double, int> ours(ZPMHandle m, const Figure& f) {
  ZPM_CallProcessProc(m, ZPM_MSG_SET, 3, 0, f.symbologies, 4);
  ZPM_CallProcessProc(m, ZPM_MSG_SET, 8, 0, f.orientations, 4);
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
  using ZXing::BarcodeFormat;
  const ZXing::BarcodeFormats all = BarcodeFormat::Code39 | BarcodeFormat::ITF | BarcodeFormat::Codabar;
  std::vector<Figure> figures;
  for (const auto& [format, bit, label] : {std::tuple{BarcodeFormat::Code39, 0x001u, "code39"},
                                           std::tuple{BarcodeFormat::ITF, 0x002u, "itf"}}) {
    for (int count : {0, 1, 5}) {
      const letter_page::Page page = page_with(format, count);
      for (DWORD orientations : {1u, 0xFu}) {
        const std::string base = std::string(label) + "_" + std::to_string(count) + "_o" + std::to_string(orientations);
        figures.push_back({base + "_one", page, bit, orientations, format});
        figures.push_back({base + "_all", page, 0x043, orientations, all});
      }
    }
  }
  for (const Figure& f : figures) {
    std::fflush(stdout);
    const auto [oursMs, oursFound] = ours(m, f);
    const auto [peerMs, peerFound] = peer(f);
    std::printf("%s ours_ms=%.2f peer_ms=%.2f ratio=%.2f ours_found=%d peer_found=%d\n", f.name.c_str(), oursMs, peerMs,
                oursMs / peerMs, oursFound, peerFound);
  }
  ZPM_ProcessDestroy(m);
  return 0;
}
