#pragma once
// The compressor object: its properties, in this order, then the working
// state of the image being coded. The state takes its own copy of the
// properties at start, so a property changed in the middle of an image
// cannot make a line longer than the buffers made for it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "codecs/bit_writer.h"
#include "codecs/ccitt_encode.h"
#include "codecs/codec_formats.h"
#include "codecs/jpeg_encoder.h"
#include "core/lib_block.h"
#include "ipl/codec.h"

namespace imglib {

// The properties an image is coded with.
struct EncodeSetup {
  DWORD format = 0;
  DWORD flags = 0;
  DWORD source = 0;  // the line format handed in
  DWORD width = 0;
  DWORD height = 0;
  DWORD bits = 1;
  DWORD planes = 1;
  DWORD quality = 0;
  DWORD k_factor = 0;
};

// Where the coded bytes go: the tokens of the data destination and its
// context, resolved only when bytes go out.
struct DataDestination {
  DWORD callback = 0;
  DWORD context = 0;
};

class Compressor {
 public:
  // The output buffer: the most a delivery holds.
  static constexpr size_t kOutputBytes = 32767;

  // IPLCompStart: takes `setup` for a new image and makes the buffers.
  ZERR start(const EncodeSetup& setup, const DataDestination& destination);

  // IPLCompress: codes one line in the setup's source format. The buffer
  // goes to `destination` whenever it fills.
  ZERR compress(const uint8_t* line, const DataDestination& destination);

  // The end-of-data codes (JPEG: the end of its stream).
  ZERR end(const DataDestination& destination);

  // Delivers the output buffer when it holds the flush threshold, or at the
  // end anything.
  ZERR flush(bool at_end, const DataDestination& destination);

 private:
  ZERR make_buffers();
  ZERR deliver(std::span<const uint8_t> bytes);
  // The line as run-transition positions in cur_, closed by copies of the
  // width.
  std::span<const uint16_t> positions_of(const uint8_t* line);
  // The line as raw bytes in raw_ (PackBytes).
  const uint8_t* raw_of(const uint8_t* line);
  ZERR pack(const uint8_t* line);
  void put_bytes(std::span<const uint8_t> bytes);
  ZERR fail(ZERR status) { return failed_ = status; }

  EncodeSetup s_;
  bool started_ = false;
  bool ended_ = false;
  ZERR failed_ = ZERR_OK;  // a failure sticks until the next start
  DWORD pitch_ = 0;        // of a raw line handed in
  long threshold_ = 0;
  codec::ByteTreatment treatment_;
  DataDestination destination_;

  LibBlock out_;
  std::unique_ptr<ccitt::BitWriter> writer_;
  std::optional<ccitt::LineEncoder> fax_;

  // Run-transition lines: the one being coded and the one before it.
  LibBlock lines_;
  uint16_t* cur_ = nullptr;
  uint16_t* ref_ = nullptr;
  size_t line_entries_ = 0;
  size_t cur_entries_ = 0;
  size_t ref_entries_ = 0;

  // PackBytes: the raw line, its planes and its coded bytes.
  LibBlock raw_;
  size_t raw_bytes_ = 0;
  LibBlock planes_;
  LibBlock coded_;

  jpeg::Encoder jpeg_;
};

struct IPLCompressor {
  static constexpr DWORD kTag = IPL_TAG_COMPRESSOR;
  DWORD tag;
  DWORD dwCmpFmt;
  DWORD dwFmtFlags;
  DWORD dwSrcCmpFmt;
  DWORD dwOptSrcFmt;
  DWORD uWidth;
  DWORD uHeight;
  DWORD uBitsPerPixel;
  DWORD uColorPlanes;
  DWORD uQuality;
  DWORD uKFactor;
  DWORD uTileLength;
  DWORD lpfnDataDst;
  DWORD dwUserContext;
  Compressor work;
};

}  // namespace imglib
