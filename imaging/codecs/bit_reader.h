#pragma once
// Bit reader of the line decoders. It reads coded bytes as they arrive in
// pieces: the caller attaches the bytes it holds, the decoders take bits,
// and the bits already taken into the accumulator stay there when the caller
// attaches the next piece (the rest of the old one moved to its front,
// followed by new bytes). The reader never touches a byte outside the piece;
// past its end it shows 0 bits, which the decoders never take as data: they
// answer "more data needed" instead (or, once the data is final, a data
// error or the end of the image).
// The first bit of the stream is the top bit of each byte.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace imglib::ccitt {

class BitReader {
 public:
  BitReader() = default;

  // Continues the stream with `data`. `final` says that no bytes will follow
  // it. Bits taken from earlier pieces are kept.
  void attach(std::span<const uint8_t> data, bool final) noexcept {
    begin_ = p_ = data.data();
    end_ = begin_ + data.size();
    final_ = final;
    keep_counted_bits();
  }

  // Forgets every bit taken: the next piece starts a new stream.
  void reset() noexcept {
    acc_ = 0;
    bits_ = 0;
    begin_ = p_ = end_ = nullptr;
  }

  // Bytes of the attached piece taken into the accumulator so far; the
  // caller may drop them.
  size_t taken() const noexcept { return static_cast<size_t>(p_ - begin_); }
  bool final() const noexcept { return final_; }
  void set_final(bool final) noexcept { final_ = final; }

  // Bits ready in the accumulator, counted in whole stream bits.
  int bits() const noexcept { return bits_; }
  // True when, after a refill, fewer than n bits are left and more may come:
  // a decision on the next n bits has to wait for them.
  bool starved(int n) const noexcept { return !final_ && bits_ < n; }

  // Makes at least 56 bits ready, or every bit left in the piece.
  void refill() noexcept {
    if (end_ - p_ >= 8) {
      uint64_t w;
      std::memcpy(&w, p_, 8);
      if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap64(w);
      // Bits past the counted ones are the true next bits of the stream, so
      // loading them twice does no harm.
      acc_ |= w >> bits_;
      const int bytes = (63 - bits_) >> 3;
      p_ += bytes;
      bits_ += bytes * 8;
      return;
    }
    while (bits_ <= 55 && p_ != end_) {
      acc_ |= static_cast<uint64_t>(*p_++) << (56 - bits_);
      bits_ += 8;
    }
  }
  void refill_if_below(int n) noexcept {
    if (bits_ < n) refill();
  }

  // The next n bits (1..32), 0 bits past the end of the data.
  uint32_t peek(int n) const noexcept { return static_cast<uint32_t>(acc_ >> (64 - n)); }
  // How many 1 bits come next, counting only the bits ready.
  int leading_ones() const noexcept {
    const int ones = std::countl_zero(~acc_ | 1);
    return ones < bits_ ? ones : bits_;
  }
  void skip(int n) noexcept {
    acc_ <<= n;
    bits_ -= n;
  }
  uint32_t take(int n) noexcept {
    const uint32_t v = peek(n);
    skip(n);
    return v;
  }

  // Drops the bits left of the current byte of the stream.
  void align_to_byte() noexcept {
    if (bits_ > 0) skip(bits_ & 7);
  }

  // Skips 0 bits up to and including the next 1 bit and returns how many 0
  // bits there were; -1 when the data ended first (every bit is then taken,
  // and the caller goes back to a mark).
  long skip_zeros_through_one() noexcept {
    long zeros = 0;
    for (;;) {
      refill();
      if (bits_ <= 0) return -1;
      const uint64_t counted = acc_ & counted_mask();
      if (counted == 0) {
        zeros += bits_;
        acc_ = 0;
        bits_ = 0;
        continue;
      }
      const int n = std::countl_zero(counted);
      zeros += n;
      skip(n + 1);
      return zeros;
    }
  }

  // Takes the position of a copy of this reader that read on in the same
  // piece (a decoder works on a copy so that its state stays in registers).
  void follow(const BitReader& copy) noexcept {
    p_ = copy.p_;
    acc_ = copy.acc_;
    bits_ = copy.bits_;
  }

  // A position to come back to; valid while the same piece stays attached.
  struct Mark {
    const uint8_t* p;
    uint64_t acc;
    int bits;
  };
  Mark mark() const noexcept { return {p_, acc_, bits_}; }
  void restore(const Mark& m) noexcept {
    p_ = m.p;
    acc_ = m.acc;
    bits_ = m.bits;
  }

 private:
  uint64_t counted_mask() const noexcept { return ~(~0ull >> bits_); }
  void keep_counted_bits() noexcept { acc_ &= counted_mask(); }

  const uint8_t* begin_ = nullptr;
  const uint8_t* p_ = nullptr;
  const uint8_t* end_ = nullptr;
  uint64_t acc_ = 0;  // next bit of the stream in the top bit
  int bits_ = 0;      // counted bits in acc_ (0..63)
  bool final_ = true;
};

}  // namespace imglib::ccitt
