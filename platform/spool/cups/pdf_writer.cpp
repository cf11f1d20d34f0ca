// Printed pages as a PDF: each page at its paper's size, the printable
// raster placed at its offset at the printer's resolution; a 1-bit page
// goes in as a 1-bit stencil painted black, a colour page as an RGB image.
// Pixels are never smoothed: what the page held is what the PDF holds.

#include <cairo-pdf.h>
#include <cairo.h>

#include <bit>
#include <cstdint>
#include <cstring>

#include "cups_session.h"
#include "writers.h"

namespace zwin::spool::cups {
namespace {

// A 1-bit row (first pixel in the top bit) as cairo's A1 row, whose bit
// order within each 32-bit word follows the machine's byte order.
void a1_row(const unsigned char* in, int width, uint32_t* out) {
  std::memset(out, 0, static_cast<size_t>((width + 31) / 32) * 4);
  for (int x = 0; x < width; ++x) {
    if ((in[x >> 3] >> (7 - (x & 7))) & 1) {
      const int bit = std::endian::native == std::endian::little ? (x & 31) : 31 - (x & 31);
      out[x >> 5] |= uint32_t{1} << bit;
    }
  }
}

cairo_surface_t* page_image(const ZwinCupsPage& page) {
  const bool mask = page.bits == 1;
  cairo_surface_t* image = cairo_image_surface_create(mask ? CAIRO_FORMAT_A1 : CAIRO_FORMAT_RGB24, page.width,
                                                      page.height);
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) return image;
  cairo_surface_flush(image);
  unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  for (int y = 0; y < page.height; ++y) {
    const unsigned char* in = page.rows + y * page.stride;
    auto* out = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    if (mask) {
      a1_row(in, page.width, out);
    } else {
      for (int x = 0; x < page.width; ++x, in += 3) out[x] = uint32_t{in[0]} << 16 | uint32_t{in[1]} << 8 | in[2];
    }
  }
  cairo_surface_mark_dirty(image);
  return image;
}

class PdfWriter final : public DocumentWriter {
 public:
  explicit PdfWriter(cairo_surface_t* surface) : surface_(surface) {}
  ~PdfWriter() override { cairo_surface_destroy(surface_); }

  bool write_page(const ZwinCupsPage& page) override {
    if (page.dpi_x <= 0 || page.dpi_y <= 0) return false;
    cairo_pdf_surface_set_size(surface_, page.paper_width * 72.0 / page.dpi_x, page.paper_height * 72.0 / page.dpi_y);
    cairo_surface_t* image = page_image(page);
    cairo_t* cr = cairo_create(surface_);
    cairo_scale(cr, 72.0 / page.dpi_x, 72.0 / page.dpi_y);
    if (page.bits == 1) {
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_mask_surface(cr, image, page.offset_x, page.offset_y);
    } else {
      cairo_set_source_surface(cr, image, page.offset_x, page.offset_y);
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
      cairo_paint(cr);
    }
    cairo_show_page(cr);
    const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS && cairo_surface_status(image) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_destroy(image);
    return ok;
  }

  bool finish() override {
    cairo_surface_finish(surface_);
    return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS;
  }

 private:
  cairo_surface_t* surface_;
};

}  // namespace

DocumentWriter* open_pdf(const char* path, char* message, int message_size) {
  // The first page sets its own size.
  cairo_surface_t* surface = cairo_pdf_surface_create(path, 612, 792);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    put_message(message, message_size, cairo_status_to_string(cairo_surface_status(surface)));
    cairo_surface_destroy(surface);
    return nullptr;
  }
  return new PdfWriter(surface);
}

}  // namespace zwin::spool::cups
