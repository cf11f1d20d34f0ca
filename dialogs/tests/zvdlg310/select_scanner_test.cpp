// Select Scanner (3) and Select Engine (18), and the engine routines they
// share with About, over the board libraries' stand-ins.

#include "engine_fixture.h"

namespace zvdlgtest {
namespace {

namespace p = zvdlg::pick;

using EngineRecords = EngineTest;

TEST_F(EngineRecords, AreReadPastUnknownTypesUpToTheCount) {
  // Ten slots, the same number that each read below passes as its limit. n starts at -1, so a call
  // that left it alone would give an empty name list and fail the comparison.
  AcbCfgRecord records[10];
  LONG n = -1;
  ASSERT_EQ(zvdlg::ZDReadAcbCfgRecords(10, records, &n), ZERR_OK);
  std::vector<std::string> names;
  for (LONG i = 0; i < n; ++i) names.push_back(records[i].szEngine);
  EXPECT_EQ(names, (std::vector<std::string>{"ENGINE1", "SWENG1", "TX460", "ENGINE3"}));  // ENGINE2: no model
  // The engine read filters harder than the configuration read: four records shrink to three, and
  // ENGINE3 moves from index 3 to index 2. The array is reused, so the name checked at index 2
  // must have replaced TX460.
  ASSERT_EQ(zvdlg::ZDReadEngineRecords(10, records, &n), ZERR_OK);
  EXPECT_EQ(n, 3);
  EXPECT_STREQ(records[2].szEngine, "ENGINE3");
  // Twelve engines: the count ends the reading.
  std::string twelve;
  // Builds "ENG0,6,300,10;" up to "ENG11,6,300,10;", two entries more than the array can hold.
  for (int i = 0; i < 12; ++i) twelve += "ENG" + std::to_string(i) + ",6,300,10;";
  set("ACB_STUB_BOARDS", twelve);
  ASSERT_EQ(zvdlg::ZDReadAcbCfgRecords(10, records, &n), ZERR_OK);
  // Running out of slots is not an error: the read reports ZERR_OK with n equal to the limit, the
  // last slot holds ENG9, and ENG10 and ENG11 are dropped.
  EXPECT_EQ(n, 10);
  EXPECT_STREQ(records[9].szEngine, "ENG9");
}

TEST_F(EngineRecords, BoardMemoryAddsTheTwoWordsAndAlwaysClosesTheBoard) {
  DWORD size = 0;
  EXPECT_EQ(zvdlg::ZDBoardMemory("ENGINE1", &size), ZERR_OK);
  // 0x110000 is 1114112 in decimal, the amount both dialogs print on their memory line.
  EXPECT_EQ(size, 0x110000u);
  EXPECT_EQ(zrq::acb::use_count(), 0);
  set("ACB_STUB_PCB_STATUS_56", "4000300E");
  EXPECT_NE(zvdlg::ZDBoardMemory("ENGINE1", &size), ZERR_OK);
  // The use count is checked after failures as well as after success, because a board left open on
  // an error path would still be counted here.
  EXPECT_EQ(zrq::acb::use_count(), 0);
  set("ACB_STUB_OPEN_FAIL", "ENGINE3");
  EXPECT_NE(zvdlg::ZDBoardMemory("ENGINE3", &size), ZERR_OK);
  // The first call left 0x110000 in size, so a zero proves that failure clears the output and does
  // not leave an earlier board's amount behind.
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(zrq::acb::use_count(), 0);
}

using SelectScanner = EngineTest;

// CV-90 needs two boards in this database.
void two_boards_for_cv90() {
  const fs::path database = root_path("C:\\ZIVRA\\DRIVERS\\BPDRIVER.DAT");
  std::string text = read_file(database);
  const size_t model = text.find("ModelDesc=CV-90 Production");
  ASSERT_NE(model, std::string::npos);
  // The search starts at the CV-90 entry so that the flag of a model listed before it is not
  // changed. The 13 is the length of "2Boards=False"; the replacement is one character shorter,
  // which is harmless because the whole file is written again.
  const size_t flag = text.find("2Boards=False", model);
  text.replace(flag, 13, "2Boards=True");
  write_file(database, text);
}

TEST_F(SelectScanner, ATwoBoardModelOffersNoneAndNotThePrimaryAsSecondary) {
  // The database has to be changed before the dialog is presented, since the dialog takes its
  // models from it.
  two_boards_for_cv90();
  const Presentation shown = zdtest::present(
      session(), 3,
      [&](HWND d) {
        EXPECT_TRUE(items(d, p::kSecondary).empty());  // CV-20: one board
        EXPECT_FALSE(enabled(d, p::kSecondary));
        EXPECT_FALSE(enabled(d, p::kSecondaryLabel));
        EXPECT_EQ(items(d, p::kPrimary), (std::vector<std::string>{"ENGINE1", "ENGINE3"}));
        EXPECT_EQ(selected(d, p::kPrimary), "ENGINE1");  // the session's engine1
        ui::select(control(d, p::kModel), "CV-90 Production");
        // The secondary list is "None" plus the primary's engines without the one chosen as
        // primary: ENGINE1 is primary here, which leaves ENGINE3.
        EXPECT_EQ(items(d, p::kSecondary), (std::vector<std::string>{"None", "ENGINE3"}));
        EXPECT_EQ(selected(d, p::kSecondary), "None");
        ui::select(control(d, p::kPrimary), "ENGINE3");
        // Changing the primary rebuilds the secondary list: ENGINE3 drops out and ENGINE1 comes
        // back, so one board cannot be picked for both roles.
        EXPECT_EQ(items(d, p::kSecondary), (std::vector<std::string>{"None", "ENGINE1"}));
        ui::select(control(d, p::kSecondary), "ENGINE1");
        // Five lines for each board, primary first. The second block appears once a secondary
        // other than "None" is chosen.
        EXPECT_EQ(items(d, p::kInformation),
                  (std::vector<std::string>{"Primary Accelerator: ENGINE3", "   Type: TX3000", "   IRQ: 11",
                                            "   I/O Address: 310", "   Memory: 1114112 Bytes",
                                            "Secondary Accelerator: ENGINE1", "   Type: TX3080", "   IRQ: 10",
                                            "   I/O Address: 300", "   Memory: 1114112 Bytes"}));
        zdtest::picture(d, "select-scanner-two-boards");
        ui::click(control(d, IDOK));
      },
      {});
  // The checks inside the callback run only if the dialog appeared, so this comes before the saved
  // values are examined.
  ASSERT_TRUE(shown.shown);
  EXPECT_EQ(shown.result, ZERR_OK);
  EXPECT_EQ(ini("Board1"), "ENGINE3");
  EXPECT_EQ(ini("Board2"), "ENGINE1");
  // The lists show "Corvid Document Systems" and "CV-90 Production", but the short tokens are what
  // gets stored. The make's token is itself a key whose value is the model last saved for that
  // make.
  EXPECT_EQ(ini("Scanner Makes"), "Corvid");
  EXPECT_EQ(ini("Corvid"), "CV-90");
  EXPECT_EQ(text_setting(ZVS_szMakeToken), "Corvid");
  EXPECT_EQ(text_setting(ZVS_szModelToken), "CV-90");
  EXPECT_EQ(text_setting(ZVS_board0_szName), "ENGINE3");
  EXPECT_EQ(text_setting(ZVS_board1_szName), "ENGINE1");
}

TEST_F(SelectScanner, AOneBoardModelWritesAnEmptySecondaryAndCancelWritesNothing) {
  // A leftover second board gives OK something to blank. It is written before the copy of the file
  // is taken, so the comparison after Cancel includes it.
  WritePrivateProfileStringA("Defaults", "Board2", "ENGINE3", "Zivra200.ini");
  const std::string before = read_file(main_ini());
  EXPECT_EQ(zdtest::present(session(), 3, [&](HWND d) { ui::click(control(d, IDCANCEL)); }).result, -52);
  EXPECT_EQ(read_file(main_ini()), before);
  EXPECT_EQ(zdtest::present(session(), 3, [&](HWND d) { ui::click(control(d, IDOK)); }).result, ZERR_OK);
  EXPECT_EQ(ini("Board1"), "ENGINE1");
  EXPECT_EQ(ini("Board2"), "");
  EXPECT_EQ(text_setting(ZVS_board1_szName), "");
}

TEST_F(SelectScanner, ChoosingAMakeSelectsTheModelSavedForIt) {
  // Saved under the make's token, the same key that OK writes. It differs from the session's
  // model, so the two sources of a selection can be told apart.
  WritePrivateProfileStringA("Defaults", "Corvid", "CV-90", "Zivra200.ini");
  const Presentation shown = zdtest::present(session(), 3, [&](HWND d) {
    EXPECT_EQ(selected(d, p::kModel), "CV-20 Desktop");  // the session's own model
    // Moving to another make first turns the return to Corvid into a real change, and it is that
    // change which looks up the saved model. Opening the dialog kept CV-20 in spite of the saved
    // CV-90.
    ui::select(control(d, p::kMake), "Fujitsu");
    EXPECT_EQ(items(d, p::kModel), (std::vector<std::string>{"M3096G Duplex"}));
    ui::select(control(d, p::kMake), "Corvid Document Systems");
    EXPECT_EQ(selected(d, p::kModel), "CV-90 Production");
    ui::click(control(d, IDCANCEL));
  });
  EXPECT_TRUE(shown.shown);
}

TEST_F(SelectScanner, ABoardThatDoesNotAnswerIsNotInitialised) {
  set("ACB_STUB_OPEN_FAIL", "ENGINE1");
  zdtest::present(session(), 3, [&](HWND d) {
    const std::vector<std::string> lines = items(d, p::kInformation);
    // A silent board still gets its full block of five lines; only the memory amount is replaced
    // by a message. The size is asserted first because the next check indexes the last line.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[4], "   Memory: Board not initialized");
    ui::click(control(d, IDCANCEL));
  });
}

TEST_F(SelectScanner, AnActiveSourceOnlyShowsInBothDialogs) {
  set_active_source("Desk");
  const Presentation scanner = zdtest::present(session(), 3, [&](HWND d) {
    // Read-only mode swaps each list for an edit control that shows the current value, and does
    // not merely disable the list.
    for (int id : {p::kMake, p::kModel, p::kPrimary, p::kSecondary}) EXPECT_FALSE(visible(d, id)) << id;
    for (int id : {p::kMakeEdit, p::kModelEdit, p::kPrimaryEdit}) EXPECT_TRUE(visible(d, id)) << id;
    EXPECT_EQ(ui::text(control(d, p::kMakeEdit)), "Corvid Document Systems");
    EXPECT_EQ(ui::text(control(d, p::kPrimaryEdit)), "ENGINE1");
    EXPECT_FALSE(enabled(d, IDOK));
    EXPECT_FALSE(enabled(d, p::kInformation));
    zdtest::picture(d, "select-scanner-read-only");
    ui::click(control(d, IDCANCEL));
  });
  EXPECT_TRUE(scanner.shown);
  const Presentation engine = zdtest::present(session(), 18, [&](HWND d) {
    EXPECT_FALSE(visible(d, p::kEngine));
    EXPECT_TRUE(visible(d, p::kEngineEdit));
    EXPECT_EQ(ui::text(control(d, p::kEngineEdit)), "ENGINE1");
    EXPECT_FALSE(enabled(d, IDOK));
    ui::click(control(d, IDCANCEL));
  });
  EXPECT_TRUE(engine.shown);
}

TEST_F(SelectScanner, SelectEngineListsBoardEnginesAndWritesThePrimary) {
  const Presentation shown = zdtest::present(
      session(), 18,
      [&](HWND d) {
        EXPECT_EQ(items(d, p::kEngine), (std::vector<std::string>{"ENGINE1", "ENGINE3"}));
        // The same facts as in dialog 3, but without the heading and the indentation, as there is
        // one engine to describe.
        EXPECT_EQ(items(d, p::kEngineInformation),
                  (std::vector<std::string>{"Type: TX3080", "IRQ: 10", "I/O Address: 300", "Memory: 1114112 Bytes"}));
        ui::select(control(d, p::kEngine), "ENGINE3");
        EXPECT_EQ(items(d, p::kEngineInformation)[0], "Type: TX3000");
        ui::click(control(d, IDOK));
      },
      {.picture = "select-engine"});
  EXPECT_EQ(shown.result, ZERR_OK);
  // Dialog 18 saves into the same setting that dialog 3 uses for its primary board, so either
  // dialog can change it.
  EXPECT_EQ(text_setting(ZVS_board0_szName), "ENGINE3");
}

TEST_F(SelectScanner, WithoutEnginesSelectEngineOffersNone) {
  set("ACB_STUB_BOARDS", "SWENG1,0,0,-1");
  zdtest::present(session(), 18, [&](HWND d) {
    // An empty result shows a placeholder entry. With the list and OK both disabled, that text
    // cannot be saved as an engine name.
    EXPECT_EQ(items(d, p::kEngine), (std::vector<std::string>{"No Engine Available"}));
    EXPECT_FALSE(enabled(d, p::kEngine));
    EXPECT_FALSE(enabled(d, IDOK));
    ui::click(control(d, IDCANCEL));
  });
}

TEST_F(SelectScanner, BothNeedTheMainIniFileAndTheConfigurationFile) {
  struct Case {
    const char* what;
    fs::path missing;
    ZERR status;
  };
  const Case cases[] = {{"no Zivra200.ini", main_ini(), -107}, {"no ACB.CFG", config(), -61}};
  for (const Case& c : cases) {
    // Two missing files times two dialogs make four runs. Each run puts its file back, so the next
    // one lacks only the file it is about.
    for (LONG number : {3, 18}) {
      SCOPED_TRACE(std::string(c.what) + " " + std::to_string(number));
      const std::string kept = read_file(c.missing);
      fs::remove(c.missing);
      // No callback is passed, because the call is expected to fail with its status before there
      // is a dialog to drive.
      const Presentation shown = zdtest::present(session(), number);
      EXPECT_EQ(shown.result, c.status);
      write_file(c.missing, kept);
    }
  }
}

}  // namespace
}  // namespace zvdlgtest
