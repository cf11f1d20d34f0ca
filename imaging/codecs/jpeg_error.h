#pragma once
// libjpeg's standard error manager, extended with a jump buffer: a libjpeg
// failure jumps back to the member function of the coder that called into
// libjpeg, which then reports -144 "Compressor failed".
//
// Every function that sets the jump point must keep nothing with a
// non-trivial destructor alive across it, because the jump skips destructors.

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace imglib::jpeg {

struct ErrorManager {
  jpeg_error_mgr pub;  // first, so libjpeg's pointer to it is a pointer to us
  std::jmp_buf jump;
};

// Fills in `manager` for a compression or decompression object and returns
// the pointer to store in its `err` field before the object is created.
jpeg_error_mgr* install_error_manager(ErrorManager& manager);

}  // namespace imglib::jpeg
