// The firmware description file: the first "*.ini" of [Defaults] Directory,
// one section "Scanner <n>" per model with its Model and the files of its
// firmware (Bootcode, Firmware, ASIC1 to ASIC3), relative to that folder.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "instance.h"
#include "zcl/profile.h"

namespace flashload {
namespace {

constexpr const char* kKindKeys[kFileKinds] = {"Bootcode", "Firmware", "ASIC1", "ASIC2", "ASIC3"};

// A value of ";" stands for an empty one, so that every key can be given.
ZERR read_value(const std::string& file, const char* section, const char* key, char (&value)[kPathChars]) {
  const ZERR status = ZCLGetProfileString(section, key, "", value, sizeof value, file.c_str());
  if (status == ZERR_OK && std::strcmp(value, ";") == 0) value[0] = '\0';
  return status;
}

char* copy_of(const std::string& text) {
  auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy != nullptr) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// The file's path: the folder, a backslash, the name; a path that would not
// fit keeps the folder alone.
std::string joined(const std::string& folder, const char* name) {
  std::string path = folder + "\\" + name;
  return path.size() <= kPathChars - 1 ? path : folder;
}

// The first file the search of "*.ini" in the folder gives, or nothing.
bool first_ini(const std::string& folder, std::string* name) {
  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA((folder + "\\*.ini").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  *name = found.cFileName;
  FindClose(search);
  return true;
}

// Description n's file paths, in order, up to the first empty one.
ZERR read_paths(FlashLoadInstance& self, const std::string& file, const std::string& folder, const char* section,
                int n, bool* ended) {
  for (int kind = 0; kind < kFileKinds; ++kind) {
    char value[kPathChars] = {};
    if (ZERR status = read_value(file, section, kKindKeys[kind], value)) return status;
    if (value[0] == '\0') {
      *ended = true;
      return ZERR_OK;
    }
    self.paths[kind][n] = copy_of(joined(folder, value));
    if (self.paths[kind][n] == nullptr) return ZERR_BAD_POINTER;
  }
  return ZERR_OK;
}

}  // namespace

ZERR read_descriptions(FlashLoadInstance& self) {
  char directory[kPathChars] = {};
  if (ZERR status = ZCLGetProfileString("Defaults", "Directory", "", directory, sizeof directory, "Zivra200.ini"))
    return status;
  std::string name;
  if (!first_ini(directory, &name)) return ZERR_GENERAL;
  const std::string file = std::string(directory) + "\\" + name;
  for (int n = 1; n < kMostDescriptions; ++n) {
    char section[32];
    std::snprintf(section, sizeof section, "Scanner %d", n);
    char model[kPathChars] = {};
    if (ZERR status = read_value(file, section, "Model", model)) return status;
    if (model[0] == '\0') return ZERR_OK;
    self.dwScannerCount = static_cast<DWORD>(n);
    self.models[n] = copy_of(model);
    if (self.models[n] == nullptr) return ZERR_BAD_POINTER;
    bool ended = false;
    if (ZERR status = read_paths(self, file, directory, section, n, &ended)) return status;
    if (ended) return ZERR_OK;
  }
  return ZERR_OK;
}

void free_descriptions(FlashLoadInstance& self) {
  for (int n = 0; n < kMostDescriptions; ++n) {
    std::free(self.models[n]);
    self.models[n] = nullptr;
    for (auto& kind : self.paths) {
      std::free(kind[n]);
      kind[n] = nullptr;
    }
  }
}

}  // namespace flashload
