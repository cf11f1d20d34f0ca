// Loading and saving the scheduler's chain from its INI section.

#include "sched_fixture.h"
#include "win/profile.h"

namespace {

using namespace zpmtest;

// Uses the fixture's defaults, SCHEDMOD.ZPM and group 0, so own(n) is plain n throughout.
class SchedLoad : public SchedulerTest {};

// A chain file and what loading it gives.
struct LoadCase {
  const char* name;
  // An empty name writes no "ProcessN" key but still counts towards "ProcessCount"; this is how a
  // gap is made.
  std::vector<std::string> modules;
  std::optional<int> count;  // "ProcessCount" when not the number of modules
  ZERR status;
  // Modules in the chain afterwards, also when the load fails: those loaded before the failure
  // stay.
  size_t loaded;
};

TEST_F(SchedLoad, ChainsLoadUpToTwentyAndUpToAGap) {
  const std::string tooLong(250, 'L');
  // Too high a count is cut without an error: 25 gives 20 and status 0. A gap ends the load
  // quietly, so with place 2 missing only the first of three is there. A module that cannot be
  // loaded ends it with an error, and the ones after it are not tried. The scheduler that finds
  // itself in its chain reports -82 but is still counted, hence 2.
  const LoadCase cases[] = {
      {"three", {"TESTPAGE.ZPM", "TESTDSKW.ZPM", "TESTROT.ZPM"}, {}, 0, 3},
      {"count 25", std::vector<std::string>(25, "TESTPAGE.ZPM"), {}, 0, 20},
      {"gap at 2", {"TESTPAGE.ZPM", "", "TESTROT.ZPM"}, 3, 0, 1},
      {"count 0", {"TESTPAGE.ZPM"}, 0, 0, 0},
      {"negative count", {"TESTPAGE.ZPM"}, -5, 0, 0},
      {"count below the keys", {"TESTPAGE.ZPM", "TESTDSKW.ZPM"}, 1, 0, 1},
      {"missing module", {"TESTPAGE.ZPM", "NOSUCH.ZPM", "TESTROT.ZPM"}, {}, -31738, 1},
      {"path too long", {"TESTPAGE.ZPM", tooLong, "TESTROT.ZPM"}, {}, ZERR_PARAM_SIZE, 1},
      {"not a module", {"NOENTRY.ZPM"}, {}, ZPM_ERR_NO_ENTRY, 0},
      // A scheduler in its own chain would load itself without end.
      {"itself", {"TESTPAGE.ZPM", "SCHEDMOD.ZPM"}, {}, -82, 2},
  };
  zpm_path();
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    chain_file(c.modules, "bEnable=1\r\n", "", c.count);
    // The status is checked inside loaded(), which returns the handle even after a failed load.
    ZPMHandle s = loaded(c.status);
    EXPECT_EQ(chain(s).size(), c.loaded);
    // The scheduler's own settings are read only after a load that worked.
    EXPECT_EQ(dword_of(s, own(1)), c.status == 0 ? 1u : 0u);
  }
}

TEST_F(SchedLoad, ModulesComeFromZpmPath) {
  chain_file({"TESTPAGE.ZPM"});
  zpm_path("");  // an empty folder makes the name the whole path
  ZPMHandle s = loaded();
  ASSERT_EQ(chain(s).size(), 1u);
  EXPECT_EQ(text_of(chain(s)[0], ZPM_SET_FILENAME), "TESTPAGE.ZPM");

  zpm_path();
  // The same scheduler loads again: ZPMPath is read afresh on each load, and the new chain takes
  // the old one's place.
  ASSERT_EQ(command(s, ZPM_CMD_LOAD), 0);
  EXPECT_EQ(text_of(chain(s)[0], ZPM_SET_FILENAME), ztest::output_dir() + "\\TESTPAGE.ZPM");

  // The folder itself is read into 255 characters; one that does not fit
  // fails the load.
  zpm_path(std::string(300, 'F'));
  EXPECT_EQ(command(s, ZPM_CMD_LOAD), ZERR_BUFFER_SMALL);
}

// The file name passes from the scheduler to its modules, and each finds its settings under its
// own section. The values differ from the modules' defaults (dwOption5 starts at 7), so they can
// only have come from the file.
TEST_F(SchedLoad, ChainedModulesReadTheirOwnSectionOfTheSchedulersFile) {
  zpm_path();
  chain_file({"TESTPAGE.ZPM", "TESTDSKW.ZPM"}, "bEnable=1\r\n",
             "[TESTPAGE_ZPM]\r\ndwDigit=5\r\n[TESTDSKW_ZPM]\r\ndwOption5=31\r\n");
  ZPMHandle s = loaded();
  std::vector<ZPMHandle> modules = chain(s);
  ASSERT_EQ(modules.size(), 2u);
  EXPECT_EQ(dword_of(modules[0], 1), 5u);
  EXPECT_EQ(dword_of(modules[1], 5), 31u);
  EXPECT_EQ(text_of(modules[0], ZPM_SET_INI_FILE), "sched.ini");
}

// Kind slots of the scheduler (own setting numbers) and the module that
// fills each.
struct SlotCase {
  // The numbers skip 10 to 12, which are the chain's list, its count and the list operation.
  DWORD number;
  const char* module;
};

TEST_F(SchedLoad, ModulesAreClassifiedByDescription) {
  const SlotCase slots[] = {
      {2, "TESTBARC.ZPM"}, {3, "TESTPTCH.ZPM"}, {4, "TESTDSPK.ZPM"}, {5, "TESTDSKW.ZPM"},
      {6, "TESTLINE.ZPM"}, {7, "TESTBORD.ZPM"}, {8, "TESTDSHD.ZPM"}, {9, "TESTFILT.ZPM"},
      {13, "TESTFORM.ZPM"}, {14, "TESTROT.ZPM"}, {15, "TESTCLIP.ZPM"},
  };
  // Two modules without a slot in the table stand in front, so the module of slots[i] is at place
  // i + 2 of the chain.
  std::vector<std::string> modules = {"TESTPAGE.ZPM", "TESTSRC.ZPM"};
  for (const SlotCase& slot : slots) modules.push_back(slot.module);
  zpm_path();
  chain_file(modules);
  ZPMHandle s = loaded();
  const std::vector<ZPMHandle> handles = chain(s);
  ASSERT_EQ(handles.size(), modules.size());
  for (size_t i = 0; i < std::size(slots); ++i) {
    SCOPED_TRACE(slots[i].module);
    EXPECT_EQ(dword_of(s, own(slots[i].number)), handles[i + 2]);
  }
  DWORD value = 0;
  EXPECT_EQ(get_dword(s, own(0x10), &value), ZERR_BAD_ID);  // no board module slot here
}

TEST_F(SchedLoad, ALaterModuleOfAKindTakesItsSlot) {
  zpm_path();
  chain_file({"TESTDSKW.ZPM", "TESTPAGE.ZPM", "TESTDSKW.ZPM"});
  ZPMHandle s = loaded();
  // Places 0 and 2 hold the same kind. Both are classified in turn, and the slot keeps the handle
  // of the last.
  EXPECT_EQ(dword_of(s, own(5)), chain(s)[2]);
}

TEST_F(SchedLoad, SaveThenLoadGivesTheSameChain) {
  zpm_path();
  chain_file({"TESTPAGE.ZPM", "TESTDSKW.ZPM", "TESTROT.ZPM"}, "bEnable=1\r\n");
  ZPMHandle s = loaded();
  // A digit that is not the module's default, so that reading 8 back shows the modules' settings
  // were saved along with the chain.
  ASSERT_EQ(set_dword(chain(s)[0], 1, 8), 0);
  ASSERT_EQ(set_text(s, ZPM_SET_INI_FILE, "saved.ini"), 0);
  ASSERT_EQ(command(s, ZPM_CMD_SAVE), 0);

  char text[256] = "";
  GetPrivateProfileStringA(section().c_str(), "Process2", "", text, sizeof text, "saved.ini");
  EXPECT_STREQ(text, "TESTDSKW.ZPM");  // without the ZPMPath folder

  ZPMHandle again = scheduler();
  // scheduler() has set "sched.ini", so the name must be changed before the load.
  ASSERT_EQ(set_text(again, ZPM_SET_INI_FILE, "saved.ini"), 0);
  ASSERT_EQ(command(again, ZPM_CMD_LOAD), 0);
  EXPECT_EQ(names(again), names(s));
  EXPECT_EQ(dword_of(again, own(1)), 1u);
  EXPECT_EQ(dword_of(chain(again)[0], 1), 8u);
  // The kind slots are filled again by the load and hold the new chain's handles, not those of the
  // scheduler that saved.
  EXPECT_EQ(dword_of(again, own(14)), chain(again)[2]);
}

TEST_F(SchedLoad, SavingAnEmptyPlaceWritesNoKeyForIt) {
  zpm_path();
  chain_file({"TESTPAGE.ZPM", "TESTDSKW.ZPM", "TESTROT.ZPM"});
  ZPMHandle s = loaded();
  // Kept because emptying the place does not destroy the module; the test has to do that itself
  // below.
  const ZPMHandle second = chain(s)[1];
  ASSERT_EQ(set_dword(s, own(10), 0, 1), 0);  // place 2 emptied through the list setting
  ASSERT_EQ(command(s, ZPM_CMD_SAVE), 0);
  EXPECT_EQ(ZPM_ProcessDestroy(second), 0);

  char text[256] = "";
  GetPrivateProfileStringA(section().c_str(), "Process1", "", text, sizeof text, "sched.ini");
  EXPECT_STREQ(text, "TESTPAGE.ZPM");
  GetPrivateProfileStringA(section().c_str(), "Process2", "<none>", text, sizeof text, "sched.ini");
  EXPECT_STREQ(text, "<none>");
  GetPrivateProfileStringA(section().c_str(), "Process3", "", text, sizeof text, "sched.ini");
  EXPECT_STREQ(text, "TESTROT.ZPM");
  // The count is of places, not of modules: the emptied one is still counted.
  EXPECT_EQ(GetPrivateProfileIntA(section().c_str(), "ProcessCount", -1, "sched.ini"), 3u);
}

TEST_F(SchedLoad, AFailingModuleSaveLeavesAnEmptyChainInTheFile) {
  zpm_path();
  chain_file({"TESTPAGE.ZPM", "TESTDSKW.ZPM"});
  ZPMHandle s = loaded();
  ::setenv("ZVTEST_NO_TABLE", "1", 1);  // a module without settings cannot save them
  // The variable is read while a module is created, so it is set around this one call only; the
  // two modules already loaded keep their tables.
  ZPMHandle bare = create("TESTPAGE.ZPM");
  ::unsetenv("ZVTEST_NO_TABLE");
  ASSERT_EQ(ZPM_CallProcessProc(s, ZPM_MSG_SET, own(12), 1, bare, 4), 0);
  EXPECT_EQ(command(s, ZPM_CMD_SAVE), ZERR_UNSUPPORTED);
  // The count was 2 before, and a missing key would give -1, so the save itself wrote the 0. A
  // later load then finds no chain rather than part of one.
  EXPECT_EQ(GetPrivateProfileIntA(section().c_str(), "ProcessCount", -1, "sched.ini"), 0u);
}

TEST_F(SchedLoad, DestroyAndLoadTakeTheOldChainDown) {
  Trace trace;
  zpm_path();
  chain_file({"TESTPAGE.ZPM", "TESTDSKW.ZPM"});
  ZPMHandle s = loaded();
  ASSERT_EQ(command(s, ZPM_CMD_LOAD), 0);  // the first chain goes
  // Only the first chain's modules are listed, in chain order; the second chain is still in use.
  EXPECT_EQ(trace.lines_of("destroy"), (std::vector<std::string>{"page destroy", "deskew destroy"}));
  trace.clear();
  EXPECT_EQ(ZPM_ProcessDestroy(s), 0);
  EXPECT_EQ(trace.lines_of("destroy"), (std::vector<std::string>{"page destroy", "deskew destroy"}));
  // Destroying the modules must also release their libraries. A handle other than 0 would mean
  // that one is still loaded.
  EXPECT_EQ(GetModuleHandleA("TESTPAGE.ZPM"), 0u);
  EXPECT_EQ(GetModuleHandleA("TESTDSKW.ZPM"), 0u);
}

}  // namespace
