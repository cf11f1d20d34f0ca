#pragma once
// The board-side log driver (base command 900) and the log levels of the
// objects a line loads with "LOG" or "LOG2".

#include <string>
#include <string_view>

#include "arguments.h"
#include "loader_state.h"

namespace acbloader {

enum class LogLevel { kNone = 0, kLog = 1, kLog2 = 2 };

inline constexpr WORD kLogBase = 900;
inline constexpr DWORD kLogDriverId = 0x80300021;

LogLevel log_level_of(std::string_view token);
// The debugging build of an object: the two characters after the last "."
// become "db".
std::string debug_build_name(const std::string& file);
// The log mask of an object id (0 for an object without one).
DWORD log_mask(DWORD id);

// Before an object is loaded with logging: the message, the debugging build
// of the file (not on TX3090 and TX3095 boards) and the log driver loaded.
AcbStatus prepare_logging(Loader& l, LogLevel level, std::string& file);
// After it is loaded: its log level set on the board.
AcbStatus set_log_level(Loader& l, LogLevel level, DWORD id, const std::string& file);
// The tokens after "LOADPRIM LOG": numbers, "ZDB", "MICRO" sent with 904.
AcbStatus log_kinds(Loader& l, Arguments& args);

}  // namespace acbloader
