// libFuzzer entry of the barcode engine: the first bytes choose the open and
// find options and the page's size, the rest are its pixels (the page is
// read as stripes of bars when the input is short, so that the decoders are
// reached often).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/engine.h"
#include "engine/learn.h"

namespace {

constexpr size_t kHeader = 10;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader) return 0;
  const uint16_t mask = static_cast<uint16_t>(data[0] | (data[1] & 3) << 8);
  const uint16_t narrow = data[2] % 12;
  const uint16_t ratio = data[3] & 0x10;
  const uint16_t flags = static_cast<uint16_t>(data[4] | data[5] << 8) & ~bar::kContinue;
  const int width = 16 + data[6] * 4, height = 8 + data[7] * 2;
  const uint16_t spacing = static_cast<uint16_t>(1 + data[8] % 16);
  const int continues = data[9] % 9;
  const int pitch = (width + 15) / 16 * 2;
  // The page: each input byte is one column's run (bit 0 black or white,
  // the rest its width), the same on every line, with a noise line every
  // few lines from the input's bits.
  std::vector<uint8_t> page(static_cast<size_t>(height) * pitch, 0);
  int x = 0;
  for (size_t i = kHeader; i < size && x < width; ++i) {
    const int run = 1 + (data[i] >> 1) % 24;
    if (data[i] & 1) {
      for (int k = x; k < std::min(width, x + run); ++k)
        for (int y = 0; y < height; ++y) page[static_cast<size_t>(y) * pitch + k / 8] |= uint8_t(1u << (k & 7));
    }
    x += run;
  }
  for (size_t i = kHeader; i < size; ++i) page[(i * 131) % page.size()] ^= data[i];

  if (data[9] & 8) {
    // The learn step over the same page.
    bar::BarLearnBlock learn{};
    learn.page = page.data();
    learn.bitsPerLine = static_cast<uint16_t>(pitch * 8);
    learn.width = static_cast<uint16_t>(width);
    learn.height = static_cast<uint16_t>(height);
    learn.orientations = flags & 0xF;
    learn.symbologies = mask;
    learn.length = data[9] >> 4;
    char text[bar::kTextSize];
    bar::BarEngineLearn(learn, text);
    return 0;
  }
  bar::BarOpenBlock open{ratio, mask, narrow, 0, 0};
  bar::BarEngineOpen(open);
  if (open.status != bar::kEngineOk) return 0;
  bar::BarFindBlock f{};
  f.page = page.data();
  f.bitsPerLine = static_cast<uint16_t>(pitch * 8);
  f.width = static_cast<uint16_t>(width);
  f.height = static_cast<uint16_t>(height);
  f.flags = flags;
  f.spacing = spacing;
  f.length = data[9] >> 4;
  f.trace = 2u << (data[8] >> 6 & 1);
  f.dpiCode = 1u << (data[3] % 12);
  bar::BarEngineFindNext(f);
  for (int i = 0; i < continues; ++i) {
    f.flags = flags | bar::kContinue;
    bar::BarEngineFindNext(f);
  }
  bar::BarCloseBlock close{0, 0};
  bar::BarEngineClose(close);
  return 0;
}
