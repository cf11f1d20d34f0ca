// Engine Configuration (4): the rows of the board configuration, the
// choices by type and bus, the name and button rules, and what OK and
// Cancel leave in the file.

#include "engine_fixture.h"
#include "zrq/testing.h"

namespace zvdlgtest {
namespace {

namespace c = zvdlg::engine_config;

// The stand-in's boards and the file's lines agree: line n is board n.
constexpr char kBoards[] = "ENGINE1,1,300,10;SWENG1,0,0,-1;TX460,1,280,5;ENGINE3,1,310,11";
constexpr char kFile[] = "ENGINE1 TX3000 300 10\r\nSWENG1 TX450\r\nTX460 TX3000 280 5\r\nENGINE3 TX3000 310 11\r\n";

// Presents dialog 4 over a known board configuration. Tests compare the controls inside the script
// and the file after the dialog has ended.
class EngineConfig : public EngineTest {
 protected:
  // The base class writes its own boards and file, so both are replaced after its SetUp; the other
  // order would leave the base's rows in place.
  void SetUp() override {
    EngineTest::SetUp();
    set("ACB_STUB_BOARDS", kBoards);
    write_file(config(), kFile);
  }
  // Empties the field first, so the typed text replaces the name the dialog proposed instead of
  // joining it.
  void name(HWND d, const char* text) {
    SetWindowTextA(control(d, c::kName), "");
    ui::type(control(d, c::kName), text);
  }
  // Add, Replace and Delete, enabled or not.
  std::vector<bool> buttons(HWND d) { return {enabled(d, c::kAdd), enabled(d, c::kReplace), enabled(d, c::kDelete)}; }
};

TEST_F(EngineConfig, ListsTheFileRowsButTx460AndShowsTheFirst) {
  const Presentation shown = zdtest::present(
      session(), 4,
      [&](HWND d) {
        // The two blanks at the end belong to the row's text, which is why the tests that select a
        // row spell them out. A software row has neither address nor interrupt.
        EXPECT_EQ(items(d, c::kEngines),
                  (std::vector<std::string>{"ENGINE1 TX3000 300 10  ", "SWENG1 TX450  ", "ENGINE3 TX3000 310 11  "}));
        EXPECT_EQ(selected(d, c::kEngines), "ENGINE1 TX3000 300 10  ");
        EXPECT_EQ(selected(d, c::kType), "TX3000");
        EXPECT_EQ(selected(d, c::kIo), "300");
        EXPECT_EQ(selected(d, c::kIrq), "10");
        EXPECT_EQ(ui::text(control(d, c::kName)), "ENGINE1");
        EXPECT_EQ(items(d, c::kIo), (std::vector<std::string>{"300", "280", "2A0", "2C0", "340", "380", "3C0"}));
        EXPECT_EQ(items(d, c::kIrq), (std::vector<std::string>{"11", "3", "5", "6", "9", "10", "12", "15", "None"}));
        // A value the lists do not offer is shown as it stands.
        ui::select(control(d, c::kEngines), "ENGINE3 TX3000 310 11  ");
        // 310 is missing from the address list checked above, yet it must show, or replacing this
        // row would lose its address.
        EXPECT_EQ(selected(d, c::kIo), "310");
        EXPECT_EQ(buttons(d), (std::vector<bool>{false, true, true}));  // the name is taken, but its own
        zdtest::picture(d, "engine-configuration");
        ui::click(control(d, IDCANCEL));
      });
  EXPECT_EQ(shown.result, -52);
}

// Changing the type refills both lists for the session's bus and selects their first entries. Bus
// 1 is ISA; bus 2 has other addresses and fewer interrupts for the same TX3080.
TEST_F(EngineConfig, ChoicesFollowTheTypeAndTheBus) {
  struct Case {
    DWORD bus;
    const char* type;
    std::vector<std::string> io;
    std::vector<std::string> irq;
  };
  const Case cases[] = {
      {1, "TX3080", {"2D0", "2C0", "2B0", "2A0", "290", "280"}, {"11", "3", "5", "6", "9", "10", "12", "15", "None"}},
      {2, "TX3080", {"12D0", "22D0", "32D0", "42D0", "52D0", "12C0", "22C0", "32C0", "42C0", "52C0", "12B0", "22B0",
                     "32B0", "42B0", "52B0", "12A0", "22A0", "32A0", "42A0", "52A0"},
       {"11", "9", "10", "15", "None"}},
      {2, "TX1200", {"1000", "1100", "1200", "1300", "1400", "1500", "1600", "1700", "3000", "3100", "3200", "3300",
                     "3400", "3500", "3600", "3700"},
       {"11", "9", "10", "15", "None"}},
      {1, "TX450", {"None"}, {"None"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.bus) + " " + k.type);
    // Set before the dialog opens. All cases share one session, so each has to give its own bus.
    ASSERT_EQ(ZVSetSetting(session(), ZVS_dwBusType, k.bus, 4), ZERR_OK);
    zdtest::present(session(), 4, [&](HWND d) {
      ui::select(control(d, c::kType), k.type);
      EXPECT_EQ(items(d, c::kIo), k.io);
      EXPECT_EQ(items(d, c::kIrq), k.irq);
      EXPECT_EQ(selected(d, c::kIo), k.io[0]);
      EXPECT_EQ(selected(d, c::kIrq), k.irq[0]);
      // A software type offers "None" alone, and the test expects both combos disabled then.
      const bool hardware = k.io[0] != "None";
      EXPECT_EQ(enabled(d, c::kIo), hardware);
      EXPECT_EQ(enabled(d, c::kIrq), hardware);
      ui::click(control(d, IDCANCEL));
    });
  }
}

// A session that knows no bus type (the value 0xFFFF, which no set can
// give it: its range is 1 to 2) is warned about and taken as ISA.
TEST_F(EngineConfig, AMissingBusTypeIsWarnedAboutAndTakenAsIsa) {
  // Shows that the value cannot be set the normal way, which is why the test hook has to report
  // it.
  EXPECT_NE(ZVSetSetting(session(), ZVS_dwBusType, 0xFFFF, 4), ZERR_OK);
  const ZRQTestSettingReport noBus{ZRQ_TEST_VALUE, 0, 0, 0xFFFF};
  zrq_test_setting_report(session(), ZVS_dwBusType, &noBus);
  // With MCA stored underneath, a dialog that ignored the reported value would list 12D0 and its
  // like, so the ISA lists below prove that the fallback was taken.
  ASSERT_EQ(ZVSetSetting(session(), ZVS_dwBusType, 2, 4), ZERR_OK);
  const Presentation p = zdtest::present(session(), 4, [&](HWND d) {
    ui::select(control(d, c::kType), "TX3080");
    EXPECT_EQ(items(d, c::kIo), (std::vector<std::string>{"2D0", "2C0", "2B0", "2A0", "290", "280"}));
    EXPECT_EQ(items(d, c::kIrq), (std::vector<std::string>{"11", "3", "5", "6", "9", "10", "12", "15", "None"}));
    ui::click(control(d, IDCANCEL));
  });
  ASSERT_TRUE(p.shown);
  EXPECT_EQ(boxes_.texts(),
            std::vector<std::string>{"ZIVRA.INI file missing BUSTYPE=ISA or MCA statement. Assuming ISA."});
}

// The proposal is the type's prefix with the lowest number not in use. SWENG1 is taken, giving
// SWENG2; ENGINE1 and ENGINE3 are taken, so the gap ENGINE2 is filled.
TEST_F(EngineConfig, ATypeChangeProposesTheFirstFreeName) {
  zdtest::present(session(), 4, [&](HWND d) {
    ui::select(control(d, c::kType), "TX450");
    EXPECT_EQ(ui::text(control(d, c::kName)), "SWENG2");
    EXPECT_EQ(buttons(d), (std::vector<bool>{true, true, true}));  // software with both "None"
    ui::select(control(d, c::kType), "TX3080");
    EXPECT_EQ(ui::text(control(d, c::kName)), "ENGINE2");
    ui::click(control(d, IDCANCEL));
  });
}

// Add needs a name that no row has, Replace one that no other row has, and Delete does not depend
// on the name. "engine1" matches the selected row, so Replace stays available; "Sweng1" matches
// another row and blocks both.
TEST_F(EngineConfig, NamesAreUniqueWithoutRegardToCase) {
  zdtest::present(session(), 4, [&](HWND d) {
    struct Case {
      const char* name;
      std::vector<bool> buttons;  // ENGINE1 selected
    };
    const Case cases[] = {
        {"engine1", {false, true, true}},   // its own name
        {"Sweng1", {false, false, true}},   // another row's
        {"   ", {false, false, true}},      // only blanks
        {" NEW1 ", {true, true, true}},
    };
    for (const Case& k : cases) {
      SCOPED_TRACE(k.name);
      // Typing alone must update the buttons; the selected row stays ENGINE1 throughout.
      name(d, k.name);
      EXPECT_EQ(buttons(d), k.buttons);
    }
    ui::click(control(d, IDCANCEL));
  });
}

TEST_F(EngineConfig, DeletesFromTheHighestLineAndAppendsOnOk) {
  const Presentation shown = zdtest::present(session(), 4, [&](HWND d) {
    ui::select(control(d, c::kEngines), "SWENG1 TX450  ");
    ui::click(control(d, c::kDelete));
    EXPECT_EQ(selected(d, c::kEngines), "ENGINE3 TX3000 310 11  ");  // the same position
    ui::click(control(d, c::kDelete));
    EXPECT_EQ(selected(d, c::kEngines), "ENGINE1 TX3000 300 10  ");  // the new last row
    // With ENGINE1 the last row left, the type change proposes ENGINE2, address 2D0 and interrupt
    // 11; the next line changes the interrupt to 5.
    ui::select(control(d, c::kType), "TX3080");
    ui::select(control(d, c::kIrq), "5");
    ui::click(control(d, c::kAdd));
    EXPECT_EQ(items(d, c::kEngines),
              (std::vector<std::string>{"ENGINE1 TX3000 300 10  ", "ENGINE2 TX3080 2D0 5  "}));
    ui::click(control(d, IDOK));
  });
  EXPECT_EQ(shown.result, ZERR_OK);
  // The TX460 line, which the list does not show, must survive the save.
  EXPECT_EQ(read_file(config()), "ENGINE1 TX3000 300 10\r\nTX460 TX3000 280 5\r\nENGINE2 TX3080 2D0 5\r\n");
}

TEST_F(EngineConfig, ReplaceKeepsTheLineAndDropsItsOptions) {
  set("ACB_STUB_BOARDS", "ENGINE1,1,300,10;ENGINE3,1,310,11");
  // Boards and file are both rewritten so that line n is still board n.
  write_file(config(), "ENGINE1 TX3000 300 10\r\nENGINE3 TX3000 310 11\r\n");
  zdtest::present(session(), 4, [&](HWND d) {
    // Interrupt 10 is left alone, so the replaced row shows that untouched fields carry over from
    // the selected one.
    ui::select(control(d, c::kIo), "340");
    name(d, "BOARD1");
    ui::click(control(d, c::kReplace));
    EXPECT_EQ(items(d, c::kEngines)[0], "BOARD1 TX3000 340 10  ");
    ui::click(control(d, IDOK));
  });
  EXPECT_EQ(read_file(config()), "BOARD1 TX3000 340 10\r\nENGINE3 TX3000 310 11\r\n");
}

// Delete, Add and Replace work on the dialog's list until OK; the byte comparison at the end
// proves that none of them reached the file.
TEST_F(EngineConfig, CancelLeavesTheFileAsItWas) {
  const Presentation shown = zdtest::present(session(), 4, [&](HWND d) {
    ui::click(control(d, c::kDelete));
    ui::select(control(d, c::kType), "TX450");
    ui::click(control(d, c::kAdd));
    ui::click(control(d, c::kReplace));
    ui::click(control(d, IDCANCEL));
  });
  EXPECT_EQ(shown.result, -52);
  EXPECT_EQ(read_file(config()), kFile);
}

TEST_F(EngineConfig, AFailingWriteIsShownAfterTheDialogEnded) {
  // A line longer than the writer copies makes every write fail.
  const std::string file = std::string(kFile) + std::string(1100, 'X') + "\r\n";
  write_file(config(), file);
  // Takes over the message box policy from the fixture's boxes_, so the box has to be looked for
  // here.
  Boxes boxes;
  const Presentation shown = zdtest::present(session(), 4, [&](HWND d) {
    ui::click(control(d, c::kDelete));
    ui::click(control(d, IDOK));
  });
  // The result is still OK because the dialog has ended by the time the write fails; the box is
  // the user's sole sign of it.
  EXPECT_EQ(shown.result, ZERR_OK);
  ASSERT_EQ(boxes.texts().size(), 1u);
  // A failed save must leave the old file whole, not cut short or half written.
  EXPECT_EQ(read_file(config()), file);
}

// The new file is written beside the old one and renamed over it: the
// temporary folder, which may lie elsewhere or not be there, plays no part.
TEST_F(EngineConfig, TheNewFileIsWrittenBesideTheOld) {
  set("TEMP", root_path("C:\\NO\\SUCH\\FOLDER").string());
  Boxes boxes;
  const Presentation shown = zdtest::present(session(), 4, [&](HWND d) {
    ui::click(control(d, c::kDelete));
    ui::click(control(d, IDOK));
  });
  EXPECT_EQ(shown.result, ZERR_OK);
  EXPECT_TRUE(boxes.texts().empty());
  // ENGINE1, selected when the dialog opened, is the deleted row.
  EXPECT_EQ(read_file(config()), "SWENG1 TX450\r\nTX460 TX3000 280 5\r\nENGINE3 TX3000 310 11\r\n");
  // After the rename no temporary file may remain in the configuration's folder.
  for (const auto& entry : fs::directory_iterator(config().parent_path()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// Without lines to edit the dialog gives up before it shows, so no script is passed.
TEST_F(EngineConfig, WithoutTheFileTheDialogDoesNotOpen) {
  fs::remove(config());
  EXPECT_EQ(zdtest::present(session(), 4).result, -61);
}

}  // namespace
}  // namespace zvdlgtest
