#pragma once
// Primitive loads: what LOADPRIM of every family shares with the scanner and
// printer families.

#include <string>

#include "arguments.h"
#include "database.h"
#include "log_driver.h"

namespace acbloader {

inline constexpr WORD kScannerBase = 140;
inline constexpr WORD kPrinterBase = 160;
inline constexpr DWORD kScannerObject = 0x80400005;
inline constexpr DWORD kPrinterObject = 0x80400006;

// P + 2: the primitive's version (0x20001002 when it is not loaded).
AcbStatus primitive_version(DWORD board, WORD base, WORD* version);
// Asks P + 2 and writes the driver version.
AcbStatus say_primitive_version(DWORD board, WORD base);
// Loads the primitive's object file (in the file directory) with its log
// options: P as first value, 7 as second.
AcbStatus load_primitive_file(Loader& l, const PrimitiveEntry& entry, const std::string& name, LogLevel level);

// The log option among a line's further tokens (blanks and commas separate
// them; other tokens are passed over); the arguments are not moved.
LogLevel log_option(Arguments args);

// The scanner and printer families (base 140 and 160).
AcbStatus load_device(Loader& l, Arguments& args, const PrimitiveEntry& entry, WORD bits);
AcbStatus unload_device(Loader& l, WORD base);

}  // namespace acbloader
