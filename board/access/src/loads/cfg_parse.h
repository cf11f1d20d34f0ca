#pragma once
// A board configuration string: "ENGINE MODEL IOBASE IRQ [options]", the
// I/O base in hexadecimal, the IRQ in decimal (-1: no interrupt). Options,
// read only when a board is opened: T (driver environment) and
// L NAME SIZE LEVEL (the host command log; size in kilobytes and level in
// hexadecimal, a name starting with "0" means the default file).

#include <string>
#include <string_view>

#include "acb/acbwin32.h"

namespace acbaccess {

// What the options of a string ask for.
struct CfgOptions {
  bool log = false;          // a complete L option
  std::string log_name;      // at most 99 characters
  DWORD log_kilobytes = 0;
  WORD log_level = 0;
  bool environment = false;  // a T option
};

struct CfgRecord {
  std::string engine;  // the first 8 characters, upper-cased
  std::string model;   // upper-cased
  DWORD io_base = 0;
  LONG irq = 0;
  DWORD board_type = 0;
  CfgOptions options;
};

// The board type code of a model name (after upper-casing), 0 when none.
DWORD model_type(std::string_view model);

// Parses a string's text. 0, 0x40001001 for an empty text, 0x40001015 for
// a text that does not parse or names an unknown model.
AcbStatus parse_cfg_text(std::string_view text, bool with_options, CfgRecord& out);

// The host command log's start as an L option asks it: the file (null for
// the default name) and the limit in bytes.
struct LogStart {
  LPCSTR file;
  DWORD bytes;
};
LogStart log_start_of(const CfgOptions& options);

}  // namespace acbaccess
