// The active source's BRX module.

#include "brx_module.h"

#include <string>

#include "session_modules.h"
#include "sources/source_access.h"
#include "zpm_messages.h"

namespace zrq::brx {
namespace {

// Longest texts of the three keys.
constexpr size_t kNameMax = 254;
constexpr size_t kIniMax = 254;
constexpr size_t kSectionMax = 127;

DWORD_PTR ptr(const void* p) { return reinterpret_cast<DWORD_PTR>(p); }

// The value itself travels in the parameter, not a pointer to it, and is declared as 4 bytes.
ZERR set(ZPMHandle module, DWORD id, DWORD_PTR value) {
  return ZPM_CallProcessProc(module, ZPM_MSG_SET, id, 0, value, 4);
}

// An empty name means the source has no module; ini and section are then left unread.
struct BrxKeys {
  std::string name;
  std::string ini;
  std::string section;
};

// The active source's three keys, read through the per-source lookup.
ZERR read_keys(const ZVSession& session, BrxKeys* keys) {
  ZVSourceConfig* config = ZVSourceConfigResolve(session.hSourceConfig);
  if (config == nullptr) return ZERR_BAD_HANDLE;
  sources::ParsedSource source;
  if (ZERR status = sources::parse_source(*config, session.activeSourceIndex, sources::IndexRule::kExisting, &source)) {
    return status;
  }
  // Each lookup uses the parsed source's name and stored token, so parse_source has to succeed
  // first.
  auto read = [&](const char* key, size_t max, std::string* text) {
    return sources::read_per_source(config->szDatabaseFile, source.name, source.stored.token, key, max, text);
  };
  if (ZERR status = read("BRX", kNameMax, &keys->name)) return status;
  if (keys->name.empty()) return ZERR_OK;
  if (ZERR status = read("BRXIni", kIniMax, &keys->ini)) return status;
  return read("BRXIniSection", kSectionMax, &keys->section);
}

// Tells a new module the source index and the session.
ZERR introduce(HANDLE handle, const ZVSession& session) {
  if (ZERR status = set(session.hBRX, kSetSourceIndex, static_cast<DWORD>(session.activeSourceIndex))) return status;
  return set(session.hBRX, kSetSession, static_cast<DWORD_PTR>(handle));
}

}  // namespace

// Calling it again while a module exists changes nothing and does not introduce it a second time.
ZERR create(HANDLE handle, ZVSession& session) {
  if (session.hBRX != 0) return ZERR_OK;
  BrxKeys keys;
  if (ZERR status = read_keys(session, &keys)) return status;
  if (keys.name.empty()) return ZERR_OK;
  std::string path;
  if (ZERR status = modules::module_path(keys.name.c_str(), modules::kSessionPathRoom, &path)) return status;
  ZERR status = modules::create_module(path.c_str(), keys.ini.c_str(), keys.section.c_str(), &session.hBRX);
  if (status == ZERR_OK) status = introduce(handle, session);
  // Leaves here on success, or when the creation failed without giving a handle. What remains is a
  // failure with a module in hBRX, which has to be destroyed.
  if (status == ZERR_OK || session.hBRX == 0) return status;
  // Nothing half-made stays: a module that failed its settings goes again.
  const ZERR destroyed = ZPM_ProcessDestroy(session.hBRX);
  // Cleared even when the destroy fails, unlike in destroy(); that failure then takes the place of
  // the first status.
  session.hBRX = 0;
  return destroyed != ZERR_OK ? destroyed : status;
}

// A failed destroy keeps the handle in hBRX, so a later call can try again.
ZERR destroy(HANDLE handle) {
  ZVSession* session = ZVSessionResolve(handle);
  if (session == nullptr) return ZERR_BAD_HANDLE;
  if (session->hBRX == 0) return ZERR_OK;
  const ZERR status = ZPM_ProcessDestroy(session->hBRX);
  if (status == ZERR_OK) session->hBRX = 0;
  return status;
}

ZERR command(HANDLE handle, DWORD command) {
  ZVSession* session = ZVSessionResolve(handle);
  if (session == nullptr) return ZERR_BAD_HANDLE;
  if (session->hBRX == 0) return ZERR_OK;
  return ZPM_CallProcessProc(session->hBRX, ZPM_MSG_COMMAND, command, 0, 0, 0);
}

// The pointer and the descriptor are checked before the session, so bad arguments are reported
// even when no module exists.
ZERR process_page(HANDLE handle, ZPMHandle* image, ImageDesc descriptor) {
  if (image == nullptr) return ZERR_BAD_POINTER;
  if (descriptor == 0) return ZERR_BAD_HANDLE;
  ZVSession* session = ZVSessionResolve(handle);
  if (session == nullptr) return ZERR_BAD_HANDLE;
  if (session->hBRX == 0) return ZERR_OK;
  const ZPMHandle module = session->hBRX;
  // If this write or the processing fails, *image still holds the handle the caller passed in.
  if (ZERR status = set(module, ZPM_SET_IMAGE, static_cast<DWORD_PTR>(*image))) return status;
  if (ZERR status = ZPM_CallProcessProc(module, ZPM_MSG_COMMAND, ZPM_CMD_PROCESS, 0, 0, 0)) return status;
  *image = 0;
  // The same id that took the image in gives the result back. The handle was zeroed just before,
  // so the old one is not mistaken for a result.
  if (ZERR status = ZPM_CallProcessProc(module, ZPM_MSG_GET, ZPM_SET_IMAGE, 0, ptr(image), 4)) return status;
  // Sent last, so a failure here returns an error although *image already holds the module's
  // result.
  return set(module, kSetDescriptor, static_cast<DWORD_PTR>(descriptor));
}

}  // namespace zrq::brx
