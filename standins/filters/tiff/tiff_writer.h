#pragma once
// Writing one page of a TIFF file, as raw lines (stored uncompressed) or as
// coded strips handed over as they are (a bitonal page of one strip written
// as its bytes come, others when the page ends).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tiff_file.h"
#include "win/types.h"
#include "zerr.h"

namespace zflt::tiff {

class TiffWriter {
 public:
  // A new file (-8 when one exists) or, with `append`, a new page after the
  // last one of an existing file (-135 when it is missing, -3 when it may
  // not be written, -14 when it is no TIFF file). `last_directory`, when
  // not 0, is where the file's last directory lies as the caller knows it.
  // An append with a `file` handle (not 0) writes through it, the caller
  // keeping it open, instead of opening the file by name.
  ZERR create(const std::string& name, bool append, uint32_t last_directory = 0, HANDLE file = 0);

  // Takes bytes of the page; its layout comes from the descriptor at the
  // first call. End flag in: 2 ends a coded strip, 1 the page. Status out: 1
  // when more bytes came than the page holds (the rest is not taken); -24,
  // -147, -148 or -32395 for a layout the filter cannot write.
  DWORD store(void* data, const uint8_t* buffer, DWORD count, ZERR* status);

  // Only the position already reached can be sought.
  DWORD seek(DWORD pitch, DWORD position, ZERR* status) const;

  // Ends the page. It is kept when all its lines, or any coded bytes, came.
  // It is dropped (a new file is deleted, an added page never joins its
  // file) with `discard` or when nothing came, and with -13 when only some
  // of its lines came or writing fails, -24 when coded strips do not match
  // the lines per strip.
  ZERR finish(bool discard);

 private:
  struct Layout {
    DWORD code = 0;
    DWORD flags = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t rows_per_strip = 0;
    uint16_t bits = 0;
    uint16_t samples = 0;
    uint32_t pitch = 0;      // bytes per line handed in (raw)
    uint32_t row_bytes = 0;  // bytes per line stored
    uint32_t x_dpi = 0;
    uint32_t y_dpi = 0;
    uint32_t colours = 0;
    std::array<uint8_t, 1024> palette{};
  };
  ZERR take_layout(void* data);
  bool write_tags(uint16_t compression, uint32_t rows_per_strip);
  void complete_line();
  bool streams() const;
  ZERR stream(const uint8_t* buffer, DWORD count);
  ZERR finish_streamed();
  ZERR write_coded();
  ZERR drop(ZERR status);
  void give_back_buffer();

  std::unique_ptr<TiffFile> tiff_;
  std::string name_;
  bool append_ = false;
  bool started_ = false;
  bool ended_ = false;
  Layout layout_;
  // Raw lines.
  std::vector<uint8_t> line_;
  uint32_t line_fill_ = 0;
  uint32_t lines_ = 0;
  // Coded strips.
  std::vector<uint8_t> coded_;     // every coded byte of the page
  std::vector<size_t> strip_ends_;  // where each strip but the last ended
  uint64_t coded_bytes_ = 0;        // taken so far, held or streamed
  // A page streamed to the file (see streams()).
  uint64_t streamed_ = 0;
  bool strip_ended_ = false;  // the strip's end came
  bool extra_strip_ = false;  // and bytes after it

};

}  // namespace zflt::tiff
