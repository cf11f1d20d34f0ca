// The driver entry through libisishost: instances, the chain, result
// encoding, error texts, the diagnostic registry values, the exception
// notice and messages out of order.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "entry_fixture.h"

namespace {

using isistest::EntryTest;

constexpr LONG kNotReady = static_cast<LONG>(0xEED00000u);  // -4400 << 16

TEST_F(EntryTest, AnInstanceAndItsLink) {
  isishost::DriverInstance& d = driver();
  EXPECT_NE(d.link().instance, 0u);
  EXPECT_LE(d.link().instance, 0xFFFFFFFFu);
  // A made-up instance is an instance without a driver object.
  EXPECT_EQ(library_->entry()(0x12345, SCAN_DRV_SET_ERROR, 7, 0), 0);
  EXPECT_EQ(library_->entry()(0xFFFFFFFFFFull, SCAN_DRV_LOAD, 0, 0), 0);
  // An unknown message answers 0 and calls nobody.
  next_.clear();
  EXPECT_EQ(d.send(0x777), 0);
  EXPECT_TRUE(next_.received().empty());
  // No link record, no instance.
  EXPECT_EQ(library_->entry()(0, SCAN_DRV_NDRIVER, 0, 0), -4501);
}

TEST_F(EntryTest, ModuleStatusesReachTheHostWithTheirTexts) {
  script(std::string(isistest::kBoardScript) + "[Commands]\r\n1=-24,-24\r\n");
  isishost::DriverInstance& d = opened(false);
  PixLink stack{}, page{};
  ASSERT_EQ(d.send(SCAN_DRV_NSTACK, 0, &stack), 0);
  const LONG result = d.send(SCAN_DRV_NPAGE, 0, &page);
  EXPECT_EQ(result, static_cast<LONG>(static_cast<DWORD>(static_cast<WORD>(-1024)) << 16));
  EXPECT_EQ(d.text(result), "Bad parameter in parameter list");
  EXPECT_EQ(registry_text("Last ZERR"), "-24 (0xffffffe8)");
  // With an error number set, errors carry it in their low half.
  ASSERT_EQ(d.send(SCAN_DRV_SET_ERROR, 7), 0);
  const LONG numbered = d.send(SCAN_DRV_NPAGE, 0, &page);
  EXPECT_EQ(numbered, static_cast<LONG>(static_cast<DWORD>(static_cast<WORD>(-1024)) << 16 | 7));
  EXPECT_EQ(d.text(numbered), "Bad parameter in parameter list");
  EXPECT_EQ(d.text(static_cast<LONG>(0xEE560007u)), "ZvrScan:End of zone.");
  EXPECT_EQ(d.text(static_cast<LONG>(0x80000007u)), "Error string was not found (PRG_ERR)");
}

// A status whose code would not fit 16 bits still reaches the host as a
// failure: the general failure's code, with the status itself as "Last ZERR".
TEST_F(EntryTest, StatusesBeyondSixteenBitsStillFail) {
  struct Case {
    LONG status;
    SHORT code;
    const char* text;
  } cases[] = {
      {-31768, -32768, nullptr},  // the last status whose code fits
      {-31769, -1001, "General failure"},
      {-32499, -1001, "General failure"},
      {-32506, -1001, "General failure"},
      {-2147483647 - 1, -1001, "General failure"},
  };
  for (const Case& c : cases) {
    script(std::string(isistest::kBoardScript) + "[Commands]\r\n1=" + std::to_string(c.status) + "\r\n");
    isishost::DriverInstance& d = opened(false);
    PixLink stack{}, page{};
    ASSERT_EQ(d.send(SCAN_DRV_NSTACK, 0, &stack), 0) << c.status;
    const LONG result = d.send(SCAN_DRV_NPAGE, 0, &page);
    EXPECT_LT(result, 0) << c.status;
    EXPECT_EQ(result, static_cast<LONG>(static_cast<DWORD>(static_cast<WORD>(c.code)) << 16)) << c.status;
    if (c.text != nullptr) {
      EXPECT_EQ(d.text(result), c.text) << c.status;
    }
    char zerr[40];
    std::snprintf(zerr, sizeof zerr, "%d (0x%x)", static_cast<int>(c.status), static_cast<unsigned>(c.status));
    EXPECT_EQ(registry_text("Last ZERR"), zerr);
    driver_.reset();
  }
}

TEST_F(EntryTest, TextsOfOtherDriversComeFromThem) {
  isishost::DriverInstance& d = opened();
  ASSERT_EQ(d.send(SCAN_DRV_SET_ERROR, 7), 0);
  next_.script(SCAN_DRV_GET_STRING, {55});
  char text[200] = "";
  EXPECT_EQ(d.send(SCAN_DRV_GET_STRING, 0xEE560009u, text), 55);
  ASSERT_EQ(next_.codes(), std::vector<DWORD>{SCAN_DRV_GET_STRING});
  EXPECT_EQ(next_.received()[0].value, 0xEE560009u);
  // A buffer that cannot take the text gets nothing.
  static const char kReadOnly[200] = "";
  EXPECT_EQ(d.send(SCAN_DRV_GET_STRING, 0xEE560000u, kReadOnly), static_cast<LONG>(0xEE6B0007u));
}

TEST_F(EntryTest, SetMessagesGoDownTheChain) {
  isishost::DriverInstance& d = opened();
  // A tag the driver does not know is not an error: it goes on, as message & 0xFFF.
  next_.script(SCAN_PARM_SET_LONG, {3});
  EXPECT_EQ(d.send(0x10000 | SCAN_PARM_SET_LONG, pix_value(5000), 12), 3);
  ASSERT_EQ(next_.received().size(), 1u);
  EXPECT_EQ(next_.received()[0].message, DWORD{SCAN_PARM_SET_LONG});
  EXPECT_EQ(next_.received()[0].value, pix_value(5000));
  EXPECT_EQ(next_.received()[0].pointer, 12u);
  // A rational asked for as a long: the driver takes nothing, the chain does.
  next_.clear();
  EXPECT_EQ(d.send(SCAN_PARM_SET_LONG, pix_value(PARM_YRESOLUTION), 12), 0);
  EXPECT_EQ(next_.codes(), std::vector<DWORD>{SCAN_PARM_SET_LONG});
  // A bad pointer ends the message here.
  next_.clear();
  EXPECT_EQ(d.send(SCAN_PARM_SET_RATIONAL, pix_value(PARM_XRESOLUTION), 0), static_cast<LONG>(0xEE6B0000u));
  EXPECT_TRUE(next_.received().empty());
}

TEST_F(EntryTest, WithoutANextDriverSetsAnswerThemselves) {
  isishost::DriverInstance& d = opened(false);
  EXPECT_EQ(d.send(SCAN_PARM_SET_LONG, pix_value(5000), 12), 0);
  EXPECT_EQ(d.send(SCAN_DRV_FORWARD), 0);
}

TEST_F(EntryTest, ForwardSendsTheImageParametersInOrder) {
  isishost::DriverInstance& d = opened();
  const std::vector<DWORD> tags = {277, 258, 259, 282, 283, 286, 287, 256, 257};
  EXPECT_EQ(d.send(SCAN_DRV_FORWARD), 0);
  const auto& got = next_.received();
  ASSERT_EQ(got.size(), tags.size() + 1);
  for (size_t i = 0; i < tags.size(); ++i) {
    EXPECT_EQ(got[i].value, tags[i]) << i;
    const bool rational = tags[i] == 282 || tags[i] == 283;
    EXPECT_EQ(got[i].message, rational ? DWORD{SCAN_PARM_SET_RATIONAL} : DWORD{SCAN_PARM_SET_LONG}) << i;
  }
  EXPECT_EQ(got[3].words[0], 300);
  EXPECT_EQ(got[3].words[1], 1);
  EXPECT_EQ(got.back().message, DWORD{SCAN_DRV_FORWARD});
}

TEST_F(EntryTest, DataGoesDownWithItsCountAndIsRecorded) {
  script(std::string(isistest::kBoardScript) + "dwScanPaperWidth=64\r\n[Page]\r\nWidth=64\r\nHeight=3\r\nDpi=300\r\n");
  script("[Values]\r\ndwScanPaperWidth=64\r\n[Page]\r\nWidth=64\r\nHeight=3\r\nDpi=300\r\n");
  isishost::DriverInstance& d = opened();
  PixLink stack{}, page{};
  ASSERT_EQ(d.send(SCAN_DRV_NSTACK, 0, &stack), 0);
  EXPECT_EQ(stack.instance, d.link().instance);
  ASSERT_EQ(d.send(SCAN_DRV_NPAGE, 0, &page), 0);
  // Something else is recorded first, so the end of the zone is a change.
  EXPECT_EQ(d.send(SCAN_PARM_GET_LONG, pix_value(999), &page), static_cast<LONG>(0xEE6A0000u));
  next_.clear();
  BYTE rows[16];
  EXPECT_EQ(d.send(SCAN_DRV_DATA, 8, rows), 8);
  ASSERT_EQ(next_.codes(), std::vector<DWORD>{SCAN_DRV_DATA});
  EXPECT_EQ(next_.received()[0].value, 8u);
  EXPECT_EQ(registry_text("Last RA61Error"), "8 (0x8) [0,8]");
  EXPECT_EQ(d.send(SCAN_DRV_DATA, 0, rows), 0);  // nothing asked: nothing given, nothing recorded
  EXPECT_EQ(registry_text("Last RA61Error"), "8 (0x8) [0,8]");
  EXPECT_EQ(d.send(SCAN_DRV_DATA, static_cast<WORD>(-5), rows), 0);
  EXPECT_EQ(d.send(SCAN_DRV_DATA, 4, rows), 0);  // less than a row
  EXPECT_EQ(d.send(SCAN_DRV_DATA, 16, rows), static_cast<LONG>(0xEE560000u));  // the last two rows
  EXPECT_EQ(registry_text("Last RA61Error"), "-296353792 (0xee560000) [-4522,0]");
  EXPECT_EQ(d.send(SCAN_DRV_DATA, 16, rows), static_cast<LONG>(0xEE560000u));
  // A buffer that cannot take the count.
  static const BYTE kReadOnly[16] = {};
  EXPECT_EQ(d.send(SCAN_DRV_DATA, 8, kReadOnly), static_cast<LONG>(0xEE6B0000u));
  EXPECT_EQ(d.send(SCAN_DRV_EPAGE), 0);
  EXPECT_EQ(d.send(SCAN_DRV_ESTACK), 0);
}

// A fault caught in a handler is shown and answers a failure, whatever the
// handler had got so far: the code of the host processor exception.
TEST_F(EntryTest, AFaultInAHandlerIsCaughtShownAndFails) {
  constexpr LONG kException = static_cast<LONG>(static_cast<DWORD>(static_cast<WORD>(-1289)) << 16);
  script("[Values]\r\ndwScanPaperWidth=64\r\n[Page]\r\nWidth=64\r\nHeight=3\r\nDpi=300\r\n");
  isishost::DriverInstance& d = opened();
  PixLink stack{}, page{};
  ASSERT_EQ(d.send(SCAN_DRV_NSTACK, 0, &stack), 0);
  ASSERT_EQ(d.send(SCAN_DRV_NPAGE, 0, &page), 0);
  next_.faultOn(SCAN_DRV_DATA);
  BYTE rows[8];
  EXPECT_EQ(d.send(SCAN_DRV_DATA, 8, rows), kException);  // 8 rows were read, none was delivered
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], "ZvrScan: Catch in PIXMAIN:SCAN_DRV_DATA (0x602)");
  EXPECT_EQ(d.text(kException), "Host processor exception");
  EXPECT_EQ(registry_text("Last RA61Error"), "-84475904 (0xfaf70000) [-1289,0]");
  // A fault before anything was got, with the error number in the low half.
  ASSERT_EQ(d.send(SCAN_DRV_SET_ERROR, 7), 0);
  next_.faultOn(SCAN_PARM_SET_LONG);
  EXPECT_EQ(d.send(SCAN_PARM_SET_LONG, pix_value(5000), 1), kException | 7);
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[1], "ZvrScan: Catch in PIXMAIN:SCAN_PARM_SET_LONG (0x321)");
}

TEST_F(EntryTest, EndsAtLevelZeroStayThere) {
  isishost::DriverInstance& d = opened();
  EXPECT_EQ(d.send(SCAN_DRV_ESTACK), 0);
  EXPECT_EQ(d.send(SCAN_DRV_ESTACK), 0);
  // The chain is still at the driver level: a set goes to its entry.
  next_.clear();
  EXPECT_EQ(d.send(SCAN_PARM_SET_LONG, pix_value(5000), 1), 0);
  EXPECT_EQ(next_.codes(), std::vector<DWORD>{SCAN_PARM_SET_LONG});
}

// Messages out of order: each sequence from a new instance, with the
// result of its last message.
struct Sequence {
  const char* name;
  bool initialize;
  std::vector<DWORD> messages;
  LONG last;
};

TEST_F(EntryTest, MessagesOutOfOrder) {
  script("[Values]\r\ndwScanPaperWidth=64\r\n[Page]\r\nWidth=64\r\nHeight=3\r\nDpi=300\r\n");
  const Sequence sequences[] = {
      {"data before a page", true, {SCAN_DRV_DATA}, static_cast<LONG>(0xEE520000u)},
      {"page before initialize", false, {SCAN_DRV_SPAGE}, kNotReady},
      {"stack before initialize", false, {SCAN_DRV_STACK}, kNotReady},
      {"parameter before initialize", false, {SCAN_PARM_GET_LONG}, kNotReady},
      {"new page before initialize", false, {SCAN_DRV_NPAGE}, kNotReady},
      {"a fourth level", true, {SCAN_DRV_NSTACK, SCAN_DRV_NPAGE, SCAN_DRV_NZONE, SCAN_DRV_NPAGE},
       static_cast<LONG>(0xEE6B0000u)},
      {"end before start", true, {SCAN_DRV_EPAGE}, 0},
      {"scan-ahead clear without a page", true, {SCAN_DRV_SCANAHEADCLEAR}, 0},
  };
  for (const Sequence& s : sequences) {
    isishost::DriverInstance& d = driver(false);
    if (s.initialize) {
      ASSERT_EQ(d.send(SCAN_DRV_INITIALIZE), 0) << s.name;
    }
    LONG result = 0;
    BYTE buffer[64];
    PixLink links[4] = {};
    int level = 0;
    for (DWORD m : s.messages) {
      const bool start = m == SCAN_DRV_NSTACK || m == SCAN_DRV_NPAGE || m == SCAN_DRV_NZONE;
      result = start ? d.send(m, 0, &links[level++ % 4])
                     : d.send(m, m == SCAN_DRV_DATA ? 8 : pix_value(259), buffer);
    }
    EXPECT_EQ(result, s.last) << s.name;
    driver_.reset();
  }
  // After the end of an instance its messages find nothing, a second end too.
  isishost::DriverInstance& d = driver(false);
  ASSERT_EQ(d.send(SCAN_DRV_INITIALIZE), 0);
  const DWORD_PTR gone = d.link().instance;
  EXPECT_EQ(d.end(), 0);
  EXPECT_EQ(library_->entry()(gone, SCAN_DRV_EDRIVER, 0, 0), 0);
  EXPECT_EQ(library_->entry()(gone, SCAN_DRV_SPAGE, 0, 0), kNotReady);  // the session went with it
  EXPECT_EQ(library_->entry()(gone, SCAN_DRV_SENDPARAMS, 0, 0), 0);
  EXPECT_EQ(library_->entry()(gone, SCAN_DRV_SET_ERROR, 3, 0), 0);
}

TEST_F(EntryTest, NoSourceMeansNoSession) {
  for (const std::string& entry : {std::string("Scripted=board1|scriptbrd.zpm\r\n"), std::string()}) {
    main_ini(entry);
    isishost::DriverInstance& d = driver(false);
    EXPECT_EQ(d.send(SCAN_DRV_INITIALIZE), 0);
    LONG v = 0;
    EXPECT_EQ(d.send(SCAN_PARM_GET_LONG, pix_value(259), &v), kNotReady);
    EXPECT_EQ(d.send(SCAN_DRV_SPAGE), kNotReady);
    driver_.reset();
  }
  main_ini("Scripted=board1|scriptbrd.zpm|engine1;Corvid;CV-20;\r\n");
  default_source("");
  isishost::DriverInstance& d = driver(false);
  EXPECT_EQ(d.send(SCAN_DRV_INITIALIZE), 0);
  EXPECT_EQ(d.send(SCAN_DRV_SPAGE), kNotReady);
}

TEST_F(EntryTest, AFailedSessionOpenIsKept) {
  script("[Commands]\r\n56=-41\r\n");
  isishost::DriverInstance& d = driver(false);
  EXPECT_EQ(d.send(SCAN_DRV_INITIALIZE), 0);
  EXPECT_EQ(d.send(SCAN_DRV_SPAGE), kNotReady);
  EXPECT_EQ(registry_text("Last ZERR"), "-41 (0xffffffd7)");
  // The module was destroyed again.
  EXPECT_EQ(log_of("destroy").size(), 1u);
}

}  // namespace

namespace {

// SCAN_DRV_ABOUT and SCAN_DRV_SET_MORE choose the module's dialog 4 or 2
// (setting 0x800A) and have the module show it (message 0x100A).
TEST_F(EntryTest, AboutAndMoreAreTheModulesOwnDialogs) {
  isishost::DriverInstance& d = opened();
  struct Case {
    DWORD message;
    const char* chosen;
  } cases[] = {{SCAN_DRV_ABOUT, "set 800a 0 4 "}, {SCAN_DRV_SET_MORE, "set 800a 0 2 "}};
  for (const Case& c : cases) {
    EntryTest::clear_log();
    EXPECT_EQ(d.send(c.message), 0) << c.message;
    const auto set = EntryTest::log_of("set 800a");
    ASSERT_EQ(set.size(), 1u) << c.message;
    EXPECT_EQ(set[0].rfind(c.chosen, 0), 0u) << set[0];
    EXPECT_EQ(EntryTest::log_of("dialog").size(), 1u) << c.message;
  }
}

// SCAN_DRV_USER0 refuses a bad request record before the board is opened,
// and a good record reaches the opening of the board the module names,
// which fails on this machine.
TEST_F(EntryTest, PassThroughChecksTheRecordFirst) {
  isishost::DriverInstance& d = opened();
  std::vector<BYTE> record(54, 0);
  const SHORT direction = 3, length = 6;
  std::memcpy(&record[0], &length, 2);
  std::memcpy(&record[12], &direction, 2);
  clear_log();
  EXPECT_EQ(d.send(SCAN_DRV_USER0, reinterpret_cast<DWORD_PTR>(record.data())), static_cast<LONG>(0xEE6B0000u));
  EXPECT_TRUE(log_of("get 0401").empty()) << "the board's name was not asked for";
  EXPECT_EQ(d.send(SCAN_DRV_USER0, 0), static_cast<LONG>(0xEE6B0000u));
  const SHORT none = 0;
  std::memcpy(&record[12], &none, 2);
  // No board of that name: a failure, and the scanner is not reached.
  const LONG unopened = d.send(SCAN_DRV_USER0, reinterpret_cast<DWORD_PTR>(record.data()));
  EXPECT_LT(unopened, 0);
  EXPECT_NE(unopened, static_cast<LONG>(0xEED00000u)) << "not the scanner's -4400";
}

}  // namespace
