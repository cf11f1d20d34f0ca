// The Options page (what each check box sends and enables), the Analysis
// page as the class fills it, and the About frames' links opened through
// the desktop's opener (a recorder here).

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pictures.h"

#include "tabdlg_fixture.h"
#include "tabdlg_pictures.h"
#include "win/ui/picture.h"
#include "win/ui/testing.h"
#include "window_fixture.h"

namespace za = zwin::automation;
using tabdlgtest::Call;
using tabdlgtest::TabDlgTest;

namespace {

// Drives the dialog page by page and checks what reaches the owner, the labels and the link
// opener. on_page hands back the dialog with the wanted page showing, and owner_ records sends as
// Call entries, so a test empties owner_.calls just before the click it measures. The About tests
// fill the branding globals first and route link opening into an Opener, so clicking a link starts
// no program. The last test renders the seven tabs and compares the PNG files byte for byte with
// stored references.
class OptionsPage : public tabdlgtest::WindowTest {};

// The defaulted comparison covers all four fields, so an expected entry also pins the owner window
// and the show value, not just the address.
struct OpenedLink {
  HWND owner;
  std::string verb, target;
  int show;
  bool operator==(const OpenedLink&) const = default;
};
// GoogleTest finds this by argument lookup and uses it to print the entries when a comparison of
// opened links fails.
std::ostream& operator<<(std::ostream& out, const OpenedLink& l) {
  return out << "(" << l.owner << ", " << l.verb << ", " << l.target << ", " << l.show << ")";
}
struct Opener {
  std::vector<OpenedLink> opened;
  int answer = 42;  // 32 or less: no program could open it
};
// The context is the Opener registered with zwin_test_link_opener. A null verb is stored as an
// empty string, because a std::string must not be built from a null pointer. The two unnamed
// string arguments are not recorded.
HINSTANCE record_link(HWND owner, LPCSTR verb, LPCSTR target, LPCSTR, LPCSTR, int show, void* context) {
  auto* o = static_cast<Opener*>(context);
  o->opened.push_back({owner, verb != nullptr ? verb : "", target, show});
  return static_cast<HINSTANCE>(o->answer);
}

// The globals are set before the base set-up runs, so a dialog loaded there or later by on_page
// finds these values already in place.
class AboutPage : public tabdlgtest::WindowTest {
 protected:
  void SetUp() override {
    osprey::g_sSupportURL = "http://www.example.com/support";
    osprey::g_sSupportEmail = "mailto:help@example.com";
    osprey::g_sEmailCaption = "help@example.com";
    osprey::g_sOnlineURL = "http://www.example.com/online?CVNSoftwareVersion=V1.03.74";
    WindowTest::SetUp();
    zwin_test_link_opener(&record_link, &opener_);
  }
  void TearDown() override {
    // Unhooked while opener_ still exists; a link opened after the fixture is gone would otherwise
    // write through a dangling pointer.
    zwin_test_link_opener(nullptr, nullptr);
    WindowTest::TearDown();
  }
  Opener opener_;
};

}  // namespace

TEST_F(OptionsPage, DeskewEnablesImageCropOnlyWhereTheHubCanCrop) {
  osprey::TabDlgWindow& d = on_page(5);
  // The four rows cover both values of both inputs; cropping is expected only for a capable hub
  // with deskew at 1.
  struct Case {
    bool crop_capable;
    int deskew;
    bool crop_enabled;
  } cases[] = {{false, 1, false}, {true, 1, true}, {true, 0, false}, {false, 0, false}};
  for (const Case& c : cases) {
    owner_.crop_capable = c.crop_capable;
    owner_.calls.clear();
    // The click toggles the box, so it must start at the opposite value: for a wanted 1, a box
    // already at 1 is first set to 0, and the click brings it back to 1.
    if (d.chkEnableDeskew.Value() == c.deskew) d.chkEnableDeskew.SetValue(1 - c.deskew);
    // Cleared a second time so that anything SetValue may have sent is not counted with the
    // click's single call.
    owner_.calls.clear();
    za::click(d.chkEnableDeskew.hwnd());
    ASSERT_EQ(d.chkEnableDeskew.Value(), c.deskew);
    EXPECT_EQ(d.chkImageCropping.Enabled(), c.crop_enabled) << c.crop_capable << c.deskew;
    EXPECT_EQ(owner_.calls, (std::vector<Call>{{5, -1}}));
  }
}

TEST_F(OptionsPage, EachBoxSendsThePage) {
  osprey::TabDlgWindow& d = on_page(5);
  // This box can be disabled, as the deskew test shows, so it is enabled here for its click to
  // count.
  d.chkImageCropping.SetEnabled(true);
  for (zwin::forms::CheckBox* box : {&d.chkImageCropping, &d.chkAcceleratedScan}) {
    owner_.calls.clear();
    za::click(box->hwnd());
    EXPECT_EQ(owner_.calls, (std::vector<Call>{{5, -1}})) << box->Name();
  }
  // Each line fails if the box is either visible or enabled, so both must be off.
  EXPECT_FALSE(d.chkEnableErosionDialation.Visible() || d.chkEnableErosionDialation.Enabled());
  EXPECT_FALSE(d.chkLandscapeScan.Visible() || d.chkLandscapeScan.Enabled());
}

TEST_F(OptionsPage, TheIntelligentBoxesClearTheOverridesBeforeTheySend) {
  osprey::TabDlgWindow& d = on_page(5);
  for (zwin::forms::CheckBox* box : {&d.chkAutoContrast, &d.chkAutoDensity}) {
    // Set again for each box, since the click on the previous one is expected to have cleared both
    // flags.
    osprey::g_bBrightnessOverride = true;
    osprey::g_bContrastOverride = true;
    // Starts false, so a click that sends nothing fails the test just as one that sends too early
    // does.
    bool cleared_at_send = false;
    // An owner that samples the two flags at the moment of the send; looking after the click could
    // not tell whether they were cleared before or after it. A local struct cannot capture local
    // variables, hence the pointer.
    struct Watch final : osprey::TabDlgOwner {
      bool* seen;
      HRESULT ApplyDialogSetting(SHORT&, const VARIANT*, SHORT) override {
        *seen = !osprey::g_bBrightnessOverride && !osprey::g_bContrastOverride;
        return S_OK;
      }
      bool ForceFocus() const override { return false; }
      void SetForceFocus(bool) override {}
      bool IsCropCapable() const override { return false; }
      zwin::forms::Form* ViewerForm() const override { return nullptr; }
    } watch;
    watch.seen = &cleared_at_send;
    d.Attach(&watch);
    za::click(box->hwnd());
    // The fixture's owner goes back before watch is destroyed at the end of this pass, or the
    // dialog would keep a dangling owner.
    d.Attach(&owner_);
    EXPECT_TRUE(cleared_at_send) << box->Name();
  }
}

TEST_F(OptionsPage, FastRefreshSendsNothingAndTheNextDragPreviewsAtHalfScale) {
  osprey::TabDlgWindow& d = on_page(5);
  za::click(d.chkEnableFastRefresh.hwnd());
  EXPECT_TRUE(owner_.calls.empty());
  EXPECT_TRUE(d.bFastRefresh);
  d.tabdlgProperties.SetSelectedItem(3);
  // The handlers are called directly with control coordinates, so no real pointer is involved. The
  // tab change, press and move together give two calls, and the second carries 50 for page 3.
  d.ctrSkewRotate.OnMouseDown(zwin::forms::vbLeftButton, 0, 3000, 300);
  d.ctrSkewRotate.OnMouseMove(zwin::forms::vbLeftButton, 0, 2988, 832);
  ASSERT_EQ(owner_.calls.size(), 2u);
  EXPECT_EQ(owner_.calls[1], (Call{3, 50}));
}

TEST_F(TabDlgTest, TheAnalysisPageShowsWhatTheHubMeasured) {
  hub_.set(Osprey_SettingID_WidthDetected, 2550);
  hub_.set(Osprey_SettingID_HeightDetected, 3300);
  hub_.set(Osprey_SettingID_BrightnessDetected, 47);
  hub_.set(Osprey_SettingID_ContrastDetected, 52);
  // The angle is held in hundredths of a degree: 123 is shown as 1.23, followed by the degree sign
  // as the single byte B0.
  hub_.set(Osprey_SettingID_AngleDetected, 123);
  hub_.set(Osprey_SettingID_SpeckleDetected, 5);
  hub_.set(Osprey_SettingID_FoldDetected, 12);
  osprey::TabDlgWindow& d = initialized();
  shown_minimized();
  // The caption here only labels a failure; the loop checks the value's text and its shared left
  // edge.
  struct Row {
    zwin::forms::Label* value;
    const char* caption;
    const char* text;
  } rows[] = {{&d.lblInfoDimension, "Dimension:", "2550 x 3300 pixels"},
              {&d.lblInfoDensity, "Brightness:", "47 %"},
              {&d.lblInfoContrast, "Contrast:", "52 %"},
              {&d.lblInfoSkewAngle, "Skew Angle:", "1.23 \xB0"},
              {&d.lblInfoSpeckleCount, "Speckle Count:", "5"},
              {&d.lblInfoFoldedCorner, "Missing Corner:", "12 %"}};
  for (const Row& r : rows) {
    EXPECT_EQ(r.value->Caption(), r.text) << r.caption;
    EXPECT_EQ(r.value->Left(), 1605);
  }
  EXPECT_EQ(d.lblInfo(6).Caption(), "Missing Corner:");
  EXPECT_EQ(d.lblInfo(6).Top(), 2280);
}

TEST_F(AboutPage, EachEditionHasItsFrameWithTheLinks) {
  for (int frame : {100, 101, 102, 103}) {
    osprey::g_nAboutFrame = frame;
    osprey::TabDlgWindow& d = on_page(7);
    // Frames 100 to 103 map to control indexes 0 to 3, and the vendor labels step by ten: frame
    // 102 uses lblURL(2) and Label4(20).
    const int i = frame - 100;
    EXPECT_EQ(d.nCurrentFrame, frame);
    EXPECT_TRUE(d.frameProperties(frame).Visible());
    EXPECT_EQ(d.lblURL(i).Caption(), "http://www.example.com/support");
    EXPECT_EQ(d.lblEmail(i).Caption(), "help@example.com");
    EXPECT_EQ(d.lblURL(i).ForeColor(), RGB(0, 0, 255));
    EXPECT_TRUE(d.lblURL(i).Font().underline);
    EXPECT_EQ(d.lblURL(i).Width(), zwin::forms::TextWidthIn(d.lblURL(i).Font(), d.lblURL(i).Caption()))
        << "sized to its text";
    EXPECT_EQ(d.cmdCVNOnline(i).Caption(), "&CVN Online");
    EXPECT_FALSE(d.Label4(i * 10).Caption().empty()) << "the vendor's name";
    // Leaves the About page so that the next pass enters it anew after g_nAboutFrame has changed.
    d.tabdlgProperties.SetSelectedItem(1);
  }
}

TEST_F(AboutPage, TheLinksOpenWithTheDesktopsOpener) {
  osprey::TabDlgWindow& d = on_page(7);
  za::click(d.lblURL(0).hwnd());
  za::click(d.lblEmail(0).hwnd());
  za::click(d.cmdCVNOnline(0).hwnd());
  // The e-mail label shows the plain caption but opens g_sSupportEmail, which carries the mailto
  // prefix.
  EXPECT_EQ(opener_.opened, (std::vector<OpenedLink>{{0, "open", "http://www.example.com/support", 0},
                                                     {0, "open", "mailto:help@example.com", 0},
                                                     {0, "open", "http://www.example.com/online?CVNSoftwareVersion=V1.03.74", 0}}));
  EXPECT_TRUE(boxes_.shown.empty());
  // No program at all for a link: the operator is told which kind is missing.
  opener_.answer = SE_ERR_NOASSOC;
  za::click(d.lblURL(0).hwnd());
  za::click(d.lblEmail(0).hwnd());
  za::click(d.cmdCVNOnline(0).hwnd());
  EXPECT_EQ(boxes_.shown, (std::vector<std::string>{"Clearvane: No web browser detected on your system.",
                                                    "Clearvane: No e-mail utility detected on your system.",
                                                    "Clearvane: No web browser detected on your system."}));
}

// The pointing hand shows over a link (in a frame on the page), not over
// the vendor's lines beside it.
TEST_F(AboutPage, TheLinksShowTheirOwnPointer) {
  osprey::TabDlgWindow& d = on_page(7);
  const HCURSOR hand = osprey::LinkPointerCursor();
  // A zero handle would make the comparisons below meaningless, so the test stops here.
  ASSERT_NE(hand, 0u);
  for (zwin::forms::Label* link : {&d.lblURL(0), &d.lblEmail(0)}) {
    // Reset before each move, so a hand left over from the previous link cannot satisfy the check.
    SetCursor(LoadCursor(0, IDC_ARROW));
    za::mouse_move(link->hwnd(), POINT{2, 2});
    EXPECT_EQ(GetCursor(), hand) << link->Name();
    za::mouse_move(d.Label4(0).hwnd(), POINT{2, 2});
    EXPECT_NE(GetCursor(), hand) << "a vendor line";
  }
  // The hourglass of a long step covers the links too.
  zwin::forms::SetScreenMousePointer(zwin::forms::vbHourglass);
  za::mouse_move(d.lblURL(0).hwnd(), POINT{2, 2});
  EXPECT_EQ(GetCursor(), LoadCursor(0, IDC_WAIT));
  // The screen pointer is shared by all windows, so it is put back for the tests that follow.
  zwin::forms::SetScreenMousePointer(zwin::forms::vbDefault);
}

// Each of the seven pages as the dialog draws it headless, against the
// pictures made once and checked by eye (tests/pictures/page_N.png); the
// picture taken goes to the picture folder to look at when they differ.
TEST_F(TabDlgTest, ThePagesPictures) {
  hub_.set(Osprey_SettingID_Brightness, 40);
  hub_.set(Osprey_SettingID_Contrast, 60);
  hub_.set(Osprey_SettingID_WidthDetected, 2550);
  hub_.set(Osprey_SettingID_HeightDetected, 3300);
  hub_.profiles = {"Day", "Night"};
  hub_.texts[Osprey_SettingID_ConfigActive] = "Night";
  osprey::TabDlgWindow& d = initialized();
  shown_minimized();
  d.SetWindowState(zwin::forms::vbNormal);
  for (int tab = 1; tab <= 7; ++tab) {
    SCOPED_TRACE(tab);
    d.tabdlgProperties.SetSelectedItem(tab);
    // Focus goes to the tab control on each page, so the focus marking does not depend on the page
    // before.
    d.tabdlgProperties.SetFocus();
    za::settle();
    zwin::ui::Picture picture;
    ASSERT_TRUE(zwin::ui::render_window(d.hwnd(), &picture));
    const std::string name = "page_" + std::to_string(tab) + ".png";
    const std::string made = ztest::picture_dir() + "/tabdlg/" + name;
    // Saved before the comparison, so the picture is there to look at when the check fails.
    ASSERT_TRUE(zwin::ui::save_png(picture, made));
    std::ostringstream reference, now;
    // A reference that cannot be opened reads as an empty string and therefore counts as a
    // difference.
    reference << std::ifstream(std::string(ZV_TABDLG_PICTURES) + "/" + name, std::ios::binary).rdbuf();
    now << std::ifstream(made, std::ios::binary).rdbuf();
    // Compared inside EXPECT_TRUE so that a failure does not print the binary contents.
    EXPECT_TRUE(reference.str() == now.str()) << "the page differs from its reference (see " << made << ")";
  }
}
