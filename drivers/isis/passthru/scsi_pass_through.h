#pragma once
// SCAN_DRV_USER0: one SCSI command from the ISIS application to the scanner
// on the board's SCSI bus, through the board SCSI request routines the
// pass-through library carries too (with the driver's parameter count for
// command 564).
//
// The host's request record (byte offsets): 0 command length (16 bits,
// signed, 1 to 10), 2 the command bytes (10 bytes of room), 12 direction
// (0 no data, 1 to the scanner, 2 from the scanner), 14 sense size, 16 the
// sense buffer (36 bytes of room; at most 18 written), 52 data length d
// (16 bits, signed), 54 the d data bytes.

#include <cstddef>
#include <functional>

#include "win/types.h"

namespace zvrscan {

inline constexpr size_t kRecordCommandLength = 0;
inline constexpr size_t kRecordCommand = 2;
inline constexpr size_t kRecordDirection = 12;
inline constexpr size_t kRecordSenseSize = 14;
inline constexpr size_t kRecordSense = 16;
inline constexpr size_t kRecordDataLength = 52;
inline constexpr size_t kRecordData = 54;
inline constexpr size_t kRecordSenseRoom = 36;

// Opens the board the module names: 0 and the board, or the driver code.
using BoardOpener = std::function<SHORT(DWORD* board)>;

// Checks the record (a bad one answers -4501 before the board is opened),
// opens the board, finds the target on the first call of the process, runs
// the command and closes the board: 0, -4400 for any failure of the board
// memory, the request or the scanner, or the code of the failed opening.
SHORT scsi_pass_through(BYTE* record, const BoardOpener& open);

// The target id kept for the process (7 until a search found one) and
// whether the search has run; forget_target() makes the next call search.
BYTE pass_through_target();
void forget_target();

}  // namespace zvrscan
