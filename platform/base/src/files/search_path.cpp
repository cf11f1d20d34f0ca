// Search orders over folders.

#include "search_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "win/path.h"

namespace zwin {

// Read once: the program's file is the one it started from, wherever a
// later rename takes it (its handle's name is kept the same way).
std::string executable_directory_native() {
  static const std::string folder = [] {
    char buffer[4096];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return std::string(".");
    std::string path(buffer, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
  }();
  return folder;
}

std::vector<std::string> path_folders() {
  std::vector<std::string> folders;
  const char* env = std::getenv("PATH");
  if (env == nullptr) return folders;
  std::string_view list(env);
  // Windows lists use ';' (their entries hold ':' after the drive letter).
  bool windows = list.find(';') != std::string_view::npos || list.find('\\') != std::string_view::npos;
  char separator = windows ? ';' : ':';
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(separator, start);
    if (end == std::string_view::npos) end = list.size();
    if (end > start) folders.emplace_back(list.substr(start, end - start));
    start = end + 1;
  }
  return folders;
}

bool is_regular_file(const std::string& native) {
  struct stat st;
  return ::stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string find_in_folders(const std::string& name, const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    std::string candidate = native_path((folder + "/" + name).c_str());
    if (is_regular_file(candidate)) return candidate;
  }
  return {};
}

}  // namespace zwin
