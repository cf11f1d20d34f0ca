// The catch-all report of the routines that must not let an exception out.

#include <cstdio>
#include <string>

#include "application_name.h"
#include "ascii_case.h"
#include "zcl310.h"
#include "zctl/ocx_base.h"
#include "zctl/services.h"

namespace {

constexpr UINT kReportBoxStyle = 0x1010;  // MB_SYSTEMMODAL | MB_ICONHAND | MB_OK

}  // namespace

namespace zctl {

std::string ApplicationName() {
  char path[MAX_PATH + 1] = {};
  const DWORD n = GetModuleFileNameA(CZivraOcx::LibraryInstance(), path, sizeof path - 1);
  std::string name(path, n < sizeof path ? n : 0);
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot != 0) name.erase(dot);
  return name;
}

}  // namespace zctl

BOOL CZivraOcx::ReportUnhandled(const char* source, int line) {
  char text[256];
  std::snprintf(text, sizeof text, "Unhandled Error in '%s' at line %d", source, line);
  // Read afresh each time, so an edit of the INI file counts at the next
  // failure.
  char rethrow[128] = {};
  ZCLGetProfileString("ErrorLog", "RethrowError", "", rethrow, sizeof rethrow, "Zivra200.ini");
  if (!zv::equal_ignore_case(rethrow, "LogOnly")) MessageBoxA(0, text, zctl::ApplicationName().c_str(), kReportBoxStyle);
  zctl::Services().log_msg(text);
  return zv::equal_ignore_case(rethrow, "True") ? TRUE : FALSE;
}
