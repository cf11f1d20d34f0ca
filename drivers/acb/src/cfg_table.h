#pragma once
// The driver-wide table of configuration strings `AcbVcfg`: one entry per
// board start, at most four in a driver's life, each a 16-bit text of at most
// 70 characters ("engine1 TX3090 12D 59").

#include "win/kernel/ntddk.h"

namespace acb {

// Makes the entry of a starting board; false when the table holds four
// already.
bool AcbNTCreateCFGRecord(USHORT board_type, ULONG io_base, LONG irq, volatile ULONG* register_window,
                          ULONG board_number);
// The entry as 8-bit text into `text` (MaximumLength 70); length 0 for an
// index past the last entry.
void AcbNTGetCFGRecord(ULONG index, PANSI_STRING text);
// Replaces the entry from 8-bit text of at most 70 characters; nothing for
// an index past the last entry.
void AcbNTPutCFGRecord(ULONG index, const ANSI_STRING* text);
ULONG cfg_record_count();
// Empties the table, as a driver's load finds it.
void cfg_clear();

}  // namespace acb
