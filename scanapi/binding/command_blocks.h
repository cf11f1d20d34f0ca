#pragma once
// Board command blocks: one small builder per command the scanning API sends
// the board operating system. Each fills a block of its own (zeroed over the
// command's length), issues it through the access library (class 346, a
// 20-second wait unless said otherwise) and copies the answer out. Values go
// in host byte order; a record that needs the board's order is converted by
// its caller. Every builder returns the status of the issue untranslated.

#include <cstddef>

#include "win/types.h"
#include "zrq/acb_services.h"

namespace zrq::acb {

// Statuses the builders make themselves.
inline constexpr AcbStatus kNoMessage = 0x50000001u;   // a message call found no message
inline constexpr AcbStatus kZeroArgument = 0x50000002u;  // address or task handle 0: nothing issued
// The scanner primitive's busy answer.
inline constexpr AcbStatus kScannerBusy = 0x3003101Bu;
// Issues of a busy command: the retry's and the wait's polls.
inline constexpr int kBusyRetries = 60;

// Opens the board of an engine name (binding the board libraries while it is
// open); the argument order is the reverse of the access library's.
AcbStatus AcbPcbOpen(DWORD* board, LPCSTR engine);
AcbStatus AcbPcbClose(DWORD board);

void AcbPcbZero(BYTE* block, size_t length);
// Stores the class word and the wait flag, then issues the block.
AcbStatus AcbPcbExecute(DWORD board, BYTE* block, DWORD timeoutSeconds, WORD wait);
// Up to 60 issues while the scanner answers busy, each busy answer followed
// by the pause (command 103 with 1).
AcbStatus AcbPcbExecuteBusyRetry(DWORD board, BYTE* block);
// One issue; while busy, polls the scanner status (command 157) with a pause
// between polls, at most 60 polls, and gives the first status that is not
// busy (or busy after the last poll).
AcbStatus AcbPcbExecuteBusyWait(DWORD board, BYTE* block);

AcbStatus AcbPcbAllocMem(DWORD board, DWORD* address, DWORD size);
AcbStatus AcbPcbAllocMemAlt(DWORD board, DWORD* address, DWORD size);
// Command 4, then command 1 when 4 succeeded without an address.
AcbStatus AcbPcbAllocMemAny(DWORD board, DWORD* address, DWORD size);
AcbStatus AcbPcbReleaseMem(DWORD board, DWORD address);
AcbStatus AcbPcbCmd3(DWORD board, BYTE* out44);
AcbStatus AcbPcbDeleteFile(DWORD board, DWORD fileId, WORD flag);
AcbStatus AcbPcbTaskOpen(DWORD board, DWORD* handle, DWORD objectId);
AcbStatus AcbPcbTaskClose(DWORD board, DWORD* handleVariable, DWORD handle);
AcbStatus AcbPcbGetMessage(DWORD board, BYTE* message16, DWORD task);
AcbStatus AcbPcbWaitMessage(DWORD board, BYTE* message16, DWORD task, DWORD wait);
AcbStatus AcbPcbSendMessage(DWORD board, const BYTE* message16, DWORD task);
AcbStatus AcbPcbCmd31(DWORD board, DWORD* out, DWORD value);
AcbStatus AcbPcbBoardInfo(DWORD board, BYTE* out36);
AcbStatus AcbPcbCmd103(DWORD board, DWORD value);
AcbStatus AcbPcbQueryCode(DWORD board, WORD code, BYTE* out16);
AcbStatus AcbPcbSendCode(DWORD board, WORD code);
AcbStatus AcbPcbCmd142(DWORD board, BYTE* out16);
AcbStatus AcbPcbCmd148(DWORD board, WORD* reserved, DWORD value);
AcbStatus AcbPcbCmd149(DWORD board);
AcbStatus AcbPcbCmd150(DWORD board);
AcbStatus AcbPcbCmd151(DWORD board);
AcbStatus AcbPcbCmd143(DWORD board, BYTE* out136, DWORD* pair);
AcbStatus AcbPcbCmd144(DWORD board, const DWORD values[7], DWORD* out, DWORD* pair);
AcbStatus AcbPcbCmd152(DWORD board, const BYTE* request88, BYTE* out84);
AcbStatus AcbPcbScnAttr(DWORD board, DWORD p1, WORD p2, WORD p3, DWORD p4, DWORD* a, WORD* b, DWORD* c,
                        DWORD* pair);
// Issued without waiting into the caller's block of 80 bytes, which stays
// with the driver until answered (poll it with AcbDynUpdatePCB).
AcbStatus AcbPcbScnAttrAsync(DWORD board, DWORD p1, WORD p2, WORD p3, DWORD p4, BYTE* block80);
AcbStatus AcbPcbCmd157(DWORD board, BYTE* out96);
AcbStatus AcbPcbCmd337(DWORD board, DWORD* out, DWORD value);
AcbStatus AcbPcbCmd339(DWORD board, DWORD value);

}  // namespace zrq::acb
