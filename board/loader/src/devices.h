#pragma once
// What scanner and printer lines take besides the database: the make and
// model a detected scanner maps to, SCSI address and printer port names, and
// the scanner's alignment options.

#include <string>
#include <string_view>

#include "arguments.h"
#include "acb/acbwin32.h"

namespace acbloader {

// The make and model a scanner reported, as the database names them; false
// for a make or model the loader does not know.
bool detected_scanner(std::string_view make, std::string_view model, std::string* make_used, std::string* model_used);
// "ID0".."ID7", "ID_DEFAULT"; "LUN0".."LUN7", "LUN_DEFAULT"; the printer
// ports. False for any other name.
bool scsi_id(std::string_view name, WORD* id);
bool scsi_lun(std::string_view name, WORD* lun);
bool printer_port(std::string_view name, WORD* port);

struct Alignment {
  WORD side = 0;  // 0 front, 1 back
  WORD front = 0;
  DWORD flags = 0;  // bit 0 black border removal, bit 1 black band check
  LONG back = 0;
  bool front_taken = false;
  bool back_taken = false;
  bool present() const { return front_taken || back_taken || flags != 0; }
};

// The options to the end of a scanner line: FRONT n, BACK n, BB_REM, BB_CHK,
// LOG, LOG2 (anything else 0x70001008). A TX3090 or TX3095 takes every
// FRONT and keeps front and back apart; other boards take the first of
// them only, and no FRONT for a device of model id 5.
AcbStatus read_alignment(Arguments& args, bool tx309x, DWORD model_id, Alignment* alignment);

}  // namespace acbloader
