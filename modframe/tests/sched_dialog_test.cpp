// The scheduler's task-list dialog, driven as a user drives it: every
// button changes the live chain at once (Cancel undoes nothing), the file
// buttons load and save the chain through the project file, OK keeps the
// project file as typed.

#include <functional>
#include <string>
#include <vector>

#include <win/ui/automation.h>
#include <win/ui/picture.h>
#include <win/user.h>

#include "pictures.h"
#include "sched_fixture.h"
#include "task_dialog.h"

namespace {

using namespace zpmtest;
namespace ui = zwin::automation;
using Names = std::vector<std::string>;

// The three names differ, so a move or a removal can be read from the list alone.
const Names kThree = {"TESTPAGE.ZPM", "TESTDSKW.ZPM", "TESTROT.ZPM"};

// The folder the file dialogs are expected to start in. The buffer starts empty, so a failed call
// gives an empty string and not stray bytes.
std::string windows_folder() {
  char folder[MAX_PATH] = "";
  GetWindowsDirectoryA(folder, sizeof folder);
  return folder;
}

class SchedDialog : public SchedulerTest {
 protected:
  // The policy set by answer_files holds this fixture's address, so it is taken away before the
  // fixture goes. The base class then destroys the schedulers.
  void TearDown() override {
    ui::set_file_dialog_policy(nullptr);
    SchedulerTest::TearDown();
  }

  // A scheduler with the chain loaded from "sched.ini"; the modules come
  // from the library folder, so their file names carry no folder.
  ZPMHandle loaded_chain(const Names& modules) {
    zpm_path("");
    chain_file(modules);
    return loaded();
  }

  // Opens the dialog over no window with the script queued for it.
  static ZERR open(ZPMHandle scheduler, const std::function<void(HWND)>& script) {
    // The script has to be queued first: the dialog message returns only once the dialog has
    // closed. Its result is the dialog's own, 0 after OK and -52 after Cancel.
    ui::on_dialog(script);
    return ZPM_CallProcessProc(scheduler, ZPM_MSG_DIALOG, 0, 0, 0, 0);
  }

  // A missing control is reported with its id but does not end the script, since an ASSERT cannot
  // be used in a function that returns a value.
  static HWND control(HWND dialog, int id) {
    HWND c = ui::find_control(dialog, id);
    EXPECT_NE(c, 0u) << id;
    return c;
  }
  static Names list(HWND dialog) { return ui::items(control(dialog, schedmod::kTaskList)); }
  static int selected(HWND dialog) { return ui::selection(control(dialog, schedmod::kTaskList)); }

  // The file dialogs answer with `name` in the Windows folder (none: the
  // user cancels), and what they were asked is kept.
  void answer_files(const std::string& name) {
    // The name is captured by value because the policy is called after answer_files has returned.
    // A later call replaces the policy but leaves the requests already kept.
    ui::set_file_dialog_policy([this, name](const ui::FileDialogRequest& request) {
      requests_.push_back(request);
      ui::FileDialogAnswer answer;
      answer.cancel = name.empty();
      if (!name.empty()) answer.files = {name};
      return answer;
    });
  }

  // What the file dialogs were asked, oldest first. It lasts for the whole test, so a test that
  // loops over cases clears it for each one.
  std::vector<ui::FileDialogRequest> requests_;
};

TEST_F(SchedDialog, ShowsTheProjectFileAndTheChain) {
  ZPMHandle s = loaded_chain(kThree);
  // Shows that the script was run at all; the expectations inside it would otherwise be skipped
  // without a failure.
  bool ran = false;
  EXPECT_EQ(open(s,
                 [&](HWND dialog) {
                   ran = true;
                   EXPECT_EQ(ui::dialog_resource_id(dialog), schedmod::kTaskDialog);
                   EXPECT_EQ(ui::text(dialog), "ZPM Scheduler");
                   EXPECT_EQ(ui::text(control(dialog, schedmod::kProjectFileEdit)), "sched.ini");
                   EXPECT_EQ(list(dialog), kThree);
                   EXPECT_EQ(selected(dialog), 0) << "the first entry starts selected";
                   for (const char* text : {"Project File", "Task List", "In Use:", "Reorder", "Browse...",
                                            "Save As...", "Up", "Down", "Add...", "Remove", "Settings..."}) {
                     EXPECT_NE(ui::find_by_text(dialog, text), 0u) << text;
                   }
                   EXPECT_TRUE(zwin::ui::save_window_png(dialog, ztest::picture_dir() + "/task_list.png"));
                   // The script closes the dialog itself, and with OK the result is 0. Opening and
                   // closing must leave the chain as it was loaded.
                   ui::click(control(dialog, IDOK));
                 }),
            0);
  EXPECT_TRUE(ran);
  EXPECT_EQ(names(s), kThree);
}

// Each case edits a fresh chain, leaves by Cancel and then reads the chain from the scheduler, so
// the edit must have reached the chain and not just the list box.
TEST_F(SchedDialog, ReorderAndRemoveActOnTheChainAtOnce) {
  struct Case {
    const char* name;
    // The place selected before the button is clicked; `selected` below is the one expected
    // afterwards.
    int select;
    int button;
    Names after;
    int selected;
  };
  // The selection follows a moved module: "up" at 1 puts TESTDSKW at 0 and selects 0. At either
  // end the move does nothing. After a removal the selection keeps its place, now held by the next
  // module, unless that place is gone: removing 2 of 0 to 2 selects 1.
  const Case cases[] = {
      {"up", 1, schedmod::kUpButton, {"TESTDSKW.ZPM", "TESTPAGE.ZPM", "TESTROT.ZPM"}, 0},
      {"up the first", 0, schedmod::kUpButton, kThree, 0},
      {"down", 1, schedmod::kDownButton, {"TESTPAGE.ZPM", "TESTROT.ZPM", "TESTDSKW.ZPM"}, 2},
      {"down the last", 2, schedmod::kDownButton, kThree, 2},
      {"remove", 1, schedmod::kRemoveButton, {"TESTPAGE.ZPM", "TESTROT.ZPM"}, 1},
      {"remove the last", 2, schedmod::kRemoveButton, {"TESTPAGE.ZPM", "TESTDSKW.ZPM"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Trace trace;
    ZPMHandle s = loaded_chain(kThree);
    // Drops what creating and loading wrote. The schedulers of earlier cases live until TearDown,
    // so the destroy lines counted below come from this case's dialog alone.
    trace.clear();
    EXPECT_EQ(open(s,
                   [&](HWND dialog) {
                     // A failed ASSERT here leaves the script, not the test; the checks after the
                     // dialog still run.
                     ASSERT_TRUE(ui::select_index(control(dialog, schedmod::kTaskList), c.select));
                     ui::click(control(dialog, c.button));
                     EXPECT_EQ(list(dialog), c.after);
                     EXPECT_EQ(selected(dialog), c.selected);
                     ui::click(control(dialog, IDCANCEL));
                   }),
              -52);
    EXPECT_EQ(names(s), c.after) << "Cancel does not undo";
    // A module removed is destroyed; a module moved is not.
    const size_t destroyed = c.button == schedmod::kRemoveButton ? 1 : 0;
    EXPECT_EQ(trace.lines_of("destroy").size(), destroyed);
  }
}

TEST_F(SchedDialog, AddPutsTheChosenModuleInAtTheSelection) {
  struct Case {
    const char* name;
    Names chain;
    std::string chosen;  // empty: the user cancels
    Names after;
  };
  // Twenty modules are the most a chain takes.
  const Names full(20, "TESTPAGE.ZPM");
  const Case cases[] = {
      {"at the selection", kThree, "TESTCLIP.ZPM", {"TESTPAGE.ZPM", "TESTCLIP.ZPM", "TESTDSKW.ZPM", "TESTROT.ZPM"}},
      {"into no chain", {}, "TESTCLIP.ZPM", {"TESTCLIP.ZPM"}},
      {"cancelled", kThree, "", kThree},
      {"chain full", full, "TESTCLIP.ZPM", full},
  };
  // The open dialog wants the file to exist where it was chosen.
  ztest::write_file(ztest::native("C:\\WINDOWS\\TESTCLIP.ZPM"), "");
  // Cancelling the file dialog or meeting a full chain changes nothing and is no failure of the
  // task list, so OK gives 0 in each case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Trace trace;
    requests_.clear();
    answer_files(c.chosen);
    ZPMHandle s = loaded_chain(c.chain);
    trace.clear();
    EXPECT_EQ(open(s,
                   [&](HWND dialog) {
                     // The new module goes in before the selected one: with 1 selected, TESTCLIP
                     // takes place 1 and TESTDSKW moves to 2. An empty chain has nothing to
                     // select, and the module becomes its first.
                     if (!c.chain.empty()) ui::select_index(control(dialog, schedmod::kTaskList), 1);
                     ui::click(control(dialog, schedmod::kAddButton));
                     EXPECT_EQ(list(dialog), c.after);
                     ui::click(control(dialog, IDOK));
                   }),
              0);
    EXPECT_EQ(names(s), c.after);
    // One request in each case, also for the full chain: the user is asked for a file before the
    // limit is met.
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_FALSE(requests_[0].save);
    EXPECT_EQ(requests_[0].file, "*.zpm");
    EXPECT_EQ(requests_[0].default_ext, "zpm");
    EXPECT_EQ(requests_[0].initial_dir, windows_folder());
    EXPECT_EQ(requests_[0].flags, 0x1814u);
    EXPECT_TRUE(requests_[0].filters.empty());
    // A module the full chain could not take is not left behind.
    EXPECT_EQ(trace.lines_of("clip destroy").size(), c.name == std::string("chain full") ? 1u : 0u);
  }
}

TEST_F(SchedDialog, SettingsOpensTheSelectedModulesDialog) {
  Trace trace;
  ZPMHandle s = loaded_chain(kThree);
  ZPMHandle deskew = chain(s)[1];
  // Switched off first, so that the 1 read at the end can only come from the Settings button.
  ASSERT_EQ(set_dword(deskew, ZPM_SET_ACTIVE_DIALOG, 0), 0);
  trace.clear();
  EXPECT_EQ(open(s,
                 [&](HWND dialog) {
                   ui::select_index(control(dialog, schedmod::kTaskList), 1);
                   ui::click(control(dialog, schedmod::kSettingsButton));
                   ui::click(control(dialog, IDCANCEL));
                 }),
            -52);
  // One line from one module: the message goes to the selected module, and its neighbours do not
  // see it.
  EXPECT_EQ(trace.lines_of("dialog"), (Names{"deskew dialog"}));
  EXPECT_EQ(dword_of(deskew, ZPM_SET_ACTIVE_DIALOG), 1u) << "its dialog is asked for";
}

TEST_F(SchedDialog, BrowseLoadsAndSaveAsSavesTheChain) {
  ZPMHandle s = loaded_chain(kThree);
  // The section must bear the scheduler's own name, its file name with the dot made an underscore
  // (SCHEDMOD_ZPM), or the load would find no chain in it.
  ztest::write_file(ztest::native("C:\\WINDOWS\\other.ini"),
                    "[" + section() + "]\r\nProcessCount=1\r\nProcess1=TESTFILT.ZPM\r\n");
  EXPECT_EQ(open(s,
                 [&](HWND dialog) {
                   answer_files("other.ini");
                   ui::click(control(dialog, schedmod::kBrowseButton));
                   EXPECT_EQ(ui::text(control(dialog, schedmod::kProjectFileEdit)), "other.ini");
                   // Browse has loaded the file at once: the one module named there has replaced
                   // the three.
                   EXPECT_EQ(list(dialog), (Names{"TESTFILT.ZPM"}));
                   // Save As proposes the project file; its file may be new.
                   answer_files("saved.ini");
                   ui::click(control(dialog, schedmod::kSaveAsButton));
                   EXPECT_EQ(ui::text(control(dialog, schedmod::kProjectFileEdit)), "saved.ini");
                   ui::click(control(dialog, IDCANCEL));
                 }),
            -52);
  ASSERT_EQ(requests_.size(), 2u);
  EXPECT_EQ(requests_[0].file, "*.ini");
  EXPECT_EQ(requests_[0].flags, 0x1814u);
  EXPECT_TRUE(requests_[1].save);
  // Save As proposes "other.ini" and not "sched.ini", because Browse has already made that the
  // project file.
  EXPECT_EQ(requests_[1].file, "other.ini");
  EXPECT_EQ(requests_[1].default_ext, "ini");
  EXPECT_EQ(requests_[1].initial_dir, windows_folder());
  // Differs from the flags of the open dialog above only in 0x1000, which is not set here.
  EXPECT_EQ(requests_[1].flags, 0x0814u);

  EXPECT_EQ(names(s), (Names{"TESTFILT.ZPM"}));
  EXPECT_EQ(text_of(s, ZPM_SET_INI_FILE), "saved.ini") << "Cancel does not undo";
  const std::string saved = ztest::read_file(ztest::native("C:\\WINDOWS\\saved.ini"));
  EXPECT_NE(saved.find("[" + section() + "]"), std::string::npos) << saved;
  EXPECT_NE(saved.find("ProcessCount=1\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Process1=TESTFILT.ZPM\r\n"), std::string::npos) << saved;
  // The save went to the new file only; the file first loaded from does not get the new chain.
  EXPECT_EQ(ztest::read_file(ztest::native("C:\\WINDOWS\\sched.ini")).find("TESTFILT"), std::string::npos);
}

TEST_F(SchedDialog, OkKeepsTheProjectFileAsTyped) {
  struct Case {
    int button;
    ZERR result;
    const char* file;
  };
  // Typed text, unlike the buttons, waits for OK: the same typing followed by Cancel leaves
  // "sched.ini" in the setting.
  const Case cases[] = {{IDOK, 0, "typed.ini"}, {IDCANCEL, -52, "sched.ini"}};
  for (const Case& c : cases) {
    ZPMHandle s = loaded_chain(kThree);
    EXPECT_EQ(open(s,
                   [&](HWND dialog) {
                     ui::type(control(dialog, schedmod::kProjectFileEdit), "typed.ini");
                     ui::click(control(dialog, c.button));
                   }),
              c.result);
    EXPECT_EQ(text_of(s, ZPM_SET_INI_FILE), c.file) << c.button;
  }
}

// Asks the module for the handle of the library it came from, under which its dialog template is
// looked up.
HINSTANCE library_of(ZPMHandle module) {
  HINSTANCE library = 0;
  EXPECT_EQ(ZPM_CallProcessProc(module, ZPM_MSG_GET, ZPM_SET_PROCESS_DLL, 0, ptr(&library), sizeof library), 0);
  return library;
}

// Only looks the template up and does not run the dialog, so asking cannot cause the registration
// being tested.
bool has_template(ZPMHandle module) {
  return zwin_find_dialog_template(library_of(module), MAKEINTRESOURCE(schedmod::kTaskDialog)) != nullptr;
}

// The dialog's template is registered when the dialog is first run, not
// when the module is loaded, and goes with the module: a module loaded
// again finds no table of the one unloaded before it, and runs its dialog
// again.
TEST_F(SchedDialog, RegistersItsTemplateWhenFirstRunAndUntilUnloaded) {
  // The second round is the real check: its first expectation fails if the first module left its
  // template behind. Within a round the dialog runs twice, so it must also work with the template
  // already registered.
  for (int load = 0; load < 2; ++load) {
    ZPMHandle s = loaded_chain(kThree);
    EXPECT_FALSE(has_template(s)) << "load " << load;
    EXPECT_EQ(open(s, [&](HWND dialog) { ui::click(control(dialog, IDCANCEL)); }), -52) << "load " << load;
    EXPECT_TRUE(has_template(s)) << "load " << load;
    EXPECT_EQ(open(s, [&](HWND dialog) { ui::click(control(dialog, IDOK)); }), 0) << "load " << load;
    // Destroyed here so that the next round loads the library anew. TearDown passes over the
    // handle, as it no longer validates.
    EXPECT_EQ(ZPM_ProcessDestroy(s), 0);
  }
}

}  // namespace
