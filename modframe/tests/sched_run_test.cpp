// Running the chain on the current image, passing commands on, and the
// list operation that edits the chain.

#include "sched_fixture.h"

namespace {

using namespace zpmtest;

class SchedRun : public SchedulerTest {
 protected:
  // Each test here loads its modules from the output folder, so the path is written before
  // anything is loaded.
  void SetUp() override { zpm_path(); }
  // Runs command 1 on image `image`; the image afterwards goes to *after.
  ZERR run(ZPMHandle s, DWORD image, DWORD* after) {
    // The image is handed over and read back through the scheduler's own image setting. The status
    // is returned unchecked, so the image can also be read after a failed run.
    EXPECT_EQ(set_dword(s, ZPM_SET_IMAGE, image), 0);
    ZERR status = command(s, ZPM_CMD_PROCESS);
    *after = dword_of(s, ZPM_SET_IMAGE);
    return status;
  }
};

// A chain, and what a run on image 7 gives.
struct RunCase {
  const char* name;
  std::vector<std::string> modules;
  ZERR status;
  // Each module that runs turns the image into image * 10 + its digit, so the number spells out
  // who ran and in what order.
  DWORD image;
  std::vector<std::string> ran;  // modules that got command 1, in order
};

TEST_F(SchedRun, TheImageGoesThroughTheChainInOrder) {
  // The digits are 1 for page, 2 for deskew, 3 for rotate and 9 for fail. Three modules give 7,
  // 71, 712, 7123. A failing module adds its digit before it returns its error, and the scheduler
  // keeps that image: 7, 71, 719, and rotate does not run.
  const RunCase cases[] = {
      {"three", {"TESTPAGE.ZPM", "TESTDSKW.ZPM", "TESTROT.ZPM"}, 0, 7123, {"page", "deskew", "rotate"}},
      {"failing second", {"TESTPAGE.ZPM", "TESTFAIL.ZPM", "TESTROT.ZPM"}, ZERR_BAD_DATA, 719, {"page", "fail"}},
      {"failing first", {"TESTFAIL.ZPM", "TESTPAGE.ZPM"}, ZERR_BAD_DATA, 79, {"fail"}},
      {"empty", {}, 0, 7, {}},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    Trace trace;
    chain_file(c.modules);
    ZPMHandle s = loaded();
    trace.clear();
    DWORD image = 0;
    EXPECT_EQ(run(s, 7, &image), c.status);
    EXPECT_EQ(image, c.image);
    std::vector<std::string> ran;
    // A trace line starts with the module's name and a space; the name is what is kept.
    for (const std::string& line : trace.lines_of("command 1")) ran.push_back(line.substr(0, line.find(' ')));
    EXPECT_EQ(ran, c.ran);
  }
}

TEST_F(SchedRun, NothingRunsWhileDisabled) {
  Trace trace;
  // Disabling stops the run, not the load: the module is in the chain, and the run gives 0 with
  // the image untouched.
  chain_file({"TESTPAGE.ZPM"}, "bEnable=0\r\n");
  ZPMHandle s = loaded();
  DWORD image = 0;
  EXPECT_EQ(run(s, 7, &image), 0);
  EXPECT_EQ(image, 7u);
  EXPECT_TRUE(trace.lines_of("command 1").empty());
  // Takes effect at once, without another load, and the same image then becomes 71.
  ASSERT_EQ(set_dword(s, own(1), 1), 0);
  EXPECT_EQ(run(s, 7, &image), 0);
  EXPECT_EQ(image, 71u);
}

// Commands 11 and 12 reach each module in chain order. The other two also return 0, so only the
// trace shows that they were not passed on.
TEST_F(SchedRun, DiskJobCommandsArePassedOnAndOthersAreNot) {
  Trace trace;
  chain_file({"TESTPAGE.ZPM", "TESTDSKW.ZPM"});
  ZPMHandle s = loaded();
  trace.clear();
  EXPECT_EQ(command(s, ZPM_CMD_DISK_JOB_START), 0);
  EXPECT_EQ(command(s, ZPM_CMD_DISK_JOB_END), 0);
  EXPECT_EQ(command(s, 453), 0);
  EXPECT_EQ(command(s, ZPM_CMD_ABORT), 0);
  EXPECT_EQ(trace.lines_of("command"), (std::vector<std::string>{"page command 11", "deskew command 11",
                                                                  "page command 12", "deskew command 12"}));
}

TEST_F(SchedRun, APassedOnCommandStopsAtTheFirstFailure) {
  Trace trace;
  chain_file({"TESTPAGE.ZPM", "TESTDSKW.ZPM", "TESTROT.ZPM"});
  ZPMHandle s = loaded();
  // Setting 6 of a test module names the command it is to fail; here the second of three refuses
  // the start of a disk job.
  ASSERT_EQ(set_dword(chain(s)[1], 6, ZPM_CMD_DISK_JOB_START), 0);
  trace.clear();
  EXPECT_EQ(command(s, ZPM_CMD_DISK_JOB_START), ZERR_GENERAL);
  // Deskew is listed because it writes its line before it fails. Rotate, after it, gets nothing.
  EXPECT_EQ(trace.lines_of("command"), (std::vector<std::string>{"page command 11", "deskew command 11"}));
}

TEST_F(SchedRun, AModulePutInRunsInItsPlace) {
  Trace trace;
  chain_file({"TESTPAGE.ZPM", "TESTDSKW.ZPM"});
  ZPMHandle s = loaded();
  ZPMHandle failing = create("TESTFAIL.ZPM");
  // Setting own(12) with a place and a handle puts the module in before the one there: deskew
  // moves from place 1 to 2.
  ASSERT_EQ(ZPM_CallProcessProc(s, ZPM_MSG_SET, own(12), 1, failing, 4), 0);
  trace.clear();
  DWORD image = 0;
  EXPECT_EQ(run(s, 1, &image), ZERR_BAD_DATA);
  // 1 becomes 11 through page and 119 through the failing module, which ends the run before
  // deskew.
  EXPECT_EQ(image, 119u);
  EXPECT_TRUE(trace.lines_of("deskew command 1").empty());
}

// The same setting number works both ways: a set puts a module in, and a get takes one out, so a
// get here changes the chain.
TEST_F(SchedRun, TheListOperationMovesModulesInAndOut) {
  chain_file({"TESTPAGE.ZPM", "TESTDSKW.ZPM", "TESTROT.ZPM"});
  ZPMHandle s = loaded();
  const std::vector<ZPMHandle> before = chain(s);
  ZPMHandle extra = create("TESTBORD.ZPM");

  EXPECT_EQ(ZPM_CallProcessProc(s, ZPM_MSG_SET, own(12), 0, extra, 4), 0);
  // Going in at 0 moves the three others up by one, so place 2, taken next, holds before[1].
  EXPECT_EQ(chain(s), (std::vector<ZPMHandle>{extra, before[0], before[1], before[2]}));
  EXPECT_EQ(dword_of(s, own(7)), 0u);  // the list operation does not classify

  ZPMHandle taken = 0;
  EXPECT_EQ(ZPM_CallProcessProc(s, ZPM_MSG_GET, own(12), 2, ptr(&taken), 4), 0);
  EXPECT_EQ(taken, before[1]);
  EXPECT_EQ(chain(s), (std::vector<ZPMHandle>{extra, before[0], before[2]}));
  EXPECT_EQ(dword_of(s, own(10), 3), 0u);  // the freed place is cleared
  EXPECT_EQ(dword_of(s, own(5)), before[1]);  // nor does it touch the kind slots
  EXPECT_EQ(ZPM_ProcessDestroy(taken), 0);    // the caller owns what it took

  // Refusals.
  EXPECT_EQ(ZPM_CallProcessProc(s, ZPM_MSG_GET, own(12), 3, ptr(&taken), 4), ZERR_BAD_PARAM);
  // The chain now has three modules, places 0 to 2, so 3 and -1 are both refused. The refusals
  // below cover in turn a missing address, a wrong size, no module, a place past the end and again
  // a wrong size.
  EXPECT_EQ(ZPM_CallProcessProc(s, ZPM_MSG_GET, own(12), -1, ptr(&taken), 4), ZERR_BAD_PARAM);
  EXPECT_EQ(ZPM_CallProcessProc(s, ZPM_MSG_GET, own(12), 0, 0, 4), ZERR_BAD_POINTER);
  EXPECT_EQ(ZPM_CallProcessProc(s, ZPM_MSG_GET, own(12), 0, ptr(&taken), 8), ZERR_PARAM_SIZE);
  EXPECT_EQ(ZPM_CallProcessProc(s, ZPM_MSG_SET, own(12), 0, 0, 4), ZERR_BAD_PARAM);
  EXPECT_EQ(ZPM_CallProcessProc(s, ZPM_MSG_SET, own(12), 4, extra, 4), ZERR_BAD_PARAM);
  EXPECT_EQ(ZPM_CallProcessProc(s, ZPM_MSG_SET, own(12), 0, extra, 2), ZERR_PARAM_SIZE);
}

TEST_F(SchedRun, AFullChainTakesNoMore) {
  chain_file(std::vector<std::string>(20, "TESTPAGE.ZPM"));
  ZPMHandle s = loaded();
  ZPMHandle extra = create("TESTPAGE.ZPM");
  // A refused module stays with the caller, who must destroy it; the chain keeps its twenty.
  EXPECT_EQ(ZPM_CallProcessProc(s, ZPM_MSG_SET, own(12), 0, extra, 4), -33);
  EXPECT_EQ(chain(s).size(), 20u);
  EXPECT_EQ(ZPM_ProcessDestroy(extra), 0);
}

TEST_F(SchedRun, DefaultsForgetTheChain) {
  chain_file({"TESTPAGE.ZPM", "TESTDSKW.ZPM"});
  ZPMHandle s = loaded();
  // Read before the defaults are set: afterwards the chain is empty and can no longer give the
  // handles needed to destroy the modules.
  const std::vector<ZPMHandle> modules = chain(s);
  ASSERT_EQ(set_dword(s, ZPM_SET_IMAGE, 5), 0);
  EXPECT_EQ(command(s, ZPM_CMD_DEFAULTS), 0);
  EXPECT_TRUE(chain(s).empty());
  EXPECT_EQ(dword_of(s, own(5)), 0u);
  EXPECT_EQ(dword_of(s, ZPM_SET_IMAGE), 0u);
  EXPECT_EQ(dword_of(s, own(1)), 0u);
  EXPECT_EQ(dword_of(s, ZPM_SET_MAX_SETTINGS), 23u);  // entries of its table
  DWORD capability = 0;
  // Index -1 asks about the setting and not for its value: it gives 1 here although the value
  // itself has just been read as 0.
  EXPECT_EQ(get_dword(s, own(1), &capability, -1), 0);
  EXPECT_EQ(capability, 1u);
  // Its modules live on, as the one who read their handles may hold them.
  for (ZPMHandle m : modules) EXPECT_EQ(ZPM_ProcessDestroy(m), 0);
}

TEST_F(SchedRun, OwnSettingsAndTheDialogMessage) {
  // No chain is loaded in this test, so what is read are the scheduler's own defaults.
  ZPMHandle s = scheduler();
  EXPECT_EQ(text_of(s, ZPM_SET_DESCRIPTION, 80), "Scheduler Zivra Process Module DLL");
  EXPECT_EQ(text_of(s, ZPM_SET_VERSION_TEXT, 80), "V3.30.30");
  // 0x3001E is 3 in the high word and 30 (0x1E) in the low one, in step with the 3.30 of the
  // version text.
  EXPECT_EQ(dword_of(s, ZPM_SET_VERSION), 0x3001Eu);
  EXPECT_EQ(dword_of(s, ZPM_SET_TYPE), 4u);
  EXPECT_EQ(dword_of(s, ZPM_SET_ACTIVE_DIALOG), 1u);
  EXPECT_EQ(text_of(s, ZPM_SET_INI_SECTION, 40), "SCHEDMOD_ZPM");
  // The task-list dialog, left alone, is cancelled.
  EXPECT_EQ(ZPM_CallProcessProc(s, ZPM_MSG_DIALOG, 0, 0, 0, 0), -52);
  ASSERT_EQ(set_dword(s, ZPM_SET_ACTIVE_DIALOG, 0), 0);
  // With its dialog switched off the scheduler answers with an error and opens nothing; -33 tells
  // this from the -52 of a cancelled dialog.
  EXPECT_EQ(ZPM_CallProcessProc(s, ZPM_MSG_DIALOG, 0, 0, 0, 0), -33);
  // A run with nothing loaded does nothing.
  EXPECT_EQ(command(s, ZPM_CMD_PROCESS), 0);
}

TEST_F(SchedRun, OnlyInstancesTheFrameMadeAreServed) {
  // The library is loaded directly, so that its entry can be called with instances the frame never
  // made.
  HMODULE library = LoadLibraryA("SCHEDMOD.ZPM");
  ASSERT_NE(library, 0u);
  auto proc = reinterpret_cast<ZPMProcessProc>(reinterpret_cast<void (*)()>(GetProcAddress(library, "ZPM_ProcessProc")));
  ASSERT_NE(proc, nullptr);
  // A block that merely looks like an instance is never taken for one.
  alignas(16) char forged[4096] = {'.', 's', 'c', 'h'};
  DWORD count = 0;
  // The block begins with the four characters '.sch', so a check of the tag alone would let it
  // pass. Both a get and a command must be refused before anything else in the block is used.
  EXPECT_EQ(proc(forged, ZPM_MSG_GET, 11, 0, ptr(&count), 4), ZERR_BAD_HANDLE);
  EXPECT_EQ(proc(forged, ZPM_MSG_COMMAND, ZPM_CMD_PROCESS, 0, 0, 0), ZERR_BAD_HANDLE);
  EXPECT_EQ(proc(nullptr, ZPM_MSG_DESTROY, 0, 0, 0, 0), ZERR_BAD_HANDLE);
  // The size asked before an instance exists.
  DWORD size = 0;
  // The one message here that is served without an instance, as the size must be known before a
  // block can be made. The address and the size of the answer are still checked.
  EXPECT_EQ(proc(nullptr, ZPM_MSG_PRIVATE_SIZE, 0, 0, ptr(&size), 4), 0);
  EXPECT_GT(size, 0u);
  EXPECT_EQ(proc(nullptr, ZPM_MSG_PRIVATE_SIZE, 0, 0, 0, 4), ZERR_NULL);
  EXPECT_EQ(proc(nullptr, ZPM_MSG_PRIVATE_SIZE, 0, 0, ptr(&size), 2), ZERR_PARAM_SIZE);
  // Gives back the reference taken by LoadLibraryA above; proc must not be called after this.
  EXPECT_TRUE(FreeLibrary(library));
}

}  // namespace
