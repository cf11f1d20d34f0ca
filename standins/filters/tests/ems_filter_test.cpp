/*
 * Takes one EMS descriptor through create, store, close, reopen, retrieve, move and remove,
 * comparing the bytes and strip ends that come back. The steps build on each other: the move needs
 * the content stored before it, and the removal acts on the descriptor that received it.
 */
#include <gtest/gtest.h>

#include "filter_support.h"

namespace {

using ftest::Bytes;
using ftest::Image;

TEST(EmsFilter, KeepsStoredBytesWithTheirStrips) {
  ftest::Filters filters;
  Image image(filters.storage("EMS"));
  EXPECT_EQ(OpenImage(image), ZERR_NOT_FOUND) << "nothing was stored yet";
  ASSERT_EQ(CreateImage(image), 0);
  Bytes bytes(25000);
  // Neither 3000 nor 5000 is a multiple of 251, so a chunk out of place would break the pattern.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i % 251);
  ASSERT_EQ(ftest::store_all(image, bytes, {100, 12000}, 3000), 0);
  ASSERT_EQ(CloseImage(image), 0);

  ASSERT_EQ(OpenImage(image), 0);
  const ftest::Retrieved got = ftest::retrieve_all(image, 5000);
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.bytes, bytes);
  EXPECT_EQ(got.strip_ends, (std::vector<size_t>{100, 12000}));

  // The bytes go with the image when the descriptor is moved.
  Image other(filters.storage("EMS"));
  ASSERT_EQ(MoveImageDesc(image, other), 0);
  LONG first = 0, second = 0;
  ASSERT_EQ(ImageDataSeek(other, &first, &second, FALSE, 0), 0);
  EXPECT_EQ(ftest::retrieve_all(other).bytes, bytes);
  first = 1;
  EXPECT_EQ(ImageDataSeek(other, &first, &second, FALSE, 0), -15) << "only the start can be sought";
  ASSERT_EQ(CloseImage(image), 0);
  EXPECT_EQ(OpenImage(image), ZERR_NOT_FOUND) << "the source kept nothing";

  ASSERT_EQ(CloseImage(other), 0);
  ASSERT_EQ(RemoveImage(other), 0);
  EXPECT_EQ(OpenImage(other), ZERR_NOT_FOUND);
}

}  // namespace
