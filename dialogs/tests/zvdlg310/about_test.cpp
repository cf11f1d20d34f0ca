// About (2): the sources of a session with the engines of the chosen one,
// the versions and module revisions, other handles, and the hidden save.

#include "ascii_case.h"
#include "engine_fixture.h"
#include "win/path.h"
#include "win/spool.h"
#include "zcl310.h"
#include "zrq/print.h"

namespace zvdlgtest {
namespace {

namespace a = zvdlg::about;

// These two lines head the module list whichever source is active, so the tests put them before
// the module's own lines.
const std::vector<std::string> kVersions = {"ZVDLG.DLL - Ver. 3.30", "Scan API - Ver. 3.30"};

// A session on the simulated board, opened with the deskew module in its
// chain; `soft` makes the software source "Soft" active.
class About : public DialogTest {
 protected:
  void open_session(bool soft) { open({.chain = {"ZDTDESKW.ZPM"}, .softwareSource = soft}); }
  HWND control(HWND d, int id) { return ui::find_control(d, id); }
  std::vector<std::string> items(HWND d, int id) { return ui::items(control(d, id)); }
  std::string selected(HWND d, int id) {
    // No selection is -1, which must not be used as an index; it becomes an empty string.
    const int n = ui::selection(control(d, id));
    return n < 0 ? "" : items(d, id)[static_cast<size_t>(n)];
  }
  bool enabled(HWND d, int id) { return ui::enabled(control(d, id)); }
};

// The description and version text that settings_module.cpp answers, as the dialog lays them out.
const std::vector<std::string> kDeskewModule = {"Deskew Zivra Process Module DLL", "   V1.00.00"};

// The module lines without the file's path, which depends on the build.
std::vector<std::string> without_paths(std::vector<std::string> lines) {
  std::erase_if(lines, [](const std::string& l) { return l.find("ZDTDESKW.ZPM") != std::string::npos; });
  return lines;
}

TEST_F(About, ABoardSourceShowsItsEngineAndDrivers) {
  open_session(false);
  const Presentation shown = zdtest::present(
      session(), 2,
      [&](HWND d) {
        // The session is opened without diskSource, so the sample's source "Disk" is not among
        // them.
        EXPECT_EQ(items(d, a::kSources), (std::vector<std::string>{"Desk", "Wrong"}));
        EXPECT_EQ(selected(d, a::kSources), "Desk");
        EXPECT_TRUE(enabled(d, a::kSources));
        EXPECT_EQ(items(d, a::kEngines),
                  (std::vector<std::string>{"Primary Accelerator: engine1", "   Type: TX3100", "   IRQ: 59",
                                            "   I/O Address: 12D", "   Memory: 33554432 Bytes"}));
        // The drivers of the board's tasks read 0 until a scan opens them:
        // no driver lines.
        std::vector<std::string> expected = kVersions;
        expected.insert(expected.end(), kDeskewModule.begin(), kDeskewModule.end());
        EXPECT_EQ(without_paths(items(d, a::kModules)), expected);
        EXPECT_EQ(ui::text(control(d, a::kProduct)), "Capture Suite");
        EXPECT_EQ(ui::text(control(d, a::kVersion)), "2.0");
        EXPECT_EQ(ui::selection(control(d, a::kModules)), -1);
        // The callback has to close the dialog itself. OK makes the result ZERR_OK; the next test
        // cancels and gets -52.
        ui::click(control(d, IDOK));
      },
      {.version = "2.0", .product = "Capture Suite", .picture = "about"});
  EXPECT_EQ(shown.result, ZERR_OK);
}

TEST_F(About, AModuleSourceListsOneEngineWithoutDriverVersions) {
  // The software source is active here, yet the deskew module is still in the chain, so the module
  // lines expected are the same as for the board.
  open_session(true);
  const Presentation shown = zdtest::present(session(), 2, [&](HWND d) {
    EXPECT_EQ(selected(d, a::kSources), "Soft");
    EXPECT_EQ(items(d, a::kEngines),
              (std::vector<std::string>{"Primary Accelerator: ZDTENGIN.ZPM", "   Type: QVSW", "   IRQ: n/a",
                                        "   I/O Address: n/a", "   Memory: n/a"}));
    std::vector<std::string> expected = kVersions;
    expected.insert(expected.end(), kDeskewModule.begin(), kDeskewModule.end());
    EXPECT_EQ(without_paths(items(d, a::kModules)), expected);
    // Two version lines, two module lines and the path line that without_paths drops; the count
    // shows that the path is listed as well.
    EXPECT_EQ(items(d, a::kModules).size(), 5u);
    ui::click(control(d, IDCANCEL));
  });
  EXPECT_EQ(shown.result, -52);
}

TEST_F(About, APrintHandleShowsOnlyItsDevice) {
  zwin::spool::PrinterConfig printer;
  printer.name = "Mono Page";
  printer.driver = "PAGEDRV";
  printer.port = "LPT1:";
  ASSERT_TRUE(zwin::spool::install_printer(printer));
  open_session(false);
  // The print handle's storage session loads its filters from the build.
  WritePrivateProfileStringA("Defaults", "FilterPath", zwin::module_directory_native().c_str(), "Zivra200.ini");
  HANDLE print = 0;
  ASSERT_EQ(ZVPrintOpen(&print), ZERR_OK);
  ASSERT_EQ(ZVSetSetting(print, ZVP_szDevice, reinterpret_cast<DWORD_PTR>("Mono Page"), 80), ZERR_OK);
  // The session opened above has sources, engines and a module of its own. The dialog is given the
  // print handle instead, so empty engine and module lists show that nothing of that session leaks
  // in.
  const Presentation shown = zdtest::present(print, 2, [&](HWND d) {
    EXPECT_EQ(items(d, a::kSources), (std::vector<std::string>{"Mono Page"}));
    EXPECT_EQ(selected(d, a::kSources), "Mono Page");
    // With the device as its single entry the list offers no choice, so it is disabled.
    EXPECT_FALSE(enabled(d, a::kSources));
    EXPECT_TRUE(items(d, a::kEngines).empty());
    EXPECT_TRUE(items(d, a::kModules).empty());
    ui::click(control(d, IDOK));
  });
  EXPECT_EQ(shown.result, ZERR_OK);
  EXPECT_EQ(ZVPrintClose(print), ZERR_OK);
}

TEST_F(About, WithoutTheConfigurationFileTheSourcesShowWhy) {
  open_session(false);
  // Removed only after the session has opened, so the session itself is good and just the dialog's
  // own look at the sources fails.
  fs::remove(root_path("C:\\WINDOWS\\ACB.CFG"));
  zdtest::present(session(), 2, [&](HWND d) {
    const std::vector<std::string> sources = items(d, a::kSources);
    // Stops the callback here if the list is empty, since sources[0] is read below.
    ASSERT_EQ(sources.size(), 1u);
    char text[256] = "";
    ZCLGetZERRStatusText(-61, text, sizeof text, nullptr);
    // The list shows no more than the first 35 characters of the status text for -61; a shorter
    // text would be compared whole.
    EXPECT_EQ(sources[0], std::string(text).substr(0, 35));
    EXPECT_FALSE(enabled(d, a::kSources));
    EXPECT_TRUE(items(d, a::kEngines).empty());
    EXPECT_TRUE(items(d, a::kModules).empty());
    ui::click(control(d, IDOK));
  });
}

// Goes from "Soft" to "Desk" and back within one dialog. Checking the engine lines after each
// choice shows that the old lines are replaced, not added to: positions 0 and 1 would otherwise
// still hold the previous source's engine.
TEST_F(About, ChoosingASourceRebuildsTheLists) {
  open_session(true);
  zdtest::present(session(), 2, [&](HWND d) {
    ui::select(control(d, a::kSources), "Desk");
    EXPECT_EQ(items(d, a::kEngines)[0], "Primary Accelerator: engine1");
    EXPECT_EQ(items(d, a::kEngines)[1], "   Type: TX3100");
    ui::select(control(d, a::kSources), "Soft");
    EXPECT_EQ(items(d, a::kEngines)[1], "   Type: QVSW");
    ui::click(control(d, IDOK));
  });
}

TEST_F(About, TheHiddenSaveWritesLinesEndedByACarriageReturn) {
  open_session(true);
  std::string proposed;
  std::string folder;
  // Answers the file dialog in the user's place and keeps what it was asked, to be checked once
  // the dialog has closed. The answer names a file without a folder, and the test then finds it in
  // the Windows folder.
  ui::set_file_dialog_policy([&](const ui::FileDialogRequest& r) {
    proposed = r.file;
    folder = r.initial_dir;
    ui::FileDialogAnswer answer;
    answer.cancel = false;
    answer.files = {"ABOUT.TXT"};
    return answer;
  });
  // This text ends in a line feed, so the check below that the saved file has none also catches a
  // save that appends to it.
  write_file(root_path("C:\\WINDOWS\\ABOUT.TXT"), "an older, longer text that the save replaces\r\n");
  zdtest::present(session(), 2, [&](HWND d) {
    // The command is sent straight to the dialog, as a click on the hidden button would send it.
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(a::kSave, BN_CLICKED), 0);
    ui::click(control(d, IDOK));
  });
  // The policy holds references to this test's locals, so it is taken away before they go out of
  // scope.
  ui::set_file_dialog_policy(nullptr);
  EXPECT_EQ(proposed, "*.txt");
  EXPECT_TRUE(zv::equal_ignore_case(folder, "C:\\WINDOWS")) << folder;
  const std::string saved = read_file(root_path("C:\\WINDOWS\\ABOUT.TXT"));
  EXPECT_EQ(saved.find('\n'), std::string::npos);
  // The file starts with the chosen source, then its engine lines, each ended by a carriage
  // return. The versions and module lines follow, as the next check shows.
  const std::string head =
      "Soft\rPrimary Accelerator: ZDTENGIN.ZPM\r   Type: QVSW\r   IRQ: n/a\r   I/O Address: n/a\r   Memory: n/a\r";
  EXPECT_EQ(saved.substr(0, head.size()), head);
  EXPECT_NE(saved.find("\rZVDLG.DLL - Ver. 3.30\rScan API - Ver. 3.30\rDeskew Zivra Process Module DLL\r"),
            std::string::npos);
  // Twelve characters are three spaces, the eight of V1.00.00 and the carriage return, so the
  // module's version is the last line and is ended like the others.
  EXPECT_EQ(saved.substr(saved.size() - 12), "   V1.00.00\r");
}

TEST_F(About, ACancelledSaveWritesNothingAndAHandleIsNeeded) {
  open_session(false);
  ui::set_file_dialog_policy(nullptr);  // cancels
  zdtest::present(session(), 2, [&](HWND d) {
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(a::kSave, BN_CLICKED), 0);
    ui::click(control(d, IDOK));
  });
  EXPECT_FALSE(fs::exists(root_path("C:\\WINDOWS\\ABOUT.TXT")));
  // A zero handle is refused with a status, so no callback is needed to close a dialog.
  EXPECT_EQ(zdtest::present(0, 2).result, ZERR_BAD_HANDLE);
}

}  // namespace
}  // namespace zvdlgtest
