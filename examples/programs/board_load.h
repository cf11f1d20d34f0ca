#pragma once
// Loads a board through the scanning API's board loader from a command
// script file, as a board that is switched on needs.

#include "zrq310.h"

// Runs the script file (a Windows name under the machine root, or a file of
// this machine, mapped as a file to read) through ZVBoardLoad, printing
// each line as it goes. 0 when it ran; 1 after printing what failed.
int load_board(HANDLE session, const char* script);
