#include "codecs/jpeg_decoder.h"

#include <algorithm>
#include <cstring>

#include <jerror.h>

namespace imglib::jpeg {

Decoder::Decoder(IPLDATASRCPROC source, LPVOID context, const DecoderLimits& limits)
    : source_(source), context_(context), limits_(limits) {}

Decoder::~Decoder() { destroy(); }

void Decoder::destroy() {
  if (created_) {
    jpeg_destroy_decompress(&cinfo_);  // frees the pools and the row buffer with them
    created_ = false;
  }
  row_buffer_ = nullptr;
  row_bytes_ = 0;
}

ZERR Decoder::start() {
  if (setjmp(errors_.jump) != 0) {
    destroy();
    return ZERR_COMPRESSOR;
  }
  cinfo_.err = install_error_manager(errors_);
  cinfo_.client_data = this;
  // Before the create call: a failure inside it leaves pools to free.
  created_ = true;
  jpeg_create_decompress(&cinfo_);
  cinfo_.mem->max_memory_to_use = limits_.max_memory;

  input_.pub.init_source = init_source;
  input_.pub.fill_input_buffer = fill_input_buffer;
  input_.pub.skip_input_data = skip_input_data;
  input_.pub.resync_to_restart = jpeg_resync_to_restart;
  input_.pub.term_source = term_source;
  input_.pub.next_input_byte = nullptr;
  input_.pub.bytes_in_buffer = 0;
  input_.fake_eoi = false;
  cinfo_.src = &input_.pub;
  progress_.progress_monitor = check_progress;
  cinfo_.progress = &progress_;

  if (jpeg_read_header(&cinfo_, TRUE) != JPEG_HEADER_OK) {
    destroy();
    return kStatusCorruptHeader;
  }
  cinfo_.dct_method = JDCT_IFAST;
  jpeg_calc_output_dimensions(&cinfo_);
  row_bytes_ = std::size_t{cinfo_.output_width} * static_cast<std::size_t>(cinfo_.output_components);
  if (row_bytes_ == 0 || row_bytes_ > limits_.max_row_bytes) {
    destroy();
    return kStatusCorruptHeader;
  }
  jpeg_start_decompress(&cinfo_);
  row_buffer_ = (*cinfo_.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo_), JPOOL_IMAGE,
                                            static_cast<JDIMENSION>(row_bytes_), 1);
  state_ = State::decoding;
  return ZERR_OK;
}

ZERR Decoder::next_stream() {
  if (setjmp(errors_.jump) != 0) {
    state_ = State::ended;
    return ZERR_BAD_DATA;
  }
  const JDIMENSION width = cinfo_.output_width;
  const int components = cinfo_.output_components;
  jpeg_finish_decompress(&cinfo_);  // up to this stream's end marker; frees the row buffer
  row_buffer_ = nullptr;
  if (input_.ended && input_.pub.bytes_in_buffer == 0) {
    state_ = State::ended;
    return ZERR_BAD_DATA;
  }
  if (jpeg_read_header(&cinfo_, TRUE) != JPEG_HEADER_OK) {
    state_ = State::ended;
    return ZERR_BAD_DATA;
  }
  cinfo_.dct_method = JDCT_IFAST;
  jpeg_calc_output_dimensions(&cinfo_);
  // The streams of one page are strips of one image.
  if (cinfo_.output_width != width || cinfo_.output_components != components) {
    state_ = State::ended;
    return ZERR_BAD_DATA;
  }
  jpeg_start_decompress(&cinfo_);
  row_buffer_ = (*cinfo_.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo_), JPOOL_IMAGE,
                                            static_cast<JDIMENSION>(row_bytes_), 1);
  return ZERR_OK;
}

ZERR Decoder::read_row(JSAMPROW row) {
  if (setjmp(errors_.jump) != 0) {
    // libjpeg's state is undefined after a failure inside a scan.
    state_ = State::failed;
    return ZERR_COMPRESSOR;
  }
  if (jpeg_read_scanlines(&cinfo_, &row, 1) != 1) {
    state_ = State::ended;
    return ZERR_BAD_DATA;
  }
  return ZERR_OK;
}

ZERR Decoder::read_line(std::span<BYTE> line, DWORD expected_height, DWORD* length, DWORD* flags) {
  *length = 0;
  *flags = 0;
  if (state_ == State::failed) return ZERR_COMPRESSOR;
  if (state_ == State::ended) return ZERR_BAD_DATA;
  if (state_ == State::idle) {
    if (const ZERR status = start(); status != ZERR_OK) return status;
  }

  // A page may hold several complete streams one after another (a strip
  // each); lines wanted past the last of them are missing data.
  if (cinfo_.output_scanline >= cinfo_.output_height) {
    if (const ZERR status = next_stream(); status != ZERR_OK) return status;
  }
  std::size_t copied = 0;
  {
    // A line that holds the whole row takes it directly, sparing a copy.
    const bool direct = line.size() >= row_bytes_;
    if (const ZERR status = read_row(direct ? line.data() : row_buffer_[0]); status != ZERR_OK) return status;
    copied = std::min(line.size(), row_bytes_);
    if (!direct && copied > 0) std::memcpy(line.data(), row_buffer_[0], copied);
  }
  // Past the row the line is blank rather than whatever the caller's buffer
  // held.
  if (line.size() > copied) std::memset(line.data() + copied, 0, line.size() - copied);

  ++lines_;
  *length = static_cast<DWORD>(line.size());
  *flags = lines_ < expected_height ? (kFlagLine | kFlagMore) : (kFlagLine | kFlagLast);
  return ZERR_OK;
}

void Decoder::init_source(j_decompress_ptr cinfo) {
  static_cast<Decoder*>(cinfo->client_data)->input_.start_of_file = true;
}

boolean Decoder::fill_input_buffer(j_decompress_ptr cinfo) {
  Decoder& self = *static_cast<Decoder*>(cinfo->client_data);
  SourceManager& in = self.input_;
  DWORD delivered = 0;
  // A source that said the data ended is not asked again.
  if (!in.ended) {
    const ZERR status =
        self.source_(in.buffer.data(), static_cast<DWORD>(in.buffer.size()), &delivered, self.context_);
    if (status == ZERR_END_OF_FILE || status == ZERR_END_OF_IMAGE) {
      in.ended = true;
    } else if (status != ZERR_OK) {
      ERREXIT(cinfo, JERR_FILE_READ);
    }
    if (delivered > in.buffer.size()) ERREXIT(cinfo, JERR_FILE_READ);
  }
  in.fake_eoi = delivered == 0;
  if (delivered == 0) {
    if (in.start_of_file) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    // Data that ends early: an end marker lets libjpeg finish the image.
    WARNMS(cinfo, JWRN_JPEG_EOF);
    in.buffer[0] = 0xFF;
    in.buffer[1] = JPEG_EOI;
    delivered = 2;
  }
  in.pub.next_input_byte = in.buffer.data();
  in.pub.bytes_in_buffer = delivered;
  in.start_of_file = false;
  return TRUE;
}

void Decoder::skip_input_data(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  SourceManager& in = static_cast<Decoder*>(cinfo->client_data)->input_;
  while (static_cast<unsigned long>(count) > in.pub.bytes_in_buffer) {
    count -= static_cast<long>(in.pub.bytes_in_buffer);
    fill_input_buffer(cinfo);
    // Nothing is left to skip once the data has ended; the end marker stays
    // to be read.
    if (in.fake_eoi) return;
  }
  in.pub.next_input_byte += count;
  in.pub.bytes_in_buffer -= static_cast<std::size_t>(count);
}

void Decoder::term_source(j_decompress_ptr) {}

void Decoder::check_progress(j_common_ptr cinfo) {
  const Decoder& self = *static_cast<const Decoder*>(cinfo->client_data);
  // Every scan of a multi-scan image walks the whole coefficient buffer, so
  // a stream of endless tiny scans would keep us busy for ever.
  if (self.cinfo_.input_scan_number > self.limits_.max_scans) {
    ERREXIT1(cinfo, JERR_BAD_SCAN_SCRIPT, self.cinfo_.input_scan_number);
  }
}

}  // namespace imglib::jpeg
