/*
 * Turns lines of pixels into a JPEG stream, handed block by block to the caller's destination
 * callback. One image is a start(), a write_line() for each row and a finish(), with state_
 * refusing calls out of that order. The public methods check their arguments and state, then
 * begin(), write_row() and end() arm the jump buffer and call libjpeg. libjpeg in turn calls the
 * static destination functions, which find the Encoder through client_data. A libjpeg or callback
 * failure leaves state_ at failed until a new start().
 */
#include "codecs/jpeg_encoder.h"

#include <jerror.h>

namespace imglib::jpeg {

Encoder::~Encoder() { destroy(); }

void Encoder::destroy() {
  if (created_) {
    jpeg_destroy_compress(&cinfo_);
    created_ = false;
  }
  state_ = State::idle;
}

ZERR Encoder::start(const EncoderParams& params, IPLDATADSTPROC destination, LPVOID context) {
  if (destination == nullptr) return ZERR_NO_CALLBACK;
  if (const ZERR status = check_quality(params.quality); status != ZERR_OK) return status;
  // Comes after the argument checks, so a refused call leaves an image in progress untouched.
  destroy();
  destination_ = destination;
  context_ = context;
  // Widened before multiplying; 1000 pixels of 3 planes need 3000 bytes a line.
  row_bytes_ = std::size_t{params.width} * params.planes;
  return begin(params);
}

ZERR Encoder::begin(const EncoderParams& params) {
  if (setjmp(errors_.jump) != 0) {
    state_ = State::failed;
    return ZERR_COMPRESSOR;
  }
  cinfo_.err = install_error_manager(errors_);
  cinfo_.client_data = this;
  // Before the create call: a failure inside it leaves pools to free.
  created_ = true;
  jpeg_create_compress(&cinfo_);

  output_.pub.init_destination = init_destination;
  output_.pub.empty_output_buffer = empty_output_buffer;
  output_.pub.term_destination = term_destination;
  cinfo_.dest = &output_.pub;

  cinfo_.image_width = params.width;
  cinfo_.image_height = params.height;
  // Anything but 1 or 3 planes is refused by libjpeg when compression starts.
  cinfo_.input_components = params.planes <= 4 ? static_cast<int>(params.planes) : 0;
  // Must precede jpeg_set_defaults, which derives the file's colour space and components from it.
  cinfo_.in_color_space = params.planes == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo_);
  cinfo_.dct_method = JDCT_IFAST;  // after the defaults, which reset it
  jpeg_set_quality(&cinfo_, static_cast<int>(params.quality), TRUE);
  jpeg_start_compress(&cinfo_, TRUE);
  state_ = State::coding;
  return ZERR_OK;
}

ZERR Encoder::write_line(std::span<const BYTE> line) {
  if (state_ == State::failed) return ZERR_COMPRESSOR;
  if (state_ != State::coding) return kStatusInvalidState;
  if (line.size() < row_bytes_) return ZERR_BAD_PARAM;
  // libjpeg only reads the rows it is given.
  return write_row(const_cast<JSAMPROW>(line.data()));
}

// Arms the jump buffer for its own frame, because begin() has returned and a jump into it would be
// undefined. A surplus line leaves state_ at coding, so finish() still works.
ZERR Encoder::write_row(JSAMPROW row) {
  if (setjmp(errors_.jump) != 0) {
    state_ = State::failed;
    return ZERR_COMPRESSOR;
  }
  // A line beyond the declared height is dropped by libjpeg; say so.
  return jpeg_write_scanlines(&cinfo_, &row, 1) == 1 ? ZERR_OK : ZERR_COMPRESSOR;
}

ZERR Encoder::finish() {
  if (state_ == State::failed) return ZERR_COMPRESSOR;
  if (state_ != State::coding) return kStatusInvalidState;
  return end();
}

ZERR Encoder::end() {
  if (setjmp(errors_.jump) != 0) {
    state_ = State::failed;
    return ZERR_COMPRESSOR;
  }
  // Flushes through term_destination, and raises an error if lines are missing, which lands in the
  // branch above.
  jpeg_finish_compress(&cinfo_);
  state_ = State::finished;
  return ZERR_OK;
}

void Encoder::init_destination(j_compress_ptr cinfo) {
  DestinationManager& out = static_cast<Encoder*>(cinfo->client_data)->output_;
  out.pub.next_output_byte = out.buffer.data();
  out.pub.free_in_buffer = out.buffer.size();
}

boolean Encoder::empty_output_buffer(j_compress_ptr cinfo) {
  Encoder& self = *static_cast<Encoder*>(cinfo->client_data);
  DestinationManager& out = self.output_;
  // libjpeg calls this when the buffer is full, whatever its pointers say.
  if (self.destination_(out.buffer.data(), static_cast<DWORD>(out.buffer.size()), self.context_) != ZERR_OK) {
    // Does not return: it jumps to the setjmp of whichever of begin(), write_row() or end() is
    // running.
    ERREXIT(cinfo, JERR_FILE_WRITE);
  }
  out.pub.next_output_byte = out.buffer.data();
  out.pub.free_in_buffer = out.buffer.size();
  return TRUE;
}

void Encoder::term_destination(j_compress_ptr cinfo) {
  Encoder& self = *static_cast<Encoder*>(cinfo->client_data);
  DestinationManager& out = self.output_;
  // With 8000 of the 8192 bytes still free, 192 are delivered.
  const std::size_t written = out.buffer.size() - out.pub.free_in_buffer;
  if (written == 0) return;
  if (self.destination_(out.buffer.data(), static_cast<DWORD>(written), self.context_) != ZERR_OK) {
    ERREXIT(cinfo, JERR_FILE_WRITE);
  }
}

}  // namespace imglib::jpeg
