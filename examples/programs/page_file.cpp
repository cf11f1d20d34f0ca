#include "page_file.h"

#include <unistd.h>

#include <cstdio>

bool WritePageFile(const std::string& path, const std::function<bool(const std::string& temporary)>& write) {
  const std::string temporary = path + ".new-" + std::to_string(::getpid());
  if (write(temporary) && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  std::remove(temporary.c_str());
  return false;
}
