// Printed pages as PWG raster, for queues that take raster and no PDF:
// each page the whole sheet at the printer's resolution, white around the
// printable raster; 1-bit pages as black_1, colour pages as srgb_8.

#include <cups/raster.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "cups_session.h"
#include "writers.h"

namespace zwin::spool::cups {
namespace {

class PwgWriter final : public DocumentWriter {
 public:
  PwgWriter(int fd, cups_raster_t* raster) : fd_(fd), raster_(raster) {}
  ~PwgWriter() override {
    if (raster_ != nullptr) cupsRasterClose(raster_);
    if (fd_ >= 0) ::close(fd_);
  }

  bool write_page(const ZwinCupsPage& page) override {
    if (page.dpi_x <= 0 || page.dpi_y <= 0) return false;
    // The sheet's size in hundredths of a millimetre.
    const int width = static_cast<int>(static_cast<long long>(page.paper_width) * 2540 / page.dpi_x);
    const int length = static_cast<int>(static_cast<long long>(page.paper_height) * 2540 / page.dpi_y);
    const pwg_media_t* media = pwgMediaForSize(width, length);
    cups_page_header2_t header;
    if (media == nullptr || !cupsRasterInitPWGHeader(&header, const_cast<pwg_media_t*>(media),
                                                     page.bits == 1 ? "black_1" : "srgb_8", page.dpi_x,
                                                     page.dpi_y, "one-sided", nullptr)) {
      return false;
    }
    header.cupsWidth = static_cast<unsigned>(page.paper_width);
    header.cupsHeight = static_cast<unsigned>(page.paper_height);
    header.cupsBytesPerLine = page.bits == 1 ? (header.cupsWidth + 7) / 8 : header.cupsWidth * 3;
    if (!cupsRasterWriteHeader2(raster_, &header)) return false;
    std::vector<unsigned char> line(header.cupsBytesPerLine);
    for (int y = 0; y < page.paper_height; ++y) {
      place_row(page, y - page.offset_y, line);
      if (cupsRasterWritePixels(raster_, line.data(), header.cupsBytesPerLine) != header.cupsBytesPerLine) return false;
    }
    return true;
  }

  bool finish() override {
    cupsRasterClose(raster_);
    raster_ = nullptr;
    const bool ok = ::fsync(fd_) == 0 && ::close(fd_) == 0;
    fd_ = -1;
    return ok;
  }

 private:
  // The sheet's line: white (0 for black_1, 255 for sRGB) with the page's
  // row `row` at the offset, clipped to the sheet.
  static void place_row(const ZwinCupsPage& page, int row, std::vector<unsigned char>& line) {
    std::fill(line.begin(), line.end(), page.bits == 1 ? 0 : 255);
    if (row < 0 || row >= page.height) return;
    const unsigned char* in = page.rows + row * page.stride;
    const int across = std::min(page.width, page.paper_width - page.offset_x);
    for (int x = 0; x < across; ++x) {
      const int to = page.offset_x + x;
      if (page.bits == 1) {
        if ((in[x >> 3] >> (7 - (x & 7))) & 1) line[to >> 3] |= static_cast<unsigned char>(0x80 >> (to & 7));
      } else {
        std::memcpy(&line[static_cast<size_t>(to) * 3], in + x * 3, 3);
      }
    }
  }

  int fd_;
  cups_raster_t* raster_;
};

}  // namespace

DocumentWriter* open_pwg(const char* path, char* message, int message_size) {
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    put_message(message, message_size, std::strerror(errno));
    return nullptr;
  }
  cups_raster_t* raster = cupsRasterOpen(fd, CUPS_RASTER_WRITE_PWG);
  if (raster == nullptr) {
    put_message(message, message_size, cupsRasterErrorString());
    ::close(fd);
    return nullptr;
  }
  return new PwgWriter(fd, raster);
}

}  // namespace zwin::spool::cups
