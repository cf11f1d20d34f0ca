// The image clean-up pages (22 to 26) on a session whose clean-up modules
// are the test support's settings modules: each page's switch rules, the
// unit words of its labels, what OK writes, and the module's own dialog
// winning over the page.

#include "fixture.h"
#include "image_pages/cleanup_pages.h"
#include "zcl/units.h"
#include "zrq/session_settings.h"

namespace zvdlgtest {
namespace {

// Runs five clean-up pages against settings modules whose rows stand in one table, kPages. The
// parameterised tests go through the whole table and check that a page comes up with its own
// template, or gives way when the module has a dialog itself. The remaining tests pick a page by
// its index and work its switches, labels and edits. In both kinds open_page must run before the
// dialog is presented, since it loads the module and gives it the settings the page reads.
enum : DWORD { kBool = 5, kNumber = 2, kFunit = 15 };
enum : INT { kInches = 1, kCentimetres = 2, kPixels = 4 };

// Packs a unit and a number into one value, so that a length carries its unit wherever it is
// stored. The table below calls this while statics are initialised, outside any test, so it must
// not depend on a fixture.
LONG funit(INT unit, double value) {
  Funit f = 0;
  EXPECT_EQ(ZCLFunitCreate(unit, value, &f), ZERR_OK);
  return static_cast<LONG>(f);
}

ZdtSetting flag(DWORD id, LONG value) { return {id, kBool, 0, 1, 1, value, ""}; }
// The upper limit is 99 unless the caller gives another.
ZdtSetting whole(DWORD id, LONG value, LONG most = 99) { return {id, kNumber, 0, most, 0, value, ""}; }
ZdtSetting length(DWORD id, INT unit, double value) {
  // The limits are packed in the same unit as the value. A length of 12 pixels may run from 0 to
  // 9999 pixels, one in inches or centimetres from 0 to 99.
  return {id, kFunit, funit(unit, 0), funit(unit, unit == kPixels ? 9999 : 99), 0, funit(unit, value), ""};
}

// Each page with its module and the module's settings.
struct Page {
  const char* name;
  LONG number;
  const char* module;
  // The session setting that yields the handle of the loaded module.
  DWORD moduleSetting;
  // The template's resource id, which tells that the page itself came up and not some other
  // dialog.
  int resource;
  std::vector<ZdtSetting> rows;
};

// The units are mixed, with 2.5 centimetres beside inches and 12 pixels, so that a label which
// took its unit from a neighbour would be noticed. Vertical removal is off in both the switch and
// the tests that use it, while its reconstruction is on.
std::vector<ZdtSetting> line_rows(LONG horizontal, LONG repair) {
  return {flag(0x10070002, horizontal), flag(0x10070010, 0), flag(0x10070003, repair), flag(0x10070011, 1),
          length(0x1007001E, kCentimetres, 2.5), length(0x1007001F, kInches, 0.1),
          length(0x10070020, kInches, 0.05), whole(0x10070007, 3),
          length(0x10070021, kInches, 0.02), length(0x10070022, kInches, 0.03),
          length(0x10070027, kInches, 1), length(0x10070028, kInches, 0.1),
          length(0x10070029, kPixels, 12), whole(0x10070015, 4),
          length(0x1007002A, kInches, 0.02), length(0x1007002B, kInches, 0.03)};
}

// The order matters, because tests further down use indices 0 to 3. Streak has the same module and
// the same rows as despeckle; what differs is the dialog number and the template.
const Page kPages[] = {
    {"border", 22, "ZDTBORDR.ZPM", ZVS_hBorder, zvdlg::border::kDialog,
     {flag(0x10050001, 0), flag(0x10050003, 1), whole(0x10050002, 5)}},
    {"deshade", 23, "ZDTSHADE.ZPM", ZVS_hDeshade, zvdlg::deshade::kDialog,
     {flag(0x10060001, 1), flag(0x10060002, 0), length(0x10060012, kInches, 1), length(0x10060013, kInches, 0.5),
      length(0x10060018, kInches, 0.1), length(0x10060019, kInches, 0.1), length(0x10060007, kPixels, 2),
      length(0x10060008, kPixels, 3)}},
    {"despeckle", 24, "ZDTSPECK.ZPM", ZVS_hDespeckle, zvdlg::despeckle::kDialog,
     {flag(0x10040001, 1), flag(0x10040006, 1), length(0x1004000A, kInches, 0.02),
      length(0x10040009, kInches, 0.03), whole(0x10040007, 2)}},
    {"line_removal", 25, "ZDTLINES.ZPM", ZVS_hLineRemoval, zvdlg::lines::kDialog, line_rows(1, 0)},
    {"streak", 26, "ZDTSPECK.ZPM", ZVS_hDespeckle, zvdlg::streak::kDialog,
     {flag(0x10040001, 1), flag(0x10040006, 1), length(0x1004000A, kInches, 0.02),
      length(0x10040009, kInches, 0.03), whole(0x10040007, 2)}},
};

class CleanupPages : public DialogTest {
 protected:
  void open_page(const Page& page) {
    open({.chain = {page.module}});
    module_ = module(page.moduleSetting);
    // A zero handle means the module did not load, and setting rows on it would then fail for a
    // misleading reason.
    ASSERT_NE(module_, 0u);
    ASSERT_EQ(SimulatedSession::set_rows(module_, page.rows), ZERR_OK);
  }
  HWND control(HWND dialog, int id) { return ui::find_control(dialog, id); }
  bool enabled(HWND dialog, int id) { return ui::enabled(control(dialog, id)); }
  std::string text(HWND dialog, int id) { return ui::text(control(dialog, id)); }
  HANDLE module_ = 0;
};

class EachCleanupPage : public CleanupPages, public testing::WithParamInterface<Page> {};

TEST_P(EachCleanupPage, ComesUpWhenItsModuleHasNoDialogOfItsOwn) {
  open_page(GetParam());
  int resource = 0;
  const Presentation p = zdtest::present(session(), GetParam().number, [&](HWND d) {
    // The id has to be read inside the script, while the window exists.
    resource = ui::dialog_resource_id(d);
    ui::click(control(d, IDOK));
  }, {.picture = std::string("cleanup-") + GetParam().name});
  EXPECT_EQ(resource, GetParam().resource);
  EXPECT_EQ(p.result, ZERR_OK);
  // The message after << is evaluated only when the check fails, so the first text is not taken
  // from an empty list.
  EXPECT_TRUE(boxes_.texts().empty()) << boxes_.texts()[0];
}

TEST_P(EachCleanupPage, GivesWayToItsModulesOwnDialog) {
  open_page(GetParam());
  // The module now answers with a dialog of its own that returns 7; seeing 7 as the result shows
  // it is passed on unchanged.
  ASSERT_EQ(SimulatedSession::set_dialog_maximum(module_, 1, 7), ZERR_OK);
  const Presentation p = zdtest::present(session(), GetParam().number);
  EXPECT_FALSE(p.shown);
  EXPECT_EQ(p.result, 7);
  EXPECT_EQ(SimulatedSession::dialog_calls(module_), 1u);
}

// The names become part of the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Pages, EachCleanupPage, testing::ValuesIn(kPages),
                         [](const testing::TestParamInfo<Page>& info) { return std::string(info.param.name); });

// ---- Line removal (25) ----------------------------------------------------------------------

namespace l = zvdlg::lines;

TEST_F(CleanupPages, LineRemovalOffersTheRepairFieldsOnlyWithReconstruction) {
  // Opens with horizontal removal on and its reconstruction off.
  open_page(kPages[3]);
  zdtest::present(session(), 25, [&](HWND d) {
    for (int id : {l::kHLengthEdit, l::kHHeightEdit, l::kHBreakEdit, l::kHEdgeEdit, l::kHorizontalRepair}) {
      EXPECT_TRUE(enabled(d, id)) << id;
    }
    for (int id : {l::kHRepairHeightEdit, l::kHRepairWidthEdit, l::kHRepairHeightLabel}) {
      EXPECT_FALSE(enabled(d, id)) << id;
    }
    // Reconstruction is switched on first, so that the next step has repair fields to take away.
    ui::click(control(d, l::kHorizontalRepair));
    EXPECT_TRUE(enabled(d, l::kHRepairHeightEdit));
    // Without horizontal removal nothing horizontal is offered, whatever
    // reconstruction shows.
    ui::click(control(d, l::kHorizontal));
    for (int id : {l::kHorizontalRepair, l::kHLengthEdit, l::kHHeightSpin, l::kHBreakEdit, l::kHEdgeEdit,
                   l::kHRepairHeightEdit, l::kHRepairWidthSpin, l::kHLengthLabel, l::kHorizontalRepairGroup}) {
      EXPECT_FALSE(enabled(d, id)) << id;
    }
    // The vertical side is off.
    EXPECT_TRUE(enabled(d, l::kVertical));
    // The switch for vertical removal stays usable, but with it off its fields are not offered,
    // although the vertical reconstruction setting is 1.
    EXPECT_FALSE(enabled(d, l::kVHeightEdit));
    ui::click(control(d, IDCANCEL));
  });
}

TEST_F(CleanupPages, LineRemovalShowsEachLengthInItsUnit) {
  open_page(kPages[3]);
  const Presentation p = zdtest::present(session(), 25, [&](HWND d) {
    EXPECT_EQ(text(d, l::kHLengthLabel), "Minimum &Length (cm):");
    // Lengths in centimetres or inches show three decimals; pixels and plain counts show none.
    EXPECT_EQ(text(d, l::kHLengthEdit), "2.500");
    EXPECT_EQ(text(d, l::kHHeightLabel), "Maximum &Height (in):");
    EXPECT_EQ(text(d, l::kVBreakLabel), "Ma&ximum Break (pixels):");
    EXPECT_EQ(text(d, l::kVBreakEdit), "12");
    EXPECT_EQ(text(d, l::kHEdgeEdit), "3");
    ui::type(control(d, l::kHLengthEdit), "3.25");
    ui::tab_away(control(d, l::kHLengthEdit));
    ui::type(control(d, l::kHEdgeEdit), "7");
    ui::tab_away(control(d, l::kHEdgeEdit));
    ui::click(control(d, IDOK));
  }, {.units = 2});
  EXPECT_EQ(p.result, ZERR_OK);
  // The packed value includes the unit, so this also checks that a typed length stays in
  // centimetres. The caller's units are centimetres too, and the edge count of 7 must not be
  // converted.
  EXPECT_EQ(number(0x1007001E), static_cast<DWORD>(funit(kCentimetres, 3.25)));
  EXPECT_EQ(number(0x10070007), 7u) << "a count of pixels stays a count for a caller in centimetres";
}

// ---- Black border (22), deshade (23), despeckle (24), streak (26) ------------------------------

TEST_F(CleanupPages, BorderRemovalOffOffersNoCrop) {
  open_page(kPages[0]);
  const Presentation p = zdtest::present(session(), 22, [&](HWND d) {
    EXPECT_FALSE(enabled(d, zvdlg::border::kCrop));
    EXPECT_FALSE(enabled(d, zvdlg::border::kGapEdit));
    // The row was loaded with removal off, so this click turns it on and the loaded gap of 5
    // becomes editable.
    ui::click(control(d, zvdlg::border::kEnable));
    EXPECT_TRUE(enabled(d, zvdlg::border::kCrop));
    EXPECT_EQ(text(d, zvdlg::border::kGapEdit), "5");
    ui::type(control(d, zvdlg::border::kGapEdit), "9");
    ui::tab_away(control(d, zvdlg::border::kGapEdit));
    ui::click(control(d, IDOK));
  });
  EXPECT_EQ(p.result, ZERR_OK);
  EXPECT_EQ(number(0x10050001), 1u);
  EXPECT_EQ(number(0x10050002), 9u);
}

TEST_F(CleanupPages, DeshadeValuesFollowDetection) {
  open_page(kPages[1]);
  namespace ds = zvdlg::deshade;
  zdtest::present(session(), 23, [&](HWND d) {
    EXPECT_EQ(text(d, ds::kFirstLabel), "Minimum &Width of Area (in):");
    EXPECT_EQ(text(d, ds::kLastLabel), "Speckle Height C&ompensation (pixels):");
    EXPECT_TRUE(enabled(d, ds::kCorrect));
    // The sizes depend on detection alone, because they describe what is searched for even when
    // nothing is removed.
    EXPECT_TRUE(enabled(d, ds::kFirstEdit)) << "removal off, detection on";
    ui::click(control(d, ds::kDetect));
    EXPECT_FALSE(enabled(d, ds::kCorrect));
    EXPECT_FALSE(enabled(d, ds::kFirstEdit));
    EXPECT_FALSE(enabled(d, ds::kLastLabel));
    ui::click(control(d, IDCANCEL));
  });
}

TEST_F(CleanupPages, DespeckleAndStreakFollowTheirSwitches) {
  open_page(kPages[2]);
  namespace sp = zvdlg::despeckle;
  namespace st = zvdlg::streak;
  zdtest::present(session(), 24, [&](HWND d) {
    EXPECT_EQ(text(d, sp::kHeightLabel), "&Height (in):");
    EXPECT_EQ(text(d, sp::kHeightEdit), "0.020");
    ui::click(control(d, sp::kEnable));
    EXPECT_FALSE(enabled(d, sp::kWidthEdit));
    EXPECT_FALSE(enabled(d, sp::kHeightLabel));
    // OK and not Cancel, so that the second dialog opens on a session in which the despeckle
    // switch is already 0.
    ui::click(control(d, IDOK));
  });
  EXPECT_EQ(number(0x10040001), 0u);
  zdtest::present(session(), 26, [&](HWND d) {
    // Still enabled although despeckle has just been switched off in the same module, so the
    // streak page follows a different switch.
    EXPECT_TRUE(enabled(d, st::kWidthEdit));
    ui::click(control(d, st::kEnable));
    EXPECT_FALSE(enabled(d, st::kWidthEdit));
    EXPECT_FALSE(enabled(d, st::kWidthLabel));
    ui::click(control(d, IDCANCEL));
  });
}

}  // namespace
}  // namespace zvdlgtest
