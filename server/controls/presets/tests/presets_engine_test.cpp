// The presets engine over a real list view control and stand-ins for the
// scan and image-processing controls: opening, creating and refusing
// presets files, selecting, adding, removing and renaming groups.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine_error.h"
#include "fake_companions.h"
#include "presets_engine.h"
#include "test_files.h"
#include "win/comctl.h"
#include "win/forms.h"
#include "win/testing.h"
#include "windows.h"

namespace zf = zwin::forms;
using presets_test::FakeControl;

namespace zsettings {
namespace {

// Tests name files the Windows way and the engine takes this path as it is. Direct file calls such
// as mkdir, chmod and ifstream need ztest::native around it.
constexpr const char* kFile = "C:\\Presets\\Module.ini";

// The file the scanning server makes for a scanner: only "Default".
constexpr const char* kServerMade =
    "[General]\r\nScanMake=Zivra\r\nScanModel=Module\r\nGroup Count=0\r\nGroup Selected=0\r\nGroup 0=Default\r\n"
    "[Group 0 ZScan]\r\nMarker=scan 0\r\n[Group 0 ZImgp]\r\nMarker=imgp 0\r\n";

// Groups 0 to 3, group 2 selected.
constexpr const char* kFourGroups =
    "[General]\r\nGroup Count=3\r\nGroup Selected=2\r\nGroup 0=Default\r\nGroup 1=Letters\r\nGroup 2=Photos\r\n"
    "Group 3=Night\r\n"
    "[Group 0 ZScan]\r\nMarker=scan 0\r\n[Group 0 ZImgp]\r\nMarker=imgp 0\r\n"
    "[Group 1 ZScan]\r\nMarker=scan 1\r\n[Group 1 ZImgp]\r\nMarker=imgp 1\r\n"
    "[Group 2 ZScan]\r\nMarker=scan 2\r\n[Group 2 ZImgp]\r\nMarker=imgp 2\r\n"
    "[Group 3 ZScan]\r\nMarker=scan 3\r\n[Group 3 ZImgp]\r\nMarker=imgp 3\r\n";

class Host : public zf::Form {
 public:
  Host() : zf::Form("Host", 4500, 3000) {}
};

// Plays the side that the engine tells whether the open file can be written. It starts as not
// writable, so a test that later reads true has seen the engine report it.
struct Owner : EngineOwner {
  void SetIniWritable(bool writable) override {
    this->writable = writable;
    // Counts the reports of a read-only file alone, so a test can tell one report from several,
    // which the flag by itself would not show.
    if (!writable) ++read_only_events;
  }
  bool GetIniWritable() const override { return writable; }
  bool writable = false;
  int read_only_events = 0;
};

// Reads in binary mode so that the \r\n line ends survive and whole files can be compared with the
// literals above. A file that can't be opened gives an empty string, not an error.
std::string file_text(const std::string& path) {
  std::ifstream in(ztest::native(path), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each test gets a fresh engine bound to a real list view and two fakes. Tests look at four
// places: the list's items, the fakes' logs, the message boxes recorded here and the bytes of the
// file.
class PresetsEngine : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    // The list view's library is loaded and registers itself first, because the control below is
    // created by its prog id.
    library_ = LoadLibraryA(ZV_COMCTL);
    ASSERT_NE(library_, 0u);
    auto reg = reinterpret_cast<LPFNREGISTERSERVER>(reinterpret_cast<void*>(GetProcAddress(library_, "DllRegisterServer")));
    ASSERT_EQ(reg(), S_OK);
    form_ = std::make_unique<Host>();
    list_ = std::make_unique<zf::OleControl>(*form_, "ListView1", comctl::kListViewProgId, 0, 0, 3600, 2400);
    ASSERT_TRUE(list_->created());
    form_->Show();
    ::mkdir(ztest::native("C:\\Presets").c_str(), 0755);
    // Message boxes go to answer_box instead of the screen, so a box can't stop the test waiting
    // for a click.
    zwin_test_message_box_policy(&answer_box, this);
    // Made with new and given up with Release in TearDown, so these pointers stay usable in a test
    // even after the engine is told to drop a control.
    scan_ = new FakeControl(FakeControl::kScan);
    imgp_ = new FakeControl(FakeControl::kImgp);
    engine_ = std::make_unique<ZSettingsClass>();
    engine_->SetControlReference(&owner_);
    engine_->SetListViewHandle(list_->object());
    // The scan control has to come before the image-processing one. Setting the latter writes it
    // into the scan control, and without one that fails with kErrorObjectNotSet, as the binding
    // test shows.
    engine_->SetZScanCtl(scan_);
    engine_->SetZImgpCtl(imgp_);
  }
  // Takes things down against the order of their making: the engine before the controls and the
  // list it uses, the list before its form, and the library once no object made from it is left.
  void TearDown() override {
    engine_.reset();
    scan_->Release();
    imgp_->Release();
    list_.reset();
    form_.reset();
    zwin_test_message_box_policy(nullptr, nullptr);
    CoFreeUnusedLibraries();
    FreeLibrary(library_);
    CoUninitialize();
  }
  // Records the box, then takes the next queued answer from the front of answers. With none queued
  // it says Yes to a yes/no box and OK to others, so a test that wants No must queue it.
  static int answer_box(const char* text, const char* caption, UINT type, void* self) {
    auto* t = static_cast<PresetsEngine*>(self);
    t->boxes.push_back(std::string(caption) + ": " + text);
    t->box_types.push_back(type);
    if (!t->answers.empty()) {
      const int a = t->answers.front();
      t->answers.erase(t->answers.begin());
      return a;
    }
    // The low four bits hold the button set and the icon sits above them. MB_OK |
    // MB_ICONINFORMATION is 0x40 and masks to 0, which is MB_OK, while MB_YESNO is 4.
    return (type & 0xF) == MB_YESNO ? IDYES : IDOK;
  }
  // Gives the number of the EngineError the call throws, or 0 when it returns normally. Other
  // exceptions pass through and fail the test. last_error_text keeps its earlier value when
  // nothing is thrown.
  LONG error_of(const std::function<void()>& call) {
    try {
      call();
    } catch (const EngineError& e) {
      last_error_text = e.description;
      return e.number;
    }
    return 0;
  }
  // The list view's items, "KEY:TEXT:ICON" in their order.
  std::vector<std::string> items() {
    std::vector<std::string> out;
    VARIANT all = list_->Get(comctl::kLvListItems);
    COleDispatchDriver items(all.pdispVal, FALSE);
    const LONG count = items.GetProperty(comctl::kItemsCount).lVal;
    // The collection counts from 1. The strings follow the place in the list, not the group
    // number, and the two can differ after a removal.
    for (LONG i = 1; i <= count; ++i) {
      VARIANT index;
      index.vt = VT_I4;
      index.lVal = i;
      VARIANT it = items.InvokeHelper(comctl::kItemsItem, DISPATCH_METHOD, {index});
      COleDispatchDriver item(it.pdispVal, FALSE);
      // "A2:Photos:1" is group 2 with the plain icon. Icon 2 is the check mark of the selected
      // group.
      out.push_back(text_of(item.GetProperty(comctl::kItemKey)) + ":" + text_of(item.GetProperty(comctl::kItemText)) +
                    ":" + std::to_string(item.GetProperty(comctl::kItemIcon).iVal));
    }
    return out;
  }
  // Writes the contents over whatever was there, then lets the engine read them. Tests that change
  // the file's mode or build its text first do both steps themselves.
  void open(const char* contents) {
    ztest::write_file(kFile, contents);
    engine_->SetINIFile(kFile);
  }

  HMODULE library_ = 0;
  std::unique_ptr<Host> form_;
  std::unique_ptr<zf::OleControl> list_;
  FakeControl* scan_ = nullptr;
  FakeControl* imgp_ = nullptr;
  Owner owner_;
  std::unique_ptr<ZSettingsClass> engine_;
  // Caption and text of each box in the order shown. Tests clear this between steps to count the
  // boxes of the next one.
  std::vector<std::string> boxes;
  // Grows along with boxes but is not cleared with it, so after a boxes.clear() the two no longer
  // share indexes and the newest type has to be taken from the end.
  std::vector<UINT> box_types;
  std::vector<int> answers;
  std::string last_error_text;
};

TEST_F(PresetsEngine, AServerMadeFileOpensWithTheDefaultPresetLoaded) {
  open(kServerMade);
  // The count is the highest group number and leaves out Default, so a file with one preset has
  // count 0.
  EXPECT_EQ(engine_->GroupCount(), 0);
  EXPECT_EQ(engine_->GroupSelected(), 0);
  EXPECT_EQ(engine_->INIFile(), kFile);
  EXPECT_TRUE(owner_.writable);
  EXPECT_EQ(items(), std::vector<std::string>{"A0:Default:2"});
  // Opening loads the selected group into both controls, once each, from a section named after the
  // group and the control.
  EXPECT_EQ(scan_->log, std::vector<std::string>{"read Group 0 ZScan"});
  EXPECT_EQ(imgp_->log, std::vector<std::string>{"read Group 0 ZImgp"});
  EXPECT_EQ(scan_->file, kFile);
  EXPECT_EQ(imgp_->marker, "imgp 0");
  EXPECT_EQ(engine_->GroupDescription(0), "Default");
  // Numbers below 0 or above the count give an empty text and no error.
  EXPECT_EQ(engine_->GroupDescription(-1), "");
  EXPECT_EQ(engine_->GroupDescription(1), "");
  // Nothing to remove: group 0 stays.
  for (SHORT n : {0, 1, -1, 5}) engine_->GroupRemove(n);
  // Equal to the last byte, so neither the opening nor the refused removals wrote anything.
  EXPECT_EQ(file_text(kFile), kServerMade);
  EXPECT_EQ(items(), std::vector<std::string>{"A0:Default:2"});
}

TEST_F(PresetsEngine, PathsAndFilesThatAreRefused) {
  ztest::write_file("C:\\Presets\\NoCount.ini", "[General]\r\nGroup Selected=0\r\nGroup 0=Default\r\n");
  // Count 1 promises a group 1, but only group 0 has a description, so the file counts as
  // incomplete.
  ztest::write_file("C:\\Presets\\NoDescription.ini", "[General]\r\nGroup Count=1\r\nGroup Selected=0\r\nGroup 0=Default\r\n");
  ztest::write_file("C:\\Presets\\Words.ini", "[General]\r\nGroup Count=two\r\nGroup Selected=0\r\nGroup 0=Default\r\n");
  ztest::write_file("C:\\Presets\\NoneCount.ini", "[General]\r\nGroup Count=None\r\nGroup Selected=0\r\nGroup 0=Default\r\n");
  // 99999 is a number but does not fit a SHORT, which ends at 32767, so it gives the overflow
  // error and not the one for an invalid file.
  ztest::write_file("C:\\Presets\\Huge.ini", "[General]\r\nGroup Count=99999\r\nGroup Selected=0\r\nGroup 0=Default\r\n");
  struct Case {
    const char* path;
    LONG error;
  };
  const Case cases[] = {
      {"C:\\Missing\\a;b.ini", ZS_ERROR_INVALIDINIFILE},  // refused before the disk is asked
      {"C:\\Missing\\a:b.ini", ZS_ERROR_INVALIDINIFILE},
      {"C:\\Missing\\Module.ini", Z_ERROR_DIRECTORYDOESNTEXIST},
      {"C:\\Presets\\NoCount.ini", ZS_ERROR_INVALIDINIFILE},
      {"C:\\Presets\\NoDescription.ini", ZS_ERROR_INVALIDINIFILE},
      {"C:\\Presets\\Words.ini", ZS_ERROR_INVALIDINIFILE},
      {"C:\\Presets\\NoneCount.ini", ZS_ERROR_INVALIDINIFILE},
      {"C:\\Presets\\Huge.ini", kErrorOverflow},
  };
  // A good file is opened first, so that each refusal below can be seen to leave its path and its
  // items in place.
  open(kServerMade);
  for (const Case& c : cases) {
    EXPECT_EQ(error_of([&] { engine_->SetINIFile(c.path); }), c.error) << c.path;
    EXPECT_EQ(engine_->INIFile(), kFile) << "a refused file keeps the open one: " << c.path;
    EXPECT_EQ(items(), std::vector<std::string>{"A0:Default:2"}) << c.path;
  }
  EXPECT_EQ(error_of([&] { engine_->SetINIFile("C:\\Missing\\x.ini"); }), Z_ERROR_DIRECTORYDOESNTEXIST);
  EXPECT_EQ(last_error_text, "Directory does not exist");
  // The attributes must be the invalid value: being refused must not have made the missing
  // directory.
  EXPECT_FALSE(GetFileAttributesA("C:\\Missing") != INVALID_FILE_ATTRIBUTES);
}

TEST_F(PresetsEngine, ANewPathCreatesAFileThatOpensOnlyOnceGroupZeroHasADescription) {
  engine_->SetINIFile("C:\\Presets\\New.ini");
  // The new file has no "Group 0" line, and that is why the second engine refuses it further down.
  EXPECT_EQ(file_text("C:\\Presets\\New.ini"), "[General]\r\nGroup Count=0\r\nGroup Selected=0\r\n");
  EXPECT_TRUE(owner_.writable);
  EXPECT_EQ(engine_->GroupCount(), 0);
  EXPECT_TRUE(items().empty());
  EXPECT_TRUE(scan_->log.empty()) << "nothing is loaded from a new file";
  // A second engine on the same list, without scan or image-processing controls. Opening must work
  // with none bound.
  ZSettingsClass second;
  second.SetControlReference(&owner_);
  second.SetListViewHandle(list_->object());
  EXPECT_EQ(error_of([&] { second.SetINIFile("C:\\Presets\\New.ini"); }), ZS_ERROR_INVALIDINIFILE);
  WritePrivateProfileStringA("General", "Group 0", "Default", "C:\\Presets\\New.ini");
  // The engine that was refused a moment ago can try again on the same path: the failure left
  // nothing behind that blocks it.
  second.SetINIFile("C:\\Presets\\New.ini");
  EXPECT_EQ(items(), std::vector<std::string>{"A0:Default:2"});
}

TEST_F(PresetsEngine, AReadOnlyFileOpensAndASelectionWritesNothing) {
  ztest::write_file(kFile, kFourGroups);
  ::chmod(ztest::native(kFile).c_str(), 0444);
  engine_->SetINIFile(kFile);
  EXPECT_FALSE(owner_.writable);
  EXPECT_EQ(owner_.read_only_events, 1);
  engine_->SetGroupSelected(1);
  EXPECT_EQ(imgp_->log.back(), "read Group 1 ZImgp");
  // The file still says group 2 while the engine and the list have moved on to group 1. The
  // selection lives in memory when it can't be stored.
  EXPECT_EQ(file_text(kFile), kFourGroups);
  EXPECT_EQ(items(), (std::vector<std::string>{"A0:Default:1", "A1:Letters:2", "A2:Photos:1", "A3:Night:1"}));
}

TEST_F(PresetsEngine, SelectionMovesTheCheckMarkLoadsTheGroupAndStoresIt) {
  open(kFourGroups);
  EXPECT_EQ(items(), (std::vector<std::string>{"A0:Default:1", "A1:Letters:1", "A2:Photos:2", "A3:Night:1"}));
  EXPECT_EQ(scan_->log.back(), "read Group 2 ZScan");
  // The old item must go back to icon 1 as the new one gets icon 2, or two presets would carry a
  // check mark.
  engine_->SetGroupSelected(3);
  EXPECT_EQ(items()[2], "A2:Photos:1");
  EXPECT_EQ(items()[3], "A3:Night:2");
  EXPECT_EQ(imgp_->log.back(), "read Group 3 ZImgp");
  char value[16] = {};
  GetPrivateProfileStringA("General", "Group Selected", "", value, sizeof value, kFile);
  EXPECT_STREQ(value, "3");
  engine_->SetGroupSelected(3);  // the same group is loaded again
  // One read from opening group 2 and two from selecting group 3 twice, which makes three.
  EXPECT_EQ(imgp_->log.size(), 3u);
  // A group without an item: the list view's error.
  EXPECT_EQ(error_of([&] { engine_->SetGroupSelected(9); }), comctl::kErrorElementNotFound);
}

TEST_F(PresetsEngine, SelectedAboveTheCountMarksNoItem) {
  std::string text = kFourGroups;
  // Both texts are 16 characters long, so just the number changes and the rest of the file stays
  // as it was.
  text.replace(text.find("Group Selected=2"), 16, "Group Selected=7");
  ztest::write_file(kFile, text);
  engine_->SetINIFile(kFile);
  // The number is kept as read and not pulled back to 3. The load below is asked for group 7 too,
  // although the file has no such section.
  EXPECT_EQ(engine_->GroupSelected(), 7);
  EXPECT_EQ(items(), (std::vector<std::string>{"A0:Default:1", "A1:Letters:1", "A2:Photos:1", "A3:Night:1"}));
  EXPECT_EQ(scan_->log.back(), "read Group 7 ZScan");
}

TEST_F(PresetsEngine, ASecondFileOnTheSameEngineShowsItsOwnPresets) {
  open(kFourGroups);
  ztest::write_file("C:\\Presets\\Other.ini", kServerMade);
  engine_->SetINIFile("C:\\Presets\\Other.ini");
  // Item keys start at A0 in either file, so the four old items have to leave the list before the
  // new one is added.
  EXPECT_EQ(items(), std::vector<std::string>{"A0:Default:2"});
  EXPECT_EQ(engine_->GroupCount(), 0);
  EXPECT_EQ(engine_->INIFile(), "C:\\Presets\\Other.ini");
  EXPECT_EQ(engine_->GroupDescription(0), "Default");
  engine_->SetINIFile(kFile);
  EXPECT_EQ(items().size(), 4u);
}

TEST_F(PresetsEngine, RemovingAGroupMovesTheLastIntoItsNumber) {
  open(kFourGroups);
  // Drops the reads made by opening, so that the log below holds the removal's steps alone.
  scan_->log.clear();
  engine_->GroupRemove(1);
  const std::string golden = file_text(std::string(ZV_PRESETS_GOLDEN) + "/remove_group1.ini");
  // A golden file that can't be read comes back empty. This check names that cause before the
  // comparison would fail on it.
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(file_text(kFile), golden);
  EXPECT_EQ(engine_->GroupCount(), 2);
  EXPECT_EQ(engine_->GroupSelected(), 0);
  EXPECT_EQ(engine_->GroupDescription(1), "Night");
  // Night was group 3 and now has key A1, but its item keeps its place at the end. The list
  // therefore shows the numbers 0, 2, 1.
  EXPECT_EQ(items(), (std::vector<std::string>{"A0:Default:2", "A2:Photos:1", "A1:Night:1"}));
  // The last group was loaded to be saved under 1; then group 0 is loaded.
  EXPECT_EQ(scan_->log, (std::vector<std::string>{"read Group 3 ZScan", "write Group 1 ZScan", "read Group 0 ZScan"}));

  engine_->GroupRemove(2);  // the last one
  char value[16] = "x";
  GetPrivateProfileStringA("General", "Group 2", "missing", value, sizeof value, kFile);
  // An empty value instead of "missing" shows that the key is still there with nothing after it.
  // The section below is really gone, since its default comes back.
  EXPECT_STREQ(value, "");
  GetPrivateProfileStringA("Group 2 ZScan", "Marker", "gone", value, sizeof value, kFile);
  EXPECT_STREQ(value, "gone");
  EXPECT_EQ(items(), (std::vector<std::string>{"A0:Default:2", "A1:Night:1"}));
  const std::string before = file_text(kFile);
  // Group 0 is Default, -1 is out of range, and 2 is above the count, which is 1 by now.
  for (SHORT n : {0, -1, 2}) engine_->GroupRemove(n);
  EXPECT_EQ(file_text(kFile), before);
}

// Another list added a preset after this one read the file: a removal
// would move a group this list does not show, so it removes nothing and
// shows the file as it is now.
TEST_F(PresetsEngine, ARemovalOnAFileThatMovedOnShowsItAnew) {
  open(kFourGroups);
  // The description goes in along with the count, since a count of 4 without a "Group 4" line
  // would make the file invalid when the engine reads it again.
  ASSERT_TRUE(WritePrivateProfileStringA("General", "Group 4", "Extra", kFile));
  ASSERT_TRUE(WritePrivateProfileStringA("General", "Group Count", "4", kFile));
  const std::string before = file_text(kFile);
  engine_->GroupRemove(1);
  EXPECT_EQ(file_text(kFile), before);
  EXPECT_EQ(engine_->GroupCount(), 4);
  EXPECT_EQ(engine_->GroupDescription(4), "Extra");
  // Groups 0 to 4, Default included.
  EXPECT_EQ(items().size(), 5u);
}

TEST_F(PresetsEngine, AddingChecksTheLengthAndTheName) {
  open(kServerMade);
  // One character above the limit of 50, the shortest name that brings up the question.
  const std::string long_name(51, 'x');
  answers = {IDNO};
  EXPECT_FALSE(engine_->GroupAdd(long_name));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Preset Description Warning: The maximum length of the preset description is 50\r\ncharacters.  "
                      "This preset name will be truncated to\r\n" + std::string(50, 'x') +
                          "\r\n\r\nDo you still want to add the preset?");
  EXPECT_EQ(box_types[0], static_cast<UINT>(MB_YESNO));
  EXPECT_EQ(file_text(kFile), kServerMade);
  answers = {IDYES};
  imgp_->marker = "added";
  EXPECT_TRUE(engine_->GroupAdd(long_name));
  EXPECT_EQ(engine_->GroupDescription(1), std::string(50, 'x'));
  // A new group takes the number after the highest, here 0 + 1, and becomes the selected one.
  EXPECT_EQ(engine_->GroupCount(), 1);
  EXPECT_EQ(engine_->GroupSelected(), 1);
  EXPECT_EQ(items(), (std::vector<std::string>{"A0:Default:1", "A1:" + std::string(50, 'x') + ":2"}));
  EXPECT_EQ(imgp_->log.back(), "write Group 1 ZImgp");

  boxes.clear();
  // Differs from "Default" in case alone and is accepted, so the search for duplicates is
  // case-sensitive.
  EXPECT_TRUE(engine_->GroupAdd("default"));
  EXPECT_TRUE(engine_->GroupAdd("None of these"));
  // A duplicate, pure whitespace and an empty name each bring one box. The three boxes counted
  // below also prove that the two accepted names brought none.
  for (const char* refused : {"Default", " \t\t ", ""}) {
    EXPECT_FALSE(engine_->GroupAdd(refused)) << refused;
  }
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0], "Invalid preset name: Duplicate preset names and whitespace are not permitted");
  EXPECT_EQ(box_types[box_types.size() - 1], static_cast<UINT>(MB_OK | MB_ICONINFORMATION));

  // The file opens again whole, "None of these" and the 50 characters too.
  ZSettingsClass again;
  again.SetControlReference(&owner_);
  again.SetListViewHandle(list_->object());
  again.SetINIFile(kFile);
  // Group 1 is the cut name, 2 is "default" and 3 is "None of these".
  EXPECT_EQ(again.GroupCount(), 3);
  EXPECT_EQ(again.GroupDescription(1), std::string(50, 'x'));
  EXPECT_EQ(again.GroupDescription(3), "None of these");
}

// A second process with its own list on the same file, as a second scanning
// server would be; it reads a byte from `in` before each add and writes one
// to `out` after it. Its exit status is the number of adds that failed.
class OtherList {
 public:
  explicit OtherList(ZSettingsClass& engine, FakeControl& scan, FakeControl& imgp, int rounds) {
    // One pipe for each direction: the go signal to the child, and the word that its add is done
    // back to the test.
    int to_child[2], to_parent[2];
    if (::pipe(to_child) != 0 || ::pipe(to_parent) != 0) return;
    // The child gets a copy of the engine with the view it has now. From here the two share the
    // file on disk but not their memory. A failed fork leaves pid_ at -1, and started() says so.
    pid_ = ::fork();
    // Each side closes the pipe ends it doesn't use. If the child kept its own copy of the writing
    // end, its read would not end when the test closes the other.
    if (pid_ == 0) {
      ::close(to_child[1]);
      ::close(to_parent[0]);
      int failed = 0;
      for (int round = 0; round < rounds; ++round) {
        char go = 0;
        // 100 and 101 lie far above the number of rounds, so they can't be taken for a count of
        // failed adds. _exit leaves without running the copied test's destructors and reports.
        if (::read(to_child[0], &go, 1) != 1) ::_exit(100);  // the test gave up
        const std::string name = "Other " + std::to_string(round);
        // The fakes save their marker in the group's sections, so equal name and marker let the
        // test match each section with its description.
        scan.marker = imgp.marker = name;
        // An exception must not leave this block, or the child would go on running the test's code
        // as a second copy.
        try {
          if (!engine.GroupAdd(name)) ++failed;
        } catch (...) {
          ++failed;
        }
        if (::write(to_parent[1], "d", 1) != 1) ::_exit(101);
      }
      ::_exit(failed);
    }
    ::close(to_child[0]);
    ::close(to_parent[1]);
    go_ = to_child[1];
    done_ = to_parent[0];
  }
  // The pipe has to be closed before the wait: the child may sit in its read, and the wait would
  // then not end. After finish() the pid and the go end are -1 and are skipped here.
  ~OtherList() {
    if (go_ >= 0) ::close(go_);
    if (done_ >= 0) ::close(done_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);  // its read ends with the pipe
  }
  bool started() const { return pid_ > 0 && go_ >= 0; }
  bool go() { return ::write(go_, "g", 1) == 1; }
  // Blocks until the child has finished its add. It gives false when the child has ended without
  // sending its byte.
  bool done() {
    char d = 0;
    return ::read(done_, &d, 1) == 1;
  }
  // The number of failed adds, or -1.
  int finish() {
    ::close(go_);
    go_ = -1;
    int status = 0;
    const pid_t pid = pid_;
    // Cleared before the wait, so that the destructor does not wait for the same process a second
    // time.
    pid_ = -1;
    // An end by a signal has no exit status and counts as -1, which can't be mistaken for a number
    // of failed adds.
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }

 private:
  pid_t pid_ = -1;
  int go_ = -1, done_ = -1;
};

// Two lists on one file each add a preset, in every round: at the same
// moment in even rounds; in odd ones the other first, while this list still
// holds the view it had. No preset is lost, each has its own group with its
// own sections, and this list shows the other's presets once it adds.
TEST_F(PresetsEngine, TwoListsAddingAtOnceLoseNoPreset) {
  constexpr int kRounds = 12;
  open(kServerMade);
  // Forked after the file is open, so both lists start with the same view: Default alone.
  OtherList other(*engine_, *scan_, *imgp_, kRounds);
  ASSERT_TRUE(other.started());
  for (int round = 0; round < kRounds; ++round) {
    const std::string name = "Mine " + std::to_string(round);
    scan_->marker = imgp_->marker = name;
    ASSERT_TRUE(other.go());
    // Waiting before the own add fixes the order in rounds 1, 3 and so on. In even rounds the wait
    // comes after it, so that the next round starts with both adds done.
    const bool other_first = round % 2 == 1;
    if (other_first) {
      ASSERT_TRUE(other.done());
    }
    EXPECT_TRUE(engine_->GroupAdd(name)) << name;
    if (!other_first) {
      ASSERT_TRUE(other.done());
    }
  }
  EXPECT_EQ(other.finish(), 0) << "adds that failed in the other process";

  char value[64] = {};
  GetPrivateProfileStringA("General", "Group Count", "", value, sizeof value, kFile);
  // Two adds in each of 12 rounds make 24. An add that took a number already in use would leave
  // the count lower.
  ASSERT_STREQ(value, std::to_string(2 * kRounds).c_str());
  std::set<std::string> names;
  for (int n = 1; n <= 2 * kRounds; ++n) {
    const std::string group = "Group " + std::to_string(n);
    GetPrivateProfileStringA("General", group.c_str(), "", value, sizeof value, kFile);
    const std::string name = value;
    // The set drops repeats. As there are 24 groups and the loop below looks for 24 different
    // names, each name must stand in exactly one group.
    names.insert(name);
    for (const char* control : {" ZScan", " ZImgp"}) {
      GetPrivateProfileStringA((group + control).c_str(), "Marker", "", value, sizeof value, kFile);
      // Had two adds written to the same number, a section would carry the marker of one and the
      // description of the other.
      EXPECT_EQ(value, name) << group << control;
    }
  }
  for (int round = 0; round < kRounds; ++round) {
    for (const char* who : {"Mine ", "Other "}) EXPECT_TRUE(names.count(who + std::to_string(round))) << who << round;
  }
  // The last round's other add came first: this list shows it.
  EXPECT_EQ(engine_->GroupCount(), 2 * kRounds);
  // One more than the count, because Default has an item too.
  EXPECT_EQ(items().size(), static_cast<size_t>(2 * kRounds + 1));
  EXPECT_EQ(engine_->GroupDescription(engine_->GroupSelected()), "Mine " + std::to_string(kRounds - 1));
}

// The scan control's section was written before the failure: it goes with
// the rest, and the file stays as it was.
TEST_F(PresetsEngine, AFailingSaveShowsBothBoxesAndLeavesTheFileAlone) {
  open(kServerMade);
  // The scan control still works, so its section is written before this one fails. That is the
  // half-done state the engine has to undo.
  imgp_->fail_actions = true;
  EXPECT_EQ(error_of([&] { engine_->GroupAdd("Letters"); }), 20022);
  // The inner step shows its box first, then the outer call shows the same error. After both, the
  // error still reaches the caller.
  EXPECT_EQ(boxes, (std::vector<std::string>{"Error in SaveGroupIntoINIFile Sub: Error # 20022\r\nInvalid Action Value",
                                             "ZSettings: Error # 20022\r\nInvalid Action Value"}));
  EXPECT_EQ(engine_->GroupCount(), 0);
  EXPECT_EQ(file_text(kFile), kServerMade);
}

TEST_F(PresetsEngine, RenamingWritesTheDescription) {
  open(kFourGroups);
  engine_->RenameGroup(2, "Night shift");
  EXPECT_EQ(engine_->GroupDescription(2), "Night shift");
  char value[32] = {};
  GetPrivateProfileStringA("General", "Group 2", "", value, sizeof value, kFile);
  EXPECT_STREQ(value, "Night shift");
  EXPECT_EQ(items()[2], "A2:Photos:2") << "the list item is the caller's";
  ::chmod(ztest::native(kFile).c_str(), 0444);
  // On a file that can't be written a rename raises an error, unlike a selection, which goes ahead
  // without storing.
  EXPECT_EQ(error_of([&] { engine_->RenameGroup(1, "Mail"); }), ZS_ERROR_INVALIDINIFILE);
}

TEST_F(PresetsEngine, SavingTheControlsClearsTheirFlagsAndErrorsBecome720) {
  open(kFourGroups);
  scan_->scan_without_set = true;
  VARIANT changed;
  changed.vt = VT_BOOL;
  changed.boolVal = VARIANT_TRUE;
  engine_->SetSettingsChanged(changed);
  EXPECT_TRUE(engine_->SettingsChanged());
  engine_->UpdateFromControls();
  EXPECT_FALSE(scan_->scan_without_set);
  EXPECT_FALSE(engine_->SettingsChanged());
  // The save goes to the selected group, which is 2 in this file.
  EXPECT_EQ(scan_->log.back(), "write Group 2 ZScan");
  EXPECT_EQ(imgp_->log.back(), "write Group 2 ZImgp");
  scan_->fail_actions = true;
  EXPECT_EQ(error_of([&] { engine_->UpdateFromControls(); }), ZS_ERROR_WRITEINIERROR);
  EXPECT_EQ(last_error_text, "Error writing to INI file");
  // A failing read while selecting: 719, and the group stays selected.
  EXPECT_EQ(error_of([&] { engine_->SetGroupSelected(1); }), ZS_ERROR_READINIERROR);
  // The selection moves before the controls are read, and a failed read does not take it back.
  EXPECT_EQ(engine_->GroupSelected(), 1);
  // A failing read while opening empties the list and the descriptions.
  EXPECT_EQ(error_of([&] { engine_->SetINIFile(kFile); }), ZS_ERROR_READINIERROR);
  EXPECT_TRUE(items().empty());
}

TEST_F(PresetsEngine, BindingPutsTheCompanionsIntoTheScanControl) {
  EXPECT_EQ(scan_->image_proc, 2002) << "the object's default value";
  engine_->SetZFormCtl(imgp_);
  EXPECT_EQ(scan_->form_proc, 2002);
  engine_->SetZImgpCtl(nullptr);
  EXPECT_EQ(scan_->image_proc, 0);
  // An image-processing control offered as the scan control is told apart and refused.
  EXPECT_EQ(error_of([&] { engine_->SetZScanCtl(imgp_); }), kErrorTypeMismatch);
  engine_->SetZScanCtl(nullptr);
  EXPECT_EQ(error_of([&] { engine_->SetZImgpCtl(imgp_); }), kErrorObjectNotSet);
  EXPECT_EQ(engine_->ZImgpCtl(), imgp_) << "stored before the binding fails";
  // Without a file, a selection fails on the missing item, then on the load.
  ZSettingsClass fresh;
  // No file was opened in this test, so the shared list is empty and has no item for group 0
  // either.
  fresh.SetListViewHandle(list_->object());
  EXPECT_EQ(error_of([&] { fresh.SetGroupSelected(0); }), comctl::kErrorElementNotFound);
}

TEST_F(PresetsEngine, TheTagsCollectionStartsEmptyAndKeepsWhatTheHostPuts) {
  IDispatch* tags = engine_->GroupTags();
  COleDispatchDriver d(tags, FALSE);
  EXPECT_EQ(d.GetProperty(2).lVal, 0);
  VARIANT value;
  value.vt = VT_I4;
  value.lVal = 42;
  // Member 1 is called with a value and member 2 then gives 1, so the host's value has gone into
  // the collection.
  VARIANT none = d.InvokeHelper(1, DISPATCH_METHOD, {value});
  VariantClear(&none);
  IDispatch* same = engine_->GroupTags();
  EXPECT_EQ(same, tags);
  // Each GroupTags call hands out a reference of its own. This one is given back here, while the
  // first belongs to the driver above.
  same->Release();
  EXPECT_EQ(d.GetProperty(2).lVal, 1);
}

}  // namespace
}  // namespace zsettings
