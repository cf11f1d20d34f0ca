#pragma once
// The [ZDB] section of WIN.INI: route, debug flags and log file name.

#include <array>
#include <string>

#include "zdb310.h"

namespace zdb {

struct DebugProfile {
  UINT route = 0;
  DWORD flags = ZDB_DEFAULT_FLAGS;
  std::string file_name = "ZDB.LOG";
};

// The on/off keys of the route bits, in the order the dialog shows them.
struct RouteKey {
  const char* key;
  UINT bit;
};
inline constexpr std::array<RouteKey, 6> kRouteKeys{{
    {"Mono", ZDB_ROUTE_MONO},
    {"Comm", ZDB_ROUTE_COMM},
    {"Printer", ZDB_ROUTE_PRINTER},
    {"File", ZDB_ROUTE_FILE},
    {"Flush", ZDB_ROUTE_FLUSH},
    {"Assert", ZDB_ROUTE_ASSERT},
}};

// Reads [ZDB]: a route key sets its bit when its value is "on" in any letter
// case; FileName (cut to 80 characters) defaults to "ZDB.LOG"; DebugFlags is
// hexadecimal (an optional "0x", digits up to the first other character),
// default "30000000".
DebugProfile read_debug_profile();

// Writes every [ZDB] key: the route keys as "on" or "off", FileName, and
// DebugFlags as eight lower-case hexadecimal digits. False when a key could
// not be written.
bool save_debug_profile(const DebugProfile& profile);

// A log file name as the library keeps it: cut to ZDB_MAX_FILE_NAME.
std::string kept_file_name(const char* name);

}  // namespace zdb
