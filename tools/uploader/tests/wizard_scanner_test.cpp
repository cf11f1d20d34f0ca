// The wizard against the real firmware load module, bound through ZPM310 by
// name, over the pass-through and the simulated board's scanner, whose
// settings store shows what reached it.

#include <gtest/gtest.h>

#include "flashload_fixture.h"
#include "uploader_fixture.h"

namespace uploadertest {
namespace {

using loadertest::host_path;
using loadertest::read_host_file;
using loadertest::write_host_file;

class ScannerUploadTest : public flashtest::FlashLoadTest, public WizardDriver {
 public:
  void SetUp() override {
    FlashLoadTest::SetUp();
    write_host_file("WINDOWS/Zivra200.ini", "[Defaults]\r\nDirectory=C:\\ACB\\BIN\r\nZPMPath=C:\\ZPM\r\n");
    fs::create_directories(root_path("c/ZPM"));
    fs::create_symlink(fs::path(ztest::output_dir()) / "FlashLoad.zpm", root_path("c/ZPM/FlashLoad.zpm"));
    automation::set_unattended(automation::Unattended::kCancel);
    drain();
    hold_clock();
    scanner();
  }
  void TearDown() override {
    if (program_ && !program_->ended()) program_->Finish();
    program_.reset();
    drain();
    zwin_test_clock_release();
    FlashLoadTest::TearDown();
  }

  void start() {
    program_ = std::make_unique<Program>();
    ASSERT_FALSE(program_->ended()) << "FlashLoad.zpm was created";
  }
  // The wizard's pages with the front brightness typed as 200, to "Finish".
  void finish_with_brightness_200() {
    start();
    click(program_->intro().window(), "Next >");
    HWND page1 = program_->page(0).window();
    retype(program_->page(0).Row("SPP_INI_GSL_BRIGHTNESS_FRONT")->edit, "200");
    click(page1, "Next >");
    click(program_->page(1).window(), "Finish");
  }
  std::string status_text() { return program_->loader().StatusText(); }
  std::string caption_now() { return caption(program_->loader().window()); }
  // A new run that sends C:\DATA\picked.ini, holding `bytes`, picked on the
  // first page; the last run is left through its "Finish".
  void send_picked(const std::string& bytes) {
    if (program_ && !program_->ended()) click(program_->loader().window(), "Finish");
    write_host_file("DATA/picked.ini", bytes);
    program_.reset();
    drain();
    start();
    automation::click(automation::find_by_text(program_->intro().window(), "Select an file from disk."));
    automation::type(control(program_->intro().window(), uploader::kFileBox), "C:\\DATA\\picked.ini");
    click(program_->intro().window(), "Next >");
  }

  std::unique_ptr<Program> program_;
};

TEST_F(ScannerUploadTest, FinishPutsTheTypedValuesIntoTheScanner) {
  finish_with_brightness_200();
  EXPECT_EQ(caption_now(), "Uploading file..... - Complete.");
  EXPECT_NE(status_text().find("File transfer successful."), std::string::npos) << status_text();
  EXPECT_EQ(status_text().rfind("Fujitsu\r\nM4099D\r\nUploading...", 0), 0u) << status_text();
  const auto records = firmware().settings();
  ASSERT_EQ(records.size(), 72u);
  EXPECT_NE(std::find(records.begin(), records.end(), firmware::SettingsRecord{1, 70, 2, 0xC8}), records.end())
      << "the typed brightness, 00 C8";
  picture(program_->loader().window(), "loader_on_scanner");
  click(program_->loader().window(), "Finish");
  EXPECT_EQ(program_->exit_path(), uploader::ExitPath::kFinished);
}

TEST_F(ScannerUploadTest, AScannerThatRejectsABlock) {
  firmware().reject_once(2);
  finish_with_brightness_200();
  EXPECT_NE(status_text().find("Status = -13 FILE_SEND\r\nFile could not be sent."), std::string::npos)
      << status_text();
  EXPECT_TRUE(firmware().settings().empty()) << "the store keeps what it had";
}

TEST_F(ScannerUploadTest, AScannerThatTakesNothing) {
  firmware().decline_next_head();
  finish_with_brightness_200();
  EXPECT_NE(status_text().find("\r\nFile upload failed.\r\nCheck connection, reboot computer, \r\n"
                               "    power cycle scanner and try again.\r\nCheck or update firmware."),
            std::string::npos)
      << status_text();
  EXPECT_EQ(caption_now(), "CVN Update Wizard - Transmission Failed");
  EXPECT_EQ(read_host_file("ACB/BIN/TrnAspi.scr").substr(read_host_file("ACB/BIN/TrnAspi.scr").size() - 16),
            "DIAG ENGINE1 C\r\n")
      << "commands 2 and 52 closed the pass-through";
}

// Bytes of a program, one settings line among them.
constexpr char kGarbage[] = "\177ELF\x02\x01\r\n\0\0[SPP_INI_GSL]\r\nSPP_INI_GSL_CONTRAST_FRONT=100\r\n\xFF\xFE\r\n";

// The wizard's file with every page at its defaults, cut to its first
// `lines` lines, or with `line` put in after its first `lines` lines.
std::string default_file_lines(size_t lines, const std::string& line = "", bool cut = true) {
  const std::string whole = read_fixture("default_fuj_409x.ini");
  size_t at = 0;
  for (size_t i = 0; i < lines; ++i) at = whole.find("\r\n", at) + 2;
  return cut ? whole.substr(0, at) : whole.substr(0, at) + line + "\r\n" + whole.substr(at);
}

// Picked files that are no whole settings file, after the wizard's own file
// went in: the scanner keeps the 72 settings it had, the brightness of 200
// among them, and the wizard says why it sent nothing (naming the line that
// would hide the settings after it).
TEST_F(ScannerUploadTest, APickedFileThatIsNoWholeSettingsFileLeavesTheScannersSettings) {
  finish_with_brightness_200();
  const auto before = firmware().settings();
  ASSERT_EQ(before.size(), 72u);
  const struct {
    const char* name;
    std::string bytes;
    const char* why;
  } cases[] = {
      {"empty", "", ""},
      {"picture", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), ""},
      {"other text", "[Mail]\r\nTo=someone\r\n", ""},
      {"contrast of 200 cut after its 2", "[SPP_INI_GSL]\r\nSPP_INI_GSL_CONTRAST_FRONT=2", ""},
      {"a stray word", default_file_lines(10, "oops", false), "line 11 "},
      {"a # comment", default_file_lines(10, "# brighter pages", false), "line 11 "},
      {"a REM line", default_file_lines(40, "REM for the night shift", false), "line 41 "},
      {"a NUL byte", default_file_lines(2, std::string(1, '\0'), false), "line 3 "},
      {"cut at a line end", default_file_lines(5), "cut short"},
      {"no closing section", default_file_lines(74), "cut short"},
      {"garbage with one known line", std::string(kGarbage, sizeof kGarbage - 1), ""},
  };
  for (const auto& c : cases) {
    send_picked(c.bytes);
    EXPECT_EQ(status_text().rfind("\"C:\\DATA\\picked.ini\" is not sent: ", 0), 0u) << c.name << ": " << status_text();
    EXPECT_NE(status_text().find(c.why), std::string::npos) << c.name << ": " << status_text();
    EXPECT_EQ(status_text().find("File transfer successful."), std::string::npos) << c.name;
    EXPECT_TRUE(firmware().settings() == before) << c.name << ": " << firmware().settings().size() << " records";
  }
}

// A ';' comment line and a key with nothing after its "=" hide nothing: the
// file goes whole, every setting of it into the scanner.
TEST_F(ScannerUploadTest, APickedFileWithCommentsAndEmptyValuesGoesWhole) {
  finish_with_brightness_200();
  std::string file = default_file_lines(10, "; brightness as shipped", false);
  ASSERT_NE(file.find("\r\nSPP_INI_GSL_MAX_CORNER=\r\n"), std::string::npos);
  send_picked(file);
  EXPECT_NE(status_text().find("File transfer successful."), std::string::npos) << status_text();
  const auto records = firmware().settings();
  EXPECT_EQ(records.size(), 72u);
  EXPECT_NE(std::find(records.begin(), records.end(), firmware::SettingsRecord{1, 70, 2, 0x80}), records.end())
      << "the file's brightness, 128, in place of 200";
}

// The real module, watched: a hook runs before each command is passed on.
class WatchedModule : public uploader::ModuleLink {
 public:
  WatchedModule(std::unique_ptr<uploader::ModuleLink> real, std::function<void(DWORD)> before)
      : real_(std::move(real)), before_(std::move(before)) {}
  ZERR Call(DWORD message, DWORD id, DWORD_PTR value, DWORD size) override {
    if (message == uploader::kRunCommand) before_(id);
    return real_->Call(message, id, value, size);
  }
  ZERR Destroy() override { return real_->Destroy(); }

 private:
  std::unique_ptr<uploader::ModuleLink> real_;
  std::function<void(DWORD)> before_;
};

// A person's click on "Cancel" while the blocks go: the button's press and
// release wait in the queue when the send starts and reach the button
// through the message pump the module runs between blocks.
TEST_F(ScannerUploadTest, CancelDuringTheTransferEndsWithThePassThroughClosed) {
  program_ = std::make_unique<Program>([this](const std::string& path, std::unique_ptr<uploader::ModuleLink>* m) -> ZERR {
    std::unique_ptr<uploader::ModuleLink> real;
    if (ZERR status = uploader::ZpmModule::Create(path, &real)) return status;
    *m = std::make_unique<WatchedModule>(std::move(real), [this](DWORD command) {
      if (command != uploader::kSendFile) return;
      HWND cancel = program_->loader().cancel_button();
      PostMessageA(cancel, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
      PostMessageA(cancel, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    });
    return ZERR_OK;
  });
  ASSERT_FALSE(program_->ended());
  click(program_->intro().window(), "Next >");
  click(program_->page(0).window(), "Next >");
  fs::remove(host_path("ACB/BIN/TrnAspi.scr"));
  click(program_->page(1).window(), "Finish");
  EXPECT_EQ(program_->exit_path(), uploader::ExitPath::kCancelled);
  EXPECT_EQ(firmware().blocks_taken(), 2u) << "the send stopped after the block in flight";
  const std::string script = read_host_file("ACB/BIN/TrnAspi.scr");
  ASSERT_GE(script.size(), 16u);
  EXPECT_EQ(script.substr(script.size() - 16), "DIAG ENGINE1 C\r\n") << "the pass-through was closed";
  EXPECT_TRUE(firmware().settings().empty()) << "a transfer cut short changes no setting";
}

}  // namespace
}  // namespace uploadertest
