// The decompressor's line flow: coded bytes pulled through the data source
// into one buffer, one line decoded a call, and the line delivered in the
// caller's line format with the format flags' treatment.

#include <algorithm>
#include <cstring>

#include "codecs/callback_token.h"
#include "codecs/ccitt_decode.h"
#include "codecs/decompressor.h"
#include "core/status.h"
#include "runs/packbytes.h"
#include "runs/planes.h"
#include "runs/ree.h"

namespace imglib {

using codec::is_fax;
using codec::is_raw_lines;
using codec::kRawSlack;

namespace {

// Room of the coded-data buffer beyond the refill threshold.
constexpr size_t kBufferExtra = 16384;
// A line that fails with no more than this left of the data is the data's
// trailing bytes, not damage.
constexpr size_t kTrailingBytes = 10;

constexpr ZERR kNeedData = ccitt::kNeedData;

size_t bitonal_bytes(DWORD width) { return runs::raw_bytes(width); }

}  // namespace

ZERR Decompressor::start(const DecodeSetup& setup) {
  started_ = false;
  jpeg_.reset();
  s_ = setup;
  lines_ = 0;
  received_ = 0;
  held_ = read_ = 0;
  end_of_tile_ = end_of_data_ = false;
  tile_left_ = s_.tile_length;
  tiled_ = s_.tile_length != 0 && s_.tile_length != s_.height;
  rle_ = {};
  reader_.reset();

  if (s_.format == ZGCOMPJPEG) {
    // libjpeg reads the size from the data; the caller's pitch is all the
    // line needs.
    if (s_.pitch == 0 || s_.pitch > codec::kMaxPitch) return kBadSize;
    started_ = true;
    return ZERR_OK;
  }

  if (s_.width == 0 || s_.width > codec::kMaxWidth) return kBadSize;
  if (s_.bits == 0 || s_.bits > 24) return kBadBits;
  if (s_.planes == 0 || s_.planes > 3) return kBadSamples;
  const DWORD f = s_.format;
  if (!is_fax(f) && !is_raw_lines(f) && f != ZGCOMPPACKBYTES && f != ZGCOMPRLE4 && f != ZGCOMPRLE8)
    return kBadFormat;
  if (s_.dest != ZGCOMPREE && !is_raw_lines(s_.dest)) return kBadFormat;
  // The facsimile codings and run-transition lines are bitonal.
  const bool bitonal_out = is_fax(f) || s_.dest == ZGCOMPREE;
  if (bitonal_out && s_.bits != 1) return kBadBits;
  if (bitonal_out && s_.planes != 1) return kBadSamples;
  if (s_.dest == ZGCOMPREE && (f == ZGCOMPRLE4 || f == ZGCOMPRLE8)) return kBadFormat;
  if (f == ZGCOMPPACKBYTES) {
    if (ZERR status = codec::check_byte_layout(s_.bits, s_.planes)) return status;
  }
  if (s_.pitch == 0 || s_.pitch > codec::kMaxPitch) return kBadSize;

  if (ZERR status = make_buffers()) return status;
  treatment_ = codec::ByteTreatment(
      !(s_.flags & ZGFMT_CODED_MSB_FIRST) && f != ZGCOMPPACKBYTES && !is_raw_lines(f),
      (s_.flags & ZGFMT_INVERT_CODED) && f != ZGCOMPPACKBYTES && !is_raw_lines(f));
  started_ = true;
  return ZERR_OK;
}

ZERR Decompressor::make_buffers() {
  const DWORD w = s_.width;
  const bool bitonal = s_.bits < 2;
  threshold_ = bitonal ? size_t{2048} * (w / 4096 + 1) : size_t{w} * s_.planes * 2;
  // A raw line is taken whole, so the buffer holds at least one.
  const size_t line_max = is_raw_lines(s_.format) ? s_.pitch : 0;
  capacity_ = std::max(threshold_, line_max) + kBufferExtra;

  // Everything is made before anything is kept, so a failure leaves no half
  // state behind.
  LibBlock buffer, lines, work, record, planes;
  // The coded data is read only as far as the source has filled it, so its
  // room is not cleared: a small page touches the pages its data takes.
  if (ZERR status = LibBlock::make_uncleared(capacity_, buffer)) return status;

  size_t line_entries = 0;
  if (is_fax(s_.format)) {
    // A length word, then every column and the copies of the width.
    line_entries = 1 + ccitt::line_capacity(w);
    if (ZERR status = LibBlock::make(2 * line_entries * sizeof(uint16_t), lines)) return status;
  }

  size_t line_bytes = std::max<size_t>(s_.pitch, bitonal ? bitonal_bytes(w) : size_t{w} * s_.planes);
  if (s_.format == ZGCOMPPACKBYTES && bitonal) line_bytes = std::max<size_t>(line_bytes, codec::pcx_pitch(w));
  const size_t work_bytes = line_bytes + kRawSlack;
  if (ZERR status = LibBlock::make(work_bytes, work)) return status;
  if (bitonal) {
    if (ZERR status = LibBlock::make((runs::encoded_entries(w) + 1) * sizeof(uint16_t), record)) return status;
  }
  if (s_.format == ZGCOMPPACKBYTES && s_.planes > 1) {
    if (ZERR status = LibBlock::make(size_t{w} * s_.planes, planes)) return status;
  }

  buffer_ = std::move(buffer);
  lines_block_ = std::move(lines);
  work_ = std::move(work);
  record_ = std::move(record);
  planes_ = std::move(planes);
  work_bytes_ = work_bytes;
  line_entries_ = line_entries;
  if (line_entries_ != 0) {
    auto* base = lines_block_.as<uint16_t>();
    own_lines_[0] = base + 1;
    own_lines_[1] = base + line_entries_ + 1;
  } else {
    own_lines_[0] = own_lines_[1] = nullptr;
  }
  cur_ = own_lines_[0];
  ref_ = own_lines_[1];
  reset_reference();
  attach();
  return ZERR_OK;
}

void Decompressor::reset_reference() {
  // A record decoded in place is the caller's: the white reference is ours.
  cur_ = own_lines_[0];
  ref_ = own_lines_[1];
  if (ref_ == nullptr) return;
  // An all-white line: copies of the width only.
  for (int i = 0; i < 4; ++i) ref_[i] = static_cast<uint16_t>(s_.width);
  ref_[-1] = runs::kEmptyRecordBytes;
  ref_entries_ = 4;
}

size_t Decompressor::unread() const {
  if (!is_fax(s_.format)) return held_ - read_;
  return held_ - read_ - reader_.taken() + static_cast<size_t>(reader_.bits()) / 8;
}

void Decompressor::attach() {
  if (is_fax(s_.format)) reader_.attach({buffer_.as<const uint8_t>() + read_, held_ - read_}, ended());
}

void Decompressor::compact() {
  // The reader keeps the bits of the bytes it has taken, so those bytes go.
  if (is_fax(s_.format)) read_ += reader_.taken();
  if (read_ != 0) {
    uint8_t* data = buffer_.as<uint8_t>();
    std::memmove(data, data + read_, held_ - read_);
    held_ -= read_;
    read_ = 0;
  }
  attach();
}

void Decompressor::drop_held() {
  held_ = read_ = 0;
  reader_.reset();
  attach();
}

void Decompressor::end_tile() {
  drop_held();
  end_of_tile_ = false;
  attach();
  reset_reference();
  tile_left_ = s_.tile_length;
}

ZERR Decompressor::fill_once(const DataSource& source, size_t& delivered) {
  delivered = 0;
  compact();
  const size_t room = capacity_ - held_;
  if (room == 0) return ZERR_OK;
  const auto proc = codec::callback_of<IPLDATASRCPROC>(source.callback);
  if (proc == nullptr) return ZERR_NO_CALLBACK;
  DWORD count = 0;
  uint8_t* at = buffer_.as<uint8_t>() + held_;
  const ZERR status = proc(at, static_cast<DWORD>(room), &count, codec::context_of(source.context));
  switch (status) {
    case ZERR_OK:
    case ZERR_END_OF_FILE:
    case ZERR_END_OF_IMAGE:
      break;
    case ZERR_END_OF_STRIP:
      if (s_.tile_length == 0) return ZERR_BAD_PARAM;
      break;
    default:
      return status;
  }
  // A source that claims more than the room it was given delivered the room.
  delivered = std::min<size_t>(count, room);
  treatment_.apply({at, delivered});
  held_ += delivered;
  received_ += delivered;
  if (status == ZERR_END_OF_FILE || status == ZERR_END_OF_IMAGE) end_of_data_ = true;
  if (status == ZERR_END_OF_STRIP) end_of_tile_ = true;
  attach();
  return ZERR_OK;
}

ZERR Decompressor::fill(const DataSource& source, size_t goal) {
  while (!ended() && unread() < goal) {
    size_t delivered = 0;
    if (ZERR status = fill_once(source, delivered)) return status;
    // Nothing came (or there is no room): the next call asks again.
    if (delivered == 0) break;
  }
  return ZERR_OK;
}

ZERR Decompressor::decode_fax(DWORD& record_bytes) {
  unsigned length = 0;
  uint16_t* out = target_ != nullptr ? target_ + 1 : cur_;
  const ZERR status = ccitt::decode_line(s_.format, s_.width, reader_, {ref_, ref_entries_},
                                         {out, line_entries_ - 1}, &length);
  record_bytes = length;
  return status;
}

ZERR Decompressor::decode_bytes(size_t& bytes, bool final) {
  const std::span<const uint8_t> avail(buffer_.as<const uint8_t>() + read_, held_ - read_);
  uint8_t* work = work_.as<uint8_t>();
  const DWORD w = s_.width;
  switch (s_.format) {
    case ZGCOMPRAW:
    case ZGCOMPPACKDIB: {
      const size_t n = s_.pitch;
      if (avail.size() < n) {
        if (!final) return kNeedData;
        if (avail.empty()) return ZERR_END_OF_IMAGE;
        read_ = held_;  // a cut line is damage
        return ZERR_BAD_DATA;
      }
      std::memcpy(work, avail.data(), n);
      // A pitch shorter than the pixels leaves the rest white.
      if (work_bytes_ > n) std::memset(work + n, 0, work_bytes_ - n);
      read_ += n;
      bytes = n;
      return ZERR_OK;
    }
    case ZGCOMPPACKBYTES: {
      if (avail.empty() && final) return ZERR_BAD_DATA;
      size_t used = 0;
      ZERR status = ZERR_OK;
      if (s_.planes == 1) {
        bytes = s_.bits == 1 ? codec::pcx_pitch(w) : size_t{w};
        const runs::PackResult r = runs::packbytes_decode({work, bytes}, avail);
        status = r.status;
        used = r.bytes;
      } else {
        // Plane after plane, then interleaved.
        uint8_t* planes = planes_.as<uint8_t>();
        for (DWORD p = 0; p < s_.planes && status == ZERR_OK; ++p) {
          const runs::PackResult r = runs::packbytes_decode({planes + size_t{p} * w, w}, avail.subspan(used));
          status = r.status;
          used += r.bytes;
        }
        bytes = size_t{w} * s_.planes;
        if (status == ZERR_OK) runs::planar_to_interleaved({planes, bytes}, {work, bytes});
      }
      if (status != ZERR_OK && !final) return kNeedData;
      read_ += used;
      if (status != ZERR_OK) return status;
      // PackBytes keeps white as 1.
      if (s_.bits == 1) runs::invert_bytes({work, bytes});
      return ZERR_OK;
    }
    case ZGCOMPRLE8:
    case ZGCOMPRLE4: {
      const runs::RleState saved = rle_;
      size_t offset = 0;
      const ZERR status = s_.format == ZGCOMPRLE8 ? runs::rle8_decode_line({work, w}, avail, offset, rle_)
                                                  : runs::rle4_decode_line({work, w}, avail, offset, rle_);
      // A line that reached the end of the bytes held may go on in the next
      // ones (an end-of-line pair after a full line, the rest of a pair).
      if (!final && avail.size() - offset < 2) {
        rle_ = saved;
        return kNeedData;
      }
      read_ += offset;
      bytes = w;
      return status;
    }
    default:
      return kBadFormat;
  }
}

Decompressor::Outcome Decompressor::decode(uint8_t* line, DWORD* length, bool forced_final) {
  const size_t held_before = unread();
  ZERR status = ZERR_OK;
  if (is_fax(s_.format)) {
    if (forced_final) reader_.set_final(true);
    DWORD record = 0;
    status = decode_fax(record);
    if (forced_final) reader_.set_final(ended());
    if (status == kNeedData) return Outcome::need_data;
    // The line just decoded (white when it failed) is the next one's
    // reference.
    uint16_t* decoded = target_ != nullptr ? target_ + 1 : cur_;
    decoded[-1] = static_cast<uint16_t>(record);
    ref_ = decoded;
    cur_ = ref_ == own_lines_[0] ? own_lines_[1] : own_lines_[0];
    ref_entries_ = record >= 2 ? (record - 2) / 2 : 0;
    if (status == ZERR_OK) {
      if (target_ != nullptr) {
        *length = record;
      } else {
        deliver_record(line, length);
      }
    }
  } else {
    size_t bytes = 0;
    status = decode_bytes(bytes, ended() || forced_final);
    if (status == kNeedData) return Outcome::need_data;
    if (status == ZERR_OK) deliver_bytes(line, length, bytes);
  }
  if (status == ZERR_OK) return Outcome::line;
  deliver_blank(line, length);
  if (status == ZERR_END_OF_IMAGE) return Outcome::end_of_image;
  return held_before <= kTrailingBytes ? Outcome::forgiven : Outcome::bad_line;
}

void Decompressor::deliver_blank(uint8_t* line, DWORD* length) const {
  if (s_.dest == ZGCOMPREE) {
    const uint16_t w = static_cast<uint16_t>(s_.width);
    const uint16_t record[5] = {runs::kEmptyRecordBytes, w, w, w, w};
    std::memcpy(line, record, sizeof(record));
    *length = runs::kEmptyRecordBytes;
  } else {
    std::memset(line, 0, s_.pitch);
    *length = s_.pitch;
  }
}

void Decompressor::deliver_record(uint8_t* line, DWORD* length) {
  const DWORD w = s_.width;
  const bool reverse = s_.flags & ZGFMT_REVERSE_LINES;
  const bool negate = s_.flags & ZGFMT_NEGATE_LINES;
  const std::span<const uint16_t> positions(ref_, ref_entries_);

  if (s_.dest == ZGCOMPREE && !reverse) {
    const std::span<const uint16_t> record(ref_ - 1, line_entries_);
    if (!negate) {
      std::memcpy(line, record.data(), record[0]);
      *length = record[0];
      return;
    }
    // Built in a block of ours, then copied: the caller's line need not be
    // aligned.
    auto* swapped = record_.as<uint16_t>();
    if (runs::negate_record(record, {swapped, runs::encoded_entries(w) + 1}) != ZERR_OK) {
      deliver_blank(line, length);
      return;
    }
    std::memcpy(line, swapped, swapped[0]);
    *length = swapped[0];
    return;
  }

  const size_t rb = bitonal_bytes(w);
  if (s_.dest != ZGCOMPREE && !reverse && s_.pitch >= rb) {
    // Straight into the caller's line; the expansion stays within its bytes.
    std::memset(line, 0, s_.pitch);
    runs::expand(positions, w, {line, rb});
    if (negate) {
      runs::invert_bytes({line, rb});
      codec::clear_padding(line, s_.pitch, w);
    }
    *length = s_.pitch;
    return;
  }
  uint8_t* raw = work_.as<uint8_t>();
  std::memset(raw, 0, work_bytes_);
  runs::expand(positions, w, {raw, rb});
  deliver_bitonal(line, length, raw, reverse, negate);
}

void Decompressor::deliver_bitonal(uint8_t* line, DWORD* length, uint8_t* raw, bool reverse, bool negate) {
  const DWORD w = s_.width;
  const size_t rb = bitonal_bytes(w);
  if (reverse) runs::reverse_bits({raw, rb});
  if (negate) runs::invert_bytes({raw, rb});
  codec::clear_padding(raw, rb, w);
  if (s_.dest == ZGCOMPREE) {
    // Built in a block of ours, then copied: the caller's line need not be
    // aligned.
    auto* record = record_.as<uint16_t>();
    runs::encode_record({raw, rb}, w, {record, runs::encoded_entries(w) + 1});
    std::memcpy(line, record, record[0]);
    *length = record[0];
    return;
  }
  const size_t n = std::min<size_t>(rb, s_.pitch);
  std::memcpy(line, raw, n);
  if (s_.pitch > n) std::memset(line + n, 0, s_.pitch - n);
  *length = s_.pitch;
}

void Decompressor::deliver_bytes(uint8_t* line, DWORD* length, size_t bytes) {
  const DWORD f = s_.format;
  uint8_t* work = work_.as<uint8_t>();
  const bool negate = (s_.flags & ZGFMT_NEGATE_LINES) && f != ZGCOMPPACKBYTES;
  if (s_.bits == 1 && s_.planes == 1 && f != ZGCOMPRLE4 && f != ZGCOMPRLE8) {
    // Bit order is the caller's choice for raw input only; gray and colour
    // bytes are never reversed.
    const bool reverse = is_raw_lines(f) && !(s_.flags & ZGFMT_REVERSE_LINES);
    deliver_bitonal(line, length, work, reverse, negate);
    return;
  }
  if (negate) runs::invert_bytes({work, bytes});
  const size_t n = std::min<size_t>(bytes, s_.pitch);
  std::memcpy(line, work, n);
  if (s_.pitch > n) std::memset(line + n, 0, s_.pitch - n);
  *length = s_.pitch;
}

ZERR Decompressor::finish(Outcome outcome, bool forced, DWORD* flags) {
  bool last = false;
  switch (outcome) {
    case Outcome::line:
      break;
    case Outcome::end_of_image:
      last = true;
      drop_held();
      break;
    case Outcome::forgiven:
      drop_held();
      break;
    case Outcome::bad_line:
      // A line too long for the whole buffer is thrown away with it.
      if (forced) drop_held();
      return ZERR_BAD_DATA;
    case Outcome::need_data:
      return codec::kInvalidState;
  }
  ++lines_;
  if (s_.height != 0 && lines_ >= s_.height) last = true;
  if (flags != nullptr) *flags = DWORD{IPL_LINE_MADE} | (last ? DWORD{IPL_LINE_LAST} : 0);
  if (tiled_ && --tile_left_ == 0) end_tile();
  return ZERR_OK;
}

ZERR Decompressor::get_line(uint8_t* line, DWORD* length, DWORD* flags, const DataSource& source) {
  *length = 0;
  *flags = 0;
  if (s_.format == ZGCOMPJPEG) {
    if (!jpeg_) {
      const auto proc = codec::callback_of<IPLDATASRCPROC>(source.callback);
      if (proc == nullptr) return ZERR_NO_CALLBACK;
      jpeg_.emplace(proc, codec::context_of(source.context));
    }
    return jpeg_->read_line({line, s_.pitch}, s_.height, length, flags);
  }

  if (ZERR status = fill(source, threshold_)) return status;
  if (end_of_data_ && received_ == 0 && lines_ == 0) {
    deliver_blank(line, length);
    return ZERR_BAD_DATA;
  }
  bool forced = false;
  for (;;) {
    const Outcome outcome = decode(line, length, forced);
    if (outcome != Outcome::need_data) return finish(outcome, forced, flags);
    const size_t before = unread();
    if (ZERR status = fill(source, before + threshold_)) return status;
    if (unread() == before && !ended()) {
      // No byte came: the source has none yet, or the line does not fit the
      // whole buffer, which no coded line of this width needs.
      if (held_ < capacity_) return codec::kInvalidState;
      forced = true;
    }
  }
}

size_t Decompressor::in_place_entries() const {
  if (!started_ || !is_fax(s_.format) || s_.dest != ZGCOMPREE) return 0;
  if (s_.flags & (ZGFMT_REVERSE_LINES | ZGFMT_NEGATE_LINES)) return 0;
  return line_entries_;
}

ZERR Decompressor::get_record_in_place(uint16_t* record, DWORD* length, DWORD* flags, const DataSource& source) {
  if (in_place_entries() == 0) {
    *length = 0;
    *flags = 0;
    return kBadFormat;
  }
  target_ = record;
  const ZERR status = get_line(reinterpret_cast<uint8_t*>(record), length, flags, source);
  target_ = nullptr;
  return status;
}

ZERR Decompressor::line_from_held(uint8_t* line, DWORD* length) {
  *length = 0;
  if (s_.format == ZGCOMPJPEG) return kBadFormat;
  return finish(decode(line, length, false), false, nullptr);
}

}  // namespace imglib
