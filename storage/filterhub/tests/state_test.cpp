/*
 * Drives the hub's image descriptor calls against the scripted test filter and checks both what
 * the caller gets back and which messages reached the filter. The fixture supplies a fresh script
 * and one descriptor per test; a test scripts the answers, calls the hub, then reads the log and
 * the attributes. One test walks a table of open, close, create and remove steps, and the others
 * cover deletion, compatible copies and moves. The log has to be cleared just before the call
 * under test, because making descriptors and touching attributes can add messages of their own.
 */
#include <gtest/gtest.h>

#include <vector>

#include "filterhub.h"
#include "test_filter.h"
#include "win/system.h"

namespace {

using fhtest::script;

class State : public testing::Test {
 protected:
  void SetUp() override {
    // The reset comes first because making the descriptor already takes a data size and a serial
    // from the script. Clearing the log afterwards keeps the creation messages out of the tests'
    // checks.
    fhtest::reset_script();
    image = fhtest::make_image();
    script().clear_log();
  }
  void TearDown() override {
    // A test that deletes the descriptor itself sets image to 0, so that it is not deleted twice.
    if (image != 0) DeleteImageDesc(image);
  }
  DWORD state() { return GetImageAttr(image, IMGATTR_STATE, nullptr); }

  ImageDesc image = 0;
};

// The values index kMessage in the table test, so both must keep the same order.
enum Call { kOpen, kClose, kCreate, kRemove };

ZERR run(Call call, ImageDesc image) {
  switch (call) {
    case kOpen:
      return OpenImage(image);
    case kClose:
      return CloseImage(image);
    case kCreate:
      return CreateImage(image);
    case kRemove:
      return RemoveImage(image);
  }
  return 0;
}

TEST_F(State, OpenCloseCreateRemove) {
  struct Step {
    Call call;
    ZERR filter_status;  // what the filter answers (when asked)
    ZERR result;
    // As the cases show, 0 is closed, 1 is open and 3 is open after a create.
    DWORD state_after;
    // False means that the hub refuses the call by itself: a second open gives -5, and closing a
    // closed image gives -6, without asking the filter.
    bool filter_asked;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"open and close", {{kOpen, 0, 0, 1, true}, {kClose, 0, 0, 0, true}}},
      {"open twice", {{kOpen, 0, 0, 1, true}, {kOpen, 0, -5, 1, false}}},
      {"close a closed image", {{kClose, 0, -6, 0, false}}},
      {"failed open stays closed", {{kOpen, -12, -12, 0, true}}},
      {"positive open status is no open", {{kOpen, 3, 3, 0, true}}},
      {"failed close still closes", {{kCreate, 0, 0, 3, true}, {kClose, -13, -13, 0, true}}},
      {"create on an open image", {{kOpen, 0, 0, 1, true}, {kCreate, 0, -5, 1, false}}},
      {"create of an existing file", {{kCreate, -8, -8, 0, true}, {kRemove, 0, 0, 0, true}, {kCreate, 0, 0, 3, true}}},
      {"remove an open image", {{kOpen, 0, 0, 1, true}, {kRemove, 0, -5, 1, false}}},
      {"open after create clears created", {{kCreate, 0, 0, 3, true}, {kClose, 0, 0, 0, true}, {kOpen, 0, 0, 1, true}}},
  };
  constexpr UINT kMessage[] = {STGMSG_OPEN, STGMSG_CLOSE, STGMSG_CREATE, STGMSG_REMOVE};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeleteImageDesc(image);
    image = fhtest::make_image();
    for (const Step& step : c.steps) {
      script().status_for.clear();
      script().status_for[kMessage[step.call]] = step.filter_status;
      // Non-zero positions are planted here so that the zeros checked below prove a reset, even
      // for a step the hub refuses.
      SetImageAttr(image, IMGATTR_POSITION1, 7, nullptr);
      SetImageAttr(image, IMGATTR_POSITION2, 8, nullptr);
      script().clear_log();
      EXPECT_EQ(run(step.call, image), step.result);
      const std::vector<UINT> sent = script().messages();
      // The call's own message must be the first one sent; others may follow it. The empty check
      // has to precede front().
      EXPECT_EQ(!sent.empty() && sent.front() == kMessage[step.call], step.filter_asked);
      script().status_for.clear();
      EXPECT_EQ(state(), step.state_after);
      EXPECT_EQ(GetImageAttr(image, IMGATTR_POSITION1, nullptr), 0u) << "every call resets the positions";
      EXPECT_EQ(GetImageAttr(image, IMGATTR_POSITION2, nullptr), 0u);
    }
  }
}

TEST_F(State, DeleteClosesAnOpenImageFirst) {
  ASSERT_EQ(OpenImage(image), 0);
  script().clear_log();
  script().destroy_result = 42;
  EXPECT_EQ(DeleteImageDesc(image), 42) << "the destroy message's result comes back";
  EXPECT_EQ(script().messages(), (std::vector<UINT>{STGMSG_CLOSE, STGMSG_DESTROY}));
  EXPECT_EQ(GetImageAttr(image, IMGATTR_WIDTH, nullptr), 0u);
  // The second read passes a status, which tells a dead handle from an attribute that is merely 0.
  ZERR status = 0;
  GetImageAttr(image, IMGATTR_WIDTH, &status);
  EXPECT_EQ(status, ZERR_BAD_HANDLE);
  image = 0;
}

TEST_F(State, CompatibleDescriptorIsClosedAndOwnsItself) {
  SetImageAttr(image, IMGATTR_WIDTH, 1728, nullptr);
  SetImageAttr(image, IMGATTR_COMPFORMAT, 0x2, nullptr);
  // These ids get a value that the copy must not inherit, except 42, the control that must come
  // along.
  for (DWORD id : {DWORD{9}, DWORD{28}, DWORD{29}, DWORD{32}, DWORD{35}, DWORD{36}, DWORD{37}, DWORD{200},
                   DWORD{IMGATTR_POSITION1}, DWORD{IMGATTR_POSITION2}, DWORD{42}}) {
    SetImageAttr(image, id, 5, nullptr);
  }
  ASSERT_EQ(CreateImage(image), 0);
  script().clear_log();

  ZERR status = 1;
  ImageDesc copy = CreateCompatibleImageDesc(image, &status);
  ASSERT_NE(copy, 0u);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(script().log.size(), 1u);
  // This refers into the log's vector, which a later message can reallocate, so it is read before
  // the next call to the hub.
  const fhtest::Message& m = script().log[0];
  EXPECT_EQ(m.message, STGMSG_CREATECOMPATIBLE);
  EXPECT_NE(m.data, nullptr);
  // For this message data is the new descriptor's private area and lParam the source's. The filter
  // has noted the source's serial in moved_from.
  const auto* source_private = reinterpret_cast<const fhtest::Private*>(m.lParam);
  EXPECT_EQ(static_cast<const fhtest::Private*>(m.data)->moved_from, source_private->serial);
  // The source is in state 3 after its create, yet the copy starts closed.
  EXPECT_EQ(GetImageAttr(copy, IMGATTR_STATE, nullptr), 0u);
  EXPECT_EQ(GetImageAttr(copy, IMGATTR_HANDLE, nullptr), copy);
  EXPECT_EQ(GetImageAttr(copy, IMGATTR_WIDTH, nullptr), 1728u);
  EXPECT_EQ(GetImageAttr(copy, IMGATTR_COMPFORMAT, nullptr), 0x2u);
  EXPECT_EQ(GetImageAttr(copy, 42, nullptr), 5u) << "other attributes come along";
  for (DWORD id : {DWORD{9}, DWORD{28}, DWORD{29}, DWORD{32}, DWORD{35}, DWORD{36}, DWORD{37}, DWORD{200},
                   DWORD{IMGATTR_POSITION1}, DWORD{IMGATTR_POSITION2}}) {
    EXPECT_EQ(GetImageAttr(copy, id, nullptr), 0u) << id;
  }
  EXPECT_EQ(DeleteImageDesc(copy), 0);

  script().status_for[STGMSG_CREATECOMPATIBLE] = -9;
  EXPECT_EQ(CreateCompatibleImageDesc(image, &status), 0u);
  EXPECT_EQ(status, -9);
}

TEST_F(State, MoveGivesTheDestinationEverything) {
  SetImageAttr(image, IMGATTR_HEIGHT, 2200, nullptr);
  ASSERT_EQ(OpenImage(image), 0);
  ImageDesc destination = fhtest::make_image();
  script().clear_log();
  EXPECT_EQ(MoveImageDesc(image, destination), 0);
  EXPECT_EQ(GetImageAttr(destination, IMGATTR_HEIGHT, nullptr), 2200u);
  EXPECT_EQ(GetImageAttr(destination, IMGATTR_STATE, nullptr), 1u) << "the state moves as it is";
  EXPECT_EQ(GetImageAttr(destination, IMGATTR_HANDLE, nullptr), destination);
  EXPECT_EQ(GetImageAttr(destination, IMGATTR_PROCESSID, nullptr), GetCurrentProcessId());
  EXPECT_EQ(GetImageAttr(image, IMGATTR_STATE, nullptr), 1u) << "the source is left as it was";
  ASSERT_FALSE(script().log.empty());
  // The log was cleared just before the move, so entry 0 is the move message although attribute
  // reads came after it.
  const fhtest::Message& m = script().log[0];
  EXPECT_EQ(m.message, STGMSG_MOVE);
  const auto* source = static_cast<const fhtest::Private*>(m.data);
  const auto* target = reinterpret_cast<const fhtest::Private*>(m.lParam);
  // Equal serials mean that both descriptors now name the same Store in the script.
  EXPECT_EQ(target->serial, source->serial);
  DeleteImageDesc(destination);
}

TEST_F(State, MoveIntoASmallerPrivateAreaIsRefused) {
  // The filter reports private_size while a descriptor is made, so big gets 256 bytes and small
  // gets 16, just enough for the four 32-bit fields of Private.
  script().private_size = 256;
  ImageDesc big = fhtest::make_image();
  script().private_size = 16;
  ImageDesc small = fhtest::make_image();
  SetImageAttr(big, IMGATTR_WIDTH, 99, nullptr);
  SetImageAttr(small, IMGATTR_WIDTH, 11, nullptr);
  script().clear_log();
  EXPECT_EQ(MoveImageDesc(big, small), ZERR_BAD_PARAM);
  EXPECT_EQ(GetImageAttr(small, IMGATTR_WIDTH, nullptr), 11u) << "the destination is left as it was";
  EXPECT_EQ(MoveImageDesc(small, big), 0) << "a bigger area holds a smaller one";
  EXPECT_EQ(GetImageAttr(big, IMGATTR_WIDTH, nullptr), 11u);
  DeleteImageDesc(big);
  DeleteImageDesc(small);
}

}  // namespace
