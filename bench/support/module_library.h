#pragma once
// The image library opened once for benchmarks of process modules, in a
// temporary root whose "Zivra200.ini" finds the storage filters (the
// in-memory one) beside the program.

#include <fstream>

#include "imglib.h"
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

}  // namespace zbench
