// The compressor's line flow: each line brought to the codec's own kind,
// coded into the output buffer, and the buffer handed to the data
// destination in blocks, also in the middle of a line when it fills.

#include <algorithm>
#include <cstring>

#include "codecs/callback_token.h"
#include "codecs/compressor.h"
#include "core/status.h"
#include "runs/packbytes.h"
#include "runs/planes.h"
#include "runs/ree.h"

namespace imglib {

using codec::is_fax;
using codec::is_raw_lines;
using codec::kRawSlack;

namespace {

// The flush threshold of every format but PackBytes.
constexpr long kFlushBytes = 16383;
// Copies of the width that close a line handed in as a record.
constexpr size_t kClosingCopies = 4;

// The order of the checks decides which error a caller sees when several things are wrong. Fax
// formats report bad bits before bad planes, JPEG the other way round, and a format that cannot be
// coded is reported last, after its layout has passed.
ZERR check_layout(const EncodeSetup& s) {
  const DWORD f = s.format;
  if (is_fax(f) || f == ZGCOMPG4RAW || f == ZGCOMPREE) {
    if (s.bits != 1) return kBadBits;
    if (s.planes != 1) return kBadSamples;
  } else if (f == ZGCOMPRAW || f == ZGCOMPPACKBYTES || f == ZGCOMPPACKDIB) {
    if (ZERR status = codec::check_byte_layout(s.bits, s.planes)) return status;
  } else if (f == ZGCOMPJPEG) {
    if (s.planes != 1 && s.planes != 3) return kBadSamples;
    if (s.bits != 8) return kBadBits;
  }
  // Lines handed in as records are bitonal.
  if (s.source == ZGCOMPREE && s.bits != 1) return kBadBits;
  if (!is_fax(f) && f != ZGCOMPPACKBYTES && f != ZGCOMPJPEG) return kBadFormat;
  return ZERR_OK;
}

}  // namespace

ZERR Compressor::start(const EncodeSetup& setup, const DataDestination& destination) {
  // Cleared before any check, so a start that fails leaves the object refusing lines with
  // kInvalidState until a later start succeeds. The old writer goes too, since it points into the
  // output buffer that make_buffers replaces.
  started_ = ended_ = false;
  failed_ = ZERR_OK;
  writer_.reset();
  fax_.reset();
  s_ = setup;
  destination_ = destination;

  if (s_.width == 0 || s_.width > codec::kMaxWidth) return kBadSize;
  if (ZERR status = check_layout(s_)) return status;
  // The cast cannot lose anything once width and layout have passed: the longest line is 32000
  // pixels of 3 bytes, 96000 bytes.
  pitch_ = static_cast<DWORD>(codec::plain_pitch(s_.width, s_.bits, s_.planes));
  // PackBytes flushes once less than about two raw lines of room is left: a pitch of 1000 gives
  // 30767. Wide lines make it negative (96000 gives -159233), and then any non-empty buffer goes
  // out, so the value and its comparison must stay signed.
  threshold_ = s_.format == ZGCOMPPACKBYTES ? static_cast<long>(kOutputBytes) - 2L * pitch_ : kFlushBytes;
  if (ZERR status = make_buffers()) return status;

  if (s_.format == ZGCOMPJPEG) {
    // The encoder gets its callback here only. The destinations given to compress and end are not
    // passed on to it, so a callback changed during a JPEG image does not reach it.
    const jpeg::EncoderParams params{s_.width, s_.height, s_.planes, s_.quality};
    if (ZERR status = jpeg_.start(params, codec::callback_of<IPLDATADSTPROC>(destination.callback),
                                  codec::context_of(destination.context)))
      return status;
  } else {
    // Needs out_, so it comes after make_buffers. The lambda keeps `this`: the Compressor must
    // stay at its address while the writer lives.
    writer_ = std::make_unique<ccitt::BitWriter>(std::span<uint8_t>(out_.as<uint8_t>(), kOutputBytes),
                                                 [this](std::span<const uint8_t> bytes) { return deliver(bytes); });
    // Bits are reversed when ZGFMT_CODED_MSB_FIRST is absent, but never for PackBytes, whose
    // output is whole bytes. Inversion applies to both kinds.
    treatment_ = codec::ByteTreatment(!(s_.flags & ZGFMT_CODED_MSB_FIRST) && s_.format != ZGCOMPPACKBYTES,
                                      s_.flags & ZGFMT_INVERT_CODED);
    if (is_fax(s_.format)) {
      fax_.emplace(s_.format, s_.width, s_.k_factor);
      fax_->start();
    }
  }
  started_ = true;
  return ZERR_OK;
}

ZERR Compressor::make_buffers() {
  const DWORD w = s_.width;
  // Everything is made before anything is kept.
  LibBlock out, lines, raw, planes, coded;
  if (s_.format != ZGCOMPJPEG) {
    // The coded bytes are written before they are read.
    if (ZERR status = LibBlock::make_uncleared(kOutputBytes, out)) return status;
  }
  size_t line_entries = 0;
  // PackBytes needs these lines too when its input comes as records, because raw_of goes through
  // positions_of. One block holds two lines of equal size.
  if (is_fax(s_.format) || s_.source == ZGCOMPREE) {
    line_entries = runs::encoded_entries(w) + kClosingCopies;
    if (ZERR status = LibBlock::make(2 * line_entries * sizeof(uint16_t), lines)) return status;
  }
  size_t raw_bytes = 0;
  if (s_.format == ZGCOMPPACKBYTES) {
    // A 1-bit line is coded at its even pitch: a width of 17 has a pitch of 3 bytes but is coded
    // as 4. raw_of fills the difference.
    raw_bytes = s_.bits == 1 ? std::max<size_t>(codec::pcx_pitch(w), pitch_) : pitch_;
    if (ZERR status = LibBlock::make(raw_bytes + kRawSlack, raw)) return status;
    if (s_.planes > 1) {
      if (ZERR status = LibBlock::make(pitch_, planes)) return status;
    }
    if (ZERR status = LibBlock::make(runs::packbytes_max_encoded(raw_bytes), coded)) return status;
  }

  out_ = std::move(out);
  lines_ = std::move(lines);
  raw_ = std::move(raw);
  planes_ = std::move(planes);
  coded_ = std::move(coded);
  raw_bytes_ = raw_bytes;
  line_entries_ = line_entries;
  cur_ = ref_ = nullptr;
  cur_entries_ = ref_entries_ = 0;
  if (line_entries_ != 0) {
    cur_ = lines_.as<uint16_t>();
    ref_ = cur_ + line_entries_;
    // The line before the first is white.
    for (size_t i = 0; i < kClosingCopies; ++i) ref_[i] = static_cast<uint16_t>(w);
    ref_entries_ = kClosingCopies;
  }
  return ZERR_OK;
}

std::span<const uint16_t> Compressor::positions_of(const uint8_t* line) {
  const DWORD w = s_.width;
  if (s_.source == ZGCOMPREE) {
    // Only as much of the record as a line of this width can hold is read.
    uint16_t length = 0;
    std::memcpy(&length, line, sizeof(length));
    // The record opens with its length in bytes, which counts the length field itself: 10 means 4
    // positions. A length below 2 gives no positions, which leaves just the closing copies, a
    // white line. The upper bound keeps room for those copies whatever the length says.
    const size_t entries = std::min<size_t>(length >= 2 ? (length - 2) / 2 : 0, line_entries_ - kClosingCopies);
    std::memcpy(cur_, line + 2, entries * sizeof(uint16_t));
    for (size_t i = 0; i < kClosingCopies; ++i) cur_[entries + i] = static_cast<uint16_t>(w);
    cur_entries_ = entries + kClosingCopies;
  } else {
    size_t count = 0;
    // Only fax formats get here, so the line is 1-bit. The count leaves out the closing copies the
    // encoder adds, hence the addition below.
    runs::encode({line, runs::raw_bytes(w)}, w, {cur_, runs::encoded_entries(w)}, count);
    cur_entries_ = count + runs::kEncoderCopies;
  }
  return {cur_, cur_entries_};
}

// The result lies in raw_, never in the caller's line, because pack inverts it in place.
const uint8_t* Compressor::raw_of(const uint8_t* line) {
  uint8_t* raw = raw_.as<uint8_t>();
  if (s_.source == ZGCOMPREE) {
    std::memset(raw, 0, raw_bytes_ + kRawSlack);
    runs::expand(positions_of(line), s_.width, {raw, raw_bytes_});
  } else {
    std::memcpy(raw, line, pitch_);
    // Clears the even-pitch byte and the slack, which would otherwise keep bytes of an earlier
    // use. For a width of 17 that is 4 + 8 - 3 = 9 bytes.
    std::memset(raw + pitch_, 0, raw_bytes_ + kRawSlack - pitch_);
  }
  return raw;
}

void Compressor::put_bytes(std::span<const uint8_t> bytes) {
  size_t i = 0;
  for (; i + 4 <= bytes.size(); i += 4) {
    // The first byte takes the top bits, so a 32-bit put sends the same bits as four 8-bit ones:
    // 12 34 56 78 goes as 0x12345678. Seven bytes make one word and three single puts.
    const uint32_t word = uint32_t{bytes[i]} << 24 | uint32_t{bytes[i + 1]} << 16 | uint32_t{bytes[i + 2]} << 8 |
                          uint32_t{bytes[i + 3]};
    writer_->put(word, 32);
  }
  for (; i < bytes.size(); ++i) writer_->put(bytes[i], 8);
}

ZERR Compressor::pack(const uint8_t* line) {
  const uint8_t* raw = raw_of(line);
  const std::span<uint8_t> coded(coded_.as<uint8_t>(), coded_.size());
  if (s_.planes == 1) {
    // PackBytes keeps white as 1.
    if (s_.bits == 1) runs::invert_bytes({raw_.as<uint8_t>(), raw_bytes_});
    put_bytes(coded.first(runs::packbytes_encode({raw, raw_bytes_}, coded).bytes));
  } else {
    // Each plane is coded on its own.
    uint8_t* planes = planes_.as<uint8_t>();
    runs::interleaved_to_planar({raw, pitch_}, {planes, pitch_});
    // Three planes imply 8-bit pixels, so the division is exact: 100 pixels give a pitch of 300
    // and planes of 100 bytes. coded_ can serve every plane because put_bytes has handed its
    // contents to the writer before the next one is coded.
    const size_t plane = pitch_ / s_.planes;
    for (DWORD p = 0; p < s_.planes; ++p)
      put_bytes(coded.first(runs::packbytes_encode({planes + p * plane, plane}, coded).bytes));
  }
  // put_bytes reports nothing, so a delivery that failed in the middle of the line shows up here.
  return writer_->status();
}

ZERR Compressor::compress(const uint8_t* line, const DataDestination& destination) {
  if (!started_ || ended_) return codec::kInvalidState;
  if (failed_ != ZERR_OK) return failed_;
  // Set before coding, since the writer may call deliver while the line is still being coded.
  destination_ = destination;
  ZERR status = ZERR_OK;
  if (is_fax(s_.format)) {
    // The line coded last is the reference of this one.
    std::swap(cur_, ref_);
    std::swap(cur_entries_, ref_entries_);
    const std::span<const uint16_t> positions = positions_of(line);
    status = fax_->encode({ref_, ref_entries_}, positions, *writer_);
  } else if (s_.format == ZGCOMPPACKBYTES) {
    status = pack(line);
  } else {
    status = jpeg_.write_line({line, pitch_});
  }
  return status != ZERR_OK ? fail(status) : ZERR_OK;
}

ZERR Compressor::end(const DataDestination& destination) {
  if (!started_ || ended_) return codec::kInvalidState;
  if (failed_ != ZERR_OK) return failed_;
  destination_ = destination;
  ZERR status = ZERR_OK;
  // The order matters: a fax image has both fax_ and writer_, PackBytes has only the writer, and
  // JPEG has neither.
  if (fax_) {
    status = fax_->finish(*writer_);
  } else if (writer_) {
    writer_->flush();
    status = writer_->status();
  } else {
    status = jpeg_.finish();
  }
  // Set even when ending failed, so no line can follow without a new start. flush does not test
  // it, which lets IPLCompLine deliver the remainder afterwards.
  ended_ = true;
  return status != ZERR_OK ? fail(status) : ZERR_OK;
}

ZERR Compressor::flush(bool at_end, const DataDestination& destination) {
  if (failed_ != ZERR_OK) return failed_;
  // JPEG has no writer, and neither has an object that was not started: both return ZERR_OK with
  // nothing to deliver.
  if (!writer_) return ZERR_OK;
  destination_ = destination;
  const size_t bytes = writer_->size();
  if (bytes == 0 || (!at_end && static_cast<long>(bytes) < threshold_)) return ZERR_OK;
  if (ZERR status = deliver(writer_->bytes())) return fail(status);
  // Only after a delivery that succeeded. After a failed one the sticky status keeps the buffer
  // from being used again.
  writer_->drop_bytes();
  return ZERR_OK;
}

ZERR Compressor::deliver(std::span<const uint8_t> bytes) {
  const auto proc = codec::callback_of<IPLDATADSTPROC>(destination_.callback);
  if (proc == nullptr) return ZERR_NO_CALLBACK;
  // The writer's bytes are the front of our own buffer.
  uint8_t* data = out_.as<uint8_t>();
  // Changes the buffer in place, so each byte may pass here only once: a second pass would undo
  // the first. The status of a failed callback therefore has to stick instead of leading to
  // another try.
  treatment_.apply({data, bytes.size()});
  return proc(data, static_cast<DWORD>(bytes.size()), codec::context_of(destination_.context));
}

}  // namespace imglib
