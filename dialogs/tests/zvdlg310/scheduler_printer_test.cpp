// ZPM Scheduler (dialog 29) on a session whose scheduler chains the test
// settings modules, and the printer setup (dialog 28) on a print handle of
// the spooler.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <win/spool.h>

#include "fixture.h"
#include "resources/resources_sources.h"
#include "sources/source_pages.h"
#include "table/table_proc.h"
#include "zpm310.h"
#include "zrq/print.h"
#include "zrq/session_settings.h"
#include "zrq/settings.h"

namespace zvdlgtest {
namespace {

namespace c = zvdlg::scheduler;
namespace fs = std::filesystem;

// The setting that a test reads back as text with ZRQ_Get to see which project file name OK
// stored.
constexpr DWORD kProjectFile = 0x100C8014;

// The host folder behind the C:\WINDOWS that the dialogs are given: a project saved there as
// project.ini is read back from here.
fs::path windows_folder() { return fs::path(std::getenv("ZIVRA_ROOT")) / "c/WINDOWS"; }

// Reads in binary so that line ends come through unchanged. A file that cannot be opened gives an
// empty string, which then fails the caller's search for its text.
std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The file dialogs of a test answer with one file, and remember what they
// were asked.
class FileDialogs {
 public:
  // An empty file name makes the answer a cancel. The policy captures this object by address, so
  // the object must stay in place until its destructor takes the policy away again.
  explicit FileDialogs(std::string folder, std::string file) {
    ui::set_file_dialog_policy([this, folder, file](const ui::FileDialogRequest& request) {
      requests.push_back(request);
      ui::FileDialogAnswer answer;
      answer.cancel = file.empty();
      answer.folder = folder;
      answer.files = {file};
      return answer;
    });
  }
  ~FileDialogs() { ui::set_file_dialog_policy(nullptr); }
  std::vector<ui::FileDialogRequest> requests;
};

class SchedulerDialog : public DialogTest {
 protected:
  // Has to run before chain_count, chain or anything else that uses scheduler_. A failed ASSERT
  // here leaves only this helper, not the test that called it.
  void open_chain(std::vector<std::string> chain) {
    open({.chain = std::move(chain)});
    scheduler_ = module(ZVS_hScheduler);
    ASSERT_NE(scheduler_, 0u);
  }
  HWND control(HWND dialog, int id) { return ui::find_control(dialog, id); }
  // The status is not looked at: count starts at 0, so a failed call reads as an empty chain.
  DWORD chain_count() {
    DWORD count = 0;
    ZPM_CallProcessProc(scheduler_, ZPM_MSG_GET, 11, 0, reinterpret_cast<DWORD_PTR>(&count), sizeof count);
    return count;
  }
  // The chain's module handles, in order.
  std::vector<DWORD> chain() {
    // Item 11 gives the length and item 10 one handle for each index, so the vector gets its size
    // first and the loop fills it in place. An entry that cannot be read stays 0.
    std::vector<DWORD> modules(chain_count());
    for (size_t i = 0; i < modules.size(); ++i) {
      ZPM_CallProcessProc(scheduler_, ZPM_MSG_GET, 10, static_cast<LONG>(i),
                          reinterpret_cast<DWORD_PTR>(&modules[i]), sizeof(DWORD));
    }
    return modules;
  }
  // The file names the list shows, without their folders.
  std::vector<std::string> names(HWND dialog) {
    std::vector<std::string> out;
    for (const std::string& item : ui::items(control(dialog, c::kInUse))) {
      // For a name without a folder find_last_of gives npos, and npos + 1 wraps to 0, so the whole
      // item is kept.
      out.push_back(item.substr(item.find_last_of("\\/") + 1));
    }
    return out;
  }
  // A button's callback as the table procedure calls it, for its status.
  ZERR press(HWND dialog, int id) {
    const ZDControlRow* row = zvdlg::ZDDlgFindRow(&zvdlg::kSchedulerTable, id);
    BOOL handled = FALSE;
    return row->callback(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0, &handled);
  }

  HANDLE scheduler_ = 0;
};

const std::vector<std::string> kThree = {"ZDTDESKW.ZPM", "ZDTBARCD.ZPM", "ZDTPATCH.ZPM"};

TEST_F(SchedulerDialog, UpAndDownReorderTheChain) {
  open_chain(kThree);
  const std::vector<DWORD> before = chain();
  const Presentation p = zdtest::present(session(), 29, [&](HWND dlg) {
    EXPECT_EQ(names(dlg), kThree);
    EXPECT_EQ(ui::selection(control(dlg, c::kInUse)), 0);
    EXPECT_EQ(press(dlg, c::kUp), ZERR_OK) << "the first entry stays";
    EXPECT_EQ(chain(), before);
    // From deskew, barcode, patch: moving entry 1 up gives barcode, deskew, patch, and the
    // selection follows the moved module to 0.
    ui::select_index(control(dlg, c::kInUse), 1);
    ui::click(control(dlg, c::kUp));
    EXPECT_EQ(names(dlg), std::vector<std::string>({"ZDTBARCD.ZPM", "ZDTDESKW.ZPM", "ZDTPATCH.ZPM"}));
    EXPECT_EQ(ui::selection(control(dlg, c::kInUse)), 0);
    // The last entry has nowhere to go: Down reports success and changes nothing, as Up does for
    // the first.
    ui::select_index(control(dlg, c::kInUse), 2);
    EXPECT_EQ(press(dlg, c::kDown), ZERR_OK);
    EXPECT_EQ(names(dlg), std::vector<std::string>({"ZDTBARCD.ZPM", "ZDTDESKW.ZPM", "ZDTPATCH.ZPM"}));
    // Moving the barcode module from 0 to 1 undoes the earlier move. The chain therefore equals
    // its starting order at the end because of this step, not because of Cancel.
    ui::select_index(control(dlg, c::kInUse), 0);
    ui::click(control(dlg, c::kDown));
    EXPECT_EQ(names(dlg), kThree);
    EXPECT_EQ(ui::selection(control(dlg, c::kInUse)), 1);
    // An index of -1 clears the list box's selection. Without a selected entry Down returns an
    // error, unlike a move that is merely blocked at an end.
    SendMessageA(control(dlg, c::kInUse), LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    EXPECT_EQ(press(dlg, c::kDown), ZERR_BAD_VALUE);
    ui::click(control(dlg, IDCANCEL));
  }, {.picture = "zpm-scheduler"});
  EXPECT_EQ(p.caption, "ZPM Scheduler");
  EXPECT_EQ(p.result, zvdlg::kCancelled);
  EXPECT_EQ(chain(), before) << "moved down again";
}

TEST_F(SchedulerDialog, AddPutsTheChosenModuleAtTheSelection) {
  open_chain(kThree);
  // The folder is left empty because the file name already carries its full path.
  FileDialogs files("", (fs::path(zdtest::output_dir()) / "ZDTSPECK.ZPM").string());
  zdtest::present(session(), 29, [&](HWND dlg) {
    // The new module takes the selected index and pushes the rest down: with 1 selected, speck
    // lands at 1 and barcode moves from 1 to 2.
    ui::select_index(control(dlg, c::kInUse), 1);
    ui::click(control(dlg, c::kAdd));
    EXPECT_EQ(names(dlg), std::vector<std::string>({"ZDTDESKW.ZPM", "ZDTSPECK.ZPM", "ZDTBARCD.ZPM", "ZDTPATCH.ZPM"}));
    EXPECT_EQ(ui::selection(control(dlg, c::kInUse)), 1);
    ui::click(control(dlg, IDCANCEL));
  });
  EXPECT_EQ(chain_count(), 4u) << "Cancel keeps the chain as it is";
  ASSERT_EQ(files.requests.size(), 1u);
  EXPECT_EQ(files.requests[0].file, "*.zpm");
  EXPECT_EQ(files.requests[0].default_ext, "zpm");
  EXPECT_EQ(files.requests[0].flags, 0x1814u);
  EXPECT_EQ(files.requests[0].initial_dir, "C:\\WINDOWS");
}

TEST_F(SchedulerDialog, AFullChainTakesNoMoreModules) {
  // The same module twenty times over makes a full chain, so one file may appear in it more than
  // once.
  open_chain(std::vector<std::string>(20, "ZDTFILTR.ZPM"));
  ASSERT_EQ(chain_count(), 20u);
  // A valid module is on offer, so the refusal comes from the chain's length and not from a
  // cancelled file dialog.
  FileDialogs files("", (fs::path(zdtest::output_dir()) / "ZDTSPECK.ZPM").string());
  zdtest::present(session(), 29, [&](HWND dlg) {
    EXPECT_EQ(press(dlg, c::kAdd), ZERR_NOT_CAPABLE);
    EXPECT_EQ(ui::items(control(dlg, c::kInUse)).size(), 20u);
    ui::click(control(dlg, IDOK));
  });
  EXPECT_EQ(chain_count(), 20u);
}

TEST_F(SchedulerDialog, RemoveDestroysTheModuleAndCancelDoesNotBringItBack) {
  open_chain(kThree);
  const std::vector<DWORD> before = chain();
  zdtest::present(session(), 29, [&](HWND dlg) {
    // Removing the last of three entries leaves index 2 empty, so the selection falls back to 1,
    // the new last entry.
    ui::select_index(control(dlg, c::kInUse), 2);
    ui::click(control(dlg, c::kRemove));
    EXPECT_EQ(names(dlg), std::vector<std::string>({"ZDTDESKW.ZPM", "ZDTBARCD.ZPM"}));
    EXPECT_EQ(ui::selection(control(dlg, c::kInUse)), 1);
    ui::click(control(dlg, IDCANCEL));
  });
  EXPECT_EQ(chain(), std::vector<DWORD>({before[0], before[1]}));
  DWORD value = 0;
  // A module merely unlinked from the chain would still answer on its old handle; the bad handle
  // status shows that it is gone.
  EXPECT_EQ(ZPM_CallProcessProc(before[2], ZPM_MSG_GET, ZPM_SET_ACTIVE_DIALOG, 0,
                                reinterpret_cast<DWORD_PTR>(&value), sizeof value),
            ZERR_BAD_HANDLE);
}

// The deskew module's settings are the library's deskew page (dialog 8);
// a module no page stands for shows its own dialog.
TEST_F(SchedulerDialog, SettingsShowTheModulesPage) {
  open_chain({"ZDTDESKW.ZPM", "ZDTFILTR.ZPM"});
  ASSERT_EQ(SimulatedSession::set_rows(module(hDeskew), deskew_rows()), ZERR_OK);
  const HANDLE filter = chain()[1];
  ASSERT_EQ(SimulatedSession::set_dialog_maximum(filter, 1), ZERR_OK);
  int nested = 0;
  zdtest::present(session(), 29, [&](HWND dlg) {
    // The handler must be in place before the click, since the page opens and closes within it and
    // nested is read straight after. Cancelling the page lets the click return.
    ui::on_dialog([&](HWND page) {
      nested = ui::dialog_resource_id(page);
      EXPECT_EQ(GetParent(page), dlg);
      ui::click(ui::find_control(page, IDCANCEL));
    });
    // No selection is made first: the list opens on entry 0, the deskew module.
    ui::click(control(dlg, c::kSettings));
    EXPECT_EQ(nested, 1600);
    ui::select_index(control(dlg, c::kInUse), 1);
    ui::click(control(dlg, c::kSettings));
    EXPECT_EQ(SimulatedSession::dialog_calls(filter), 1u);
    ui::click(control(dlg, IDCANCEL));
  });
  EXPECT_TRUE(boxes_.texts().empty());
}

TEST_F(SchedulerDialog, SaveAsWritesTheChainAndBrowseReadsOne) {
  open_chain(kThree);
  {
    FileDialogs files("C:\\WINDOWS", "project.ini");
    zdtest::present(session(), 29, [&](HWND dlg) {
      ui::click(control(dlg, c::kSaveAs));
      EXPECT_EQ(ui::text(control(dlg, c::kProjectFileEdit)), "project.ini");
      ui::click(control(dlg, IDOK));
    });
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_TRUE(files.requests[0].save);
  }
  const std::string saved = read_all(windows_folder() / "project.ini");
  EXPECT_NE(saved.find("ProcessCount=3"), std::string::npos) << saved;
  char name[256] = "";
  ASSERT_EQ(ZRQ_Get(session(), kProjectFile, 0, sizeof name, name), ZERR_OK);
  // The setting holds the bare name, although the answer also gave a folder.
  EXPECT_STREQ(name, "project.ini");

  // A chain file written by hand, with its entries numbered from 1. Binary mode keeps the line
  // ends exactly as spelled here.
  std::ofstream(windows_folder() / "other.ini", std::ios::binary)
      << "[CHAIN]\r\nbEnable=1\r\nProcessCount=1\r\nProcess1=ZDTLINES.ZPM\r\n";
  FileDialogs files("C:\\WINDOWS", "other.ini");
  zdtest::present(session(), 29, [&](HWND dlg) {
    ui::click(control(dlg, c::kBrowse));
    EXPECT_EQ(names(dlg), std::vector<std::string>{"ZDTLINES.ZPM"});
    ui::click(control(dlg, IDOK));
  });
  // Browse replaces the chain: one module remains, not the former three plus one.
  EXPECT_EQ(chain_count(), 1u);
}

// ---- Printer setup ----------------------------------------------------------------

class PrinterSetup : public DialogTest {
 protected:
  // Order matters: the printer must be installed and the handle opened before the device is named,
  // and the device named before the reserve. No scanner session is opened, so the tests pass 0 for
  // it.
  void SetUp() override {
    zdtest::write_simulated_root(zdtest::output_dir(), zdtest::sample_dir(), {}, false);
    zwin::spool::PrinterConfig printer;
    printer.name = "Desk Laser";
    printer.driver = "DESKDRV";
    printer.port = "LPT1:";
    printer.resolutions = {{300, 300}};
    printer.papers = {1, 5, 9};
    ASSERT_TRUE(zwin::spool::install_printer(printer));
    ASSERT_EQ(ZVPrintOpen(&print_), ZERR_OK);
    ASSERT_EQ(ZVSetSetting(print_, ZVP_szDevice, reinterpret_cast<DWORD_PTR>("Desk Laser"), 80), ZERR_OK);
    ASSERT_EQ(ZVPrinterReserve(print_), ZERR_OK);
  }
  void TearDown() override {
    ui::set_print_dialog_policy(nullptr);
    // TearDown also runs after a failed ASSERT in SetUp, when the handle may still be 0.
    if (print_ != 0) ZVPrintClose(print_);
    DialogTest::TearDown();
  }
  DWORD orientation() {
    // A failed read gives 0, which differs from the 1 that the tests expect at the start.
    DWORD value = 0;
    ZVGetSetting(print_, ZVP_ufOrient, &value, sizeof value);
    return value;
  }
  HANDLE print_ = 0;
};

TEST_F(PrinterSetup, TheUsersChoiceReachesThePrintHandle) {
  std::vector<ui::PrintDialogRequest> asked;
  ui::set_print_dialog_policy([&](const ui::PrintDialogRequest& request) {
    asked.push_back(request);
    ui::PrintDialogAnswer answer;
    answer.cancel = false;
    answer.device = "Desk Laser";
    answer.orientation = 2;
    return answer;
  });
  ASSERT_EQ(orientation(), 1u);
  EXPECT_EQ(ZDPresentDialog(0, print_, 28, 0, nullptr, nullptr, nullptr, 1), ZERR_OK);
  ASSERT_EQ(asked.size(), 1u);
  // Only the setup bit is compared, so other flags in the request do not matter.
  EXPECT_EQ(asked[0].flags & PD_PRINTSETUP, static_cast<DWORD>(PD_PRINTSETUP));
  EXPECT_EQ(asked[0].device, "Desk Laser");
  EXPECT_NE(orientation(), 1u);
}

TEST_F(PrinterSetup, CancelAndFailureLeaveThePrinterAsItWas) {
  struct Case {
    DWORD error;
    ZERR result;
  };
  // The first case is a plain cancel with error 0; the second is not a cancel but carries an
  // error, and the dialog returns a status of its own for it.
  for (const Case c : {Case{0, zvdlg::kCancelled}, Case{PDERR_PRINTERNOTFOUND, -32441}}) {
    ui::set_print_dialog_policy([&](const ui::PrintDialogRequest&) {
      ui::PrintDialogAnswer answer;
      answer.cancel = c.error == 0;
      answer.error = c.error;
      // Both answers ask for orientation 2, so reading 1 afterwards shows that the answer was
      // dropped.
      answer.orientation = 2;
      return answer;
    });
    EXPECT_EQ(ZDPresentDialog(0, print_, 28, 0, nullptr, nullptr, nullptr, 1), c.result);
    EXPECT_EQ(orientation(), 1u);
  }
  EXPECT_EQ(ZDPresentDialog(0, 0, 28, 0, nullptr, nullptr, nullptr, 1), ZERR_BAD_SPEC) << "no print handle";
}

}  // namespace
}  // namespace zvdlgtest
