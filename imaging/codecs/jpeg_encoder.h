#pragma once
// JPEG encoding for the compressor: takes one line a call and pushes the
// coded bytes through the caller's data destination in blocks of 8192 bytes.

#include <array>
#include <span>

#include "codecs/jpeg_error.h"
#include "ipl/callbacks.h"

namespace imglib::jpeg {

inline constexpr DWORD kDefaultQuality = 75;
inline constexpr DWORD kMaxQuality = 100;
inline constexpr ZERR kStatusInvalidState = ZERR_INVALID_STATE;

// The check of the compressor's quality setter: 0 to 100, else -26.
constexpr ZERR check_quality(DWORD quality) { return quality <= kMaxQuality ? ZERR_OK : ZERR_BAD_VALUE; }

struct EncoderParams {
  DWORD width = 0;
  DWORD height = 0;
  DWORD planes = 1;  // 1 gray; 3 colour, 3 bytes a pixel declared RGB
  DWORD quality = kDefaultQuality;
};

class Encoder {
 public:
  Encoder() = default;
  ~Encoder();
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  // Starts an image: baseline JPEG with every table written, the fast integer
  // DCT and quantisation tables for `params.quality`. Starting again abandons
  // an image in progress.
  // Returns 0; -145 without a destination; -26 for a quality above 100;
  // -144 when libjpeg refuses the image (no width or height, sides above
  // 65500, planes other than 1 and 3) or the destination fails.
  ZERR start(const EncoderParams& params, IPLDATADSTPROC destination, LPVOID context);

  // Codes one line of width x planes bytes (`line` may be longer).
  // Returns 0; -24 for a shorter line; -130 before start or after finish;
  // -144 for a line beyond the height (it is not coded), and when libjpeg or
  // the destination fails (then on every call after that too).
  ZERR write_line(std::span<const BYTE> line);

  // Ends the image (every line must have been written) and delivers what is
  // left. Returns 0, -130 or -144 as write_line does.
  ZERR finish();

 private:
  // libjpeg's destination manager, followed by its output buffer.
  struct DestinationManager {
    jpeg_destination_mgr pub;
    std::array<JOCTET, 8192> buffer;
  };

  enum class State { idle, coding, finished, failed };

  ZERR begin(const EncoderParams& params);
  ZERR write_row(JSAMPROW row);
  ZERR end();
  void destroy();

  static void init_destination(j_compress_ptr cinfo);
  static boolean empty_output_buffer(j_compress_ptr cinfo);
  static void term_destination(j_compress_ptr cinfo);

  IPLDATADSTPROC destination_ = nullptr;
  LPVOID context_ = nullptr;
  ErrorManager errors_{};
  DestinationManager output_{};
  jpeg_compress_struct cinfo_{};
  State state_ = State::idle;
  bool created_ = false;
  std::size_t row_bytes_ = 0;
};

}  // namespace imglib::jpeg
