// A software image source for the scanning API's tests, loaded by file name
// like any other process module. Its own settings follow the numbering of
// the session's scanner group (1 duplex, 2 resolution code, 3 paper size, 6
// orientation), 23 takes the source's configuration text, and command 53
// measures the page into 24 and 25: resolution code * 10 + orientation, and
// the paper size's high word. A page handed to it (hID, 0x800B) is its own
// until command 1 reports it ready and a read of hID hands it out; without a
// page command 1 answers "operation not complete". ZVTEST_SOURCE_REFUSE makes
// it refuse pages. Every message is appended to the file named by
// ZVTEST_TRACE.

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "filterhub.h"
#include "zcl310.h"
#include "zpm310.h"
#include "zpm_messages.h"
#include "zpm_setting_rows.h"

namespace {

struct Instance {
  ZCLSETTable hTable;
  BOOL duplex;
  DWORD duplexCap;
  DWORD dpi;
  DWORD dpiCap;
  DWORD size;
  DWORD sizeCap;
  WORD orientation;
  char config[128];
  DWORD width;
  DWORD height;
  char description[80];
  DWORD continuous;
  DWORD page;  // the page handed in, not handed out yet
};

#define AT(member) static_cast<DWORD>(offsetof(Instance, member))
constexpr DWORD kPlain = ZCLSET_F_NORANGE;
constexpr DWORD kNotInIni = ZCLSET_F_NOINILOAD | ZCLSET_F_NOINISAVE | ZCLSET_F_NORANGE;

const zpm::SettingRow kRows[] = {
    {1, kPlain, ZCLSET_BOOL, 4, 1, AT(duplex), AT(duplexCap), 1, 0, nullptr, "bDuplex"},
    {2, kPlain | ZCLSET_F_SINGLE, ZCLSET_FLAGS, 4, 1, AT(dpi), AT(dpiCap), 0x1FF, 8, nullptr, "dwDpi"},
    {3, kPlain | ZCLSET_F_SINGLE, ZCLSET_FLAGS, 4, 1, AT(size), AT(sizeCap), 0x400090, 0x80, nullptr, "dwSize"},
    {6, kPlain, ZCLSET_WORD, 2, 1, AT(orientation), 0, 0, 1, nullptr, "wOrientation"},
    {23, kPlain, ZCLSET_STRING, 128, 1, AT(config), 0, 0, 0, "", "szConfig"},
    {24, kNotInIni, ZCLSET_DWORD, 4, 1, AT(width), 0, 0, 0, nullptr, "dwWidth"},
    {25, kNotInIni, ZCLSET_DWORD, 4, 1, AT(height), 0, 0, 0, nullptr, "dwHeight"},
    {12, kNotInIni, ZCLSET_DWORD, 4, 1, AT(continuous), 0, 0, 0, nullptr, "bContinuous"},
    {ZPM_SET_DESCRIPTION, ZCLSET_F_READONLY | kPlain, ZCLSET_STRING, 80, 1, AT(description), 0, 0, 0,
     "Software Source Zivra Process Module DLL", "szDescription"},
};
#undef AT

void trace(const char* format, unsigned long a = 0, long b = 0) {
  const char* path = std::getenv("ZVTEST_TRACE");
  if (path == nullptr) return;
  if (std::FILE* file = std::fopen(path, "a")) {
    std::fprintf(file, "source ");
    std::fprintf(file, format, a, b);
    std::fputc('\n', file);
    std::fclose(file);
  }
}

constexpr ZERR kNotComplete = -155;

ZERR take_page(Instance* self, DWORD page) {
  trace("page in %lx", page);
  if (std::getenv("ZVTEST_SOURCE_REFUSE") != nullptr) return ZERR_BAD_PARAM;
  if (self->page != 0) DeleteImageDesc(self->page);
  self->page = page;
  return ZERR_OK;
}

ZERR hand_out_page(Instance* self, DWORD* out) {
  *out = self->page;
  self->page = 0;
  return ZERR_OK;
}

ZERR create(Instance* self, ZCLSETTable* out) {
  if (ZERR status = ZCLSETTableCreate(&self->hTable)) return status;
  *out = self->hTable;
  if (ZERR status = zpm::add_rows(self->hTable, kRows)) return status;
  return ZCLSETTableInitialize(self->hTable, self);
}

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
    case ZPM_MSG_GET:
      trace("get %lx %ld", id, index);
      if (id == ZPM_SET_IMAGE) return hand_out_page(self, reinterpret_cast<DWORD*>(value));
      break;
    case ZPM_MSG_SET:
      trace("set %lx %ld", id, static_cast<long>(value));
      if (id == ZPM_SET_IMAGE) return take_page(self, static_cast<DWORD>(value));
      break;
    case ZPM_MSG_DESTROY:
      if (self->page != 0) DeleteImageDesc(self->page);
      self->page = 0;
      break;
    case ZPM_MSG_COMMAND:
      trace("command %lu", id);
      if (id == ZPM_CMD_PROCESS) return self->page != 0 ? ZERR_OK : kNotComplete;
      if (id == ZPM_CMD_APPLY_SCANNER) {
        self->width = self->dpi * 10 + self->orientation;
        self->height = self->size >> 16;
        return ZERR_OK;
      }
      break;
    default:
      break;
  }
  return ZPM_DefProcessProc(instance, message, id, index, value, size);
}
