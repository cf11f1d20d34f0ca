/*
 * Turns the paths tests give into native ones and uses the standard library on them; files are
 * read and written in binary, so bytes pass unchanged.
 */
#include "test_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "win/path.h"

namespace ztest {

std::string native(const std::string& windows_path) { return zwin::native_path(windows_path.c_str()); }

void write_file(const std::string& path, const std::string& bytes) {
  std::filesystem::path p = native(path);
  // The stream creates the file but no folders, so they must exist before it opens.
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const std::string& path) {
  std::ifstream in(native(path), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool file_exists(const std::string& path) { return std::filesystem::exists(native(path)); }

std::string output_dir() {
  const char* env = std::getenv("ZV_OUTPUT_DIR");
  return env ? env : zwin::module_directory_native();
}

}  // namespace ztest
