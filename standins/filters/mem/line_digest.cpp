#include "line_digest.h"

#include <bit>
#include <cstring>

#include "ipl/formats.h"

namespace zflt::mem {
namespace {

constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;

uint64_t mix(uint64_t digest, uint64_t word) {
  digest = (digest ^ word) * kMultiplier;
  return digest ^ (digest >> 29);
}

// The bytes of a line eight at a time, four lanes at once over long lines
// so the multiplications overlap: in a lane a word only goes in and is
// multiplied (both steps invertible, so a changed word always changes the
// lane), the lanes mixed fully once at the line's end; the tail and the
// length end the line.
// The tail is read as the line's last eight bytes shifted down, so short
// lines (most run-transition records) cost no call and no byte loop.
uint64_t mix_bytes(uint64_t digest, const uint8_t* bytes, size_t count) {
  size_t i = 0;
  if (count >= 32) {
    uint64_t lanes[4] = {digest, digest + 1, digest + 2, digest + 3};
    for (; i + 32 <= count; i += 32) {
      for (int l = 0; l < 4; ++l) {
        uint64_t word = 0;
        std::memcpy(&word, bytes + i + 8 * l, sizeof word);
        lanes[l] = (lanes[l] ^ word) * kMultiplier;
      }
    }
    digest = mix(mix(mix(lanes[0], lanes[1]), lanes[2]), lanes[3]);
  }
  for (; i + 8 <= count; i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, bytes + i, sizeof word);
    digest = mix(digest, word);
  }
  const size_t rest = count - i;
  uint64_t tail = 0;
  if (rest != 0 && count >= 8) {
    std::memcpy(&tail, bytes + count - 8, sizeof tail);
    tail = std::endian::native == std::endian::little ? tail >> (8 * (8 - rest)) : tail << (8 * (8 - rest));
  } else {
    for (size_t k = 0; k < rest; ++k) reinterpret_cast<uint8_t*>(&tail)[k] = bytes[i + k];
  }
  return mix(mix(digest, tail), count);
}

DWORD value(HIPLIMAGE image, DWORD id) {
  DWORD v = 0;
  return IPLImageGet(image, id, 0, &v, sizeof v) == 0 ? v : 0;
}

}  // namespace

uint64_t line_digest(HIPLIMAGE image) {
  void* const* table = nullptr;
  if (IPLImageGet(image, IPLI_LineTable, 0, &table, sizeof table) != 0 || table == nullptr) return 0;
  const DWORD format = value(image, IPLI_dwCmpFmt);
  const DWORD height = value(image, IPLI_nHeight);
  const DWORD pitch = value(image, IPLI_nPitch);
  uint64_t digest = mix(mix(mix(kMultiplier, format), value(image, IPLI_nWidth)), height);
  for (DWORD y = 0; y < height; ++y) {
    const auto* line = static_cast<const uint8_t*>(table[y]);
    if (line == nullptr) {
      digest = mix(digest, ~uint64_t{0});
      continue;
    }
    // A run-transition record says its own length.
    uint16_t length = 0;
    if (format == ZGCOMPREE) std::memcpy(&length, line, sizeof length);
    digest = mix_bytes(digest, line, format == ZGCOMPREE ? length : pitch);
  }
  return digest == 0 ? 1 : digest;
}

}  // namespace zflt::mem
