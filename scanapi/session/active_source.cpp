// Selecting the active image source: the session takes over the source's
// module or boards, scanner, type, INI sections and scheduler names.

#include <cstring>

#include "ascii_case.h"
#include "session_access.h"
#include "sources/source_config.h"
#include "services/statuses.h"
#include "services/text_copy.h"
#include "win/profile.h"
#include "zrq/settings.h"

namespace zrq::session {
namespace {

constexpr LONG kNoActiveSource = -999;

void clear_source(ZVSession& s) {
  s.szActiveSource[0] = '\0';
  s.szActiveSourceZPMName[0] = '\0';
  s.szActiveSourceConfigStr[0] = '\0';
  s.szActiveEngineDesc[0] = '\0';
  s.szActiveSourceIniFile[0] = '\0';
  s.szActiveSourceIniSection[0] = '\0';
  s.dwfActiveSourceType = 0;
  s.bActiveSourceIsZPM = FALSE;
  copy_text(s.szActiveSchedIniFile, "zpm.ini");
  copy_text(s.szActiveSchedIniSection, "SCHEDMOD_ZPM");
  copy_text(s.szActiveSchedName, "SCHEDMOD.ZPM");
  s.activeSourceIndex = kNoActiveSource;
}

// Reads a source setting of the configuration into a field of `size` bytes.
ZERR read(ZVSession& s, DWORD id, LONG index, void* field, DWORD size) {
  return ZVSourceConfigGet(s.hSourceConfig, id, index, size, field);
}

// The index of the source called `name`; the last one when several are.
ZERR find_source(ZVSession& s, const char* name, LONG* found) {
  WORD count = 0;
  if (ZERR status = read(s, ZRQ_GET_wSOURCECOUNT, 0, &count, sizeof count)) return status;
  for (LONG index = static_cast<LONG>(count) - 1; index >= 0; --index) {
    char description[80] = {};
    if (ZERR status = read(s, ZRQ_SET_szSOURCEDESC, index, description, sizeof description)) return status;
    if (zv::equal_ignore_case(description, name)) {
      *found = index;
      return ZERR_OK;
    }
  }
  return -201;  // "Invalid source name"
}

ZERR take_software_source(ZVSession& s, LONG index) {
  if (ZERR status = read(s, ZRQ_SET_szSOURCEENGINEMASTER, index, s.szActiveSourceZPMName, 255)) return status;
  if (ZERR status = read(s, ZRQ_SET_szSOURCEENGINESLAVE, index, s.szActiveSourceConfigStr, 128)) return status;
  if (ZERR status = read(s, ZRQ_SET_szSOURCEENGINEDESC, index, s.szActiveEngineDesc, 80)) return status;
  s.bHardware = FALSE;
  return ZERR_OK;
}

// The boards and the scanner; make and model fill their descriptions from
// the scanner database.
ZERR take_board_source(ZVSession& s, LONG index) {
  if (ZERR status = read(s, ZRQ_SET_szSOURCEENGINEMASTER, index, s.board[0].szName, 81)) return status;
  if (ZERR status = read(s, ZRQ_SET_szSOURCEENGINESLAVE, index, s.board[1].szName, 81)) return status;
  char make[40] = {};
  char model[40] = {};
  if (ZERR status = read(s, ZRQ_SET_szSOURCESCANNERMAKE, index, make, sizeof make)) return status;
  if (ZERR status = read(s, ZRQ_SET_szSOURCESCANNERMODEL, index, model, sizeof model)) return status;
  if (ZERR status = ZVSetSetting(s.self, ZVS_szMakeToken, reinterpret_cast<DWORD_PTR>(make), 40)) return status;
  if (ZERR status = ZVSetSetting(s.self, ZVS_szModelToken, reinterpret_cast<DWORD_PTR>(model), 40)) return status;
  s.szActiveEngineDesc[0] = '\0';
  return ZERR_OK;
}

ZERR take_source_keys(ZVSession& s, LONG index) {
  if (ZERR status = read(s, ZRQ_SET_dwfSOURCETYPE, index, &s.dwfActiveSourceType, 4)) return status;
  if (ZERR status = read(s, ZRQ_SET_szSOURCEINIFILE, index, s.szActiveSourceIniFile, 255)) return status;
  if (ZERR status = read(s, ZRQ_SET_szSOURCEINISECTION, index, s.szActiveSourceIniSection, 128)) return status;
  if (ZERR status = read(s, ZRQ_SET_szSOURCESCHEDINIFILE, index, s.szActiveSchedIniFile, 255)) return status;
  if (ZERR status = read(s, ZRQ_SET_szSOURCESCHEDINISECTION, index, s.szActiveSchedIniSection, 128)) return status;
  return read(s, ZRQ_SET_szSOURCESCHEDNAME, index, s.szActiveSchedName, 255);
}

}  // namespace

ZERR select_source(ZVSession& s, DWORD_PTR value) {
  if (s.bReserved) return kZrqAlreadyReserved;
  const char* name = reinterpret_cast<const char*>(value);
  if (name == nullptr) return ZERR_BAD_POINTER;
  if (name[0] == '\0') {
    clear_source(s);
    return ZERR_OK;
  }
  // The source's entries are a dozen reads of the database file: it is
  // checked against the disk once for all of them (a write of ours to it
  // still ends that trust).
  zwin::ProfileReadBatch one_look;
  LONG index = 0;
  if (ZERR status = find_source(s, name, &index)) return status;
  if (ZERR status = read(s, ZRQ_GET_bSOURCEISZPM, index, &s.bActiveSourceIsZPM, 4)) return status;
  s.activeSourceIndex = index;
  ZERR status = s.bActiveSourceIsZPM ? take_software_source(s, index) : take_board_source(s, index);
  if (status != ZERR_OK) return status;
  if ((status = take_source_keys(s, index)) != ZERR_OK) return status;
  copy_text(s.szActiveSource, name);
  return ZERR_OK;
}

}  // namespace zrq::session
