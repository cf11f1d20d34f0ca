// Dialogs from templates: modal loops, the dialog manager's keys, items,
// strings and pictures.

#include <gtest/gtest.h>

#include <fstream>

#include "pictures.h"
#include "ui_test_support.h"
#include "win/ui/automation.h"
#include "win/ui/picture.h"

using namespace uitest;
namespace automation = zwin::automation;

namespace {

// Numeric ids of the templates below. The tests also use 999 as an id that has no template, so it
// must stay free.
constexpr int kSettings = 100;
constexpr int kInner = 200;
constexpr int kEnds = 300;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// The order matters: it is the tab order, and the label has to stand right before field 101 for
// Alt+N to reach that field. The radio group runs from 103 to 105 and ends at the WS_GROUP of 107,
// which is disabled so that Tab has something to pass over. Positions are in dialog units, and
// DialogUnitsFollowTheTemplateFont repeats those of field 101.
constexpr ZwinDialogItem kSettingsItems[] = {
    {"Static", "&Name:", -1, kChild | SS_LEFT, 0, 7, 9, 30, 8},
    {"Edit", "", 101, kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 40, 7, 100, 12},
    {"Button", "&Check", 102, kChild | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 7, 24, 60, 10},
    {"Button", "One", 103, kChild | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 0, 7, 38, 50, 10},
    {"Button", "Two", 104, kChild | BS_AUTORADIOBUTTON, 0, 7, 50, 50, 10},
    {"Button", "Three", 105, kChild | BS_AUTORADIOBUTTON, 0, 7, 62, 50, 10},
    {"Edit", "off", 107, kChild | WS_BORDER | WS_TABSTOP | WS_DISABLED | WS_GROUP, 0, 70, 38, 60, 12},
    {"Button", "Ne&sted...", 106, kChild | WS_TABSTOP | WS_GROUP, 0, 70, 56, 60, 14},
    {"Button", "OK", IDOK, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 40, 80, 50, 14},
    {"Button", "Cancel", IDCANCEL, kChild | WS_TABSTOP, 0, 95, 80, 50, 14},
};
constexpr ZwinDialogItem kInnerItems[] = {
    {"Static", "Inner dialog", -1, kChild, 0, 7, 7, 80, 8},
    {"Button", "OK", IDOK, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 7, 20, 50, 14},
    {"Button", "Cancel", IDCANCEL, kChild | WS_TABSTOP, 0, 60, 20, 50, 14},
};
// Shared by two templates, the one that ends at once and the named one.
constexpr ZwinDialogItem kEndsItems[] = {
    {"Button", "OK", IDOK, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 7, 7, 50, 14},
};
// The tests compare lookups with the addresses of entries 0 and 3, so new templates belong at the
// end. Just the named one has WS_VISIBLE, which a dialog run without a modal loop needs in order
// to appear.
const ZwinDialogTemplate kDialogs[] = {
    {MAKEINTRESOURCE(kSettings), DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 20, 20, 152, 100,
     "Settings", "MS Sans Serif", 8, kSettingsItems, std::size(kSettingsItems)},
    {MAKEINTRESOURCE(kInner), DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION, 0, 30, 30, 120, 40, "Inner",
     "MS Sans Serif", 8, kInnerItems, std::size(kInnerItems)},
    {MAKEINTRESOURCE(kEnds), DS_MODALFRAME | WS_POPUP | WS_CAPTION, 0, 0, 0, 60, 30, "Ends at once", nullptr, 0,
     kEndsItems, std::size(kEndsItems)},
    {"NamedDialog", DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 0, 60, 30, "Named",
     "MS Sans Serif", 8, kEndsItems, std::size(kEndsItems)},
};
// Id 3 has no entry, and StringsOfTheModule uses it as the missing one.
constexpr ZwinStringEntry kStrings[] = {{1, "Scanner"}, {2, "A longer string"}, {2048, "in"}};

}  // namespace

// Makes both tables the resources of this program, so that lookups with GetModuleHandleA(nullptr)
// find them.
ZWIN_RESOURCES(kDialogs, kStrings)

namespace {

// What the dialog procedures leave behind for the tests. It is global because a dialog procedure
// is a plain function with no place for a test's own data; SetUp resets it.
struct Record {
  LPARAM param = 0;
  std::string ok_text;
  INT_PTR inner_result = 0;
  bool owner_disabled_in_inner = false;
  int help_requests = 0;
} g_run;

// Ends with the id of the button as its result, so the caller can tell IDOK from IDCANCEL. The
// modeless test uses it too.
INT_PTR CALLBACK inner_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  if (message == WM_INITDIALOG) {
    // Records the owner's state at this very moment; a nested modal dialog gets WM_INITDIALOG
    // before its owner is disabled.
    g_run.owner_disabled_in_inner = !IsWindowEnabled(GetParent(dialog));
    return TRUE;
  }
  if (message == WM_COMMAND && (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL)) {
    EndDialog(dialog, LOWORD(wparam));
    return TRUE;
  }
  return FALSE;
}

// The results 10 for OK and -52 for Cancel differ from the button ids, which shows that the value
// given to EndDialog is what comes back.
INT_PTR CALLBACK settings_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      g_run.param = lparam;
      SetWindowLongPtrA(dialog, DWLP_USER, lparam);
      // The parameter doubles as a pointer to the text the field starts with; 0 leaves the field
      // empty.
      if (lparam != 0) SetDlgItemTextA(dialog, 101, reinterpret_cast<const char*>(lparam));
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK: {
          char text[64];
          // Read while the dialog still exists; once the modal call has returned, the field is
          // gone.
          GetDlgItemTextA(dialog, 101, text, sizeof text);
          g_run.ok_text = text;
          EndDialog(dialog, 10);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, -52);
          return TRUE;
        case 106:
          // Runs a second modal loop inside this message. The call returns when the inner dialog
          // has ended, so the result is stored before the click that started it comes back.
          g_run.inner_result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(kInner), dialog, inner_proc, 0);
          return TRUE;
        default:
          return FALSE;
      }
    // Sent by help_hook below when F1 goes down.
    case WM_USER + 4:
      ++g_run.help_requests;
      return TRUE;
    default:
      return FALSE;
  }
}

INT_PTR CALLBACK ends_at_once(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) {
    EndDialog(dialog, 77);
    return TRUE;
  }
  return FALSE;
}

// Tests drive modal dialogs through scripts: on_dialog() queues a function, and the dialog's modal
// loop runs it with the dialog's handle. A script must be queued before the call that opens its
// dialog, since that call doesn't return until the dialog has ended.
class Dialogs : public testing::Test {
 protected:
  void SetUp() override {
    g_run = Record{};
    automation::clear_scripts();
    // Makes a dialog that no script drives end as cancelled, so a test can't hang in a modal loop.
    automation::set_unattended(automation::Unattended::kCancel);
    owner_ = make_top("Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 600, 450);
    pump();
  }
  // Scripts left in the queue may capture locals of the finished test by reference, so they are
  // dropped and can't run in a later dialog.
  void TearDown() override {
    automation::clear_scripts();
    // The policy is the whole program's: a test that waits hands it back.
    automation::set_unattended(automation::Unattended::kCancel);
    DestroyWindow(owner_);
  }
  INT_PTR run(LPARAM param = 0) {
    return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(kSettings), owner_, settings_proc, param);
  }
  HWND owner_ = 0;
};

TEST_F(Dialogs, EndDialogCodeComesBackFromTheModalLoop) {
  struct Case {
    const char* how;
    std::function<void(HWND)> act;
    INT_PTR result;
  };
  // Escape and WM_CLOSE both arrive at the dialog procedure as IDCANCEL, hence -52. Enter in the
  // edit field presses the default button, OK, hence 10.
  const Case cases[] = {
      {"OK clicked", [](HWND d) { automation::click(GetDlgItem(d, IDOK)); }, 10},
      {"Cancel clicked", [](HWND d) { automation::click(GetDlgItem(d, IDCANCEL)); }, -52},
      {"Escape", [](HWND) { automation::press_key(VK_ESCAPE); }, -52},
      {"Enter in the edit field", [](HWND) { automation::press_key(VK_RETURN); }, 10},
      {"closed", [](HWND d) { SendMessageA(d, WM_CLOSE, 0, 0); }, -52},
  };
  for (const Case& c : cases) {
    automation::on_dialog(c.act);
    EXPECT_EQ(run(), c.result) << c.how;
    // The script was used up by this run and can't leak into the next case.
    EXPECT_EQ(automation::pending_scripts(), 0u);
  }
}

TEST_F(Dialogs, InitDialogGetsTheParameterAndTheFirstTabStopTheFocus) {
  static const char kName[] = "Glass";
  HWND seen = 0;
  automation::on_dialog([&](HWND d) {
    seen = d;
    EXPECT_EQ(automation::dialog_resource_id(d), kSettings);
    EXPECT_EQ(automation::find_dialog(kSettings), d);
    EXPECT_EQ(automation::find_dialog("Settings"), d);
    HWND edit = GetDlgItem(d, 101);
    EXPECT_EQ(GetFocus(), edit);
    // Both start with values that differ from the expected 0 and 5, so a message that writes
    // nothing is noticed. Five is the length of "Glass".
    DWORD a = 1, b = 0;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 5u) << "the first field's text is selected";
    EXPECT_FALSE(IsWindowEnabled(owner_)) << "the owner waits";
    // The whole text is selected, so typing replaces it: the result is "Sand" and not "GlassSand".
    automation::type(edit, "Sand");
    automation::click(GetDlgItem(d, IDOK));
  });
  EXPECT_EQ(run(reinterpret_cast<LPARAM>(kName)), 10);
  EXPECT_EQ(g_run.param, reinterpret_cast<LPARAM>(kName));
  EXPECT_EQ(g_run.ok_text, "Sand");
  EXPECT_FALSE(IsWindow(seen)) << "the dialog is gone";
  EXPECT_TRUE(IsWindowEnabled(owner_));
  EXPECT_EQ(GetActiveWindow(), owner_) << "the owner is active again";
}

TEST_F(Dialogs, ModalDialogInsideAModalDialog) {
  // The first script is for the outer dialog. Its click opens the inner one, whose loop takes the
  // second script while the first is still waiting inside that click.
  automation::on_dialog([&](HWND outer) {
    automation::click(GetDlgItem(outer, 106));
    EXPECT_EQ(g_run.inner_result, IDOK) << "the inner loop ran and ended inside the click";
    EXPECT_TRUE(IsWindowEnabled(outer)) << "the outer dialog is enabled again";
    automation::click(GetDlgItem(outer, IDCANCEL));
  });
  automation::on_dialog([&](HWND inner) {
    EXPECT_EQ(automation::dialog_resource_id(inner), kInner);
    HWND outer = automation::find_dialog(kSettings);
    EXPECT_EQ(GetParent(inner), outer);
    EXPECT_FALSE(g_run.owner_disabled_in_inner) << "WM_INITDIALOG comes before the owner is disabled";
    EXPECT_FALSE(IsWindowEnabled(outer)) << "while the inner dialog runs, the outer one waits";
    automation::click(GetDlgItem(inner, IDOK));
  });
  EXPECT_EQ(run(), -52);
}

TEST_F(Dialogs, TabAndArrowKeysMoveAsTheDialogManagerSays) {
  std::vector<int> order;
  automation::on_dialog([&](HWND d) {
    // Notes the focus and then presses Tab, six times, which leads from field 101 through the tab
    // stops and back to 101. Of the radio group just 103 is a stop.
    for (int i = 0; i < 6; ++i) {
      order.push_back(GetDlgCtrlID(GetFocus()));
      automation::press_key(VK_TAB);
    }
    order.push_back(GetDlgCtrlID(GetFocus()));
    // The second argument holds Shift: from 101 it goes backwards and wraps to Cancel.
    automation::press_key(VK_TAB, true);
    order.push_back(GetDlgCtrlID(GetFocus()));
    // In the radio group the arrows move and check.
    SetFocus(GetDlgItem(d, 103));
    automation::press_key(VK_DOWN);
    EXPECT_EQ(GetFocus(), GetDlgItem(d, 104));
    EXPECT_EQ(IsDlgButtonChecked(d, 104), BST_CHECKED);
    // The first Up goes from 104 to 103, the second wraps to 105, the last button of the group.
    automation::press_key(VK_UP);
    automation::press_key(VK_UP);
    EXPECT_EQ(GetFocus(), GetDlgItem(d, 105)) << "the group wraps";
    EXPECT_EQ(IsDlgButtonChecked(d, 104), BST_UNCHECKED);
    automation::press_key(VK_ESCAPE);
  });
  run();
  EXPECT_EQ(order, (std::vector<int>{101, 102, 103, 106, IDOK, IDCANCEL, 101, IDCANCEL}))
      << "tab stops in order, the disabled field passed over, wrapping both ways";
}

TEST_F(Dialogs, MnemonicsAndTheDefaultButton) {
  automation::on_dialog([&](HWND d) {
    // The last argument holds Alt down, which makes the letter a mnemonic.
    automation::press_key('C', false, false, true);
    EXPECT_EQ(IsDlgButtonChecked(d, 102), BST_CHECKED) << "Alt+C clicks &Check";
    automation::press_key('N', false, false, true);
    EXPECT_EQ(GetFocus(), GetDlgItem(d, 101)) << "Alt+N focuses the field after &Name";
    // Moves the default from OK to Cancel. The button's style has to follow, and Enter in the edit
    // field must now press Cancel.
    SendMessageA(d, DM_SETDEFID, IDCANCEL, 0);
    EXPECT_EQ(LOWORD(SendMessageA(d, DM_GETDEFID, 0, 0)), IDCANCEL);
    EXPECT_EQ(GetWindowLongA(GetDlgItem(d, IDCANCEL), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    automation::press_key(VK_RETURN);
  });
  EXPECT_EQ(run(), -52) << "Enter pressed the new default button";
}

TEST_F(Dialogs, EndDialogInInitDialogNeverShowsIt) {
  bool idle = false;
  automation::on_dialog([&](HWND) { idle = true; });
  EXPECT_EQ(DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(kEnds), owner_, ends_at_once, 0), 77);
  EXPECT_FALSE(idle);
  // The dialog ended before its loop could run a script, so the script is still queued; TearDown
  // removes it.
  EXPECT_EQ(automation::pending_scripts(), 1u);
}

TEST_F(Dialogs, MissingTemplatesAndBadOwners) {
  EXPECT_EQ(DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(999), owner_, settings_proc, 0), -1);
  // Read right after the failed call, before another call can set a new error.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(DialogBoxParamA(0x7777, MAKEINTRESOURCE(kSettings), owner_, settings_proc, 0), -1)
      << "another module has no such template";
  // An owner that is no window gives 0, while a template that can't be found gives -1.
  EXPECT_EQ(DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(kSettings), 0x55555, settings_proc, 0), 0);
  EXPECT_EQ(zwin_find_dialog_template(GetModuleHandleA(nullptr), "nameddialog"), &kDialogs[3])
      << "names match without regard to case";
  // "#100" is the text form of the numeric id 100.
  EXPECT_EQ(zwin_find_dialog_template(0, "#100"), &kDialogs[0]);
}

TEST_F(Dialogs, AnUndrivenDialogIsCancelled) {
  // No script is queued, so the kCancel policy set in SetUp ends the dialog through IDCANCEL.
  EXPECT_EQ(run(), -52);
  automation::set_unattended(automation::Unattended::kWait);
  // With a timer the dialog waits for it; the tick ends it.
  static HWND target;
  automation::on_dialog([&](HWND d) {
    target = d;
    // The callback captures nothing, as a plain function pointer is needed, and so reaches the
    // dialog through the static variable. The timer belongs to no window; its id arrives as an
    // argument and is killed first, so that it fires once.
    SetTimer(0, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
      KillTimer(0, id);
      SendMessageA(target, WM_COMMAND, IDOK, 0);
    });
  });
  EXPECT_EQ(run(), 10);
}

TEST_F(Dialogs, DialogUnitsFollowTheTemplateFont) {
  automation::on_dialog([&](HWND d) {
    // Field 101 as the template gives it, position 40, 7 and size 100 by 12, written as left, top,
    // right and bottom: 40, 7, 140, 19.
    RECT du{40, 7, 140, 19};
    ASSERT_TRUE(MapDialogRect(d, &du));
    RECT edit;
    GetWindowRect(GetDlgItem(d, 101), &edit);
    POINT tl{edit.left, edit.top};
    ScreenToClient(d, &tl);
    EXPECT_EQ(tl.x, du.left);
    EXPECT_EQ(tl.y, du.top);
    EXPECT_EQ(edit.right - edit.left, du.right - du.left);
    RECT client;
    GetClientRect(d, &client);
    // The template's 152 by 100 units describe the client area, without the frame and caption.
    RECT whole{0, 0, 152, 100};
    MapDialogRect(d, &whole);
    EXPECT_EQ(client.right, whole.right);
    EXPECT_EQ(client.bottom, whole.bottom);
    HFONT font = static_cast<HFONT>(SendMessageA(d, WM_GETFONT, 0, 0));
    EXPECT_EQ(static_cast<HFONT>(SendMessageA(GetDlgItem(d, 101), WM_GETFONT, 0, 0)), font);
    automation::press_key(VK_ESCAPE);
  });
  run();
  LONG units = GetDialogBaseUnits();
  EXPECT_GT(LOWORD(units), 0);
  EXPECT_GT(HIWORD(units), 0);
}

TEST_F(Dialogs, ItemHelpers) {
  automation::on_dialog([&](HWND d) {
    struct Case {
      const char* text;
      BOOL is_signed;
      BOOL ok;
      UINT value;
    };
    // Spaces around a number are accepted, a minus sign just when a signed value is asked for, and
    // trailing letters not at all. 99999999999 doesn't fit in 32 bits, while 4294967295 is the
    // largest unsigned value that does.
    const Case cases[] = {
        {"42", FALSE, TRUE, 42},    {" -7 ", TRUE, TRUE, static_cast<UINT>(-7)}, {"-7", FALSE, FALSE, 0},
        {"12x", TRUE, FALSE, 0},    {"", TRUE, FALSE, 0},     {"99999999999", TRUE, FALSE, 0},
        {"4294967295", FALSE, TRUE, 4294967295u},
    };
    for (const Case& c : cases) {
      SetDlgItemTextA(d, 101, c.text);
      // Starts as the opposite of what is expected, so the call has to write it. The flag is
      // needed because a failure returns 0, which could also be a number.
      BOOL ok = !c.ok;
      EXPECT_EQ(GetDlgItemInt(d, 101, &ok, c.is_signed), c.value) << c.text;
      EXPECT_EQ(ok, c.ok) << c.text;
    }
    SetDlgItemInt(d, 101, static_cast<UINT>(-15), TRUE);
    EXPECT_EQ(automation::text(GetDlgItem(d, 101)), "-15");
    CheckRadioButton(d, 103, 105, 104);
    EXPECT_EQ(IsDlgButtonChecked(d, 104), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(d, 103), BST_UNCHECKED);
    EXPECT_EQ(GetDlgItem(d, 4242), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CONTROL_ID_NOT_FOUND));
    EXPECT_EQ(SendDlgItemMessageA(d, 102, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    automation::press_key(VK_ESCAPE);
  });
  run();
}

TEST_F(Dialogs, StringsOfTheModule) {
  HINSTANCE me = GetModuleHandleA(nullptr);
  char buffer[8];
  struct Case {
    UINT id;
    int size;
    int length;
    const char* text;
  };
  // With 8 bytes, "Scanner" just fits: seven characters and the terminator. "A longer string" is
  // cut to seven. The missing id 3 returns 0 and leaves an empty string in the buffer.
  const Case cases[] = {{1, 8, 7, "Scanner"}, {2, 8, 7, "A longe"}, {2048, 8, 2, "in"}, {3, 8, 0, ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(LoadStringA(me, c.id, buffer, c.size), c.length) << c.id;
    EXPECT_STREQ(buffer, c.text);
  }
  EXPECT_EQ(LoadStringA(me, 1, nullptr, 8), 0);
  EXPECT_EQ(LoadStringA(0x7777, 1, buffer, 8), 0) << "another module's strings";
  EXPECT_EQ(zwin_module_of_address(&kStrings), me);
}

TEST_F(Dialogs, ModelessDialogsUseTheCallersLoop) {
  HWND d = CreateDialogParamA(GetModuleHandleA(nullptr), "NamedDialog", owner_, inner_proc, 0);
  ASSERT_NE(d, 0u);
  EXPECT_TRUE(IsWindowVisible(d)) << "WS_VISIBLE in the template shows it";
  EXPECT_TRUE(IsWindowEnabled(owner_)) << "a modeless dialog leaves its owner alone";
  automation::press_key(VK_RETURN);
  EXPECT_FALSE(IsWindowVisible(d)) << "EndDialog hides a modeless dialog";
  EXPECT_TRUE(IsWindow(d));
  // EndDialog has just hidden the dialog; without a modal loop, destroying it is left to the
  // caller.
  DestroyWindow(d);
}

LRESULT CALLBACK help_hook(int code, WPARAM key, LPARAM flags) {
  // As process modules do: F1 down asks the active window for help.
  if (code >= 0 && key == VK_F1 && !(static_cast<DWORD>(flags) & 0x80000000u)) {
    SendMessageA(GetActiveWindow(), WM_USER + 4, 0, 0);
    return 1;
  }
  return 0;
}

TEST_F(Dialogs, KeyboardHookSeesF1InAModalDialog) {
  HHOOK hook = SetWindowsHookExA(WH_KEYBOARD, help_hook, 0, GetCurrentThreadId());
  automation::on_dialog([&](HWND) {
    automation::press_key(VK_F1);
    automation::press_key(VK_ESCAPE);
  });
  run();
  // Removed before the next test, which would otherwise have its keys pass through the hook as
  // well.
  UnhookWindowsHookEx(hook);
  EXPECT_EQ(g_run.help_requests, 1) << "the release of F1 asks nothing";
}

TEST_F(Dialogs, ThreeDimensionalLookCallsChangeNothing) {
  EXPECT_TRUE(Ctl3dRegister(GetModuleHandleA(nullptr)));
  EXPECT_TRUE(Ctl3dAutoSubclass(GetModuleHandleA(nullptr)));
  EXPECT_TRUE(Ctl3dSubclassDlgEx(owner_, CTL3D_ALL));
  EXPECT_TRUE(Ctl3dColorChange());
  EXPECT_EQ(Ctl3dCtlColorEx(WM_CTLCOLORDLG, 0, 0), 0u);
  EXPECT_EQ(Ctl3dDlgFramePaint(owner_, WM_NCACTIVATE, TRUE, 0), TRUE);
  EXPECT_TRUE(Ctl3dUnregister(GetModuleHandleA(nullptr)));
}

TEST_F(Dialogs, PictureOfADialog) {
  std::string path = ztest::picture_dir() + "/settings_dialog.png";
  // Deletes the picture of an earlier run, so that the checks below can't pass on an old file.
  std::remove(path.c_str());
  zwin::ui::Picture picture;
  automation::on_dialog([&](HWND d) {
    automation::type(GetDlgItem(d, 101), "Glass");
    automation::click(GetDlgItem(d, 102));
    // Drawn while the dialog is open, with the text typed and the box checked; the script then
    // ends the dialog, and the picture is examined after the loop.
    ASSERT_TRUE(zwin::ui::render_window(d, &picture));
    ASSERT_TRUE(zwin::ui::save_png(picture, path));
    automation::press_key(VK_ESCAPE);
  });
  run();
  RECT frame{0, 0, 152, 100};
  EXPECT_GT(picture.width, 152);
  EXPECT_EQ(picture.pixel(picture.width / 2, 8), GetSysColor(COLOR_ACTIVECAPTION)) << "the caption bar";
  EXPECT_EQ(picture.pixel(picture.width - 10, picture.height - 6), GetSysColor(COLOR_BTNFACE)) << "the face";
  std::ifstream png(path, std::ios::binary);
  // The first 24 bytes of a PNG are enough: the 8-byte signature, the length and name of the IHDR
  // chunk, then the width at 16 and the height at 20.
  char head[24] = {};
  png.read(head, sizeof head);
  ASSERT_TRUE(png.good()) << path;
  EXPECT_EQ(std::string(head + 1, 3), "PNG");
  // PNG stores numbers with the highest byte first: 00 00 01 2C is 300. The cast to uint8_t keeps
  // a byte of 0x80 or more from being sign-extended where char is signed.
  auto be32 = [&](int at) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(head[at])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(head[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(head[at + 2])) << 8) | static_cast<uint8_t>(head[at + 3]);
  };
  EXPECT_EQ(be32(16), static_cast<uint32_t>(picture.width));
  EXPECT_EQ(be32(20), static_cast<uint32_t>(picture.height));
  (void)frame;
}

}  // namespace
