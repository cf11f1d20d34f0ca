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

// An export of libpng, the library loaded at the first call; null when
// either cannot be had. The library stays for the process.
inline void* symbol(const char* name) {
  static void* const library = ::dlopen("libpng16.so.16", RTLD_NOW | RTLD_LOCAL);
  return library != nullptr ? ::dlsym(library, name) : nullptr;
}

// The file signature, checked here so that other pages never load libpng.
inline bool has_signature(const uint8_t* bytes, size_t size) {
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return size >= sizeof kSignature && std::equal(kSignature, kSignature + sizeof kSignature, bytes);
}

// Defines `name` here: a call of libpng's export of that name, typed as
// png.h declares ::name, looked up once.
#define ACBBOARD_PNG_CALL(name)                                                \
  inline decltype(&::name) name##_bound() {                                    \
    static const auto fn = reinterpret_cast<decltype(&::name)>(symbol(#name)); \
    return fn;                                                                 \
  }                                                                            \
  template <class... Args>                                                     \
  inline auto name(Args&&... args) {                                           \
    return ::zv::call_late(name##_bound(), std::forward<Args>(args)...);       \
  }

ACBBOARD_PNG_CALL(png_create_info_struct)
ACBBOARD_PNG_CALL(png_create_read_struct)
ACBBOARD_PNG_CALL(png_destroy_read_struct)
ACBBOARD_PNG_CALL(png_error)
ACBBOARD_PNG_CALL(png_get_bit_depth)
ACBBOARD_PNG_CALL(png_get_channels)
ACBBOARD_PNG_CALL(png_get_image_height)
ACBBOARD_PNG_CALL(png_get_image_width)
ACBBOARD_PNG_CALL(png_get_io_ptr)
ACBBOARD_PNG_CALL(png_read_image)
ACBBOARD_PNG_CALL(png_read_info)
ACBBOARD_PNG_CALL(png_read_update_info)
ACBBOARD_PNG_CALL(png_set_expand)
ACBBOARD_PNG_CALL(png_set_longjmp_fn)
ACBBOARD_PNG_CALL(png_set_read_fn)
ACBBOARD_PNG_CALL(png_set_scale_16)
ACBBOARD_PNG_CALL(png_set_strip_alpha)
ACBBOARD_PNG_CALL(png_set_user_limits)

#undef ACBBOARD_PNG_CALL

}  // namespace acbboard::png
