#pragma once
// The run of a loader script.

#include "script_generate.h"
#include "win/types.h"
#include "zerr.h"
#include "zrq/scripts.h"

namespace zrq::scripts {

// Runs the text line by line through the board loader (bound for the run),
// logging to logPath, board statuses translated by `xlate`: 0, the status of
// the first failing line that is not an UNLOADPRIM line (its first 79
// characters go to `failed` when given), or the progress callback's value.
// -108 null text; -24 a text of no lines.
ZERR run_script(ZVLoadProgress progress, DWORD_PTR value, LPCSTR text, DWORD size, LPSTR failed, DWORD failedSize,
                LPCSTR logPath, StatusXlate xlate);

}  // namespace zrq::scripts
