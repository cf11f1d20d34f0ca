#pragma once
// The configuration file of engine lines: its name is the environment
// variable ACBCFG, else "ACB.CFG" (a bare name is searched as OpenFile
// searches; a bare name is created in the Windows folder).

#include <string>

#include "win/types.h"
#include "zerr.h"

namespace zrq::acb {

inline constexpr ZERR kNoConfigFile = -61;  // "No ACB configuration file (ACB.CFG) was found"

// Opens the file for reading; *path (when given) gets the full path it was
// found under. -61 not found; -27 a path too long to be known whole.
ZERR cfg_file_open(HFILE* file, std::string* path);
// Creates the file empty; -13 when it cannot be made.
ZERR cfg_file_create();

}  // namespace zrq::acb
