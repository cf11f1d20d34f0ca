#pragma once
// Where a test leaves the pictures it takes of windows, for a developer or a
// reviewer to look at: the folder its suite names with ZV_PICTURE_DIR.

#include <string>

namespace ztest {

inline std::string picture_dir() {
#ifdef ZV_PICTURE_DIR
  return ZV_PICTURE_DIR;
#else
  return "/tmp/zivra-pictures";
#endif
}

}  // namespace ztest
