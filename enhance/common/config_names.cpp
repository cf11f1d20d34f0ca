/*
 * Turns profile names into files of the Windows directory and back, and keeps the active name in
 * the current user's registry. A finder holds one search at a time: First opens it, Next moves it
 * on, and both copy the hit into the same buffer, so a returned name lasts only until the next
 * search step. NameToPath builds on NameToFile, which checks the name first. The registry
 * functions are independent of the finder and close the key before they return.
 */
#include "config_names.h"

#include <strings.h>

#include <cstring>

#include "win/file.h"
#include "win/registry.h"
#include "win/system.h"

bool valid_profile_name(const char* name) {
  if (name == nullptr || name[0] == '\0') return false;
  if (std::strstr(name, "..") != nullptr) return false;
  for (const char* p = name; *p != '\0'; ++p) {
    // Unsigned, because where char is signed a byte from 0x80 up would be negative and fail the
    // test against 0x20.
    const auto c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
  }
  return true;
}

void ZConfigNameFinder::End() {
  if (search_ != INVALID_HANDLE_VALUE) FindClose(search_);
  search_ = INVALID_HANDLE_VALUE;
}

// The found file's name without the extension; names that only end so in
// another case are found too, and given in their own spelling.
const char* ZConfigNameFinder::take() {
  const size_t ext = std::strlen(extension_);
  const size_t n = std::strlen(data_.cFileName);
  // "Office.CPS" with ".cps" keeps 10 - 4 = 6 characters, "Office"; a file called just ".cps"
  // gives an empty name.
  size_t keep = n > ext ? n - ext : 0;
  if (keep >= kNameSize) keep = kNameSize - 1;
  std::memcpy(name_, data_.cFileName, keep);
  name_[keep] = '\0';
  return name_;
}

const char* ZConfigNameFinder::First() {
  End();
  char folder[MAX_PATH] = "";
  const UINT length = GetWindowsDirectoryA(folder, sizeof folder);
  // For a buffer that is too small the call returns the size needed, so a length not below the
  // buffer's size is a failure too.
  if (length == 0 || length >= sizeof folder) return nullptr;
  const std::string pattern = std::string(folder) + "\\*" + extension_;
  search_ = FindFirstFileA(pattern.c_str(), &data_);
  if (search_ == INVALID_HANDLE_VALUE) return nullptr;
  return take();
}

const char* ZConfigNameFinder::Next() {
  if (search_ == INVALID_HANDLE_VALUE) return nullptr;
  if (!FindNextFileA(search_, &data_)) {
    End();
    return nullptr;
  }
  return take();
}

ZERR ZConfigNameFinder::NameToFile(const char* name, char* buffer, LONG size) const {
  if (buffer == nullptr) return ZERR_BAD_POINTER;
  if (!valid_profile_name(name)) return ZERR_BAD_PARAM;
  const LONG ext = static_cast<LONG>(std::strlen(extension_));
  // The 1 is for the terminator: with size 260 and ".cps", 255 characters of the name fit.
  const LONG room = size - ext - 1;
  if (room <= 0) return ZERR_BUFFER_SMALL;
  const size_t keep = ::strnlen(name, static_cast<size_t>(room));
  std::memcpy(buffer, name, keep);
  std::memcpy(buffer + keep, extension_, static_cast<size_t>(ext) + 1);
  return ZERR_OK;
}

ZERR ZConfigNameFinder::NameToPath(const char* name, char* buffer, LONG size) const {
  char file[MAX_PATH] = "";
  if (ZERR status = NameToFile(name, file, sizeof file)) return status;
  char folder[MAX_PATH] = "";
  const UINT length = GetWindowsDirectoryA(folder, sizeof folder);
  if (length == 0 || length >= sizeof folder) return ZERR_GENERAL;
  const std::string path = std::string(folder) + "\\" + file;
  // A path is refused when it does not fit, never cut, since a cut path would name another file.
  if (size <= 0 || path.size() + 1 > static_cast<size_t>(size)) return ZERR_BUFFER_SMALL;
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return ZERR_OK;
}

bool ZConfigNameFinder::Exists(const char* name) {
  bool found = false;
  // Uses the finder's own search, so a listing in progress with First and Next is lost.
  for (const char* n = First(); n != nullptr && !found; n = Next()) found = ::strcasecmp(n, name) == 0;
  End();
  return found;
}

namespace {

// The settings key, opened or made with full access.
HKEY settings_key() {
  HKEY key = 0;
  DWORD disposition = 0;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsRegistryKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      &disposition) != ERROR_SUCCESS) {
    return 0;
  }
  return key;
}

}  // namespace

bool read_active_profile_name(std::string& name, ZERR& status) {
  status = ZERR_OK;
  HKEY key = settings_key();
  if (key == 0) {
    status = ZERR_MISSING_ENTRY;
    return false;
  }
  char text[260] = "";
  // One byte less than the buffer, which leaves room for a terminator when the stored text has
  // none.
  DWORD size = 259;
  DWORD type = 0;
  const LONG result = RegQueryValueExA(key, kActiveProfileValue, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(key);
  // A missing value or one of another type leaves the status at ZERR_OK: no remembered name is not
  // an error.
  if (result != ERROR_SUCCESS || type != REG_SZ) return false;
  text[size < sizeof text ? size : sizeof text - 1] = '\0';
  name = text;
  return true;
}

ZERR write_active_profile_name(const char* name) {
  HKEY key = settings_key();
  if (key == 0) return ZERR_MISSING_ENTRY;
  const LONG result = RegSetValueExA(key, kActiveProfileValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(name),
                                     static_cast<DWORD>(std::strlen(name) + 1));
  RegCloseKey(key);
  return result == ERROR_SUCCESS ? ZERR_OK : ZERR_WRITE;
}
