// JPEG pages through the coder, line by line as the decompressor and the
// compressor drive it: a letter page at 200 dpi (1700 x 2200), gray and
// colour. Pages arrive at 200 a minute, so one page must take well under
// 300 ms including everything else done to it.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "codecs/jpeg_decoder.h"
#include "codecs/jpeg_encoder.h"

namespace {

constexpr DWORD kWidth = 1700;
constexpr DWORD kHeight = 2200;

using Bytes = std::vector<uint8_t>;

// Text-like strokes on a light background.
Bytes make_page(DWORD planes) {
  // One byte a sample, rows packed without padding: 1700 x 2200 x 1 = 3,740,000 bytes gray, three
  // times that in colour.
  Bytes page(std::size_t{kWidth} * planes * kHeight);
  std::size_t i = 0;
  for (DWORD y = 0; y < kHeight; ++y) {
    for (DWORD x = 0; x < kWidth; ++x) {
      // In every 40 lines, 24 carry strokes and 16 stay blank. Since 7 and 23 share no factor, any
      // 23 neighbouring pixels of a text line hold exactly 4 of ink, and the y * 3 term slants the
      // strokes.
      const bool ink = (y % 40) < 24 && ((x * 7 + y * 3) % 23) < 4;
      // Samples are interleaved by pixel. With three planes, ink is 30, 40, 50 and paper 235, 230,
      // 225, so the planes differ.
      for (DWORD c = 0; c < planes; ++c) page[i++] = static_cast<uint8_t>(ink ? 30 + c * 10 : 235 - c * 5);
    }
  }
  return page;
}

// Only counts the bytes, so the encoding time holds no cost of storing them. The context must
// point to a std::size_t.
ZERR WINAPI discard(LPBYTE, DWORD bytes, LPVOID context) {
  *static_cast<std::size_t*>(context) += bytes;
  return ZERR_OK;
}

ZERR WINAPI collect(LPBYTE buffer, DWORD bytes, LPVOID context) {
  auto& out = *static_cast<Bytes*>(context);
  out.insert(out.end(), buffer, buffer + bytes);
  return ZERR_OK;
}

// Borrows the coded bytes, which must outlive the decoder that reads through it.
struct Reader {
  const Bytes* data;
  std::size_t position;
};

ZERR WINAPI read(LPBYTE buffer, DWORD room, DWORD* delivered, LPVOID context) {
  auto& reader = *static_cast<Reader*>(context);
  // position never passes size(), so the subtraction cannot wrap.
  const std::size_t n = std::min<std::size_t>(room, reader.data->size() - reader.position);
  std::copy_n(reader.data->begin() + static_cast<std::ptrdiff_t>(reader.position), n, buffer);
  reader.position += n;
  *delivered = static_cast<DWORD>(n);
  // A short last piece still answers ZERR_OK; the end is reported by the next call, which delivers
  // 0 bytes.
  return n == 0 ? ZERR_END_OF_FILE : ZERR_OK;
}

void encode_page(const Bytes& page, DWORD planes, IPLDATADSTPROC destination, void* context) {
  imglib::jpeg::Encoder encoder;
  const std::size_t row = std::size_t{kWidth} * planes;
  if (encoder.start({kWidth, kHeight, planes, 75}, destination, context) != ZERR_OK) std::abort();
  for (DWORD y = 0; y < kHeight; ++y) {
    if (encoder.write_line(std::span<const BYTE>(page.data() + row * y, row)) != ZERR_OK) std::abort();
  }
  if (encoder.finish() != ZERR_OK) std::abort();
}

void BM_EncodePage(benchmark::State& state) {
  const auto planes = static_cast<DWORD>(state.range(0));
  const Bytes page = make_page(planes);
  std::size_t coded = 0;
  for (auto _ : state) encode_page(page, planes, discard, &coded);
  state.SetItemsProcessed(state.iterations());
  // Counts raw samples, not coded bytes, so encode and decode rates compare directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_EncodePage)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_DecodePage(benchmark::State& state) {
  const auto planes = static_cast<DWORD>(state.range(0));
  const Bytes page = make_page(planes);
  Bytes jpeg;
  // Coded once, outside the timed loop.
  encode_page(page, planes, collect, &jpeg);
  Bytes line(std::size_t{kWidth} * planes);
  for (auto _ : state) {
    // Each pass needs a new reader, as the last one was left advanced through the data.
    Reader reader{&jpeg, 0};
    imglib::jpeg::Decoder decoder(read, &reader);
    DWORD length = 0;
    DWORD flags = 0;
    for (DWORD y = 0; y < kHeight; ++y) {
      if (decoder.read_line(line, kHeight, &length, &flags) != ZERR_OK) std::abort();
    }
    benchmark::DoNotOptimize(line.data());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_DecodePage)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
