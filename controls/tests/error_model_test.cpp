// The error model: the status table, raising, error texts, the value-pair
// lookups and the catch-all report.

#include <string>

#include "base_fixture.h"
#include "test_files.h"
#include "win/testing.h"

namespace zctltest {
namespace {

// Checks the path of an error: an engine status becomes an error id, the id becomes a raised
// exception with a text, and a guard reports whatever escapes the body it runs. The functions
// under test are static, so no control or session is needed. A Recorder captures the error and log
// lines for as long as it lives, and is therefore created anew where calls are compared. The guard
// also reads an ini file that outlasts a single test, so each guard test writes its own before
// running.
struct StatusCase {
  ZERR status;
  LONG id;
  bool logged;  // "Unable to translate ZERR status" once
};

TEST(MapZerrStatus, StatusesBecomeErrorIds) {
  // Zero and positive statuses all give 20127. Id 20084 is reached in two ways: -32502 maps to it
  // silently, while -196 has no translation and falls back to it with a log entry.
  const StatusCase cases[] = {
      {-38, 20026, false},     {-24, 20023, false},    {-30451, 20023, false}, {-52, 20028, false},
      {-53, 20028, false},     {-196, 20084, true},    {-303, 20084, true},    {-32502, 20084, false},
      {0, 20127, false},       {5, 20127, false},      {0x10000, 20127, false}, {-1, 20041, false},
      {-2, 20042, false},      {-21, 20165, false},    {-187, 20148, false},   {-188, 20147, false},
      {-298, 20450, false},    {-617, 20473, false},   {-31740, 49, false},    {-31738, 48, false},
      {-32362, 20084, true},   {-32511, 20084, false}, {-600, 20455, false},   {-616, 20471, false},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.status);
    Recorder recorder;
    EXPECT_EQ(CZivraOcx::MapZerrStatus(c.status), c.id);
    if (c.logged) {
      // Compares the whole list, so a second message or an unrelated one would fail too.
      EXPECT_EQ(recorder.calls, std::vector<std::string>{"err Unable to translate ZERR status " + std::to_string(c.status)});
    } else {
      EXPECT_TRUE(recorder.calls.empty());
    }
  }
}

TEST(ThrowErrorId, RaisesTheIdWithItsText) {
  const Raised connected = raised([] { CZivraOcx::ThrowErrorId(20118); });
  EXPECT_EQ(static_cast<DWORD>(connected.scode), 0x800A4E96u);
  EXPECT_EQ(connected.text, "Control already connected");
  // Id 0 is not treated as success: the call still raises, with the number 0.
  EXPECT_EQ(raised([] { CZivraOcx::ThrowErrorId(0); }).number, 0);
  EXPECT_EQ(raised([] { CZivraOcx::ThrowErrorId(380); }).text, "Invalid Property Value");
  // An id without a listed text still raises; its text is built from the number.
  EXPECT_EQ(raised([] { CZivraOcx::ThrowErrorId(20300); }).text, "Unknown Standard VB Error #20300");
}

TEST(LoadErrorText, ListedTextsAndUnknownIds) {
  // The last three have no text of their own, and the negative id keeps its sign in the fallback.
  // The text for 394 is the write-only one; the design-time refusal carries the same number with
  // different words.
  const std::pair<LONG, const char*> cases[] = {
      {7, "Out Of Memory"},         {64, "Bad Filename"},
      {394, "Property Is Write Only"}, {20160, "Bad handle or unable to access data with handle"},
      {20233, "Feature obsolete"},  {20300, "Unknown Standard VB Error #20300"},
      {20238, "Unknown Standard VB Error #20238"}, {-5, "Unknown Standard VB Error #-5"},
  };
  for (const auto& [id, text] : cases) {
    std::string out;
    CZivraOcx::LoadErrorText(id, out);
    EXPECT_EQ(out, text) << id;
  }
}

TEST(GetExceptionErrorCode, OnlyDispatchExceptionsCarryOne) {
  // The id is the low 16 bits of the code: 0x4E96 is 20118. An exception that is not a dispatch
  // exception gives 0, even when it holds a failure code.
  EXPECT_EQ(CZivraOcx::GetExceptionErrorCode(COleDispatchException::FromScode(0x800A4E96, "x")), 20118);
  EXPECT_EQ(CZivraOcx::GetExceptionErrorCode(COleException(E_FAIL)), 0);
}

// The row of -1 ends the table, since the searches are given no length. The key 0x10003 has the
// low half 3, which separates the full searches from the short ones.
constexpr zctl::ValuePair kPairs[] = {{1, 10}, {2, 20}, {0x10003, 30}, {-1, -1}};
// Ends for the short search at its first row.
constexpr zctl::ValuePair kShortEnd[] = {{0x5FFFF, 1}, {7, 2}};

TEST(Lookups, FindEndAndFail) {
  EXPECT_EQ(CZivraOcx::LookupByFirst(kPairs, 2), 20);
  EXPECT_EQ(CZivraOcx::LookupBySecond(kPairs, 30), 0x10003);
  // The row found is {0x10003, 30}, but only the low 16 bits of its key are returned, hence 3.
  EXPECT_EQ(CZivraOcx::LookupBySecondShort(kPairs, 30), 3);
  // The short search compares and ends on the first column's low 16 bits.
  EXPECT_EQ(CZivraOcx::LookupByFirstShort(kPairs, 3), 30);
  // A value that is not met before the end row raises 380, while a null table raises 20084.
  EXPECT_EQ(raised([] { CZivraOcx::LookupByFirst(kPairs, 5); }).number, 380);
  EXPECT_EQ(raised([] { CZivraOcx::LookupBySecond(kPairs, -7); }).number, 380);
  EXPECT_EQ(raised([] { CZivraOcx::LookupByFirst(nullptr, 1); }).number, 20084);
  EXPECT_EQ(raised([] { CZivraOcx::LookupByFirstShort(nullptr, 1); }).number, 20084);
  // The low half of 0x5FFFF is 0xFFFF, which is -1 as a 16-bit number and ends the search. The row
  // for 7 behind it is never reached.
  EXPECT_EQ(raised([] { CZivraOcx::LookupByFirstShort(kShortEnd, 7); }).number, 380);
}

// The report: the box unless RethrowError is LogOnly, the log line always,
// the exception passed on only for True (read afresh for each report).
struct ReportCase {
  const char* rethrow;  // nullptr: no key
  bool box;
  bool passed_on;
};

// record is static to fit the hook's plain function pointer, so the instance arrives through
// context.
struct Boxes {
  std::vector<std::string> seen;
  static int record(const char* text, const char* caption, UINT type, void* context) {
    static_cast<Boxes*>(context)->seen.push_back(std::string(text) + "|" + caption + "|" + std::to_string(type));
    return IDOK;
  }
};

TEST(CatchAll, RethrowErrorDecidesBoxAndPassingOn) {
  // The value is compared without regard to case. False behaves like a missing key: a box is shown
  // and the exception stops at the guard.
  const ReportCase cases[] = {{nullptr, true, false}, {"logonly", false, false}, {"LOGONLY", false, false},
                              {"TRUE", true, true},   {"true", true, true},      {"False", true, false}};
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.rethrow != nullptr ? c.rethrow : "(none)");
    // The case without a key writes an empty file, so no value from an earlier run can remain.
    ztest::write_file("C:\\WINDOWS\\Zivra200.ini",
                      c.rethrow != nullptr ? std::string("[ErrorLog]\nRethrowError=") + c.rethrow + "\n" : "");
    Boxes boxes;
    zwin_test_message_box_policy(&Boxes::record, &boxes);
    Recorder recorder;
    bool passed = false;
    // Starts as TRUE, so the FALSE expected below must come from the guard. When the exception
    // passes through, nothing is assigned and the value is not checked.
    BOOL ended = TRUE;
    try {
      ended = CZivraOcx::RunGuarded("ZOcxCtl", 984, [] { CZivraOcx::ThrowErrorId(420); });
    } catch (const COleDispatchException& e) {
      // Passing on counts only if the original code survives: 420 is 0x1A4, hence 0x800A01A4.
      passed = e.m_scError == static_cast<SCODE>(0x800A01A4u);
    }
    zwin_test_message_box_policy(nullptr, nullptr);
    EXPECT_EQ(passed, c.passed_on);
    if (!c.passed_on) {
      EXPECT_FALSE(ended);
    }
    // The log line is written in every case, also when the box is suppressed or the exception goes
    // on.
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"log Unhandled Error in 'ZOcxCtl' at line 984"});
    ASSERT_EQ(boxes.seen.size(), c.box ? 1u : 0u);
    if (c.box) {
      EXPECT_EQ(boxes.seen[0], "Unhandled Error in 'ZOcxCtl' at line 984|controls_base_tests|4112");
    }
  }
}

TEST(CatchAll, AnyExceptionIsReportedAndABodyThatEndsIsNot) {
  // No hook is installed in this test, so LogOnly keeps the report from opening a box.
  ztest::write_file("C:\\WINDOWS\\Zivra200.ini", "[ErrorLog]\nRethrowError=LogOnly\n");
  Recorder recorder;
  EXPECT_TRUE(CZivraOcx::RunGuarded("ZOcxCtl", 1, [] {}));
  // An int is thrown to show that the guard also catches what is not an exception class.
  EXPECT_FALSE(CZivraOcx::RunGuarded("Zocxcomm", 182, [] { throw 5; }));
  // The single entry proves both halves: the throwing body was logged, and the one that ended
  // normally left nothing.
  EXPECT_EQ(recorder.calls, std::vector<std::string>{"log Unhandled Error in 'Zocxcomm' at line 182"});
}

}  // namespace
}  // namespace zctltest
