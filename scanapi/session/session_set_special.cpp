// The session settings whose writes do more than store a value: board
// names, scanner make and model, barcode type and width (and, in files of
// their own, the active source and the Fujitsu presets).

#include <cstring>

#include "ascii_case.h"
#include "session_access.h"
#include "session_roads.h"
#include "services/statuses.h"
#include "tilda310.h"
#include "zrq/settings.h"

namespace zrq::session {
namespace {

const char* text_of(DWORD_PTR value) { return reinterpret_cast<const char*>(value); }

// A board name must be the engine of one of the configuration records.
ZERR check_engine(const char* name) { return roads::engine_model(name, nullptr); }

ZERR set_board_name(ZVSession& session, DWORD id, DWORD size, DWORD_PTR value) {
  const char* name = text_of(value);
  if (name != nullptr && name[0] != '\0') {
    if (ZERR status = check_engine(name)) return status;
  }
  return plain_write(session, id, size, value);
}

ZERR open_database(ZVSession& session) {
  if (session.hTilda != 0) return ZERR_OK;
  return TILInitTilda(&session.hTilda);
}

ZERR make_id(ZVSession& session, LONG* make) {
  if (ZERR status = open_database(session)) return status;
  return TIL_GetMakeIdFromName(session.hTilda, session.szMakeToken, make);
}

// The token is kept even when the database does not know it.
ZERR set_make_token(ZVSession& session, DWORD size, DWORD_PTR value) {
  if (ZERR status = plain_write(session, ZVS_szMakeToken, size, value)) return status;
  if (session.szMakeToken[0] == '\0') return ZERR_OK;
  LONG make = 0;
  if (ZERR status = make_id(session, &make)) return status;
  INT counter = 0;
  return TIL_GetMakeDescription(session.hTilda, make, session.szMakeDesc, sizeof session.szMakeDesc, &counter);
}

ZERR set_model_token(ZVSession& session, DWORD size, DWORD_PTR value) {
  if (ZERR status = plain_write(session, ZVS_szModelToken, size, value)) return status;
  if (session.szMakeToken[0] == '\0') return ZERR_OK;
  LONG make = 0;
  LONG model = 0;
  if (ZERR status = make_id(session, &make)) return status;
  if (ZERR status = TIL_GetModelIdFromName(session.hTilda, make, session.szModelToken, &model)) return status;
  INT length = 0;
  return TIL_GetModelDescription(session.hTilda, make, model, session.szModelDesc, sizeof session.szModelDesc,
                                 &length);
}

// A description is turned into the token the database stores for it.
ZERR set_description(ZVSession& session, DWORD id, DWORD size, DWORD_PTR value, const char* section,
                     char (&token)[40]) {
  if (value == 0) return ZERR_BAD_POINTER;
  if (ZERR status = plain_write(session, id, size, value)) return status;
  if (text_of(value)[0] == '\0') {
    token[0] = '\0';
    return ZERR_OK;
  }
  return TILStringToIniEntry(section, text_of(value), token, sizeof token);
}

ZERR set_barcode_type(ZVSession& session, DWORD size, DWORD_PTR value) {
  const auto types = static_cast<DWORD>(value);
  if (types >= 1024) return ZERR_NOT_CAPABLE;
  if (ZERR status = ZRQCheckBarcodeType(types)) return status;
  return plain_write(session, ZVS_ufBarType, size, value);
}

// A width of 0 switches the width test off, outside the range.
ZERR set_barcode_width(ZVSession& session, DWORD size, DWORD_PTR value) {
  if (static_cast<DWORD>(value) == 0) {
    session.uBarWidth = 0;
    return ZERR_OK;
  }
  return plain_write(session, ZVS_uBarWidth, size, value);
}

}  // namespace

ZERR set_special(ZVSession& session, DWORD id, DWORD size, DWORD_PTR value) {
  switch (id) {
    case ZVS_board0_szName:
    case ZVS_board1_szName:
      return set_board_name(session, id, size, value);
    case ZVS_szMakeToken:
      return set_make_token(session, size, value);
    case ZVS_szMakeDesc:
      return set_description(session, id, size, value, "Scanner Makes", session.szMakeToken);
    case ZVS_szModelToken:
      return set_model_token(session, size, value);
    case ZVS_szModelDesc: {
      char make[40];
      std::memcpy(make, session.szMakeToken, sizeof make);
      return set_description(session, id, size, value, make, session.szModelToken);
    }
    case ZVS_szActiveSource:
      return select_source(session, value);
    case ZVS_ufBarType:
      return set_barcode_type(session, size, value);
    case ZVS_uBarWidth:
      return set_barcode_width(session, size, value);
    case ZVS_wFujitPresetMode:
      return apply_fujitsu_preset(session, static_cast<DWORD>(value));
    default:
      return ZERR_BAD_ID;
  }
}

}  // namespace zrq::session
