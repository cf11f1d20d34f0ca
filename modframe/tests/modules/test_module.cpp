// A process module for the tests, loaded by file name like any other. On
// command 1 it appends its digit to the image handle (so a chain's order
// shows in the handle) and returns its failure setting. Every message it
// sees is appended to the trace file named by ZVTEST_TRACE, so tests see
// what reached which module in which order. Board settings (ids 0x400 to
// 0x4FF) are taken whatever they are. With ZVTEST_FAIL_CREATE set, create
// fails after the module has built its table; with ZVTEST_NO_TABLE set, the
// module has no settings table of its own. A get of kSelfId gives the
// address of the private instance, for tests of the default handler.

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "identity.h"
#include "zcl310.h"
#include "zpm310.h"
#include "zpm_setting_rows.h"

namespace {

struct Instance {
  char tag[4];
  ZCLSETTable hTable;
  DWORD digit;
  LONG failure;
  DWORD runs;
  DWORD option4;
  DWORD option5;
  DWORD option11;
  DWORD failCommand;
  DWORD board;
  DWORD hID;
  DWORD uActiveDialog;
  DWORD dwVersion;
  char szDescription[80];
};

constexpr char kTag[4] = {'.', 't', 's', 't'};
constexpr DWORD kSelfId = 0x7FFF;

#define AT(member) static_cast<DWORD>(offsetof(Instance, member))
constexpr DWORD kPlain = ZCLSET_F_NORANGE;
constexpr DWORD kNotInIni = ZCLSET_F_NOINILOAD | ZCLSET_F_NOINISAVE | ZCLSET_F_NORANGE;

zpm::SettingRow rows[] = {
    {1, kPlain, ZCLSET_UINT, 4, 1, AT(digit), 0, 0, 0, nullptr, "dwDigit"},
    {2, kPlain, ZCLSET_INT, 4, 1, AT(failure), 0, 0, 0, nullptr, "dwFailure"},
    {3, kNotInIni, ZCLSET_UINT, 4, 1, AT(runs), 0, 0, 0, nullptr, "dwRuns"},
    {4, kPlain, ZCLSET_DWORD, 4, 1, AT(option4), 0, 0, 0, nullptr, "dwOption4"},
    {5, kPlain, ZCLSET_DWORD, 4, 1, AT(option5), 0, 0, 7, nullptr, "dwOption5"},
    {6, kNotInIni, ZCLSET_DWORD, 4, 1, AT(failCommand), 0, 0, 0, nullptr, "dwFailCommand"},
    {11, kPlain, ZCLSET_DWORD, 4, 1, AT(option11), 0, 0, 0, nullptr, "dwOption11"},
    {ZPM_SET_DESCRIPTION, ZCLSET_F_READONLY | kPlain, ZCLSET_STRING, 80, 1, AT(szDescription), 0, 0, 0, "",
     "szDescription"},
    {ZPM_SET_VERSION, ZCLSET_F_READONLY | kPlain, ZCLSET_DWORD, 4, 1, AT(dwVersion), 0, 0, 0x10000, nullptr,
     "dwVersion"},
    {ZPM_SET_ACTIVE_DIALOG, 0, ZCLSET_UINT, 4, 1, AT(uActiveDialog), 0, 0, 1, nullptr, "uActiveDialog", 0, 1},
    {ZPM_SET_IMAGE, kNotInIni, ZCLSET_UINT, 4, 1, AT(hID), 0, 0, 0, nullptr, "hID"},
};
#undef AT

void trace(const char* format, unsigned long a = 0, long b = 0, unsigned long c = 0) {
  const char* path = std::getenv("ZVTEST_TRACE");
  if (path == nullptr) return;
  if (std::FILE* file = std::fopen(path, "a")) {
    std::fprintf(file, "%s ", kIdentity.name);
    std::fprintf(file, format, a, b, c);
    std::fputc('\n', file);
    std::fclose(file);
  }
}

ZERR create(Instance* self, ZCLSETTable* out) {
  std::memcpy(self->tag, kTag, sizeof kTag);
  self->digit = kIdentity.digit;
  self->failure = kIdentity.failure;
  if (std::getenv("ZVTEST_NO_TABLE") != nullptr) return ZERR_OK;
  for (zpm::SettingRow& row : rows) {
    if (row.id == 1) row.defaultValue = kIdentity.digit;
    if (row.id == 2) row.defaultValue = static_cast<DWORD>(kIdentity.failure);
    if (row.id == ZPM_SET_DESCRIPTION) row.defaultText = kIdentity.description;
  }
  if (ZERR status = ZCLSETTableCreate(&self->hTable)) return status;
  *out = self->hTable;  // the frame's default destroy takes it down from here
  if (ZERR status = zpm::add_rows(self->hTable, rows)) return status;
  if (ZERR status = ZCLSETTableInitialize(self->hTable, self)) return status;
  return std::getenv("ZVTEST_FAIL_CREATE") != nullptr ? ZERR_BAD_DATA : ZERR_OK;
}

bool board_setting(DWORD id) { return id >= 0x400 && id <= 0x4FF; }

}  // namespace

ZEXPORT ZERR WINAPI ZPM_ProcessProc(void* instance, DWORD message, DWORD id, LONG index, DWORD_PTR value,
                                    DWORD size) {
  auto* self = static_cast<Instance*>(instance);
  switch (message) {
    case ZPM_MSG_PRIVATE_SIZE:
      *reinterpret_cast<DWORD*>(value) = sizeof(Instance);
      return ZERR_OK;
    case ZPM_MSG_CREATE:
      return create(self, reinterpret_cast<ZCLSETTable*>(value));
    case ZPM_MSG_DESTROY:
      trace("destroy");
      break;
    case ZPM_MSG_DIALOG:
      trace("dialog");
      return ZERR_OK;
    case ZPM_MSG_GET:
      trace("get %lx %ld", id, index);
      if (id == kSelfId && size == sizeof instance) {
        std::memcpy(reinterpret_cast<void*>(value), &instance, sizeof instance);
        return ZERR_OK;
      }
      if (board_setting(id)) {
        if (size != 4 || value == 0) return ZERR_PARAM_SIZE;
        std::memcpy(reinterpret_cast<void*>(value), &self->board, 4);
        return ZERR_OK;
      }
      break;
    case ZPM_MSG_SET:
      trace("set %lx %ld %lu", id, index, value);
      if (board_setting(id)) {
        self->board = static_cast<DWORD>(value);
        return ZERR_OK;
      }
      break;
    case ZPM_MSG_COMMAND:
      trace("command %lu", id);
      if (id == ZPM_CMD_PROCESS) {
        ++self->runs;
        self->hID = self->hID * 10 + self->digit;
        return self->failure;
      }
      if (id == self->failCommand) return ZERR_GENERAL;
      break;
    default:
      break;
  }
  return ZPM_DefProcessProc(instance, message, id, index, value, size);
}

// A second entry, asked for by name: the same module under another
// description.
ZEXPORT ZERR WINAPI AltProcessProc(void* instance, DWORD message, DWORD id, LONG index, DWORD_PTR value,
                                   DWORD size) {
  ZERR status = ZPM_ProcessProc(instance, message, id, index, value, size);
  if (message == ZPM_MSG_CREATE && status == ZERR_OK) {
    std::strcpy(static_cast<Instance*>(instance)->szDescription, "Alternate entry");
  }
  return status;
}
