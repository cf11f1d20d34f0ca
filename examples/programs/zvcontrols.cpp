// zvcontrols: a dialog with every standard control of the platform, that
// prints the notifications it gets, so a person (or a script) can try the
// controls and see what the dialog's procedure is told.
//
//   zvcontrols [--display[=NAME]] [--click ID]... [--type TEXT]... [--png OUT.png]
//
// With --display the dialog shows on an X server (NAME, else DISPLAY) and
// waits for the user; it prints where each control is on the screen. Without
// it the dialog runs headless: the --click (a control's centre) and --type
// (keys for the focus) actions run in order, --png writes a picture of the
// dialog, and Escape ends it. Either way the program prints how the dialog
// ended ("ended: IDOK" or "ended: IDCANCEL") and exits 0; 1 when the display
// cannot be opened or the picture cannot be written (named with the
// reason), 2 when an argument is wrong.

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "command_line.h"

#include "win/ui/automation.h"
#include "win/ui/display.h"
#include "win/ui/picture.h"
#include "win/module.h"
#include "win/system.h"
#include "win/user.h"

namespace {

enum {
  kLabel = 100, kPush, kCheck, kRadioOne, kRadioTwo, kGroup, kEdit, kList, kCombo, kScroll, kProgress, kTrack,
  kUpDown, kBuddy, kTabs, kStatus
};
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
const ZwinDialogItem kItems[] = {
    {"Static", "&Name:", kLabel, kChild | SS_LEFT, 0, 7, 9, 30, 8},
    {"Edit", "", kEdit, kChild | WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 0, 40, 7, 80, 12},
    {"Button", "&Push", kPush, kChild | BS_PUSHBUTTON | WS_TABSTOP, 0, 130, 6, 50, 14},
    {"Button", "Options", kGroup, kChild | BS_GROUPBOX, 0, 7, 24, 113, 44},
    {"Button", "&Check", kCheck, kChild | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 13, 34, 60, 10},
    {"Button", "&One", kRadioOne, kChild | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 0, 13, 50, 40, 10},
    {"Button", "&Two", kRadioTwo, kChild | BS_AUTORADIOBUTTON, 0, 60, 50, 40, 10},
    {"ListBox", "", kList, kChild | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | WS_TABSTOP | WS_GROUP, 0, 130, 24, 60, 44},
    {"ComboBox", "", kCombo, kChild | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, 7, 74, 80, 60},
    {"ScrollBar", "", kScroll, kChild | SBS_HORZ, 0, 95, 76, 95, 10},
    {"msctls_progress32", "", kProgress, kChild, 0, 7, 92, 80, 10},
    {"msctls_trackbar32", "", kTrack, kChild | WS_TABSTOP, 0, 95, 90, 95, 15},
    {"Edit", "5", kBuddy, kChild | WS_BORDER | ES_NUMBER | WS_TABSTOP, 0, 7, 110, 30, 12},
    {"msctls_updown32", "", kUpDown, kChild | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY, 0, 37, 110, 10, 12},
    {"SysTabControl32", "", kTabs, kChild | WS_TABSTOP, 0, 60, 108, 130, 20},
    {"Button", "OK", IDOK, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 85, 134, 50, 14},
    {"Button", "Cancel", IDCANCEL, kChild | BS_PUSHBUTTON | WS_TABSTOP, 0, 140, 134, 50, 14},
    {"msctls_statusbar32", "Ready", kStatus, kChild, 0, 0, 0, 0, 0},
};
const ZwinDialogTemplate kDialog = {nullptr, DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 20,
                                    20, 197, 165, "Standard controls", "MS Sans Serif", 8, kItems,
                                    static_cast<UINT>(std::size(kItems))};

struct Action {
  bool click;
  int id;
  std::string text;
};

struct Run {
  bool display = false;
  std::vector<Action> actions;
  std::string png;
  // The picture's name and why it could not be written.
  std::string unwritten;
} run;

const char* command_name(int id, int code) {
  if (id == kEdit || id == kBuddy) {
    switch (code) {
      case EN_SETFOCUS: return "EN_SETFOCUS";
      case EN_KILLFOCUS: return "EN_KILLFOCUS";
      case EN_CHANGE: return "EN_CHANGE";
      case EN_UPDATE: return "EN_UPDATE";
      default: return nullptr;
    }
  }
  if (id == kList) {
    switch (code) {
      case LBN_SELCHANGE: return "LBN_SELCHANGE";
      case LBN_DBLCLK: return "LBN_DBLCLK";
      case LBN_SETFOCUS: return "LBN_SETFOCUS";
      case LBN_KILLFOCUS: return "LBN_KILLFOCUS";
      default: return nullptr;
    }
  }
  if (id == kCombo) {
    switch (code) {
      case CBN_SELCHANGE: return "CBN_SELCHANGE";
      case CBN_DROPDOWN: return "CBN_DROPDOWN";
      case CBN_CLOSEUP: return "CBN_CLOSEUP";
      case CBN_SELENDOK: return "CBN_SELENDOK";
      case CBN_SELENDCANCEL: return "CBN_SELENDCANCEL";
      case CBN_SETFOCUS: return "CBN_SETFOCUS";
      case CBN_KILLFOCUS: return "CBN_KILLFOCUS";
      default: return nullptr;
    }
  }
  return code == BN_CLICKED ? "BN_CLICKED" : nullptr;
}

void print_command(int id, int code) {
  const char* name = command_name(id, code);
  if (name != nullptr) {
    std::printf("WM_COMMAND %d %s\n", id, name);
  } else {
    std::printf("WM_COMMAND %d code %d\n", id, code);
  }
  std::fflush(stdout);
}

void fill(HWND dialog) {
  for (const char* item : {"Red", "Green", "Blue", "Black"}) {
    SendDlgItemMessageA(dialog, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    SendDlgItemMessageA(dialog, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  }
  SendDlgItemMessageA(dialog, kProgress, PBM_SETPOS, 40, 0);
  SendDlgItemMessageA(dialog, kUpDown, UDM_SETRANGE32, 0, 10);
  SendDlgItemMessageA(dialog, kUpDown, UDM_SETPOS32, 0, 5);
  SendDlgItemMessageA(dialog, kTrack, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
  for (const char* tab : {"First", "Second"}) {
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(tab);
    SendDlgItemMessageA(dialog, kTabs, TCM_INSERTITEMA, 9, reinterpret_cast<LPARAM>(&item));
  }
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 30, 0};
  SetScrollInfo(GetDlgItem(dialog, kScroll), SB_CTL, &si, TRUE);
}

// Where each control shows on the screen, for a person or a script.
void print_places(HWND dialog) {
  RECT r;
  GetWindowRect(dialog, &r);
  std::printf("dialog at %d %d %d %d\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
  for (const ZwinDialogItem& item : kItems) {
    GetWindowRect(GetDlgItem(dialog, item.id), &r);
    std::printf("control %d %s at %d %d %d %d\n", item.id, item.class_name, r.left, r.top, r.right - r.left,
                r.bottom - r.top);
  }
  std::fflush(stdout);
}

// Presses the keys that type the text (letters, digits and spaces).
void type_keys(const std::string& text) {
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    zwin::automation::press_key(std::isalpha(u) ? static_cast<UINT>(std::toupper(u)) : static_cast<UINT>(u),
                                std::isupper(u) != 0);
  }
}

void act_headless(HWND dialog) {
  for (const Action& a : run.actions) {
    if (a.click) {
      zwin::automation::click(GetDlgItem(dialog, a.id));
    } else {
      type_keys(a.text);
    }
  }
  if (!run.png.empty() && !zwin::ui::save_window_png(dialog, run.png)) run.unwritten = zvcli::unwritten(run.png);
  zwin::automation::press_key(VK_ESCAPE);
}

INT_PTR CALLBACK dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      fill(dialog);
      if (run.display) print_places(dialog);
      return TRUE;
    case WM_COMMAND:
      print_command(LOWORD(wparam), HIWORD(wparam));
      if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) EndDialog(dialog, LOWORD(wparam));
      return TRUE;
    case WM_HSCROLL:
    case WM_VSCROLL: {
      const int id = lparam != 0 ? GetDlgCtrlID(static_cast<HWND>(lparam)) : 0;
      std::printf("%s %d code %d\n", message == WM_HSCROLL ? "WM_HSCROLL" : "WM_VSCROLL", id,
                  static_cast<int>(LOWORD(wparam)));
      std::fflush(stdout);
      return TRUE;
    }
    case WM_NOTIFY: {
      const NMHDR* h = reinterpret_cast<const NMHDR*>(lparam);
      std::printf("WM_NOTIFY %d code %d\n", static_cast<int>(h->idFrom), static_cast<int>(h->code));
      std::fflush(stdout);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

constexpr zvcli::Usage kUsage{
    "zvcontrols",
    "zvcontrols [--display[=NAME]] [--click ID]... [--type TEXT]... [--png OUT.png]\n"
    "A dialog with every standard control that prints the notifications it gets.\n"
    "  --display[=NAME]  show it on an X server (NAME, else $DISPLAY) and wait for a person\n"
    "  --click ID        headless: click the centre of control ID (in order with --type)\n"
    "  --type TEXT       headless: type TEXT into the control that has the focus\n"
    "  --png OUT.png     headless: write a picture of the dialog\n"
    "Prints how the dialog ended; exit status 0, 1 when the display cannot be opened\n"
    "or the picture cannot be written, 2 for a wrong argument."};

// 0, or the status the program ends with.
int parse(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--display" || a.rfind("--display=", 0) == 0) {
      const std::string name = a.size() > 10 ? a.substr(10) : "";
      if (!zwin_display_open(name.c_str())) return 1;  // the display layer has said why, in one line
      run.display = true;
    } else if (a == "--click" && i + 1 < argc) {
      run.actions.push_back({true, std::atoi(argv[++i]), ""});
    } else if (a == "--type" && i + 1 < argc) {
      run.actions.push_back({false, 0, argv[++i]});
    } else if (a == "--png" && i + 1 < argc) {
      run.png = argv[++i];
    } else if (a == "--click" || a == "--type" || a == "--png") {
      return zvcli::bad_usage(kUsage, a + " needs a value");
    } else {
      return zvcli::bad_usage(kUsage, "unknown argument " + a);
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  zvcli::answer_help(argc, argv, kUsage);
  if (int status = parse(argc, argv)) return status;
  if (!run.display) zwin::automation::on_dialog(act_headless);
  const INT_PTR result = DialogBoxIndirectParamA(GetModuleHandleA(nullptr), &kDialog, 0, dialog_proc, 0);
  std::printf("ended: %s\n", result == IDOK ? "IDOK" : result == IDCANCEL ? "IDCANCEL" : "error");
  if (run.display) zwin_display_close();
  std::fflush(stdout);
  if (!run.unwritten.empty()) return zvcli::fail(kUsage, run.unwritten);
  return result == IDOK || result == IDCANCEL ? 0 : 1;
}
