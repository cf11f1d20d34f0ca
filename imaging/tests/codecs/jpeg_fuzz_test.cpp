// A bounded fuzz run of the JPEG decoder: mutated fixtures, delivered in
// random chunks, must decode or fail with a status, never crash, hang or
// touch memory out of bounds (the sanitizers watch).

#include <gtest/gtest.h>

#include <random>

#include "jpeg_test_support.h"

namespace {

using jpegtest::Bytes;

Bytes mutate(Bytes data, std::mt19937& rng) {
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  const int edits = 1 + static_cast<int>(pick(4));
  for (int e = 0; e < edits && !data.empty(); ++e) {
    switch (pick(6)) {
      case 0:  // flip a bit
        data[pick(data.size())] ^= static_cast<uint8_t>(1u << pick(8));
        break;
      case 1:  // set a byte to a value parsers care about
      {
        constexpr uint8_t kValues[] = {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF, 0xD8, 0xD9, 0xDA, 0xC0, 0xC2, 0xC4, 0xDB};
        data[pick(data.size())] = kValues[pick(std::size(kValues))];
        break;
      }
      case 2:  // cut the end off
        data.resize(pick(data.size()) + 1);
        break;
      case 3:  // random bytes over a stretch
      {
        const std::size_t at = pick(data.size());
        const std::size_t n = std::min<std::size_t>(data.size() - at, 1 + pick(16));
        for (std::size_t i = 0; i < n; ++i) data[at + i] = static_cast<uint8_t>(rng());
        break;
      }
      case 4:  // repeat a stretch (markers, tables, scans)
      {
        const std::size_t at = pick(data.size());
        const std::size_t n = std::min<std::size_t>(data.size() - at, 1 + pick(64));
        const Bytes copy(data.begin() + static_cast<std::ptrdiff_t>(at),
                         data.begin() + static_cast<std::ptrdiff_t>(at + n));
        data.insert(data.begin() + static_cast<std::ptrdiff_t>(pick(data.size())), copy.begin(), copy.end());
        break;
      }
      default:  // drop a stretch
      {
        const std::size_t at = pick(data.size());
        const std::size_t n = std::min<std::size_t>(data.size() - at, 1 + pick(32));
        data.erase(data.begin() + static_cast<std::ptrdiff_t>(at), data.begin() + static_cast<std::ptrdiff_t>(at + n));
        break;
      }
    }
  }
  return data;
}

TEST(JpegFuzz, MutatedFilesDecodeOrFailCleanly) {
  std::vector<Bytes> seeds;
  for (const std::string& name : jpegtest::fixture_names()) seeds.push_back(jpegtest::read_fixture(name));
  ASSERT_FALSE(seeds.empty());

  // A tighter memory cap keeps each run short; the limits themselves are
  // tested elsewhere.
  imglib::jpeg::DecoderLimits limits;
  limits.max_memory = 16L << 20;

  std::mt19937 rng(20240613);
  int decoded = 0;
  int refused = 0;
  for (int round = 0; round < 3000; ++round) {
    jpegtest::MemorySource source;
    source.data = mutate(seeds[round % seeds.size()], rng);
    source.chunk = 1 + std::uniform_int_distribution<std::size_t>(0, 5000)(rng);
    source.end_with_last_bytes = (rng() & 1) != 0;
    const DWORD pitch = 1 + std::uniform_int_distribution<DWORD>(0, 1023)(rng);
    const jpegtest::Decoded result = jpegtest::decode(source, 40, pitch, limits);
    // -22: fewer lines than asked for (pictures shorter than 40 lines too).
    ASSERT_TRUE(result.status == ZERR_OK || result.status == ZERR_COMPRESSOR || result.status == -4 ||
                result.status == ZERR_BAD_DATA)
        << "round " << round << " status " << result.status;
    (result.status == ZERR_OK ? decoded : refused) += 1;
  }
  // Mutations that leave a decodable image are common; a run that decodes
  // nothing or refuses nothing is not exercising the decoder.
  EXPECT_GT(decoded, 300);
  EXPECT_GT(refused, 300);
}

}  // namespace
