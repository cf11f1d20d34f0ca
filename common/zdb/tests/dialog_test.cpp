// The settings dialog, driven as a user drives it: its check boxes show the
// library's route and flags, OK takes them (and with "save" writes [ZDB]),
// Cancel leaves them, and the reload and log file buttons act at once.

#include <string>

#include <win/ui/automation.h>
#include <win/ui/picture.h>
#include <win/user.h>

#include "debug_dialog.h"
#include "pictures.h"
#include "zdb_fixture.h"

namespace {

using namespace zdbtest;
namespace ui = zwin::automation;
namespace dlg = zdb::dialog;

// Scripts the dialog and then checks the library through its exported calls, WIN.INI and the log
// file. A script is registered with on_dialog before the dialog call, which runs it while the
// dialog is up and returns after OK or Cancel. Control numbers come from the dialog's header, so a
// renumbering there carries over to these tests.
constexpr int kTimerOutputBox = dlg::kFirstFlagBox + 23;
// The offsets follow kRouteKeys: Mono is entry 0, File entry 3 and Flush entry 4, so File is box
// 213.
constexpr int kMonoBox = dlg::kFirstRouteBox + 0;
constexpr int kFileBox = dlg::kFirstRouteBox + 3;
constexpr int kFlushBox = dlg::kFirstRouteBox + 4;

HWND item(HWND dialog, int id) {
  HWND control = ui::find_control(dialog, id);
  // A missing control is reported with its number and the script goes on, so the dialog can still
  // be closed.
  EXPECT_NE(control, 0u) << "control " << id;
  return control;
}

std::string win_ini() { return ztest::read_file("C:\\WINDOWS\\WIN.INI"); }

const char kProfile[] = "[ZDB]\r\nMono=on\r\nFileName=trace.log\r\nDebugFlags=30000001\r\n";

TEST_F(ZdbTest, DialogShowsTheSettingsAndOkSavesThem) {
  load(kProfile);
  // Without this flag a dialog that never ran its script would skip the checks inside it
  // unnoticed.
  bool ran = false;
  ui::on_dialog([&](HWND dialog) {
    ran = true;
    EXPECT_EQ(ui::text(dialog), dlg::kTitle);
    for (int bit = 0; bit < 32; ++bit) {
      // DebugFlags=30000001 has bit 0 in its last digit and bits 28 and 29 in its first, the 3.
      bool set = bit == 0 || bit == 28 || bit == 29;
      EXPECT_EQ(ui::check(item(dialog, dlg::kFirstFlagBox + bit)), set ? BST_CHECKED : BST_UNCHECKED) << bit;
    }
    EXPECT_EQ(ui::check(item(dialog, kMonoBox)), BST_CHECKED);
    EXPECT_EQ(ui::check(item(dialog, kFileBox)), BST_UNCHECKED);
    EXPECT_EQ(ui::text(item(dialog, dlg::kFileNameEdit)), "trace.log");
    EXPECT_EQ(ui::check(item(dialog, dlg::kSaveBox)), BST_UNCHECKED) << "save starts cleared";

    ui::click(item(dialog, dlg::kFirstFlagBox));   // bit 0 off
    ui::click(item(dialog, kTimerOutputBox));       // bit 23 on
    ui::click(item(dialog, kMonoBox));              // Mono off
    ui::click(item(dialog, kFileBox));              // File on
    ui::type(item(dialog, dlg::kFileNameEdit), "run.log");
    ui::click(item(dialog, dlg::kSaveBox));
    // The picture is taken before OK, while the window still exists, and shows the changed
    // settings.
    EXPECT_TRUE(zwin::ui::save_window_png(dialog, ztest::picture_dir() + "/debug_settings.png"));
    ui::click(item(dialog, IDOK));
  });
  EXPECT_EQ(zdb.ZDBDebugDlg2(0, 1), 0);
  EXPECT_TRUE(ran);

  EXPECT_EQ(zdb.ZDBGetDebugRoute(), ZDB_ROUTE_FILE);
  // From 0x30000001, clearing bit 0 leaves 0x30000000 and setting bit 23 adds 0x00800000.
  EXPECT_EQ(zdb.ZDBGetDebugFlags(), 0x30800000u);
  std::string ini = win_ini();
  // All eight keys are expected, the untouched ones too, because a save writes the whole section.
  for (const char* line : {"Mono=off\r\n", "Comm=off\r\n", "Printer=off\r\n", "File=on\r\n", "Flush=off\r\n",
                           "Assert=off\r\n", "FileName=run.log\r\n", "DebugFlags=30800000\r\n"}) {
    EXPECT_NE(ini.find(line), std::string::npos) << line << " in\n" << ini;
  }
  // The new name and the timer stamp are in effect at once.
  zwin_test_clock_set(42);
  zdb.ZDB_log("after");
  EXPECT_EQ(file("run.log"), kFirstWrite + "0000000042 : after\r\n");
}

TEST_F(ZdbTest, DialogOkWithoutSaveLeavesWinIni) {
  load(kProfile);
  std::string before = win_ini();
  ui::on_dialog([&](HWND dialog) {
    // Clear empties the flag and the route boxes alike; bit 0, bit 28 and Mono were set in
    // kProfile, so each of the three shows a change.
    ui::click(item(dialog, dlg::kClearButton));
    for (int id : {dlg::kFirstFlagBox, dlg::kFirstFlagBox + 28, kMonoBox}) {
      EXPECT_EQ(ui::check(item(dialog, id)), BST_UNCHECKED) << id;
    }
    ui::click(item(dialog, kFlushBox));
    // The name box holds at most 80 characters; an emptied box keeps the name.
    ui::type(item(dialog, dlg::kFileNameEdit), std::string(90, 'n'));
    EXPECT_EQ(ui::text(item(dialog, dlg::kFileNameEdit)), std::string(80, 'n'));
    // After the box has been left and entered again, a single backspace removes the whole name, as
    // the check below shows.
    ui::tab_away(item(dialog, dlg::kFileNameEdit));
    ui::type(item(dialog, dlg::kFileNameEdit), "\b");
    EXPECT_EQ(ui::text(item(dialog, dlg::kFileNameEdit)), "");
    ui::click(item(dialog, IDOK));
  });
  EXPECT_EQ(zdb.ZDBDebugDlg(0), 0);
  EXPECT_EQ(zdb.ZDBGetDebugRoute(), ZDB_ROUTE_FLUSH);
  EXPECT_EQ(zdb.ZDBGetDebugFlags(), 0u);
  EXPECT_EQ(win_ini(), before);
  // The route holds just Flush here, so logging is started explicitly to get a file; the null name
  // leaves the current one in use.
  zdb.ZDB_start_logging(nullptr);
  zdb.ZDB_log("kept");
  EXPECT_EQ(file("trace.log"), kFirstWrite + "kept\r\n") << "the name from WIN.INI stayed";
}

TEST_F(ZdbTest, DialogCancelKeepsWhatReloadDid) {
  load(kProfile);
  // Route and flags are set apart from those in [ZDB], so the boxes show whether the reload took
  // place: Assert and bit 2 before, Mono and bits 0, 28 and 29 after.
  zdb.ZDBSetDebugRoute(ZDB_ROUTE_ASSERT);
  zdb.ZDBSetDebugFlags(0x4);
  ui::on_dialog([&](HWND dialog) {
    EXPECT_EQ(ui::check(item(dialog, dlg::kFirstRouteBox + 5)), BST_CHECKED);
    EXPECT_EQ(ui::check(item(dialog, dlg::kFirstFlagBox + 2)), BST_CHECKED);
    ui::click(item(dialog, dlg::kReloadButton));
    EXPECT_EQ(ui::check(item(dialog, kMonoBox)), BST_CHECKED);
    EXPECT_EQ(ui::check(item(dialog, dlg::kFirstFlagBox + 2)), BST_UNCHECKED);
    // Neither these nor the save box are taken by Cancel.
    ui::click(item(dialog, kFileBox));
    ui::click(item(dialog, dlg::kSaveBox));
    ui::click(item(dialog, IDCANCEL));
  });
  EXPECT_EQ(zdb.ZDBDebugDlg(0), -52);
  // The reload had already changed the library, so Cancel returns to its values, not to Assert and
  // 0x4. The File box ticked afterwards is dropped.
  EXPECT_EQ(zdb.ZDBGetDebugRoute(), ZDB_ROUTE_MONO);
  EXPECT_EQ(zdb.ZDBGetDebugFlags(), 0x30000001u);
  EXPECT_EQ(win_ini(), kProfile);
}

TEST_F(ZdbTest, DialogLogFileButtonsAppendOrCreate) {
  struct Case {
    int button;
    const char* kept;  // what stays of the file's old text
  };
  const Case cases[] = {
      {dlg::kAppendButton, "old\r\n"},
      {dlg::kCreateButton, ""},
  };
  load("[ZDB]\r\nFile=on\r\n");
  std::string opening = kFirstWrite;  // only the process's first write has it
  for (const Case& c : cases) {
    // The old text is written again for each case, so the second does not depend on what the first
    // left.
    ztest::write_file(root_ + "/old.log", "old\r\n");
    ui::on_dialog([&](HWND dialog) {
      ui::type(item(dialog, dlg::kFileNameEdit), "old.log");
      ui::click(item(dialog, c.button));
      ui::click(item(dialog, IDCANCEL));
    });
    EXPECT_EQ(zdb.ZDBDebugDlg(0), -52);
    // Nothing has been logged yet, so this shows the button's own effect: the old line kept by
    // append, an empty file after create. Cancel does not undo it.
    EXPECT_EQ(file("old.log"), c.kept) << c.button;
    // The file stays open for the next lines, under the name typed.
    zdb.ZDB_log("new");
    EXPECT_EQ(file("old.log"), c.kept + opening + "new\r\n") << c.button;
    zdb.ZDBSetLogFile("ZDB.LOG");
    // Both cases use the same loaded library, so the second gets no opening bytes: the first
    // expects "old", the opening and "new", the second just "new".
    opening.clear();
  }
}

TEST_F(ZdbTest, DialogModeChoosesTitleAndCaptions) {
  struct Case {
    int mode;
    const char* title;
    const char* bit0;
    const char* bit23;
  };
  const Case cases[] = {
      {0, "Debug Settings", "Bit 0", "Bit 23"},
      {1, "Quillcraft Debug Settings", "&FuncTrace", "Timer Output"},
  };
  load();
  for (const Case& c : cases) {
    ui::on_dialog([&](HWND dialog) {
      EXPECT_EQ(ui::text(dialog), c.title);
      EXPECT_EQ(ui::text(item(dialog, dlg::kFirstFlagBox)), c.bit0);
      EXPECT_EQ(ui::text(item(dialog, kTimerOutputBox)), c.bit23);
      // Bit 31 is the last box, so together with bit 0 it shows that the captions reach both ends
      // of the range.
      EXPECT_EQ(ui::text(item(dialog, dlg::kFirstFlagBox + 31)), c.mode == 1 ? "&DorkMode" : "Bit 31");
      // Escape counts as Cancel, hence the -52 below.
      ui::press_key(VK_ESCAPE);
    });
    EXPECT_EQ(zdb.ZDBDebugDlg2(0, c.mode), -52) << c.mode;
  }
}

TEST_F(ZdbTest, DialogLeftAloneIsCancelled) {
  load("[ZDB]\r\nAssert=on\r\n");
  // No script is registered, so nothing presses a button, and the call still returns with the
  // result of Cancel and the route as loaded.
  EXPECT_EQ(zdb.ZDBDebugDlg(0), -52);
  EXPECT_EQ(zdb.ZDBGetDebugRoute(), ZDB_ROUTE_ASSERT);
  EXPECT_EQ(ui::pending_scripts(), 0u);
}

}  // namespace
