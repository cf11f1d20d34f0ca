// The image store's state machine: limits, duplicate and wildcard rules, and
// what a step reports and where it moves.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "zrq/state_registry.h"

namespace {

// What the callback of the test's states returns; it records the states it ran.
struct Script {
  ZERR status = ZERR_OK;
  LONG value = 0;
  std::vector<LONG> ran;
  LONG running = 0;
};

template <LONG Id>
ZERR WINAPI record_state(void* context, LONG* value) {
  auto* script = static_cast<Script*>(context);
  EXPECT_EQ(*value, 0) << "the out value is cleared before the call";
  script->ran.push_back(Id);
  *value = script->value;
  return script->status;
}

class StateRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(ZRQ_StateCreate(&r_), ZERR_OK); }
  void TearDown() override {
    if (r_ != nullptr) {
      EXPECT_EQ(ZRQ_StateDestroy(r_), ZERR_OK);
    }
  }
  void add_states(std::initializer_list<LONG> ids) {
    for (LONG id : ids) ASSERT_EQ(ZRQ_StateAdd(r_, id, record_state<0>), ZERR_OK) << id;
  }
  ZRQStateRegistry* r_ = nullptr;
};

TEST_F(StateRegistryTest, StatesAndTheirLimits) {
  EXPECT_EQ(ZRQ_StateAdd(r_, 1, nullptr), ZRQ_NULL_CALLBACK);
  EXPECT_EQ(ZRQ_StateAdd(r_, -1, record_state<0>), ZRQ_INVALID_STATE);
  EXPECT_EQ(ZRQ_StateSet(r_, 1), ZRQ_INVALID_STATE) << "no state yet";
  for (LONG id = 0; id < 20; ++id) ASSERT_EQ(ZRQ_StateAdd(r_, id * 3, record_state<0>), ZERR_OK);
  EXPECT_EQ(ZRQ_StateAdd(r_, 9, record_state<0>), ZRQ_STATE_EXISTS);
  EXPECT_EQ(ZRQ_StateAdd(r_, 100, record_state<0>), ZRQ_TOO_MANY_STATES) << "the 21st state";
  EXPECT_EQ(ZRQ_StateSet(r_, 100), ZRQ_INVALID_STATE) << "the refused add left nothing";
  EXPECT_EQ(ZRQ_StateSet(r_, 57), ZERR_OK);
}

TEST_F(StateRegistryTest, TransitionsAndTheirLimits) {
  add_states({1, 2, 3, 4});
  struct Case {
    LONG from;
    ZERR status;
    LONG value;
    LONG to;
    ZERR expected;
  };
  const Case cases[] = {
      {2, 0, 0, 4, ZERR_OK},
      {2, -115, 0, 2, ZERR_OK},               // another status of the same state
      {2, 0, 0, 3, ZRQ_TRANSITION_EXISTS},    // same from, status and value
      {-1, 1, -1, 1, ZERR_OK},                // the catch-all
      {2, 1, -1, 3, ZERR_OK},                 // duplicates are compared without wildcards
      {7, 0, 0, 1, ZRQ_INVALID_STATE},        // from no state
      {1, 0, 0, 7, ZRQ_INVALID_STATE},        // to no state
      {-1, 0, 5, 7, ZRQ_INVALID_STATE},       // any from, but to no state
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZRQ_TransitionAdd(r_, c.from, c.status, c.value, c.to), c.expected)
        << c.from << " " << c.status << " " << c.value << " -> " << c.to;
  }
  // Four are in; fill to 40, then the 41st is refused.
  for (LONG v = 0; v < 36; ++v) ASSERT_EQ(ZRQ_TransitionAdd(r_, 1, 0, 100 + v, 2), ZERR_OK) << v;
  EXPECT_EQ(ZRQ_TransitionAdd(r_, 1, 0, 999, 2), ZRQ_TOO_MANY_TRANSITIONS);
}

TEST_F(StateRegistryTest, StepsFollowTheFirstMatchingTransition) {
  ASSERT_EQ(ZRQ_StateAdd(r_, 1, record_state<1>), ZERR_OK);
  ASSERT_EQ(ZRQ_StateAdd(r_, 2, record_state<2>), ZERR_OK);
  ASSERT_EQ(ZRQ_StateAdd(r_, 3, record_state<3>), ZERR_OK);
  ASSERT_EQ(ZRQ_StateAdd(r_, 4, record_state<4>), ZERR_OK);
  ASSERT_EQ(ZRQ_TransitionAdd(r_, 2, 0, 1, 3), ZERR_OK);
  ASSERT_EQ(ZRQ_TransitionAdd(r_, 2, 0, 0, 4), ZERR_OK);
  ASSERT_EQ(ZRQ_TransitionAdd(r_, -1, 1, -1, 1), ZERR_OK);
  struct Case {
    ZERR status;
    LONG value;
    LONG next;
  };
  const Case cases[] = {{0, 1, 3}, {0, 0, 4}, {-28, 7, 1}, {-28, 0, 1}};
  for (const Case& c : cases) {
    ASSERT_EQ(ZRQ_StateSet(r_, 2), ZERR_OK);
    Script script{c.status, c.value, {}, 0};
    ZERR status = 99;
    LONG value = 99;
    EXPECT_EQ(ZRQ_StateStep(r_, &script, &status, &value), ZERR_OK);
    EXPECT_EQ(status, c.status) << "a callback's failure is reported, not the step's";
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(script.ran, std::vector<LONG>{2});
    // Where the step went: the next step runs that state's callback.
    Script probe{1234, 0, {}, 0};  // matches only the catch-all
    EXPECT_EQ(ZRQ_StateStep(r_, &probe, nullptr, nullptr), ZERR_OK);
    EXPECT_EQ(probe.ran, std::vector<LONG>{c.next}) << c.status << "/" << c.value;
  }
}

TEST_F(StateRegistryTest, StepsThatCannotMove) {
  ASSERT_EQ(ZRQ_StateAdd(r_, 2, record_state<2>), ZERR_OK);
  ASSERT_EQ(ZRQ_StateAdd(r_, 4, record_state<4>), ZERR_OK);
  ASSERT_EQ(ZRQ_TransitionAdd(r_, 2, 0, 0, 4), ZERR_OK);

  // A new registry stands in state 0, which has no entry: nothing is called.
  Script script{0, 0, {}, 0};
  ZERR status = 99;
  LONG value = 99;
  EXPECT_EQ(ZRQ_StateStep(r_, &script, &status, &value), ZRQ_INVALID_STATE);
  EXPECT_TRUE(script.ran.empty());
  EXPECT_EQ(status, 0);
  EXPECT_EQ(value, 0);

  // No transition for the callback's result: -153, the state stays, the
  // out status still carries the result.
  ASSERT_EQ(ZRQ_StateSet(r_, 2), ZERR_OK);
  script = {-115, 0, {}, 0};
  EXPECT_EQ(ZRQ_StateStep(r_, &script, &status, &value), ZRQ_INVALID_TRANSITION);
  EXPECT_EQ(status, -115);
  script = {0, 0, {}, 0};
  EXPECT_EQ(ZRQ_StateStep(r_, &script, &status, &value), ZERR_OK);
  EXPECT_EQ(script.ran, (std::vector<LONG>{2}));
}

TEST(StateRegistryHandles, BadRegistries) {
  EXPECT_EQ(ZRQ_StateCreate(nullptr), ZERR_BAD_HANDLE);
  char junk[2048] = {};
  auto* fake = reinterpret_cast<ZRQStateRegistry*>(junk);
  EXPECT_EQ(ZRQ_StateAdd(fake, 1, record_state<1>), ZERR_BAD_HANDLE) << "no tag";
  EXPECT_EQ(ZRQ_StateSet(nullptr, 1), ZERR_BAD_HANDLE);
  EXPECT_EQ(ZRQ_TransitionAdd(nullptr, 1, 0, 0, 1), ZERR_BAD_HANDLE);
  ZERR status = 99;
  EXPECT_EQ(ZRQ_StateStep(nullptr, nullptr, &status, nullptr), ZERR_BAD_HANDLE);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ZRQ_StateDestroy(fake), ZERR_BAD_HANDLE);
}

// A block the registry functions did not make still counts when it is
// writable and tagged; a tagged block that cannot be written does not.
TEST(StateRegistryHandles, BlocksOfTheCallerAreCheckedInFull) {
  alignas(8) char block[2048] = {'m', 's', 'k', '.'};
  auto* own = reinterpret_cast<ZRQStateRegistry*>(block);
  EXPECT_EQ(ZRQ_StateAdd(own, 1, record_state<1>), ZERR_OK);
  EXPECT_EQ(ZRQ_StateSet(own, 1), ZERR_OK);

  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  void* mapped = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  std::memcpy(mapped, "msk.", 4);
  ASSERT_EQ(mprotect(mapped, page, PROT_READ), 0);
  auto* read_only = static_cast<ZRQStateRegistry*>(mapped);
  EXPECT_EQ(ZRQ_StateAdd(read_only, 1, record_state<1>), ZERR_BAD_HANDLE);
  ZERR status = 99;
  EXPECT_EQ(ZRQ_StateStep(read_only, nullptr, &status, nullptr), ZERR_BAD_HANDLE);
  munmap(mapped, page);
}

}  // namespace
