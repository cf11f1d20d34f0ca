// Route, flags and log file name: [ZDB] at load, the setters, and the start
// and stop of logging.

#include <string>

#include "debug_profile.h"
#include "zdb_fixture.h"

namespace {

using zdbtest::kFirstWrite;
using zdbtest::ZdbTest;

// Route and flags are held in the library after loading, so rewriting WIN.INI alone changes
// neither.
TEST_F(ZdbTest, LoadReadsTheZdbSection) {
  load("[ZDB]\r\nMono=on\r\nAssert=ON\r\nDebugFlags=1234abcd\r\n");
  EXPECT_EQ(zdb.ZDBGetDebugRoute(), ZDB_ROUTE_MONO | ZDB_ROUTE_ASSERT);
  EXPECT_EQ(zdb.ZDBGetDebugFlags(), 0x1234ABCDu);
  // Later changes are seen only when the profile is read again.
  ztest::write_file("C:\\WINDOWS\\WIN.INI", "[ZDB]\r\nFile=on\r\n");
  EXPECT_EQ(zdb.ZDBGetDebugRoute(), ZDB_ROUTE_MONO | ZDB_ROUTE_ASSERT);
  // This call reads the file again, replaces both settings and returns the flags. The new section
  // has no DebugFlags, so the default comes back, and Mono and Assert are dropped rather than
  // merged with File.
  EXPECT_EQ(zdb.ZDBGetDebugProfile(), ZDB_DEFAULT_FLAGS);
  EXPECT_EQ(zdb.ZDBGetDebugRoute(), ZDB_ROUTE_FILE);
}

// Only the word "on" switches a route on, in either case and with blanks or quotes around it;
// "yes", "1", "true" and "onn" count as off. The flags are read as hex up to the first character
// that does not fit, so "12zz" gives 0x12. A missing DebugFlags key gives the default, but an
// empty one gives 0.
TEST_F(ZdbTest, ProfileKeysAndDefaults) {
  load();
  struct Case {
    const char* ini;
    UINT route;
    DWORD flags;
  } cases[] = {
      {"", 0, 0x30000000},
      {"[ZDB]\r\n", 0, 0x30000000},
      {"[zdb]\r\nmono=On\r\nCOMM=oN\r\nPrinter=ON\r\nFile=on\r\nFlush= on \r\nAssert=\"on\"\r\n", 0x3F, 0x30000000},
      {"[ZDB]\r\nMono=yes\r\nComm=1\r\nFile=true\r\nFlush=off\r\nAssert=onn\r\n", 0, 0x30000000},
      {"[ZDB]\r\nDebugFlags=00800000\r\n", 0, 0x00800000},
      {"[ZDB]\r\nDebugFlags=0x1F\r\n", 0, 0x1F},
      {"[ZDB]\r\nDebugFlags=FFFFFFFF\r\n", 0, 0xFFFFFFFF},
      {"[ZDB]\r\nDebugFlags=12zz\r\n", 0, 0x12},
      {"[ZDB]\r\nDebugFlags=zz\r\n", 0, 0},
      {"[ZDB]\r\nDebugFlags=\r\n", 0, 0},
      {"[ZDB]\r\nDebugFlags=123456789\r\n", 0, 0x23456789},  // kept to 32 bits
      {"[Other]\r\nMono=on\r\nDebugFlags=1\r\n", 0, 0x30000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    ztest::write_file("C:\\WINDOWS\\WIN.INI", c.ini);
    // This call must come first in each round, because it is the one that reads the new WIN.INI;
    // the two getters below report what it stored.
    EXPECT_EQ(zdb.ZDBGetDebugProfile(), c.flags);
    EXPECT_EQ(zdb.ZDBGetDebugFlags(), c.flags);
    EXPECT_EQ(zdb.ZDBGetDebugRoute(), c.route);
  }
}

// The two setters answer differently: the route setter returns the value just set, the flags
// setter the value it replaced. That is why the second flags call yields 0x5.
TEST_F(ZdbTest, SettersReturnTheNewRouteAndTheOldFlags) {
  load();
  EXPECT_EQ(zdb.ZDBSetDebugRoute(ZDB_ROUTE_FILE | ZDB_ROUTE_FLUSH), ZDB_ROUTE_FILE | ZDB_ROUTE_FLUSH);
  EXPECT_EQ(zdb.ZDBGetDebugRoute(), ZDB_ROUTE_FILE | ZDB_ROUTE_FLUSH);
  EXPECT_EQ(zdb.ZDBSetDebugFlags(0x5), ZDB_DEFAULT_FLAGS);
  EXPECT_EQ(zdb.ZDBSetDebugFlags(0x6), 0x5u);
  EXPECT_EQ(zdb.ZDBGetDebugFlags(), 0x6u);
}

TEST_F(ZdbTest, FileNameComesFromTheProfile) {
  // Puts a file in the folder so that the folder exists before the log is opened there.
  ztest::write_file("C:\\LOGS\\keep", "");
  load("[ZDB]\r\nFile=on\r\nFileName=C:\\logs\\Trace.LOG\r\n");
  zdb.ZDB_log("here");
  EXPECT_EQ(ztest::read_file("C:\\LOGS\\Trace.LOG"), kFirstWrite + "here\r\n");
  EXPECT_EQ(file(), "");
}

TEST_F(ZdbTest, FileNamesAreCutTo80Characters) {
  load();
  // The drive prefix is 3 characters and the run of n is 77, which makes exactly 80. The "cut"
  // added below is then the part that must disappear.
  std::string kept = "C:\\" + std::string(77, 'n');
  ASSERT_EQ(kept.size(), 80u);
  zdb.ZDBSetLogFile((kept + "cut").c_str());
  zdb.ZDBSetDebugRoute(ZDB_ROUTE_FILE);
  zdb.ZDB_log("x");
  EXPECT_EQ(ztest::read_file(kept), kFirstWrite + "x\r\n");
  zdb.ZDBSetLogFile(nullptr);
  zdb.ZDB_log("y");
  EXPECT_EQ(ztest::read_file(kept), kFirstWrite + "x\r\ny\r\n") << "a null name changes nothing";
}

// Starting adds the file route and stopping removes it, while Mono stays on throughout. The
// opening bytes go to the first file written after loading, so a.log has them and b.log does not.
TEST_F(ZdbTest, StartAndStopLogging) {
  load("[ZDB]\r\nMono=on\r\n");
  zdb.ZDB_start_logging("C:\\a.log");
  EXPECT_EQ(zdb.ZDBGetDebugRoute(), ZDB_ROUTE_MONO | ZDB_ROUTE_FILE);
  zdb.ZDB_log_fcn_entry("f");
  zdb.ZDB_log_fcn_exit("f", "1");
  EXPECT_EQ(zdb.ZDB_stop_logging(), 0);
  EXPECT_EQ(zdb.ZDBGetDebugRoute(), ZDB_ROUTE_MONO);
  zdb.ZDB_log("only to the debugger");
  zdb.ZDB_start_logging("C:\\b.log");
  zdb.ZDB_log_fcn_exit("g", "2");
  zdb.ZDB_log("after");
  EXPECT_EQ(ztest::read_file("C:\\a.log"), kFirstWrite + "-> f\r\n<- f = 1\r\n");
  // The new name takes effect; the blank line comes from this logging's own
  // exit line.
  EXPECT_EQ(ztest::read_file("C:\\b.log"), "<- g = 2\r\n\r\nafter\r\n");

  // The exit line for "h" is logged while the file route is off. The next log must still begin
  // directly with "fresh", without the blank line that normally follows an exit line.
  zdb.ZDB_stop_logging();
  zdb.ZDB_log_fcn_exit("h", "3");
  zdb.ZDB_start_logging("C:\\c.log");
  zdb.ZDB_log("fresh");
  EXPECT_EQ(ztest::read_file("C:\\c.log"), "fresh\r\n") << "the stop forgot the exit line";
}

TEST_F(ZdbTest, ChangingTheNameMovesTheOpenFile) {
  load("[ZDB]\r\nFile=on\r\n");
  zdb.ZDB_log("one");
  zdb.ZDBSetLogFile("C:\\two.log");
  zdb.ZDB_log("two");
  // Going back to the first name appends to that file: "one" is still there when "three" arrives,
  // and the opening bytes are not repeated.
  zdb.ZDBSetLogFile("ZDB.LOG");
  zdb.ZDB_log("three");
  EXPECT_EQ(file(), kFirstWrite + "one\r\nthree\r\n");
  EXPECT_EQ(ztest::read_file("C:\\two.log"), "two\r\n");
}

// The profile functions are called directly here, before the library is loaded. Routes that are
// not set are written as "off" instead of being left out, and the flags as eight hex digits.
TEST_F(ZdbTest, SaveWritesEveryKeyAndLoadReadsItBack) {
  zdb::DebugProfile saved;
  saved.route = ZDB_ROUTE_MONO | ZDB_ROUTE_FILE | ZDB_ROUTE_ASSERT;
  saved.flags = 0x0F000001;
  saved.file_name = "C:\\x.log";
  ASSERT_TRUE(zdb::save_debug_profile(saved));
  EXPECT_EQ(ztest::read_file("C:\\WINDOWS\\WIN.INI"),
            "[ZDB]\r\nMono=on\r\nComm=off\r\nPrinter=off\r\nFile=on\r\nFlush=off\r\nAssert=on\r\n"
            "FileName=C:\\x.log\r\nDebugFlags=0f000001\r\n");
  zdb::DebugProfile read = zdb::read_debug_profile();
  EXPECT_EQ(read.route, saved.route);
  EXPECT_EQ(read.flags, saved.flags);
  EXPECT_EQ(read.file_name, saved.file_name);

  // Loading with no argument leaves WIN.INI as it was just saved, so the library has to start from
  // the same settings.
  load();
  EXPECT_EQ(zdb.ZDBGetDebugRoute(), saved.route);
  EXPECT_EQ(zdb.ZDBGetDebugFlags(), saved.flags);
  zdb.ZDB_log("saved");
  EXPECT_EQ(ztest::read_file("C:\\x.log"), kFirstWrite + "saved\r\n");
}

TEST_F(ZdbTest, SaveKeepsOtherSectionsAndCutsTheName) {
  ztest::write_file("C:\\WINDOWS\\WIN.INI", "[intl]\r\nsDecimal=,\r\n[ZDB]\r\nMono=on\r\n");
  zdb::DebugProfile saved;
  saved.file_name = std::string(90, 'f');
  ASSERT_TRUE(zdb::save_debug_profile(saved));
  std::string text = ztest::read_file("C:\\WINDOWS\\WIN.INI");
  // Finding the text at position 0 shows that the foreign section kept its place and content, and
  // that the old Mono=on was replaced within [ZDB].
  EXPECT_EQ(text.find("[intl]\r\nsDecimal=,\r\n[ZDB]\r\nMono=off\r\n"), 0u);
  // The line end is part of the search, so a name longer than 80 characters would not match.
  EXPECT_NE(text.find("FileName=" + std::string(80, 'f') + "\r\n"), std::string::npos);
  EXPECT_NE(text.find("DebugFlags=30000000\r\n"), std::string::npos);
}

}  // namespace
