#pragma once
// Bit writer of the line encoders. Code words enter an accumulator at its
// low end; every full 32 bits are stored into the owner's buffer as 4 bytes,
// the first bit of the stream in the top bit of the first byte. When the
// buffer cannot take the next word, the writer hands the bytes stored so far
// to the owner's sink and starts again at the front of the buffer, so a line
// of any size fits a buffer of any size of at least 4 bytes. Without a sink,
// or once the sink has failed, further bytes are dropped and `status()`
// tells why.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "codecs/ccitt_tables.h"
#include "zerr.h"

namespace imglib::ccitt {

class BitWriter {
 public:
  // Takes the stored bytes when the buffer is full; its status is kept.
  using Sink = std::function<ZERR(std::span<const uint8_t>)>;

  explicit BitWriter(std::span<uint8_t> buffer, Sink sink = {})
      : buf_(buffer), room_(buffer.size()), sink_(std::move(sink)) {}

  // Appends the low `n` bits of `bits` (1..32 bits; no bit above them set).
  void put(uint32_t bits, int n) {
    acc_ = (acc_ << n) | bits;
    pending_ += n;
    if (pending_ >= 32) {
      pending_ -= 32;
      store_word(static_cast<uint32_t>(acc_ >> pending_));
    }
  }
  void put(CodeWord w) { put(w.bits, w.length); }

  // 0 bits up to the next byte boundary of the stream.
  void align() {
    if (pending_ & 7) put(0, 8 - (pending_ & 7));
  }

  // Stores the whole bytes still in the accumulator (all of it after
  // `align`); the stream may go on afterwards.
  void flush() {
    while (pending_ >= 8) {
      pending_ -= 8;
      store_byte(static_cast<uint8_t>(acc_ >> pending_));
    }
  }

  // The bytes stored and not yet taken by the owner or the sink.
  std::span<const uint8_t> bytes() const { return buf_.first(count_); }
  size_t size() const { return count_; }
  // The owner has delivered the stored bytes.
  void drop_bytes() { count_ = 0; }

  int pending_bits() const { return pending_; }
  ZERR status() const { return status_; }

  // Back to an empty stream (the buffer and the sink stay).
  void reset() {
    acc_ = 0;
    pending_ = 0;
    count_ = 0;
    room_ = buf_.size();
    status_ = ZERR_OK;
  }

 private:
  void store_word(uint32_t w) {
    if (room_ - count_ < 4 && !make_room(4)) return;
    uint8_t* p = buf_.data() + count_;
    p[0] = static_cast<uint8_t>(w >> 24);
    p[1] = static_cast<uint8_t>(w >> 16);
    p[2] = static_cast<uint8_t>(w >> 8);
    p[3] = static_cast<uint8_t>(w);
    count_ += 4;
  }
  void store_byte(uint8_t b) {
    if (room_ == count_ && !make_room(1)) return;
    buf_[count_++] = b;
  }

  // Hands the stored bytes to the sink to make room for `need` more; false
  // (with the reason in status_) when they still do not fit, in which case
  // they are dropped. Bytes a failing sink did not take stay stored.
  [[gnu::cold]] [[gnu::noinline]] bool make_room(size_t need) {
    if (status_ == ZERR_OK && sink_) {
      status_ = sink_(bytes());
      if (status_ == ZERR_OK) count_ = 0;
    }
    if (status_ == ZERR_OK && room_ - count_ < need) status_ = ZERR_BUFFER_SMALL;
    // After a failure nothing more is stored, so the bytes kept are a clean
    // start of the stream.
    if (status_ != ZERR_OK) room_ = count_;
    return status_ == ZERR_OK;
  }

  std::span<uint8_t> buf_;
  size_t room_;  // bytes of buf_ that may be filled
  Sink sink_;
  uint64_t acc_ = 0;
  int pending_ = 0;  // bits in acc_ not stored yet (0..31)
  size_t count_ = 0;
  ZERR status_ = ZERR_OK;
};

}  // namespace imglib::ccitt
