/*
 * Checks the calls that move image data: retrieve, store, seek and the copy from one image to
 * another. The test filter keeps the bytes, strip ends and end mark of each image in a store of
 * the script, found by the serial number the filter answers. Tests fill the store of an opened
 * source, run the call, and then look at the destination's store or at the logged messages. An
 * image must be opened or created before data can move, so the helpers set the layout, open the
 * image and hand it over ready.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "filterhub.h"
#include "test_filter.h"
#include "win/testing.h"

namespace {

using fhtest::script;

class Data : public testing::Test {
 protected:
  void SetUp() override { fhtest::reset_script(); }

  // An open image of the test filter holding `bytes` in strips ending at
  // `strip_ends`.
  ImageDesc source(const std::vector<uint8_t>& bytes, std::vector<size_t> strip_ends = {}, DWORD code = 0x10,
                   DWORD flags = 0) {
    // The test owns the returned descriptor and must delete it. An empty strip_ends means a single
    // strip that ends with the image.
    ImageDesc image = fhtest::make_image();
    layout(image, code, flags);
    EXPECT_EQ(OpenImage(image), 0);
    fhtest::Store& store = script().stores[serial(image)];
    store.bytes = bytes;
    store.strip_ends = std::move(strip_ends);
    return image;
  }
  ImageDesc destination(DWORD code = 0x10, DWORD flags = 0) {
    ImageDesc image = fhtest::make_image();
    layout(image, code, flags);
    EXPECT_EQ(CreateImage(image), 0);
    return image;
  }
  // 64 pixels of one bit, the default depth, fill the 8 bytes of the pitch. The copy compares
  // these values, so both images must get the same ones.
  static void layout(ImageDesc image, DWORD code, DWORD flags) {
    SetImageAttr(image, IMGATTR_COMPFORMAT, static_cast<LPARAM>(code), nullptr);
    SetImageAttr(image, IMGATTR_FORMATFLAGS, static_cast<LPARAM>(flags), nullptr);
    SetImageAttr(image, IMGATTR_WIDTH, 64, nullptr);
    SetImageAttr(image, IMGATTR_HEIGHT, 4, nullptr);
    SetImageAttr(image, IMGATTR_PITCH, 8, nullptr);
  }
  // The filter answers this private message with the number that selects the image's store.
  static uint32_t serial(ImageDesc image) { return CallStorageProc(image, fhtest::kSerialMessage, 0, 0, nullptr); }
  static const fhtest::Store& stored(ImageDesc image) { return script().stores[serial(image)]; }
};

TEST_F(Data, DataCallsNeedAnOpenImage) {
  ImageDesc image = fhtest::make_image();
  uint8_t buffer[16];
  // The counts and positions start with other values, so the zeros below prove that a refused call
  // clears them.
  DWORD count = 99;
  EXPECT_EQ(ImageDataRetrieve(image, buffer, 16, &count), ZERR_NOT_OPEN);
  EXPECT_EQ(count, 0u);
  count = 99;
  EXPECT_EQ(ImageDataStore(image, buffer, 16, &count, 0), ZERR_NOT_OPEN);
  EXPECT_EQ(count, 0u);
  LONG first = 5, second = 6;
  EXPECT_EQ(ImageDataSeek(image, &first, &second, FALSE, 0), ZERR_NOT_OPEN);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(ImageDataRetrieve(0, buffer, 16, &count), ZERR_BAD_HANDLE);
  DeleteImageDesc(image);
}

TEST_F(Data, RetrieveReportsStripAndImageEnds) {
  // The first strip ends after 3 bytes. Reading 2 gives a plain success, the next read stops after
  // the 1 byte left in the strip, and the last gets 4 bytes and the end of the image.
  ImageDesc image = source({1, 2, 3, 4, 5, 6, 7}, {3});
  uint8_t buffer[16];
  DWORD count = 0;
  EXPECT_EQ(ImageDataRetrieve(image, buffer, 2, &count), 0);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(ImageDataRetrieve(image, buffer, 16, &count), ZERR_END_OF_STRIP);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(buffer[0], 3);
  EXPECT_EQ(ImageDataRetrieve(image, buffer, 16, &count), ZERR_END_OF_IMAGE);
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(buffer[3], 7);
  DeleteImageDesc(image);
}

TEST_F(Data, StoreSendsTheEndFlag) {
  ImageDesc image = destination();
  const uint8_t bytes[] = {9, 8, 7};
  DWORD count = 0;
  EXPECT_EQ(ImageDataStore(image, bytes, 2, &count, STG_END_OF_STRIP), 0);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(ImageDataStore(image, bytes + 2, 1, &count, STG_END_OF_IMAGE), 0);
  // Just the strip flag records an end, here after 2 bytes. The image flag marks the store
  // finished and adds no entry.
  EXPECT_EQ(stored(image).strip_ends, (std::vector<size_t>{2}));
  EXPECT_TRUE(stored(image).finished);
  // When the filter itself answers with an end flag, the caller gets the matching ZERR status.
  script().status_for[STGMSG_STORE] = STG_END_OF_IMAGE;
  EXPECT_EQ(ImageDataStore(image, bytes, 1, &count, 0), ZERR_END_OF_IMAGE);
  DeleteImageDesc(image);
}

TEST_F(Data, SeekPacksSignedPositions) {
  ImageDesc image = source({1});
  struct Case {
    LONG first, second;
    BOOL by_pitch;
    DWORD pitch;
    // The pitch travels in wParam when by_pitch is set and is 0 otherwise, even if the caller gave
    // 200.
    WPARAM wParam;
    // The first position fills the high 16 bits and the second the low 16. 3 and 4 become
    // 0x00030004, -1 and -2 become 0xFFFFFFFE, and 0x12345 loses its top digit and becomes 0x2345.
    LPARAM lParam;
  } cases[] = {
      {0, 0, FALSE, 0, 0, 0},
      {3, 4, TRUE, 200, 200, 0x00030004},
      {-1, -2, FALSE, 200, 0, static_cast<LPARAM>(0xFFFFFFFEu)},
      {0x12345, 0x7FFF, FALSE, 0, 0, 0x23457FFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lParam);
    script().clear_log();
    LONG first = c.first, second = c.second;
    EXPECT_EQ(ImageDataSeek(image, &first, &second, c.by_pitch, c.pitch), 0);
    const fhtest::Message& m = script().log.back();
    EXPECT_EQ(m.message, STGMSG_SEEK);
    EXPECT_EQ(m.wParam, c.wParam);
    // Both sides are cut to 32 bits, so the sign extension of a wider LPARAM does not matter.
    EXPECT_EQ(static_cast<DWORD>(m.lParam), static_cast<DWORD>(c.lParam));
    // The caller gets back the positions as sent, cut to signed 16 bits.
    EXPECT_EQ(first, static_cast<int16_t>(c.first));
    EXPECT_EQ(second, static_cast<int16_t>(c.second));
  }
  LONG first = 0, second = 0;
  EXPECT_EQ(ImageDataSeek(image, nullptr, &second, FALSE, 0), ZERR_NULL);
  // A seek by pitch needs a pitch, so 0 is refused with kBadPitch.
  EXPECT_EQ(ImageDataSeek(image, &first, &second, TRUE, 0), -32491);
  script().status_for[STGMSG_SEEK] = STG_END_OF_STRIP;
  EXPECT_EQ(ImageDataSeek(image, &first, &second, FALSE, 0), ZERR_END_OF_STRIP);
  DeleteImageDesc(image);
}

// The values wrap after 255, so 300 bytes hold every byte value at least once.
std::vector<uint8_t> counting(size_t n) {
  std::vector<uint8_t> bytes(n);
  std::iota(bytes.begin(), bytes.end(), static_cast<uint8_t>(0));
  return bytes;
}

// Bit i moves to bit 7 - i, so 0x01 becomes 0x80 and 0x06 becomes 0x60.
uint8_t reversed(uint8_t b) {
  uint8_t r = 0;
  for (int i = 0; i < 8; ++i) r = static_cast<uint8_t>(r | (((b >> i) & 1) << (7 - i)));
  return r;
}

TEST_F(Data, CopyConvertsPolarityAndBitOrder) {
  enum Change { kSame, kInvert, kReverse, kBoth };
  struct Case {
    const char* what;
    DWORD code;
    // Flags 0x1 and 0x4 each invert the bits, and 0x2 and 0x8 each reverse their order. What
    // counts for raw data is whether an odd number of them differs: against 0x0, 0xA holds two
    // reversals, which cancel. G4 data can change in 0x4 and 0x8, but a difference in 0x1 or 0x2
    // is refused, since those concern the lines inside the coded data.
    DWORD source_flags, destination_flags;
    ZERR status;
    Change change;
  } cases[] = {
      {"raw, same flags", 0x10, 0x2, 0x2, 0, kSame},
      {"raw into reversed lines", 0x10, 0x0, 0x2, 0, kReverse},
      {"raw back from reversed lines", 0x10, 0x2, 0x0, 0, kReverse},
      {"raw inverted into plain", 0x10, 0x1, 0x0, 0, kInvert},
      {"raw plain into inverted coding", 0x10, 0x0, 0x4, 0, kInvert},
      {"raw both ways", 0x10, 0x3, 0x0, 0, kBoth},
      {"raw line and coded order cancel", 0x10, 0x0, 0xA, 0, kSame},
      {"G4 coded order", 0x8, 0x8, 0x0, 0, kReverse},
      {"G4 coded inversion", 0x8, 0x4, 0x0, 0, kInvert},
      {"G4 line polarity cannot change", 0x8, 0x1, 0x0, ZERR_BAD_PARAM, kSame},
      {"G4 line order cannot change", 0x8, 0x0, 0x2, ZERR_BAD_PARAM, kSame},
  };
  const std::vector<uint8_t> bytes = counting(300);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImageDesc src = source(bytes, {}, c.code, c.source_flags);
    ImageDesc dst = destination(c.code, c.destination_flags);
    DWORD total = 99;
    EXPECT_EQ(ImageDataCopy(src, dst, 0, &total), c.status);
    if (c.status == 0) {
      EXPECT_EQ(total, bytes.size());
      const std::vector<uint8_t>& out = stored(dst).bytes;
      ASSERT_EQ(out.size(), bytes.size());
      for (size_t i = 0; i < bytes.size(); ++i) {
        uint8_t expect = bytes[i];
        // Reversing and inverting give the same byte in either order, so kBoth needs no fixed
        // sequence.
        if (c.change == kReverse || c.change == kBoth) expect = reversed(expect);
        if (c.change == kInvert || c.change == kBoth) expect = static_cast<uint8_t>(~expect);
        ASSERT_EQ(out[i], expect) << "byte " << i;
      }
      EXPECT_TRUE(stored(dst).finished);
    } else {
      // A refused copy must reset the total and must not have stored a single byte.
      EXPECT_EQ(total, 0u);
      EXPECT_TRUE(stored(dst).bytes.empty());
    }
    DeleteImageDesc(src);
    DeleteImageDesc(dst);
  }
}

TEST_F(Data, CopyNeedsTheSameLayout) {
  struct Case {
    const char* what;
    DWORD id;
    // A destination value of 0 counts as not yet set and is accepted for the pitch and the strip
    // lines. A value that differs otherwise fails the copy.
    DWORD source_value, destination_value;
    ZERR status;
  } cases[] = {
      {"compression", IMGATTR_COMPFORMAT, 0x8, 0x2, ZERR_BAD_PARAM},
      {"width", IMGATTR_WIDTH, 64, 65, ZERR_BAD_PARAM},
      {"height", IMGATTR_HEIGHT, 4, 5, ZERR_BAD_PARAM},
      {"bits", IMGATTR_BITSPERSAMPLE, 1, 8, ZERR_BAD_PARAM},
      {"samples", IMGATTR_SAMPLESPERPIXEL, 1, 3, ZERR_BAD_PARAM},
      {"pitch", IMGATTR_PITCH, 8, 12, ZERR_BAD_PARAM},
      {"destination pitch left to be set", IMGATTR_PITCH, 8, 0, 0},
      {"strip lines", IMGATTR_STRIPLINES, 2, 4, ZERR_BAD_PARAM},
      {"destination strip lines left to be set", IMGATTR_STRIPLINES, 2, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImageDesc src = source({1, 2, 3});
    ImageDesc dst = destination();
    SetImageAttr(src, c.id, c.source_value, nullptr);
    SetImageAttr(dst, c.id, c.destination_value, nullptr);
    EXPECT_EQ(ImageDataCopy(src, dst, 0, nullptr), c.status);
    DeleteImageDesc(src);
    DeleteImageDesc(dst);
  }
  ImageDesc src = source({1});
  ImageDesc closed = fhtest::make_image();
  // Both ends must be open, so the closed image is tried as destination and as source.
  EXPECT_EQ(ImageDataCopy(src, closed, 0, nullptr), ZERR_NOT_OPEN);
  EXPECT_EQ(ImageDataCopy(closed, src, 0, nullptr), ZERR_NOT_OPEN);
  EXPECT_EQ(ImageDataCopy(src, 0, 0, nullptr), ZERR_BAD_HANDLE);
  DeleteImageDesc(src);
  DeleteImageDesc(closed);
}

TEST_F(Data, CopyKeepsEveryStrip) {
  // Strips of 5000, 12000 (more than one chunk) and 3 bytes.
  const std::vector<uint8_t> bytes = counting(17003);
  ImageDesc src = source(bytes, {5000, 17000}, 0x8, 0x8);
  ImageDesc dst = destination(0x8, 0x8);
  DWORD total = 0;
  EXPECT_EQ(ImageDataCopy(src, dst, 0, &total), 0);
  EXPECT_EQ(total, bytes.size());
  EXPECT_EQ(stored(dst).bytes, bytes);
  // Strip ends are running totals: 5000, then 5000 + 12000 = 17000. The last 3 bytes end with the
  // image and have no entry.
  EXPECT_EQ(stored(dst).strip_ends, (std::vector<size_t>{5000, 17000}));
  EXPECT_TRUE(stored(dst).finished);
  DeleteImageDesc(src);
  DeleteImageDesc(dst);
}

TEST_F(Data, CopyHandsOverTheTravellingValue) {
  script().own_attrs[IMGATTR_HANDOVER] = 0;
  ImageDesc src = source({1, 2});
  ImageDesc dst = destination();
  // Both descriptors share the script's one value: give the source its own
  // by watching the set messages instead.
  script().own_attrs[IMGATTR_HANDOVER] = 77;
  script().clear_log();
  EXPECT_EQ(ImageDataCopy(src, dst, 0, nullptr), 0);
  std::vector<std::pair<void*, LPARAM>> sets;
  for (const fhtest::Message& m : script().log) {
    // The data pointer tells the two descriptors apart, as the attribute id is the same in both
    // sets.
    if (m.message == STGMSG_SETATTR && m.wParam == IMGATTR_HANDOVER) sets.emplace_back(m.data, m.lParam);
  }
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[0].second, 77) << "the destination gets the value first";
  EXPECT_EQ(sets[1].second, 0) << "then the source is cleared";
  EXPECT_NE(sets[0].first, sets[1].first);
  DeleteImageDesc(src);
  DeleteImageDesc(dst);
}

TEST_F(Data, CopyFailures) {
  ImageDesc src = source(counting(100));
  ImageDesc dst = destination();
  // The one failure is used up by this copy, so the next copy of the same pair gets as far as the
  // retrieve message.
  zwin_test_fail_global_alloc(1);
  EXPECT_EQ(ImageDataCopy(src, dst, 0, nullptr), ZERR_NO_MEMORY);
  script().status_for[STGMSG_RETRIEVE] = -12;
  DWORD total = 5;
  EXPECT_EQ(ImageDataCopy(src, dst, 0, &total), -12);
  EXPECT_EQ(total, 0u);
  // Without this the status for the retrieve message would stay in force beside the one for the
  // seek.
  script().status_for.clear();
  script().status_for[STGMSG_SEEK] = -15;
  EXPECT_EQ(ImageDataCopy(src, dst, 0, nullptr), -15);
  DeleteImageDesc(src);
  DeleteImageDesc(dst);
}

}  // namespace
