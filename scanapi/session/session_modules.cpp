// The session's scheduler and software image-source modules.

#include "session_modules.h"

#include <array>
#include <cstring>

#include "ascii_case.h"
#include "session_table.h"
#include "services/statuses.h"
#include "services/text_copy.h"
#include "zcl/profile.h"
#include "zpm310.h"
#include "zrq/modules.h"
#include "sources/source_config.h"
#include "zrq/settings.h"

namespace zrq::modules {
namespace {

// Module creation has one path: the folder from the INI file is joined with a file name, the
// module is created, told its INI file and section, and then ordered to load. The scheduler and
// the software source both go through it and keep their handles in the session, where 0 means no
// module. The scheduler is reused while its names match, and its chain handles are copied into the
// session once it is created. The software source needs the Clearvane entries written first and
// its configuration text sent afterwards.
constexpr const char* kMainIni = "Zivra200.ini";

// Setting of the software image source that takes the source's
// configuration text.
constexpr DWORD kSourceConfigText = 23;

// Raw lines, and what a software source can give.
constexpr DWORD kSoftwareFormat = 0x10;
constexpr DWORD kSoftwareFormatCap = 0x205F;

DWORD_PTR ptr(const void* p) { return reinterpret_cast<DWORD_PTR>(p); }

ZERR send_text(ZPMHandle module, DWORD id, const char* text, DWORD size) {
  return ZPM_CallProcessProc(module, ZPM_MSG_SET, id, 0, ptr(text), size);
}

// The scheduler's kind slots (its own settings) and where the session keeps
// each handle.
struct ChainSlot {
  DWORD setting;
  // A pointer to member lets one loop reach each handle, so a row added to the table is both read
  // by read_chain and cleared by forget_chain.
  DWORD ZVSession::*handle;
};
constexpr std::array<ChainSlot, 11> kChainSlots{{
    {2, &ZVSession::hBarcode},
    {3, &ZVSession::hPatchcode},
    {4, &ZVSession::hDespeckle},
    {5, &ZVSession::hDeskew},
    {6, &ZVSession::hLineRemoval},
    {7, &ZVSession::hBorder},
    {8, &ZVSession::hDeshade},
    {9, &ZVSession::hFilter},
    {13, &ZVSession::hFormRec},
    {14, &ZVSession::hRotate},
    {15, &ZVSession::hClip},
}};

// Stops at the first failing slot: handles read before it are stored, and those from it on keep
// their former values.
ZERR read_chain(ZVSession& session) {
  for (const ChainSlot& slot : kChainSlots) {
    DWORD handle = 0;
    ZERR status = ZPM_CallProcessProc(session.hScheduler, ZPM_MSG_GET, slot.setting, 0, ptr(&handle), 4);
    if (status != ZERR_OK) return status;
    session.*slot.handle = handle;
  }
  return ZERR_OK;
}

// Clears the remembered names together with the handles, since both describe a scheduler that is
// gone.
void forget_chain(ZVSession& session) {
  for (const ChainSlot& slot : kChainSlots) session.*slot.handle = 0;
  session.schedCreatedName[0] = '\0';
  session.schedCreatedIni[0] = '\0';
  session.schedCreatedSection[0] = '\0';
}

// Compares the names wanted now with those noted at creation, without regard to case. A difference
// in one of the three is enough to make create_scheduler replace the module.
bool same_scheduler(const ZVSession& s) {
  return zv::equal_ignore_case(s.szActiveSchedName, s.schedCreatedName) &&
         zv::equal_ignore_case(s.szActiveSchedIniFile, s.schedCreatedIni) &&
         zv::equal_ignore_case(s.szActiveSchedIniSection, s.schedCreatedSection);
}

void remember_scheduler(ZVSession& s) {
  zrq::copy_text(s.schedCreatedName, s.szActiveSchedName);
  zrq::copy_text(s.schedCreatedIni, s.szActiveSchedIniFile);
  zrq::copy_text(s.schedCreatedSection, s.szActiveSchedIniSection);
}

// An empty name selects ZpmWhelk.ini, any other name ZpmSwhelk.ini. ActualSource is written even
// when empty, so that the name of an earlier source does not stay behind.
ZERR write_clearvane(const char* extraModule) {
  const char* scheduler = extraModule[0] == '\0' ? "ZpmWhelk.ini" : "ZpmSwhelk.ini";
  if (ZERR status = ZCLSetProfileString("Clearvane", "CVNSheduler", scheduler, kMainIni)) return status;
  return ZCLSetProfileString("Clearvane", "ActualSource", extraModule, kMainIni);
}

}  // namespace

ZERR module_path(const char* fileName, size_t room, std::string* path) {
  std::string folder(room, '\0');
  ZERR status = ZCLGetProfileString("Defaults", "ZPMPath", "", folder.data(), static_cast<DWORD>(room), kMainIni);
  // A folder that fills the buffer leaves no room for the name.
  if (status == ZERR_BUFFER_SMALL) return ZERR_PARAM_SIZE;
  if (status != ZERR_OK) return status;
  // Cuts the string at the terminator. Without it the zero bytes filling the buffer would stay in
  // the path and count towards its length.
  folder.resize(std::strlen(folder.c_str()));
  std::string result = folder;
  // An empty folder gives the bare file name, with no leading backslash. The length test below
  // counts the terminator: with a room of 256, a path of 255 characters passes and one of 256 is
  // refused.
  if (!result.empty()) result += '\\';
  result += fileName;
  // The path must fit the buffer it has always been built in.
  if (result.size() + 1 > room) return ZERR_PARAM_SIZE;
  *path = std::move(result);
  return ZERR_OK;
}

ZERR create_module(const char* path, const char* iniFile, const char* section, DWORD* module) {
  if (path == nullptr || path[0] == '\0' || module == nullptr) return ZERR_BAD_PARAM;
  // The handle must be 0 on entry; overwriting a live one would lose the only means here of
  // destroying that module.
  if (*module != 0) return kZrqAlreadyOpen;
  if (ZERR status = ZPM_ProcessCreate(path, nullptr, module)) return status;
  // The INI file and section are sent before the load command, because that command reads the
  // settings from them.
  if (iniFile != nullptr && iniFile[0] != '\0') {
    if (ZERR status = send_text(*module, ZPM_SET_INI_FILE, iniFile, 4)) return status;
  }
  if (section != nullptr && section[0] != '\0') {
    if (ZERR status = send_text(*module, ZPM_SET_INI_SECTION, section, 4)) return status;
  }
  return ZPM_CallProcessProc(*module, ZPM_MSG_COMMAND, ZPM_CMD_LOAD, 0, 0, 0);
}

ZERR create_scheduler(ZVSession& session) {
  if (session.hSourceConfig == 0) return ZERR_BAD_HANDLE;
  if (session.hScheduler != 0) {
    if (same_scheduler(session)) return ZERR_OK;
    // If the old scheduler cannot be destroyed, no new one is created, although its handle and
    // names are already cleared.
    if (ZERR status = destroy_scheduler(session)) return status;
  }
  std::string path;
  if (ZERR status = module_path(session.szActiveSchedName, kSessionPathRoom, &path)) return status;
  ZERR status = create_module(path.c_str(), session.szActiveSchedIniFile, session.szActiveSchedIniSection,
                              &session.hScheduler);
  if (status != ZERR_OK) return status;
  // The names are noted only once the module has loaded. After a failed load they do not match a
  // newly requested name, so the next call destroys the half-made module and starts again.
  remember_scheduler(session);
  return read_chain(session);
}

// The handle is cleared whatever the destroy returns, so a second call does not destroy it twice.
ZERR destroy_scheduler(ZVSession& session) {
  ZERR status = ZERR_OK;
  if (session.hScheduler != 0) {
    status = ZPM_ProcessDestroy(session.hScheduler);
    session.hScheduler = 0;
  }
  forget_chain(session);
  return status;
}

ZERR create_source(ZVSession& session) {
  std::string path;
  if (ZERR status = module_path(session.szActiveSourceZPMName, kSessionPathRoom, &path)) return status;
  char extra[80] = {};
  // Reading the name and writing the INI entries come before the creation, so a failure in either
  // leaves hSweng untouched.
  ZERR status = ZVSourceConfigGet(session.hSourceConfig, ZRQ_GET_szSOURCEIMAGEZPMNAME, session.activeSourceIndex,
                                  sizeof extra, extra);
  if (status != ZERR_OK) return status;
  if ((status = write_clearvane(extra)) != ZERR_OK) return status;
  // A failure from here on can leave a module in hSweng. destroy_source must then run before
  // another attempt, as create_module refuses a handle that is not 0.
  status = create_module(path.c_str(), session.szActiveSourceIniFile, session.szActiveSourceIniSection,
                         &session.hSweng);
  if (status != ZERR_OK) return status;
  status = send_text(session.hSweng, kSourceConfigText, session.szActiveSourceConfigStr,
                     sizeof session.szActiveSourceConfigStr);
  if (status != ZERR_OK) return status;
  session.dwFormat = kSoftwareFormat;
  // Goes straight to the table, because session::set returns success without writing when the
  // index is not 0.
  return session::table_set(session, ZVS_dwFormat, ZCLSET_IDX_CAP, 4, kSoftwareFormatCap);
}

ZERR destroy_source(ZVSession& session) {
  if (session.hSweng == 0) return ZERR_OK;
  ZERR status = ZPM_ProcessDestroy(session.hSweng);
  session.hSweng = 0;
  return status;
}

}  // namespace zrq::modules

// ---- Export ----

ZRQAPI ZERR WINAPI ZRQ_ZPMProcessCreate(LPCSTR fileName, LPCSTR entry, ZPMHandle* module) {
  if (fileName == nullptr) return ZERR_BAD_POINTER;
  std::string path;
  if (ZERR status = zrq::modules::module_path(fileName, zrq::modules::kExportPathRoom, &path)) return status;
  return ZPM_ProcessCreate(path.c_str(), entry, module);
}
