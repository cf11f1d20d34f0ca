// Pages through Osprey.zpm: the board's trap mode from the stop mode, the
// trap loop over the hub's actions and the operator's codes, the rescan of a
// duplex back side, the stop request and the sides of a sheet. Every
// scenario runs on both paths of the command channel.

#include "module_fixture.h"

namespace {

using ospreytest::ModuleTest;

struct Scenario {
  const char* name;
  const char* board;    // the board's script: [Commands] and [Values]
  DWORD stop_mode;
  const char* plugins;  // the operator's codes
  std::vector<int> sequence;      // the commands sent (empty: command 1 for each status)
  std::vector<ZERR> statuses;     // of each command sent
  std::vector<int> commands;      // that reached the board, from the first page on
  size_t shows;                   // plug-ins shown to the operator
  std::vector<long> trap_modes;   // written to the board
  size_t images_cleared = 0;      // writes of 0 to the board's hID
  std::vector<long> sides = {};   // bScanFrontSide written, when given
};

const char* const kDuplexBackFails = "[Values]\r\nbDuplex=1\r\nbScanBatch=1\r\n[Commands]\r\n1=0,-1,0\r\n";

const Scenario kScenarios[] = {
    {"stop never returns every error", "[Commands]\r\n1=-38,-611\r\n", 3, "", {}, {-38, -611},
     {11, 1, 12, 11, 1, 12}, 0, {2, 2}},
    {"ignore turns the error into a counted page", "[Commands]\r\n1=-611\r\n", 1, "", {}, {0}, {11, 1, 12}, 0, {0}},
    {"a returned error ends the batch", "[Commands]\r\n1=-1\r\n", 1, "", {}, {-1}, {11, 1, 12}, 0, {0}},
    {"stop every page shows the mode stop after each page", "[Values]\r\nbScanBatch=1\r\n", 0,
     "[tabdlg]\r\nReturnCode=2\r\n", {}, {0, 0}, {11, 1, 451, 1, 451, 1, 1, 451, 1, 451, 1}, 2, {1, 1}},
    {"an interactive trap shown takes the mode stop's place", "[Values]\r\nbScanBatch=1\r\n[Commands]\r\n1=-600\r\n",
     0, "[tabdlg]\r\nReturnCode=2\r\n", {}, {0}, {11, 1, 451, 1, 451, 1}, 1, {1}},
    {"stop on first page traps the first page only", "[Values]\r\nbScanBatch=1\r\n", 2,
     "[tabdlg]\r\nReturnCode=2\r\n", {}, {0, 0}, {11, 1, 451, 1, 451, 1, 1}, 1, {3, 0}},
    {"abort returns the error", "[Commands]\r\n1=-38\r\n", 1, "[autoresolve]\r\nReturnCode=4\r\n", {}, {-38},
     {11, 1, 12}, 1, {0}},
    {"the correction dialog for the same trap, then the resolver again",
     "[Values]\r\nbScanBatch=1\r\n[Commands]\r\n1=-38,0,0,-38\r\n", 1,
     "[autoresolve]\r\nReturnCode=5\r\n[tabdlg]\r\nReturnCode=2\r\n", {}, {0, 0},
     {11, 1, 451, 1, 451, 1, 1, 451, 1, 451, 1}, 4, {0, 0}},
    {"a rescan on a duplex back drops the front delivered again", "[Values]\r\nbDuplex=1\r\nbScanBatch=1\r\n"
     "[Commands]\r\n1=0,-38,0,0\r\n", 1, "[autoresolve]\r\nReturnCode=3\r\n", {}, {0, 0}, {11, 1, 1, 1, 1}, 1,
     {0, 0}, 1},
    {"a rescan on a front processes the page again", "[Values]\r\nbDuplex=1\r\nbScanBatch=1\r\n"
     "[Commands]\r\n1=-38,0\r\n", 1, "[autoresolve]\r\nReturnCode=3\r\n", {}, {0}, {11, 1, 1}, 1, {0}},
    {"a stop armed on a duplex front lets the back through", "[Values]\r\nbDuplex=1\r\nbScanBatch=1\r\n"
     "[Commands]\r\n1=0,0,-38\r\n", 1, "[autoresolve]\r\nReturnCode=0\r\n", {1, 1, 6, 1, 1, 1},
     {0, 0, 0, 0, 0, -52}, {11, 1, 1, 6, 1, 1, 2, 12}, 1, {0, 0, 0, 0}},
    {"a simplex scan without batch ends after each page", "", 1, "", {}, {0, 0}, {11, 1, 12, 11, 1, 12}, 0, {0, 0}},
    {"a duplex scan without batch ends after two sides", "[Values]\r\nbDuplex=1\r\n", 1, "", {}, {0, 0, 0},
     {11, 1, 1, 12, 11, 1}, 0, {0, 0, 0}, 0, {1, 0, 1}},
    {"a batch that failed on a back side starts again on a front", kDuplexBackFails, 1, "", {}, {0, -1, 0},
     {11, 1, 1, 12, 11, 1}, 0, {0, 0, 0}, 0, {1, 0, 1}},
};

class ModulePages : public ModuleTest, public testing::WithParamInterface<bool> {};

TEST_P(ModulePages, ScenariosAsATable) {
  use_worker(GetParam());
  for (const Scenario& s : kScenarios) {
    SCOPED_TRACE(s.name);
    script(std::string(s.board) + "\r\n[Page]\r\nWidth=64\r\nHeight=32\r\n");
    plugins(s.plugins);
    stop_mode(s.stop_mode);
    module();
    open();
    std::vector<ZERR> statuses;
    for (size_t i = 0; i < s.statuses.size(); ++i) {
      statuses.push_back(command(s.sequence.empty() ? ZPM_CMD_PROCESS : static_cast<DWORD>(s.sequence[i])));
    }
    EXPECT_EQ(statuses, s.statuses);
    EXPECT_EQ(commands(), s.commands);
    size_t shows = 0;
    for (const std::string& line : plugin_log()) shows += line.find(" Show 1 ") != std::string::npos;
    EXPECT_EQ(shows, s.shows);
    EXPECT_EQ(sets_of("0819"), s.trap_modes);
    EXPECT_EQ(sets_of("800b").size(), s.images_cleared);
    if (!s.sides.empty()) {
      EXPECT_EQ(sets_of("081b"), s.sides);
    }
    EXPECT_EQ(command(ZPM_CMD_CLOSE_SOURCE), 0);
    EXPECT_EQ(ZPM_ProcessDestroy(module_), 0);
    module_ = 0;
  }
}

INSTANTIATE_TEST_SUITE_P(Channel, ModulePages, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "Worker" : "CallingThread"; });

}  // namespace
