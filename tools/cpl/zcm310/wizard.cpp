// CZcmPropSheet with its main and support pages, and ZcmWizard.

#include "wizard.h"

#include "acb_cfg_file.h"
#include "command_line.h"
#include "driver_service.h"
#include "resources.h"
#include "zcm_app.h"
#include "win/path.h"
#include "zcm_exports.h"

namespace zcm {
namespace {

// Runs the three-page wizard that lists the engines, installs the driver with them and may restart
// the computer. ZcmWizard owns the EngineLists and hands its address to the pages through their
// lParam; LoadEngineList fills it, WriteConfiguration installs the driver service and then writes
// the board file, and on_finish stores the log options and asks about the restart. Page procedures
// answer a notification through DWLP_MSGRESULT and return TRUE, since the sheet reads the answer
// there.
void set_answer(HWND page, LRESULT answer) { SetWindowLongPtrA(page, DWLP_MSGRESULT, answer); }

// Null until the page has stored the address at WM_INITDIALOG.
EngineLists* lists_of(HWND page) { return reinterpret_cast<EngineLists*>(GetWindowLongPtrA(page, DWLP_USER)); }

INT_PTR CALLBACK main_page_proc(HWND page, UINT message, WPARAM, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    std::string text = ZcmString(1);
    if (text.empty()) {
      MessageBoxA(page, "Error Loading String: IDS_MAINPAGEINFO", nullptr, MB_OK);
      EndDialog(GetParent(page), -1);
      return TRUE;
    }
    SetDlgItemTextA(page, kText1001, text.c_str());
    return TRUE;
  }
  if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lparam)->code == PSN_SETACTIVE) {
    PropSheet_SetWizButtons(GetParent(page), PSWIZB_NEXT);
    set_answer(page, 0);
    return TRUE;
  }
  return FALSE;
}

// Finish: the log options into the driver's strings, then the restart
// question when the driver could not start.
void on_finish(HWND page) {
  if (EngineLists* lists = lists_of(page)) UpdateCfgStrings(lists->editable);
  // InstallDriverService sets m_bReboot when the create or the start failed; without it no
  // question is put.
  if (theApp.m_bReboot &&
      MessageBoxA(page, ZcmString(10).c_str(), ZcmString(2).c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES)
    RestartComputer(page);
}

INT_PTR CALLBACK support_page_proc(HWND page, UINT message, WPARAM, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* psp = reinterpret_cast<PROPSHEETPAGEA*>(lparam);
      // At WM_INITDIALOG lparam points to the page's PROPSHEETPAGEA; its lParam is kept for
      // lists_of, as later messages do not bring it.
      SetWindowLongPtrA(page, DWLP_USER, psp->lParam);
      SetDlgItemTextA(page, kText1029, "Zivra Configuration Manager V3.30.30 Copyright (c) Zivra. All rights reserved.");
      ZcmString(11);  // loaded, not shown
      return TRUE;
    }
    case WM_NOTIFY: {
      UINT code = reinterpret_cast<NMHDR*>(lparam)->code;
      if (code == PSN_SETACTIVE) {
        PropSheet_SetWizButtons(GetParent(page), PSWIZB_BACK | PSWIZB_FINISH);
        PropSheet_SetTitle(GetParent(page), 0, ZcmString(2).c_str());
      } else if (code == PSN_WIZFINISH) {
        on_finish(page);
      }
      set_answer(page, 0);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

PROPSHEETPAGEA page_of(int id, DLGPROC proc, EngineLists* lists) {
  PROPSHEETPAGEA page{};
  page.dwSize = sizeof page;
  page.hInstance = ZcmInstance();
  page.pszTemplate = MAKEINTRESOURCE(id);
  page.pfnDlgProc = proc;
  page.lParam = reinterpret_cast<LPARAM>(lists);
  return page;
}

}  // namespace

void LoadEngineList(EngineLists& lists) {
  // Set before reading, so a run without engines or with a failed read counts as loaded too.
  lists.loaded = true;
  DWORD count = 0;
  ZcmEnginesGetCount(&count);
  if (count == 0) return;
  std::vector<ZcmEngineRecord> records(count, ZcmEngineRecord{});
  if (ZcmEnginesGetConfig(records.data(), &count) != ZERR_OK) return;
  for (DWORD i = 0; i < count; ++i) {
    ZcmEngineRecord record = records[i];
    // The six characters of a model name fit the 7-byte field; a code that the table lacks leaves
    // it empty and puts the engine in editable.
    std::snprintf(record.model, sizeof record.model, "%s", model_name(record.cfg.boardType));
    (is_fixed(record.cfg.boardType) ? lists.fixed : lists.editable).push_back(record);
  }
}

void WriteConfiguration(HWND page, const EngineLists& lists) {
  if (lists.total() == 0) {
    InstallDriverService(nullptr, 0);
    return;
  }
  std::vector<ZcmEngineRecord> all = lists.editable;
  // The fixed engines go along in the call, but WriteEngineParameters skips them, and the board
  // file gets the editable ones. With 2 editable and 1 fixed the count is 3 and two engines are
  // written.
  all.insert(all.end(), lists.fixed.begin(), lists.fixed.end());
  if (ZcmWriteConfiguration(all.data(), static_cast<DWORD>(all.size())) != ZERR_OK) return;
  if (WriteAcbCfgFile(lists.editable) == ZERR_OK) return;
  // The scanning API would go on reading an old file, or none: the
  // operator is told which file and why before the wizard goes on.
  const std::string file = AcbCfgPath();
  const std::string why = zvcli::why_not_written(zwin::native_path(file.c_str()));
  MessageBoxA(page, ("The board configuration file " + file + " cannot be written: " + why + ".").c_str(), nullptr,
              MB_OK | MB_ICONWARNING);
}

}  // namespace zcm

using namespace zcm;

ZCMAPI LONG WINAPI ZcmWizard(HWND parent, DWORD, DWORD) {
  // The pages keep a pointer to this local, which holds because PropertySheetA returns after the
  // sheet has closed.
  EngineLists lists;
  PROPSHEETPAGEA pages[] = {page_of(kMainPage, main_page_proc, &lists), page_of(kConfigPage, ConfigPageProc, &lists),
                            page_of(kSupportPage, support_page_proc, &lists)};
  std::string caption = ZcmString(2);
  PROPSHEETHEADERA header{};
  header.dwSize = sizeof header;
  header.dwFlags = PSH_WIZARD | PSH_PROPSHEETPAGE;
  header.hwndParent = parent;
  header.hInstance = ZcmInstance();
  header.pszCaption = caption.c_str();
  header.nPages = 3;
  header.ppsp = pages;
  PropertySheetA(&header);
  return 0;
}
