/*
 * Checks the life of an image descriptor: its creation, its default attributes, the refusal of bad
 * handles and the procedure that answers for a filter by default. Creation asks the filter for the
 * size of its private data, then sends the init message with that data zeroed, and a failure on
 * the way must leave no handle behind. The scripted filter logs what it is sent, so the tests can
 * also show that a refused call never reached it. Statuses start with a value the call must
 * replace.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "filterhub.h"
#include "test_filter.h"
#include "win/handles.h"
#include "win/memory.h"
#include "win/system.h"
#include "win/testing.h"

namespace {

using fhtest::script;

class Descriptor : public testing::Test {
 protected:
  void SetUp() override { fhtest::reset_script(); }
};

TEST_F(Descriptor, NewDescriptorDefaults) {
  ImageDesc image = fhtest::make_image();
  struct Case {
    // The format word 0x120 and the compression number 3 are not independent defaults: both follow
    // from compression code 8 with no flags. The last row adds a high bit to a valid id and must
    // fail, so ids are not cut down before the lookup.
    DWORD id;
    DWORD value;
    ZERR status;
  } cases[] = {
      {IMGATTR_COMPFORMAT, 8, 0},        {IMGATTR_SAMPLESPERPIXEL, 1, 0}, {IMGATTR_BITSPERSAMPLE, 1, 0},
      {40, 0xFFFFFFFF, 0},               {41, 0xFFFFFFFF, 0},             {146, 1, 0},
      {225, 1, 0},                       {IMGATTR_ALTCOMPFORMAT, 0x2000, 0}, {IMGATTR_STATE, 0, 0},
      {IMGATTR_FORMATFLAGS, 0, 0},       {IMGATTR_WIDTH, 0, 0},           {IMGATTR_POSITION1, 0, 0},
      {IMGATTR_FORMATWORD, 0x120, 0},    {IMGATTR_COMPTYPE, 3, 0},        {IMGATTR_WRITABLE, 0, 0},
      {IMGATTR_PROCESSID, GetCurrentProcessId(), 0},
      {IMGATTR_HANDLE, image, 0},
      {IMGATTR_LEVEL, 0x001E031E, 0},    {145, 1, 0},                     {147, 1, 0},
      {150, 0, 0},                       {151, 0, 0},                     {IMGATTR_FILTERCAPS, 0, 0},
      {IMGATTR_WRITECOMP, 0, 0},         {27, 0, ZERR_NOT_AVAILABLE},     {IMGATTR_FILENAME, 0, ZERR_BAD_ID},
      {999, 0, ZERR_BAD_ID},             {0x10000000 + IMGATTR_WIDTH, 0, ZERR_BAD_ID},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "attribute " << c.id);
    ZERR status = 1;
    EXPECT_EQ(GetImageAttr(image, c.id, &status), c.value);
    EXPECT_EQ(status, c.status);
  }
  EXPECT_EQ(DeleteImageDesc(image), 0);
}

TEST_F(Descriptor, CreationAsksForThePrivateSizeWithoutPrivateData) {
  script().private_size = 64;
  ImageDesc image = fhtest::make_image();
  // The two messages must come in this order, because the size decides how much is allocated
  // before there is a pointer to pass to init.
  ASSERT_GE(script().log.size(), 2u);
  const fhtest::Message& size = script().log[0];
  EXPECT_EQ(size.message, STGMSG_GETDATASIZE);
  EXPECT_EQ(size.data, nullptr);
  EXPECT_FALSE(size.status_pointer) << "message 2 comes with a null status pointer";
  const fhtest::Message& init = script().log[1];
  EXPECT_EQ(init.message, STGMSG_INIT);
  ASSERT_NE(init.data, nullptr);
  EXPECT_EQ(init.status_in, 0);
  const auto* bytes = static_cast<const unsigned char*>(init.data);
  // The loop starts at 4 because the test filter has written its serial number into the first four
  // bytes.
  for (int i = 4; i < 64; ++i) EXPECT_EQ(bytes[i], 0) << "private data starts zeroed (after the serial)";
  EXPECT_EQ(reinterpret_cast<uintptr_t>(init.data) % 16, 0u) << "private data is aligned for any type";
  EXPECT_EQ(DeleteImageDesc(image), 0);
}

TEST_F(Descriptor, FailedCreationLeavesNothing) {
  // The handle count is compared after the failures, so a block that was allocated and not
  // released shows up.
  const DWORD handles = zwin_handle_count();
  ZERR status = 0;
  EXPECT_EQ(CreateImageDesc(nullptr, &status), 0u);
  EXPECT_EQ(status, ZERR_BAD_HANDLE);

  script().status_for[STGMSG_INIT] = -77;
  EXPECT_EQ(CreateImageDesc(fhtest::TestStorageProc, &status), 0u);
  EXPECT_EQ(status, -77);
  EXPECT_EQ(zwin_handle_count(), handles);

  // A positive status from init is not passed on: the caller reads 0 and gets a usable descriptor.
  script().status_for[STGMSG_INIT] = 5;  // only a negative status fails
  ImageDesc image = CreateImageDesc(fhtest::TestStorageProc, &status);
  EXPECT_NE(image, 0u);
  EXPECT_EQ(status, 0);
  DeleteImageDesc(image);

  script().status_for.clear();
  zwin_test_fail_global_alloc(1);
  EXPECT_EQ(CreateImageDesc(fhtest::TestStorageProc, &status), 0u);
  EXPECT_EQ(status, ZERR_NO_MEMORY);
  // Adding as little as 16 bytes to 0xFFFFFFF0 overflows 32 bits, so a sum that wraps round would
  // ask for a tiny block. The creation must report ZERR_NO_MEMORY instead.
  script().private_size = 0xFFFFFFF0u;  // more than a block can hold
  EXPECT_EQ(CreateImageDesc(fhtest::TestStorageProc, &status), 0u);
  EXPECT_EQ(status, ZERR_NO_MEMORY);
  EXPECT_EQ(zwin_handle_count(), handles);
}

TEST_F(Descriptor, FilterWithoutPrivateDataStillGetsAPointer) {
  script().private_size = 0;
  ImageDesc image = fhtest::make_image();
  ZERR status = 1;
  // Setting and reading an attribute shows that the default procedure finds its descriptor even
  // when the filter asked for no bytes of its own.
  EXPECT_EQ(SetImageAttr(image, IMGATTR_WIDTH, 1700, &status), 0u);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(GetImageAttr(image, IMGATTR_WIDTH, &status), 1700u);
  EXPECT_EQ(DeleteImageDesc(image), 0);
}

TEST_F(Descriptor, BadHandlesAreRefusedWithoutReadingMemory) {
  ImageDesc deleted = fhtest::make_image();
  DeleteImageDesc(deleted);
  // These blocks have valid global handles but do not hold an image descriptor. They get -17,
  // while a value that is no live handle gets ZERR_BAD_HANDLE.
  HGLOBAL tiny = GlobalAlloc(GMEM_MOVEABLE, 4);
  HGLOBAL zeroed = GlobalAlloc(GHND, 4096);
  DocDesc doc = CreateDocDesc(DefDocProc, nullptr);
  ASSERT_NE(doc, 0u);
  // The creation and deletion above were logged, so the log is emptied for the check at the end.
  script().clear_log();
  struct Case {
    const char* what;
    HANDLE handle;
    ZERR status;
  } cases[] = {
      {"null", 0, ZERR_BAD_HANDLE},
      {"made up", 0x00ABCDEFu, ZERR_BAD_HANDLE},
      {"deleted", deleted, ZERR_BAD_HANDLE},
      {"a block smaller than a header", tiny, -17},
      {"a block without the signature", zeroed, -17},
      {"a document descriptor", doc, -17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZERR status = 0;
    EXPECT_EQ(GetImageAttr(c.handle, IMGATTR_WIDTH, &status), 0u);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(SetImageAttr(c.handle, IMGATTR_WIDTH, 5, &status), 0u);
    EXPECT_EQ(status, c.status);
    status = 0;
    EXPECT_EQ(CallStorageProc(c.handle, STGMSG_GETATTR, IMGATTR_WIDTH, 0, &status), 0u);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(OpenImage(c.handle), c.status);
    EXPECT_EQ(CloseImage(c.handle), c.status);
    EXPECT_EQ(CreateImage(c.handle), c.status);
    EXPECT_EQ(RemoveImage(c.handle), c.status);
    EXPECT_EQ(MoveImageDesc(c.handle, c.handle), c.status);
    EXPECT_EQ(CreateCompatibleImageDesc(c.handle, &status), 0u);
    EXPECT_EQ(status, c.status);
    // The buffer starts filled, so the empty string below proves that the failing call wrote its
    // terminator.
    char text[8] = "xyz";
    EXPECT_EQ(GetImageAttrString(c.handle, IMGATTR_DEFEXT, text, sizeof text, &status), 0u);
    EXPECT_EQ(status, c.status);
    EXPECT_STREQ(text, "") << "a bad descriptor gives an empty string";
    EXPECT_EQ(DeleteImageDesc(c.handle), c.status);
  }
  EXPECT_TRUE(script().log.empty()) << "no filter call on a bad handle";
  // GlobalFree answers 0 on success, so the refused DeleteImageDesc calls did not free these
  // blocks.
  EXPECT_EQ(GlobalFree(tiny), 0u);
  EXPECT_EQ(GlobalFree(zeroed), 0u);
  EXPECT_EQ(DeleteDocDesc(doc), 0);
}

TEST_F(Descriptor, LevelIsAnsweredEvenWithoutADescriptor) {
  ZERR status = 1;
  // The level does not depend on a descriptor, so even the null handle gives no error.
  EXPECT_EQ(GetImageAttr(0, IMGATTR_LEVEL, &status), 0x001E031Eu);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(GetImageAttr(0, IMGATTR_LEVEL, nullptr), 0x001E031Eu);
}

TEST_F(Descriptor, DefaultProcedureRefusesForeignPrivateData) {
  ZERR status = 0;
  EXPECT_EQ(DefStorageProc(nullptr, STGMSG_GETATTR, IMGATTR_WIDTH, 0, &status), 0u);
  EXPECT_EQ(status, -17);
  // Creation sends the size message while there is no private data yet, so a null pointer must be
  // accepted for it, and init is treated alike.
  for (UINT message : {STGMSG_INIT, STGMSG_GETDATASIZE}) {
    status = 9;
    EXPECT_EQ(DefStorageProc(nullptr, message, 0, 0, &status), 0u);
    EXPECT_EQ(status, 0);
  }
  EXPECT_EQ(DefStorageProc(nullptr, STGMSG_GETDATASIZE, 0, 0, nullptr), 0u) << "no status pointer for message 2";

  alignas(16) unsigned char stack[4096] = {};
  HGLOBAL block = GlobalAlloc(GHND, 4096);
  void* heap = GlobalLock(block);
  // The first two pointers have readable zeros on both sides but belong to no descriptor. Address
  // 16 is not normally mapped, so reading near it without a check would crash.
  for (void* foreign : {static_cast<void*>(stack + 2048), static_cast<void*>(static_cast<char*>(heap) + 2048),
                        reinterpret_cast<void*>(uintptr_t{16})}) {
    status = 0;
    EXPECT_EQ(DefStorageProc(foreign, STGMSG_GETATTR, IMGATTR_WIDTH, 0, &status), 0u);
    EXPECT_EQ(status, -17);
    status = 0;
    EXPECT_EQ(DefStorageProc(foreign, STGMSG_SETATTR, IMGATTR_WIDTH, 3, &status), 0u);
    EXPECT_EQ(status, -17);
  }
  status = 4;
  // The same foreign memory is accepted here, because this message does not use the descriptor.
  EXPECT_EQ(DefStorageProc(stack, STGMSG_OPEN, 0, 0, &status), 0u) << "messages outside 4 to 8 succeed doing nothing";
  EXPECT_EQ(status, 0);
  GlobalUnlock(block);
  GlobalFree(block);
}

}  // namespace
