#pragma once
// The libpng calls of the page reader, made through libpng loaded by name
// on the first PNG page: a board whose feeder holds no PNG page (or none at
// all) never maps it. Callers write png::png_read_info(...) where they
// would write png_read_info(...). libpng is a library of the system, not of
// the installation, so it is found by the system's own search (dlopen), not
// LoadLibraryA's; a call whose function cannot be had does nothing and gives
// 0 or null, as zv::call_late does.

#include <dlfcn.h>
#include <png.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "call_late.h"

namespace acbboard::png {

// libpng, loaded at the first call of one of its exports; an export is null
// when either cannot be had. The library stays for the process.
struct Library {
  void* proc(const char* name) const {
    static void* const library = ::dlopen("libpng16.so.16", RTLD_NOW | RTLD_LOCAL);
    return library != nullptr ? ::dlsym(library, name) : nullptr;
  }
};
inline constexpr Library library{};

// The file signature, checked here so that other pages never load libpng.
inline bool has_signature(const uint8_t* bytes, size_t size) {
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return size >= sizeof kSignature && std::equal(kSignature, kSignature + sizeof kSignature, bytes);
}

ZV_LATE_CALL(library, png_create_info_struct)
ZV_LATE_CALL(library, png_create_read_struct)
ZV_LATE_CALL(library, png_destroy_read_struct)
ZV_LATE_CALL(library, png_error)
ZV_LATE_CALL(library, png_get_bit_depth)
ZV_LATE_CALL(library, png_get_channels)
ZV_LATE_CALL(library, png_get_image_height)
ZV_LATE_CALL(library, png_get_image_width)
ZV_LATE_CALL(library, png_get_io_ptr)
ZV_LATE_CALL(library, png_read_image)
ZV_LATE_CALL(library, png_read_info)
ZV_LATE_CALL(library, png_read_update_info)
ZV_LATE_CALL(library, png_set_expand)
ZV_LATE_CALL(library, png_set_longjmp_fn)
ZV_LATE_CALL(library, png_set_read_fn)
ZV_LATE_CALL(library, png_set_scale_16)
ZV_LATE_CALL(library, png_set_strip_alpha)
ZV_LATE_CALL(library, png_set_user_limits)

}  // namespace acbboard::png
