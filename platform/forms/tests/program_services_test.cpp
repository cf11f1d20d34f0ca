// What the form layer gives a program beyond its forms' controls: option
// button groups, menu shortcuts, pop-up menus, the input box and the
// single-instance lock.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "processes.h"
#include "win/forms.h"
#include "win/ui/automation.h"
#include "windows.h"

namespace zf = zwin::forms;
namespace za = zwin::automation;

namespace {

// The form is built afresh in each test that uses one. Members are constructed in declaration
// order, so `frame` has to come before the two options that take it as their parent.
class ServicesForm : public zf::Form {
 public:
  ServicesForm() : zf::Form("Services", 6000, 4500) {}
  zf::Frame frame{*this, "frame", "Group"};
  zf::OptionButton one{frame, "one", "&One"};
  zf::OptionButton two{frame, "two", "T&wo"};
  zf::OptionButton outside{*this, "outside", "Outside"};
  zf::Timer timer{*this, "timer"};
};

TEST(FormsOptionButtons, OneSelectedPerSurfaceAndClickOnSelection) {
  ServicesForm form;
  form.two.Move(0, 400);
  std::vector<std::string> clicks;
  form.one.OnClick = [&] { clicks.push_back("one"); };
  form.two.OnClick = [&] { clicks.push_back("two"); };
  form.Show();
  // `outside` sits on the form itself while `one` and `two` sit on the frame, so this selection
  // must survive the changes made inside the frame.
  form.outside.SetValue(true);
  // Setting the value from code raises OnClick too, which gives the first "one" in `clicks`.
  form.one.SetValue(true);
  form.two.press();
  EXPECT_FALSE(form.one.Value());
  EXPECT_TRUE(form.two.Value());
  EXPECT_TRUE(form.outside.Value()) << "another surface is another group";
  form.two.press();  // a click on the selected one fires again
  // Alt+W is the mnemonic of "T&wo". It counts as a click although `two` is already selected, and
  // gives the third "two".
  za::press_key('W', false, false, true);
  EXPECT_EQ(clicks, (std::vector<std::string>{"one", "two", "two", "two"}));
  form.two.SetEnabled(false);
  form.one.SetValue(true);
  form.two.press();
  EXPECT_TRUE(form.one.Value()) << "a disabled option takes no click";
  // Clearing the selected option from code is allowed, unlike a click, which leaves the clicked
  // option selected.
  form.one.SetValue(false);
  EXPECT_FALSE(form.one.Value());
}

TEST(FormsMenus, ShortcutsRunEnabledItemsBeforeTheFormsOwnKeys) {
  ServicesForm form;
  zf::Menu& props = form.AddMenu("mnuProperties", "&Properties");
  zf::Menu& help = form.AddMenu("mnuHelp", "&Help");
  std::vector<std::string> ran;
  zf::MenuItem& scanner = props.Add("mnuScanner", -1, "&Scanner...");
  scanner.SetShortcut('S', zf::vbCtrlMask);
  scanner.OnClick = [&] { ran.push_back("scanner"); };
  zf::MenuItem& topics = help.Add("mnuHelpFile", -1, "Help");
  topics.SetShortcut(VK_F1);
  topics.OnClick = [&] { ran.push_back("help"); };
  EXPECT_EQ(scanner.ShortcutText(), "Ctrl+S");
  EXPECT_EQ(topics.ShortcutText(), "F1");
  // With a help file set, F1 has a second possible target, so the empty call list checked below
  // shows that the menu item took the key.
  zf::App::HelpFile = "C:\\HELP\\x.hlp";
  za::clear_help_calls();
  form.Show();
  za::press_key('S', false, true);
  za::press_key('S');  // without Ctrl: not the shortcut
  za::press_key(VK_F1);
  scanner.Enabled = false;
  za::press_key('S', false, true);
  // The item is enabled again so that only its disabled parent menu can stop the next Ctrl+S.
  scanner.Enabled = true;
  props.Enabled = false;
  za::press_key('S', false, true);
  EXPECT_EQ(ran, (std::vector<std::string>{"scanner", "help"}));
  EXPECT_TRUE(za::help_calls().empty()) << "F1 went to the menu item, not to the help file";
  // `HelpFile` belongs to the application and not to this form, so it would carry over into later
  // tests.
  zf::App::HelpFile.clear();
}

TEST(FormsMenus, APopupMenuShowsAtTheMouseAndReturnsWhenClosed) {
  ServicesForm form;
  zf::Menu& menu = form.AddMenu("mnuPopup", "Popup");
  // A menu hidden from the bar can still be shown by PopupMenu.
  menu.Visible = false;
  std::vector<std::string> ran;
  menu.Add("mnuFirst", -1, "First").OnClick = [&] { ran.push_back("first"); };
  zf::MenuItem& second = menu.Add("mnuSecond", -1, "Second");
  second.OnClick = [&] { ran.push_back("second"); };
  form.Show();
  RECT place{};
  GetWindowRect(form.hwnd(), &place);
  SetCursorPos(place.left + 50, place.top + 60);
  HWND seen = 0;
  POINT corner{};
  // PopupMenu does not return until the menu closes, so the timer, firing while it waits, has to
  // inspect the menu and click in it.
  form.timer.OnTimer = [&] {
    // Stops the timer first so that the handler runs once.
    form.timer.SetEnabled(false);
    zf::MenuBar* bar = form.menu_bar();
    seen = bar->drop_down();
    RECT r{};
    GetWindowRect(seen, &r);
    corner = POINT{r.left, r.top};
    const RECT item = bar->item_rect(second);
    za::click_at(seen, POINT{40, (item.top + item.bottom) / 2});
  };
  form.timer.SetInterval(20);
  form.PopupMenu(menu);
  // `seen` is set only in the handler, so it stays 0 if the timer never fired while the menu was
  // open.
  EXPECT_NE(seen, 0u);
  EXPECT_EQ(corner.x, place.left + 50);
  EXPECT_EQ(corner.y, place.top + 60);
  EXPECT_EQ(ran, std::vector<std::string>{"second"});
  EXPECT_EQ(form.menu_bar()->drop_down(), 0u);
}

TEST(FormsInputBox, OkGivesTheTextAndCancelNothing) {
  ServicesForm form;
  form.Show();
  const struct {
    const char* typed;
    UINT key;
    const char* answer;
  } cases[] = {{"Fine Text", VK_RETURN, "Fine Text"}, {"ignored", VK_ESCAPE, ""}};
  for (const auto& c : cases) {
    HWND box = 0;
    // The handler captures this pass's `c` and `box` by reference, so each pass installs its own
    // before the timer is started.
    form.timer.OnTimer = [&] {
      form.timer.SetEnabled(false);
      box = FindWindowA(nullptr, "Rename");
      HWND edit = za::find_by_class(box, "Edit");
      EXPECT_EQ(za::text(edit), "Default");
      SetWindowTextA(edit, c.typed);
      za::press_key(c.key);
    };
    form.timer.SetInterval(20);
    // The handler switched the timer off in the previous pass, so the second case needs it
    // switched on again.
    form.timer.SetEnabled(true);
    EXPECT_EQ(zf::InputBox("New name of the preset:", "Rename", "Default"), c.answer);
    EXPECT_NE(box, 0u);
  }
}

TEST(FormsApp, ASecondProgramOfTheSameRootIsAPreviousInstance) {
  EXPECT_FALSE(zf::App::PrevInstance("FormsServicesTest"));
  EXPECT_FALSE(zf::App::PrevInstance("FormsServicesTest")) << "the lock stays this process's";
  // Another process of the same root finds the lock taken.
  const std::string script = "exec 9>\"$1\"; flock -n 9 && echo free || echo held";
  std::string folder;
  ASSERT_TRUE(zwin::com::local_server_folder(folder));
  std::string output;
  // "sh" becomes $0 and the lock file's path $1. `flock -n` gives up at once when the lock is
  // taken, so the script prints "held" instead of waiting.
  ztest::run_program({"/bin/sh", "-c", script, "sh", folder + "/FormsServicesTest.instance"}, &output);
  EXPECT_EQ(output, "held\n");
  std::string other;
  // A name nobody locked prints "free", which shows that "held" came from this process's lock and
  // not from the script itself.
  ztest::run_program({"/bin/sh", "-c", script, "sh", folder + "/OtherProgram.instance"}, &other);
  EXPECT_EQ(other, "free\n");
}

}  // namespace
