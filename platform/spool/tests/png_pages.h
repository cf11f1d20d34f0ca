#pragma once
// Reading back the pages the spooler wrote: a PNG file as 24-bit colours.

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "win/ui/picture.h"

namespace spooltest {

// The PNG file as a picture (any bit depth and colour type); false when it
// cannot be read.
inline bool read_png(const std::string& path, zwin::ui::Picture* picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_BGR;
  picture->width = static_cast<int>(image.width);
  picture->height = static_cast<int>(image.height);
  picture->bgr.assign(PNG_IMAGE_SIZE(image), 0);
  const bool ok = png_image_finish_read(&image, nullptr, picture->bgr.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

}  // namespace spooltest
