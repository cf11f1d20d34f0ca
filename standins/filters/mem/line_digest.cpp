#include "line_digest.h"

#include <cstring>

#include "ipl/formats.h"

namespace zflt::mem {
namespace {

constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;

uint64_t mix(uint64_t digest, uint64_t word) {
  digest = (digest ^ word) * kMultiplier;
  return digest ^ (digest >> 29);
}

// Four lanes of eight bytes at a time, so the multiplications overlap; the
// tail and the length end the line.
uint64_t mix_bytes(uint64_t digest, const uint8_t* bytes, size_t count) {
  uint64_t lanes[4] = {digest, digest + 1, digest + 2, digest + 3};
  size_t i = 0;
  for (; i + 32 <= count; i += 32) {
    for (int l = 0; l < 4; ++l) {
      uint64_t word = 0;
      std::memcpy(&word, bytes + i + 8 * l, sizeof word);
      lanes[l] = mix(lanes[l], word);
    }
  }
  digest = mix(mix(mix(lanes[0], lanes[1]), lanes[2]), lanes[3]);
  for (; i + 8 <= count; i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, bytes + i, sizeof word);
    digest = mix(digest, word);
  }
  uint64_t tail = 0;
  std::memcpy(&tail, bytes + i, count - i);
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
