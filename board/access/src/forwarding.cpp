// The exports that hand their arguments unchanged to one operation of the
// back end.

#include "backends/backend.h"
#include "win/export.h"

using namespace acbaccess;

// Command blocks.
ZEXPORT AcbStatus WINAPI AcbExecutePCB(DWORD board, BYTE* pcb, DWORD timeout) {
  // Like the exports below, this names one BackEnd member as a template argument of call, passes
  // its own parameters on in the order they were declared, and returns the result as it comes. A
  // change to a parameter list therefore has to match the member's. No host log record is written
  // at this level; the back end does that around its command-block operations.
  return call<&BackEnd::execute>(board, pcb, timeout);
}
// Takes no timeout, unlike execute and wait. The host log treats an update of a block not yet done
// as a poll, and leaves it out when level bit 0 is set.
ZEXPORT AcbStatus WINAPI AcbUpdatePCB(DWORD board, BYTE* pcb) { return call<&BackEnd::update>(board, pcb); }
ZEXPORT AcbStatus WINAPI AcbWaitOnPCB(DWORD board, BYTE* pcb, DWORD timeout) {
  return call<&BackEnd::wait>(board, pcb, timeout);
}
// With no block pointer among the parameters, none of them can tell the caller which block ended
// the wait.
ZEXPORT AcbStatus WINAPI AcbWaitOnAnyPCB(DWORD board, DWORD timeout) {
  return call<&BackEnd::wait_any>(board, timeout);
}
ZEXPORT AcbStatus WINAPI AcbRemovePCB(DWORD board, BYTE* pcb) { return call<&BackEnd::remove>(board, pcb); }

// Board memory.
ZEXPORT AcbStatus WINAPI AcbClearMemory(DWORD board) { return call<&BackEnd::clear_memory>(board); }
// Each bank gives its word count before its start. All four outputs are DWORD pointers, so two of
// them swapped in the call would still compile.
ZEXPORT AcbStatus WINAPI AcbGetMemoryStats(DWORD board, DWORD* bank1Words, DWORD* bank1Start, DWORD* bank2Words,
                                           DWORD* bank2Start) {
  return call<&BackEnd::memory_stats>(board, bank1Words, bank1Start, bank2Words, bank2Start);
}
ZEXPORT AcbStatus WINAPI AcbGetFreeMemoryStats(DWORD board, DWORD* bank1Words, DWORD* bank1Start, DWORD* bank2Words,
                                               DWORD* bank2Start) {
  return call<&BackEnd::free_memory_stats>(board, bank1Words, bank1Start, bank2Words, bank2Start);
}
ZEXPORT AcbStatus WINAPI AcbReadWord(DWORD board, DWORD address, WORD* value) {
  return call<&BackEnd::read_word>(board, address, value);
}
// The value comes before the address, the reverse of AcbReadWord. Both are DWORDs, so the compiler
// does not catch a swap. The value is also wider than a 16-bit word, and its upper half is not
// masked off here.
ZEXPORT AcbStatus WINAPI AcbWriteWord(DWORD board, DWORD value, DWORD address) {
  return call<&BackEnd::write_word>(board, value, address);
}
ZEXPORT AcbStatus WINAPI AcbReadDword(DWORD board, DWORD address, DWORD* value) {
  return call<&BackEnd::read_dword>(board, address, value);
}
ZEXPORT AcbStatus WINAPI AcbWriteDword(DWORD board, DWORD value, DWORD address) {
  return call<&BackEnd::write_dword>(board, value, address);
}
// The last argument counts words where AcbReadNByte counts bytes: with 16-bit words, a count of 8
// covers 16 bytes.
ZEXPORT AcbStatus WINAPI AcbReadNWord(DWORD board, DWORD address, void* buffer, DWORD words) {
  return call<&BackEnd::read_nword>(board, address, buffer, words);
}
// Writers take the host buffer before the board address and readers the other way round, so the
// source comes first in both.
ZEXPORT AcbStatus WINAPI AcbWriteNWord(DWORD board, const void* buffer, DWORD address, DWORD words) {
  return call<&BackEnd::write_nword>(board, buffer, address, words);
}
ZEXPORT AcbStatus WINAPI AcbReadNByte(DWORD board, DWORD address, void* buffer, DWORD bytes) {
  return call<&BackEnd::read_nbyte>(board, address, buffer, bytes);
}
ZEXPORT AcbStatus WINAPI AcbWriteNByte(DWORD board, const void* buffer, DWORD address, DWORD bytes) {
  return call<&BackEnd::write_nbyte>(board, buffer, address, bytes);
}
ZEXPORT AcbStatus WINAPI AcbQReadNByte(DWORD board, DWORD address, void* buffer, DWORD bytes, DWORD mode) {
  return call<&BackEnd::qread_nbyte>(board, address, buffer, bytes, mode);
}
ZEXPORT AcbStatus WINAPI AcbQWriteNByte(DWORD board, const void* buffer, DWORD address, DWORD bytes, DWORD mode) {
  return call<&BackEnd::qwrite_nbyte>(board, buffer, address, bytes, mode);
}
ZEXPORT AcbStatus WINAPI AcbReadImage(DWORD board, DWORD address, void* buffer, DWORD bytesPerRow, DWORD rows,
                                      DWORD boardPitch, DWORD hostPitch, DWORD mode) {
  return call<&BackEnd::read_image>(board, address, buffer, bytesPerRow, rows, boardPitch, hostPitch, mode);
}
// The host pitch precedes the board pitch, the reverse of AcbReadImage, because the host is now
// the source. An argument list copied from the reader would compile with the pitches exchanged.
ZEXPORT AcbStatus WINAPI AcbWriteImage(DWORD board, const void* buffer, DWORD address, DWORD bytesPerRow, DWORD rows,
                                       DWORD hostPitch, DWORD boardPitch, DWORD mode) {
  return call<&BackEnd::write_image>(board, buffer, address, bytesPerRow, rows, hostPitch, boardPitch, mode);
}

// The board OS and the driver's records.
ZEXPORT AcbStatus WINAPI AcbInitACBOS(DWORD board) { return call<&BackEnd::init_os>(board); }
// Init, start and reset are separate operations, and this layer enforces no order between them.
ZEXPORT AcbStatus WINAPI AcbStartACBOS(DWORD board) { return call<&BackEnd::start_os>(board); }
ZEXPORT AcbStatus WINAPI AcbResetACBOS(DWORD board) { return call<&BackEnd::reset_os>(board); }
ZEXPORT AcbStatus WINAPI AcbGetGSPDefinition(DWORD board, AcbGspDefinition* record) {
  return call<&BackEnd::gsp_definition>(board, record);
}
ZEXPORT AcbStatus WINAPI AcbGetSCB(DWORD board, BYTE* scb) { return call<&BackEnd::get_scb>(board, scb); }
// The state is a 16-bit WORD while AcbGetSCBStatus takes a DWORD pointer, so the two outputs need
// variables of different sizes.
ZEXPORT AcbStatus WINAPI AcbGetSCBState(DWORD board, WORD* state) { return call<&BackEnd::scb_state>(board, state); }
ZEXPORT AcbStatus WINAPI AcbGetSCBStatus(DWORD board, DWORD* status) {
  return call<&BackEnd::scb_status>(board, status);
}
ZEXPORT AcbStatus WINAPI AcbGetOptions(DWORD board, BYTE* options) {
  return call<&BackEnd::get_options>(board, options);
}
ZEXPORT AcbStatus WINAPI AcbPutOptions(DWORD board, const BYTE* options) {
  return call<&BackEnd::put_options>(board, options);
}
ZEXPORT AcbStatus WINAPI AcbPutSCBBoard(DWORD board, DWORD value) {
  return call<&BackEnd::put_scb_board>(board, value);
}
ZEXPORT AcbStatus WINAPI AcbSetDriverEnvironment(DWORD board, DWORD flag) {
  return call<&BackEnd::set_driver_environment>(board, flag);
}
ZEXPORT AcbStatus WINAPI AcbBitByte(DWORD board, AcbBitByteRecord* record) {
  return call<&BackEnd::bit_byte>(board, record);
}

// Byte order.
ZEXPORT DWORD WINAPI AcbConditionalSwap(BYTE* record, LPCSTR format, DWORD value) {
  // Takes no board index and returns a plain DWORD, so the result must not be tested as an
  // AcbStatus.
  return call<&BackEnd::conditional_swap>(record, format, value);
}
