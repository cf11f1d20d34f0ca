#include "acb_cfg_file.h"

#include <windows.h>

#include <cstring>

#include "zcl/files.h"

namespace zrq::acb {
namespace {

std::string file_name() {
  char name[MAX_PATH] = {};
  DWORD n = ZCLGetEnvVar("ACBCFG", name, sizeof name);
  if (n == 0 || n >= sizeof name) return "ACB.CFG";
  return name;
}

}  // namespace

ZERR cfg_file_open(HFILE* file, std::string* path) {
  OFSTRUCT found{};
  *file = ZCLOpenFile(file_name().c_str(), &found, OF_READ);
  if (*file == HFILE_ERROR) return kNoConfigFile;
  // OpenFile cuts the path it found to its field: a full field may be cut,
  // and the rewrite must not land anywhere but on the file it read.
  const size_t length = strnlen(found.szPathName, sizeof found.szPathName);
  if (length >= sizeof found.szPathName - 1) {
    ZCLClose(*file);
    *file = HFILE_ERROR;
    return ZERR_BUFFER_SMALL;
  }
  if (path != nullptr) path->assign(found.szPathName, length);
  return ZERR_OK;
}

ZERR cfg_file_create() {
  // A bare name is made in the Windows folder, where the search finds it
  // again, never in whatever folder the caller happens to stand in.
  std::string name = file_name();
  if (name.find_first_of("\\/:") == std::string::npos) {
    char folder[MAX_PATH] = {};
    const UINT length = GetWindowsDirectoryA(folder, sizeof folder);
    if (length == 0 || length >= sizeof folder) return ZERR_WRITE;
    name = std::string(folder) + "\\" + name;
  }
  OFSTRUCT made{};
  HFILE file = ZCLOpenFile(name.c_str(), &made, OF_CREATE | OF_WRITE);
  if (file == HFILE_ERROR) return ZERR_WRITE;
  ZCLClose(file);
  return ZERR_OK;
}

}  // namespace zrq::acb
