/*
 * Checks what an image descriptor answers when its attributes are read, set or changed by flag
 * messages, with a scripted test filter behind it. Before each test the script is reset and a new
 * descriptor is made. The compression code, the format flags, the format word and the compression
 * number are tied together, so several tests write one of them and read the others. Other tests
 * let the script answer for the filter, to show how the dispatcher works with a filter that keeps
 * such values itself.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "filterhub.h"
#include "test_filter.h"

namespace {

using fhtest::script;

class Attributes : public testing::Test {
 protected:
  // The script is reset first because making the descriptor already sends messages to the filter.
  void SetUp() override {
    fhtest::reset_script();
    image = fhtest::make_image();
  }
  void TearDown() override { DeleteImageDesc(image); }

  DWORD get(DWORD id, ZERR* status = nullptr) { return GetImageAttr(image, id, status); }
  ZERR set(DWORD id, LPARAM value, DWORD* old = nullptr) {
    // Starting at 1 shows a call that forgets to write its status, since a success must turn it
    // into 0.
    ZERR status = 1;
    DWORD previous = SetImageAttr(image, id, value, &status);
    if (old != nullptr) *old = previous;
    return status;
  }

  ImageDesc image = 0;
};

// The order matters: the first row leaves compression 0x10, and the two refused sets after it must
// still read back 0x10. Narrow attributes either refuse or cut a wide value. Width 0x12345 fails
// and keeps 0xFFFF, while resolution 0x10190 is stored as 0x190.
TEST_F(Attributes, SetRulesOfTheHeader) {
  // The cases run in order on one descriptor.
  struct Case {
    const char* what;
    DWORD id;
    LPARAM value;
    ZERR status;
    DWORD old;
    DWORD read_back;
  } cases[] = {
      {"compression takes one bit", IMGATTR_COMPFORMAT, 0x10, 0, 8, 0x10},
      {"compression 0 refused", IMGATTR_COMPFORMAT, 0, ZERR_BAD_PARAM, 0, 0x10},
      {"compression of two bits refused", IMGATTR_COMPFORMAT, 0x3, ZERR_BAD_PARAM, 0, 0x10},
      {"fallback compression takes one bit", IMGATTR_ALTCOMPFORMAT, 0x8, 0, 0x2000, 0x8},
      {"fallback compression of two bits refused", IMGATTR_ALTCOMPFORMAT, 0x3000, ZERR_BAD_PARAM, 0, 0x8},
      {"16-bit width", IMGATTR_WIDTH, 0xFFFF, 0, 0, 0xFFFF},
      {"a width beyond 16 bits is refused, the old one kept", IMGATTR_WIDTH, 0x12345, ZERR_BAD_PARAM, 0, 0xFFFF},
      {"a height beyond 16 bits is refused", IMGATTR_HEIGHT, 70000, ZERR_BAD_PARAM, 0, 0},
      {"a negative height is refused", IMGATTR_HEIGHT, -1, ZERR_BAD_PARAM, 0, 0},
      {"16-bit resolution keeps the low bits", IMGATTR_XRES, 0x10190, 0, 0, 0x190},
      {"8-bit k factor keeps the low byte", IMGATTR_KFACTOR, 0x1FF, 0, 0, 0xFF},
      {"32-bit attribute takes all", 40, -2, 0, 0xFFFFFFFF, 0xFFFFFFFE},
      {"flag stored as 1, answers 0", 225, 5, 0, 0, 1},
      {"palette count", IMGATTR_PALETTECOUNT, 256, 0, 0, 256},
      {"creator process is read-only", IMGATTR_PROCESSID, 1, -11, 0, GetImageAttr(image, IMGATTR_PROCESSID, nullptr)},
      {"own handle cannot be set", IMGATTR_HANDLE, 1, ZERR_BAD_ID, 0, image},
      {"level is read-only", IMGATTR_LEVEL, 1, -11, 0, 0x001E031E},
      {"capabilities are read-only", IMGATTR_FILTERCAPS, 2, -11, 0, 0},
      {"writable compressions are read-only", IMGATTR_WRITECOMP, 2, -11, 0, 0},
      {"145 is read-only", 145, 2, -11, 0, 1},
      {"27 is not available", 27, 1, ZERR_NOT_AVAILABLE, 0, 0},
      {"unknown id", 999, 1, ZERR_BAD_ID, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DWORD old = 12345;
    EXPECT_EQ(set(c.id, c.value, &old), c.status);
    // The old value is compared for successful sets alone, so the old column of a refused row
    // carries no meaning.
    if (c.status == 0) {
      EXPECT_EQ(old, c.old);
    }
    ZERR status = 0;
    EXPECT_EQ(get(c.id, &status), c.read_back);
  }
}

TEST_F(Attributes, StateIsReadOnlyButFlagMessagesChangeIt) {
  script().clear_log();
  EXPECT_EQ(set(IMGATTR_STATE, 3), -11);
  // An empty log shows that the dispatcher refuses the set by itself.
  EXPECT_TRUE(script().log.empty()) << "the filter is not asked";

  ZERR status = 0;
  // Flag messages answer the masked bits as they were before the change: 0 here, from a new
  // descriptor. Clearing 0x1 from state 3 below answers 1 and leaves 2.
  EXPECT_EQ(CallStorageProc(image, STGMSG_SETFLAGS, IMGATTR_STATE, 0x3, &status), 0u);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(get(IMGATTR_STATE), 3u);
  EXPECT_EQ(CallStorageProc(image, STGMSG_TESTFLAGS, IMGATTR_STATE, 0x2, &status), 2u);
  EXPECT_EQ(CallStorageProc(image, STGMSG_CLEARFLAGS, IMGATTR_STATE, 0x1, &status), 1u) << "bits before the change";
  EXPECT_EQ(get(IMGATTR_STATE), 2u);
  // The writable attribute follows bit 0x2 of the state. It reads 1 while the state is 2, and
  // setting it to 0 brings the state to 0.
  EXPECT_EQ(get(IMGATTR_WRITABLE), 1u);

  DWORD old = 9;
  EXPECT_EQ(set(IMGATTR_WRITABLE, 0, &old), 0);
  EXPECT_EQ(old, 1u);
  EXPECT_EQ(get(IMGATTR_STATE), 0u);

  EXPECT_EQ(CallStorageProc(image, STGMSG_SETFLAGS, IMGATTR_FORMATFLAGS, 0x80000008, &status), 0u);
  EXPECT_EQ(get(IMGATTR_FORMATFLAGS), 0x80000008u);
  // The width is no flag attribute, so the message fails with ZERR_BAD_ID.
  EXPECT_EQ(CallStorageProc(image, STGMSG_SETFLAGS, IMGATTR_WIDTH, 1, &status), 0u);
  EXPECT_EQ(status, ZERR_BAD_ID);
}

TEST_F(Attributes, FormatWordSetAndGet) {
  struct Case {
    const char* what;
    DWORD word;
    ZERR status;
    DWORD code;
    DWORD flags;
    // The word is rebuilt from the code and the flags, so it can differ from the one set. 0x210
    // comes back as 0x004, and 0x7FF910 as 0x77F910 because bit 0x080000 has no flag to live in.
    DWORD read_back;
  } cases[] = {
      {"G4 with inverted lines", 0x1120, 0, 0x8, 0x1, 0x1120},
      {"raw without flags", 0x000, 0, 0x10, 0x0, 0x000},
      {"modified Huffman through its second row", 0x210, 0, 0x4, 0x0, 0x004},
      {"G3 2D with the flags the word has", 0x7FF910, 0, 0x2, 0x77080F, 0x77F910},
      {"low part that no row has", 0x1003, ZERR_BAD_PARAM, 0x8, 0x0, 0x120},
  };
  // Each row starts again from code 0x8 without flags, which reads as word 0x120. The refused
  // 0x1003 must leave just that.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set(IMGATTR_COMPFORMAT, 0x8);
    set(IMGATTR_FORMATFLAGS, 0);
    EXPECT_EQ(set(IMGATTR_FORMATWORD, c.word), c.status);
    EXPECT_EQ(get(IMGATTR_COMPFORMAT), c.code);
    EXPECT_EQ(get(IMGATTR_FORMATFLAGS), c.flags);
    EXPECT_EQ(get(IMGATTR_FORMATWORD), c.read_back);
  }
}

TEST_F(Attributes, FormatWordSetClearsFlagsOutsideItsTable) {
  set(IMGATTR_FORMATFLAGS, 0x10000009);
  DWORD old = 0;
  EXPECT_EQ(set(IMGATTR_FORMATWORD, 0x120, &old), 0);
  // Flag 0x1 shows as 0x1000 and flag 0x8 as 0x8000, which with 0x120 for the code makes 0x9120.
  // Flag 0x10000000 has no place in the word, yet setting the word clears it as well.
  EXPECT_EQ(old, 0x9120u);
  EXPECT_EQ(get(IMGATTR_FORMATFLAGS), 0u);
}

TEST_F(Attributes, FormatWordFlagMessages) {
  set(IMGATTR_FORMATFLAGS, 0x10000001);  // one bit outside the word's table
  ZERR status = 1;
  // Test: the masked bits, 143 and 144 untouched.
  EXPECT_EQ(CallStorageProc(image, STGMSG_TESTFLAGS, IMGATTR_FORMATWORD, 0x1120, &status), 0x1120u);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(get(IMGATTR_COMPFORMAT), 0x8u);
  EXPECT_EQ(get(IMGATTR_FORMATFLAGS), 0x10000001u);

  // A mask whose low part matches no row fails and changes nothing.
  status = 0;
  // The low part 0x003 is what matches no row; the 0x1000 above it would be a valid flag.
  EXPECT_EQ(CallStorageProc(image, STGMSG_TESTFLAGS, IMGATTR_FORMATWORD, 0x1003, &status), 0u);
  EXPECT_EQ(status, ZERR_BAD_PARAM);
  EXPECT_EQ(get(IMGATTR_FORMATFLAGS), 0x10000001u);

  // Set and clear give the new word.
  status = 0;
  // The current word 0x1120 joined with 0x8120 gives 0x9120. The result is stored like a set of
  // the whole word, so flag 0x10000000 is lost and 0x9 remains.
  EXPECT_EQ(CallStorageProc(image, STGMSG_SETFLAGS, IMGATTR_FORMATWORD, 0x8120, &status), 0x9120u);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(get(IMGATTR_FORMATFLAGS), 0x9u);
  // 0x9120 without 0x1120 leaves 0x8000. Its low part is now 0, the raw code 0x10, and the
  // remaining bit is flag 0x8.
  EXPECT_EQ(CallStorageProc(image, STGMSG_CLEARFLAGS, IMGATTR_FORMATWORD, 0x1120, &status), 0x8000u);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(get(IMGATTR_COMPFORMAT), 0x10u) << "clearing the code's bits leaves the raw row";
  EXPECT_EQ(get(IMGATTR_FORMATFLAGS), 0x8u);
}

TEST_F(Attributes, CompressionTypeNumber) {
  ZERR status = 1;
  EXPECT_EQ(get(IMGATTR_COMPTYPE, &status), 3u);
  EXPECT_EQ(set(IMGATTR_COMPTYPE, 0), 0);
  EXPECT_EQ(get(IMGATTR_COMPFORMAT), 0x10u) << "number 0 sets ZGCOMPRAW, its first row";
  EXPECT_EQ(set(IMGATTR_COMPTYPE, 8), 0);
  EXPECT_EQ(get(IMGATTR_COMPFORMAT), 0x4u);
  // Number 5 has no compression code, so the set fails and the code from number 8 stays.
  EXPECT_EQ(set(IMGATTR_COMPTYPE, 5), -32395);
  EXPECT_EQ(get(IMGATTR_COMPFORMAT), 0x4u);
  set(IMGATTR_COMPFORMAT, 0x2000);
  EXPECT_EQ(get(IMGATTR_COMPTYPE, &status), 0u);
  EXPECT_EQ(status, -32395);
  // Code 0x2000 has no number. A set must answer the old number, so it fails here although 0 was
  // accepted above.
  EXPECT_EQ(set(IMGATTR_COMPTYPE, 0), -32395) << "the old number must be read first";
}

TEST_F(Attributes, FilterKeepingCompressionItselfIsHeard) {
  // Entries in own_attrs make the script answer these attributes in place of the default
  // procedure. Code 0x2 gives 0x110 and flag 0x8 gives 0x8000, hence the word 0x8110. A set of the
  // word must reach the filter's own values too.
  script().own_attrs[IMGATTR_COMPFORMAT] = 0x2;
  script().own_attrs[IMGATTR_FORMATFLAGS] = 0x8;
  EXPECT_EQ(get(IMGATTR_FORMATWORD), 0x8110u);
  EXPECT_EQ(get(IMGATTR_COMPTYPE), 2u);
  EXPECT_EQ(set(IMGATTR_FORMATWORD, 0x1001), 0);
  EXPECT_EQ(script().own_attrs[IMGATTR_COMPFORMAT], 0x20u);
  EXPECT_EQ(script().own_attrs[IMGATTR_FORMATFLAGS], 0x1u);
}

TEST_F(Attributes, WordRepairsForFiltersThatAnswerItThemselves) {
  set(IMGATTR_FORMATFLAGS, 0x1);
  script().word_answer = 0xDEAD;
  EXPECT_EQ(get(IMGATTR_FORMATWORD), 0x1120u) << "a filter's own word gives way to 143 and 144";
  // With the word answered as 0 and its set refused, the old value must still be 0x1120, taken
  // from code 0x8 and flag 0x1. The new word 0x010 is then stored as code 0x1 without flags.
  script().word_answer = 0;
  script().fail_word_set = true;
  DWORD old = 0;
  EXPECT_EQ(set(IMGATTR_FORMATWORD, 0x010, &old), 0) << "the dispatcher splits a word the filter refused";
  EXPECT_EQ(old, 0x1120u);
  EXPECT_EQ(get(IMGATTR_COMPFORMAT), 0x1u);
  EXPECT_EQ(get(IMGATTR_FORMATFLAGS), 0x0u);
}

TEST_F(Attributes, PaletteNeedsAWholeBuffer) {
  std::array<unsigned char, 1024> palette;
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<unsigned char>(i * 7);
  EXPECT_EQ(set(IMGATTR_PALETTE, reinterpret_cast<LPARAM>(palette.data())), 0);

  std::array<unsigned char, 1100> read{};
  ZERR status = 1;
  // The buffer is larger than the palette, so the answer is the 1024 bytes copied, not the
  // buffer's size.
  EXPECT_EQ(GetImageAttrString(image, IMGATTR_PALETTE, read.data(), 1100, &status), 1024u);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(std::memcmp(read.data(), palette.data(), 1024), 0);

  // One byte too few. The 0xEE fill makes a partial copy visible.
  std::array<unsigned char, 1023> short_buffer;
  short_buffer.fill(0xEE);
  EXPECT_EQ(GetImageAttrString(image, IMGATTR_PALETTE, short_buffer.data(), 1023, &status), 0u);
  EXPECT_EQ(status, ZERR_BUFFER_SMALL);
  for (unsigned char b : short_buffer) ASSERT_EQ(b, 0xEE) << "nothing is written into a short buffer";

  // GetImageAttr has no buffer to hand over, so a palette cannot be read through it.
  EXPECT_EQ(get(IMGATTR_PALETTE, &status), 0u) << "no buffer";
  EXPECT_NE(status, 0);
  EXPECT_EQ(set(IMGATTR_PALETTE, 0), ZERR_NULL);
}

}  // namespace
