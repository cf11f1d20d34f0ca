#pragma once
// libpng, loaded with the first PNG file a program writes (a picture of a
// window, a printed page), so that a program that writes none does not map
// it at start-up. Shared by the pictures and the spooler's page files.

#include <png.h>

#include <csetjmp>

#include "win/ui/types.h"

namespace zwin::ui {

// The libpng entry points the PNG writers call.
struct PngCalls {
  decltype(&png_create_write_struct) create_write_struct;
  decltype(&png_create_info_struct) create_info_struct;
  decltype(&png_destroy_write_struct) destroy_write_struct;
  decltype(&png_set_longjmp_fn) set_longjmp_fn;
  decltype(&png_init_io) init_io;
  decltype(&png_set_IHDR) set_IHDR;
  decltype(&png_write_info) write_info;
  decltype(&png_write_row) write_row;
  decltype(&png_write_end) write_end;

  // What png_jmpbuf() gives: the buffer libpng jumps to on a failure.
  std::jmp_buf& jump_buffer(png_structp png) const {
    return *set_longjmp_fn(png, std::longjmp, sizeof(std::jmp_buf));
  }
};

// The library's entry points, loaded on the first call and kept for the
// process's life; null when it cannot be loaded (no PNG file can be written).
WINUSERAPI const PngCalls* png_calls();

}  // namespace zwin::ui
