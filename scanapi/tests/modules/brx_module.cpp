// A BRX module for the scanning API's tests. It keeps the settings the
// session writes (0x9001 to 0x9003) and its image (hID), and command 1
// replaces the image with the value of ZVTEST_BRX_REPLACE when that is set.
// ZVTEST_BRX_REFUSE names a setting (hex) whose write it refuses with -25.
// Every message is appended to the file named by ZVTEST_TRACE.

#include <cstdio>
#include <cstdlib>

#include "zpm310.h"
#include "zpm_messages.h"

namespace {

struct Instance {
  DWORD session;
  DWORD descriptor;
  DWORD sourceIndex;
  DWORD image;
};

void trace(const char* format, unsigned long a = 0, unsigned long b = 0) {
  const char* path = std::getenv("ZVTEST_TRACE");
  if (path == nullptr) return;
  if (std::FILE* file = std::fopen(path, "a")) {
    std::fprintf(file, "brx ");
    std::fprintf(file, format, a, b);
    std::fputc('\n', file);
    std::fclose(file);
  }
}

void trace_text(DWORD id, const char* text) {
  const char* path = std::getenv("ZVTEST_TRACE");
  if (path == nullptr) return;
  if (std::FILE* file = std::fopen(path, "a")) {
    std::fprintf(file, "brx set %lx %s\n", static_cast<unsigned long>(id), text);
    std::fclose(file);
  }
}

unsigned long environment_number(const char* name, unsigned long otherwise) {
  const char* text = std::getenv(name);
  return text == nullptr ? otherwise : std::strtoul(text, nullptr, 16);
}

DWORD* field(Instance* self, DWORD id) {
  switch (id) {
    case 0x9001: return &self->session;
    case 0x9002: return &self->descriptor;
    case 0x9003: return &self->sourceIndex;
    case ZPM_SET_IMAGE: return &self->image;
    default: return nullptr;
  }
}

ZERR set(Instance* self, DWORD id, DWORD_PTR value) {
  trace("set %lx %lx", id, static_cast<unsigned long>(value));
  if (environment_number("ZVTEST_BRX_REFUSE", 0) == id) return ZERR_BAD_ID;
  *field(self, id) = static_cast<DWORD>(value);
  return ZERR_OK;
}

ZERR command(Instance* self, DWORD id) {
  trace("command %lu", id);
  if (id == ZPM_CMD_PROCESS) self->image = static_cast<DWORD>(environment_number("ZVTEST_BRX_REPLACE", self->image));
  return ZERR_OK;
}

}  // namespace

ZEXPORT ZERR WINAPI ZPM_ProcessProc(void* instance, DWORD message, DWORD id, LONG index, DWORD_PTR value,
                                    DWORD size) {
  auto* self = static_cast<Instance*>(instance);
  switch (message) {
    case ZPM_MSG_PRIVATE_SIZE:
      *reinterpret_cast<DWORD*>(value) = sizeof(Instance);
      return ZERR_OK;
    case ZPM_MSG_GET:
      if (DWORD* at = field(self, id)) return *reinterpret_cast<DWORD*>(value) = *at, ZERR_OK;
      break;
    case ZPM_MSG_SET:
      if (field(self, id) != nullptr) return set(self, id, value);
      if (id == ZPM_SET_INI_FILE || id == ZPM_SET_INI_SECTION) trace_text(id, reinterpret_cast<const char*>(value));
      break;
    case ZPM_MSG_COMMAND:
      return command(self, id);
    case ZPM_MSG_DESTROY:
      trace("destroy");
      break;
    default:
      break;
  }
  return ZPM_DefProcessProc(instance, message, id, index, value, size);
}
