// The common dialogs answered by policies, and help calls.

#include <gtest/gtest.h>

#include <cstring>

#include "test_files.h"
#include "ui_test_support.h"
#include "win/testing.h"
#include "win/ui/automation.h"

using namespace uitest;
namespace automation = zwin::automation;

namespace {

// Supplies the files that the existence and overwrite checks look for, and clears the policies.
// These outlive a single test, and the lambdas set below often capture locals by reference, so one
// left in place could be called after its test has ended.
class FileDialogs : public testing::Test {
 protected:
  void SetUp() override {
    ztest::write_file("C:\\WINDOWS\\one.ini", "[a]\n");
    ztest::write_file("C:\\WINDOWS\\two.ini", "[b]\n");
    ztest::write_file("C:\\DATA\\page.tif", "II*");
    zwin_test_message_box_policy(nullptr, nullptr);
  }
  void TearDown() override {
    automation::set_file_dialog_policy(nullptr);
    zwin_test_message_box_policy(nullptr, nullptr);
  }
  // The structure only borrows the buffer and the filter, so both must outlive the dialog call.
  // Filter indexes count from 1.
  OPENFILENAMEA ofn(char* buffer, DWORD size, DWORD flags, const char* filter = nullptr) {
    OPENFILENAMEA o{};
    o.lStructSize = sizeof o;
    o.lpstrFile = buffer;
    o.nMaxFile = size;
    o.Flags = flags;
    o.lpstrFilter = filter;
    o.nFilterIndex = 1;
    return o;
  }
};

// Follows one call in both directions: the policy records the request, and its answer must come
// back in the caller's structure and buffers.
TEST_F(FileDialogs, RequestCarriesWhatTheCallerAsked) {
  automation::FileDialogRequest seen;
  automation::set_file_dialog_policy([&](const automation::FileDialogRequest& r) {
    seen = r;
    automation::FileDialogAnswer a;
    // An answer left at its defaults is a cancel, so a policy that accepts has to say so.
    a.cancel = false;
    a.files = {"one.ini"};
    a.filter_index = 2;
    return a;
  });
  // The buffer serves twice: the pattern goes in as the proposed name, and the chosen path
  // overwrites it.
  char file[MAX_PATH] = "*.ini";
  char title[32] = {};
  // Pairs of label and pattern, separated by NULs. The literal's own final NUL follows the written
  // one and forms the empty string that ends the list.
  static const char kFilter[] = "Settings (*.ini)\0*.ini\0All files\0*.*\0";
  OPENFILENAMEA o = ofn(file, sizeof file, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_SHOWHELP,
                        kFilter);
  o.lpstrInitialDir = "C:\\WINDOWS";
  o.lpstrDefExt = "ini";
  o.lpstrFileTitle = title;
  o.nMaxFileTitle = sizeof title;
  ASSERT_TRUE(GetOpenFileNameA(&o));
  EXPECT_FALSE(seen.save);
  EXPECT_EQ(seen.file, "*.ini");
  EXPECT_EQ(seen.initial_dir, "C:\\WINDOWS");
  // The four flags arrive unchanged: 0x1000 + 0x800 + 0x10 + 0x4 = 0x1814.
  EXPECT_EQ(seen.flags, 0x1814u);
  ASSERT_EQ(seen.filters.size(), 2u);
  EXPECT_EQ(seen.filters[1], (std::pair<std::string, std::string>{"All files", "*.*"}));
  // The answer names no folder, so the expected path lies in the initial directory. "C:\WINDOWS\"
  // has 11 characters, which puts the name at offset 11 and the extension at 15.
  EXPECT_STREQ(file, "C:\\WINDOWS\\one.ini");
  EXPECT_STREQ(file + o.nFileOffset, "one.ini");
  EXPECT_STREQ(file + o.nFileExtension, "ini");
  EXPECT_STREQ(title, "one.ini");
  EXPECT_EQ(o.nFilterIndex, 2u);
  EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(FileDialogs, AnswersBecomeResultsAndErrors) {
  struct Case {
    const char* what;
    DWORD flags;
    automation::FileDialogAnswer answer;
    DWORD size;
    bool save;
    BOOL ok;
    DWORD error;
    std::string result;  // the buffer, NULs shown as '|'
  };
  // Builds an accepted answer. An empty folder goes with a file given by its full path.
  auto pick = [](std::vector<std::string> files, std::string folder = "C:\\WINDOWS") {
    automation::FileDialogAnswer a;
    a.cancel = false;
    a.files = std::move(files);
    a.folder = std::move(folder);
    return a;
  };
  automation::FileDialogAnswer cancel;
  // Leaves `cancel` at its default and sets only the error. The call fails as a cancel does, but
  // CommDlgExtendedError must name the reason.
  automation::FileDialogAnswer invalid;
  invalid.error = FNERR_INVALIDFILENAME;
  // The same two files appear under three sets of flags: NULs between folder and names and an
  // extra NUL at the end in the Explorer style, spaces in the old style, and only the first file
  // without OFN_ALLOWMULTISELECT. A trailing '|' in `result` makes the test check the terminator
  // too.
  const Case cases[] = {
      {"cancel", 0, cancel, MAX_PATH, false, FALSE, 0, ""},
      {"an error", 0, invalid, MAX_PATH, false, FALSE, FNERR_INVALIDFILENAME, ""},
      {"default extension", 0, pick({"scan"}), MAX_PATH, true, TRUE, 0, "C:\\WINDOWS\\scan.zpm"},
      {"explorer multi-select", OFN_ALLOWMULTISELECT | OFN_EXPLORER, pick({"one.ini", "two.ini"}), MAX_PATH, false,
       TRUE, 0, "C:\\WINDOWS|one.ini|two.ini||"},
      {"old multi-select", OFN_ALLOWMULTISELECT, pick({"one.ini", "two.ini"}), MAX_PATH, false, TRUE, 0,
       "C:\\WINDOWS one.ini two.ini|"},
      {"one file of several", 0, pick({"one.ini", "two.ini"}), MAX_PATH, false, TRUE, 0, "C:\\WINDOWS\\one.ini|"},
      {"a full path", 0, pick({"C:\\DATA\\page.tif"}, ""), MAX_PATH, false, TRUE, 0, "C:\\DATA\\page.tif|"},
      {"buffer too small", 0, pick({"one.ini"}), 10, false, FALSE, FNERR_BUFFERTOOSMALL, ""},
  };
  for (const Case& c : cases) {
    automation::set_file_dialog_policy([&](const automation::FileDialogRequest&) { return c.answer; });
    // Filled with '#', so a missing NUL shows up in the comparison instead of passing by luck. The
    // first byte is cleared because the buffer is also read as the proposed name.
    std::vector<char> buffer(MAX_PATH, '#');
    buffer[0] = '\0';
    // The call is told c.size, while the vector keeps its full MAX_PATH bytes.
    OPENFILENAMEA o = ofn(buffer.data(), c.size, c.flags);
    o.lpstrDefExt = "zpm";
    BOOL ok = c.save ? GetSaveFileNameA(&o) : GetOpenFileNameA(&o);
    EXPECT_EQ(ok, c.ok) << c.what;
    EXPECT_EQ(CommDlgExtendedError(), c.error) << c.what;
    if (c.error == FNERR_BUFFERTOOSMALL) {
      WORD needed;
      std::memcpy(&needed, buffer.data(), 2);
      // "C:\WINDOWS\one.ini" has 11 + 7 = 18 characters, and the NUL makes 19.
      EXPECT_EQ(needed, 19) << "the size needed comes back in the first two bytes";
      continue;
    }
    if (!ok) continue;
    std::string got;
    // Walks by the length of the expected text, not up to the first NUL, since the multi-select
    // results contain NULs.
    for (size_t i = 0; i < c.result.size(); ++i) got += buffer[i] == '\0' ? '|' : buffer[i];
    EXPECT_EQ(got, c.result) << c.what;
  }
}

TEST_F(FileDialogs, StructureSizeIsChecked) {
  // This policy accepts whatever it is asked, so a FALSE below comes from the checks on the
  // structure and not from the user's answer.
  automation::set_file_dialog_policy([](const automation::FileDialogRequest&) {
    automation::FileDialogAnswer a;
    a.cancel = false;
    a.files = {"one.ini"};
    return a;
  });
  char file[MAX_PATH] = "";
  OPENFILENAMEA o = ofn(file, sizeof file, 0);
  o.lStructSize = 76;
  EXPECT_FALSE(GetOpenFileNameA(&o));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
  o.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
  EXPECT_TRUE(GetOpenFileNameA(&o)) << "the older layout is accepted";
  // The size is valid at this point, so the missing buffer alone must make the call fail.
  o.lpstrFile = nullptr;
  EXPECT_FALSE(GetOpenFileNameA(&o));
  EXPECT_FALSE(GetOpenFileNameA(nullptr));
}

// Covers the two checks that send the user back to the dialog: a file that must exist but does
// not, and an overwrite that is declined. `asked` counts how often the dialog came up.
TEST_F(FileDialogs, ChecksAskTheUserAgain) {
  int asked = 0;
  automation::set_file_dialog_policy([&](const automation::FileDialogRequest&) {
    automation::FileDialogAnswer a;
    a.cancel = false;
    a.folder = "C:\\WINDOWS";
    // The first round names a file that SetUp does not create, the second one that it does.
    a.files = {++asked == 1 ? "missing.ini" : "two.ini"};
    return a;
  });
  std::vector<std::string> boxes;
  zwin_test_message_box_policy(
      [](const char* text, const char*, UINT, void* ctx) {
        // The policy takes a plain function pointer, so the lambda captures nothing and reaches
        // `boxes` through the context argument.
        static_cast<std::vector<std::string>*>(ctx)->push_back(text);
        return IDOK;
      },
      &boxes);
  char file[MAX_PATH] = "";
  OPENFILENAMEA o = ofn(file, sizeof file, OFN_FILEMUSTEXIST);
  ASSERT_TRUE(GetOpenFileNameA(&o));
  EXPECT_EQ(asked, 2);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("File not found"), std::string::npos);
  EXPECT_STREQ(file, "C:\\WINDOWS\\two.ini");
  // Saving over a file asks first; "No" asks for another name.
  asked = 0;
  automation::set_file_dialog_policy([&](const automation::FileDialogRequest&) {
    automation::FileDialogAnswer a;
    // The first round picks the existing one.ini and the second cancels. Without the cancel the
    // same file would be offered again.
    a.cancel = ++asked > 1;
    a.folder = "C:\\WINDOWS";
    a.files = {"one.ini"};
    return a;
  });
  // A single "No" is queued, for the one overwrite question expected.
  int answers[] = {IDNO};
  zwin_test_message_box_answers(answers, 1);
  o = ofn(file, sizeof file, OFN_OVERWRITEPROMPT);
  EXPECT_FALSE(GetSaveFileNameA(&o));
  EXPECT_EQ(asked, 2);
  // The call ended in a cancel, which is reported as no error.
  EXPECT_EQ(CommDlgExtendedError(), 0u);
}

// Checks that the printer dialog reads its starting values from the caller's DEVMODE, writes the
// answer back into the same block and creates the device names.
TEST(PrintDialogs, PrinterSetupFillsTheSettingsRecords) {
  automation::PrintDialogRequest seen;
  automation::set_print_dialog_policy([&](const automation::PrintDialogRequest& r) {
    seen = r;
    automation::PrintDialogAnswer a;
    a.cancel = false;
    a.device = "Office Laser";
    a.orientation = DMORIENT_LANDSCAPE;
    a.copies = 3;
    return a;
  });
  // The block is moveable, so it must be locked to get a pointer and unlocked before the handle is
  // passed on. Pointers from an earlier lock are not used again, hence the new GlobalLock after
  // the call.
  HGLOBAL mode = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVMODEA));
  auto* dm = static_cast<DEVMODEA*>(GlobalLock(mode));
  std::strcpy(reinterpret_cast<char*>(dm->dmDeviceName), "Old Printer");
  GlobalUnlock(mode);
  PRINTDLGA pd{};
  pd.lStructSize = sizeof pd;
  pd.Flags = PD_PRINTSETUP;
  pd.hDevMode = mode;
  ASSERT_TRUE(PrintDlgA(&pd));
  // The request carries the old name, so the block was read before the answer overwrote it.
  EXPECT_EQ(seen.device, "Old Printer");
  EXPECT_EQ(pd.hDevMode, mode) << "the caller's block is reused";
  dm = static_cast<DEVMODEA*>(GlobalLock(pd.hDevMode));
  EXPECT_STREQ(reinterpret_cast<char*>(dm->dmDeviceName), "Office Laser");
  EXPECT_EQ(dm->dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(dm->dmCopies, 3);
  GlobalUnlock(pd.hDevMode);
  auto* names = static_cast<const char*>(GlobalLock(pd.hDevNames));
  DEVNAMES dn;
  // The header is copied out of the block; its offsets count characters from the start of the
  // block, so they are added to `names`.
  std::memcpy(&dn, names, sizeof dn);
  EXPECT_STREQ(names + dn.wDeviceOffset, "Office Laser");
  EXPECT_STREQ(names + dn.wDriverOffset, "winspool");
  GlobalUnlock(pd.hDevNames);
  // pd started with no hDevNames, so this block came from the call, and the caller has to free it
  // along with its own.
  GlobalFree(pd.hDevNames);
  GlobalFree(pd.hDevMode);

  // A default answer is a cancel: the call returns FALSE with no error and leaves the structure
  // alone.
  automation::set_print_dialog_policy([](const automation::PrintDialogRequest&) { return automation::PrintDialogAnswer{}; });
  PRINTDLGA cancelled{};
  cancelled.lStructSize = sizeof cancelled;
  EXPECT_FALSE(PrintDlgA(&cancelled));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(cancelled.hDevMode, 0u) << "a cancel changes nothing";
  automation::set_print_dialog_policy([](const automation::PrintDialogRequest&) {
    automation::PrintDialogAnswer a;
    // Set while `cancel` keeps its default, so an error must win over a plain cancel.
    a.error = PDERR_NODEVICES;
    return a;
  });
  EXPECT_FALSE(PrintDlgA(&cancelled));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(PDERR_NODEVICES));
  // The policy still answers PDERR_NODEVICES. Getting CDERR_STRUCTSIZE instead shows that the size
  // check takes precedence over the answer.
  cancelled.lStructSize = 66;
  EXPECT_FALSE(PrintDlgA(&cancelled));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
  // This test has no fixture to clear the policy, so it does so itself.
  automation::set_print_dialog_policy(nullptr);
}

TEST(Help, CallsAreRecorded) {
  // The record is shared by the whole program, so calls from earlier tests must go before the
  // count below can be exactly 1.
  automation::clear_help_calls();
  EXPECT_TRUE(WinHelpA(0, "ZVDLG.HLP", HELP_CONTEXT, 1600));
  auto calls = automation::help_calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].file, "ZVDLG.HLP");
  EXPECT_EQ(calls[0].command, static_cast<UINT>(HELP_CONTEXT));
  EXPECT_EQ(calls[0].data, 1600u);
}

}  // namespace
