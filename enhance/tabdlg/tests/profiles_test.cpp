// The Profiles page on the window alone: the buttons by the selection, the
// calls of Load, Save, Remove and Save As with the names, the name rules
// and their messages, the replace question, and the default button while
// the name box has the focus.

#include <string>
#include <vector>

#include "window_fixture.h"

using namespace tabdlgtest;
namespace za = zwin::automation;

namespace {

// The text begins with a space because the refused name is put in front of it: "a.b" + kInvalid
// reads "a.b is not a valid profile name."
const std::string kInvalid =
    " is not a valid profile name. Profile names may not contain the characters ':', '\\', '/', ';', '|', '&', '?', "
    "'*', '.', '^', '<', '>', ''', or '\"'";

// A test starts on tab 4 with Day, Night and Fax at the indices 0, 1 and 2 and clicks them by
// these indices. The entries go straight into the list box, so the recorded calls show only what
// the page sends.
class ProfilesPage : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    osprey::TabDlgWindow& d = on_page(4);
    for (const char* name : {"Day", "Night", "Fax"}) d.lstProfiles.AddItem(name);
  }
  osprey::TabDlgWindow& d() { return *dialog_; }
  std::vector<std::string> items() { return za::items(d().lstProfiles.hwnd()); }
  bool buttons(bool load, bool save, bool remove) {
    return d().cmdLoadProfile.Enabled() == load && d().cmdSaveProfile.Enabled() == save &&
           d().cmdRemoveProfile.Enabled() == remove;
  }
  // A click on an entry of the list, as a person makes it.
  void click_item(int index, UINT keys = 0, bool twice = false) {
    // The list is asked for the entry's rectangle, so the click lands whatever the row height: 10
    // pixels in from the left edge and halfway down. The entry must be scrolled into view.
    const HWND list = d().lstProfiles.hwnd();
    RECT r{};
    SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    const POINT at{r.left + 10, (r.top + r.bottom) / 2};
    if (twice) {
      za::double_click_at(list, at, za::MouseButton::kLeft, keys);
    } else {
      za::click_at(list, at, za::MouseButton::kLeft, keys);
    }
  }
  void save_as(const std::string& typed) {
    d().txtNewProfile.SetText(typed);
    za::click(d().cmdSaveAsProfile.hwnd());
  }
};

}  // namespace

TEST_F(ProfilesPage, TheSelectionEnablesTheButtons) {
  click_item(0);  // Day
  EXPECT_TRUE(buttons(true, true, true));
  // A Ctrl click toggles this one entry and leaves Day selected, so the same click two steps on
  // takes Night off again.
  click_item(1, MK_CONTROL);  // and Night
  ASSERT_EQ(d().lstProfiles.SelCount(), 2);
  EXPECT_TRUE(buttons(false, false, true)) << "only removal works on several";
  click_item(1, MK_CONTROL);  // Night off again
  EXPECT_TRUE(buttons(true, true, true));
  EXPECT_TRUE(owner_.calls.empty());
}

TEST_F(ProfilesPage, LoadSaveAndRemoveSendTheCurrentEntry) {
  click_item(1);  // Night
  za::click(d().cmdLoadProfile.hwnd());
  // The last number of a call is the operation: 0 saves, 1 loads, 2 removes. A load is followed by
  // a second call with the decision -3; a save or a removal has no such follower.
  EXPECT_EQ(owner_.profile_calls, (std::vector<ProfileCall>{{4, "Night", 1}, {-3, "", 0}}));
  EXPECT_TRUE(d().Visible()) << "loading leaves the dialog open";
  owner_.profile_calls.clear();
  // The double click carries no Ctrl, so Night drops out of the selection and Day alone is current
  // for the Save below.
  click_item(0, 0, true);  // Day, as Load
  EXPECT_EQ(owner_.profile_calls, (std::vector<ProfileCall>{{4, "Day", 1}, {-3, "", 0}}));
  owner_.profile_calls.clear();
  za::click(d().cmdSaveProfile.hwnd());
  EXPECT_EQ(owner_.profile_calls, (std::vector<ProfileCall>{{4, "Day", 0}}));
  owner_.profile_calls.clear();
  click_item(2, MK_CONTROL);  // and Fax
  za::click(d().cmdRemoveProfile.hwnd());
  // Day is at index 0 and Fax at 2. Removing Fax first leaves Day's index as it was; the other way
  // round Fax would move to 1 before its turn.
  EXPECT_EQ(owner_.profile_calls, (std::vector<ProfileCall>{{4, "Fax", 2}, {4, "Day", 2}})) << "from the last entry up";
  EXPECT_EQ(items(), std::vector<std::string>{"Night"});
  EXPECT_TRUE(d().lstProfiles.Selected(0)) << "the first entry left is selected";
  EXPECT_TRUE(buttons(true, true, true));
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(ProfilesPage, RemovingTheLastProfileEmptiesTheList) {
  d().lstProfiles.Clear();
  d().lstProfiles.AddItem("Only");
  click_item(0);
  za::click(d().cmdRemoveProfile.hwnd());
  EXPECT_EQ(owner_.profile_calls, (std::vector<ProfileCall>{{4, "Only", 2}}));
  EXPECT_TRUE(items().empty());
  EXPECT_TRUE(buttons(false, false, false));
}

TEST_F(ProfilesPage, NoCurrentEntryAsksForOne) {
  d().lstProfiles.Clear();
  // Clearing the list leaves no current entry. The buttons are enabled by hand so that the clicks
  // reach the handlers, whose own check is tested here.
  d().EnableProfileButtons(true);
  for (zwin::forms::CommandButton* b : {&d().cmdLoadProfile, &d().cmdSaveProfile, &d().cmdRemoveProfile}) {
    boxes_.shown.clear();
    za::click(b->hwnd());
    EXPECT_EQ(boxes_.shown, std::vector<std::string>{"Clearvane: Please select a profile."}) << b->Name();
  }
  EXPECT_TRUE(owner_.calls.empty());
}

// The rows go from a trimmed name through forbidden characters to a name that exists. The
// comparison ignores case, so "night" meets Night. After Yes the call carries the typed spelling
// while the list keeps its old entry and gains no second one; after No nothing is sent.
TEST_F(ProfilesPage, SaveAsChecksTheName) {
  struct Case {
    const char* typed;
    std::vector<int> answers;  // to the boxes shown
    std::vector<std::string> boxes;
    std::vector<ProfileCall> calls;
    std::vector<std::string> list;
  } cases[] = {
      {"  Evening  ", {}, {}, {{4, "Evening", 0}}, {"Day", "Night", "Fax", "Evening"}},
      {"a.b", {}, {"Clearvane: a.b" + kInvalid}, {}, {"Day", "Night", "Fax"}},
      {"c:d", {}, {"Clearvane: c:d" + kInvalid}, {}, {"Day", "Night", "Fax"}},
      {"night", {IDYES}, {"Clearvane: night already exists.  Would you like to replace it?"}, {{4, "night", 0}},
       {"Day", "Night", "Fax"}},
      {"NIGHT", {IDNO}, {"Clearvane: NIGHT already exists.  Would you like to replace it?"}, {},
       {"Day", "Night", "Fax"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    d().lstProfiles.Clear();
    for (const char* name : {"Day", "Night", "Fax"}) d().lstProfiles.AddItem(name);
    boxes_.shown.clear();
    boxes_.answers.assign(c.answers.begin(), c.answers.end());
    owner_.profile_calls.clear();
    d().cmdSaveAsProfile.SetEnabled(true);
    save_as(c.typed);
    EXPECT_EQ(boxes_.shown, c.boxes);
    EXPECT_EQ(owner_.profile_calls, c.calls);
    EXPECT_EQ(items(), c.list);
  }
  // The button stays disabled for a blank name; the handler refuses one all the same.
  boxes_.shown.clear();
  owner_.profile_calls.clear();
  d().txtNewProfile.SetText("   ");
  EXPECT_FALSE(d().cmdSaveAsProfile.Enabled());
  // A disabled button takes no click, so the handler is called directly. Trimming leaves an empty
  // name, and the message then has two spaces after the colon: one from the prefix, one from
  // kInvalid.
  d().cmdSaveAsProfile.OnClick();
  EXPECT_EQ(boxes_.shown, std::vector<std::string>{"Clearvane: " + kInvalid});
  EXPECT_TRUE(owner_.profile_calls.empty());
  // A new name is the one selected, and the box is cleared for the next.
  d().lstProfiles.Clear();
  d().lstProfiles.AddItem("Day");
  click_item(0);
  save_as("Dusk");
  EXPECT_EQ(za::selections(d().lstProfiles.hwnd()), std::vector<int>{1});
  EXPECT_EQ(d().txtNewProfile.Text(), "");
}

TEST_F(ProfilesPage, AFailingCallIsTold) {
  owner_.fail_tab = 4;
  // An entry has to be current, or the handlers would stop at the request to select a profile and
  // make no call that could fail.
  click_item(1);
  struct Case {
    zwin::forms::CommandButton* button;
    const char* what;
  } cases[] = {{&d().cmdLoadProfile, "loading"}, {&d().cmdSaveProfile, "saving"}, {&d().cmdRemoveProfile, "removing"}};
  for (const Case& c : cases) {
    boxes_.shown.clear();
    za::click(c.button->hwnd());
    EXPECT_EQ(boxes_.shown,
              std::vector<std::string>{std::string("Clearvane: Error (13): Type mismatch\r\nwhile ") + c.what + " profile."});
  }
  boxes_.shown.clear();
  owner_.profile_calls.clear();
  save_as("Dusk");
  EXPECT_EQ(boxes_.shown, std::vector<std::string>{"Clearvane: Error (13): Type mismatch\r\nwhile saving profile."});
  EXPECT_EQ(d().txtNewProfile.Text(), "Dusk") << "nothing added, nothing cleared";
}

TEST_F(ProfilesPage, TheNameBoxTakesTheDefaultButtonWhileItHasTheFocus) {
  // apply_page_enabled is the state given to cmdOK. When the name box loses the focus, the default
  // goes to cmdOK if that is enabled and otherwise to cmdApply, though cmdApply was the default
  // beforehand in both rows.
  struct Case {
    const char* name;
    bool apply_page_enabled;
    zwin::forms::CommandButton* default_after;
  } cases[] = {{"Dusk", true, &d().cmdOK}, {"Dawn", false, &d().cmdApply}};
  for (const Case& c : cases) {
    d().cmdOK.SetEnabled(c.apply_page_enabled);
    d().cmdApply.Default = true;
    za::type(d().txtNewProfile.hwnd(), c.name);
    EXPECT_TRUE(d().cmdSaveAsProfile.Enabled());
    EXPECT_TRUE(d().cmdSaveAsProfile.Default);
    EXPECT_FALSE(d().cmdApply.Default);
    // Enter saves the new name.
    za::press_key(VK_RETURN);
    EXPECT_EQ(owner_.profile_calls.back(), (ProfileCall{4, c.name, 0}));
    EXPECT_TRUE(d().Visible());
    EXPECT_FALSE(d().cmdSaveAsProfile.Enabled()) << "the box is empty again";
    click_item(0);  // the focus goes to the list
    EXPECT_FALSE(d().cmdSaveAsProfile.Default);
    EXPECT_TRUE(c.default_after->Default);
  }
}
