// Loader scripts: generation from the session's boards and scanner and the
// scanner database, the script files, and runs through the stand-in loader
// (which traces each line it is given and fails the lines the test names).

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "acb_stub_fixture.h"
#include "session_fixture.h"

namespace zrqtest {
namespace {

const std::string kLevel0 =
    "DIR C:\\ZIVRA\\DRIVERS\r\nOPEN ENGINE0\r\nACTIVE 1\r\nLOADOS\r\nSET 100 12 1000 0\r\nSTARTOS\r\n"
    "MINGEN 400\r\nLOADPRIM TIMER\r\nLOADPRIM UART\r\nLOADPRIM IMAGE\r\nLOADPRIM SCOMP\r\nLOADPRIM COMP\r\n"
    "LOADPRIM LCA\r\n"
    "LOADTASK 80300191 MBSCAN.OUT\r\nSTARTTASK 80300191 1 20 2048 1\r\n"
    "LOADTASK 80300192 MBROT.OUT\r\nSTARTTASK 80300192 2 30 2048 2\r\n"
    "LOADTASK 80300193 MBCOMP.OUT\r\nSTARTTASK 80300193 3 35 2048 3\r\n"
    "LOADTASK 80300194 MBSCALE.OUT\r\nSTARTTASK 80300194 4 30 2048 4\r\n"
    "LOADTASK 80300195 MBDECOMP.OUT\r\nSTARTTASK 80300195 5 25 2048 5\r\n"
    "MINGEN 0\r\n";

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Engines: ENGINE0 a board of no special family (TX3000), ENGINE1 its slave,
// ENGINE2 model 780 (TX3080), ENGINE3 model 272 (TX3200), ENGINE4 a board
// without I/O (TX450).
constexpr char kBoards[] = "ENGINE0,1,300,10;ENGINE1,1,310,11;ENGINE2,6,320,5;ENGINE3,12,330,7;ENGINE4,0,0,-1";

class ScriptTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    install_board_stubs(AccessStub::kFull, true);
    ::setenv("ACB_STUB_BOARDS", kBoards, 1);
    ::setenv("ACB_STUB_LOADER_TRACE", trace_.c_str(), 1);
  }
  void TearDown() override {
    for (const char* name : {"ACB_STUB_BOARDS", "ACB_STUB_LOADER_TRACE", "ACB_STUB_LOADER_FAIL", "ACB_STUB_WORD"}) {
      ::unsetenv(name);
    }
    EXPECT_EQ(zrq::acb::use_count(), 0);
    remove_board_stubs();
    SessionTest::TearDown();
  }

  HANDLE board_session(const char* master, const char* make = "", const char* model = "") {
    HANDLE s = open();
    ZVSession& r = record(s);
    std::strcpy(r.board[0].szName, master);
    std::strcpy(r.szMakeToken, make);
    std::strcpy(r.szModelToken, model);
    return s;
  }

  // The generated script, with the status and the length expected.
  std::string generate(HANDLE s, DWORD level, DWORD flags, ZERR expected = ZERR_OK, DWORD size = 4096) {
    std::string buffer(size, '#');
    DWORD length = 12345;
    EXPECT_EQ(ZVScriptGenerate(s, level, flags, buffer.data(), size, &length), expected);
    const std::string text = buffer.c_str();
    if (expected == ZERR_OK || expected == ZERR_BUFFER_SMALL) {
      EXPECT_EQ(length, text.empty() ? 0 : text.size() + 1);
    }
    return text;
  }

  std::vector<std::string> traced() const { return lines_of(ztest::read_file(trace_)); }

  const std::string trace_ = ztest::native("C:\\loader-trace.txt");
};

TEST_F(ScriptTest, TheLevel0ScriptOfOneBoard) {
  EXPECT_EQ(generate(board_session("ENGINE0"), 0, 0), kLevel0);
  // Engine names match the records without regard to case; the script keeps the session's.
  const auto lines = lines_of(generate(board_session("engine0"), 0, 0));
  EXPECT_TRUE(has(lines, "OPEN engine0"));
}

TEST_F(ScriptTest, LinesByFlagsLevelAndModel) {
  struct Case {
    const char* what;
    const char* engine;
    DWORD level;
    DWORD flags;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  ::setenv("ACB_STUB_WORD", "31", 1);  // the 780's probe word 0x0031: a SCSI scanner
  const Case cases[] = {
      {"diagnostics", "ENGINE0", 0, 0x0C, {"DIAG ENGINE0 I B1 C"}, {}},
      {"diagnostic check", "ENGINE0", 0, 0x04, {"DIAG ENGINE0 C"}, {}},
      {"level 1", "ENGINE0", 1, 0,
       {"LOADPRIM TEXT", "LOADPRIM PATCH", "LOADPRIM BARRD", "LOADPRIM SKEW", "LOADTASK 80300196 MBBAR.OUT",
        "STARTTASK 80300198 8 30 2048 8"},
       {"LOADTASK 80300199 MBPATCH.OUT"}},
      {"scanner line", "ENGINE0", 0, 0x01, {"LOADPRIM SCANNER CORVID CV20 SIMPLEX", "LOADPRIM LCA"}, {}},
      {"model 780 over SCSI", "ENGINE2", 0, 0x01,
       {"LOADPRIM CLOCK", "LOADPRIM IMG1", "LOADPRIM SCSI TERM_DEFAULT",
        "LOADPRIM SCANNER CORVID CV20 ID_DEFAULT LUN_DEFAULT SIMPLEX"},
       {"LOADPRIM UART", "LOADPRIM LCA"}},
      {"model 272", "ENGINE3", 0, 0,
       {"LOADPRIM CLOCK", "LOADPRIM PHL", "LOADTASK 111 MBSCALE.O", "LOADPRIM DMA", "LOADPRIM PIE", "LOADPRIM UART",
        "LOADTASK 80300191 MBSCAN.O", "LOADPRIM LCA"},
       {"LOADPRIM IMG1", "LOADTASK 80300191 MBSCAN.OUT"}},
      {"scanner only", "ENGINE0", 1, 0x10,
       {"OPEN ENGINE0", "ACTIVE 1", "UNLOADPRIM SCANNER ", "LOADPRIM SCANNER CORVID CV20 SIMPLEX"},
       {"LOADOS", "MINGEN 0", "LOADTASK 80300191 MBSCAN.OUT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto lines = lines_of(generate(board_session(c.engine, "Corvid", "CV-20"), c.level, c.flags));
    for (const std::string& line : c.present) EXPECT_TRUE(has(lines, line)) << line;
    for (const std::string& line : c.absent) EXPECT_FALSE(has(lines, line)) << line;
  }
}

// A model that needs two boards covers the slave too, as board 2.
TEST_F(ScriptTest, TwoBoards) {
  HANDLE s = board_session("ENGINE0", "Basalt", "BX-6000");
  std::strcpy(record(s).board[1].szName, "ENGINE1");
  const auto lines = lines_of(generate(s, 0, 0x01));
  EXPECT_TRUE(has(lines, "OPEN ENGINE1"));
  EXPECT_TRUE(has(lines, "ACTIVE 2"));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "LOADPRIM SCANNER BASALT BX6000 DUPLEX"), 2);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "MINGEN 0"), 2);
  // A slave without I/O cannot carry the scanner's second half.
  std::strcpy(record(s).board[1].szName, "ENGINE4");
  generate(s, 0, 0x01, -32440);
}

TEST_F(ScriptTest, ScriptsThatAreNotMade) {
  HANDLE s = board_session("ENGINE4");
  EXPECT_EQ(generate(s, 0, 0), "") << "a board without I/O gets no script";
  std::strcpy(record(s).board[0].szName, "");
  generate(s, 0, 0, -32440);
  std::strcpy(record(s).board[0].szName, "ENGINE7");
  generate(s, 0, 0, -32440);
  std::strcpy(record(s).board[0].szName, "ENGINE0");
  generate(s, 2, 0, -109);
  record(s).bActiveSourceIsZPM = TRUE;
  EXPECT_EQ(generate(s, 0, 0), "") << "a software source";
  DWORD length = 0;
  char buffer[8];
  EXPECT_EQ(ZVScriptGenerate(static_cast<HANDLE>(77), 0, 0, buffer, sizeof buffer, &length), ZERR_BAD_HANDLE);
  EXPECT_EQ(ZVScriptGenerate(s, 0, 0, nullptr, 8, &length), ZERR_BAD_POINTER);
  EXPECT_EQ(ZVScriptGenerate(s, 0, 0, buffer, sizeof buffer, nullptr), ZERR_BAD_POINTER);
}

// The lines that fit stay; the length counts them and the terminator.
TEST_F(ScriptTest, ABufferThatRunsOut) {
  HANDLE s = board_session("ENGINE0");
  const std::string text = generate(s, 0, 0, ZERR_BUFFER_SMALL, 100);
  EXPECT_EQ(text, kLevel0.substr(0, text.size()));
  EXPECT_LT(text.size(), 100u);
  EXPECT_GT(text.size() + 2 + lines_of(kLevel0)[lines_of(text).size()].size(), 99u);
}

// Without a log or board folder in the main INI file the loader's files go
// to the Windows folder of the machine root, not into the current folder.
TEST_F(ScriptTest, WithoutAFolderTheScriptGoesToTheWindowsFolder) {
  ASSERT_TRUE(WritePrivateProfileStringA("Defaults", "LogDirectory", nullptr, "Zivra200.ini"));
  ASSERT_TRUE(WritePrivateProfileStringA("Defaults", "Directory", nullptr, "Zivra200.ini"));
  // Run from a folder of its own, so that only this save could put a file there.
  const std::filesystem::path here = ztest::native("C:\\WORK");
  std::filesystem::create_directories(here);
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(here);
  const std::string text = "OPEN ENGINE0\r\n";
  EXPECT_EQ(ZVScriptSave(nullptr, text.c_str(), static_cast<DWORD>(text.size() + 1)), ZERR_OK);
  std::filesystem::current_path(before);
  EXPECT_FALSE(std::filesystem::exists(here / "LOADER.SCR"));
  const std::string saved = ztest::read_file(ztest::native("C:\\WINDOWS\\LOADER.SCR"));
  EXPECT_EQ(saved.substr(saved.find("\r\n") + 2), text);
}

TEST_F(ScriptTest, SaveLoadAndTheDefaultScript) {
  const std::string path = "C:\\ZIVRA\\DRIVERS\\LOADER.SCR";
  std::string text = "OPEN ENGINE0\r\nACTIVE 1\r\n";
  const std::string caller = text + "XYZ";  // not terminated within the size given
  EXPECT_EQ(ZVScriptSave(nullptr, caller.c_str(), static_cast<DWORD>(text.size() + 1)), ZERR_OK);
  EXPECT_EQ(caller, text + "XYZ") << "the caller's text is not changed";
  const std::string saved = ztest::read_file(ztest::native(path));
  ASSERT_EQ(saved.rfind("REM ***** Created : ", 0), 0u) << saved;
  EXPECT_EQ(saved.substr(saved.find("\r\n") + 2), text);

  std::string buffer(saved.size() + 10, '#');
  DWORD read = 0;
  EXPECT_EQ(ZVScriptLoad("", buffer.data(), static_cast<DWORD>(buffer.size()), &read), ZERR_OK);
  EXPECT_EQ(buffer.substr(0, read), saved);
  EXPECT_EQ(ZVScriptLoad("C:\\NOWHERE\\X.SCR", buffer.data(), 10, &read), ZERR_READ);
  EXPECT_EQ(ZVScriptLoad(path.c_str(), nullptr, 10, &read), ZERR_BAD_POINTER);
  EXPECT_EQ(ZVScriptSave(nullptr, nullptr, 10), ZERR_BAD_POINTER);

  // A model without its own script gets the generated one; one whose script
  // file is missing fails the load.
  HANDLE s = board_session("ENGINE0", "Corvid", "CV-20");
  std::string out(4096, '\0');
  DWORD length = 0;
  EXPECT_EQ(ZVScriptDefault(s, 0, 0, out.data(), 4096, &length), ZERR_OK);
  EXPECT_EQ(std::string(out.c_str()), kLevel0);
  std::strcpy(record(s).szModelToken, "BX-6000");
  std::strcpy(record(s).szMakeToken, "Basalt");
  EXPECT_EQ(ZVScriptDefault(s, 0, 0x01, out.data(), 4096, &length), ZERR_READ);
}

ZERR WINAPI record_progress(DWORD_PTR value, LPCSTR line, DWORD percent) {
  auto* seen = reinterpret_cast<std::vector<std::pair<std::string, DWORD>>*>(value);
  seen->emplace_back(std::string(line, std::strcspn(line, "\r\n")), percent);
  return seen->size() == 10 ? 4711 : ZERR_OK;
}

TEST_F(ScriptTest, RunsReportProgressAndStopAtAFailingLine) {
  HANDLE s = board_session("ENGINE0");
  const std::string three = "OPEN ENGINE0\r\nACTIVE 1\r\nLOADOS\r\n";
  std::vector<std::pair<std::string, DWORD>> seen;
  char failed[80] = "untouched";
  EXPECT_EQ(ZVBoardLoad(s, record_progress, reinterpret_cast<DWORD_PTR>(&seen), three.c_str(),
                        static_cast<DWORD>(three.size() + 1), failed, sizeof failed),
            ZERR_OK);
  const std::vector<std::pair<std::string, DWORD>> expected = {{"OPEN ENGINE0", 0}, {"ACTIVE 1", 25}, {"LOADOS", 50}};
  EXPECT_EQ(seen, expected);
  EXPECT_STREQ(failed, "untouched");
  EXPECT_EQ(traced(), (std::vector<std::string>{"open 1 C:\\ZIVRA\\DRIVERS\\LOADER.LOG", "OPEN ENGINE0",
                                                "ACTIVE 1", "LOADOS", "close"}));
  EXPECT_NE(ztest::read_file(ztest::native("C:\\ZIVRA\\DRIVERS\\LOADER.SCR")).find(three), std::string::npos);

  struct Case {
    const char* what;
    std::string script;
    const char* fail;
    DWORD failedSize;
    ZERR status;
    const char* failedLine;
    size_t linesRun;
  };
  const ZERR lineFailed = ZRQStatusXlate(0x70002001u, 0);
  const std::string scanner = "LOADPRIM SCANNER CORVID CV20 " + std::string(90, 'S') + "\r\n";
  const Case cases[] = {
      {"unloading goes on", "UnLoadPrim SCANNER \r\nLOADOS\r\n", "SCANNER", 80, ZERR_OK, "untouched", 2},
      {"a failing last unload is the result", "LOADOS\r\nunloadprim scanner \r\n", "scanner", 80, lineFailed,
       "untouched", 2},
      {"a failing load stops", "OPEN ENGINE0\r\n" + scanner + "MINGEN 0\r\n", "SCANNER", 80, lineFailed,
       nullptr, 2},
      {"the failing line is cut to the buffer", "OPEN ENGINE0\r\n" + scanner, "SCANNER", 10, lineFailed,
       "LOADPRIM ", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ztest::write_file(trace_, "");
    ::setenv("ACB_STUB_LOADER_FAIL", c.fail, 1);
    std::strcpy(failed, "untouched");
    EXPECT_EQ(ZVBoardLoad(s, nullptr, 0, c.script.c_str(), static_cast<DWORD>(c.script.size() + 1), failed,
                          c.failedSize),
              c.status);
    const std::string expectedLine = c.failedLine != nullptr ? c.failedLine : scanner.substr(0, 79);
    EXPECT_EQ(std::string(failed), expectedLine);
    EXPECT_EQ(traced().size(), c.linesRun + 2);
  }

  // The callback's value ends the run.
  ::unsetenv("ACB_STUB_LOADER_FAIL");
  seen.assign(9, {});
  EXPECT_EQ(ZVBoardLoad(s, record_progress, reinterpret_cast<DWORD_PTR>(&seen), three.c_str(),
                        static_cast<DWORD>(three.size() + 1), nullptr, 0),
            4711);
  EXPECT_EQ(ZVBoardLoad(s, nullptr, 0, "", 1, nullptr, 0), ZERR_BAD_PARAM);
  EXPECT_EQ(ZVBoardLoad(s, nullptr, 0, nullptr, 1, nullptr, 0), ZERR_BAD_POINTER);
}

TEST_F(ScriptTest, ARunWithoutTheLoaderLoadsNothing) {
  install_board_stubs(AccessStub::kFull, false);
  HANDLE s = board_session("ENGINE0");
  EXPECT_EQ(ZVBoardLoad(s, nullptr, 0, "LOADOS\r\n", 9, nullptr, 0), 0x8204);
  EXPECT_EQ(zrq::acb::use_count(), 0);
}

TEST_F(ScriptTest, TheScannerLoadRunsTheScannerOnlyScript) {
  HANDLE s = board_session("ENGINE0", "Corvid", "CV-20");
  EXPECT_EQ(ZVScannerLoad(s), ZERR_OK);
  EXPECT_EQ(traced(), (std::vector<std::string>{"open 1 C:\\ZIVRA\\DRIVERS\\LOADSCAN.LOG", "DIR C:\\ZIVRA\\DRIVERS",
                                                "OPEN ENGINE0", "ACTIVE 1", "UNLOADPRIM SCANNER ",
                                                "LOADPRIM SCANNER CORVID CV20 SIMPLEX", "close"}));
  EXPECT_NE(ztest::read_file(ztest::native("C:\\ZIVRA\\DRIVERS\\LOADSCAN.SCR")).find("UNLOADPRIM SCANNER \r\n"),
            std::string::npos);
}

TEST_F(ScriptTest, ASoftwareSourceLoadsThroughItsModule) {
  Trace modules;
  HANDLE s = open();
  ASSERT_EQ(set_text(s, ZVS_szActiveSource, "Soft"), ZERR_OK);
  ASSERT_TRUE(record(s).bActiveSourceIsZPM);
  EXPECT_EQ(ZVBoardLoad(s, nullptr, 0, "LOADOS\r\n", 9, nullptr, 0), ZERR_OK);
  EXPECT_EQ(modules.lines_of("command 55").size(), 1u);
  EXPECT_EQ(record(s).hSweng, 0u) << "the module made for the load is gone again";
  EXPECT_TRUE(traced().empty()) << "no board script runs";
}

}  // namespace
}  // namespace zrqtest
