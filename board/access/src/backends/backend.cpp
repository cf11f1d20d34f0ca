// The choice of the back end, made once when the library is loaded.

#include "backend.h"

#include "win/system.h"

namespace acbaccess {
namespace {

DWORD running_platform() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  return GetVersionExA(&info) ? info.dwPlatformId : 0;
}

// The library's load fills the table, as the process's first attach does.
[[maybe_unused]] const BackEnd& loaded = backend();

}  // namespace

const BackEnd& backend_for(DWORD platform_id) {
  return platform_id == VER_PLATFORM_WIN32_NT ? nt_backend() : vxd_backend();
}

const BackEnd& backend() {
  static const BackEnd& table = backend_for(running_platform());
  return table;
}

}  // namespace acbaccess
