#pragma once
// Loads a board through the scanning API's board loader from a command
// script file, as a board that is switched on needs.

#include <string>

#include "zrq310.h"

// Runs a board command script, the bytes of its file (read with
// zvcli::read_input as a zvcli::kBoardScript), through ZVBoardLoad,
// printing each line as it goes. 0 when it ran; 1 after printing what
// failed.
int load_board(HANDLE session, const std::string& script);
