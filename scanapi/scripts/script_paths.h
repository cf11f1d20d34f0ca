#pragma once
// Paths of the loader script files and logs.

#include "win/types.h"
#include "zerr.h"

namespace zrq::scripts {

inline constexpr char kLoaderScript[] = "LOADER.SCR";
inline constexpr char kLoaderLog[] = "LOADER.LOG";
inline constexpr char kScannerScript[] = "LOADSCAN.SCR";
inline constexpr char kScannerLog[] = "LOADSCAN.LOG";

// "Zivra200.ini" [Defaults] LogDirectory, else Directory, with a closing
// "\" unless it ends in "\" or ":"; the Windows folder when neither key is
// set. -27 when it does not fit.
ZERR log_directory(LPSTR out, DWORD size);
// The log directory (or `directory` when not null) followed by the name;
// -27 when it does not fit.
ZERR script_path(LPCSTR name, LPCSTR directory, LPSTR out, DWORD size);

}  // namespace zrq::scripts
