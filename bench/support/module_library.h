#pragma once
// The image library opened once for benchmarks of process modules, in a
// temporary root whose "Zivra200.ini" finds the storage filters (the
// in-memory one) beside the program.

#include <fstream>

#include "filterhub.h"
#include "imglib.h"
#include "stgfilter.h"
#include "temp_root.h"
#include "win/path.h"

namespace zbench {

inline void open_module_library() {
  static const bool opened = [] {
    temp_root();
    std::ofstream(zwin::windows_directory_native() + "/Zivra200.ini")
        << "[Defaults]\nFilterPath=" << zwin::module_directory_native() << "\n";
    LONG count = 0;
    return IPLOpen(&count, nullptr) == 0;
  }();
  (void)opened;
}

// An in-memory descriptor holding the image and described by it; deleting
// the descriptor closes the image.
inline ImageDesc memory_descriptor(HIPLIMAGE image) {
  constexpr DWORD kHoldAndDescribe = 175;
  ImageDesc desc = 0;
  IPLStorageCreateDescrip(0, 14, &desc, IPL_STG_BY_ID);
  ZERR s = 0;
  SetImageAttr(desc, kHoldAndDescribe, static_cast<LPARAM>(image), &s);
  return desc;
}

}  // namespace zbench
