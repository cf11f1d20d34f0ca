// The scan source applet through the Control Panel host: its entry, the
// name checks of Create, a cancelled properties step, Cancel's restore of
// the sources taken at load, and a second run without a session.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cplhost.h"
#include "pictures.h"
#include "test_files.h"
#include "win/testing.h"
#include "win/ui/automation.h"
#include "win/ui/picture.h"
#include "windows.h"

namespace {

namespace automation = zwin::automation;

constexpr char kIni[] =
    "[Defaults]\r\nDirectory=C:\\ZIVRA\\DRIVERS\r\nZPMPath=C:\\ZIVRA\\ZPM\r\n"
    "[Sources32_200]\r\nFront Desk=scan1|ENGINE0||MakerA|ModelB\r\nArchive=disk1|ENGINE0\r\n"
    "[Engines32_200]\r\nENGINE0=Accelerator board, first slot\r\n"
    "[scan1]\r\nType=Source-Scan\r\nImageSource=ACBSCAN\r\n"
    "[disk1]\r\nType=Source-Disk\r\nImageSource=ACBDISK\r\n";

std::vector<std::string> g_boxes;

int answer_box(const char* text, const char* caption, UINT, void*) {
  g_boxes.push_back(std::string(caption != nullptr ? caption : "") + "|" + text);
  return IDOK;
}

// The source names of [Sources32_200] in order, and the default.
std::vector<std::string> sources_section() {
  char keys[1024] = {};
  DWORD length = GetPrivateProfileStringA("Sources32_200", nullptr, "", keys, sizeof keys, "Zivra200.ini");
  std::vector<std::string> out;
  for (const char* key = keys; key < keys + length && *key != '\0'; key += std::strlen(key) + 1) out.emplace_back(key);
  char fallback[80] = {};
  GetPrivateProfileStringA("Defaults", "DefaultSource32", "", fallback, sizeof fallback, "Zivra200.ini");
  out.push_back(std::string("default ") + fallback);
  return out;
}

class Zsm : public testing::Test {
 protected:
  void SetUp() override {
    g_boxes.clear();
    zwin_test_message_box_policy(answer_box, nullptr);
    automation::clear_scripts();
    ztest::write_file("C:\\WINDOWS\\Zivra200.ini", kIni);
    ztest::write_file("C:\\ZIVRA\\DRIVERS\\BPDRIVER.DAT",
                      ztest::read_file(std::string(TILDA_TEST_FIXTURES) + "/BPDRIVER.DAT"));
    std::string error;
    library_ = cplhost::AppletLibrary::Load("ZSM310.cpl", &error);
    ASSERT_NE(library_, nullptr) << error;
    ASSERT_TRUE(library_->Init());
  }
  void TearDown() override {
    automation::clear_scripts();
    library_.reset();
    zwin_test_message_box_policy(nullptr, nullptr);
  }
  std::unique_ptr<cplhost::AppletLibrary> library_;
};

TEST_F(Zsm, TheEntryNamesTheApplet) {
  NEWCPLINFOA raw{};
  cplhost::AppletInfo info = library_->Inquire(0, &raw);
  EXPECT_EQ(raw.dwSize, 244u);
  EXPECT_EQ(info.name, "ZSM (32-bit)");
  EXPECT_EQ(info.description, "Configures Zivra Sources");
  EXPECT_EQ(info.icon_id, 139u);
  EXPECT_EQ(library_->Send(0, CPL_INQUIRE, 0, 0), 0);
  EXPECT_EQ(library_->Send(0, 42, 0, 0), 1);
}

// Create refuses bad names with its strings; a new source whose properties
// are cancelled goes again; Cancel puts the sources of the load back; a
// second run in the same load has no session.
TEST_F(Zsm, CreateChecksTheNameAndCancelRestoresTheSources) {
  const std::vector<std::string> before = sources_section();
  ASSERT_EQ(before, (std::vector<std::string>{"Front Desk", "Archive", "default "}));
  // Opening the list with no default makes source 0 the default.
  const std::vector<std::string> restored{"Front Desk", "Archive", "default Front Desk"};
  const std::string pictures = ztest::picture_dir();
  struct Seen {
    std::vector<std::string> listed;
    bool create_enabled = false;
  } seen;
  auto create = [](HWND page, const char* name) {
    automation::on_dialog([name](HWND dialog) {
      automation::type(automation::find_control(dialog, 1004), name);
      automation::click(automation::find_control(dialog, IDOK));
    });
    automation::click(automation::find_control(page, 1001));
  };
  automation::on_dialog([&](HWND sheet) {
    zwin::ui::save_window_png(sheet, pictures + "/zsm_start.png");
    automation::click(GetDlgItem(sheet, ID_WIZNEXT));
    HWND page = PropSheet_GetCurrentPageHwnd(sheet);
    seen.listed = automation::items(automation::find_control(page, 1012));
    seen.create_enabled = automation::enabled(automation::find_control(page, 1001));
    zwin::ui::save_window_png(sheet, pictures + "/zsm_sources.png");
    create(page, "");
    create(page, "a=b");
    create(page, "front DESK");
    // The remove of a listed source, then Cancel.
    automation::select_index(automation::find_control(page, 1012), 1);
    automation::click(automation::find_control(page, 1002));
    automation::click(GetDlgItem(sheet, IDCANCEL));
  });
  library_->Open(0, 0, 0);
  EXPECT_EQ(seen.listed, (std::vector<std::string>{"Front Desk <default>", "Archive"}));
  EXPECT_TRUE(seen.create_enabled);
  ASSERT_GE(g_boxes.size(), 3u) << (g_boxes.empty() ? "" : g_boxes[0]);
  EXPECT_EQ(g_boxes[0], "ZSM|No source name was entered.");
  EXPECT_EQ(g_boxes[1], "ZSM|The following characters are not allowed in\nthe source name:  [  |  ] = ;.");
  EXPECT_EQ(g_boxes[2], "ZSM|There's already a source with the same name.");
  EXPECT_EQ(sources_section(), restored);

  // The second run: no session, the commands disabled, the list empty.
  bool create_enabled = true;
  size_t listed = 99;
  automation::on_dialog([&](HWND sheet) {
    automation::click(GetDlgItem(sheet, ID_WIZNEXT));
    HWND page = PropSheet_GetCurrentPageHwnd(sheet);
    create_enabled = automation::enabled(automation::find_control(page, 1001));
    listed = automation::items(automation::find_control(page, 1012)).size();
    automation::click(GetDlgItem(sheet, IDCANCEL));
  });
  library_->Open(0, 0, 0);
  EXPECT_FALSE(create_enabled);
  EXPECT_EQ(listed, 0u);
  EXPECT_EQ(sources_section(), restored);
}

}  // namespace
