#include <gtest/gtest.h>

#include "win/testing.h"
#include "zcl310.h"

namespace {

// Each test drives the platform's test clock and lets it go at the end.
class Alarm : public ::testing::Test {
 protected:
  void TearDown() override { zwin_test_clock_release(); }
};

// Steps on one alarm: what each call answers, with the clock moved before it.
enum class Call { Set, Start, Stop, Check };
struct Step {
  DWORD advance_ms;
  Call call;
  DWORD seconds;  // for Set
  ZERR status;
};

void run(ZCLAlarm& alarm, std::initializer_list<Step> steps) {
  int i = 0;
  for (const Step& s : steps) {
    zwin_test_clock_advance(s.advance_ms);
    ZERR got = 0;
    switch (s.call) {
      case Call::Set: got = ZCLAlarmSet(&alarm, s.seconds); break;
      case Call::Start: got = ZCLAlarmStart(&alarm); break;
      case Call::Stop: got = ZCLAlarmStop(&alarm); break;
      case Call::Check: got = ZCLAlarmCheck(&alarm); break;
    }
    EXPECT_EQ(got, s.status) << "step " << i;
    ++i;
  }
}

TEST_F(Alarm, LifeOfAOneSecondAlarm) {
  zwin_test_clock_set(5000);
  ZCLAlarm alarm{};
  run(alarm, {
                 {0, Call::Check, 0, -31467},  // never set
                 {0, Call::Start, 0, -31467},
                 {0, Call::Set, 1, 0},
                 {0, Call::Check, 0, -31466},  // set, not started
                 {0, Call::Start, 0, 0},
                 {0, Call::Check, 0, 0},
                 {999, Call::Check, 0, 0},
                 {1, Call::Check, 0, -31465},  // a second has passed
                 {5000, Call::Check, 0, -31465},
                 {0, Call::Stop, 0, 0},
                 {0, Call::Check, 0, -31466},
                 {0, Call::Start, 0, 0},       // restarts from now
                 {999, Call::Check, 0, 0},
                 {0, Call::Set, 2, 0},         // setting again leaves it unstarted
                 {0, Call::Check, 0, -31466},
             });
  EXPECT_EQ(alarm.dwDuration, 2000u);
}

TEST_F(Alarm, ZeroSecondsGoesOffAtOnce) {
  zwin_test_clock_set(100);
  ZCLAlarm alarm{};
  run(alarm, {{0, Call::Set, 0, 0}, {0, Call::Start, 0, 0}, {0, Call::Check, 0, -31465}});
}

TEST_F(Alarm, TheTickCountsWrapDoesNotSetItOff) {
  // Started 256 ms before the wrap: start + duration wraps to a small number
  // that the tick count already exceeds.
  zwin_test_clock_set(0xFFFFFF00u);
  ZCLAlarm alarm{};
  run(alarm, {
                 {0, Call::Set, 1, 0},
                 {0, Call::Start, 0, 0},
                 {0, Call::Check, 0, 0},
                 {300, Call::Check, 0, 0},  // past the wrap
                 {699, Call::Check, 0, 0},
                 {1, Call::Check, 0, -31465},
             });
}

TEST_F(Alarm, LongAlarmsDoNotWrapIntoShortOnes) {
  zwin_test_clock_set(0);
  ZCLAlarm alarm{};
  // 4294968 s is 4294968000 ms: wrapped to 32 bits that would be 704 ms.
  run(alarm, {{0, Call::Set, 4294968u, 0}, {0, Call::Start, 0, 0}, {1000, Call::Check, 0, 0}});
  EXPECT_EQ(alarm.dwDuration, 0xFFFFFFFFu);
  ASSERT_EQ(ZCLAlarmSet(&alarm, 4294967u), 0);
  EXPECT_EQ(alarm.dwDuration, 4294967000u);
}

TEST_F(Alarm, NullAlarm) {
  EXPECT_EQ(ZCLAlarmSet(nullptr, 1), -32502);
  EXPECT_EQ(ZCLAlarmStart(nullptr), -32502);
  EXPECT_EQ(ZCLAlarmStop(nullptr), -32502);
  EXPECT_EQ(ZCLAlarmCheck(nullptr), -32502);
}

}  // namespace
