#pragma once
// The run-time binding of the board access library ("AcbWin32.Dll") and the
// board loader ("AcbLdr32.Dll"). Nothing in this library links either: both
// are loaded on the first bind, their 21 entries looked up by decorated
// export name, and reached only through the thunks below. A 16-bit use count
// keeps both loaded while a board, a loader run or a one-call query needs
// them; the last unbind frees both. The state is process-wide and, like the
// rest of the board road, used from one thread at a time.

#include "win/types.h"
#include "zrq/acb_services.h"

namespace zrq::acb {

// Statuses of the binding: 0xBABA above a common-library status text.
inline constexpr AcbStatus kLoadFailed = 0xBABA8204u;      // a library does not load
inline constexpr AcbStatus kNoModule = 0xBABA8406u;        // a library's handle is null
inline constexpr AcbStatus kMissingExport = 0xBABA8404u;   // an export of the table is missing
inline constexpr AcbStatus kNotBound = 0xBABA8405u;        // the use count is 0
inline constexpr AcbStatus kNullEntry = 0xBABA8116u;       // the entry pointer is null
inline constexpr AcbStatus kNullTextBuffer = 0xBABAFF94u;  // the error-text buffer is null

inline constexpr char kAccessLibrary[] = "AcbWin32.Dll";
inline constexpr char kLoaderLibrary[] = "AcbLdr32.Dll";

// Adds one reference; the first loads both libraries and looks up every
// entry. A failure undoes the reference and, on the first, leaves nothing
// loaded and every entry null.
AcbStatus AcbDynBind();
// Drops one reference; the last clears the entries and frees both libraries.
AcbStatus AcbDynUnbind();

// The thunks. A plain thunk answers kNotBound while nothing is bound and
// kNullEntry for a missing entry, else forwards its arguments unchanged.
AcbStatus AcbDynResetACBOS(DWORD board);
// Binds first; the reference stays whatever the open answers.
AcbStatus AcbDynOpen(LPCSTR engine, DWORD* board);
// Closes, then unbinds: the close status when it is not 0, else the unbind's.
AcbStatus AcbDynClose(DWORD board);
AcbStatus AcbDynBitByte(DWORD board, BYTE* record);
// Always 0 once forwarded (the position the conversion gives is dropped).
AcbStatus AcbDynSwap(BYTE* record, LPCSTR format);
AcbStatus AcbDynReadNByte(DWORD board, DWORD address, void* buffer, DWORD count);
AcbStatus AcbDynQReadNByte(DWORD board, DWORD address, void* buffer, DWORD count, DWORD queue);
AcbStatus AcbDynReadWord(DWORD board, DWORD address, WORD* word);
AcbStatus AcbDynReadImage(DWORD board, DWORD address, void* buffer, DWORD bytesPerRow, DWORD rows, DWORD boardPitch,
                          DWORD hostPitch, DWORD mode);
AcbStatus AcbDynWriteNByte(DWORD board, const void* buffer, DWORD address, DWORD count);
AcbStatus AcbDynQWriteNByte(DWORD board, const void* buffer, DWORD address, DWORD count, DWORD queue);
// The word (the second argument) goes on as its low 16 bits.
AcbStatus AcbDynWriteWord(DWORD board, DWORD word, DWORD address);
AcbStatus AcbDynWriteImage(DWORD board, const void* buffer, DWORD address, DWORD bytesPerRow, DWORD rows,
                           DWORD hostPitch, DWORD boardPitch, DWORD mode);
AcbStatus AcbDynExecutePCB(DWORD board, BYTE* pcb, DWORD timeoutSeconds);
AcbStatus AcbDynUpdatePCB(DWORD board, BYTE* pcb);
// Bound for the length of the call; the record's status (the unbind's is dropped).
AcbStatus AcbDynGetCFGRecord(DWORD index, LPSTR engine, AcbCfgValues* values);
// The text of a board status, cut to length - 1 characters and terminated;
// bound for the length of the call.
AcbStatus AcbDynGlobalError(AcbStatus status, LPSTR text, DWORD length);
// Binds first; the reference stays whatever the open answers.
AcbStatus AcbDynLoadAcbOpen(const LoadAcbOptions* options);
AcbStatus AcbDynLoadAcbExecute(DWORD lines, LPCSTR* cursor, DWORD* done);
// Closes the loader, then unbinds, as AcbDynClose does.
AcbStatus AcbDynLoadAcbClose();
// The flag goes on as its low 16 bits.
AcbStatus AcbDynLoadFont(DWORD board, LPCSTR file, DWORD fontId, DWORD flag);

// For tests: the use count and whether entry i (table order) is bound.
WORD use_count();
bool entry_bound(size_t index);

}  // namespace zrq::acb
