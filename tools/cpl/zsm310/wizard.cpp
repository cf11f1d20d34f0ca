// CSrcSheet with its pages (CStartPg, CConfigPg, CFinalPg), CSrcPropDlg and
// SrcWizard.

#include <cstring>
#include <strings.h>

#include "resources.h"
#include "zcl310.h"
#include "zrq/session_settings.h"
#include "zrq/source_config.h"
#include "zrq310.h"
#include "zsm_app.h"
#include "zvdlg310.h"

namespace zsm {
namespace {

constexpr ZERR kCancelled = -52;

// CConfigPg's copy of the session handle, taken when the wizard is built.
HANDLE g_page_session = 0;

// A dialog procedure returns only TRUE for handled; the property sheet reads the real answer from
// DWLP_MSGRESULT. The pages pass 0, which accepts the page change or the finish.
void set_answer(HWND page, LRESULT answer) { SetWindowLongPtrA(page, DWLP_MSGRESULT, answer); }

HWND list_of(HWND page) { return GetDlgItem(page, kSourceList); }

// Returns the source index stored with the selected row, or -1 without a selection. The row's
// position is handed out separately, because it is what reselecting needs after a refill.
int selected_source(HWND page, int* position = nullptr) {
  HWND list = list_of(page);
  int at = static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0));
  if (position != nullptr) *position = at;
  return at < 0 ? -1 : static_cast<int>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

// Rebuilds the list from the session. The reset also clears the selection, so callers that want a
// row selected must set it again afterwards.
void fill_list(HWND page) {
  HWND list = list_of(page);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  WORD count = 0;
  if (g_page_session == 0 || source_count(&count) != ZERR_OK || count == 0) return;
  WORD default_index = 0;
  char default_name[80] = {};
  // If no default can be read, source 0 is made the default, so that the list has one to mark.
  if (get_setting(ZRQ_SET_wSOURCEDEFAULT, 0, sizeof default_index, &default_index) != ZERR_OK) {
    default_index = 0;
    if (ZERR s = set_value(ZRQ_SET_wSOURCEDEFAULT, 0, 0, 2)) ReportZerr(page, s);
  }
  if (ZERR s = get_setting(ZRQ_SET_szSOURCEDESC, default_index, sizeof default_name, default_name))
    ReportZerr(page, s);
  for (int i = 0; i < count; ++i) {
    char name[80] = {};
    if (ZERR s = get_setting(ZRQ_SET_szSOURCEDESC, i, sizeof name, name)) return ReportZerr(page, s);
    std::string shown = name;
    // The default is recognised by its name, which works because name_acceptable keeps new names
    // distinct. String 107 is added to the shown text only, so the row's text is not the source's
    // name.
    if (std::strcmp(name, default_name) == 0) shown += ZsmString(107);
    int at = static_cast<int>(SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str())));
    // The index is stored with the row, so selected_source does not depend on the row's position
    // or its text.
    SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(at), i);
  }
}

// Must follow each change of the list or its selection made in code, since LB_SETCURSEL sends no
// LBN_SELCHANGE.
void update_buttons(HWND page) {
  // Both handles are tested because close_session clears only theApp.m_session and leaves the
  // page's copy as it was.
  bool session = g_page_session != 0 && theApp.m_session != 0;
  WORD count = 0;
  bool counted = session && source_count(&count) == ZERR_OK;
  bool selected = SendMessageA(list_of(page), LB_GETCURSEL, 0, 0) >= 0;
  bool edit = counted && count != 0 && selected;
  // Create is switched off when the count reaches 15, the number of entries g_snapshot has room
  // for.
  EnableWindow(GetDlgItem(page, kCreate), counted && count != 15);
  EnableWindow(GetDlgItem(page, kRemove), edit);
  EnableWindow(GetDlgItem(page, kSetDefault), edit);
  EnableWindow(GetDlgItem(page, kProperties), edit);
}

// ---- CSrcPropDlg -------------------------------------------------------------

struct PropResult {
  std::string name;
  int engine = 0;
  BOOL module = FALSE;
};

// Asks for a new source's name and engine. The caller's PropResult arrives as the lparam of
// WM_INITDIALOG, is kept in DWLP_USER, and is filled in only on OK.
INT_PTR CALLBACK prop_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* result = reinterpret_cast<PropResult*>(GetWindowLongPtrA(dialog, DWLP_USER));
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(dialog, DWLP_USER, lparam);
    // With 78 characters and the terminator, the text fits the 80-byte buffers it is read into and
    // stored through.
    SendDlgItemMessageA(dialog, kName, EM_LIMITTEXT, 78, 0);
    HWND types = GetDlgItem(dialog, kType);
    SendMessageA(types, CB_RESETCONTENT, 0, 0);
    WORD engines = 0;
    if (ZERR s = get_setting(ZRQ_GET_wENGINECOUNT, 0, sizeof engines, &engines)) ReportZerr(dialog, s);
    for (int e = 0; e < engines; ++e) {
      char description[80] = {};
      // Engines without a readable description are left out, as there would be nothing to show for
      // them.
      if (get_setting(ZRQ_SET_szENGINEDESC, e, sizeof description, description) != ZERR_OK || !description[0])
        continue;
      // The engine's index travels with its entry, so a left-out engine
      // does not shift the choice.
      int at = static_cast<int>(SendMessageA(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(description)));
      SendMessageA(types, CB_SETITEMDATA, static_cast<WPARAM>(at), e);
    }
    SendMessageA(types, CB_SETCURSEL, 0, 0);
    return TRUE;
  }
  // Commands can arrive while the controls are being created, before WM_INITDIALOG has stored the
  // pointer. The null test keeps those from being handled.
  if (message != WM_COMMAND || result == nullptr) return FALSE;
  if (LOWORD(wparam) == IDOK) {
    HWND types = GetDlgItem(dialog, kType);
    int at = static_cast<int>(SendMessageA(types, CB_GETCURSEL, 0, 0));
    // If engine 1 was left out, the second row carries 2 and that becomes the engine. Without a
    // selection the engine stays 0.
    if (at >= 0) result->engine = static_cast<int>(SendMessageA(types, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    char name[80] = {};
    GetDlgItemTextA(dialog, kName, name, sizeof name);
    result->name = name;
    // The flag decides whether CreateSource also copies a module name and which configuration path
    // it takes. If the read fails, FALSE makes ConfigureSource ask the source itself.
    get_setting(ZRQ_GET_bENGINEISZPM, result->engine, sizeof result->module, &result->module);
    EndDialog(dialog, IDOK);
    return TRUE;
  }
  if (LOWORD(wparam) == IDCANCEL) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  return FALSE;
}

// ---- Commands of CConfigPg -------------------------------------------------------

bool name_acceptable(HWND page, const std::string& name) {
  if (name.empty()) return ZsmMessage(page, ZsmString(110)), false;
  if (name.find_first_of("[|]=;") != std::string::npos) return ZsmMessage(page, ZsmString(111)), false;
  WORD count = 0;
  source_count(&count);
  for (int i = count - 1; i >= 0; --i) {
    char existing[80] = {};
    if (ZERR s = get_setting(ZRQ_SET_szSOURCEDESC, i, sizeof existing, existing)) {
      ReportZerr(page, s);
      // An existing name that cannot be read is reported and passed over, so it does not block the
      // creation.
      continue;
    }
    // Case is ignored: "Front" is refused when "FRONT" exists.
    if (strcasecmp(existing, name.c_str()) == 0) return ZsmMessage(page, ZsmString(112)), false;
  }
  return true;
}

// Runs the whole creation: the name and engine dialog, the name check, then CreateSource with its
// configuration dialog. The list is refilled only when that returns ZERR_OK.
void on_create(HWND page) {
  WORD engines = 0;
  if (ZERR s = get_setting(ZRQ_GET_wENGINECOUNT, 0, sizeof engines, &engines)) {
    ReportZerr(page, s);
    engines = 0;
  }
  if (engines == 0) return (void)ZsmMessage(page, ZsmString(108));
  PropResult result;
  HWND sheet = GetParent(page);
  // The page is disabled while the dialog is open, and enabled again before the answer is tested,
  // so a cancel cannot leave it dead.
  EnableWindow(page, FALSE);
  INT_PTR answer = DialogBoxParamA(ZsmInstance(), MAKEINTRESOURCE(kPropDialog), sheet, prop_dialog_proc,
                                   reinterpret_cast<LPARAM>(&result));
  EnableWindow(page, TRUE);
  if (answer != IDOK) return;
  SetFocus(GetDlgItem(page, kProperties));
  if (!name_acceptable(page, result.name)) return;
  if (CreateSource(result.name.c_str(), result.engine, result.module, page) == ZERR_OK) {
    fill_list(page);
    int count = static_cast<int>(SendMessageA(list_of(page), LB_GETCOUNT, 0, 0));
    // A new source gets the highest index and rows are added in index order, so the last row is
    // the new one as long as the list box does not sort.
    SendMessageA(list_of(page), LB_SETCURSEL, static_cast<WPARAM>(count - 1), 0);
    update_buttons(page);
  }
}

void on_remove(HWND page) {
  int source = selected_source(page);
  if (source < 0) return;
  // The status is not needed, because RemoveSource shows its own errors. The list is rebuilt
  // either way to show what is really there.
  RemoveSource(source);
  fill_list(page);
  // On an empty list this selects nothing, and update_buttons then disables Remove, Set Default
  // and Properties.
  SendMessageA(list_of(page), LB_SETCURSEL, 0, 0);
  update_buttons(page);
}

// Offers to remove a source that could not be used. Yes calls on_remove, which reads the selection
// again, so the failed source must still be the selected one. A cancel or ZERR_NOT_CAPABLE asks
// nothing.
void source_check(HWND page, ZERR status) {
  if (status == ZERR_OK || status == kCancelled || status == ZERR_NOT_CAPABLE) return;
  // The statuses -187 and -188 are explained by string 115, any other by string 114; the question
  // in string 116 follows on a new line.
  std::string text = ZsmString(status == -187 || status == -188 ? 115 : 114) + "\n" + ZsmString(116);
  if (ZsmMessage(page, text, MB_YESNO) == IDYES) on_remove(page);
}

void on_properties(HWND page) {
  int source = selected_source(page);
  if (source >= 0) source_check(page, ConfigureSource(source, FALSE, page));
}

void on_set_default(HWND page) {
  int position = -1;
  int source = selected_source(page, &position);
  if (source < 0) return;
  char name[80] = {};
  if (ZERR s = get_setting(ZRQ_SET_szSOURCEDESC, source, sizeof name, name)) return ReportZerr(page, s);
  // The source is activated before it is made the default, so one that fails to activate never
  // becomes it. The user is offered its removal instead.
  if (ZERR s = ZVSetSetting(theApp.m_session, ZVS_szActiveSource, reinterpret_cast<DWORD_PTR>(name), 80))
    return source_check(page, s);
  if (ZERR s = set_value(ZRQ_SET_wSOURCEDEFAULT, 0, static_cast<DWORD>(source), 2)) ReportZerr(page, s);
  fill_list(page);
  // The refill cleared the selection. Order and number of the rows have not changed, so the old
  // position still means the same source.
  SendMessageA(list_of(page), LB_SETCURSEL, static_cast<WPARAM>(position), 0);
}

void on_advanced(HWND page) {
  int position = -1;
  selected_source(page, &position);
  if (position < 0) return;
  char name[80] = {};
  if (get_setting(ZRQ_SET_szSOURCEDESC, position, sizeof name, name) != ZERR_OK) return;
  // A failed read or activation ends the command without a message, unlike in on_set_default.
  if (ZVSetSetting(theApp.m_session, ZVS_szActiveSource, reinterpret_cast<DWORD_PTR>(name), 80) != ZERR_OK) return;
  ZDPresentDialog(page, theApp.m_session, 38, position, "", "", "", 1);
}

// The board is opened for the dialog and closed on each way out, after an error as well. The error
// text is shown here without the status number that ReportZerr adds.
void on_hidden(HWND page) {
  ZVBoardOpen(theApp.m_session);
  ZERR status = ZDPresentDialog(page, theApp.m_session, 29, 0, "", "", "", 1);
  if (status != ZERR_OK && status != kCancelled) {
    char text[256] = {};
    ZERR outcome = 0;
    ZCLGetZERRStatusText(status, text, sizeof text, &outcome);
    MessageBoxA(page, text, nullptr, MB_OK);
  }
  ZVBoardClose(theApp.m_session);
}

// Returns whether the id belongs to the page; for other ids the dialog manager goes on with its
// default handling.
bool on_command(HWND page, int id, int code) {
  switch (id) {
    case kCreate: on_create(page); return true;
    case kRemove: on_remove(page); return true;
    case kProperties: on_properties(page); return true;
    case kSetDefault: on_set_default(page); return true;
    case kAdvanced: on_advanced(page); return true;
    case kHidden: on_hidden(page); return true;
    case kSourceList:
      if (code == LBN_DBLCLK) on_properties(page);
      if (code == LBN_SELCHANGE) update_buttons(page);
      return true;
    default: return false;
  }
}

// Clearing the handle makes a second call harmless and tells update_buttons that the session is
// gone.
void close_session() {
  if (theApp.m_session != 0) ZVClose(theApp.m_session);
  theApp.m_session = 0;
}

INT_PTR CALLBACK start_page_proc(HWND page, UINT message, WPARAM, LPARAM lparam) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message != WM_NOTIFY) return FALSE;
  UINT code = reinterpret_cast<NMHDR*>(lparam)->code;
  // The first page offers only Next, since there is nothing to go back to.
  if (code == PSN_SETACTIVE) PropSheet_SetWizButtons(GetParent(page), PSWIZB_NEXT);
  if (code == PSN_RESET) {  // the wizard's Cancel, from any page
    // The restore works through the session, so it comes before the close. Without a session no
    // source was changed and there is nothing to restore.
    if (theApp.m_session != 0) RestoreSources();
    close_session();
  }
  set_answer(page, 0);
  return TRUE;
}

INT_PTR CALLBACK config_page_proc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: return TRUE;
    case WM_COMMAND: return on_command(page, LOWORD(wparam), HIWORD(wparam)) ? TRUE : FALSE;
    case WM_NOTIFY:
      if (reinterpret_cast<NMHDR*>(lparam)->code == PSN_SETACTIVE) {
        PropSheet_SetWizButtons(GetParent(page), PSWIZB_BACK | PSWIZB_NEXT);
        WORD count = 0;
        // The list is rebuilt on each activation, so coming back to the page shows the present
        // sources with the first row selected.
        if (g_page_session != 0 && source_count(&count) == ZERR_OK && count != 0) {
          fill_list(page);
          SendMessageA(list_of(page), LB_SETCURSEL, 0, 0);
        }
        update_buttons(page);
      }
      set_answer(page, 0);
      return TRUE;
    default: return FALSE;
  }
}

INT_PTR CALLBACK final_page_proc(HWND page, UINT message, WPARAM, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    SetDlgItemTextA(page, kVersion, "Zivra Source Manager V3.30.30 Copyright (c) Zivra. All rights reserved.");
    return TRUE;
  }
  if (message != WM_NOTIFY) return FALSE;
  UINT code = reinterpret_cast<NMHDR*>(lparam)->code;
  if (code == PSN_SETACTIVE) PropSheet_SetWizButtons(GetParent(page), PSWIZB_BACK | PSWIZB_FINISH);
  // Finish keeps the changes: the settings were written as the user made them, so the session is
  // closed without a restore.
  if (code == PSN_WIZFINISH) close_session();
  set_answer(page, 0);
  return TRUE;
}

PROPSHEETPAGEA page_of(int id, DLGPROC proc) {
  PROPSHEETPAGEA page{};
  page.dwSize = sizeof page;
  page.hInstance = ZsmInstance();
  page.pszTemplate = MAKEINTRESOURCE(id);
  page.pfnDlgProc = proc;
  return page;
}

}  // namespace
}  // namespace zsm

using namespace zsm;

// Runs the wizard modally on the session opened at load. The result is 0 however the wizard ends;
// keeping or undoing the changes is left to the page procedures.
extern "C" LONG WINAPI SrcWizard(HWND parent, DWORD, DWORD) {
  g_page_session = theApp.m_session;
  PROPSHEETPAGEA pages[] = {page_of(kStartPage, start_page_proc), page_of(kConfigPage, config_page_proc),
                            page_of(kFinalPage, final_page_proc)};
  // The header holds only a pointer to this text, so the string has to live until PropertySheetA
  // returns.
  std::string caption = ZsmString(106);
  PROPSHEETHEADERA header{};
  header.dwSize = sizeof header;
  // PSH_PROPSHEETPAGE says that ppsp points to page structures and not to page handles.
  header.dwFlags = PSH_WIZARD | PSH_PROPSHEETPAGE;
  header.hwndParent = parent;
  header.hInstance = ZsmInstance();
  header.pszCaption = caption.c_str();
  // Must equal the number of elements in pages.
  header.nPages = 3;
  header.ppsp = pages;
  PropertySheetA(&header);
  return 0;
}
