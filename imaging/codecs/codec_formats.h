#pragma once
// What the decompressor and the compressor share about formats: which codes
// are facsimile codings, the line sizes, the limits, and the treatment of
// coded bytes that the format flags ask for.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/status.h"
#include "ipl/formats.h"
#include "runs/byte_transform.h"
#include "win/types.h"
#include "zerr.h"

namespace imglib::codec {

// The widest line either object codes.
inline constexpr DWORD kMaxWidth = 32000;
// The longest raw line a decompressor delivers: 32000 pixels of 4 bytes.
inline constexpr DWORD kMaxPitch = kMaxWidth * 4;

inline constexpr ZERR kInvalidState = ZERR_INVALID_STATE;

// Slack after a raw work line: the run expansion may touch 2 bytes past it.
inline constexpr size_t kRawSlack = 8;

constexpr bool is_fax(DWORD format) {
  return format == ZGCOMPG31D || format == ZGCOMPG32D || format == ZGCOMPTIFF2 || format == ZGCOMPG4;
}
constexpr bool is_raw_lines(DWORD format) { return format == ZGCOMPRAW || format == ZGCOMPPACKDIB; }

// The pixel layouts of raw lines and PackBytes: 1 or 8 bits, 1 or 3 planes,
// one plane for 1-bit pixels; -147 or -148 otherwise.
constexpr ZERR check_byte_layout(DWORD bits, DWORD planes) {
  if (bits != 1 && bits != 8) return kBadBits;
  if (planes != 1 && planes != 3) return kBadSamples;
  if (bits == 1 && planes != 1) return kBadSamples;
  return ZERR_OK;
}

// Bytes of a line of `width` pixels of `bits` x `planes` bits, rounded up to
// a whole byte (64-bit arithmetic: nothing wraps).
constexpr uint64_t plain_pitch(DWORD width, DWORD bits, DWORD planes) {
  return (uint64_t{width} * bits * planes + 7) / 8;
}

// The even pitch of a 1-bit PackBytes line.
constexpr DWORD pcx_pitch(DWORD width) { return ((width + 15) >> 3) & 0x1FFE; }

// Clears the bits after pixel `width` of a bitonal line of `bytes` bytes.
inline void clear_padding(uint8_t* line, size_t bytes, DWORD width) {
  const size_t whole = width / 8;
  if (whole >= bytes) return;
  size_t from = whole;
  if (const DWORD rest = width % 8; rest != 0) line[from++] &= static_cast<uint8_t>(0xFF00 >> rest);
  for (size_t i = from; i < bytes; ++i) line[i] = 0;
}

namespace detail {
constexpr std::array<uint8_t, 256> treatment_table(bool reverse, bool invert) {
  std::array<uint8_t, 256> t{};
  for (unsigned i = 0; i < 256; ++i) {
    const uint8_t v = reverse ? runs::kBitReverse[i] : static_cast<uint8_t>(i);
    t[i] = invert ? static_cast<uint8_t>(~v) : v;
  }
  return t;
}
// Indexed by reverse | invert << 1.
inline constexpr std::array<std::array<uint8_t, 256>, 4> kTreatments = {
    treatment_table(false, false), treatment_table(true, false), treatment_table(false, true),
    treatment_table(true, true)};
}  // namespace detail

// What the format flags do to coded bytes on their way in or out: reversal
// of the bit order first, then inversion, as one table look-up a byte.
class ByteTreatment {
 public:
  ByteTreatment() = default;
  ByteTreatment(bool reverse, bool invert) : index_((reverse ? 1 : 0) | (invert ? 2 : 0)) {}
  bool active() const { return index_ != 0; }
  void apply(std::span<uint8_t> bytes) const {
    if (index_ != 0) apply_table(bytes);
  }

 private:
  // The table look-up of every byte, many bytes at once where the processor
  // has the wider vectors.
  void apply_table(std::span<uint8_t> bytes) const;

  unsigned index_ = 0;
};

}  // namespace imglib::codec
