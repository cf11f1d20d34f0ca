#pragma once
// The board module's connection in four layers (connection, board, tasks,
// scanner), the board reset through the loader, the annotation font, and
// the scanner part of the open: identify, reserve, close.

#include <string>

#include "module/instance.h"

namespace trn {

// TrnOpen: the whole open of commands 51 (no reset) and 56 (one board reset
// allowed). A failure leaves the connection, board and scanner closed.
ZERR open(TrnInstance& self, bool resetAllowed);
// TrnCloseScanner: the scanner part, then the connection. The connection
// goes even when the scanner's close fails; that failure is returned.
ZERR close_scanner(TrnInstance& self);
// TrnReset: commands 55 and 452.
ZERR reset(TrnInstance& self);
// TrnResetBoard: the board load with the generated script in the Reset
// dialog, at most until the first failure, which every later request gets
// again.
ZERR reset_board(TrnInstance& self);

// Progress of a reset: (caller value, the line about to run, percentage);
// any result but 0 stops the run and becomes its result.
using ResetProgress = ZERR(WINAPI*)(DWORD_PTR value, LPCSTR line, DWORD percent);
// The reset's work: saves the script as "LOADER.SCR", closes the board,
// runs the script line by line through the loader (log "LOADER.LOG") and
// reopens the board when it was open. The failing line goes to `failed`.
ZERR reset_work(TrnInstance& self, const char* script, ResetProgress progress, DWORD_PTR value, std::string* failed);
// reset_work inside the module's Reset dialog, over the window that has the
// focus: the load's status, or -52 when the dialog ended before the load
// ran.
ZERR reset_with_dialog(TrnInstance& self, const char* script);

// TrnLoadFont, TrnUnloadFont: the annotation font as board font 32.
ZERR load_font(TrnInstance& self);
ZERR unload_font(TrnInstance& self);

// The layers.
ZERR connection_open(TrnInstance& self);
ZERR connection_close(TrnInstance& self);
ZERR board_open(TrnInstance& self);
ZERR board_attach(TrnInstance& self);
ZERR board_info(TrnInstance& self);
ZERR board_detach(TrnInstance& self);

// The scanner behind the board.
ZERR scanner_ready(TrnInstance& self, bool open);
ZERR scanner_open(TrnInstance& self);
ZERR scanner_identify(TrnInstance& self);
ZERR scanner_reserve(TrnInstance& self);
ZERR scanner_close(TrnInstance& self);

// The make and model descriptions of szMakeToken and szModelToken from the
// scanner database (opened on first use).
ZERR read_descriptions(TrnInstance& self);

// Board models that carry the enhancement hardware and attribute scanners.
bool attribute_board(const TrnInstance& self);

}  // namespace trn
