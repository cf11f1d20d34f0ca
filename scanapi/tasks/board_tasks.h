#pragma once
// The board tasks' table and the steps the task calls, the scan jobs and the
// image store share.

#include <array>
#include <cstring>

#include "session/session.h"
#include "zcl/exception.h"
#include "zrq/acb_services.h"
#include "zrq/session_settings.h"

namespace zrq::tasks {

enum TaskType : int {
  kScan = 0,
  kRotate = 1,
  kCompress = 2,
  kScale = 3,
  kBarcode = 4,
  kOutput5 = 5,
  kOutput6 = 6,
  kUnused = 7,
  kDeskew = 8,
  kDecompress = 9,
  kPatch = 10,
};

// One task type: the board object it opens, its parameter block and the
// session settings that go with it (0 where it has none).
struct TaskKind {
  DWORD object;
  DWORD blockSize;
  const char* swapFormat;
  DWORD enableId;
  DWORD versionId;
  DWORD blockTypeId;
  DWORD blockSizeId;
};

inline constexpr std::array<TaskKind, kTaskTypes> kTaskKinds = {{
    {1, 100, "10d2wdd8w4w4w4d", ZVS_bScanEnable, ZVS_uScanVersion, ZVS_uScanBlockType, ZVS_dwScanBlockSize},
    {2, 56, "10d2wd4w", ZVS_bRotateEnable, ZVS_uRotateVersion, ZVS_uRotateBlockType, ZVS_dwRotateBlockSize},
    {3, 72, "10d2wd4w4d", ZVS_bCompEnable, ZVS_uCompVersion, ZVS_uCompBlockType, ZVS_dwCompBlockSize},
    {4, 64, "10d2wd4w2w2w", ZVS_bScaleEnable, ZVS_uScaleVersion, ZVS_uScaleBlockType, ZVS_dwScaleBlockSize},
    {6, 88, "10d2wd20w", ZVS_bBarEnable, ZVS_uBarVersion, ZVS_uBarBlockType, ZVS_dwBarBlockSize},
    {10, 0, nullptr, 0, 0, 0, 0},
    {11, 0, nullptr, 0, 0, 0, 0},
    {0, 0, nullptr, 0, 0, 0, 0},
    {7, 68, "10d2wd4w6w", ZVS_bSkewEnable, ZVS_uSkewVersion, ZVS_uSkewBlockType, ZVS_dwSkewBlockSize},
    {5, 84, "10d2wd4ww4ww4d", ZVS_bDecompEnable, ZVS_uDecompVersion, ZVS_uDecompBlockType, ZVS_dwDecompBlockSize},
    {8, 68, "10d2wd4wd", ZVS_bPatchEnable, ZVS_uPatchVersion, ZVS_uPatchBlockType, ZVS_dwPatchBlockSize},
}};
static_assert(kTaskKinds.size() == 11);

// The page queue of the scan task, opened with it.
inline constexpr DWORD kPageQueueObject = 12;

// Block types: a task that hands on pieces of a raw page, and one that
// hands on whole pages for its successor's own processing.
inline constexpr DWORD kPieces = 770;
inline constexpr DWORD kWholePages = 771;

// Offsets of the parameter block's common head.
inline constexpr size_t kLinkHandles = 0;
inline constexpr size_t kLinkBlocks = 20;
inline constexpr size_t kBlockType = 40;
inline constexpr size_t kBlockSizeAt = 44;
inline constexpr size_t kHeadSize = 48;

// Task messages: code, a zero word, three values.
inline constexpr WORD kVersionQuery = 0x401;
inline constexpr WORD kVersionQuerySub = 0x501;
inline constexpr WORD kStart = 0x402;
inline constexpr WORD kAbort = 0x403;
inline constexpr char kMessageFormat[] = "2w3d";
inline constexpr size_t kMessageSize = 16;

struct Message {
  WORD code = 0;
  WORD sub = 0;
  DWORD first = 0;
  DWORD second = 0;
  DWORD third = 0;
};

// The boards a task call acts on: the master and, when open, the slave.
inline int board_count(const ZVSession& s) { return s.bSlaveOpen ? 2 : 1; }

// Little-endian fields of a host block image.
inline void put16(BYTE* block, size_t at, DWORD value) {
  const WORD v = static_cast<WORD>(value);
  std::memcpy(block + at, &v, 2);
}
inline void put32(BYTE* block, size_t at, DWORD value) { std::memcpy(block + at, &value, 4); }
inline WORD get16(const BYTE* block, size_t at) {
  WORD v;
  std::memcpy(&v, block + at, 2);
  return v;
}
inline DWORD get32(const BYTE* block, size_t at) {
  DWORD v;
  std::memcpy(&v, block + at, 4);
  return v;
}

// Board traffic, board statuses translated. A block or message crosses in
// the board's byte order when the board needs it (converted in a copy; the
// caller's stays in host order).
ZERR xlate(AcbStatus status);
void to_board(const ZVBoard& board, BYTE* bytes, const char* format);
ZERR send_message(const ZVBoard& board, DWORD task, const Message& message);
// One message without waiting: -115 when there is none.
ZERR take_message(const ZVBoard& board, DWORD task, Message* message);
// Writes `size` bytes; the format converts the bytes it covers.
ZERR write_block(const ZVBoard& board, DWORD address, const BYTE* bytes, DWORD size, const char* format);

// Settings read through the table: the value (element 0) or capability; a
// failed read gives `fallback`.
DWORD setting(ZVSession& s, DWORD id, DWORD fallback = 0);
DWORD capability(ZVSession& s, DWORD id);
void set_setting(ZVSession& s, DWORD id, DWORD value);
void set_capability(ZVSession& s, DWORD id, DWORD value);
// The capability of the scanner's function word.
DWORD function_capability(ZVSession& s);
// The duplex flag of a job: the scanner turns the page itself (duplex
// capability 2) and bDuplex is on.
bool scanner_duplex(ZVSession& s);

// Steps of the task calls on a resolved session.
ZERR init(ZVSession& s);
ZERR open_all(ZVSession& s);
ZERR close_all(ZVSession& s);
ZERR open_task(ZVSession& s, int type);
ZERR close_task(ZVSession& s, int type);
ZERR link(ZVSession& s, int from, int to);
ZERR unlink(ZVSession& s, int type);
ZERR set_default_links(ZVSession& s, bool diskSource, bool scaledSecondImage);
ZERR update(ZVSession& s, LONG pages);
ZERR flush(ZVSession& s);

// The parameter block of one task filled for a job (host byte order).
ZERR fill_block(ZVSession& s, int boardIndex, int type, LONG pages, BYTE* block);

// The number of page buffers the scan task keeps (and, for a scan in
// pieces, its block size) from the board's free memory and the page size.
ZERR page_buffers(ZVSession& s, int boardIndex, bool duplexFlag, DWORD pageBytes, DWORD* count);

// Page-data records: read one (229 bytes, host order) from the board; copy
// the barcode list and learn record it names into the slot (kind 5), each
// list record's board memory given back; lower its reference count and
// write it back, or at 0 give back its board memory and its data's.
ZERR read_record(const ZVBoard& board, DWORD address, BYTE* record);
ZERR copy_record_lists(ZVSession& s, const ZVBoard& board, ZVPageSlot& slot);
ZERR release_record(const ZVBoard& board, DWORD address, BYTE* record);

// An entry point's body on the resolved session, under the exception
// guard; -16 for a handle that is not a session.
template <typename Body>
ZERR with_session(HANDLE token, Body body) {
  return zcl::guarded(__FILE__, __LINE__, [&]() -> ZERR {
    ZVSession* s = ZVSessionResolve(token);
    if (s == nullptr) return ZERR_BAD_HANDLE;
    return body(*s);
  });
}

}  // namespace zrq::tasks
