// The enhancement scheduler: routing by setting group, the board module's
// slot and run, the rotation mirror, and the commands it passes on.

#include "sched_fixture.h"

namespace {

using namespace zpmtest;

// Every test drives one scheduler handle and judges it by the returned status and by the lines the
// test modules append to the trace. The base 0x100C0000 carries the scheduler's own group, 0x100C,
// in its high word.
class Whelk : public SchedulerTest {
 protected:
  Whelk() : SchedulerTest("WHELK100.ZPM", 0x100C0000) {}
  void SetUp() override { zpm_path(); }
};

// A get of setting 5 of a group, and the module (trace name) it reaches.
struct RouteCase {
  // The high word of a setting id; the low word is the setting number within the module that is
  // reached.
  DWORD group;
  const char* module;  // null: refused with -25
};

// The chain holds nine modules but the route table has eight groups, so the last four cases are
// refused however full the chain is.
TEST_F(Whelk, GetsAreRoutedByGroup) {
  Trace trace;
  chain_file({"TESTSRC.ZPM", "TESTDSPK.ZPM", "TESTBORD.ZPM", "TESTDSHD.ZPM", "TESTDSKW.ZPM", "TESTFILT.ZPM",
              "TESTFORM.ZPM", "TESTROT.ZPM", "TESTBARC.ZPM"});
  ZPMHandle s = loaded();
  const RouteCase cases[] = {
      {0x1004, "despeckle"}, {0x1005, "border"}, {0x1006, "deshade"},  {0x1008, "deskew"},
      {0x100B, "filter"},    {0x100D, "formrec"}, {0x100F, "source"},  {0x1010, "rotate"},
      {0x1007, nullptr},     {0x1001, nullptr},   {0x1009, nullptr},   {0x1011, nullptr},
  };
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(c.group);
    trace.clear();
    DWORD value = 0;
    // Group 0x1008 gives the id 0x10080005. The scheduler picks the module by the high word and
    // passes on only the low one, which is why the trace shows setting 5.
    const ZERR status = get_dword(s, (c.group << 16) | 5, &value);
    if (c.module == nullptr) {
      EXPECT_EQ(status, ZERR_BAD_ID);
      // A refused group must return before any module is called, so even a single line here would
      // be an error.
      EXPECT_TRUE(trace.lines().empty());
      continue;
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(value, 7u);  // the test module's default of its setting 5
    // Comparing the whole trace shows that the get reached this one module, once, and no other.
    EXPECT_EQ(trace.lines(), std::vector<std::string>{std::string(c.module) + " get 5 0"});
  }
}

// Group 0x1008 is in the route table, but nothing in this chain fills the deskew slot. Get, set
// and dialog share that slot test, so all three must give the same refusal.
TEST_F(Whelk, AnEmptySlotRefusesItsGroup) {
  chain_file({"TESTPAGE.ZPM"});
  ZPMHandle s = loaded();
  DWORD value = 0;
  EXPECT_EQ(get_dword(s, 0x10080005, &value), ZERR_BAD_ID);
  EXPECT_EQ(set_dword(s, 0x10080005, 1), ZERR_BAD_ID);
  EXPECT_EQ(ZPM_CallProcessProc(s, ZPM_MSG_DIALOG, 0x10080001, 0, 0, 0), ZERR_BAD_ID);
}

// Group 0 and group 0x100C both skip the routing and end in the common scheduler code, so the same
// handle answers with or without the group in the id.
TEST_F(Whelk, ItsOwnSettingsAnswerInGroupZeroAndItsOwnGroup) {
  chain_file({"TESTSRC.ZPM", "TESTDSKW.ZPM"});
  ZPMHandle s = loaded();
  EXPECT_EQ(text_of(s, ZPM_SET_DESCRIPTION, 80), "Osprey Scheduler Zivra Process Module DLL");
  EXPECT_EQ(text_of(s, ZPM_SET_VERSION_TEXT, 80), "V1.03.74");
  EXPECT_EQ(dword_of(s, ZPM_SET_VERSION), 0x10003u);
  EXPECT_EQ(dword_of(s, 0x100C000B), 2u);                 // uProcessCount
  EXPECT_EQ(dword_of(s, 0x100C0010), chain(s)[0]);        // hSource
  EXPECT_EQ(dword_of(s, 0x100C0005), chain(s)[1]);        // hDeskew
  EXPECT_EQ(dword_of(s, 0x100C0001), 1u);                 // bEnable, loaded by its name
  ZPMHandle taken = 0;
  // Index 1 takes the second module out of the chain and hands over its handle. The chain shrinks
  // from two to one, and the test has to destroy what it took.
  EXPECT_EQ(ZPM_CallProcessProc(s, ZPM_MSG_GET, 0x100C000C, 1, ptr(&taken), 4), 0);
  EXPECT_EQ(chain(s).size(), 1u);
  EXPECT_EQ(ZPM_ProcessDestroy(taken), 0);
  DWORD value = 0;
  EXPECT_EQ(get_dword(s, 12, &value), ZERR_BAD_ID);  // the list operation lives in its own group
}

TEST_F(Whelk, TheDialogMessageShowsNothingForItself) {
  Trace trace;
  chain_file({"TESTDSKW.ZPM"});
  ZPMHandle s = loaded();
  // Loading can leave trace lines of its own, so they are cleared before silence is tested.
  trace.clear();
  EXPECT_EQ(ZPM_CallProcessProc(s, ZPM_MSG_DIALOG, ZPM_SET_DESCRIPTION, 0, 0, 0), 0);
  EXPECT_EQ(ZPM_CallProcessProc(s, ZPM_MSG_DIALOG, 0x100C0001, 0, 0, 0), 0);
  EXPECT_TRUE(trace.lines().empty());
  // The same message with another module's group is routed, and the module sees it as a dialog
  // message.
  EXPECT_EQ(ZPM_CallProcessProc(s, ZPM_MSG_DIALOG, 0x10080001, 0, 0, 0), 0);
  EXPECT_EQ(trace.lines(), std::vector<std::string>{"deskew dialog"});
}

// Two board settings are repeated into the rotation module under other numbers: 0x100F041D as 11
// and 0x100F041E as 1. The board module is set first, and the mirror follows only if that
// succeeded, so the order of the trace lines matters.
TEST_F(Whelk, RotationBoardSettingsAreMirrored) {
  Trace trace;
  chain_file({"TESTSRC.ZPM", "TESTROT.ZPM"});
  ZPMHandle s = loaded();
  // Classification set the rotation module's setting 4 up.
  EXPECT_EQ(trace.lines_of("set 4"), std::vector<std::string>{"rotate set 4 0 0"});
  const ZPMHandle rotate = chain(s)[1];

  trace.clear();
  EXPECT_EQ(set_dword(s, 0x100F041E, 3), 0);
  EXPECT_EQ(trace.lines_of("set"), (std::vector<std::string>{"source set 41e 0 3", "rotate set 1 0 3"}));
  EXPECT_EQ(dword_of(rotate, 1), 3u);
  trace.clear();
  EXPECT_EQ(set_dword(s, 0x100F041D, 1), 0);
  // The trace writes setting numbers in hex, so rotation setting 11 appears as b.
  EXPECT_EQ(trace.lines_of("set"), (std::vector<std::string>{"source set 41d 0 1", "rotate set b 0 1"}));
  EXPECT_EQ(dword_of(rotate, 11), 1u);
  trace.clear();
  EXPECT_EQ(set_dword(s, 0x100F041F, 1), 0);  // other board settings are not mirrored
  EXPECT_EQ(trace.lines_of("set"), std::vector<std::string>{"source set 41f 0 1"});

  // A mirror the rotation module refuses fails the set.
  EXPECT_EQ(set_dword(s, 0x100F041E, 0x80000000), 0);
  EXPECT_EQ(ZPM_CallProcessProc(s, ZPM_MSG_SET, 0x100F041E, 0, 3, 0), ZERR_PARAM_SIZE);
}

// With the rotation slot empty, the board module's success is the result of the set; the missing
// mirror is no error.
TEST_F(Whelk, WithoutARotationModuleTheMirrorIsSkipped) {
  Trace trace;
  chain_file({"TESTSRC.ZPM"});
  ZPMHandle s = loaded();
  trace.clear();
  EXPECT_EQ(set_dword(s, 0x100F041E, 3), 0);
  EXPECT_EQ(trace.lines_of("set"), std::vector<std::string>{"source set 41e 0 3"});
  // Asked directly, the board module knows the setting without its group: 0x041E, not 0x100F041E.
  EXPECT_EQ(dword_of(chain(s)[0], 0x041E), 3u);
}

TEST_F(Whelk, TheBoardModuleMakesThePageImage) {
  Trace trace;
  chain_file({"TESTSRC.ZPM", "TESTDSKW.ZPM", "TESTFAIL.ZPM"});
  ZPMHandle s = loaded();
  // A recognizable handle: if the scheduler passed its own image to the board module, a source set
  // line would show it.
  ASSERT_EQ(set_dword(s, ZPM_SET_IMAGE, 99), 0);
  trace.clear();
  EXPECT_EQ(command(s, ZPM_CMD_PROCESS), ZERR_BAD_DATA);
  // The board module's image handle is never written by the scheduler; what
  // it leaves there goes to the next module.
  EXPECT_TRUE(trace.lines_of("source set").empty());
  // The deskew module starts from 4, the handle the board module left, and not from the 99 set
  // above.
  EXPECT_EQ(trace.lines_of("deskew set"), std::vector<std::string>{"deskew set 800b 0 4"});
  // The scheduler's image has moved on from 99 although the run ended in an error.
  EXPECT_EQ(dword_of(s, ZPM_SET_IMAGE), 429u);
}

TEST_F(Whelk, ItsCommandsReachEveryModuleInOrder) {
  Trace trace;
  chain_file({"TESTSRC.ZPM", "TESTDSKW.ZPM", "TESTROT.ZPM"});
  ZPMHandle s = loaded();
  // These are the values of the scheduler's pass-on list; each must reach all three modules in
  // chain order, and the first two are abort and stop or their like in that list.
  const DWORD passed[] = {2, 6, 11, 12, 51, 52, 53, 54, 55, 56, 451, 452, 453, 454};
  for (DWORD number : passed) {
    SCOPED_TRACE(number);
    trace.clear();
    EXPECT_EQ(command(s, number), 0);
    const std::string n = " command " + std::to_string(number);
    EXPECT_EQ(trace.lines(), (std::vector<std::string>{"source" + n, "deskew" + n, "rotate" + n}));
  }
  // The numbers just outside the passed ranges: 7 follows 6, 50 and 57 enclose 51 to 56, and 450
  // and 455 enclose 451 to 454. A range test in place of the list would be caught here.
  for (DWORD number : {7u, 50u, 57u, 450u, 455u}) {
    SCOPED_TRACE(number);
    trace.clear();
    EXPECT_EQ(command(s, number), 0);  // the frame's default handling
    EXPECT_TRUE(trace.lines().empty());
  }
}

TEST_F(Whelk, APassedOnCommandStopsAtTheFirstFailure) {
  Trace trace;
  chain_file({"TESTSRC.ZPM", "TESTDSKW.ZPM", "TESTROT.ZPM"});
  ZPMHandle s = loaded();
  // Setting 6 of the test module names the command it is to fail. It is set on the module's own
  // handle, so no routing is involved.
  ASSERT_EQ(set_dword(chain(s)[1], 6, 453), 0);
  trace.clear();
  EXPECT_EQ(command(s, 453), ZERR_GENERAL);
  // The rotation module is third in the chain and must not see the command once the second has
  // failed.
  EXPECT_EQ(trace.lines_of("command"), (std::vector<std::string>{"source command 453", "deskew command 453"}));
}

}  // namespace
