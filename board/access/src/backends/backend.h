#pragma once
// The back end the library runs on: one table of operations, chosen once
// when the library is loaded by the platform the system reports. Most
// exports forward their arguments unchanged to one entry; an empty entry
// answers 0x40003021.

#include <type_traits>

#include "acb/acbwin32.h"
#include "../host_log.h"

namespace acbaccess {

inline constexpr AcbStatus kBadParameter = 0x40001001;   // also: no configuration string at the index
inline constexpr AcbStatus kOutOfBoardMemory = 0x40001011;
inline constexpr AcbStatus kBadConfiguration = 0x40001015;
inline constexpr AcbStatus kNoBoard = 0x4000300E;
inline constexpr AcbStatus kNoService = 0x40003021;

// Boards the library keeps slots for: indexes 0 to 3.
inline constexpr DWORD kBoardSlots = 4;

// The operations, in table order.
struct BackEnd {
  AcbStatus (*log_hook)(LogWriter writer);                                                 // 0
  AcbStatus (*open)(AcbGspDefinition* record);                                             // 1: first field the index
  AcbStatus (*close)(DWORD board);                                                         // 2
  AcbStatus (*execute)(DWORD board, BYTE* pcb, DWORD timeout);                             // 3
  AcbStatus (*update)(DWORD board, BYTE* pcb);                                             // 4
  AcbStatus (*wait)(DWORD board, BYTE* pcb, DWORD timeout);                                // 5
  AcbStatus (*wait_any)(DWORD board, DWORD timeout);                                       // 6
  AcbStatus (*remove)(DWORD board, BYTE* pcb);                                             // 7
  AcbStatus (*clear_memory)(DWORD board);                                                  // 8
  AcbStatus (*memory_stats)(DWORD board, DWORD*, DWORD*, DWORD*, DWORD*);                  // 9
  AcbStatus (*free_memory_stats)(DWORD board, DWORD*, DWORD*, DWORD*, DWORD*);             // 10
  AcbStatus (*gsp_definition)(DWORD board, AcbGspDefinition* record);                      // 11
  AcbStatus (*get_cfg_string)(DWORD index, LPSTR text);                                    // 12
  AcbStatus (*put_cfg_string)(DWORD index, LPCSTR text);                                   // 13
  AcbStatus (*put_scb_board)(DWORD board, DWORD value);                                    // 14
  AcbStatus (*set_driver_environment)(DWORD board, DWORD flag);                            // 15
  AcbStatus (*verify_scb)(DWORD board);                                                    // 16
  AcbStatus (*get_scb)(DWORD board, BYTE* scb);                                            // 17
  AcbStatus (*bit_byte)(DWORD board, AcbBitByteRecord* record);                            // 18
  DWORD (*conditional_swap)(BYTE* record, LPCSTR format, DWORD value);                     // 19
  AcbStatus (*scb_state)(DWORD board, WORD* state);                                        // 20
  AcbStatus (*scb_status)(DWORD board, DWORD* status);                                     // 21
  AcbStatus (*get_options)(DWORD board, BYTE* options);                                    // 22
  AcbStatus (*put_options)(DWORD board, const BYTE* options);                              // 23
  AcbStatus (*read_word)(DWORD board, DWORD address, WORD* value);                         // 24
  AcbStatus (*write_word)(DWORD board, DWORD value, DWORD address);                        // 25
  AcbStatus (*read_dword)(DWORD board, DWORD address, DWORD* value);                       // 26
  AcbStatus (*write_dword)(DWORD board, DWORD value, DWORD address);                       // 27
  AcbStatus (*read_nword)(DWORD board, DWORD address, void* buffer, DWORD words);          // 28
  AcbStatus (*write_nword)(DWORD board, const void* buffer, DWORD address, DWORD words);   // 29
  AcbStatus (*read_nbyte)(DWORD board, DWORD address, void* buffer, DWORD bytes);          // 30
  AcbStatus (*write_nbyte)(DWORD board, const void* buffer, DWORD address, DWORD bytes);   // 31
  AcbStatus (*qread_nbyte)(DWORD board, DWORD address, void* buffer, DWORD bytes, DWORD mode);         // 32
  AcbStatus (*qwrite_nbyte)(DWORD board, const void* buffer, DWORD address, DWORD bytes, DWORD mode);  // 33
  AcbStatus (*read_image)(DWORD board, DWORD address, void* buffer, DWORD, DWORD, DWORD, DWORD, DWORD);         // 34
  AcbStatus (*write_image)(DWORD board, const void* buffer, DWORD address, DWORD, DWORD, DWORD, DWORD, DWORD);  // 35
  AcbStatus (*init_os)(DWORD board);                                                       // 36
  AcbStatus (*start_os)(DWORD board);                                                      // 37
  AcbStatus (*reset_os)(DWORD board);                                                      // 38
};
static_assert(sizeof(BackEnd) == 39 * sizeof(void*));

// The set of an operating-system platform (GetVersionExA's platform id):
// the NT back end for the NT platform, the Windows 95/98 back end for any
// other.
const BackEnd& backend_for(DWORD platform_id);
// The NT back end's set: one driver device per board.
const BackEnd& nt_backend();
// The Windows 95/98 back end's set: one virtual device for all boards.
const BackEnd& vxd_backend();
// The table in use, filled once from the running platform.
const BackEnd& backend();

// Calls entry `op` of `table` with the arguments, or answers 0x40003021 when
// the entry is empty.
template <auto BackEnd::*op, typename... Args>
auto call_on(const BackEnd& table, Args... args) {
  auto entry = table.*op;
  using Result = decltype(entry(args...));
  return entry != nullptr ? entry(args...) : static_cast<Result>(kNoService);
}

// The same on the table in use.
template <auto BackEnd::*op, typename... Args>
auto call(Args... args) {
  return call_on<op>(backend(), args...);
}

}  // namespace acbaccess
