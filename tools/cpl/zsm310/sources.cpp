// The source procedures: creating, configuring, removing and restoring
// sources through the scanning API.

#include <cstring>

#include "tilda310.h"
#include "zcl310.h"
#include "zpm310.h"
#include "zrq/session_settings.h"
#include "zrq/source_config.h"
#include "zrq310.h"
#include "zsm_app.h"
#include "zvdlg310.h"

namespace zsm {
namespace {

// Cancelling a dialog gives this status. It is passed up without an error box, but it still counts
// as not OK, so CreateSource drops the new source.
constexpr ZERR kCancelled = -52;
constexpr ZERR kNoBoardFile = -61;

// Shows one of the numbered session dialogs with the remaining arguments fixed. The disk and
// scanner paths differ only in the number, 18 or 3, and both pass the extended source type as
// parameter.
ZERR present(HWND window, LONG number, LPARAM parameter) {
  return ZDPresentDialog(window, theApp.m_session, number, parameter, "", "", "", 1);
}

// Hands the status back after showing it, so a caller can report and leave in one return
// statement.
ZERR report(HWND window, ZERR status) {
  ReportZerr(window, status);
  return status;
}

// A process-module source: the module's own dialog on its configuration.
ZERR configure_module(int source, HWND window, ZPMHandle* module) {
  // An empty image name selects ZpmWhelk.ini and a non-empty one ZpmSwhelk.ini. The choice and the
  // name both go into the Zivra200.ini profile before the module process is created.
  char image[80] = {};
  if (ZERR s = get_setting(ZRQ_GET_szSOURCEIMAGEZPMNAME, source, sizeof image, image)) return report(window, s);
  if (ZERR s = ZCLSetProfileString("Clearvane", "CVNSheduler", image[0] ? "ZpmSwhelk.ini" : "ZpmWhelk.ini",
                                   "Zivra200.ini"))
    return s;
  if (ZERR s = ZCLSetProfileString("Clearvane", "ActualSource", image, "Zivra200.ini")) return s;
  char file[80] = {}, config[80] = {};
  // The module file and configuration string are those of the active source, which ConfigureSource
  // has just set. They have to be read before ZVS_szActiveSource is written again below.
  if (ZERR s = ZVGetSetting(theApp.m_session, ZVS_szActiveSourceZPMName, file, sizeof file)) return report(window, s);
  if (ZERR s = ZVGetSetting(theApp.m_session, ZVS_szActiveSourceConfigStr, config, sizeof config))
    return report(window, s);
  if (ZERR s = ZVSetSetting(theApp.m_session, ZVS_szActiveSource, reinterpret_cast<DWORD_PTR>(""), 1))
    return report(window, s);
  ZERR created = ZRQ_ZPMProcessCreate(file, nullptr, module);
  // A bad module file specification counts as success, with no dialog shown. Returned as an error,
  // it would make CreateSource drop the source it has just added.
  if (created == ZERR_BAD_FILE_SPEC) return ZERR_OK;
  if (created != ZERR_OK) return report(window, created);
  // The module receives the stored configuration before its dialog opens. A failure is only
  // reported, so the dialog can still be used to set up the source.
  if (ZERR s = ZPM_CallProcessProc(*module, 0x100C, 23, 0, reinterpret_cast<DWORD_PTR>(config), 80))
    ReportZerr(window, s);
  // ZERR_NOT_CAPABLE is tolerated here and for the dialog call below, so a module that does not
  // support these calls can still be configured.
  if (ZERR s = ZPM_CallProcessProc(*module, 0x100C, 0x800A, 0, 0, 4); s != ZERR_OK && s != ZERR_NOT_CAPABLE)
    return report(window, s);
  ZERR shown = ZPM_CallProcessProc(*module, 0x100A, 0, 0, static_cast<DWORD_PTR>(window), 0);
  // Leaving here keeps the stored master and slave texts as they were, since both are written only
  // after the dialog. ConfigureSource still destroys the module process.
  if (shown == kCancelled) return kCancelled;
  if (shown != ZERR_OK && shown != ZERR_NOT_CAPABLE) ReportZerr(window, shown);
  // The same buffer goes to the module again after the dialog, and what it then holds is stored as
  // the slave text below.
  if (ZERR s = ZPM_CallProcessProc(*module, 0x100B, 23, 0, reinterpret_cast<DWORD_PTR>(config), 80))
    ReportZerr(window, s);
  // A failed master write is reported but does not stop the slave write. Only the slave's status
  // reaches the caller.
  if (ZERR s = set_text(ZRQ_SET_szSOURCEENGINEMASTER, source, 80, file)) ReportZerr(window, s);
  if (ZERR s = set_text(ZRQ_SET_szSOURCEENGINESLAVE, source, 80, config)) return report(window, s);
  return ZERR_OK;
}

// Sorts the outcome of a failed device dialog. A cancel passes silently, while -61 shows string
// 113 first and then the general error box as well.
ZERR device_dialog_failed(HWND window, ZERR status) {
  if (status == kCancelled) return status;
  if (status == kNoBoardFile) MessageBoxA(window, ZsmString(113).c_str(), nullptr, MB_OK | MB_ICONWARNING);
  return report(window, status);
}

// A disk source takes only its board name from the session, read after the dialog so that it
// reflects what was chosen there. Slave, make and model get fixed text, and a failure in one write
// does not stop the next; only the last status is returned.
ZERR configure_disk(int source, HWND window, DWORD ext_type) {
  if (ZERR s = present(window, 18, static_cast<LPARAM>(ext_type))) return device_dialog_failed(window, s);
  char master[80] = {};
  if (ZERR s = ZVGetSetting(theApp.m_session, ZVS_board0_szName, master, sizeof master)) ReportZerr(window, s);
  if (ZERR s = set_text(ZRQ_SET_szSOURCEENGINEMASTER, source, 80, master)) ReportZerr(window, s);
  if (ZERR s = set_text(ZRQ_SET_szSOURCEENGINESLAVE, source, 1, "")) ReportZerr(window, s);
  if (ZERR s = set_text(ZRQ_SET_szSOURCESCANNERMAKE, source, 1, "")) ReportZerr(window, s);
  if (ZERR s = set_text(ZRQ_SET_szSOURCESCANNERMODEL, source, 1, "")) return report(window, s);
  return ZERR_OK;
}

// Reads boards, make and model from the session once the dialog has closed, then copies them into
// the source. The sizes 80 and 40 match the fields of SourceSnapshot::Entry, so a restore can
// write the same values back.
ZERR configure_scanner(int source, HWND window, DWORD ext_type) {
  if (ZERR s = present(window, 3, static_cast<LPARAM>(ext_type))) return device_dialog_failed(window, s);
  char master[80] = {}, slave[80] = {}, make[40] = {}, model[40] = {};
  if (ZERR s = ZVGetSetting(theApp.m_session, ZVS_board0_szName, master, sizeof master)) ReportZerr(window, s);
  if (ZERR s = ZVGetSetting(theApp.m_session, ZVS_board1_szName, slave, sizeof slave)) ReportZerr(window, s);
  if (ZERR s = ZVGetSetting(theApp.m_session, ZVS_szMakeToken, make, sizeof make)) ReportZerr(window, s);
  if (ZERR s = ZVGetSetting(theApp.m_session, ZVS_szModelToken, model, sizeof model)) ReportZerr(window, s);
  // A failure here returns before the four writes below, so the source keeps its earlier make,
  // model and boards.
  if (ZERR s = SetSchedulerSettings(make, model, source)) return s;
  if (ZERR s = set_text(ZRQ_SET_szSOURCESCANNERMAKE, source, 40, make)) ReportZerr(window, s);
  if (ZERR s = set_text(ZRQ_SET_szSOURCESCANNERMODEL, source, 40, model)) ReportZerr(window, s);
  if (ZERR s = set_text(ZRQ_SET_szSOURCEENGINEMASTER, source, 80, master)) ReportZerr(window, s);
  if (ZERR s = set_text(ZRQ_SET_szSOURCEENGINESLAVE, source, 80, slave)) return report(window, s);
  return ZERR_OK;
}

// Requires the source to be active already, as ConfigureSource arranges. The extended type is
// fetched here because both device dialogs take it as their parameter.
ZERR configure_board(int source, HWND window, DWORD type) {
  DWORD ext_type = 0;
  if (ZERR s = get_setting(ZRQ_GET_dwfSOURCEEXTTYPE, source, sizeof ext_type, &ext_type)) ReportZerr(window, s);
  if (ZERR s = ZVSetSetting(theApp.m_session, ZVS_szActiveSource, reinterpret_cast<DWORD_PTR>(""), 1))
    return report(window, s);
  // The disk bit is tested first, so a type with both bits set is configured as a disk. With
  // neither bit the result is ZERR_CORRUPT, which on_properties passes to source_check.
  if (type & ZRQ_SOURCE_DISK) return configure_disk(source, window, ext_type);
  if (type & ZRQ_SOURCE_SCAN) return configure_scanner(source, window, ext_type);
  return ZERR_CORRUPT;
}

}  // namespace

// Configures an existing source by its zero-based index. It makes the source active by name, picks
// the module or board path, and destroys any module process that path created. CreateSource and
// the Properties button both come through here.
ZERR ConfigureSource(int source, BOOL module, HWND window) {
  char name[80] = {};
  if (ZERR s = get_setting(ZRQ_SET_szSOURCEDESC, source, sizeof name, name)) return report(window, s);
  if (ZERR s = ZVSetSetting(theApp.m_session, ZVS_szActiveSource, reinterpret_cast<DWORD_PTR>(name), 80))
    return report(window, s);
  // TRUE is taken as given, while FALSE means the caller does not know and the source is asked.
  // CreateSource passes the engine's flag, on_properties always FALSE.
  if (!module) {
    if (ZERR s = get_setting(ZRQ_GET_bSOURCEISZPM, source, sizeof module, &module)) return report(window, s);
  }
  DWORD type = 0;
  // Only the board path uses the type, so a failed read does not stop a module source. A board
  // whose type stays 0 ends as ZERR_CORRUPT.
  if (ZERR s = get_setting(ZRQ_SET_dwfSOURCETYPE, source, sizeof type, &type)) ReportZerr(window, s);
  // Stays 0 on the board path. The handle is kept here, not in configure_module, so that one place
  // destroys the process after any of that function's early returns.
  ZPMHandle created = 0;
  ZERR result = module ? configure_module(source, window, &created) : configure_board(source, window, type);
  if (created != 0) {
    // The first non-zero status is reported: the procedure's own before the
    // module's destruction.
    ZERR destroyed = ZPM_ProcessDestroy(created);
    // An earlier status wins: after a cancel, -52 is kept and no box appears, even if the
    // destruction fails too.
    if (result == ZERR_OK) result = destroyed;
    if (result != ZERR_OK && result != kCancelled && result != ZERR_NOT_CAPABLE) ReportZerr(window, result);
  }
  return result;
}

// Looks up the scheduler file and section for a make and model and stores them with the source.
// Having no window parameter, it shows its error boxes without an owner.
ZERR SetSchedulerSettings(const char* make, const char* model, int source) {
  if (make == nullptr || model == nullptr) return ZERR_BAD_POINTER;
  TILHandle database = 0;
  if (ZERR s = TILInitTilda(&database)) return s;
  DWORD ext_type = 0;
  if (ZERR s = get_setting(ZRQ_GET_dwfSOURCEEXTTYPE, source, sizeof ext_type, &ext_type)) return report(0, s);
  char file[128] = {}, section[128] = {};
  INT file_length = 0, section_length = 0;
  ZERR status = TIL_GetSchedulerSettings(database, make, model, file, sizeof file, &file_length, section,
                                         sizeof section, &section_length, static_cast<INT>(ext_type));
  // A scanner without an entry is no failure. Both settings are still written, with a null text,
  // so that values from a previously chosen scanner are not left standing.
  if (status == ZERR_MISSING_ENTRY) {
    if (ZERR s = set_text(ZRQ_SET_szSOURCESCHEDINISECTION, source, 4, nullptr)) ReportZerr(0, s);
    if (ZERR s = set_text(ZRQ_SET_szSOURCESCHEDINIFILE, source, 4, nullptr)) ReportZerr(0, s);
    return ZERR_OK;
  }
  if (ZERR s = set_text(ZRQ_SET_szSOURCESCHEDINIFILE, source, 128, file)) ReportZerr(0, s);
  ZERR second = set_text(ZRQ_SET_szSOURCESCHEDINISECTION, source, 128, section);
  // ReportZerr ignores 0, so no test is needed. The section's status decides the result; a failed
  // file write has only been reported.
  ReportZerr(0, second);
  return second;
}

// Removes the source just added at index n, so a failed creation leaves
// nothing half-written behind; the first status is reported.
ZERR drop_new_source(HWND window, int n, ZERR status) {
  char removed[80] = {};
  // This get is the removal itself; the buffer only receives the name and is discarded.
  // ZRQ_SET_szSOURCEMOD counts sources from 1, the other source settings from 0, hence n + 1.
  get_setting(ZRQ_SET_szSOURCEMOD, n + 1, sizeof removed, removed);
  return report(window, status);
}

// Adds the name first, because the other fields need an existing source to be written to. It then
// copies type and token from the engine, and the module name if there is one, and finally runs the
// configuration dialog. A failure on the way removes the source again.
ZERR CreateSource(const char* name, int engine, BOOL module, HWND window) {
  WORD count = 0;
  if (ZERR s = source_count(&count)) return report(window, s);
  // The old count is the new source's index. With 3 sources, the name is written with selector 4
  // and the other fields with selector 3.
  int n = count;
  if (ZERR s = set_text(ZRQ_SET_szSOURCEMOD, n + 1, 80, name)) return report(window, s);
  DWORD type = 0;
  if (ZERR s = get_setting(ZRQ_SET_dwfENGINETYPE, engine, sizeof type, &type)) return drop_new_source(window, n, s);
  if (ZERR s = set_value(ZRQ_SET_dwfSOURCETYPE, n, type)) return drop_new_source(window, n, s);
  char token[255] = {};
  if (ZERR s = get_setting(ZRQ_SET_szENGINETOKEN, engine, sizeof token, token)) return drop_new_source(window, n, s);
  // The engine's token may fill 255 bytes but the source's field takes 80, so the text is cut to
  // 79 characters and a terminator. The module name below is treated alike.
  token[79] = '\0';
  if (ZERR s = set_text(ZRQ_SET_szSOURCEENGINETOKEN, n, 80, token)) return drop_new_source(window, n, s);
  if (module) {
    char zpm[255] = {};
    if (ZERR s = get_setting(ZRQ_SET_szENGINEZPMNAME, engine, sizeof zpm, zpm)) return drop_new_source(window, n, s);
    zpm[79] = '\0';
    if (ZERR s = set_text(ZRQ_SET_szSOURCEENGINEMASTER, n, 80, zpm)) return drop_new_source(window, n, s);
  }
  // A cancelled dialog also lands here, so backing out leaves no new source. The status returned
  // is that of the removal.
  if (ConfigureSource(n, module, window) != ZERR_OK) {
    char removed[80] = {};
    return get_setting(ZRQ_SET_szSOURCEMOD, n + 1, sizeof removed, removed);
  }
  // The first source becomes the default at once, as no other could be. The size is 2 because the
  // setting is a WORD.
  if (n == 0) set_value(ZRQ_SET_wSOURCEDEFAULT, 0, 0, 2);
  return ZERR_OK;
}

ZERR RemoveSource(int source) {
  // The source goes whether or not a default can be read: the default's
  // index and name are not needed to remove it.
  char name[80] = {};
  // Reading the description first means that an index without a readable source stops here, before
  // anything is removed.
  if (ZERR s = get_setting(ZRQ_SET_szSOURCEDESC, source, sizeof name, name)) return report(0, s);
  char removed[80] = {};
  // Reading this setting deletes the source, as in drop_new_source, and its selector is again the
  // index plus one.
  if (ZERR s = get_setting(ZRQ_SET_szSOURCEMOD, source + 1, sizeof removed, removed)) return report(0, s);
  return ZERR_OK;
}

// Undoes the wizard's changes on Cancel: it deletes the present sources, then writes the
// snapshot's back in their old order. It needs an open session, so it has to run before
// close_session.
void RestoreSources() {
  // Only a complete snapshot can put the sources back; anything less would
  // delete sources it cannot re-create.
  if (!g_snapshot.complete) {
    ReportZerr(0, -155);
    return;
  }
  WORD count = 0;
  if (source_count(&count) != ZERR_OK) return;
  // Goes from the last source down, so a removal does not shift the ones still to come. With three
  // sources the selectors are 3, 2, 1.
  for (int i = count - 1; i >= 0; --i) {
    char name[80] = {};
    ZERR s = get_setting(ZRQ_SET_szSOURCEDESC, i, sizeof name, name);
    if (!s) s = get_setting(ZRQ_SET_szSOURCEMOD, i + 1, sizeof name, name);
    // One failed removal ends the restore before anything is added, since re-creating the sources
    // next to leftovers would put them at the wrong indexes.
    if (s) return ReportZerr(0, s);
  }
  // Every source is put back with every field that can be written: a field
  // the scanning API refuses (a module source's type) must not cost the
  // sources after it. The first refusal is reported.
  ZERR first = ZERR_OK;
  // An empty name marks the end of the snapshot, and the limit of 15 covers a full one that has no
  // such mark.
  for (int i = 0; i < 15 && g_snapshot.entries[i].name[0] != '\0'; ++i) {
    const SourceSnapshot::Entry& e = g_snapshot.entries[i];
    // Without its name the source does not exist, so later fields and entries would land on wrong
    // indexes. The restore stops, and an earlier refusal is reported in preference to this one.
    if (ZERR s = set_text(ZRQ_SET_szSOURCEMOD, i + 1, 80, e.name)) return ReportZerr(0, first ? first : s);
    // The calls run while the array is being initialised, in the order written, so all six fields
    // are attempted whatever the others return.
    const ZERR fields[] = {set_value(ZRQ_SET_dwfSOURCETYPE, i, e.type),
                           set_text(ZRQ_SET_szSOURCESCANNERMAKE, i, 40, e.make),
                           set_text(ZRQ_SET_szSOURCESCANNERMODEL, i, 40, e.model),
                           set_text(ZRQ_SET_szSOURCEENGINEMASTER, i, 80, e.master),
                           set_text(ZRQ_SET_szSOURCEENGINESLAVE, i, 80, e.slave),
                           set_text(ZRQ_SET_szSOURCEENGINETOKEN, i, 80, e.token)};
    for (ZERR s : fields)
      if (first == ZERR_OK) first = s;
  }
  ReportZerr(0, first);
  // The default is an index, so it can only be set once the sources are back, and not at all when
  // there are none.
  if (source_count(&count) == ZERR_OK && count != 0)
    if (ZERR s = set_value(ZRQ_SET_wSOURCEDEFAULT, 0, g_snapshot.default_index, 2)) ReportZerr(0, s);
}

}  // namespace zsm
