// A board process module for the enhancement tests ("Torrent Hardware ZPM",
// so WHELK100 puts it in its board slot). It holds the board's settings of
// board_settings.h, answers each command from a script, and appends every
// call it gets, with its argument and width, to a log:
//
//   script: the INI file named by ZVBOARD_SCRIPT (else C:\WINDOWS\zvboard.ini),
//     read when the module is created:
//     [Values]        setting name = first value (numbers in C notation, or text)
//     [Capabilities]  setting name = what a get with argument -1 answers (1 for
//                     a BOOL, the value's own bits for a flag set)
//     [Commands]      command number = answers in turn, e.g. "-115,-115,0,-38";
//                     0 once the list is used up
//     [Page]          Width, Height, Dpi: a successful command 1 puts a new
//                     white bitonal page of that size into hID (none without)
//     [Dialogs]       Refuse: the uActiveDialog values a set answers -33 for
//                     (e.g. "1,2"); Answer: what showing the dialog answers
//   log: the file named by ZVBOARD_LOG, one line a call:
//     "get 0804 -1 4", "set 0822 0 1 4", "command 1", "dialog".
// A set outside a setting's range answers -26, a width other than 2 or 4
// bytes -32506, an unknown setting -25, a capability of a setting without
// one -158.

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "board_page.h"
#include "board_settings.h"
#include "zcl310.h"
#include "zpm310.h"
#include "zpm_setting_rows.h"

namespace scripted {
namespace {

constexpr char kTag[4] = {'T', 'R', 'N', 'T'};
constexpr const char* kDefaultScript = "C:\\WINDOWS\\zvboard.ini";

struct Board {
  std::map<WORD, DWORD> values;
  std::map<WORD, DWORD> capabilities;
  std::map<WORD, std::string> texts;
  std::map<DWORD, std::deque<ZERR>> answers;
  PageShape page;
  std::set<DWORD> refusedDialogs;
  ZERR dialogAnswer = ZERR_OK;
  std::string log;
};

struct Instance {
  char tag[4];
  ZCLSETTable hTable;
  DWORD hID;
  DWORD uActiveDialog;
  DWORD dwVersion;
  DWORD dwZPMType;
  char szDescription[80];
  Board* board;
};

#define AT(member) static_cast<DWORD>(offsetof(Instance, member))
const zpm::SettingRow kFrameRows[] = {
    {ZPM_SET_DESCRIPTION, zpm::flags::kReadOnly, ZCLSET_STRING, 80, 1, AT(szDescription), 0, 0, 0,
     "Torrent Hardware ZPM", "szDescription"},
    {ZPM_SET_VERSION, zpm::flags::kReadOnly, ZCLSET_DWORD, 4, 1, AT(dwVersion), 0, 0, 0x10000, nullptr, "dwVersion"},
    {ZPM_SET_TYPE, zpm::flags::kReadOnly, ZCLSET_DWORD, 4, 1, AT(dwZPMType), 0, 0, 1, nullptr, "dwZPMType"},
    {ZPM_SET_ACTIVE_DIALOG, ZCLSET_F_NORANGE, ZCLSET_UINT, 4, 1, AT(uActiveDialog), 0, 0, 1, nullptr,
     "uActiveDialog"},
    {ZPM_SET_IMAGE, zpm::flags::kNotInIni, ZCLSET_UINT, 4, 1, AT(hID), 0, 0, 0, nullptr, "hID"},
};
#undef AT

const BoardSetting* find(DWORD id) {
  for (const BoardSetting& s : kBoardSettings) {
    if (s.id == id) return &s;
  }
  return nullptr;
}

void record(const Board& board, const char* format, ...) __attribute__((format(printf, 2, 3)));
void record(const Board& board, const char* format, ...) {
  if (board.log.empty()) return;
  std::FILE* file = std::fopen(board.log.c_str(), "a");
  if (file == nullptr) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(file, format, args);
  va_end(args);
  std::fputc('\n', file);
  std::fclose(file);
}

std::string script_text(const char* file, const char* section, const char* key) {
  char text[512] = "";
  GetPrivateProfileStringA(section, key, "", text, sizeof text, file);
  return text;
}

// A list of numbers in C notation, separated by commas or blanks.
std::deque<ZERR> numbers(const std::string& list) {
  std::deque<ZERR> out;
  for (const char* p = list.c_str(); *p != '\0';) {
    char* end = nullptr;
    const long v = std::strtol(p, &end, 0);
    if (end == p) break;
    out.push_back(static_cast<ZERR>(v));
    p = end;
    while (*p == ',' || *p == ' ') ++p;
  }
  return out;
}

void read_script(Board& board) {
  const char* env = std::getenv("ZVBOARD_SCRIPT");
  const char* file = env != nullptr ? env : kDefaultScript;
  for (const BoardSetting& s : kBoardSettings) {
    const std::string value = script_text(file, "Values", s.name);
    if (s.kind == Kind::kText) {
      board.texts[s.id] = value.empty() ? s.text : value;
    } else {
      board.values[s.id] = value.empty() ? s.value : static_cast<DWORD>(std::strtoll(value.c_str(), nullptr, 0));
    }
    if (s.kind == Kind::kBool || s.kind == Kind::kFlags) {
      const std::string cap = script_text(file, "Capabilities", s.name);
      const DWORD fallback = s.kind == Kind::kBool ? 1 : board.values[s.id];
      board.capabilities[s.id] = cap.empty() ? fallback : static_cast<DWORD>(std::strtoll(cap.c_str(), nullptr, 0));
    }
  }
  char keys[4096] = "";
  GetPrivateProfileStringA("Commands", nullptr, "", keys, sizeof keys, file);
  for (const char* key = keys; *key != '\0'; key += std::strlen(key) + 1) {
    board.answers[static_cast<DWORD>(std::strtoul(key, nullptr, 0))] = numbers(script_text(file, "Commands", key));
  }
  for (ZERR refused : numbers(script_text(file, "Dialogs", "Refuse"))) {
    board.refusedDialogs.insert(static_cast<DWORD>(refused));
  }
  board.dialogAnswer = static_cast<ZERR>(std::strtol(script_text(file, "Dialogs", "Answer").c_str(), nullptr, 0));
  board.page.width = GetPrivateProfileIntA("Page", "Width", 0, file);
  board.page.height = GetPrivateProfileIntA("Page", "Height", 0, file);
  board.page.dpi = GetPrivateProfileIntA("Page", "Dpi", 300, file);
  if (const char* log = std::getenv("ZVBOARD_LOG")) board.log = log;
}

ZERR create(Instance* self, DWORD_PTR value) {
  if (!ZCLIsValidDataPtr(self, sizeof *self, ZCL_PTR_WRITE)) return ZERR_BAD_HANDLE;
  std::memcpy(self->tag, kTag, sizeof kTag);
  self->board = new Board;
  read_script(*self->board);
  if (ZERR status = ZCLSETTableCreate(&self->hTable)) return status;
  if (value != 0) *reinterpret_cast<ZCLSETTable*>(value) = self->hTable;
  if (ZERR status = zpm::add_rows(self->hTable, kFrameRows)) return status;
  if (ZERR status = ZCLSETTableInitialize(self->hTable, self)) return status;
  record(*self->board, "create");
  return ZERR_OK;
}

bool good_width(DWORD size) { return size == 2 || size == 4; }

ZERR get(Board& board, const BoardSetting& s, LONG index, DWORD_PTR value, DWORD size) {
  if (index != 0 && index != -1) return ZERR_BAD_INDEX;
  if (value == 0) return ZERR_NULL;
  if (s.kind == Kind::kText) {
    if (index != 0) return ZERR_BAD_INDEX;
    const std::string& text = board.texts[s.id];
    if (size < text.size() + 1) return ZERR_BUFFER_SMALL;
    std::memcpy(reinterpret_cast<void*>(value), text.c_str(), text.size() + 1);
    return ZERR_OK;
  }
  if (!good_width(size)) return ZERR_PARAM_SIZE;
  DWORD v = board.values[s.id];
  if (index == -1) {
    if (s.kind != Kind::kBool && s.kind != Kind::kFlags) return ZERR_BAD_INDEX;
    v = board.capabilities[s.id];
  }
  std::memcpy(reinterpret_cast<void*>(value), &v, size);  // little-endian: the low bytes first
  return ZERR_OK;
}

ZERR set(Board& board, const BoardSetting& s, LONG index, DWORD_PTR value, DWORD size) {
  if (index != 0) return ZERR_BAD_INDEX;
  if (s.kind == Kind::kText) {
    if (value == 0) return ZERR_NULL;
    board.texts[s.id] = std::string(reinterpret_cast<const char*>(value), ::strnlen(reinterpret_cast<const char*>(value), s.size - 1));
    return ZERR_OK;
  }
  if (!good_width(size)) return ZERR_PARAM_SIZE;
  DWORD v = size == 2 || s.kind == Kind::kWord ? static_cast<DWORD>(value & 0xFFFF) : static_cast<DWORD>(value);
  LONG low = s.minimum, high = s.maximum;
  if (s.kind == Kind::kBool) low = 0, high = 1;
  if (low != high && (static_cast<LONG>(v) < low || static_cast<LONG>(v) > high)) return ZERR_BAD_VALUE;
  board.values[s.id] = v;
  return ZERR_OK;
}

ZERR command(Instance& self, DWORD number) {
  Board& board = *self.board;
  record(board, "command %u", static_cast<unsigned>(number));
  ZERR answer = ZERR_OK;
  auto it = board.answers.find(number);
  if (it != board.answers.end() && !it->second.empty()) {
    answer = it->second.front();
    it->second.pop_front();
  }
  if (number == ZPM_CMD_PROCESS && answer == ZERR_OK && board.page.width != 0) {
    DWORD page = 0;
    if (ZERR status = make_page(board.page, &page)) return status;
    self.hID = page;
  }
  return answer;
}

}  // namespace
}  // namespace scripted

using scripted::Instance;

ZEXPORT ZERR WINAPI ZPM_ProcessProc(void* instance, DWORD message, DWORD id, LONG index, DWORD_PTR value,
                                    DWORD size) {
  if (message == ZPM_MSG_PRIVATE_SIZE) {
    if (value == 0) return ZERR_NULL;
    *reinterpret_cast<DWORD*>(value) = sizeof(Instance);
    return ZERR_OK;
  }
  auto* self = static_cast<Instance*>(instance);
  if (message == ZPM_MSG_CREATE) return scripted::create(self, value);
  if (ZPM_DefProcessProc(instance, 0, 0, 0, 0, 0) != ZERR_OK) return ZERR_BAD_HANDLE;
  if (std::memcmp(self->tag, scripted::kTag, sizeof scripted::kTag) != 0 || self->board == nullptr) {
    return ZERR_BAD_HANDLE;
  }
  scripted::Board& board = *self->board;
  switch (message) {
    case ZPM_MSG_DESTROY: {
      scripted::record(board, "destroy");
      delete self->board;
      self->board = nullptr;
      std::memset(self->tag, 0, sizeof self->tag);
      const ZERR status = ZCLSETTableDestroy(self->hTable);
      self->hTable = 0;
      return status;
    }
    case ZPM_MSG_DIALOG:
      scripted::record(board, "dialog");
      return board.dialogAnswer;
    case ZPM_MSG_GET:
    case ZPM_MSG_SET: {
      const bool get = message == ZPM_MSG_GET;
      if (get) {
        scripted::record(board, "get %04x %d %u", static_cast<unsigned>(id), static_cast<int>(index),
                         static_cast<unsigned>(size));
      } else {
        scripted::record(board, "set %04x %d %ld %u", static_cast<unsigned>(id), static_cast<int>(index),
                         static_cast<long>(static_cast<LONG>(value)), static_cast<unsigned>(size));
      }
      if (const scripted::BoardSetting* s = scripted::find(id)) {
        return get ? scripted::get(board, *s, index, value, size) : scripted::set(board, *s, index, value, size);
      }
      if (id < 0x8000) return ZERR_BAD_ID;
      if (!get && id == ZPM_SET_ACTIVE_DIALOG && board.refusedDialogs.count(static_cast<DWORD>(value)) != 0) return -33;
      break;
    }
    case ZPM_MSG_COMMAND:
      return scripted::command(*self, id);
    default:
      break;
  }
  return ZPM_DefProcessProc(instance, message, id, index, value, size);
}
