// The engines of the board configuration: their records, types, board
// memory and information lines.

#include "board/engines.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "binding/acb_binding.h"
#include "binding/command_blocks.h"
#include "zrq310.h"

namespace zvdlg {
namespace {

// 0x111 and 0x110 are the two boards the engine-type filter treats apart.
constexpr std::array<EngineType, 11> kEngineTypes{{
    {0x105, "TX1200"},
    {0x1001, "TX450"},
    {0x1303, "TX470"},
    {0x1204, "TX490"},
    {0x30A, "TX3010"},
    {0x309, "TX3000"},
    {0x30B, "TX3060"},
    {0x30C, "TX3080"},
    {0x910F, "ISIS"},
    {0x111, "TX3100"},
    {0x110, "TX3200"},
}};

// Size of the stack array in ZDListEngineInfo. The limit counts records as they are read, before
// TX460 is dropped, so a TX460 among the first ten leaves nine to search.
constexpr LONG kFindLimit = 10;
constexpr size_t kBoardInfoSize = 36;
// Two DWORDs are read from the board information, at bytes 8 to 11 and 16 to 19, both inside its
// 36 bytes.
constexpr size_t kMemoryLow = 8;
constexpr size_t kMemoryHigh = 16;
constexpr char kIndent[] = "   ";

// Statuses that cost a single record; the reading goes on with the next index instead of stopping.
bool passed_over(ZERR status) {
  return status == kBadEngine || status == ZERR_BAD_VALUE || status == ZERR_BAD_PARAM;
}

void add_line(HWND list, const std::string& text) {
  SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// Uppercase digits without a prefix, so 0x300 shows as "300". A DWORD needs at most eight digits,
// which leaves room in the buffer.
std::string hex(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "%lX", static_cast<unsigned long>(value));
  return text;
}

// A failed query and a size of zero give the same text, so the list shows no error status for the
// board.
std::string memory_text(LPCSTR engine) {
  DWORD size = 0;
  if (ZDBoardMemory(engine, &size) != ZERR_OK || size == 0) return library_string(kNotInitialised);
  return std::to_string(size) + library_string(kBytesText);
}

// The lines of one engine, each after `indent`.
void engine_lines(HWND list, const AcbCfgRecord& record, bool module, bool software, bool memory,
                  const char* indent) {
  const std::string na = library_string(kNotApplicable);
  // Null for a type missing from the table. Only the branch without `module` appends it, so
  // callers must rule out null before they pass `module` as false.
  const LPCSTR type = engine_type_text(record.modelCode);
  if (module) {
    add_line(list, indent + library_string(kTypeText) + library_string(kSoftwareTypeText));
  } else {
    add_line(list, indent + library_string(kTypeText) + type);
  }
  const bool none = module || software;
  add_line(list, indent + library_string(kIrqText) + (none ? na : std::to_string(record.irq)));
  add_line(list, indent + library_string(kIoText) + (none ? na : hex(record.ioBase)));
  // The board is opened only when memory_text is really evaluated: not without `memory`, and not
  // for module or software engines, which get "n/a".
  if (memory) add_line(list, indent + library_string(kMemoryText) + (none ? na : memory_text(record.szEngine)));
}

}  // namespace

LPCSTR engine_type_text(DWORD type) {
  for (const EngineType& t : kEngineTypes) {
    if (t.code == type) return t.text;
  }
  return nullptr;
}

// Hands out the static table itself, so the pointer stays valid and must not be freed. `count` is
// written without a check and must not be null.
const EngineType* engine_types(size_t* count) {
  *count = kEngineTypes.size();
  return kEngineTypes.data();
}

std::string library_string(UINT id) {
  char text[256] = "";
  // A missing string gives an empty one, so the callers can concatenate the result without testing
  // it.
  if (LoadStringA(instance(), id, text, sizeof text) <= 0) return {};
  return text;
}

ZERR ZDReadAcbCfgRecords(LONG count, AcbCfgRecord* records, LONG* number) {
  if (number == nullptr) return ZERR_BAD_POINTER;
  *number = 0;
  if (records == nullptr && count > 0) return ZERR_BAD_POINTER;
  // `index` walks the configuration while *number counts the filled slots, so a passed-over record
  // leaves no gap. If indexes 0 and 2 parse, 1 gives kBadEngine and 3 is the end, records[0] and
  // records[1] hold indexes 0 and 2 and *number is 2. The kMostRecords bound ends the loop even
  // when no slot is ever filled.
  for (LONG index = 0; index < kMostRecords && *number < count; ++index) {
    // Parsed into a local, so a failed parse leaves the caller's array untouched.
    AcbCfgRecord record;
    const ZERR status = ZRQ_ParseAcbCFGRecord(index, &record);
    if (status == ZERR_END_OF_FILE || status == kConfigEnd) return ZERR_OK;
    if (passed_over(status)) continue;
    if (status != ZERR_OK) return status;
    records[(*number)++] = record;
  }
  return ZERR_OK;
}

ZERR ZDReadEngineRecords(LONG count, AcbCfgRecord* records, LONG* number) {
  const ZERR status = ZDReadAcbCfgRecords(count, records, number);
  LONG kept = 0;
  // Compacts in place: `kept` never passes `i`, so no unread record is overwritten and the order
  // stays. After a failed read the records gathered before it are still filtered, and the status
  // is returned with them.
  for (LONG i = 0; i < *number; ++i) {
    if (std::strcmp(records[i].szEngine, kTx460) != 0) records[kept++] = records[i];
  }
  *number = kept;
  return status;
}

ZERR ZDBoardMemory(LPCSTR engine, DWORD* size) {
  if (engine == nullptr || size == nullptr) return ZERR_BAD_POINTER;
  *size = 0;
  DWORD board = 0;
  const AcbStatus opened = zrq::acb::AcbDynOpen(engine, &board);
  if (opened != 0) {
    // The open binds even when it fails; the reference goes again.
    zrq::acb::AcbDynUnbind();
    return ZRQStatusXlate(opened, 0);
  }
  BYTE info[kBoardInfoSize] = {};
  const AcbStatus asked = zrq::acb::AcbPcbBoardInfo(board, info);
  // Closed before `asked` is looked at, so a failed query does not leave the board open. When both
  // fail, the query's status is the one returned.
  const AcbStatus closed = zrq::acb::AcbDynClose(board);
  if (asked != 0) return ZRQStatusXlate(asked, 0);
  if (closed != 0) return ZRQStatusXlate(closed, 0);
  DWORD low = 0, high = 0;
  // Copied bytewise, because the byte buffer promises no alignment for a DWORD.
  std::memcpy(&low, info + kMemoryLow, sizeof low);
  std::memcpy(&high, info + kMemoryHigh, sizeof high);
  *size = low + high;
  return ZERR_OK;
}

ZERR ZDListBoardInfo(HANDLE, HWND list, LONG index, BOOL module, const AcbCfgRecord* records) {
  if (records == nullptr || index < 0) return ZERR_BAD_PARAM;
  if (!list) return kCorrupt;
  // The array comes without a count, so the caller must keep `index` below the number of records
  // it read.
  const AcbCfgRecord& record = records[index];
  // A module source needs no known type, since its type line does not use the table. Otherwise an
  // unknown type gives one line and still counts as success.
  if (engine_type_text(record.modelCode) == nullptr && !module) {
    add_line(list, kIndent + library_string(kNotAvailable));
    return ZERR_OK;
  }
  engine_lines(list, record, module != FALSE, false, true, kIndent);
  return ZERR_OK;
}

ZERR ZDFindEngineRecord(HWND dialog, INT combo, const AcbCfgRecord* records, LONG count, LONG* index, LPSTR buffer,
                        INT size) {
  if (index == nullptr || buffer == nullptr || size <= 0) return ZERR_BAD_POINTER;
  if (records == nullptr || count <= 0) return ZERR_BAD_PARAM;
  if (ZERR status = ZDGetComboText(dialog, combo, buffer, size)) return status;
  for (LONG i = 0; i < count; ++i) {
    // The comparison is exact, case included, and the first match wins. Without a match *index
    // keeps its old value, though the buffer already holds the combo's text.
    if (std::strcmp(records[i].szEngine, buffer) == 0) {
      *index = i;
      return ZERR_OK;
    }
  }
  return ZERR_NOT_CAPABLE;
}

ZERR ZDListEngineInfo(HWND dialog, HANDLE session, INT combo, INT listId) {
  const HWND list = GetDlgItem(dialog, listId);
  if (!list) return kCorrupt;
  // Cleared before anything is read, so a failure further down leaves an empty list, not the lines
  // of the engine shown before.
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  AcbCfgRecord records[kFindLimit];
  LONG count = 0;
  if (ZERR status = ZDReadEngineRecords(kFindLimit, records, &count)) return status;
  LONG index = 0;
  char name[16] = "";
  if (ZERR status = ZDFindEngineRecord(dialog, combo, records, count, &index, name, sizeof name)) return status;
  const AcbCfgRecord& record = records[index];
  const LPCSTR type = engine_type_text(record.modelCode);
  if (type == nullptr) {
    add_line(list, library_string(kNotAvailable));
  } else {
    // Without a valid session the memory line is left out altogether, and the board is not opened.
    const bool memory = ZVBoardValidateHandle(session) == ZERR_OK;
    // The software bit is tested in the type code: 0x1001 & 0x1000 is nonzero, so TX450 shows
    // "n/a", while 0x30A & 0x1000 is 0 and TX3010 shows its own values.
    engine_lines(list, record, false, (record.modelCode & kSoftwareEngine) != 0, memory, "");
  }
  // Index -1 takes the selection off the list box.
  SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  return ZERR_OK;
}

}  // namespace zvdlg
