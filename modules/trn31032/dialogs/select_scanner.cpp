// The module's Select Scanner (resource 2301): the dialog library's build
// (board/scanner_choice, compiled in) with the module's own settings. The
// make and model and the two accelerators are read and written through the
// module's process procedure, OK also writes the configuration string, the
// accelerators are the hardware engines of configuration records 0 to 99
// (TX460 boards left out), the information list stays empty, and with
// uActiveDialog 4 the dialog only shows its choice.

#include <cstring>
#include <string>
#include <vector>

#include "board/scanner_choice.h"
#include "dialogs/dialogs.h"
#include "scripts/script_generate.h"
#include "zdhelpers.h"

namespace trn {
namespace {

namespace choice = zvdlg::scanner_choice;
using choice::combo_text;

constexpr char kNone[] = "None";
constexpr char kTx460[] = "TX460";
constexpr ZERR kNoConfigFile = -61;
constexpr ZERR kConfigEnd = -31739;
constexpr ZERR kCancelled = -52;
constexpr DWORD kSoftwareEngine = 0x1000;
constexpr LONG kMostRecords = 100;
constexpr INT kEngineRoom = 11;  // 10 characters
constexpr INT kNameRoom = 41;    // 40 characters
constexpr DWORD kShowOnly = 4;

enum : DWORD { kBoardName = 0x401, kDummyBoard = 0x402, kMakeToken = 0x403, kModelToken = 0x404 };

const ZDModuleDialogRequest* request_of(HWND dialog) {
  return reinterpret_cast<const ZDModuleDialogRequest*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

ZERR module_text(const ZDModuleDialogRequest& r, DWORD id, std::string* out) {
  char text[kNameRoom] = "";
  const ZERR status = r.proc(r.module, ZPM_MSG_GET, id, 0, reinterpret_cast<DWORD_PTR>(text), sizeof text);
  text[sizeof text - 1] = '\0';
  *out = text;
  return status;
}

ZERR set_text(const ZDModuleDialogRequest& r, DWORD id, const std::string& text) {
  return r.proc(r.module, ZPM_MSG_SET, id, 0, reinterpret_cast<DWORD_PTR>(text.c_str()),
                static_cast<DWORD>(text.size() + 1));
}

// The hardware engines of records 0 to 99; TX460 boards are left out.
ZERR engine_names(std::vector<std::string>* names) {
  for (LONG index = 0; index < kMostRecords; ++index) {
    AcbCfgRecord record;
    const ZERR status = zrq::scripts::read_cfg_record(index, &record);
    if (status == ZERR_END_OF_FILE || status == kConfigEnd) break;
    if (status == -32440 || status == ZERR_BAD_PARAM) continue;
    if (status != ZERR_OK) return status;
    if (std::strcmp(record.szEngine, kTx460) == 0 || std::strcmp(record.szModel, kTx460) == 0) continue;
    if ((record.modelCode & kSoftwareEngine) == 0) names->push_back(record.szEngine);
  }
  return ZERR_OK;
}

// The module's build: its own settings through its process procedure.
class ModuleChoice : public choice::ScannerChoiceHost {
 public:
  explicit ModuleChoice(const ZDModuleDialogRequest& request) : r_(request) {}
  std::string saved_engine(int board) override {
    std::string name;
    if (module_text(r_, board == 0 ? kBoardName : kDummyBoard, &name) != ZERR_OK) name.clear();
    return name;
  }
  ZERR accelerator_names(std::vector<std::string>* names) override { return engine_names(names); }
  // The list stays empty; each chosen accelerator must still be an engine
  // of the configuration.
  ZERR information_rule(HWND dialog) override {
    std::vector<std::string> names;
    ZERR status = engine_names(&names);
    SendDlgItemMessageA(dialog, choice::kInformation, LB_RESETCONTENT, 0, 0);
    for (INT id : {choice::kPrimary, choice::kSecondary}) {
      if (status != ZERR_OK) break;
      const std::string name = combo_text(dialog, id, kEngineRoom);
      if (name.empty() || name == kNone) continue;
      bool found = false;
      for (const std::string& n : names) found = found || n == name;
      if (!found) status = -32440;
    }
    ZDEnableItem(dialog, choice::kInformationLabel,
                 SendDlgItemMessageA(dialog, choice::kInformation, LB_GETCOUNT, 0, 0) > 0);
    SendDlgItemMessageA(dialog, choice::kInformation, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    return status;
  }
  // The module's settings, and its configuration string "primary;make;model;".
  ZERR store(const choice::Choice& c) override {
    const std::string config = c.primary + ";" + c.make + ";" + c.model + ";";
    const struct {
      DWORD id;
      const std::string& value;
    } settings[] = {{kMakeToken, c.make}, {kModelToken, c.model}, {kBoardName, c.primary},
                    {kDummyBoard, c.secondary}, {kConfigStr, config}};
    for (const auto& s : settings) {
      if (ZERR status = set_text(r_, s.id, s.value)) return status;
    }
    return ZERR_OK;
  }

 private:
  const ZDModuleDialogRequest& r_;
};

bool configured() {
  AcbCfgRecord record;
  for (LONG index = 0; index < kMostRecords; ++index) {
    const ZERR status = zrq::scripts::read_cfg_record(index, &record);
    if (status == ZERR_OK) return true;
    if (status == ZERR_END_OF_FILE || status == kConfigEnd || status == kNoConfigFile) return false;
  }
  return false;
}

ZERR load(HWND dialog, const ZDModuleDialogRequest& r) {
  std::string ini;
  if (ZERR status = choice::main_ini(&ini)) return status;
  if (!configured()) return kNoConfigFile;
  std::string make, model;
  if (ZERR status = module_text(r, kMakeToken, &make)) return status;
  if (ZERR status = module_text(r, kModelToken, &model)) return status;
  SetWindowTextA(dialog, "Select Scanner");
  ModuleChoice host(r);
  if (ZERR status = choice::fill(dialog, make, model, host)) return status;
  DWORD active = 0;
  if (ZERR status = r.proc(r.module, ZPM_MSG_GET, ZPM_SET_ACTIVE_DIALOG, 0, reinterpret_cast<DWORD_PTR>(&active),
                           sizeof active)) {
    return status;
  }
  choice::show_only_rule(dialog, active == kShowOnly);
  return host.information_rule(dialog);
}

BOOL command(HWND dialog, WPARAM wParam) {
  const ZDModuleDialogRequest* r = request_of(dialog);
  if (r == nullptr) return FALSE;
  ModuleChoice host(*r);
  switch (LOWORD(wParam)) {
    case IDOK:
      // OK saves before it ends: a failing write is shown and the dialog stays.
      if (ZERR status = choice::save(dialog, host)) {
        ZDStatusBox(status);
      } else {
        EndDialog(dialog, ZERR_OK);
      }
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, kCancelled);
      return TRUE;
    default:
      return choice::command(dialog, wParam, host);
  }
}

INT_PTR CALLBACK SelectScannerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto* r = reinterpret_cast<const ZDModuleDialogRequest*>(lParam);
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      const ZERR status = r != nullptr ? load(dialog, *r) : ZERR_BAD_POINTER;
      if (status != ZERR_OK) {
        EndDialog(dialog, status);
      } else {
        ZDCenterWindow(dialog, 0);
      }
      return TRUE;
    }
    case WM_COMMAND:
      return command(dialog, wParam);
    default:
      return FALSE;
  }
}

}  // namespace

ZERR select_scanner_dialog(TrnInstance& self, ZPMProcessProc proc) {
  return ZDModuleDialog(&self, proc, SelectScannerProc, GetFocus(), choice::kScannerDialog, 0);
}

}  // namespace trn
