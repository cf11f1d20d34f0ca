// The first page, the scanner's detection, the upload page and every way
// out, against a module whose answers the test scripts.

#include <gtest/gtest.h>

#include "uploader_fixture.h"

namespace uploadertest {
namespace {

// Entries have the form "caption|text". The list outlives every fixture, so a test that reads it
// must clear it first.
std::vector<std::string> g_boxes;
int record_box(const char* text, const char* caption, UINT, void*) {
  g_boxes.push_back(std::string(caption) + "|" + text);
  return IDOK;
}

class UploadTest : public WizardTest {
 public:
  // Writes the smallest useful settings file, one setting and the closing section. The root path
  // c/DATA is what the program sees as C:\DATA.
  void SetUp() override {
    WizardTest::SetUp();
    write_root_file("c/DATA/mine.ini", "[SPP_INI_MISC]\r\nSPP_INI_MISC_ADAPTERCODE=4\r\n[SPP_INI_INVALID]\r\n");
  }
  // The file option with a path typed into the box, then "Next >".
  void pick(const std::string& path) {
    // The option has to be clicked before typing: the box is disabled until then, and "Next >"
    // reads this radio button to decide between the file and the wizard.
    automation::click(automation::find_by_text(intro(), "Select an file from disk."));
    automation::type(control(intro(), uploader::kFileBox), path);
    click(intro(), "Next >");
  }
  // Splits the status box at each CR LF. The rest after the last CR LF always counts as a line, so
  // "a\r\nb" gives two lines and an empty box gives one empty line.
  std::vector<std::string> status_lines() {
    std::vector<std::string> lines;
    std::string text = status_text();
    size_t at = 0;
    for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
      lines.push_back(text.substr(at, end - at));
    }
    lines.push_back(text.substr(at));
    return lines;
  }
};

TEST_F(UploadTest, TheModuleIsMadeFromTheZpmPath) {
  start();
  EXPECT_EQ(created_path_, "C:\\ZPM\\FlashLoad.zpm");
  EXPECT_TRUE(automation::visible(intro()));
  EXPECT_FALSE(program().ended());
}

TEST_F(UploadTest, AModuleThatCannotBeMadeEndsTheProgramAfterItsMessage) {
  // The list is cleared and the recorder installed before the Program exists, because the message
  // box is shown while its constructor runs.
  g_boxes.clear();
  zwin_test_message_box_policy(record_box, nullptr);
  // The program is built here rather than by start(), as its module factory has to fail. The
  // factory returns an error and leaves the module pointer unset.
  Program program([](const std::string&, std::unique_ptr<uploader::ModuleLink>*) { return ZERR{-31740}; });
  zwin_test_message_box_policy(nullptr, nullptr);
  EXPECT_EQ(program.exit_path(), uploader::ExitPath::kNoModule);
  EXPECT_EQ(g_boxes, (std::vector<std::string>{"Unable to update firmware|Unable to load FlashLoad.zpm"}));
}

TEST_F(UploadTest, TheFileOptionEnablesTheBoxAndBrowse) {
  start();
  HWND box = control(intro(), uploader::kFileBox);
  HWND browse = automation::find_by_text(intro(), "Browse...");
  // The page opens with the wizard option checked, so both file controls begin disabled.
  EXPECT_FALSE(automation::enabled(box));
  EXPECT_FALSE(automation::enabled(browse));
  automation::click(automation::find_by_text(intro(), "Select an file from disk."));
  EXPECT_TRUE(automation::enabled(box));
  EXPECT_TRUE(automation::enabled(browse));
  automation::FileDialogRequest asked;
  // The policy holds a reference to the local `asked`, so it has to be replaced before this test
  // returns.
  automation::set_file_dialog_policy([&](const automation::FileDialogRequest& request) {
    asked = request;
    automation::FileDialogAnswer answer;
    answer.cancel = false;
    answer.files = {"C:\\DATA\\mine.ini"};
    return answer;
  });
  automation::click(browse);
  EXPECT_EQ(automation::text(box), "C:\\DATA\\mine.ini");
  // The filter index counts from 1, so 2 is the .ini entry, which is filters[1] in the vector
  // below.
  EXPECT_EQ(asked.filter_index, 2u);
  EXPECT_TRUE(asked.flags & OFN_HIDEREADONLY);
  ASSERT_EQ(asked.filters.size(), 2u);
  EXPECT_EQ(asked.filters[1], (std::pair<std::string, std::string>{"Initialization Files (*.ini)", "*.ini"}));
  // Without a policy the dialog answers as cancelled. Browse then returns before it touches the
  // box, so the path from the first dialog stays.
  automation::set_file_dialog_policy(nullptr);
  automation::click(browse);
  EXPECT_EQ(automation::text(box), "C:\\DATA\\mine.ini") << "a cancelled dialog changes nothing";
  automation::click(automation::find_by_text(intro(), "Use the wizard to configure your scanner"));
  EXPECT_FALSE(automation::enabled(box));
}

TEST_F(UploadTest, AMissingFileShowsOnlyThatAndLeavesCancel) {
  start();
  pick("C:\\DATA\\missing.ini");
  EXPECT_TRUE(automation::visible(loader()));
  EXPECT_EQ(status_text(), "File does not exist.");
  // Finish keeps the disabled state the page was created with, and no command 51 goes out, so
  // Cancel is the button left to end the run.
  EXPECT_FALSE(automation::enabled(program().loader().finish_button()));
  EXPECT_TRUE(automation::enabled(program().loader().cancel_button()));
  EXPECT_FALSE(module().called("cmd 51"));
  click(loader(), "Cancel");
  EXPECT_EQ(program().exit_path(), uploader::ExitPath::kCancelled);
}

TEST_F(UploadTest, APickedFileIsDetectedTranslatedAndSent) {
  start();
  pick("C:\\DATA\\mine.ini");
  // The complete list is compared, so an extra, missing or reordered call fails. Index 0 is set
  // and the scanner opened (51), name and model are read (1029, 1034), file type and name are set
  // (1028, 1027), then the block total is read (1032), the file sent (command 1) and the blocks
  // sent are read (1033).
  EXPECT_EQ(module().calls, (std::vector<std::string>{"set 1025 0", "cmd 51", "get 1029", "get 1034", "set 1028 2",
                                                      "set 1027 C:\\DATA\\fuj409xini.bin", "get 1032", "cmd 1",
                                                      "get 1033"}));
  // The translated file takes its fixed name fuj409xini.bin in the folder of the picked file, not
  // the picked file's own name.
  EXPECT_EQ(status_lines(), (std::vector<std::string>{"Fujitsu", "M4099D", "Uploading...", "C:\\DATA\\fuj409xini.bin",
                                                      "File transfer successful."}));
  EXPECT_EQ(caption(loader()), "Uploading file..... - Complete.");
  // At the end of an upload the two buttons swap: Cancel is disabled and Finish enabled.
  EXPECT_FALSE(automation::enabled(program().loader().cancel_button()));
  EXPECT_TRUE(automation::enabled(program().loader().finish_button()));
  picture(loader(), "loader_complete");
  click(loader(), "Finish");
  // Finish destroys the module as its last call, unlike Cancel, which leaves it undestroyed.
  EXPECT_EQ(module_->calls.back(), "destroy");
  EXPECT_EQ(program().exit_path(), uploader::ExitPath::kFinished);
}

TEST_F(UploadTest, AnOpeningAnsweredWithAKnownFailureIsTheWholeStatus) {
  start();
  pick("C:\\DATA\\missing.ini");  // the upload page, with a line in its box
  // Each of these failures replaces the whole box instead of adding to it: first "File does not
  // exist." goes, then the status of the round before.
  for (ZERR shown : {-292, -30457, -198}) {
    module().command_status[51] = shown;
    program().Autodetect();
    EXPECT_EQ(status_text(), "Status = " + std::to_string(shown));
  }
  // -13 is not one of the shown failures, so the box still holds -198 from the last round of the
  // loop.
  module().command_status[51] = -13;
  program().Autodetect();
  EXPECT_EQ(status_text(), "Status = -198") << "other failures show nothing";
  // Uploading after a failed detection falls back to index 1 and reads 1030, a read that the call
  // list of a plain successful upload does not have.
  program().LoadFirmware();
  EXPECT_TRUE(module().called("set 1025 1")) << "the upload tries scanner index 1";
  EXPECT_TRUE(module().called("get 1030"));
}

TEST_F(UploadTest, AFailedReadOfTheNameOrModelIsAStatusLine) {
  start();
  // The opening itself succeeds here; only the two reads after it fail. Each adds its own line
  // with its own code, and detection still counts as not found.
  module().get_status[1029] = -110;
  module().get_status[1034] = -7;
  pick("C:\\DATA\\mine.ini");
  const auto lines = status_lines();
  // Stops the test before the two index reads below if the box holds fewer lines.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Status = -110 SCANNER_NAME");
  EXPECT_EQ(lines[1], "Status = -7 SCANNER_MODEL");
  EXPECT_TRUE(module().called("set 1025 1")) << "not found: index 1 is tried";
}

TEST_F(UploadTest, SetStatusMsgNeverRepeatsALine) {
  start();
  pick("C:\\DATA\\missing.ini");
  // A message is compared with the last line only. The second "a" is dropped, but the "a" after
  // "b" is added again, so four messages make three lines.
  program().SetStatusMsg("a");
  program().SetStatusMsg("a");
  program().SetStatusMsg("b");
  program().SetStatusMsg("a");
  EXPECT_EQ(status_text(), "File does not exist.\r\na\r\nb\r\na");
}

// Each failed step adds its line; the upload ends "File could not be sent.".
TEST_F(UploadTest, FailedStepsOfTheUpload) {
  // `script` changes the module's answers and `tail` is what the status box must end with. Earlier
  // lines, such as the scanner's name, are left unchecked.
  struct Case {
    const char* name;
    std::function<void(ScriptedModule&)> script;
    std::vector<std::string> tail;
  };
  // A refused file type or file name does not stop the steps at once: the path line still follows
  // its status line. A failed read of the block total is reported twice, the second time as
  // FILE_SEND with the same -134. With a total of 0 and 0 sent the upload counts as successful,
  // though command 1 is never given.
  const Case cases[] = {
      {"file type", [](ScriptedModule& m) { m.set_status[1028] = -26; },
       {"Uploading...", "Status = -26 SCANNER_FILETYPE", "C:\\DATA\\fuj409xini.bin", "File could not be sent."}},
      {"file name", [](ScriptedModule& m) { m.set_status[1027] = -134; },
       {"Uploading...", "Status = -134 SCANNER_FILENAME", "C:\\DATA\\fuj409xini.bin", "File could not be sent."}},
      {"blocks total", [](ScriptedModule& m) { m.get_status[1032] = -134; m.numbers[1032] = 0; },
       {"Uploading...", "Status = -134 SCANNER_FWBLOCKSTOTAL", "Status = -134 FILE_SEND", "File could not be sent."}},
      {"the send", [](ScriptedModule& m) { m.command_status[1] = -13; },
       {"Uploading...", "C:\\DATA\\fuj409xini.bin", "Status = -13 FILE_SEND", "File could not be sent."}},
      {"blocks sent", [](ScriptedModule& m) { m.get_status[1033] = -16; },
       {"Uploading...", "C:\\DATA\\fuj409xini.bin", "Status = -16 SCANNER_FWBLOCKSTOTAL", "File could not be sent."}},
      {"index 1 refused", [](ScriptedModule& m) { m.command_status[51] = -13; m.set_status[1025] = -26; },
       {"File could not be sent."}},
      {"nothing to send", [](ScriptedModule& m) { m.numbers[1032] = 0; m.numbers[1033] = 0; },
       {"Uploading...", "File transfer successful."}},
  };
  for (const Case& c : cases) {
    // The program of the case before is dropped first, so its state cannot leak into this one.
    program_.reset();
    start();
    // The script has to run between start() and pick(): the module gets no calls until "Next >",
    // and after that the answers would come too late.
    c.script(module());
    pick("C:\\DATA\\mine.ini");
    auto lines = status_lines();
    ASSERT_GE(lines.size(), c.tail.size()) << c.name;
    // Compares as many lines from the end as the tail has. The size check above keeps the iterator
    // from going before the first line.
    EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(c.tail.size()), lines.end()), c.tail) << c.name;
    EXPECT_TRUE(automation::enabled(program().loader().finish_button())) << c.name;
    if (std::string(c.name) == "nothing to send") {
      EXPECT_FALSE(module().called("cmd 1"));
    }
  }
}

TEST_F(UploadTest, FewerBlocksSentThanTotalIsATransmissionFailure) {
  start();
  // No call fails here. The failure comes only from comparing the counts, 0 blocks sent against a
  // total of 3.
  module().numbers[1032] = 3;
  module().numbers[1033] = 0;
  pick("C:\\DATA\\mine.ini");
  const auto lines = status_lines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
            (std::vector<std::string>{"File upload failed.", "Check connection, reboot computer, ",
                                      "    power cycle scanner and try again.", "Check or update firmware."}));
  EXPECT_EQ(caption(loader()), "CVN Update Wizard - Transmission Failed");
  // A failed transmission ends with commands 2 and 52, the same pair that Cancel sends.
  EXPECT_EQ(std::vector<std::string>(module().calls.end() - 2, module().calls.end()),
            (std::vector<std::string>{"cmd 2", "cmd 52"}));
  // The bar is put back to 0, so a failed transfer does not look partly done.
  EXPECT_EQ(automation::position(program().loader().progress()), 0);
  picture(loader(), "loader_failed");
}

// The status timer follows the send; the bar stays at 0 until a block went.
TEST_F(UploadTest, TheStatusTimerShowsTheBlocksSent) {
  start();
  module().numbers[1032] = 4;
  std::vector<int> positions;
  // The hook runs inside the send command, so the ticks arrive while the transfer is still under
  // way.
  module().on_command = [&](DWORD command) {
    if (command != 1) return;
    // The bar runs one block behind the count: 0 and 1 sent both show 0, and 3 sent shows 2.
    for (DWORD sent : {0u, 1u, 3u}) {
      module().numbers[1033] = sent;
      tick();
      positions.push_back(automation::position(program().loader().progress()));
    }
    // The count has to reach the total of 4 before the send returns, or the upload would end as a
    // transmission failure.
    module().numbers[1033] = 4;
  };
  pick("C:\\DATA\\mine.ini");
  EXPECT_EQ(positions, (std::vector<int>{0, 0, 2}));
  EXPECT_EQ(automation::position(program().loader().progress()), 5) << "the maximum, blocks total + 1";
  EXPECT_EQ(caption(loader()), "Uploading file..... - Complete.");
}

// What the wizard cannot make is never sent, nor the old file it leaves.
TEST_F(UploadTest, FilesThatCannotBeMadeStopTheUploadBeforeAnythingIsSent) {
  std::string long_block = "[SPP_INI_IOL]\r\n";
  // The file is whole, with known settings and the closing section, so it passes the check on
  // picked files. It is the translation of its 4100 repeated lines that fails.
  for (int i = 0; i < 4100; ++i) long_block += "SPP_INI_IOL_OUTPUT_CHANNELS=1\r\n";
  write_root_file("c/DATA/long.ini", long_block + "[SPP_INI_INVALID]\r\n");
  // A leftover result from an earlier run, under the very name the translation would write. It
  // must be neither sent nor changed.
  write_root_file("c/DATA/fuj409xini.bin", "an old binary file");
  start();
  pick("C:\\DATA\\long.ini");
  EXPECT_EQ(status_text(), "Status = -26 BINARY_FILE\r\nFile could not be sent.");
  EXPECT_FALSE(module().called("cmd 1"));
  EXPECT_EQ(read_root_file("c/DATA/fuj409xini.bin"), "an old binary file");
  EXPECT_TRUE(automation::enabled(program().loader().finish_button()));
  EXPECT_FALSE(automation::enabled(program().loader().cancel_button()));

  program_.reset();
  start();
  click(intro(), "Next >");
  // The folder is removed only once the settings pages are open, so that the write on Finish is
  // the step that fails.
  fs::remove_all(root_path("c/ZPM"));  // the wizard's settings file cannot be written
  click(page(0), "Next >");
  // Finish on the second page skips the advanced pages.
  click(page(1), "Finish");
  EXPECT_TRUE(automation::visible(loader()));
  EXPECT_EQ(status_text(), "Status = -13 SETTINGS_FILE\r\nFile could not be sent.");
  EXPECT_FALSE(module().called("cmd 1"));
}

// A picked file that is no whole settings file is refused with its name
// and the reason before the scanner is even asked for.
TEST_F(UploadTest, PickedFilesThatAreNoWholeSettingsFileAreRefusedBeforeAnythingIsSent) {
  // These reasons begin with the closing quote of the file name; the check below puts the opening
  // quote and the path in front.
  const std::string no_setting = "\" is not sent: it holds no setting the scanner knows.";
  const std::string cut = "\" is not sent: its last line has no line end, so the file may be cut short.";
  const std::string unclosed =
      "\" is not sent: it does not end with the section [SPP_INI_INVALID], so it may be cut short.";
  // Line numbers count from 1.
  const auto stray = [](int line) {
    return "\" is not sent: its line " + std::to_string(line) +
           " is no KEY=value line, and would hide the settings after it.";
  };
  const std::string head = "[SPP_INI_GSL]\r\nSPP_INI_GSL_CONTRAST_FRONT=200\r\n";
  const std::string tail = "SPP_INI_GSL_BRIGHTNESS_FRONT=128\r\n\r\n[SPP_INI_INVALID]\r\n";
  struct Case {
    const char* name;
    // A std::string, because some cases hold NUL bytes that a plain C string would end at. Those
    // are appended as characters or given with an explicit length.
    std::string bytes;
    std::string reason;
  } cases[] = {
      {"a stray word", head + "oops\r\n" + tail, stray(3)},
      {"a # comment", head + "# brighter pages\r\n" + tail, stray(3)},
      {"a REM line", head + "REM for the night shift\r\n" + tail, stray(3)},
      {"a NUL byte alone", head + std::string(1, '\0') + "\r\n" + tail, stray(3)},
      {"a NUL byte in a setting", head + "SPP_INI_GSL_GAMMA_FRONT=1" + std::string(1, '\0') + "\r\n" + tail, stray(3)},
      // Blank and comment lines count: the number is the line's in the file.
      {"a stray line after blank and ; lines", head + "\r\n; why\r\noops\r\n" + tail, stray(5)},
      {"cut at a line end", head, unclosed},
      {"no closing section", head + "SPP_INI_GSL_BRIGHTNESS_FRONT=128\r\n\r\n", unclosed},
      {"the closing section before the last", "[SPP_INI_INVALID]\r\n" + head, unclosed},
      {"garbage before one known line", "\177ELF\x02\x01\r\n" + head, unclosed},
      {"garbage around one known line", "\177ELF\x02\x01\r\n" + head + "\xFF\xFE\r\n", stray(4)},
      {"empty", "", no_setting},
      {"picture", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x01", 20), no_setting},
      {"letter", "Dear operator,\r\nthe scanner = fine.\r\n", no_setting},
      {"unknown keys", "[SPP_INI_GSL]\r\nSPP_INI_GSL_NOTHING=1\r\nspp_ini_gsl_contrast_front=2\r\n", no_setting},
      {"closing section alone", "[SPP_INI_INVALID]\r\n", no_setting},
      {"values that do not encode", "[SPP_INI_GSL]\r\nSPP_INI_GSL_CONTRAST_FRONT=high\r\n", no_setting},
      {"key cut", "[SPP_INI_GSL]\r\nSPP_INI_GSL_CONTR", no_setting},
      {"value cut", "[SPP_INI_GSL]\r\nSPP_INI_GSL_BRIGHTNESS_FRONT=128\r\nSPP_INI_GSL_CONTRAST_FRONT=2", cut},
      {"closing header cut", "[SPP_INI_GSL]\r\nSPP_INI_GSL_CONTRAST_FRONT=200\r\n\r\n[SPP_INI_INV", cut},
  };
  for (const Case& c : cases) {
    write_root_file("c/DATA/bad.ini", c.bytes);
    start();
    pick("C:\\DATA\\bad.ini");
    EXPECT_EQ(status_lines(), (std::vector<std::string>{"\"C:\\DATA\\bad.ini" + c.reason, "File could not be sent."}))
        << c.name;
    // Not even the scanner index has been set, so the refusal comes before detection.
    EXPECT_TRUE(module().calls.empty()) << c.name;
    EXPECT_TRUE(automation::enabled(program().loader().finish_button())) << c.name;
    EXPECT_FALSE(automation::enabled(program().loader().cancel_button())) << c.name;
  }
  // Lines may end in LF or a lone CR as well; ';' comments and keys without
  // a value hide nothing.
  for (const std::string& good : {std::string("[SPP_INI_GSL]\nSPP_INI_GSL_CONTRAST_FRONT=200\n[SPP_INI_INVALID]\n"),
                                  std::string("[SPP_INI_GSL]\rSPP_INI_GSL_CONTRAST_FRONT=200\r[SPP_INI_INVALID]\r"),
                                  head + "; brighter pages\r\nSPP_INI_GSL_MAX_CORNER=\r\n" + tail}) {
    write_root_file("c/DATA/good.ini", good);
    start();
    pick("C:\\DATA\\good.ini");
    // Command 1 shows that the file got through every check. On a failure the status text is
    // printed, as it would hold the reason for the refusal.
    EXPECT_TRUE(module().called("cmd 1")) << status_text();
  }
}

// "Cancel" and a page closed through its title bar: commands 2 and 52, the
// end, the module not destroyed.
TEST_F(UploadTest, CancelAndCloseRunExitPathOne) {
  struct Case {
    const char* name;
    // Takes the fixture as an argument, since the lambdas capture nothing. They send SC_CLOSE as a
    // title bar does; the default window procedure turns it into WM_CLOSE, which reaches OnClose.
    std::function<void(UploadTest&)> act;
  };
  const Case cases[] = {
      {"Cancel on the first page", [](UploadTest& t) { t.click(t.intro(), "Cancel"); }},
      {"Cancel on a settings page", [](UploadTest& t) { t.click(t.intro(), "Next >"); t.click(t.page(0), "Cancel"); }},
      {"a settings page's close box",
       [](UploadTest& t) { t.click(t.intro(), "Next >"); SendMessageA(t.page(0), WM_SYSCOMMAND, SC_CLOSE, 0); }},
      {"the first page's close box", [](UploadTest& t) { SendMessageA(t.intro(), WM_SYSCOMMAND, SC_CLOSE, 0); }},
  };
  for (const Case& c : cases) {
    program_.reset();
    start();
    c.act(*this);
    EXPECT_EQ(program().exit_path(), uploader::ExitPath::kCancelled) << c.name;
    // The exact list also shows that "destroy" is not among the calls.
    EXPECT_EQ(module().calls, (std::vector<std::string>{"cmd 2", "cmd 52"})) << c.name;
    EXPECT_FALSE(automation::visible(intro())) << c.name;
    EXPECT_FALSE(automation::visible(page(0))) << c.name;
  }
}

// The wizard's Finish writes, translates, detects and uploads.
TEST_F(UploadTest, FinishOnTheSettingsPagesUploadsTheWizardsFile) {
  start();
  click(intro(), "Next >");
  retype(row(0, "SPP_INI_GSL_BRIGHTNESS_FRONT").edit, "200");
  tick();
  click(page(0), "Next >");
  // "Advanced" leads on to pages 2 to 5, and Finish is then pressed on the last of them.
  click(page(1), "Advanced");
  for (size_t p = 2; p < 5; ++p) click(page(p), "Next >");
  click(page(5), "Finish");
  EXPECT_FALSE(automation::visible(page(5)));
  EXPECT_TRUE(automation::visible(loader()));
  // The wizard's own file is translated in C:\ZPM, while a picked file is translated in its own
  // folder.
  EXPECT_TRUE(module().called("set 1027 C:\\ZPM\\fuj409xini.bin"));
  // The CR LF in the search text makes the value match whole, so 2000 would not pass for 200.
  EXPECT_NE(read_root_file("c/ZPM/fuj_409x.ini").find("SPP_INI_GSL_BRIGHTNESS_FRONT=200\r\n"), std::string::npos);
  EXPECT_EQ(read_root_file("c/ZPM/fuj409xini.bin").size(), 524u);
  EXPECT_EQ(caption(loader()), "Uploading file..... - Complete.");
}

}  // namespace
}  // namespace uploadertest
