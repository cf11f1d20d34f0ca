#pragma once
// The board configuration file "acb.cfg" and the log options of the
// driver's configuration strings.

#include <string>
#include <vector>

#include "engine_record.h"

namespace zcm {

// Where "acb.cfg" goes: "bin\acb.cfg" below the directory part of
// [Defaults] Directory of "Zivra200.ini", or the Windows directory when the
// key is missing or "None".
std::string AcbCfgPath();
// One line per editable engine and an empty line, the file replaced whole;
// -183, with the last error set and the old file as it was, when it cannot
// be written.
ZERR WriteAcbCfgFile(const std::vector<ZcmEngineRecord>& editable);
// The configuration string cut to its first four tokens, with " L 0 0 1"
// when logging is on.
std::string RewriteCfgString(const std::string& text, bool log);
// At Finish: each editable engine's log option goes into the configuration
// string whose I/O base (third token) is the engine's; engines the driver
// has no string for are left alone.
void UpdateCfgStrings(const std::vector<ZcmEngineRecord>& editable);

}  // namespace zcm
