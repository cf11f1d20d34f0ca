// A process module for the source applet's tests. It keeps its
// configuration text (setting 23, which its dialog appends " edited" to)
// and uActiveDialog, loads as a module source does (its board open), and
// appends every message it answers to the file
// named by ZSMTEST_TRACE. ZSMTEST_CREATE, ZSMTEST_DIALOG and
// ZSMTEST_DESTROY give the status (decimal) its creation, its dialog and
// its destruction answer.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "zpm310.h"
#include "zpm_messages.h"

namespace {

constexpr DWORD kConfig = 23;

struct Instance {
  char config[80];
  DWORD active_dialog;
};

void trace(const char* line, const char* text = "") {
  const char* path = std::getenv("ZSMTEST_TRACE");
  if (path == nullptr) return;
  if (std::FILE* file = std::fopen(path, "a")) {
    std::fprintf(file, "%s%s\n", line, text);
    std::fclose(file);
  }
}

ZERR environment_status(const char* name) {
  const char* text = std::getenv(name);
  return text == nullptr ? ZERR_OK : static_cast<ZERR>(std::strtol(text, nullptr, 10));
}

ZERR set(Instance* self, DWORD id, DWORD_PTR value, DWORD size) {
  if (id == kConfig) {
    if (value == 0 || size == 0) return ZERR_BAD_POINTER;
    std::snprintf(self->config, sizeof self->config, "%.*s", static_cast<int>(size),
                  reinterpret_cast<const char*>(value));
    trace("set config ", self->config);
    return ZERR_OK;
  }
  self->active_dialog = static_cast<DWORD>(value);
  trace(value == 0 ? "set active dialog 0" : "set active dialog other");
  return ZERR_OK;
}

ZERR get(Instance* self, DWORD_PTR value, DWORD size) {
  if (value == 0 || size == 0) return ZERR_BAD_POINTER;
  std::snprintf(reinterpret_cast<char*>(value), size, "%s", self->config);
  trace("get config ", self->config);
  return ZERR_OK;
}

ZERR dialog(Instance* self) {
  trace("dialog");
  ZERR answer = environment_status("ZSMTEST_DIALOG");
  if (answer == ZERR_OK) std::strncat(self->config, " edited", sizeof self->config - std::strlen(self->config) - 1);
  return answer;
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
      if (ZERR refused = environment_status("ZSMTEST_CREATE")) return refused;
      break;
    case ZPM_MSG_SET:
      if (id == kConfig || id == ZPM_SET_ACTIVE_DIALOG) return set(self, id, value, size);
      break;
    case ZPM_MSG_GET:
      if (id == kConfig) return get(self, value, size);
      break;
    case ZPM_MSG_DIALOG:
      return dialog(self);
    case ZPM_MSG_COMMAND:
      if (id == ZPM_CMD_LOAD) {
        trace("load");
        return ZERR_OK;
      }
      break;
    case ZPM_MSG_DESTROY:
      if (ZERR refused = environment_status("ZSMTEST_DESTROY")) return refused;
      break;
    default:
      break;
  }
  return ZPM_DefProcessProc(instance, message, id, index, value, size);
}
