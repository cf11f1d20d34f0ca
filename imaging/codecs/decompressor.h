#pragma once
// The decompressor object: its properties, in this order, then the working
// state of the image being decoded. The state takes its own copy of the
// properties at start, so a property changed in the middle of an image
// cannot make a line longer than the buffers made for it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "codecs/bit_reader.h"
#include "codecs/codec_formats.h"
#include "codecs/jpeg_decoder.h"
#include "core/lib_block.h"
#include "ipl/codec.h"
#include "runs/rle.h"

namespace imglib {

// The properties an image is decoded with.
struct DecodeSetup {
  DWORD format = 0;
  DWORD flags = 0;
  DWORD dest = 0;
  DWORD width = 0;
  DWORD height = 0;
  DWORD pitch = 0;  // of a raw output line
  DWORD bits = 1;
  DWORD planes = 1;
  DWORD tile_length = 0;
};

// Where the coded bytes come from: the tokens of the data source and its
// context, resolved only when bytes are wanted.
struct DataSource {
  DWORD callback = 0;
  DWORD context = 0;
};

class Decompressor {
 public:
  // Takes `setup` for a new image and makes the buffers (IPLDecompStart).
  ZERR start(const DecodeSetup& setup);
  bool started() const { return started_; }

  // IPLDecompGetLine and IPLDecompLine after the handle checks.
  ZERR get_line(uint8_t* line, DWORD* length, DWORD* flags, const DataSource& source);
  ZERR line_from_held(uint8_t* line, DWORD* length);

  // Entries of a record that get_record_in_place() may build: its length
  // word and line_capacity(width); 0 when this image's lines are not given
  // as the decoder's own records (not a facsimile coding, not to
  // run-transition lines, or reversed or negated lines).
  size_t in_place_entries() const;
  // get_line() for such an image, decoding the line straight into `record`
  // (in_place_entries() entries, 2-byte aligned), which must stay as it is
  // until the next line is decoded: the decoder reads it as that line's
  // reference. *length gets the record's bytes.
  ZERR get_record_in_place(uint16_t* record, DWORD* length, DWORD* flags, const DataSource& source);

  // Coded bytes taken from the source and no longer held.
  DWORD data_offset() const { return static_cast<DWORD>(received_ - unread()); }

 private:
  // What a line's decoding came to.
  enum class Outcome { line, end_of_image, forgiven, bad_line, need_data };

  ZERR make_buffers();
  bool ended() const { return end_of_data_ || end_of_tile_; }
  size_t unread() const;
  void compact();
  ZERR fill_once(const DataSource& source, size_t& delivered);
  ZERR fill(const DataSource& source, size_t goal);
  void attach();
  void drop_held();
  void reset_reference();
  void end_tile();

  Outcome decode(uint8_t* line, DWORD* length, bool forced_final);
  ZERR decode_fax(DWORD& record_bytes);
  ZERR decode_bytes(size_t& bytes, bool final);
  // The counts, the buffer and the flags after a line's outcome.
  ZERR finish(Outcome outcome, bool forced, DWORD* flags);

  void deliver_record(uint8_t* line, DWORD* length);
  void deliver_bitonal(uint8_t* line, DWORD* length, uint8_t* raw, bool reverse, bool negate);
  void deliver_bytes(uint8_t* line, DWORD* length, size_t bytes);
  void deliver_blank(uint8_t* line, DWORD* length) const;

  DecodeSetup s_;
  bool started_ = false;
  bool tiled_ = false;
  bool end_of_tile_ = false;
  bool end_of_data_ = false;
  DWORD tile_left_ = 0;
  DWORD lines_ = 0;

  // Coded bytes: [read_, held_) of buffer_ not taken yet (for the facsimile
  // formats the reader has taken the first reader_.taken() of them, and
  // holds the bits it has not used).
  LibBlock buffer_;
  size_t capacity_ = 0;
  size_t held_ = 0;
  size_t read_ = 0;
  size_t threshold_ = 0;
  uint64_t received_ = 0;
  codec::ByteTreatment treatment_;
  ccitt::BitReader reader_;

  // Facsimile formats: the line being decoded and the one before it, each a
  // record (length word first) with room for every column.
  // The reference may instead be a record the caller had decoded in place
  // (target_ during that call); cur_ is always one of the two of ours that
  // the reference is not.
  LibBlock lines_block_;
  uint16_t* own_lines_[2] = {nullptr, nullptr};
  uint16_t* cur_ = nullptr;
  uint16_t* ref_ = nullptr;
  uint16_t* target_ = nullptr;
  size_t line_entries_ = 0;
  size_t ref_entries_ = 0;

  // A raw line of the decoded bytes, a run-transition record built from
  // it, and PackBytes planes.
  LibBlock work_;
  size_t work_bytes_ = 0;
  LibBlock record_;
  LibBlock planes_;
  runs::RleState rle_;

  std::optional<jpeg::Decoder> jpeg_;
};

struct IPLDecompressor {
  static constexpr DWORD kTag = IPL_TAG_DECOMPRESSOR;
  DWORD tag;
  DWORD dwCmpFmt;
  DWORD dwFmtFlags;
  DWORD dwDestCmpFmt;
  DWORD uWidth;
  DWORD uHeight;
  DWORD uPitch;
  DWORD uBitsPerPixel;
  DWORD uColorPlanes;
  DWORD uKFactor;
  DWORD uTileLength;
  DWORD dwCompDataOffset;
  DWORD lpfnDataSrc;
  DWORD dwUserContext;
  Decompressor work;
};

// The live decompressor behind a handle, or null.
IPLDecompressor* deref_decomp(HIPLDECOMP handle);

// IPLDecompGetLine on a decompressor already resolved: a caller that reads
// a whole page resolves its handle once.
ZERR decomp_get_line(IPLDecompressor& decomp, void* line, DWORD* length, DWORD* flags);
// decomp_get_line() decoding into a record in place, on a started
// decompressor (Decompressor::get_record_in_place()).
ZERR get_record_in_place(IPLDecompressor& decomp, uint16_t* record, DWORD* length, DWORD* flags);


}  // namespace imglib
