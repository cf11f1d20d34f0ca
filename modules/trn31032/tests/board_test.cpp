// The module's connection on a simulated board: the real board access
// library, driver and loader over the board of a bus slot with its OS, its
// primitives and the scanner its keys name; the board's commands read back
// from the board OS.

#include "board_fixture.h"
#include "board_scanner/scanner_attr.h"
#include "pipeline/status.h"
#include "scanner/firmware_check.h"
#include "stack/driver_files.h"
#include "tilda310.h"

namespace {

using namespace trntest;

TEST_F(TrnBoardTest, OpenIdentifiesAndReservesTheScannerAndCloseTakesAllDown) {
  board(scanner("CV-20"));
  if (HasFatalFailure()) return;
  MemoryInstance m;
  configure(m, "engine1;Corvid;CV-20;");
  const size_t before = os().taken().size();
  ASSERT_EQ(command(m, trn::kCmdOpen), ZERR_OK);
  const std::vector<WORD> codes = codes_from(before);
  const auto task = std::find(codes.begin(), codes.end(), 29);
  ASSERT_NE(task, codes.end());
  EXPECT_EQ(os().taken()[before + static_cast<size_t>(task - codes.begin())].parameter(0), 13u) << "the host mailbox";
  for (WORD code : {56, 157, 148}) EXPECT_TRUE(has(codes, code)) << code;
  const auto calls = attributes_from(before);
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0].cls, 7);
  EXPECT_EQ(calls[1].cls, 3);
  EXPECT_EQ(calls[1].item, 17);
  EXPECT_TRUE(m->bConnectionOpen && m->bBoardOpen && m->bScannerOpen && m->bScannerKnown);
  EXPECT_TRUE(m->board.bScannerReserved);
  EXPECT_EQ(m->wBoardType, 11);
  EXPECT_GT(m->dwBoardMemory, 0u);
  EXPECT_NE(m->board.hostMailbox, -1);
  EXPECT_STREQ(m->board.szName, "engine1");
  EXPECT_STREQ(m->szDevDescrip, "Clearvane");
  EXPECT_STREQ(m->szMakeDesc, "Corvid Document Systems");
  EXPECT_STREQ(m->szModelDesc, "CV-20 Desktop");
  DWORD dpi = 0;
  EXPECT_EQ(m.get(trn::kDpi, &dpi), ZERR_OK) << "the scanner's settings are open now";

  const size_t open = os().taken().size();
  EXPECT_EQ(command(m, trn::kCmdOpen), ZERR_OK);
  EXPECT_EQ(os().taken().size(), open) << "a second open sends nothing";

  ASSERT_EQ(command(m, trn::kCmdClose), ZERR_OK);
  const std::vector<WORD> down = codes_from(open);
  const auto closes = attributes_from(open);
  ASSERT_EQ(closes.size(), 1u);
  EXPECT_EQ(closes[0].cls, 9);
  EXPECT_TRUE(has(down, 149));
  EXPECT_TRUE(has(down, 30)) << "the host mailbox task closed";
  closed(m);
  EXPECT_EQ(zrq::acb::use_count(), 0) << "the binding given back";
}

// A board whose scanner does not answer its status: -236, and nothing left
// open, though the board had been.
TEST_F(TrnBoardTest, AFailingScannerStatusIsTheWrongMake) {
  board(scanner("CV-20"));
  if (HasFatalFailure()) return;
  os().set_command(157, [](const acbboard::OsCommand&) -> std::optional<acbboard::OsAnswer> {
    acbboard::OsAnswer a;
    a.status = acbboard::kNoScanner;
    return a;
  });
  MemoryInstance m;
  configure(m, "engine1;Corvid;CV-20;");
  EXPECT_EQ(command(m, trn::kCmdOpen), trn::kWrongMake);
  closed(m);
  EXPECT_FALSE(m->bScannerKnown);
  EXPECT_EQ(zrq::acb::use_count(), 0);
}

// A scanner another instance holds is refused (-41); the open leaves
// nothing behind, and the holder keeps its reservation.
TEST_F(TrnBoardTest, AScannerReservedElsewhereIsRefused) {
  board(scanner("CV-20"));
  if (HasFatalFailure()) return;
  MemoryInstance first, second;
  configure(first, "engine1;Corvid;CV-20;");
  configure(second, "engine1;Corvid;CV-20;");
  ASSERT_EQ(command(first, trn::kCmdOpen), ZERR_OK);
  const size_t before = os().taken().size();
  EXPECT_EQ(command(second, trn::kCmdOpen), trn::kAlreadyReserved);
  closed(second);
  EXPECT_FALSE(has(codes_from(before), 149)) << "a refused reservation is not released";
  EXPECT_TRUE(first->bScannerOpen);
  EXPECT_EQ(command(first, trn::kCmdClose), ZERR_OK);
}

// A reservation the board refuses gives the translation of the board's
// status and leaves nothing open; the next open reserves.
TEST_F(TrnBoardTest, ARefusedReservationKeepsTheBoardsStatus) {
  struct Case {
    DWORD board;
    ZERR module;
  };
  for (const Case& c : {Case{0x5000000Bu, -106}, Case{0x5000000Cu, -22}, Case{0x30031024u, -166}}) {
    SCOPED_TRACE(c.board);
    board(scanner("CV-20"));
    if (HasFatalFailure()) return;
    scanner_standin().refuse_reservations(1, c.board);
    MemoryInstance m;
    configure(m, "engine1;Corvid;CV-20;");
    EXPECT_EQ(command(m, trn::kCmdOpen), c.module);
    closed(m);
    EXPECT_FALSE(scanner_standin().reserved());
    EXPECT_EQ(zrq::acb::use_count(), 0);
    EXPECT_EQ(command(m, trn::kCmdOpen), ZERR_OK);
    EXPECT_TRUE(m->board.bScannerReserved);
    EXPECT_EQ(command(m, trn::kCmdClose), ZERR_OK);
    TearDown();
    SetUp();
  }
}

TEST_F(TrnBoardTest, AnEmptyEngineNameOpensNothing) {
  board(scanner("CV-20"));
  if (HasFatalFailure()) return;
  MemoryInstance m;
  configure(m, ";Corvid;CV-20;");
  EXPECT_EQ(command(m, trn::kCmdOpen), trn::kNoEngine);
  closed(m);
}

// The destroy of an open instance takes the connection down with it.
TEST_F(TrnBoardTest, DestroyClosesAnOpenConnection) {
  board(scanner("CV-20"));
  if (HasFatalFailure()) return;
  {
    MemoryInstance m;
    configure(m, "engine1;Corvid;CV-20;");
    ASSERT_EQ(command(m, trn::kCmdOpen), ZERR_OK);
  }
  EXPECT_EQ(zrq::acb::use_count(), 0);
  MemoryInstance again;
  configure(again, "engine1;Corvid;CV-20;");
  EXPECT_EQ(command(again, trn::kCmdOpen), ZERR_OK) << "the scanner was released";
}

// A scanner whose release fails: the close still takes the board and the
// connection down, and returns that failure; so does the destroy.
TEST_F(TrnBoardTest, AFailingReleaseStillClosesTheConnection) {
  board(scanner("CV-20"));
  if (HasFatalFailure()) return;
  os().set_command(149, [](const acbboard::OsCommand&) -> std::optional<acbboard::OsAnswer> {
    acbboard::OsAnswer a;
    a.status = 0x30031001;  // a scanner that does not answer
    return a;
  });
  // The scanner grants every reservation, so the instance can open again.
  os().set_command(148, [](const acbboard::OsCommand&) -> std::optional<acbboard::OsAnswer> {
    acbboard::OsAnswer a;
    a.data.assign(4, 0);
    return a;
  });
  MemoryInstance m;
  configure(m, "engine1;Corvid;CV-20;");
  ASSERT_EQ(command(m, trn::kCmdOpen), ZERR_OK);
  EXPECT_EQ(command(m, trn::kCmdClose), -133);
  closed(m);
  EXPECT_EQ(zrq::acb::use_count(), 0);
  ASSERT_EQ(command(m, trn::kCmdOpen), ZERR_OK) << "a new open after the failed close";
  EXPECT_EQ(trn::destroyed(*m), -133);
  closed(m);
  EXPECT_EQ(zrq::acb::use_count(), 0);
  trn::created(*m);  // the fixture's destroy counts the instance once more
}

// Attribute calls: the scanner's own status in the answer is translated;
// paper out and a jam come back apart and the call succeeds.
TEST_F(TrnBoardTest, AttributeStatusesAndPaperFaults) {
  board(scanner("CV-20"));
  if (HasFatalFailure()) return;
  MemoryInstance m;
  configure(m, "engine1;Corvid;CV-20;");
  ASSERT_EQ(command(m, trn::kCmdOpen), ZERR_OK);
  const DWORD board = static_cast<DWORD>(m->board.number);
  struct Case {
    DWORD scannerStatus, key;
    ZERR result, paper;
  };
  const Case cases[] = {{0x3003100D, 0, ZERR_OK, -37},  // out of paper
                        {0x3003100E, 0, ZERR_OK, -38},  // jam
                        {0x3003101A, 0x0017, -157, 0},  // a status with its specific reason
                        {0x30031027, 0, -254, 0}};
  for (const Case& c : cases) {
    os().set_command(kScannerAttribute, [c](const acbboard::OsCommand&) -> std::optional<acbboard::OsAnswer> {
      acbboard::OsAnswer a;
      a.data.assign(24, 0);
      acbboard::put_dword(a.data, 12, c.scannerStatus);  // the status pair after the three values
      acbboard::put_dword(a.data, 16, c.key);
      return a;
    });
    ZERR paper = 99;
    DWORD pair[2] = {};
    EXPECT_EQ(trn::scn_attr_all(board, m->hScanner, trn::kAttrStatus, 0, 0, nullptr, nullptr, nullptr, &paper, pair),
              c.result)
        << std::hex << c.scannerStatus;
    EXPECT_EQ(paper, c.paper);
    EXPECT_EQ(pair[0], c.scannerStatus);
  }
  EXPECT_EQ(trn::scn_attr_string(board, m->hScanner, trn::kAttrCommit, 0, nullptr, 0), -24)
      << "neither a set nor a data read: the translation of 0x30031003";
  // A record in board order converts; the binding's failure is its own code.
  BYTE record[4] = {0x12, 0x34, 0x56, 0x78};
  EXPECT_EQ(trn::check_board_status(record, "d"), ZERR_OK);
  EXPECT_EQ(record[0], 0x78);
  os().set_command(kScannerAttribute, [](const acbboard::OsCommand&) -> std::optional<acbboard::OsAnswer> {
    acbboard::OsAnswer a;
    a.data.assign(24, 0);
    return a;
  });
  EXPECT_EQ(command(m, trn::kCmdClose), ZERR_OK);
  EXPECT_EQ(trn::check_board_status(record, "d"), 0x8405) << "not bound";
}

class TrnResetTest : public TrnBoardTest {
 protected:
  void SetUp() override {
    TrnBoardTest::SetUp();
    zrqtest::install_driver_files();
  }
  static std::string loader_script() { return ztest::read_file("C:\\ZIVRA\\DRIVERS\\LOADER.SCR"); }
};

// The board runs the CV-20's firmware; the open of a CV-90 fails on the
// model until the reset's script loads the CV-90's.
TEST_F(TrnResetTest, AnOpenWithResetLoadsTheBoardOnceForAnotherModelsFirmware) {
  std::string database = ztest::read_file("C:\\ZIVRA\\DRIVERS\\BPDRIVER.DAT");
  const size_t model = database.find("Model=CV90");
  ASSERT_NE(model, std::string::npos);
  database.insert(database.find('\n', model) + 1, "DeviceGroup=CorvidGroup\r\n");
  ztest::write_file("C:\\ZIVRA\\DRIVERS\\BPDRIVER.DAT", database);
  board(scanner("CV-20"));
  if (HasFatalFailure()) return;
  MemoryInstance m;
  configure(m, "engine1;Corvid;CV-90;");
  EXPECT_EQ(command(m, trn::kCmdOpen), trn::kWrongModel);
  closed(m);
  EXPECT_FALSE(ztest::file_exists("C:\\ZIVRA\\DRIVERS\\LOADER.SCR")) << "no reset without being asked";

  ASSERT_EQ(command(m, trn::kCmdOpenWithReset), ZERR_OK)
      << m->nResetStatus << "\n" << ztest::read_file("C:\\ZIVRA\\DRIVERS\\LOADER.LOG");
  const std::string script = loader_script();
  const size_t diag = script.find("DIAG engine1 C\r\n");
  ASSERT_NE(diag, std::string::npos) << script;
  EXPECT_LT(diag, script.find("OPEN engine1")) << "the board's first line";
  EXPECT_NE(script.find("LOADPRIM SCANNER CORVID CV90"), std::string::npos) << script;
  const std::string log = ztest::read_file("C:\\ZIVRA\\DRIVERS\\LOADER.LOG");
  size_t runs = 0;
  for (size_t at = log.find(": DIAG ENGINE1 C"); at != std::string::npos; at = log.find(": DIAG ENGINE1 C", at + 1)) {
    ++runs;
  }
  EXPECT_EQ(runs, 1u) << "the script ran once";
  EXPECT_TRUE(m->bScannerKnown);
  EXPECT_TRUE(m->bResetTried);
  EXPECT_EQ(m->nResetStatus, ZERR_OK);
  EXPECT_EQ(command(m, trn::kCmdClose), ZERR_OK);
}

// A reset that failed is not tried again: every later load gets its status.
TEST_F(TrnResetTest, ALoadAfterAFailedResetReturnsItsStatusWithoutTheLoader) {
  board(scanner("CV-20"));
  if (HasFatalFailure()) return;
  std::remove(ztest::native("C:\\ZIVRA\\DRIVERS\\acbos.out").c_str());
  MemoryInstance m;
  configure(m, "engine1;Corvid;CV-20;");
  const ZERR failed = command(m, trn::kCmdLoad);
  EXPECT_NE(failed, ZERR_OK);
  closed(m);
  std::remove(ztest::native("C:\\ZIVRA\\DRIVERS\\LOADER.SCR").c_str());
  EXPECT_EQ(command(m, trn::kCmdLoad), failed);
  EXPECT_FALSE(ztest::file_exists("C:\\ZIVRA\\DRIVERS\\LOADER.SCR")) << "the loader did not run again";
  EXPECT_EQ(command(m, trn::kCmdOpenWithReset), failed) << "the board no longer opens, and no new reset runs";
  EXPECT_FALSE(ztest::file_exists("C:\\ZIVRA\\DRIVERS\\LOADER.SCR"));
}

// The reset's script must stay under 4000 characters: a scanner whose
// database entry names a load script of 4000.
TEST_F(TrnResetTest, AnOverlongScriptIsRefused) {
  board(scanner("CV-20"));
  if (HasFatalFailure()) return;
  std::string database = ztest::read_file("C:\\ZIVRA\\DRIVERS\\BPDRIVER.DAT");
  const size_t model = database.find("Model=CV20");
  ASSERT_NE(model, std::string::npos);
  database.insert(database.find('\n', model) + 1, "LoadScript=C:\\ZIVRA\\DRIVERS\\BIG.SCR\r\n");
  ztest::write_file("C:\\ZIVRA\\DRIVERS\\BPDRIVER.DAT", database);
  std::string big;
  while (big.size() < 4000) big += "REM " + std::string(94, '-') + "\r\n";
  ztest::write_file("C:\\ZIVRA\\DRIVERS\\BIG.SCR", big.substr(0, 4000));
  MemoryInstance m;
  configure(m, "engine1;Corvid;CV-20;");
  EXPECT_EQ(command(m, trn::kCmdLoad), trn::kScriptTooLong);
  EXPECT_FALSE(ztest::file_exists("C:\\ZIVRA\\DRIVERS\\LOADER.SCR"));
}

// The annotation font as board font 32.
class TrnFontTest : public TrnBoardTest {
 protected:
  void SetUp() override {
    TrnBoardTest::SetUp();
    std::filesystem::create_directories(ztest::native("C:\\ZIVRA\\DRIVERS"));
    ASSERT_TRUE(coffwrite::save(ztest::native("C:\\ZIVRA\\DRIVERS\\HELV3P10.BFF"), coffwrite::font_file(256, 3)));
  }
  void answer_337(DWORD status) {
    os().set_command(337, [status](const acbboard::OsCommand&) -> std::optional<acbboard::OsAnswer> {
      acbboard::OsAnswer a;
      a.status = status;
      a.data.assign(8, 0);
      acbboard::put_dword(a.data, 0, 0x77);
      return a;
    });
    os().set_command(339, [](const acbboard::OsCommand&) -> std::optional<acbboard::OsAnswer> {
      return acbboard::OsAnswer{};
    });
  }
};

TEST_F(TrnFontTest, AFontAlreadyOnTheBoardIsDeletedAndLoadedAgain) {
  board(scanner("CV-20"));
  if (HasFatalFailure()) return;
  answer_337(0);
  MemoryInstance m;
  configure(m, "engine1;Corvid;CV-20;");
  ASSERT_EQ(command(m, trn::kCmdOpen), ZERR_OK);
  ASSERT_EQ(trn::load_font(*m), ZERR_OK);
  m->board.bFontLoaded = FALSE;  // as a board whose font outlived its host
  const size_t before = os().taken().size();
  ASSERT_EQ(trn::load_font(*m), ZERR_OK);
  const std::vector<WORD> codes = codes_from(before);
  const auto at = [&](WORD code) { return std::find(codes.begin(), codes.end(), code) - codes.begin(); };
  ASSERT_TRUE(has(codes, 9));
  EXPECT_LT(at(9), at(337)) << "deleted before it is taken into use";
  EXPECT_TRUE(m->board.bFontLoaded);
  EXPECT_STREQ(m->szLoadedFont, "C:\\FONTS\\HELV3P10.BFF");

  const size_t loaded = os().taken().size();
  ASSERT_EQ(trn::unload_font(*m), ZERR_OK);
  const std::vector<WORD> down = codes_from(loaded);
  ASSERT_EQ(down.size(), 2u);
  EXPECT_EQ(down[0], 339);
  EXPECT_EQ(os().taken()[loaded].parameter(0), 0x77u) << "the id 337 gave";
  EXPECT_EQ(down[1], 9);
  EXPECT_FALSE(m->board.bFontLoaded);
  EXPECT_EQ(command(m, trn::kCmdClose), ZERR_OK);
}

TEST_F(TrnFontTest, AFailingTakeIntoUseIsReturnedAndTheFontIsNotLoaded) {
  board(scanner("CV-20"));
  if (HasFatalFailure()) return;
  answer_337(0x40001001);
  MemoryInstance m;
  configure(m, "engine1;Corvid;CV-20;");
  ASSERT_EQ(command(m, trn::kCmdOpen), ZERR_OK);
  const size_t before = os().taken().size();
  EXPECT_EQ(trn::load_font(*m), -24);
  EXPECT_FALSE(m->board.bFontLoaded);
  EXPECT_EQ(codes_from(before).back(), 9) << "the font deleted again";
  EXPECT_EQ(command(m, trn::kCmdClose), ZERR_OK);
}

// The firmware check against a small scanner database: loader make 1 (Onyx),
// a model of type 11 (Atlas), and an ordinary make (Corvid).
TEST(TrnFirmware, MakeAndModelChecks) {
  main_ini("[Defaults]\r\nDirectory=C:\\ZIVRA\\FIRMWARE\r\n");
  ztest::write_file("C:\\ZIVRA\\FIRMWARE\\BPDRIVER.DAT",
                    "[SCANNER1]\r\nBasaltMakeId=1\r\nBasaltMake=Onyx\r\nMakeDesc=Onyx\r\nBasaltModelId=1\r\n"
                    "BasaltModel=OX-1\r\nModelDesc=OX-1\r\nType=ONYX\r\nModel=OX1\r\nTypeId=1\r\nModelId=30\r\n\r\n"
                    "[SCANNER2]\r\nBasaltMakeId=2\r\nBasaltMake=Atlas\r\nMakeDesc=Atlas\r\nBasaltModelId=1\r\n"
                    "BasaltModel=AS-1\r\nModelDesc=AS-1\r\nType=ATLAS\r\nModel=AS1\r\nTypeId=11\r\nModelId=5\r\n\r\n"
                    "[SCANNER3]\r\nBasaltMakeId=3\r\nBasaltMake=Corvid\r\nMakeDesc=Corvid\r\nBasaltModelId=1\r\n"
                    "BasaltModel=CV-20\r\nModelDesc=CV-20\r\nType=CORVID\r\nModel=CV20\r\nTypeId=7\r\nModelId=20\r\n");
  HANDLE tilda = 0;
  ASSERT_EQ(TILInitTilda(&tilda), ZERR_OK);
  struct Case {
    const char *make, *model;
    WORD reportedMake, reportedModel;
    ZERR expected;
  };
  const Case cases[] = {
      {"Onyx", "OX-1", 1, 30, ZERR_OK},  {"Onyx", "OX-1", 1, 31, ZERR_OK},   {"Onyx", "OX-1", 1, 32, -237},
      {"Onyx", "OX-1", 2, 30, -236},     {"Atlas", "AS-1", 0, 5, ZERR_OK},   {"Atlas", "AS-1", 11, 5, ZERR_OK},
      {"Atlas", "AS-1", 3, 5, -236},     {"Atlas", "AS-1", 0, 6, -237},      {"Corvid", "CV-20", 7, 21, -237},
      {"Corvid", "CV-20", 0, 20, -236},
  };
  for (const Case& c : cases) {
    BYTE answer[96] = {};
    std::memcpy(answer, &c.reportedMake, 2);
    std::memcpy(answer + 14, &c.reportedModel, 2);
    EXPECT_EQ(zrq::scanner::check_firmware(tilda, c.make, c.model, answer), c.expected)
        << c.make << " " << c.model << " " << c.reportedMake << " " << c.reportedModel;
  }
  // A model the database lacks: the lookup's failure.
  LONG make = 0, model = 0;
  ASSERT_EQ(TIL_GetMakeIdFromName(tilda, "Corvid", &make), ZERR_OK);
  const ZERR missing = TIL_GetModelIdFromName(tilda, make, "CV-21", &model);
  ASSERT_NE(missing, ZERR_OK);
  BYTE answer[96] = {7, 0};
  EXPECT_EQ(zrq::scanner::check_firmware(tilda, "Corvid", "CV-21", answer), missing);
  TILDestroyTilda(tilda);
}

}  // namespace
