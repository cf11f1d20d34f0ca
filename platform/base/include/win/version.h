#pragma once
// Version blocks of modules: each library declares its version texts once,
// as a table, and GetFileVersionInfo gives the block of a loaded module by
// its file name, which VerQueryValue reads as on Windows:
//
//   constexpr ZwinVersionString kTexts[] = {{"FileVersion", "3.30.30"}, {"ProductName", "Zivra"}};
//   constexpr ZwinVersionInfo kVersion = {0x0409, 0x04B0, kTexts, 2};
//   ZWIN_VERSION_INFO(kVersion);
//
// VerQueryValue answers "\VarFileInfo\Translation" (one DWORD: the language
// in the low word, the code page in the high word) and
// "\StringFileInfo\llllcccc\Key" (8 hexadecimal digits, without regard to
// case; the key too), giving a pointer into the block and the length of the
// text with its NUL, in characters.
// Left out: the fixed file information ("\"), several translations, files
// that are not loaded modules (their blocks are not read from disk).

#include "win/types.h"

typedef struct ZwinVersionString {
  LPCSTR key;
  LPCSTR value;
} ZwinVersionString;

typedef struct ZwinVersionInfo {
  WORD language;
  WORD code_page;
  const ZwinVersionString* strings;
  UINT count;
} ZwinVersionInfo;

extern "C" {

// Registers the version table of the module whose code holds `info`.
WINBASEAPI BOOL zwin_version_register(const ZwinVersionInfo* info);
WINBASEAPI void zwin_version_unregister(const ZwinVersionInfo* info);

// The size of the version block of a loaded module (a native or Windows
// path, or a file name matched without regard to case); 0 with
// ERROR_RESOURCE_TYPE_NOT_FOUND when it has none. *handle is set to 0.
WINBASEAPI DWORD GetFileVersionInfoSizeA(LPCSTR file, LPDWORD handle);
// Copies the block into `data` (at most `size` bytes: a smaller buffer
// gets a cut block, which VerQueryValue reads as far as it holds).
WINBASEAPI BOOL GetFileVersionInfoA(LPCSTR file, DWORD handle, DWORD size, LPVOID data);
// FALSE when the block does not hold the sub-block.
WINBASEAPI BOOL VerQueryValueA(LPCVOID block, LPCSTR sub_block, LPVOID* buffer, UINT* length);

}  // extern "C"

#define GetFileVersionInfoSize GetFileVersionInfoSizeA
#define GetFileVersionInfo GetFileVersionInfoA
#define VerQueryValue VerQueryValueA

#ifdef __cplusplus
namespace zwin {
class VersionRegistration {
 public:
  explicit VersionRegistration(const ZwinVersionInfo* info) : info_(info) { zwin_version_register(info); }
  ~VersionRegistration() { zwin_version_unregister(info_); }
  VersionRegistration(const VersionRegistration&) = delete;
  VersionRegistration& operator=(const VersionRegistration&) = delete;

 private:
  const ZwinVersionInfo* info_;
};
}  // namespace zwin
#define ZWIN_VERSION_CONCAT2(a, b) a##b
#define ZWIN_VERSION_CONCAT(a, b) ZWIN_VERSION_CONCAT2(a, b)
#define ZWIN_VERSION_INFO(info)                                                                  \
  namespace {                                                                                    \
  const zwin::VersionRegistration ZWIN_VERSION_CONCAT(zwin_version_registration_, __LINE__)(&(info)); \
  }
#endif
