// Select Source (dialogs 33, 34 and 35) and Advanced Source Properties
// (dialog 38) on a main INI file with scan sources ("Desk", "Wrong"), a
// disk source ("Disk") and a source served by a module ("Soft", a scan
// source whose module is the settings module ZDTENGIN.ZPM).

#include "fixture.h"
#include "resources/resources_sources.h"
#include "zrq/session_settings.h"
#include "zrq/settings.h"
#include "zrq/source_config.h"

namespace zvdlgtest {
namespace {

namespace s = zvdlg::select_source;
namespace a = zvdlg::advanced_source;

// Fixture for both dialogs. Its helpers read the session in two ways: active() asks for the one
// active source, while index_of() and source_number() address a source by its index, which is also
// the value the lists keep as item data and the page of dialog 38 receives as callerValue.
class SourceDialogs : public DialogTest {
 protected:
  // Every kind of source, "Soft" active; nothing reserved, so the active
  // source may change.
  void open_all_kinds() { open({.softwareSource = true, .diskSource = true, .reserve = false}); }
  HWND control(HWND dialog, int id) { return ui::find_control(dialog, id); }
  std::string active() {
    char name[80] = "";
    ZRQ_Get(session(), ZVS_szActiveSource, 0, sizeof name, name);
    return name;
  }
  // Walks the session's sources and compares descriptions. The result is the session's own index,
  // not a position in a filtered list, and -1 when no description matches.
  LONG index_of(const std::string& name) {
    WORD count = 0;
    ZRQ_Get(session(), ZRQ_GET_wSOURCECOUNT, 0, sizeof count, &count);
    for (LONG i = 0; i < count; ++i) {
      // Cleared on each pass, so a read that wrote nothing cannot match on the name of the source
      // before it.
      char text[80] = "";
      ZRQ_Get(session(), ZRQ_SET_szSOURCEDESC, i, sizeof text, text);
      if (name == text) return i;
    }
    return -1;
  }
  // Source settings differ in width, so a four-byte read is tried first and a two-byte read
  // follows if it is refused. When neither delivers a value the result is 0, which looks the same
  // as a stored zero.
  DWORD source_number(LONG index, DWORD id) {
    DWORD value = 0;
    if (ZRQ_Get(session(), id, index, sizeof value, &value) == ZERR_OK) return value;
    WORD word = 0;
    ZRQ_Get(session(), id, index, sizeof word, &word);
    return word;
  }
  // The item data of every entry of the list.
  std::vector<LONG> item_data(HWND list) {
    std::vector<LONG> data;
    const auto count = SendMessageA(list, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) data.push_back(static_cast<LONG>(SendMessageA(list, CB_GETITEMDATA, i, 0)));
    return data;
  }
};

// ---- Select Source --------------------------------------------------------------

// Each dialog number lists the sources of its kind, each with its own index,
// under its own caption; the active source stays selected.
TEST_F(SourceDialogs, EachNumberListsTheSourcesOfItsKind) {
  open_all_kinds();
  struct Case {
    LONG number;
    const char* caption;
    std::vector<std::string> items;
  };
  // The order matters because the session is shared by the three runs. Dialog 35 lists Soft and
  // keeps it; dialog 34 leaves Soft out and moves to Disk, which OK confirms; dialog 33 lists Disk
  // and so keeps it. That is why Disk is active at the end.
  const Case cases[] = {
      {35, "Select Scan Source", {"Desk", "Soft", "Wrong"}},
      {34, "Select Disk Source", {"Disk"}},
      {33, "Select Source", {"Desk", "Disk", "Soft", "Wrong"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    const Presentation p = zdtest::present(session(), c.number, [&](HWND dlg) {
      HWND list = control(dlg, s::kList);
      EXPECT_EQ(ui::items(list), c.items);
      std::vector<LONG> expected;
      // The expected data comes from the session, not from list positions: Disk is entry 0 in
      // dialog 34 but must still carry its session index.
      for (const std::string& name : c.items) expected.push_back(index_of(name));
      EXPECT_EQ(item_data(list), expected);
      ui::click(control(dlg, IDOK));
    }, {.picture = c.number == 35 ? "select-scan-source" : ""});
    EXPECT_EQ(p.caption, c.caption);
    EXPECT_EQ(p.result, ZERR_OK);
  }
  EXPECT_EQ(active(), "Disk") << "the disk dialog left out Soft and chose its first source";
}

TEST_F(SourceDialogs, AChoiceTakesEffectAtOnceAndCancelPutsBackTheFirst) {
  open_all_kinds();
  const Presentation p = zdtest::present(session(), 35, [&](HWND dlg) {
    HWND list = control(dlg, s::kList);
    EXPECT_EQ(ui::text(list), "Soft");
    // The hidden control holds the name of the source that was active on opening, the same one
    // Cancel puts back below.
    EXPECT_FALSE(ui::visible(control(dlg, s::kKept)));
    EXPECT_EQ(ui::text(control(dlg, s::kKept)), "Soft");
    ASSERT_TRUE(ui::select(list, "Desk"));
    EXPECT_EQ(active(), "Desk");
    // A second change before Cancel shows that the dialog returns to the source it opened with,
    // Soft, and not to the previous choice, Desk.
    ASSERT_TRUE(ui::select(list, "Wrong"));
    EXPECT_EQ(active(), "Wrong");
    ui::click(control(dlg, IDCANCEL));
  });
  EXPECT_EQ(p.result, zvdlg::kCancelled);
  EXPECT_EQ(active(), "Soft");

  // The second run starts from Soft again, so finding Desk active afterwards can only come from
  // the choice that OK confirmed.
  const Presentation ok = zdtest::present(session(), 35, [&](HWND dlg) {
    ui::select(control(dlg, s::kList), "Desk");
    ui::click(control(dlg, IDOK));
  });
  EXPECT_EQ(ok.result, ZERR_OK);
  EXPECT_EQ(active(), "Desk");
}

TEST_F(SourceDialogs, AnActiveSourceTheFilterLeavesOutGivesWayToTheFirstListed) {
  open_all_kinds();
  const Presentation p = zdtest::present(session(), 34, [&](HWND dlg) {
    EXPECT_EQ(ui::text(control(dlg, s::kList)), "Disk");
    EXPECT_EQ(active(), "Disk") << "active as the dialog opens";
    ui::click(control(dlg, IDCANCEL));
  });
  EXPECT_EQ(p.result, zvdlg::kCancelled);
  // Cancel also undoes the switch the dialog made by itself on opening, although Soft was never in
  // its list.
  EXPECT_EQ(active(), "Soft");
}

// The sample's INI file has no disk source.
TEST_F(SourceDialogs, WithoutASourceOnlyCancelIsLeft) {
  open({.reserve = false});
  const std::string before = active();
  ASSERT_EQ(before, "Desk");
  const Presentation p = zdtest::present(session(), 34, [&](HWND dlg) {
    EXPECT_TRUE(ui::items(control(dlg, s::kList)).empty());
    // The casts give the braced list a single element type. With nothing to choose, the properties
    // button is disabled along with OK.
    for (int id : {int(s::kList), int(s::kProperties), IDOK}) EXPECT_FALSE(ui::enabled(control(dlg, id))) << id;
    EXPECT_TRUE(ui::enabled(control(dlg, IDCANCEL)));
    ui::click(control(dlg, IDCANCEL));
  }, {.picture = "select-disk-source-empty"});
  EXPECT_EQ(p.caption, "Select Disk Source");
  EXPECT_EQ(p.result, zvdlg::kCancelled);
  // There is no first entry to fall back on, so the active source stays as it was even though the
  // filter leaves it out.
  EXPECT_EQ(active(), before);
}

TEST_F(SourceDialogs, AModuleWithoutAPropertiesDialogSaysSo) {
  open_all_kinds();
  zdtest::present(session(), 35, [&](HWND dlg) {
    ui::select(control(dlg, s::kList), "Soft");
    ui::click(control(dlg, s::kProperties));
    ui::click(control(dlg, IDOK));
  });
  // The module's answer ends in one message box. The dialog stays usable afterwards, and OK keeps
  // the source.
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"No Properties Dialog Available For Source"});
  EXPECT_EQ(active(), "Soft");
}

// The source module's own dialog, confirmed: its configuration comes back
// into the session with the source and its module.
TEST_F(SourceDialogs, AModulesConfirmedPropertiesReachTheSession) {
  open_all_kinds();
  // These variables make the module offer a dialog and set the configuration it returns. The steps
  // are those of the test above, which sets neither and gets the message box. They must be in
  // place before the properties button is clicked.
  setenv("ZDT_DIALOG_MAXIMUM", "4", 1);
  setenv("ZDT_DIALOG_CONFIG", "mode=duplex", 1);
  const Presentation p = zdtest::present(session(), 35, [&](HWND dlg) {
    ui::select(control(dlg, s::kList), "Soft");
    ui::click(control(dlg, s::kProperties));
    ui::click(control(dlg, IDOK));
  });
  // Unset before the first ASSERT, because a fatal failure leaves the test at once and would hand
  // the variables on to the tests that follow.
  unsetenv("ZDT_DIALOG_MAXIMUM");
  unsetenv("ZDT_DIALOG_CONFIG");
  EXPECT_EQ(p.result, ZERR_OK);
  EXPECT_TRUE(boxes_.texts().empty());
  char text[80] = "";
  ASSERT_EQ(ZRQ_Get(session(), ZVS_szActiveSourceConfigStr, 0, sizeof text, text), ZERR_OK);
  EXPECT_STREQ(text, "mode=duplex");
  ASSERT_EQ(ZRQ_Get(session(), ZVS_szActiveSourceZPMName, 0, sizeof text, text), ZERR_OK);
  EXPECT_STREQ(text, "ZDTENGIN.ZPM");
  EXPECT_EQ(active(), "Soft");
}

// A board source's properties are the Select Scanner or Select Engine
// dialog, over this one.
TEST_F(SourceDialogs, ABoardSourcesPropertiesAreTheSelectDialogOfItsKind) {
  open_all_kinds();
  struct Case {
    const char* source;
    int resource;
  };
  // Dialog 33 is used because it lists both kinds: the scan source Desk leads to resource 2301 and
  // the disk source Disk to 2900.
  for (const Case c : {Case{"Desk", 2301}, Case{"Disk", 2900}}) {
    SCOPED_TRACE(c.source);
    int shown = 0;
    zdtest::present(session(), 33, [&](HWND dlg) {
      ui::select(control(dlg, s::kList), c.source);
      // The handler is registered before the click that opens the nested dialog. It must close
      // that dialog itself, or control would not come back to the outer callback.
      ui::on_dialog([&](HWND nested) {
        shown = ui::dialog_resource_id(nested);
        EXPECT_EQ(GetParent(nested), dlg);
        ui::click(ui::find_control(nested, IDCANCEL));
      });
      ui::click(control(dlg, s::kProperties));
      // Cancelling the nested dialog does not undo the choice made in the outer one.
      EXPECT_EQ(active(), c.source);
      ui::click(control(dlg, IDCANCEL));
    });
    // shown is reset to 0 for each case, so a nested dialog that never opened fails here.
    EXPECT_EQ(shown, c.resource);
  }
  EXPECT_TRUE(boxes_.texts().empty());
}

TEST_F(SourceDialogs, AdvancedOpensThePageOfTheChosenSource) {
  open_all_kinds();
  std::string caption;
  zdtest::present(session(), 35, [&](HWND dlg) {
    ui::select(control(dlg, s::kList), "Wrong");
    ui::on_dialog([&](HWND nested) {
      caption = ui::text(nested);
      // The page learns which source to edit from callerValue. The tests of dialog 38 below pass
      // the same index directly.
      EXPECT_EQ(zvdlg::request_of(nested)->callerValue, index_of("Wrong"));
      ui::click(ui::find_control(nested, IDCANCEL));
    });
    ui::click(control(dlg, s::kAdvanced));
    ui::click(control(dlg, IDOK));
  });
  // Checked outside the handler: the caption stays empty if the page never opened, whereas a check
  // inside the handler would simply not run.
  EXPECT_EQ(caption, "Advanced Source Properties");
}

// ---- Advanced Source Properties -------------------------------------------------

TEST_F(SourceDialogs, AQualityNeverSetIsSeventyFiveFromTheStart) {
  open();
  const LONG desk = index_of("Desk");
  // A value other than 75, so the 75 found below has to come from the page and not from what the
  // session already held.
  ASSERT_EQ(ZRQ_Set(session(), ZVS_wStgFltCmpQuality, 0, 2, 30), ZERR_OK);
  const Presentation p = zdtest::present(session(), 38, [&](HWND dlg) {
    EXPECT_EQ(ui::text(control(dlg, a::kQualityEdit)), "75");
    EXPECT_EQ(number(ZVS_wStgFltCmpQuality), 75u);
    ui::click(control(dlg, IDCANCEL));
  }, {.callerValue = desk, .picture = "advanced-source-properties"});
  EXPECT_EQ(p.result, zvdlg::kCancelled);
  EXPECT_EQ(number(ZVS_wStgFltCmpQuality), 75u) << "written on opening, kept after Cancel";
  // Opening the page changes the session's copy, but the source's own switch stays off. OK is what
  // turns it on, as the next test shows.
  EXPECT_EQ(source_number(desk, ZRQ_SET_bSRCSTGFLTCMPQUALITY), 0u);
}

// The board's scan source has no enhancement hardware: its controls are
// disabled, and OK still writes what they show, to the source (its section
// of the INI file) and to the session.
TEST_F(SourceDialogs, OkWritesEverySourceOptionAndTheSessionsCopies) {
  open();
  const LONG desk = index_of("Desk");
  // Both values are set to 2 beforehand because their controls are disabled and cannot be
  // operated. They must survive being loaded into the controls and written back by OK.
  ASSERT_EQ(ZRQ_Set(session(), ZRQ_SET_dwfSRCHDWRIPCONV, desk, 4, 2), ZERR_OK);
  ASSERT_EQ(ZRQ_Set(session(), ZRQ_SET_dwfSRCPAPERSIZES, desk, 4, 2), ZERR_OK);
  const Presentation p = zdtest::present(session(), 38, [&](HWND dlg) {
    for (int id : {a::kEnhancementGroup, a::kEnhancement, a::kPaperGroup, a::kZivraPaper, a::kIsoPaper}) {
      EXPECT_FALSE(ui::enabled(control(dlg, id))) << id;
    }
    EXPECT_EQ(ui::check(control(dlg, a::kIsoPaper)), BST_CHECKED);
    EXPECT_EQ(ui::text(control(dlg, a::kEnhancementKind)), "Image Smoothing");
    EXPECT_FALSE(ui::enabled(control(dlg, a::kAlignmentKind))) << "follows its unchecked switch";
    // The alignment list follows its switch, so the switch is clicked before an entry is chosen.
    ui::click(control(dlg, a::kAlignment));
    EXPECT_TRUE(ui::enabled(control(dlg, a::kAlignmentKind)));
    ui::select(control(dlg, a::kAlignmentKind), "Pad Width to Word Boundary");
    // Typing a quality has two effects on saving: the number 60 is stored and the quality switch
    // becomes 1.
    ui::type(control(dlg, a::kQualityEdit), "60");
    ui::click(control(dlg, IDOK));
  }, {.callerValue = desk});
  EXPECT_EQ(p.result, ZERR_OK);
  // Read back from the source by index. The enhancement switch stays 0 while its kind is still
  // saved as 2, and the alignment entry chosen above is stored as 2.
  const std::vector<std::pair<DWORD, DWORD>> source = {
      {ZRQ_SET_bSRCHDWRIPCONV, 0},        {ZRQ_SET_dwfSRCHDWRIPCONV, 2},     {ZRQ_SET_dwfSRCPAPERSIZES, 2},
      {ZRQ_SET_bSRCSTGFLTALIGNENABLE, 1}, {ZRQ_SET_dwfSRCSTGFLTALIGN, 2},    {ZRQ_SET_wSRCSTGFLTCMPQUALITY, 60},
      {ZRQ_SET_bSRCSTGFLTCMPQUALITY, 1}};
  for (const auto& [id, value] : source) EXPECT_EQ(source_number(desk, id), value) << std::hex << id;
  // The same seven values again, this time as the session's settings. Checking both sides catches
  // an option that was saved in one place but not in the other.
  const std::vector<std::pair<DWORD, DWORD>> copies = {
      {ZVS_bHdwrIPConv, 0},        {ZVS_dwfHdwrIPConv, 2},  {ZVS_dwfPaperSizes, 2},        {ZVS_bStgFltAlignEnable, 1},
      {ZVS_dwfStgFltAlign, 2},     {ZVS_wStgFltCmpQuality, 60}, {ZVS_bStgFltCmpQuality, 1}};
  for (const auto& [id, value] : copies) EXPECT_EQ(number(id), value) << std::hex << id;
  const std::string ini = ini_text();
  EXPECT_NE(ini.find("StgFlt Comp Qual=60"), std::string::npos) << ini;
  EXPECT_NE(ini.find("StgFlt Alignment Type=2"), std::string::npos) << ini;
}

// A source whose section names a BRX module has that module as its
// extension module. The page opens the board for the question and closes it
// again; "E&xtensions..." reaches the module, which does not know uActiveDialog.
TEST_F(SourceDialogs, ExtensionsReachTheSourcesExtensionModule) {
  // Created without opening, because the extension module has to be in the source's configuration
  // before open() is called.
  session_ = std::make_unique<SimulatedSession>(SessionOptions{.open = false});
  give_desk_an_extension_module();
  // A fatal failure in the helper returns from the helper alone, so the test has to stop itself
  // here.
  if (HasFatalFailure()) return;
  ASSERT_EQ(session_->open(), ZERR_OK) << session_->failed_step();
  zdtest::present(session(), 38, [&](HWND dlg) {
    EXPECT_TRUE(ui::enabled(control(dlg, a::kExtensions)));
    EXPECT_TRUE(ui::enabled(control(dlg, a::kExtensionsGroup)));
    // Unlike Source Properties on a session with open tasks, this page finds the board closed and
    // must leave it that way, both after opening and after the button is used.
    EXPECT_EQ(number(ZVS_bBoardOpen), 0u) << "closed again";
    ui::click(control(dlg, a::kExtensions));
    EXPECT_EQ(number(ZVS_bBoardOpen), 0u);
    ui::click(control(dlg, IDCANCEL));
  }, {.callerValue = index_of("Desk")});
  // One box, raised by the click. Asking on opening whether there is an extension module shows no
  // message.
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"Bad identification parameter supplied"});
}

TEST_F(SourceDialogs, ExtensionsStayDisabledWithoutAnExtensionModule) {
  // Soft is served by a module of its own, yet that does not count as an extension module, so the
  // button and its group stay disabled.
  open({.softwareSource = true});
  zdtest::present(session(), 38, [&](HWND dlg) {
    EXPECT_FALSE(ui::enabled(control(dlg, a::kExtensions)));
    EXPECT_FALSE(ui::enabled(control(dlg, a::kExtensionsGroup)));
    ui::click(control(dlg, IDCANCEL));
  }, {.callerValue = index_of("Soft")});
}

}  // namespace
}  // namespace zvdlgtest
