#include "page_file.h"

#include "win/file_replacement.h"

bool WritePageFile(const std::string& path, const std::function<bool(const std::string& temporary)>& write) {
  zwin::FileReplacement replacement(path.c_str());
  return replacement.ok() && write(replacement.temporary()) && replacement.Commit();
}
