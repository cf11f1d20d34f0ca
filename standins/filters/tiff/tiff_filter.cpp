// ZTIFF32.FLT: single-page TIFF files, bitonal, gray and colour, on libtiff.
// A page is read as its coded strips exactly as stored (G3 1D and 2D,
// modified Huffman, G4, JPEG with its tables put in front) or, after a set
// of 143 to ZGCOMPRAW while open, as decoded lines. PackBits and LZW pages,
// which the image library does not decode, open as decoded lines and give
// their strips after a set of 143 to their code; pages of other
// compressions come as decoded lines only. A page is written from
// coded strips in the descriptor's compression or from raw lines, which
// are stored uncompressed. With its own attributes (tiff_page.h) it serves
// the document filter as the page filter of multi-page files.

#include <memory>
#include <optional>

#include "filter_kit.h"
#include "filterhub.h"
#include "tiff_page.h"
#include "tiff_reader.h"
#include "tiff_writer.h"

namespace zflt::tiff {
namespace {

constexpr FilterInfo kInfo = {ZTIFF_FILTER_ID, 0x0100, "TIF", STGCAPS_DISK,
                              ZGCOMPRAW | ZGCOMPG31D | ZGCOMPG32D | ZGCOMPTIFF2 | ZGCOMPG4 | ZGCOMPPACKBITS | ZGCOMPLZW |
                                  ZGCOMPJPEG};

class TiffFilter final : public ImageFilter {
 public:
  std::unique_ptr<TiffFilter> closed_copy() const {
    auto copy = std::make_unique<TiffFilter>();
    copy->name = name;
    copy->directory_ = directory_;
    copy->append_ = append_;
    copy->discard_ = discard_;
    copy->last_directory_ = last_directory_;
    return copy;
  }

  void init(void* data) override { header_set(data, IMGATTR_FORMATFLAGS, kFlagCodedOrder); }

  ZERR open(void* data) override {
    if (name.empty()) return kBadName;
    auto reader = std::make_unique<TiffReader>();
    if (ZERR status = reader->open(name, directory_); status != 0) return status;
    reader_ = std::move(reader);
    describe(data);
    return 0;
  }

  ZERR close(void*) override {
    reader_.reset();
    if (writer_ == nullptr) return 0;
    const ZERR status = writer_->finish(discard_);
    writer_.reset();
    return status;
  }

  ZERR create(void*) override {
    auto writer = std::make_unique<TiffWriter>();
    if (ZERR status = writer->create(name, append_, last_directory_, file_); status != 0) return status;
    writer_ = std::move(writer);
    return 0;
  }

  DWORD retrieve(void*, uint8_t* buffer, DWORD count, ZERR* status) override {
    if (reader_ == nullptr) {
      *status = ZERR_NOT_OPEN;
      return 0;
    }
    return reader_->retrieve(buffer, count, status);
  }

  DWORD store(void* data, const uint8_t* buffer, DWORD count, ZERR* status) override {
    if (writer_ == nullptr) {
      *status = ZERR_NOT_OPEN;
      return 0;
    }
    return writer_->store(data, buffer, count, status);
  }

  DWORD seek(void*, DWORD pitch, DWORD position, ZERR* status) override {
    if (reader_ != nullptr) return reader_->seek(pitch, position, status);
    if (writer_ != nullptr) return writer_->seek(pitch, position, status);
    *status = ZERR_NOT_OPEN;
    return 0;
  }

  std::optional<Reply> get(void*, DWORD id, LPARAM, ZERR) override {
    switch (id) {
      case ZTIFF_ATTR_DIRECTORY:
        return Reply{directory_, 0};
      case ZTIFF_ATTR_APPEND:
        return Reply{append_ ? 1u : 0u, 0};
      case ZTIFF_ATTR_DISCARD:
        return Reply{discard_ ? 1u : 0u, 0};
      case ZTIFF_ATTR_LAST_DIRECTORY:
        return Reply{last_directory_, 0};
      case ZTIFF_ATTR_FILE:
        return Reply{file_, 0};
      default:
        return std::nullopt;
    }
  }

  std::optional<Reply> set(void* data, DWORD id, LPARAM value) override {
    const auto v = static_cast<DWORD>(value);
    Reply reply;
    switch (id) {
      case ZTIFF_ATTR_DIRECTORY:
        reply.value = directory_;
        directory_ = v;
        return reply;
      case ZTIFF_ATTR_APPEND:
        reply.value = append_;
        append_ = v != 0;
        return reply;
      case ZTIFF_ATTR_DISCARD:
        reply.value = discard_;
        discard_ = v != 0;
        return reply;
      case ZTIFF_ATTR_LAST_DIRECTORY:
        reply.value = last_directory_;
        last_directory_ = v;
        return reply;
      case ZTIFF_ATTR_FILE:
        reply.value = file_;
        file_ = v;
        return reply;
      case IMGATTR_COMPFORMAT:
        if (reader_ == nullptr) return std::nullopt;
        // An open page is read as its coded strips or as raw lines.
        reply.value = header_get(data, IMGATTR_COMPFORMAT);
        if (v == ZGCOMPRAW) {
          reply.status = reader_->deliver_coded(false);
        } else if (v == reader_->layout().code && v != 0) {
          reply.status = reader_->deliver_coded(true);
        } else {
          reply.status = ZERR_BAD_PARAM;
        }
        if (reply.status == 0) describe(data);
        return reply;
      default:
        return std::nullopt;
    }
  }

 private:
  // The attributes of the page as it is delivered.
  void describe(void* data) const {
    const PageLayout& page = reader_->layout();
    header_set(data, IMGATTR_WIDTH, page.width);
    header_set(data, IMGATTR_HEIGHT, page.height);
    header_set(data, IMGATTR_STRIPLINES, reader_->strip_lines());
    header_set(data, IMGATTR_PITCH, reader_->pitch());
    header_set(data, IMGATTR_XRES, page.x_dpi);
    header_set(data, IMGATTR_YRES, page.y_dpi);
    header_set(data, IMGATTR_SAMPLESPERPIXEL, page.samples);
    header_set(data, IMGATTR_BITSPERSAMPLE, page.bits);
    header_set(data, IMGATTR_COMPFORMAT, reader_->coded() ? page.code : ZGCOMPRAW);
    header_set(data, IMGATTR_FORMATFLAGS, reader_->format_flags());
    header_set(data, IMGATTR_PALETTECOUNT, page.colours);
    if (page.colours > 0) {
      std::array<uint8_t, 1024> palette = page.palette;
      DefStorageProc(data, STGMSG_SETATTR, IMGATTR_PALETTE, reinterpret_cast<LPARAM>(palette.data()), nullptr);
    }
  }

  DWORD directory_ = 0;
  bool append_ = false;
  bool discard_ = false;
  DWORD last_directory_ = 0;
  HANDLE file_ = 0;
  std::unique_ptr<TiffReader> reader_;
  std::unique_ptr<TiffWriter> writer_;
};

}  // namespace
}  // namespace zflt::tiff

ZEXPORT DWORD WINAPI StorageProc(LPVOID data, UINT message, WPARAM wParam, LPARAM lParam, ZERR* status) {
  return zflt::storage_proc<zflt::tiff::TiffFilter>(zflt::tiff::kInfo, data, message, wParam, lParam, status);
}
