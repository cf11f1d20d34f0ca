#pragma once
// The scan pipeline on the board: the board tasks, their parameter blocks
// and links, the routing of a page through them, and the job's start,
// page requests, stop, halt and the emptying of the task mailboxes.

#include <cstdint>

#include "module/instance.h"

namespace trn {

// Task types (slots of TrnBoard).
enum TaskType : int {
  kTypeScan = 0,
  kTypeRotate = 1,
  kTypeCompress = 2,
  kTypeScale = 3,
  kTypeBarcode = 4,
  kTypeOutput = 5,
  kTypeOutputSecond = 6,
  kTypeControl = 7,
  kTypeDeskew = 8,
  kTypeWindow = 9,
  kTypePatch = 10,
};
constexpr int kTaskTypes = 11;

// Hand-over modes of a block's head.
constexpr WORD kWholePages = 0x0303;
constexpr WORD kPieces = 0x0302;

// A message to or from a board task (16 bytes, "2w3d").
struct TaskMessage {
  WORD word;
  WORD sub;
  DWORD first;
  DWORD second;
  DWORD third;
};
constexpr WORD kMsgVersion = 0x0401;
constexpr WORD kMsgVersionSub = 0x0501;
constexpr WORD kMsgStart = 0x0402;
constexpr WORD kMsgEnd = 0x0403;

// The records of a page request, as they go to board memory.
struct EndorserRecord {
  WORD first;
  WORD second;
  DWORD fontId;
  WORD zero;
  BYTE pad[2];
  char text[80];
};
static_assert(sizeof(EndorserRecord) == 92);
struct ImprinterRecord {
  WORD first;
  WORD second;
  DWORD kind;
  char text[80];
};
static_assert(sizeof(ImprinterRecord) == 88);

// tasks.cpp
ZERR send_message(TrnInstance& self, DWORD task, const TaskMessage& message);
// One message from a task's mailbox; -115 when it is empty.
ZERR take_message(TrnInstance& self, DWORD task, TaskMessage* message);
// TrnTaskOpen; open_tasks opens types 0 to 10, a type that fails only has
// its links cleared.
ZERR task_open(TrnInstance& self, int type);
void open_tasks(TrnInstance& self);
WORD query_version(TrnInstance& self, DWORD handle);
ZERR task_link(TrnInstance& self, int from, int to);
ZERR task_unlink(TrnInstance& self, int type);
// Writes every enabled task's block; `pages` -1 for a continuous job.
ZERR send_task_blocks(TrnInstance& self, LONG pages);
// TrnDrainMessages: the mailboxes emptied, page records and page-request
// records given back. At most 1024 messages from a mailbox.
ZERR drain_messages(TrnInstance& self);

// routing.cpp
DWORD board_rotation_code(DWORD flag);
DWORD scanner_rotation_code(DWORD flag);
bool rotation_needed(const TrnInstance& self);
bool scanner_turns_pages(const TrnInstance& self);
ZERR route_page(TrnInstance& self);
ZERR choose_buffering(TrnInstance& self);
// TrnPageBytes, in 64 bits (the Part's 32-bit product can wrap).
uint64_t page_bytes(TrnInstance& self, DWORD width, DWORD height);
// TrnFlybyReserve: [Flyby] PostScan and CompressSize, the reserve they give.
ZERR flyby_reserve(TrnInstance& self, uint64_t* reserve);
struct PreScanShape {
  uint64_t size;
  bool held;
  bool boardRotation;
  bool duplex;
  bool twoSided;
};
ZERR prescan_count(TrnInstance& self, const PreScanShape& shape, LONG* count);
// The board memory report's three free-memory values (words 0, 6 and 1).
ZERR free_memory(TrnInstance& self, uint64_t values[3]);

// task_blocks.cpp: the writers, each given the job's page count.
ZERR write_scan_block(TrnInstance& self, LONG pages);
ZERR write_rotate_block(TrnInstance& self, LONG pages);
ZERR write_compress_block(TrnInstance& self, LONG pages);
ZERR write_scale_block(TrnInstance& self, LONG pages);
ZERR write_barcode_block(TrnInstance& self, LONG pages);
ZERR write_skew_block(TrnInstance& self, LONG pages);
ZERR write_window_block(TrnInstance& self, LONG pages);
ZERR write_patch_block(TrnInstance& self, LONG pages);
LONG board_compression_code(DWORD format);
WORD skew_slope(LONG tenths);

// scan_job.cpp
ZERR scan_start(TrnInstance& self, LONG pages);
ZERR scan_request(TrnInstance& self, const EndorserRecord* endorser, const ImprinterRecord* imprinter);
ZERR request_stop(TrnInstance& self);
ZERR check_stop_pending(TrnInstance& self);
void scan_halt(TrnInstance& self);
// Command 2's work: the halt, then the drain.
ZERR abort_scan(TrnInstance& self);

// The task table: id, block size, swap format and writer of each type.
struct TaskKind {
  DWORD id;
  DWORD blockBytes;  // 0: no parameter block
  const char* format;
  ZERR (*writer)(TrnInstance&, LONG);
};
inline constexpr TaskKind kTaskTable[kTaskTypes] = {
    {1, 100, "10d2wdd8w4w4w4d", write_scan_block},   {2, 56, "10d2wd4w", write_rotate_block},
    {3, 72, "10d2wd4w4d", write_compress_block},     {4, 64, "10d2wd4w2w2w", write_scale_block},
    {6, 88, "10d2wd20w", write_barcode_block},       {10, 0, nullptr, nullptr},
    {11, 0, nullptr, nullptr},                       {12, 0, nullptr, nullptr},
    {7, 68, "10d2wd4w6w", write_skew_block},         {5, 84, "10d2wd4ww4ww4d", write_window_block},
    {8, 68, "10d2wd4wd", write_patch_block},
};

}  // namespace trn
