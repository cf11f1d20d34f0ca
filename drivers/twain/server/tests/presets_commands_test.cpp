// The window's presets commands and the events of the presets control and
// the dual display, over recording controls.

#include "recording_callback.h"
#include "relay_fixture.h"
#include "win/ui/automation.h"

namespace relaytest {
namespace {

namespace za = zwin::automation;
namespace zf = zwin::forms;
namespace zsettings = relay::ids::zsettings;
namespace zdd = relay::ids::zdualdisplay;
using Failure = RecordingControl::Failure;

// A form whose timer acts as the person in front of a box the window waits on.
struct Person : zf::Form {
  // Then must be called before the command that opens the box, because that command does not
  // return until the box is closed.
  Person() : Form("Person", 1000, 1000) {}
  zf::Timer timer{*this, "timer"};
  void Then(std::function<void()> act) {
    timer.OnTimer = [this, act] {
      // The timer is switched off before acting, so the action runs once even if it lets further
      // timer ticks through.
      timer.SetEnabled(false);
      act();
    };
    timer.SetInterval(20);
    timer.SetEnabled(true);
  }
};

// Each test starts with the window already shown and drives it through its handlers and menu
// items. What the window did is then read from the recorded boxes, the log of control calls and
// the properties of the controls.
class PresetsTest : public RelayTest {
 protected:
  void SetUp() override {
    RelayTest::SetUp();
    Initialize();
    server().ShowUI("C:\\TEMP\\page");
    // Starting up leaves its own boxes and calls behind; clearing them lets the tests count from
    // zero.
    boxes_.clear();
    log_.entries.clear();
  }
  RecordingControl& presets() { return control("ZSettings1"); }
  // Presets 1 to n named so, `selected` the selected one.
  void Presets(std::vector<std::string> names, LONG selected) {
    // The count leaves out the Default, which is number 0; the given names are numbers 1 and up.
    presets().SetLong(zsettings::GroupCount, static_cast<LONG>(names.size()));
    presets().SetLong(zsettings::GroupSelected, selected);
    // The names are captured by value, because the answer is asked for long after this call has
    // returned.
    presets().answers[zsettings::GroupDescription] = [this, names](WORD, const VARIANT*, VARIANT* result) {
      // The number is taken from the newest log entry, so this relies on the control logging a
      // call before it asks for the answer. A number outside 1 to n yields an empty name.
      const std::string& call = log_.entries.back();  // "ZSettings1.call 6003FE29(n)"
      const size_t n = std::stoul(call.substr(call.find('(') + 1));
      result->vt = VT_BSTR;
      result->bstrVal = zwin::com::bstr_from_ansi(n >= 1 && n <= names.size() ? names[n - 1] : "");
    };
  }
  relay::MainWindow& w() { return window(); }
  Person person_;
};

// The first row has a gap at 2, which is proposed before 4. In the second, "preset 1" does not
// take "Preset 1", so case counts. The third has no gap and is left with Escape.
TEST_F(PresetsTest, AddCopyProposesTheFirstFreeNameAndCancelAddsNothing) {
  const struct {
    std::vector<std::string> names;
    const char* proposed;
    UINT key;
  } cases[] = {
      {{"Preset 1", "Preset 3"}, "Preset 2", VK_RETURN},
      {{"preset 1"}, "Preset 1", VK_RETURN},
      {{"Preset 1", "Preset 2"}, "Preset 3", VK_ESCAPE},
  };
  for (const auto& c : cases) {
    Presets(c.names, 1);
    // Disabled beforehand, so that finding it enabled afterwards can only come from the command.
    w().mnuRemoveGroup->Enabled = false;
    log_.entries.clear();
    std::string shown;
    // Capturing locals by reference works because the click below waits for the box, and so for
    // this action, before the pass ends.
    person_.Then([&] {
      HWND box = FindWindowA(nullptr, "Preset Name");
      shown = za::text(za::find_by_class(box, "Edit"));
      za::press_key(c.key);
    });
    w().mnuGroup->Item("mnuAddCopyGroup")->Click();
    EXPECT_EQ(shown, c.proposed);
    const bool added = c.key == VK_RETURN;
    EXPECT_EQ(log_.has(std::string("ZSettings1.call 6003FE27(") + c.proposed + ")"), added);
    // Counting the calls whatever their argument also rules out a second add under another name.
    EXPECT_EQ(log_.starting("ZSettings1.call 6003FE27").size(), added ? 1u : 0u);
    EXPECT_EQ(w().mnuRemoveGroup->Enabled, added);
  }
}

// Number 0 selected gets a plain notice; number 3 gets a question, and its answer decides whether
// the call with 3 is made.
TEST_F(PresetsTest, RemoveRefusesTheDefaultAndAsksForAnother) {
  Presets({"Preset 1", "Preset 2", "Preset 3"}, 0);
  w().mnuGroup->Item("mnuRemoveGroup")->Click();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "You cannot delete the Default preset.");
  EXPECT_EQ(boxes_[0].caption, "Remove Preset");
  EXPECT_EQ(boxes_[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
  for (int answer : {IDNO, IDYES}) {
    Presets({"Preset 1", "Preset 2", "Preset 3"}, 3);
    boxes_.clear();
    log_.entries.clear();
    box_answer_ = answer;
    // Enabled first, so the pass with Yes can show that removal disables it and the pass with No
    // that it is left alone.
    w().cmdSaveGroup.SetEnabled(true);
    w().mnuGroup->Item("mnuRemoveGroup")->Click();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text,
              "WARNING: You are about to remove\r\n\"Preset 3\".\r\n\r\nAre you sure you want to continue?");
    EXPECT_EQ(boxes_[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONQUESTION));
    EXPECT_EQ(log_.has("ZSettings1.call 6003FE28(3)"), answer == IDYES);
    if (answer == IDYES) {
      // The removal marks the settings as changed although the save commands are disabled.
      EXPECT_EQ(presets().String(zsettings::SettingsChanged), "True");
      EXPECT_FALSE(w().cmdSaveGroup.Enabled());
      EXPECT_FALSE(w().mnuSaveGroup->Enabled);
      EXPECT_TRUE(log_.has("ZDualDisplay1.call 60030062"));
    } else {
      EXPECT_TRUE(w().cmdSaveGroup.Enabled());
    }
  }
}

// The Default (0) is saved without a box, whatever the prepared answer; number 2 is saved on Yes
// and not on No.
TEST_F(PresetsTest, ThePromptSavesTheDefaultSilentlyAndAsksForAnother) {
  const struct {
    LONG selected;
    int answer;
    bool asked, saved;
  } cases[] = {{0, IDYES, false, true}, {2, IDYES, true, true}, {2, IDNO, true, false}};
  for (const auto& c : cases) {
    Presets({"Preset 1", "Preset 2"}, c.selected);
    presets().SetBool(zsettings::SettingsChanged, true);
    w().cmdSaveGroup.SetEnabled(true);
    w().mnuSaveGroup->Enabled = true;
    boxes_.clear();
    log_.entries.clear();
    box_answer_ = c.answer;
    w().ZSetPromptSave();
    ASSERT_EQ(boxes_.size(), c.asked ? 1u : 0u) << c.selected;
    if (c.asked) {
      EXPECT_EQ(boxes_[0].text, "Group properties may have changed.\r\nDo you want to save your changes to the group?");
      EXPECT_EQ(boxes_[0].caption, "Properties Changed");
      // The low four bits of a box's type hold its set of buttons.
      EXPECT_EQ(boxes_[0].type & 0xF, static_cast<UINT>(MB_YESNO));
      // The change mark and the save commands are cleared after either answer, so No drops the
      // pending save instead of asking again.
      EXPECT_EQ(presets().String(zsettings::SettingsChanged), "False");
      EXPECT_FALSE(w().cmdSaveGroup.Enabled());
      EXPECT_FALSE(w().mnuSaveGroup->Enabled);
    }
    EXPECT_EQ(log_.has("ZSettings1.call 6003FE26"), c.saved) << c.selected << c.answer;
  }
}

// While presets load, the files, the keys and the display are left as they are; otherwise the
// files are deleted, the keys emptied and both display names written.
TEST_F(PresetsTest, AnotherPresetDropsThePreviewUnlessPresetsAreLoading) {
  for (bool loading : {true, false}) {
    // Files and keys are made anew in each pass, since the pass without loading removes them.
    ztest::write_file("C:\\ZIVRA\\LASTFRNT.BMP", "front");
    ztest::write_file("C:\\ZIVRA\\LASTBACK.BMP", "back");
    relay::Module().LastFrontFile = "C:\\ZIVRA\\LASTFRNT.BMP";
    relay::Module().LastBackFile = "C:\\ZIVRA\\LASTBACK.BMP";
    relay::WriteRelayIni("LastFrontPageScanned", relay::Module().LastFrontFile);
    relay::WriteRelayIni("LastBackPageScanned", relay::Module().LastBackFile);
    relay::Module().PresetsLoading = loading;
    Presets({"Preset 1"}, 1);
    log_.entries.clear();
    w().ZSettings1_GroupChanged();
    EXPECT_FALSE(relay::Module().GroupChanging);
    EXPECT_TRUE(w().mnuRemoveGroup->Enabled);
    EXPECT_EQ(ztest::file_exists("C:\\ZIVRA\\LASTFRNT.BMP"), loading);
    EXPECT_EQ(ztest::file_exists("C:\\ZIVRA\\LASTBACK.BMP"), loading);
    EXPECT_EQ(Ini("LastFrontPageScanned").empty(), !loading);
    EXPECT_EQ(Ini("LastBackPageScanned").empty(), !loading);
    EXPECT_EQ(log_.has("ZDualDisplay1.put 68030045="), !loading);
    EXPECT_EQ(log_.has("ZDualDisplay1.put 68030047="), !loading);
    // Only the keys in the file are emptied; the names in the module state survive, even though
    // their files are gone.
    EXPECT_EQ(relay::Module().LastFrontFile, "C:\\ZIVRA\\LASTFRNT.BMP") << "the names stay";
    if (!loading) {
      EXPECT_FALSE(w().optFrontSide.Enabled());
      EXPECT_FALSE(w().optBackSide.Enabled());
      EXPECT_EQ(control("ZDualDisplay1").Long(zdd::SideShowing), 0);
    }
  }
  relay::Module().PresetsLoading = false;
  // A display that fails: the error goes to the caller, the flag is clear.
  control("ZDualDisplay1").answers[zdd::FilenameFront] = [](WORD, const VARIANT*, VARIANT*) {
    throw Failure{static_cast<SCODE>(0x800A0005), "Invalid procedure call"};
  };
  // The flag is raised during the change, so it has to be lowered on the error path too, or later
  // pick changes would go unmarked.
  EXPECT_ANY_THROW(w().ZSettings1_GroupChanged());
  EXPECT_FALSE(relay::Module().GroupChanging);
}

// Either flag alone is enough to keep a pick change from marking the preset, and both sides behave
// alike.
TEST_F(PresetsTest, APickingChangeMarksThePresetOnlyWhenNothingIsLoading) {
  const struct {
    bool changing, loading, marked;
  } cases[] = {{false, false, true}, {true, false, false}, {false, true, false}};
  for (const auto& c : cases) {
    for (bool front : {true, false}) {
      // Reset in each pass, or the mark left by the first row would show up in the next ones.
      presets().SetBool(zsettings::SettingsChanged, false);
      relay::Module().GroupChanging = c.changing;
      relay::Module().PresetsLoading = c.loading;
      w().ZDualDisplay1_PickChange(front);
      EXPECT_EQ(presets().String(zsettings::SettingsChanged) == "True", c.marked) << c.changing << c.loading;
    }
  }
  // The last row leaves PresetsLoading set, and the module state is one object for the whole
  // process.
  relay::Module().GroupChanging = relay::Module().PresetsLoading = false;
}

TEST_F(PresetsTest, SaveCommandsFollowTheChangesOfAPresetOtherThanTheDefault) {
  // The order matters: the loop ends with number 2 selected and the button enabled, which the
  // press below needs.
  for (LONG selected : {0, 2}) {
    Presets({"Preset 1", "Preset 2"}, selected);
    w().cmdSaveGroup.SetEnabled(false);
    w().ZSettings1_SettingsChanged();
    EXPECT_EQ(w().cmdSaveGroup.Enabled(), selected != 0);
    EXPECT_EQ(w().mnuSaveGroup->Enabled, selected != 0);
  }
  log_.entries.clear();
  w().cmdSaveGroup.press();
  EXPECT_TRUE(log_.has("ZSettings1.call 6003FE26"));
  EXPECT_FALSE(w().cmdSaveGroup.Enabled());
  // A presets file that cannot be written: the locked box, still enabled.
  w().cmdSaveGroup.SetEnabled(true);
  presets().answers[zsettings::UpdateFromControls] = [](WORD, const VARIANT*, VARIANT*) {
    // This object error keeps its full number through CurrentError, unlike the 0x800A codes, which
    // are cut to their low word.
    throw Failure{relay::kZsWriteIniError, "Permission denied"};
  };
  w().cmdSaveGroup.press();
  // The boxes were last cleared in SetUp, so a count of one also proves that the successful save
  // showed none.
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].caption, "INI file locked");
  // After a failed save the button stays enabled, so the changes can be saved again.
  EXPECT_TRUE(w().cmdSaveGroup.Enabled());
  // A read-only presets file takes Add/Copy and Remove away.
  w().ZSettings1_SettingsReadOnly();
  EXPECT_FALSE(w().mnuAddCopyGroup->Enabled);
  EXPECT_FALSE(w().mnuRemoveGroup->Enabled);
  boxes_.clear();
  w().ZSettings1_ReadINIError();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "The presets file is corrupt");
  EXPECT_EQ(boxes_[0].caption, "Relay_Server");
}

TEST_F(PresetsTest, TheRightButtonPopsThePresetsMenuWhoseArrangeArranges) {
  Presets({"Preset 1"}, 1);
  HWND seen = 0;
  // Armed before the right-button handler is called, since the action has to run while the menu is
  // open.
  person_.Then([&] {
    zf::MenuBar* bar = w().menu_bar();
    seen = bar->drop_down();
    const RECT item = bar->item_rect(*w().mnuGroup->Item("mnuArrange"));
    // The click lands at half the item's height, for example y 30 for an item from 20 to 40.
    za::click_at(seen, POINT{40, (item.top + item.bottom) / 2});
  });
  log_.entries.clear();
  w().ZSettings1_RightMouseButtonUp();
  EXPECT_NE(seen, 0u) << "the Presets menu was open";
  // Comparing the whole log shows that arranging was the one control call made, not merely one
  // among others.
  EXPECT_EQ(log_.entries, std::vector<std::string>{"ZSettings1.call 6003FE35"});
  w().mnuGroup->Item("mnuRename")->Click();
  EXPECT_TRUE(log_.has("ZSettings1.call 6003FE41"));
}

}  // namespace
}  // namespace relaytest
