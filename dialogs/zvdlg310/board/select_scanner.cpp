// Select Scanner (dialog 3, resource 2301): the scanner make and model of
// the scanner database and the primary and secondary accelerators of the
// board configuration, kept in the session's settings; what it does alike
// with the board module's build is board/scanner_choice. Select Engine
// (dialog 18, resource 2900): the primary engine only. Both show what is
// known of the chosen engines and only show (OK disabled) while the session
// has an active source.

#include <string>
#include <vector>

#include "board/engines.h"
#include "board/scanner_choice.h"
#include "resources/resources.h"
#include "session/session_reads.h"
#include "zrq/session_settings.h"
#include "zrq310.h"

namespace zvdlg {
namespace {

using namespace pick;
using scanner_choice::add_item;
using scanner_choice::combo_text;
using scanner_choice::main_ini;
using scanner_choice::select_first;
using scanner_choice::select_text;

// Runs two dialogs on one message handler, run, which hands the start to a loader, OK to a saver
// and other commands to a command function. They work from the request tied to the dialog:
// settings are read from and written to its session, and its callerValue filters the engines.
// Select Scanner leaves its lists to the shared piece and gives it a SessionChoice; Select Engine
// fills its one combo here. An active source in the session turns both into a read-only view.
constexpr char kNone[] = "None";
constexpr INT kEngineRoom = 11;  // 10 characters
constexpr INT kNameRoom = 41;    // 40 characters
constexpr INT kListRoom = 512;
constexpr LONG kInfoRecords = 10;

std::string setting_text(HANDLE session, DWORD id, DWORD room) {
  // Zero-filled, so that a read that writes nothing still gives an empty text.
  std::vector<char> text(room, '\0');
  read_text(session, id, text.data(), room);
  return text.data();
}

LRESULT combo(HWND dialog, INT id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendDlgItemMessageA(dialog, id, message, wParam, lParam);
}

// Here room counts characters without the NUL, and the size passed on adds it: with room 10, a
// text of 12 characters is cut to 10 and sent with size 11. An empty text is sent with size 1.
ZERR write_text_setting(HANDLE session, DWORD id, const std::string& text, size_t room) {
  std::string cut = text.substr(0, room);
  return ZVSetSetting(session, id, reinterpret_cast<DWORD_PTR>(cut.c_str()), static_cast<DWORD>(cut.size() + 1));
}

// ---- The accelerators and their information ----------------------------------------

// The hardware engines of the configuration that the request's filter
// takes; engines named "TX460" and unreadable records are passed over.
ZERR engine_names(const ZDDialogRequest& request, std::vector<std::string>* names) {
  std::vector<AcbCfgRecord> records(kMostRecords);
  LONG count = 0;
  if (ZERR status = ZDReadEngineRecords(kMostRecords, records.data(), &count)) return status;
  for (LONG i = 0; i < count; ++i) {
    BOOL taken = FALSE;
    ZDEngineTypeFilter(static_cast<DWORD>(request.callerValue), records[i].modelCode, &taken);
    if ((records[i].modelCode & kSoftwareEngine) == 0 && taken) names->push_back(records[i].szEngine);
  }
  return ZERR_OK;
}

// The information rule: for the primary and then the secondary engine, its
// title and ZDListBoardInfo's lines; a name no record has ends it with -32440.
ZERR information_list(HWND dialog, const ZDDialogRequest& request) {
  AcbCfgRecord records[kInfoRecords];
  LONG count = 0;
  // The status is not returned at once: the list is cleared first, so that lines of an earlier
  // choice do not stay after a failed read.
  ZERR status = ZDReadEngineRecords(kInfoRecords, records, &count);
  const HWND list = GetDlgItem(dialog, kInformation);
  if (!list) return kCorrupt;
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  const struct {
    INT combo;
    UINT title;
  } engines[] = {{kPrimary, kPrimaryText}, {kSecondary, kSecondaryText}};
  for (const auto& e : engines) {
    if (status != ZERR_OK) break;
    const std::string name = combo_text(dialog, e.combo, kEngineRoom);
    // An empty or None primary ends the loop, so the secondary is not described either.
    if (name.empty() || name == kNone) break;
    LONG index = -1;
    // The first record of that name counts. The index must belong to this records array, which is
    // passed along with it to ZDListBoardInfo.
    for (LONG i = 0; i < count && index < 0; ++i) {
      if (name == records[i].szEngine) index = i;
    }
    if (index < 0) {
      status = kBadEngine;
      break;
    }
    const std::string line = library_string(e.title) + name;
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    status = ZDListBoardInfo(request.handle, list, index, FALSE, records);
  }
  ZDEnableItem(dialog, kInformationLabel, SendMessageA(list, LB_GETCOUNT, 0, 0) > 0);
  SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  return status;
}

// ---- Select Scanner -----------------------------------------------------------------

// The session's build: the chosen names live in the request's session, the
// accelerators are the hardware engines its filter takes, and the
// information list describes them.
class SessionChoice : public scanner_choice::ScannerChoiceHost {
 public:
  // Keeps a reference only, so the request has to outlive the host; the functions below make a
  // host on the stack for one call.
  explicit SessionChoice(const ZDDialogRequest& request) : request_(request) {}
  std::string saved_engine(int board) override {
    return setting_text(request_.handle, board == 0 ? ZVS_board0_szName : ZVS_board1_szName, 80);
  }
  // A configuration that cannot be read is shown as missing.
  ZERR accelerator_names(std::vector<std::string>* names) override {
    // The reader's own status is replaced by kCorrupt, which ends accelerator_rule before it
    // clears the lists.
    if (engine_names(request_, names) == ZERR_OK) return ZERR_OK;
    ZDStatusBox(kNoConfigFile);
    return kCorrupt;
  }
  ZERR information_rule(HWND dialog) override { return information_list(dialog, request_); }
  ZERR store(const scanner_choice::Choice& c) override {
    const struct {
      DWORD id;
      const std::string& value;
      size_t room;
    } settings[] = {{ZVS_szMakeToken, c.make, 40},
                    {ZVS_szModelToken, c.model, 40},
                    {ZVS_board0_szName, c.primary, 10},
                    {ZVS_board1_szName, c.secondary, 10}};
    // An empty secondary is written too and so replaces an older name. A failure stops the loop,
    // but the settings written before it stay.
    for (const auto& s : settings) {
      if (ZERR status = write_text_setting(request_.handle, s.id, s.value, s.room)) return status;
    }
    return ZERR_OK;
  }

 private:
  const ZDDialogRequest& request_;
};

ZERR load_scanner(HWND dialog, ZDDialogRequest& r) {
  std::string ini;
  // The path is not used here; the call only makes a missing ini end the load before the
  // configuration is looked for.
  if (ZERR status = main_ini(&ini)) return status;
  if (!ZDAcbCfgPresent()) return kNoConfigFile;
  if (r.caption[0] != '\0') ZDSetWindowText(dialog, r.caption);
  SessionChoice host(r);
  if (ZERR status = scanner_choice::fill(dialog, setting_text(r.handle, ZVS_szMakeToken, kNameRoom),
                                         setting_text(r.handle, ZVS_szModelToken, kNameRoom), host)) {
    return status;
  }
  // Has to follow fill, whose accelerator_rule sets OK by the list contents and would undo the
  // disabling.
  scanner_choice::show_only_rule(dialog, !setting_text(r.handle, ZVS_szActiveSource, 80).empty());
  return information_list(dialog, r);
}

ZERR save_scanner(HWND dialog, ZDDialogRequest& r) {
  SessionChoice host(r);
  return scanner_choice::save(dialog, host);
}

BOOL scanner_command(HWND dialog, WPARAM wParam) {
  // The request is used without a test, because run calls this only when the dialog has one.
  SessionChoice host(*request_of(dialog));
  return scanner_choice::command(dialog, wParam, host);
}

// ---- Select Engine ----------------------------------------------------------------

ZERR load_engine(HWND dialog, ZDDialogRequest& r) {
  std::string ini;
  if (ZERR status = main_ini(&ini)) return status;
  if (!ZDAcbCfgPresent()) return kNoConfigFile;
  if (r.caption[0] != '\0') ZDSetWindowText(dialog, r.caption);
  const std::string current = setting_text(r.handle, ZVS_board0_szName, 80);
  AcbCfgRecord records[kInfoRecords];
  LONG count = 0;
  if (ZERR status = ZDReadEngineRecords(kInfoRecords, records, &count)) return status;
  combo(dialog, kEngine, CB_RESETCONTENT);
  for (LONG i = 0; i < count; ++i) {
    BOOL taken = FALSE;
    ZDEngineTypeFilter(static_cast<DWORD>(r.callerValue), records[i].modelCode, &taken);
    if ((records[i].modelCode & 0x100) != 0 && taken) add_item(dialog, kEngine, records[i].szEngine);
  }
  // Counted before the placeholder text is added, so items stays 0 with it: the combo is then
  // disabled and no engine information is asked for. One engine also disables the combo, as there
  // is nothing to choose, and two enable it.
  const LRESULT items = combo(dialog, kEngine, CB_GETCOUNT);
  if (items <= 0) {
    const std::string none = library_string(kNoEngineAvailable);
    if (none.empty()) return kCorrupt;
    add_item(dialog, kEngine, none);
    select_first(dialog, kEngine);
    ZDEnableItem(dialog, IDOK, FALSE);
  } else if (!select_text(dialog, kEngine, current)) {
    select_first(dialog, kEngine);
  }
  ZDEnableItem(dialog, kEngine, items > 1);
  if (items > 0) ZDListEngineInfo(dialog, r.handle, kEngine, kEngineInformation);
  const bool active = !setting_text(r.handle, ZVS_szActiveSource, 80).empty();
  if (active) {
    ZDSetItemText(dialog, kEngineEdit, combo_text(dialog, kEngine, kListRoom).c_str());
    ZDEnableItem(dialog, IDOK, FALSE);
  }
  ZDShowItem(dialog, kEngineEdit, active);
  ZDShowItem(dialog, kEngine, !active);
  return ZERR_OK;
}

ZERR save_engine(HWND dialog, ZDDialogRequest& r) {
  // Both limits mean 10 characters: the room of 11 includes the NUL, the 10 does not.
  return write_text_setting(r.handle, ZVS_board0_szName, combo_text(dialog, kEngine, kEngineRoom), 10);
}

BOOL engine_command(HWND dialog, WPARAM wParam) {
  const ZDDialogRequest* r = request_of(dialog);
  const auto id = static_cast<INT>(LOWORD(wParam));
  // Any notification of the list clears its selection and passes the focus to OK, as its lines are
  // only for reading.
  if (id == kEngineInformation) {
    SendDlgItemMessageA(dialog, kEngineInformation, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SetFocus(GetDlgItem(dialog, IDOK));
    return TRUE;
  }
  if (id == kEngine && HIWORD(wParam) == CBN_SELCHANGE) {
    ZDListEngineInfo(dialog, r->handle, kEngine, kEngineInformation);
    return TRUE;
  }
  return FALSE;
}

INT_PTR run(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, Loader load, Loader save,
            BOOL (*command)(HWND, WPARAM)) {
  BOOL handled = FALSE;
  switch (message) {
    case WM_INITDIALOG:
      handled = start(dialog, lParam, load);
      break;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        handled = finish_ok(dialog, save);
      } else if (LOWORD(wParam) == IDCANCEL) {
        handled = finish_cancel(dialog);
      } else if (request_of(dialog) != nullptr) {
        // Notifications can arrive while no request is tied to the dialog; the command functions
        // rely on the test above.
        handled = command(dialog, wParam);
      }
      break;
  }
  // The single bar matters: ZDDefaultMessage gets every message, also those already handled, and a
  // result from either side counts. With two bars a handled message would not reach it.
  return handled | ZDDefaultMessage(dialog, message, wParam, lParam);
}

}  // namespace
}  // namespace zvdlg

INT_PTR CALLBACK SelectScannerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  using namespace zvdlg;
  return run(dialog, message, wParam, lParam, load_scanner, save_scanner, scanner_command);
}

INT_PTR CALLBACK SelectBoardProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  using namespace zvdlg;
  return run(dialog, message, wParam, lParam, load_engine, save_engine, engine_command);
}
