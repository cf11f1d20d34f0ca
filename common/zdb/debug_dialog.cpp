// Exports: the settings dialog, with its template.

#include "debug_dialog.h"

#include <array>
#include <string>

#include <win/user.h>

#include "tracer.h"

namespace zdb::dialog {
namespace {

// The template's own flag captions, "Bit 0" to "Bit 31"; mode 1 replaces
// them with the application's names.
struct BitCaptions {
  // Eight bytes hold the longest caption, "Bit 31", and its terminator.
  char text[32][8];
};
constexpr BitCaptions make_bit_captions() {
  // The zero fill supplies each caption's terminator, as the loop writes only the visible
  // characters.
  BitCaptions captions{};
  for (int bit = 0; bit < 32; ++bit) {
    char* p = captions.text[bit];
    for (char c : {'B', 'i', 't', ' '}) *p++ = c;
    // The tens digit is written from bit 10 on, so bit 9 reads "Bit 9" and not "Bit 09".
    if (bit >= 10) *p++ = static_cast<char>('0' + bit / 10);
    *p = static_cast<char>('0' + bit % 10);
  }
  return captions;
}
// kItems stores pointers into these captions, so they must be a static object and not a temporary.
constexpr BitCaptions kBitCaptions = make_bit_captions();

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// An automatic check box toggles itself when clicked, so the dialog procedure needs no case for
// the flag and route boxes.
constexpr DWORD kCheckBox = kChild | BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr DWORD kPush = kChild | WS_TABSTOP;

// Layout in dialog units: the flags in four columns of eight, the routes
// and the log file below them, the buttons at the bottom.
constexpr SHORT kFlagColumnX = 14;
// The fourth column starts at 14 + 3 * 77 = 245 and ends at 317, inside the group box's right edge
// of 323.
constexpr SHORT kFlagColumnWidth = 77;
constexpr SHORT kFlagRowY = 16;
constexpr SHORT kRowHeight = 11;

// Builds the control list at compile time. The count is three group boxes, 32 flags, six routes,
// four controls for the log file and five along the bottom. The order of the entries is also the
// tab order, and each WS_GROUP starts a new group for the arrow keys.
constexpr auto kItems = [] {
  std::array<ZwinDialogItem, 3 + 32 + 6 + 4 + 5> items{};
  size_t n = 0;
  items[n++] = {"Button", "Debug flags", -1, kChild | BS_GROUPBOX, 0, 7, 4, 316, 106};
  // Boxes fill each column downwards: bit 13 is in column 1, row 5, at x 91 and y 71. show_bits
  // and flags_of count on the ids running on from kFirstFlagBox in bit order.
  for (int bit = 0; bit < 32; ++bit) {
    items[n++] = {"Button",
                  kBitCaptions.text[bit],
                  kFirstFlagBox + bit,
                  kCheckBox | (bit == 0 ? DWORD{WS_GROUP} : 0u),
                  0,
                  static_cast<SHORT>(kFlagColumnX + bit / 8 * kFlagColumnWidth),
                  static_cast<SHORT>(kFlagRowY + bit % 8 * kRowHeight),
                  72,
                  10};
  }
  items[n++] = {"Button", "Output", -1, kChild | BS_GROUPBOX, 0, 7, 112, 120, 48};
  // Three routes to a column: index 4 lands at x 70 and y 135. The index also ties the box to its
  // kRouteKeys entry when the dialog is read back.
  for (int route = 0; route < static_cast<int>(kRouteKeys.size()); ++route) {
    items[n++] = {"Button",
                  kRouteKeys[static_cast<size_t>(route)].key,
                  kFirstRouteBox + route,
                  kCheckBox | (route == 0 ? DWORD{WS_GROUP} : 0u),
                  0,
                  static_cast<SHORT>(14 + route / 3 * 56),
                  static_cast<SHORT>(124 + route % 3 * kRowHeight),
                  50,
                  10};
  }
  items[n++] = {"Button", "Log file", -1, kChild | BS_GROUPBOX, 0, 133, 112, 190, 48};
  // Must stay directly before the edit control: a label's mnemonic moves the focus to the next
  // control that takes it.
  items[n++] = {"Static", "&Name:", -1, kChild | SS_LEFT, 0, 140, 126, 24, 8};
  items[n++] = {
      "Edit", "", kFileNameEdit, kChild | WS_BORDER | WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL, 0, 166, 124, 150, 12};
  items[n++] = {"Button", "&Append", kAppendButton, kPush | WS_GROUP, 0, 166, 141, 50, 14};
  items[n++] = {"Button", "Crea&te", kCreateButton, kPush, 0, 222, 141, 50, 14};
  items[n++] = {"Button", "&Reload", kReloadButton, kPush | WS_GROUP, 0, 7, 166, 50, 14};
  items[n++] = {"Button", "C&lear", kClearButton, kPush, 0, 61, 166, 50, 14};
  items[n++] = {"Button", "Sa&ve", kSaveBox, kCheckBox | WS_GROUP, 0, 119, 168, 50, 10};
  items[n++] = {"Button", "OK", IDOK, kPush | BS_DEFPUSHBUTTON | WS_GROUP, 0, 219, 166, 50, 14};
  items[n++] = {"Button", "Cancel", IDCANCEL, kPush, 0, 273, 166, 50, 14};
  // Not a constant expression (so no build) when the count is wrong.
  if (n != items.size()) throw "item count";
  return items;
}();

const ZwinDialogTemplate kDialogs[] = {
    {kTemplate, DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 20, 20, 330, 186, "Debug Settings",
     "MS Sans Serif", 8, kItems.data(), static_cast<UINT>(kItems.size())},
};

}  // namespace
}  // namespace zdb::dialog

ZWIN_RESOURCES(zdb::dialog::kDialogs, nullptr)

namespace zdb::dialog {
namespace {

std::string file_name_of(HWND dialog) {
  char name[kFileNameLimit + 1] = {};
  GetDlgItemTextA(dialog, kFileNameEdit, name, sizeof name);
  return name;
}

// Changes the check boxes only, not the tracer. A route box is checked when its bit in kRouteKeys
// is set in route.
void show_bits(HWND dialog, UINT route, DWORD flags) {
  for (int bit = 0; bit < 32; ++bit) CheckDlgButton(dialog, kFirstFlagBox + bit, (flags >> bit) & 1u);
  for (size_t i = 0; i < kRouteKeys.size(); ++i) {
    CheckDlgButton(dialog, kFirstRouteBox + static_cast<int>(i), (route & kRouteKeys[i].bit) != 0);
  }
}

// The reverse of show_bits for the flags: boxes 0 and 3 checked give 9.
DWORD flags_of(HWND dialog) {
  DWORD flags = 0;
  for (int bit = 0; bit < 32; ++bit) {
    if (IsDlgButtonChecked(dialog, kFirstFlagBox + bit) == BST_CHECKED) flags |= 1u << bit;
  }
  return flags;
}

// Starts from zero, so a route bit without an entry in kRouteKeys is not in the result.
UINT route_of(HWND dialog) {
  UINT route = 0;
  for (size_t i = 0; i < kRouteKeys.size(); ++i) {
    if (IsDlgButtonChecked(dialog, kFirstRouteBox + static_cast<int>(i)) == BST_CHECKED) route |= kRouteKeys[i].bit;
  }
  return route;
}

// Fills the controls from the tracer's current settings, not the saved ones. Mode 1 alone replaces
// the title and flag captions; with other modes the template's texts stay.
void initialise(HWND dialog, LPARAM mode) {
  if (mode == 1) {
    SetWindowTextA(dialog, kTitle);
    for (size_t bit = 0; bit < kFlagCaptions.size(); ++bit) {
      SetDlgItemTextA(dialog, kFirstFlagBox + static_cast<int>(bit), kFlagCaptions[bit]);
    }
  }
  DebugProfile profile = process_tracer().profile();
  show_bits(dialog, profile.route, profile.flags);
  // Holds typed names to the length that file_name_of's buffer can take with its terminator.
  SendDlgItemMessageA(dialog, kFileNameEdit, EM_LIMITTEXT, kFileNameLimit, 0);
  SetDlgItemTextA(dialog, kFileNameEdit, profile.file_name.c_str());
  // Starts unchecked, so settings are saved only if the user asks for it this time.
  CheckDlgButton(dialog, kSaveBox, BST_UNCHECKED);
}

// Takes the controls' settings; with the save box checked also writes [ZDB].
void accept(HWND dialog) {
  Tracer& tracer = process_tracer();
  tracer.set_flags(flags_of(dialog));
  tracer.set_route(route_of(dialog));
  // An emptied name box keeps the name the library has.
  std::string name = file_name_of(dialog);
  if (!name.empty()) tracer.set_file_name(name.c_str());
  // The profile is fetched after the setters above, so that what is saved includes the settings
  // just taken.
  if (IsDlgButtonChecked(dialog, kSaveBox) == BST_CHECKED) save_debug_profile(tracer.profile());
}

INT_PTR CALLBACK debug_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      initialise(dialog, lparam);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK:
          // The controls must be read before the dialog ends. OK then makes the dialog's result 0,
          // Cancel kCancelled.
          accept(dialog);
          EndDialog(dialog, 0);
          return TRUE;
        case IDCANCEL:
          // Drops the unaccepted control settings, but does not take back a Reload or a log opened
          // from this dialog, as those act on the tracer at once.
          EndDialog(dialog, kCancelled);
          return TRUE;
        // Puts the saved route and flags into force straight away and shows them. The name box
        // keeps its text, and the saved file name is not applied.
        case kReloadButton: {
          DebugProfile saved = read_debug_profile();
          process_tracer().set_route(saved.route);
          process_tracer().set_flags(saved.flags);
          show_bits(dialog, saved.route, saved.flags);
          return TRUE;
        }
        // Unchecks the flag and route boxes; the tracer keeps its settings until OK.
        case kClearButton:
          show_bits(dialog, 0, 0);
          return TRUE;
        case kAppendButton:
        case kCreateButton: {
          std::string name = file_name_of(dialog);
          // Create passes true and Append false; an empty name opens nothing.
          if (!name.empty()) process_tracer().open_log(name.c_str(), LOWORD(wparam) == kCreateButton);
          return TRUE;
        }
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

}  // namespace
}  // namespace zdb::dialog

// Mode 0 keeps the "Bit n" captions.
int WINAPI ZDBDebugDlg(HWND owner) { return ZDBDebugDlg2(owner, 0); }

int WINAPI ZDBDebugDlg2(HWND owner, int mode) {
  using namespace zdb::dialog;
  HINSTANCE instance = zwin_module_of_address(kDialogs);
  // Runs modally and returns the value given to EndDialog, or -1 if the dialog could not be
  // created. The mode reaches initialise as the lparam of WM_INITDIALOG.
  return static_cast<int>(DialogBoxParamA(instance, kTemplate, owner, debug_dialog_proc, mode));
}
