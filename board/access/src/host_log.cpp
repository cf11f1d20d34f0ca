// The host command log: one per process, started and stopped by reference
// count. A 16-byte header, then records of 32 bytes each followed by the
// issued block or the answer. With a byte limit the record area is reused
// from its start, so the newest records overwrite the oldest.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "acb/device_interface.h"
#include "host_log.h"
#include "win/export.h"
#include "win/file.h"
#include "win/time.h"

namespace acbaccess {
namespace {

constexpr DWORD kFileMagic = 0xDDAA2211;
constexpr DWORD kFileVersion = 10000;
constexpr DWORD kRecordMagic = 0xEE1133AA;
constexpr DWORD kHeaderBytes = 16;
constexpr DWORD kRecordBytes = 32;
constexpr DWORD kLargestUnlimitedSize = 55;
constexpr char kDefaultName[] = "acb.log";
constexpr AcbStatus kCannotOpenFile = 0x40001010;

// A record wraps the area when fewer bytes than this remain: room for a
// record with its block and a full parameter area.
constexpr int64_t kWrapMargin = 236;

constexpr BYTE kFlagBlock = 1;
constexpr BYTE kFlagAnswer = 2;
constexpr WORD kLevelQuietPolls = 1;  // leave out updates of blocks not yet answered

// The block fields a record copies: class, command, parameter count, flags
// and sequence from byte 8; the answer header from byte 20.
constexpr size_t kBlockFieldsAt = 8;
constexpr size_t kBlockFieldsBytes = 12;
constexpr size_t kAnswerHeaderAt = 20;
constexpr size_t kAnswerHeaderBytes = 16;
// A block never carries more than this many parameter or answer bytes; the
// log copies no more, whatever a malformed block claims.
constexpr size_t kAreaLimit = ACB_PCB_MAX_PARAMETERS;
constexpr size_t kLargestRecord = kRecordBytes + kAnswerHeaderBytes + 2 * kAreaLimit;
static_assert(kRecordBytes + kBlockFieldsBytes + kAreaLimit == kWrapMargin);

struct LogState {
  HANDLE file = INVALID_HANDLE_VALUE;
  DWORD references = 0;
  DWORD next_record = 0;
  DWORD limit = 0;          // bytes of the record area; 0: no limit
  int64_t remaining = 0;    // below zero once a long record ran past the limit
  bool paused = false;
  WORD level = 0;
};

// Records of different threads interleave in the file, each one whole and
// numbered once.
LogState g_log;
std::mutex g_log_lock;

bool running() { return g_log.references > 0 && g_log.file != INVALID_HANDLE_VALUE; }

void put_u16(BYTE* at, WORD value) {
  at[0] = static_cast<BYTE>(value);
  at[1] = static_cast<BYTE>(value >> 8);
}

void put_u32(BYTE* at, DWORD value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<BYTE>(value >> (8 * i));
}

bool write_bytes(const BYTE* bytes, size_t count) {
  DWORD written = 0;
  return WriteFile(g_log.file, bytes, static_cast<DWORD>(count), &written, nullptr) && written == count;
}

// One record with its data, as it goes to the file.
struct Record {
  BYTE bytes[kLargestRecord];
  size_t size = kRecordBytes;

  void append(const BYTE* from, size_t count) {
    std::memcpy(bytes + size, from, count);
    size += count;
  }
};

AcbPcbHead head_of(const BYTE* pcb) {
  AcbPcbHead head;
  std::memcpy(&head, pcb, sizeof head);
  return head;
}

size_t parameter_bytes(const AcbPcbHead& head) { return std::min<size_t>(head.parameterBytes, kAreaLimit); }

bool carries_sequence(DWORD type) { return type == kLogExecuted || type == kLogWaited || type == kLogUpdated; }

// Types 1 to 3 carry the answer when the operation succeeded on an answered block.
bool carries_answer(DWORD type, const AcbPcbHead& head, AcbStatus status) {
  return carries_sequence(type) && status == 0 && head.done != 0;
}

void append_block_data(Record& r, DWORD type, const BYTE* pcb, AcbStatus status) {
  const AcbPcbHead head = head_of(pcb);
  const size_t parameters = parameter_bytes(head);
  if (type == kLogExecuting) {
    r.bytes[31] |= kFlagBlock;
    r.append(pcb + kBlockFieldsAt, kBlockFieldsBytes);
    r.append(pcb + sizeof(AcbPcbHead), parameters);
  } else if (carries_answer(type, head, status)) {
    r.bytes[31] |= kFlagAnswer;
    r.append(pcb + kAnswerHeaderAt, kAnswerHeaderBytes);
    r.append(pcb + sizeof(AcbPcbHead) + parameters, std::min<size_t>(head.answerBytes, kAreaLimit));
  }
}

void fill_record(Record& r, DWORD type, DWORD board, const BYTE* pcb, AcbStatus status) {
  const AcbPcbHead head = pcb != nullptr ? head_of(pcb) : AcbPcbHead{};
  put_u32(r.bytes + 0, kRecordMagic);
  put_u32(r.bytes + 4, GetTickCount());
  put_u32(r.bytes + 8, status);
  put_u32(r.bytes + 12, carries_sequence(type) ? head.sequence : 0);
  put_u32(r.bytes + 16, static_cast<DWORD>(reinterpret_cast<uintptr_t>(pcb)));
  put_u32(r.bytes + 20, g_log.next_record++);
  put_u32(r.bytes + 24, board);
  put_u16(r.bytes + 28, head.command);
  r.bytes[30] = static_cast<BYTE>(type);
  r.bytes[31] = 0;
  if (pcb != nullptr) append_block_data(r, type, pcb, status);
}

// Marks the end of the area with the record's head as type 6 (no data
// follows it) and goes back to the start of the area.
void wrap_area(const Record& r) {
  BYTE marker[kRecordBytes];
  std::memcpy(marker, r.bytes, kRecordBytes);
  marker[30] = static_cast<BYTE>(kLogWrapped);
  marker[31] = 0;
  write_bytes(marker, kRecordBytes);
  SetFilePointer(g_log.file, kHeaderBytes, nullptr, FILE_BEGIN);
  g_log.remaining = g_log.limit;
}

// An update of a block not yet answered: left out at level bit 0, else
// recorded with status 0.
bool unanswered_poll(DWORD type, const BYTE* pcb) {
  return type == kLogUpdated && pcb != nullptr && head_of(pcb).done == 0;
}

// Writes one record; the caller holds the log lock.
void write_record(DWORD type, DWORD board, const BYTE* pcb, AcbStatus status) {
  if (!running()) return;
  if (unanswered_poll(type, pcb)) {
    if (g_log.level & kLevelQuietPolls) return;
    status = 0;
  }
  if (g_log.paused) {
    ++g_log.next_record;
    return;
  }
  Record r;
  fill_record(r, type, board, pcb, status);
  if (g_log.limit != 0 && g_log.remaining < kWrapMargin) wrap_area(r);
  g_log.remaining -= static_cast<int64_t>(r.size);
  write_bytes(r.bytes, r.size);
}

DWORD area_limit(DWORD size) { return size > kLargestUnlimitedSize ? size - kHeaderBytes : 0; }

bool write_header(DWORD limit) {
  BYTE header[kHeaderBytes];
  put_u32(header + 0, kFileMagic);
  put_u32(header + 4, GetTickCount());
  put_u32(header + 8, kFileVersion);
  put_u32(header + 12, limit);
  return write_bytes(header, sizeof header);
}

AcbStatus open_log(WORD level, LPCSTR name, DWORD size) {
  const char* path = name != nullptr && *name != '\0' ? name : kDefaultName;
  HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
  if (file == INVALID_HANDLE_VALUE) return kCannotOpenFile;
  const DWORD limit = area_limit(size);
  g_log.file = file;
  if (!write_header(limit)) {
    CloseHandle(file);
    g_log.file = INVALID_HANDLE_VALUE;
    return kCannotOpenFile;
  }
  g_log.limit = limit;
  g_log.remaining = limit;
  g_log.next_record = 1;
  g_log.paused = false;
  g_log.level = level;
  return 0;
}

AcbStatus start_log(WORD level, LPCSTR name, DWORD size) {
  if (g_log.references == 0) {
    if (AcbStatus status = open_log(level, name, size); status != 0) return status;
    install_log_hook(write_log_record);  // a back end without the operation writes no records
  }
  ++g_log.references;
  return 0;
}

void stop_log() {
  if (g_log.references == 1) {
    write_record(kLogStopped, 0, nullptr, 0);
    CloseHandle(g_log.file);
    g_log.file = INVALID_HANDLE_VALUE;
  }
  if (g_log.references > 0) --g_log.references;
}

}  // namespace

void write_log_record(DWORD type, DWORD board, const BYTE* pcb, AcbStatus status) {
  std::lock_guard lock(g_log_lock);
  write_record(type, board, pcb, status);
}

}  // namespace acbaccess

ZEXPORT AcbStatus WINAPI AcbHostLog(DWORD type, DWORD level, LPCSTR file, DWORD size, DWORD) {
  std::lock_guard lock(acbaccess::g_log_lock);
  switch (type) {
    case 0: return acbaccess::start_log(static_cast<WORD>(level), file, size);
    case 1: acbaccess::stop_log(); break;
    case 2: acbaccess::g_log.paused = true; break;
    case 3: acbaccess::g_log.paused = false; break;
    default: break;
  }
  return 0;
}
