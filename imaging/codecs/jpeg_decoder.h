#pragma once
// JPEG decoding for the decompressor: pulls coded bytes through the caller's
// data source and hands out one decoded line a call.

#include <array>
#include <cstddef>
#include <span>

#include "codecs/jpeg_error.h"
#include "ipl/callbacks.h"

namespace imglib::jpeg {

// Out flags of a decoded line.
inline constexpr DWORD kFlagMore = 0x1;  // lines remain
inline constexpr DWORD kFlagLast = 0x4;  // the last line
inline constexpr DWORD kFlagLine = 0x8;  // a line was produced

inline constexpr ZERR kStatusCorruptHeader = ZERR_CORRUPT;

// What a decoder accepts of hostile headers. libjpeg itself refuses sides
// above 65500 pixels.
struct DecoderLimits {
  // A decoded row: 32000 pixels (the widest line of the decompressor) of up
  // to 4 samples. Wider images are refused as corrupt.
  std::size_t max_row_bytes = 32000 * 4;
  // libjpeg's working memory: what a multi-scan image needs for its whole
  // coefficient buffer beyond this is refused.
  long max_memory = 256L << 20;
  // Scans of one image; ordinary progressive files have about ten.
  int max_scans = 500;
};

class Decoder {
 public:
  // The source is first called on the first line.
  Decoder(IPLDATASRCPROC source, LPVOID context, const DecoderLimits& limits = {});
  ~Decoder();
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // Decodes the next line into `line` (the caller's pitch of bytes): the
  // decoded row, cut to the pitch or followed by zeros up to it. The first
  // call reads the header and starts decoding. *length becomes the pitch;
  // *flags 9 while fewer than `expected_height` lines were delivered, then 12.
  // When an image ends, a complete stream that follows it (the next strip of
  // the page) goes on with the following lines; it must be as wide and have
  // as many components.
  // Returns 0; -4 when the header does not describe an acceptable image;
  // -144 when libjpeg or the data source fails (after a failure while
  // starting the next call starts afresh; after one on a line every further
  // call gives -144); -22 for a line past the end of the last stream, or
  // when the stream that follows is broken or does not fit, and for every
  // call after that.
  ZERR read_line(std::span<BYTE> line, DWORD expected_height, DWORD* length, DWORD* flags);

  DWORD lines() const { return lines_; }

 private:
  // libjpeg's source manager, followed by its input buffer and state.
  struct SourceManager {
    jpeg_source_mgr pub;
    bool start_of_file;
    bool ended;     // the source said no more data will come
    bool fake_eoi;  // the buffer holds the end marker we made up
    std::array<JOCTET, 4096> buffer;
  };

  enum class State { idle, decoding, failed, ended };

  ZERR start();
  ZERR next_stream();
  ZERR read_row(JSAMPROW row);
  void destroy();

  static void init_source(j_decompress_ptr cinfo);
  static boolean fill_input_buffer(j_decompress_ptr cinfo);
  static void skip_input_data(j_decompress_ptr cinfo, long count);
  static void term_source(j_decompress_ptr cinfo);
  static void check_progress(j_common_ptr cinfo);

  IPLDATASRCPROC source_;
  LPVOID context_;
  ErrorManager errors_{};
  SourceManager input_{};
  jpeg_progress_mgr progress_{};
  jpeg_decompress_struct cinfo_{};
  DecoderLimits limits_;
  State state_ = State::idle;
  bool created_ = false;
  JSAMPARRAY row_buffer_ = nullptr;  // from libjpeg's image pool
  std::size_t row_bytes_ = 0;
  DWORD lines_ = 0;
};

}  // namespace imglib::jpeg
