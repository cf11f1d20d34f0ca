// The treatment of coded bytes, 32 at a time.

#include <immintrin.h>

#include "codecs/codec_formats.h"

namespace imglib::codec {
namespace {

// Reversal and inversion act on each bit alone (inversion adds a constant),
// so the treatment of a byte is that of its low nibble, xor that of its high
// nibble, xor that of 0: two look-ups of 16 entries, which one shuffle each
// makes for 32 bytes. Returns the bytes treated (a multiple of 32).
[[gnu::target("avx2")]] size_t apply_wide(const std::array<uint8_t, 256>& t, uint8_t* bytes, size_t count) {
  alignas(16) uint8_t low[16], high[16];
  for (unsigned i = 0; i < 16; ++i) {
    low[i] = t[i];
    high[i] = static_cast<uint8_t>(t[i << 4] ^ t[0]);
  }
  const __m256i low_table = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(low)));
  const __m256i high_table = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(high)));
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  size_t i = 0;
  for (; i + 32 <= count; i += 32) {
    auto* at = reinterpret_cast<__m256i*>(bytes + i);
    const __m256i v = _mm256_loadu_si256(at);
    const __m256i lo = _mm256_and_si256(v, nibble);
    const __m256i hi = _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble);
    _mm256_storeu_si256(at, _mm256_xor_si256(_mm256_shuffle_epi8(low_table, lo), _mm256_shuffle_epi8(high_table, hi)));
  }
  return i;
}

}  // namespace

void ByteTreatment::apply_table(std::span<uint8_t> bytes) const {
  static const bool wide = __builtin_cpu_supports("avx2");
  const std::array<uint8_t, 256>& t = detail::kTreatments[index_];
  size_t i = wide ? apply_wide(t, bytes.data(), bytes.size()) : 0;
  for (; i < bytes.size(); ++i) bytes[i] = t[bytes[i]];
}

}  // namespace imglib::codec
