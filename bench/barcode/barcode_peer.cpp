// The peer of the barcode page bench: zxing-cpp's ReadBarcodes (try harder,
// try rotated, the page's one format) over the pages a folder's pages.tsv
// lists ("file<TAB>format" a line), each page as 8-bit grey. From page FIRST
// on, a line a page, flushed at once:
//   page<TAB>index<TAB>milliseconds<TAB>stopped<TAB>count<TAB>text...
// (stopped 1 when the page needed the reads one symbol at a time below).
// Debian's zxing-cpp 1.4 is built with its assertions, and one of them ends
// the process when try harder finds a linear symbol on several lines of a
// page of several symbols; each read so runs in a child process, and a page
// that stops it is read again for one symbol at a time, the symbol found
// whitened before the next read (as a user of that build would work round
// it), the times of all reads summed.
// Usage: barcode_peer FOLDER [FIRST]

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "symbol_pages.h"

namespace {

struct Box {
  int left, top, right, bottom;
};

struct Read {
  double ms = 0;
  std::vector<std::string> texts;
  std::vector<Box> boxes;
  bool stopped = false;
};

Read read_page(const std::vector<uint8_t>& grey, const barpages::Bitmap& page, ZXing::BarcodeFormats formats,
               bool harder, int most) {
  ZXing::DecodeHints hints;
  hints.setFormats(formats);
  hints.setTryHarder(harder);
  hints.setTryRotate(true);
  hints.setMaxNumberOfSymbols(uint8_t(most == 0 ? 255 : most));
  const auto start = std::chrono::steady_clock::now();
  const auto results = ZXing::ReadBarcodes({grey.data(), page.width, page.height, ZXing::ImageFormat::Lum}, hints);
  Read read;
  read.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  for (const auto& r : results) {
    read.texts.push_back(r.text());
    Box b{page.width, page.height, 0, 0};
    for (int i = 0; i < 4; ++i) {
      const auto p = r.position()[i];
      b = {std::min(b.left, p.x), std::min(b.top, p.y), std::max(b.right, p.x), std::max(b.bottom, p.y)};
    }
    read.boxes.push_back(b);
  }
  return read;
}

// read_page in a child process: time, then the texts, ended by a zero byte each.
Read read_apart(const std::vector<uint8_t>& grey, const barpages::Bitmap& page, ZXing::BarcodeFormats formats,
                bool harder, int most) {
  int fds[2];
  Read read;
  read.stopped = true;
  if (pipe(fds) != 0) return read;
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    const Read r = read_page(grey, page, formats, harder, most);
    std::string out(reinterpret_cast<const char*>(&r.ms), sizeof r.ms);
    for (size_t i = 0; i < r.texts.size(); ++i) {
      out.append(reinterpret_cast<const char*>(&r.boxes[i]), sizeof(Box));
      out.append(r.texts[i]).push_back('\0');
    }
    (void)!write(fds[1], out.data(), out.size());
    _exit(0);
  }
  close(fds[1]);
  std::string in;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) in.append(buffer, size_t(n));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || in.size() < sizeof read.ms) return read;
  read.stopped = false;
  std::memcpy(&read.ms, in.data(), sizeof read.ms);
  for (size_t at = sizeof read.ms; at + sizeof(Box) < in.size();) {
    Box b;
    std::memcpy(&b, in.data() + at, sizeof b);
    read.boxes.push_back(b);
    at += sizeof b;
    const size_t end = in.find('\0', at);
    read.texts.push_back(in.substr(at, end - at));
    at = end + 1;
  }
  return read;
}

// One symbol a read; each found symbol is whitened, with 160 pixels round
// its found lines, before the next read.
Read one_at_a_time(std::vector<uint8_t> grey, const barpages::Bitmap& page, ZXing::BarcodeFormats formats) {
  Read all;
  for (int n = 0; n < 16; ++n) {
    const Read one = read_apart(grey, page, formats, true, 1);
    all.ms += one.ms;
    if (one.stopped || one.texts.empty()) break;
    all.texts.push_back(one.texts[0]);
    const Box& b = one.boxes[0];
    for (int y = std::max(0, b.top - 160); y < std::min(page.height, b.bottom + 160); ++y) {
      for (int x = std::max(0, b.left - 160); x < std::min(page.width, b.right + 160); ++x) {
        grey[size_t(y) * page.width + x] = 255;
      }
    }
  }
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: barcode_peer FOLDER [FIRST]\n");
    return 2;
  }
  const std::string folder = argv[1];
  const int first = argc == 3 ? std::atoi(argv[2]) : 0;
  std::ifstream list(folder + "/pages.tsv");
  if (!list) {
    std::fprintf(stderr, "barcode_peer: cannot read %s/pages.tsv\n", folder.c_str());
    return 1;
  }
  std::string file, format;
  for (int index = 0; list >> file >> format; ++index) {
    if (index < first) continue;
    barpages::Bitmap page;
    if (!barpages::read_pbm(folder + "/" + file, page)) {
      std::fprintf(stderr, "barcode_peer: %s is not a P4 page\n", file.c_str());
      return 1;
    }
    std::vector<uint8_t> grey(page.pixels.size());
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = page.pixels[i] ? 0 : 255;
    const ZXing::BarcodeFormats formats = ZXing::BarcodeFormatsFromString(format);
    Read read = read_apart(grey, page, formats, true, 0);
    const bool stopped = read.stopped;
    if (stopped) read = one_at_a_time(grey, page, formats);
    std::printf("page\t%d\t%.3f\t%d\t%zu", index, read.ms, stopped ? 1 : 0, read.texts.size());
    for (const std::string& t : read.texts) std::printf("\t%s", t.c_str());
    std::printf("\n");
    std::fflush(stdout);
  }
  return 0;
}
