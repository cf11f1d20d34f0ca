/*
 * Fills a table of function pointers with the libpng calls needed to write a PNG, each bound by
 * its exported name, and hands that table to callers through png_calls(), which they test for
 * null.
 */
#include "win/ui/png_link.h"

#include "../library_link.h"

namespace zwin::ui {

const PngCalls* png_calls() {
  return bind_once<PngCalls>("libpng16.so.16", [](LibraryLink& link, PngCalls& c) {
    link.bind(c.create_write_struct, "png_create_write_struct");
    link.bind(c.create_info_struct, "png_create_info_struct");
    link.bind(c.destroy_write_struct, "png_destroy_write_struct");
    link.bind(c.set_longjmp_fn, "png_set_longjmp_fn");
    link.bind(c.init_io, "png_init_io");
    link.bind(c.set_IHDR, "png_set_IHDR");
    link.bind(c.write_info, "png_write_info");
    link.bind(c.write_row, "png_write_row");
    link.bind(c.write_end, "png_write_end");
  });
}

}  // namespace zwin::ui
