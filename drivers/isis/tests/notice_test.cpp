// The notice that the scanner cannot be used: its texts from the trap
// settings server (registered and not), its caption, and the dialog as the
// automation sees it.

#include <gtest/gtest.h>

#include "notice.h"
#include "processes.h"
#include "string_table.h"
#include "test_files.h"
#include "win/ui/automation.h"
#include "windows.h"

namespace {

namespace a = zwin::automation;

class Notice : public testing::Test {
 protected:
  static void registered(bool yes) {
    std::vector<std::string> argv = {ZV_REGSVR32, "/s"};
    if (!yes) argv.push_back("/u");
    argv.push_back(ztest::output_dir() + "/OspreyTraps.dll");
    std::string output;
    ASSERT_EQ(ztest::run_program(argv, &output), 0) << output;
  }
  void TearDown() override { a::clear_scripts(); }
};

TEST_F(Notice, TextsComeFromTheTrapServer) {
  registered(true);
  // A paper jam (-38): the trap's name, a colon, two line breaks, then how
  // to resolve it; no power (-34) likewise.
  const std::string jam = zvrscan::notice_text(-38);
  EXPECT_EQ(jam.rfind("Paper Jam:\n\n", 0), 0u) << jam;
  EXPECT_GT(jam.size(), std::string("Paper Jam:\n\n").size()) << "the resolve message follows";
  const std::string power = zvrscan::notice_text(-34);
  EXPECT_NE(power.find(":\n\nCheck that the scanner power is on and the scanner is plugged in."), std::string::npos)
      << power;
  registered(false);
  EXPECT_EQ(zvrscan::notice_text(-37), "Unable to retrieve message for error -37");
  EXPECT_EQ(zvrscan::notice_text(-38), "Unable to retrieve message for error -38");
}

TEST_F(Notice, TheDialogShowsTheTextUnderTheCaption) {
  registered(false);
  char caption[100] = "";
  ASSERT_EQ(zvrscan::load_text(zvrscan::kNoticeCaptionString, caption, sizeof caption), 80);
  EXPECT_EQ(std::string(caption), "Clearvane Scanner" + std::string(80 - 17, ' '));
  std::string title, text;
  RECT box{};
  a::on_dialog([&](HWND dialog) {
    title = a::text(dialog);
    text = a::text(a::find_control(dialog, zvrscan::kNoticeText));
    GetWindowRect(dialog, &box);
    a::click(a::find_control(dialog, IDOK));
  });
  zvrscan::show_notice(0, -1201);
  EXPECT_EQ(title, caption);
  EXPECT_EQ(text, "Unable to retrieve message for error -1201");
  EXPECT_GE(box.left, 0);
  EXPECT_GE(box.top, 0);
  EXPECT_EQ(a::pending_scripts(), 0u);
}

}  // namespace
