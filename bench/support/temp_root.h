#pragma once
// A temporary ZIVRA_ROOT for a benchmark run, so that no run reads or writes
// anyone's settings; removed when the program ends.

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace zbench {

// Makes the root and points ZIVRA_ROOT at it on the first call; its path.
inline const std::string& temp_root() {
  static const std::string root = [] {
    char pattern[] = "/tmp/zivra-bench-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (made == nullptr) std::abort();
    ::setenv("ZIVRA_ROOT", made, 1);
    return std::string(made);
  }();
  static const bool removed_at_exit = std::atexit([] { std::filesystem::remove_all(root); }) == 0;
  (void)removed_at_exit;
  return root;
}

}  // namespace zbench
