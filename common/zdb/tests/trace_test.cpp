// Trace, entry, exit, error and dump lines, and where they go.

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "zdb_fixture.h"

namespace {

using zdbtest::kFirstWrite;
using zdbtest::ZdbTest;

// The smallest profiles that switch on one output: the first sends lines to the debugger alone,
// the second to the log file alone.
const char kMono[] = "[ZDB]\r\nMono=on\r\n";
const char kFile[] = "[ZDB]\r\nFile=on\r\n";

TEST_F(ZdbTest, FirstLineGoesToZdbLogAfterLineFeedPageEjectLineFeed) {
  load(kFile);
  zdb.ZDB_log("first %s", "line");
  zdb.ZDB_log("second");
  EXPECT_EQ(file(), kFirstWrite + "first line\r\nsecond\r\n");
  EXPECT_EQ(debugger_, "") << "Mono is off";
}

// Each open function indents by three blanks. An entry line is written at the depth before the
// call and returns the new depth; an exit line is written at the lowered depth, which it also
// returns. So "inner" is entered with three blanks and returns 2, and its exit line lines up with
// its entry line.
TEST_F(ZdbTest, EntryTraceAndExitLinesNest) {
  load(kMono);
  zdb.ZDB_log("before");
  EXPECT_EQ(zdb.ZDB_log_fcn_entry("outer"), 1);
  zdb.ZDB_log("inside %d", 1);
  EXPECT_EQ(zdb.ZDB_log_fcn_entry("inner"), 2);
  EXPECT_EQ(zdb.ZDB_log_fcn_exit("inner", "%d", 0), 1);
  EXPECT_EQ(zdb.ZDB_log_fcn_exit("outer", "%s", "ok"), 0);
  zdb.ZDB_log("after");
  EXPECT_EQ(zdb.ZDB_log_fcn_entry("next"), 1);
  EXPECT_EQ(zdb.ZDB_log_fcn_entry("deeper"), 2);
  // Without a line feed the two pieces share a line, yet each gets its own indent: six blanks for
  // depth 2 appear before "|more" too.
  zdb.ZDB_log_no_lf("no %s", "end");
  zdb.ZDB_log_no_lf("|more");
  EXPECT_EQ(debugger_,
            "before\r\n"
            "\r\n-> outer\r\n"        // a blank line after a trace line
            "   inside 1\r\n"
            "\r\n   -> inner\r\n"
            "   <- inner = 0\r\n"
            "<- outer = ok\r\n"
            "\r\nafter\r\n"           // and before a trace line after an exit line
            "\r\n-> next\r\n"
            "   -> deeper\r\n"        // none between entry lines
            "      no end      |more");
}

// The surplus exits must not be stored as a negative depth, or the next entry would return less
// than 1. The last exit also shows that a null name and a null format are accepted.
TEST_F(ZdbTest, NestingNeverGoesBelowZero) {
  load();
  EXPECT_EQ(zdb.ZDB_log_fcn_exit("unbalanced", ""), 0);
  EXPECT_EQ(zdb.ZDB_log_fcn_exit("unbalanced", ""), 0);
  EXPECT_EQ(zdb.ZDB_log_fcn_entry("f"), 1);
  EXPECT_EQ(zdb.ZDB_log_fcn_exit(nullptr, nullptr), 0);
}

// The stamp is the clock value padded to ten digits, enough for the largest 32-bit value,
// 4294967295. It stands before the indent but after a separating blank line. A piece written
// without a line feed gets no stamp.
TEST_F(ZdbTest, TimerOutputFlagStampsTraceEntryAndExitLines) {
  load("[ZDB]\r\nMono=on\r\nDebugFlags=00800000\r\n");
  zwin_test_clock_set(1234);
  zdb.ZDB_log("tick");
  zdb.ZDB_log_fcn_entry("f");
  zwin_test_clock_advance(10);
  zdb.ZDB_log("in");
  zdb.ZDB_log_no_lf("bare");
  zdb.ZDB_log_fcn_exit("f", "%d", 1);
  zwin_test_clock_set(4294967295u);
  zdb.ZDB_log("last");
  EXPECT_EQ(debugger_,
            "0000001234 : tick\r\n"
            "\r\n0000001234 : -> f\r\n"
            "0000001244 :    in\r\n"
            "   bare"
            "0000001244 : <- f = 1\r\n"
            "\r\n4294967295 : last\r\n");

  debugger_.clear();
  // The default flags, 0x30000000, do not contain the timer bit 0x00800000, so the stamp
  // disappears from the next line on.
  zdb.ZDBSetDebugFlags(ZDB_DEFAULT_FLAGS);
  zdb.ZDB_log("plain");
  EXPECT_EQ(debugger_, "plain\r\n");
}

// ZDB_LEVEL takes effect when logging starts, so each row sets it first and then starts a new log.
// Text without a number, such as "abc", silences tracing just as "0" does, whereas an empty value
// leaves it on.
TEST_F(ZdbTest, LevelZeroSilencesTraceEntryAndExitLines) {
  load();
  struct Case {
    const char* level;  // ZDB_LEVEL, null when not set
    bool traced;
  } cases[] = {
      {nullptr, true}, {"9", true}, {"0", false}, {"1", true}, {"", true}, {"abc", false}, {" 00", false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level != nullptr ? c.level : "(not set)");
    SetEnvironmentVariableA("ZDB_LEVEL", c.level);
    // A separate file for each row means the silent rows can be checked for a completely empty
    // log.
    std::string name = "C:\\level" + std::to_string(n++) + ".log";
    zdb.ZDB_start_logging(name.c_str());
    zdb.ZDB_log("trace");
    zdb.ZDB_log_no_lf("piece");
    EXPECT_EQ(zdb.ZDB_log_fcn_entry("f"), 1) << "the nesting is counted at every level";
    EXPECT_EQ(zdb.ZDB_log_fcn_exit("f", "0"), 0);
    std::string text = ztest::read_file(name);
    if (c.traced) {
      EXPECT_NE(text.find("trace\r\n"), std::string::npos);
      EXPECT_NE(text.find("piece"), std::string::npos);
      EXPECT_NE(text.find("-> f\r\n<- f = 0\r\n"), std::string::npos);
    } else {
      EXPECT_EQ(text, "");
    }
  }
}

// The variable is already "0" when the library loads, yet the first line is still written. Only
// the call that starts logging applies it, and the unchanged file then shows the second line was
// dropped.
TEST_F(ZdbTest, LevelIsThreeUntilLoggingStarts) {
  SetEnvironmentVariableA("ZDB_LEVEL", "0");
  load(kFile);
  zdb.ZDB_log("before the start");
  EXPECT_EQ(file(), kFirstWrite + "before the start\r\n");
  zdb.ZDB_start_logging("ZDB.LOG");
  zdb.ZDB_log("silenced");
  EXPECT_EQ(file(), kFirstWrite + "before the start\r\n");
}

// The list runs from the current depth down to 0. After "helper" has exited the depth is 2, so
// level 2 has no name, level 1 is "work" and level 0 is "main". The words "Today's date and time"
// are literal text in the line, not a clock value.
TEST_F(ZdbTest, ErrorLineListsTheFunctionsEntered) {
  load(kMono);
  zdb.ZDB_log_fcn_entry("main");
  zdb.ZDB_log_fcn_entry("work");
  zdb.ZDB_log_fcn_entry("helper");
  zdb.ZDB_log_fcn_exit("helper", "%d", -5);
  debugger_.clear();
  zdb.ZDB_log_error(-5, "bad %s", "page");
  EXPECT_EQ(debugger_,
            "\r\n"  // after the exit line
            "      ERROR = 0xfffffffb ( -5 ) Today's date and time - bad page\r\n"
            "        Level 2: \r\n"  // the exit forgot what was entered there
            "        Level 1: work\r\n"
            "        Level 0: main\r\n");

  // The hex form has at least four digits, so 7 appears as 0x0007. The second error directly
  // follows the first, which lets the last check look for an unwanted blank line between them.
  debugger_.clear();
  zdb.ZDB_log_error(0x1234, "");
  zdb.ZDB_log_error(7, "");
  EXPECT_NE(debugger_.find("ERROR = 0x1234 ( 4660 ) "), std::string::npos);
  EXPECT_NE(debugger_.find("ERROR = 0x0007 ( 7 ) "), std::string::npos);
  EXPECT_EQ(debugger_.find("\r\n\r\n"), std::string::npos) << "no blank line after an error line";
}

// Names are kept for levels 0 to 39 only. After 42 entries the depth is 42, so level 42 is empty
// because nothing was entered there, while 41 and 40 are empty because f41 and f40 were not kept.
// Deeper calls still count and indent: 3 * 42 blanks stand before each line.
TEST_F(ZdbTest, ErrorLinesAboveTheEntryStackHaveNoName) {
  load(kMono);
  for (int i = 0; i < 42; ++i) zdb.ZDB_log_fcn_entry(("f" + std::to_string(i)).c_str());
  debugger_.clear();
  zdb.ZDB_log_error(1, "deep");
  const std::string indent(3 * 42, ' ');
  EXPECT_NE(debugger_.find(indent + "  Level 42: \r\n" + indent + "  Level 41: \r\n" + indent + "  Level 40: \r\n" +
                           indent + "  Level 39: f39\r\n"),
            std::string::npos);
  EXPECT_NE(debugger_.find(indent + "  Level 0: f0\r\n"), std::string::npos);
}

TEST_F(ZdbTest, ErrorsAndDumpsAreWrittenAtLevelZero) {
  SetEnvironmentVariableA("ZDB_LEVEL", "0");
  load();
  // Starting the log is what puts level 0 into force; without this call the test would run at the
  // level used after loading.
  zdb.ZDB_start_logging("C:\\quiet.log");
  zdb.ZDB_log_error(-1, "still");
  const char bytes[] = "ab";
  zdb.ZDB_dump_block("b", bytes, 2);
  std::string text = ztest::read_file("C:\\quiet.log");
  EXPECT_NE(text.find("ERROR = 0xffffffff ( -1 ) Today's date and time - still\r\n  Level 0: \r\n"),
            std::string::npos);
  EXPECT_NE(text.find("Begin Block b"), std::string::npos);
}

TEST_F(ZdbTest, TwentyByteDumpHasTwoDataLines) {
  load(kMono);
  zdb.ZDB_log_fcn_entry("f");
  debugger_.clear();
  // The literal is split after 16 characters, where the first data line ends. The remaining four
  // bytes include 0x01 and 0xFF, which have no printable form and show as dots; the array's 21st
  // byte is the terminator and is not dumped.
  const char bytes[21] = "Hello, dump worl" "d!\x01\xff";
  zdb.ZDB_dump_block("page", bytes, 20);
  char address[40];
  std::snprintf(address, sizeof address, "%08lX", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(bytes)));
  // A full line has four groups of eight digits with a blank after each, 36 characters before the
  // text. The short line has one group and its blank, 9 characters, so 27 more blanks bring its
  // text to the same column.
  EXPECT_EQ(debugger_, std::string("   Begin Block page ( @0x") + address + ": Size = 20 )\r\n" +
                           "     48656C6C 6F2C2064 756D7020 776F726C Hello, dump worl\r\n" +
                           "     642101FF " + std::string(27, ' ') + "d!..\r\n" +
                           "   End Block\r\n");
}

// The rows are a null address, a low address that cannot be read, and a readable address with size
// 0. None may crash or produce a data line.
TEST_F(ZdbTest, DumpOfUnreadableMemoryWritesTheFrameOnly) {
  load(kMono);
  struct Case {
    const void* address;
    UINT size;
  } cases[] = {{nullptr, 16}, {reinterpret_cast<const void*>(0x10), 64}, {&cases, 0}};
  for (const Case& c : cases) {
    debugger_.clear();
    zdb.ZDB_dump_block(nullptr, c.address, c.size);
    EXPECT_EQ(debugger_.find("Begin Block (null) ( @0x"), 0u);
    // Comparing from the first closing bracket skips the address and size, and proves that the end
    // line follows the begin line directly.
    EXPECT_EQ(debugger_.substr(debugger_.find(")\r\n")), ")\r\nEnd Block\r\n");
  }
}

// The text has short lines as well as 300 characters without a break, so pieces must also be cut
// inside a run. Joined together, the pieces must give the whole text with a carriage return before
// each line feed.
TEST_F(ZdbTest, DebuggerGetsShortPiecesWithCarriageReturns) {
  load(kMono);
  std::string text;
  for (int i = 0; i < 30; ++i) text += "line " + std::to_string(i) + (i % 3 == 0 ? "\n" : " ");
  text += std::string(300, 'x') + "\n\n";
  zdb.ZDBDebugOut(text.c_str());
  std::string expected;
  for (char c : text) {
    if (c == '\n') expected += '\r';
    expected += c;
  }
  EXPECT_EQ(debugger_, expected);
  // The text grows to 544 characters with its carriage returns, so pieces of at most 98 need at
  // least six.
  EXPECT_GT(debugger_pieces_.size(), 5u);
  for (const std::string& piece : debugger_pieces_) {
    EXPECT_LE(piece.size(), 98u);
    EXPECT_NE(piece.back(), '\r') << "a line end is never split";
  }
  zdb.ZDBDebugOut(nullptr);
}

// Of the six routes, only Mono and File produce output here; the others select nothing by
// themselves. "printed" has no line end because ZDB_printf adds none.
TEST_F(ZdbTest, RoutesChooseTheOutputs) {
  load();
  struct Case {
    UINT route;
    bool debugger;
    bool file;
  } cases[] = {
      {0, false, false},
      {ZDB_ROUTE_COMM | ZDB_ROUTE_PRINTER | ZDB_ROUTE_FLUSH | ZDB_ROUTE_ASSERT, false, false},
      {ZDB_ROUTE_MONO, true, false},
      {ZDB_ROUTE_FILE, false, true},
      {ZDB_ROUTE_MONO | ZDB_ROUTE_FILE, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.route);
    debugger_.clear();
    std::string before = file();
    zdb.ZDBSetDebugRoute(c.route);
    zdb.ZDB_log("routed");
    zdb.ZDB_printf("printed");
    EXPECT_EQ(debugger_, c.debugger ? "routed\r\nprinted" : "");
    // Only growth is compared, because the first row that writes to the file also adds the opening
    // bytes.
    EXPECT_EQ(file().size() > before.size(), c.file);
  }
}

TEST_F(ZdbTest, LogFileTakesAtMost256BytesACall) {
  load(kFile);
  // Gets the opening bytes written now, so that the first row's comparison sees only its own text.
  zdb.ZDBDebugOut("");
  struct Case {
    std::string text;
    // The limit counts bytes after each line feed has become two. 254 letters and a line end make
    // exactly 256 and fit; 255 letters would need 257, so the line end is dropped whole. 200 line
    // feeds would need 400 bytes, so 128 pairs are kept.
    std::string written;
  } cases[] = {
      {std::string(300, 'a') + "\n", std::string(256, 'a')},
      {std::string(255, 'b') + "\n", std::string(255, 'b')},  // the line end does not fit whole
      {std::string(254, 'c') + "\n", std::string(254, 'c') + "\r\n"},
      {std::string(100, '\n'), [] {
         std::string s;
         for (int i = 0; i < 100; ++i) s += "\r\n";
         return s;
       }()},
      {std::string(200, '\n'), [] {
         std::string s;
         for (int i = 0; i < 128; ++i) s += "\r\n";
         return s;
       }()},
  };
  for (const Case& c : cases) {
    size_t before = file().size();
    zdb.ZDBDebugOut(c.text.c_str());
    EXPECT_EQ(file().substr(before), c.written);
  }
  // A trace line's text is cut the same way, but its line end still comes.
  size_t before = file().size();
  zdb.ZDB_log("%s", std::string(300, 'd').c_str());
  EXPECT_EQ(file().substr(before), std::string(256, 'd') + "\r\n");
}

// Deleting the file serves as the test for whether it is open. With the flush route, "one" has
// closed the file, so the deletion succeeds and takes that line with it; without it, the deletion
// fails and "one" remains in the expected text.
TEST_F(ZdbTest, FlushClosesTheFileAfterEveryLine) {
  load();
  struct Case {
    UINT route;
    const char* name;
    bool closed;
    const char* text;
  } cases[] = {
      {ZDB_ROUTE_FILE | ZDB_ROUTE_FLUSH, "C:\\flushed.log", true, "part end\r\n"},
      {ZDB_ROUTE_FILE, "C:\\held.log", false, "one\r\npart end\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zdb.ZDBSetDebugRoute(c.route);
    zdb.ZDBSetLogFile(c.name);
    zdb.ZDB_log("one");
    // An open log file cannot be deleted.
    EXPECT_EQ(DeleteFileA(c.name) != FALSE, c.closed);
    zdb.ZDBDebugOut("part");
    EXPECT_FALSE(DeleteFileA(c.name)) << "no line feed, so the file stays open";
    // The line feed completes the line, and with the flush route this closes the file again.
    zdb.ZDBDebugOut(" end\n");
    EXPECT_EQ(ztest::read_file(c.name), c.text) << "the first write of the process went to the deleted file";
  }
}

// A line that cannot be written is lost, not kept for later. The opening bytes are not used up by
// the failure: they still appear in the first file that does open.
TEST_F(ZdbTest, FileThatCannotBeOpenedTakesNothing) {
  load("[ZDB]\r\nFile=on\r\nFileName=C:\\NO\\SUCH\\FOLDER\\x.log\r\n");
  zdb.ZDB_log("lost");
  zdb.ZDBSetLogFile("C:\\found.log");
  zdb.ZDB_log("kept");
  EXPECT_EQ(ztest::read_file("C:\\found.log"), kFirstWrite + "kept\r\n");
}

TEST_F(ZdbTest, PrintfFormatsAndWrites) {
  load(kMono);
  // The count is that of the characters written: 3 for "a-5", 13 for the number, 4 for "beef" and
  // 2 blanks, 22 in all.
  EXPECT_EQ(zdb.ZDB_printf("%s-%d %ld %p", "a", 5, 1L << 40, reinterpret_cast<void*>(0xBEEF)), 22);
  EXPECT_EQ(debugger_, "a-5 1099511627776 beef");
  debugger_.clear();
  // Longer text is cut to the format buffer less its terminator, and the return value is the cut
  // length, not the length asked for.
  EXPECT_EQ(zdb.ZDB_printf("%s", std::string(3000, 'p').c_str()), ZDB_FORMAT_BUFFER - 1);
  EXPECT_EQ(debugger_, std::string(ZDB_FORMAT_BUFFER - 1, 'p'));
  debugger_.clear();
  EXPECT_EQ(zdb.ZDB_printf(nullptr), 0);
}

// The nesting depth is shared by the threads, so the indent of a line depends on how they
// interleave and is not checked. What must hold is that lines are not mixed and that no count is
// lost.
TEST_F(ZdbTest, LinesFromSeveralThreadsStayWhole) {
  load(kFile);
  constexpr int kThreads = 4;
  constexpr int kRounds = 300;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, t] {
      std::string name = "thread" + std::to_string(t);
      for (int i = 0; i < kRounds; ++i) {
        zdb.ZDB_log_fcn_entry(name.c_str());
        zdb.ZDB_log("%s round %d", name.c_str(), i);
        zdb.ZDB_log_fcn_exit(name.c_str(), "%d", i);
      }
    });
  }
  // The threads have to finish before the depth and the file are examined, or calls still running
  // would change both.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(zdb.ZDB_log_fcn_entry("after"), 1) << "every entry was matched by its exit";
  std::string text = file();
  size_t entries = 0;
  for (size_t at = 0; (at = text.find("-> thread", at)) != std::string::npos; ++at) {
    // "-> thread" is 9 characters and the thread number one digit, so the line end must start at
    // offset 10. This works only while there are at most ten threads.
    EXPECT_EQ(text.substr(at + 10, 2), "\r\n");
    ++entries;
  }
  // Four threads of 300 rounds give 1200 entry lines; a lost or broken one would lower the count.
  EXPECT_EQ(entries, size_t{kThreads * kRounds});
}

}  // namespace
