// The processing driver's rotation and filter steps.

#include <gtest/gtest.h>

#include <random>

#include "copy_files.h"
#include "ipl/filter.h"
#include "ipl/process.h"
#include "ipl/rotate.h"
#include "ipl/storage.h"
#include "pixel_pages.h"
#include "stgfilter.h"

namespace {

using namespace ipltest;

constexpr DWORD kHoldImage = 175;

// Settings and their setters come from CopyTest; this class adds the descriptors and closes them
// itself.
class IplProcessTurnFilter : public copytest::CopyTest {
 protected:
  // The descriptors are closed and deleted before the base class takes down what it set up.
  void TearDown() override {
    for (ImageDesc d : descs_) {
      CloseImage(d);
      DeleteImageDesc(d);
    }
    CopyTest::TearDown();
  }
  ImageDesc memory(const Pixels* page = nullptr) {
    ImageDesc d = 0;
    EXPECT_EQ(IPLStorageCreateDescrip(0, 14, &d, IPL_STG_BY_ID), 0);
    descs_.push_back(d);
    if (page != nullptr) {
      ZERR s = 0;
      SetImageAttr(d, kHoldImage, static_cast<LPARAM>(bitonal_image(*page, ZGCOMPREE)), &s);
      EXPECT_EQ(s, 0);
    }
    return d;
  }
  Pixels held(ImageDesc d) {
    ImageDesc m = 0;
    HIPLIMAGE image = 0;
    EXPECT_EQ(IPLStorageGetImage(d, &m, &image, ZGCOMPREE, 0), 0);
    return bitonal_pixels(image);
  }
  std::vector<ImageDesc> descs_;
};

TEST_F(IplProcessTurnFilter, RotationTurnsTheWorkingImage) {
  std::mt19937 rng(51);
  const Pixels page = random_bitonal(64, 40, rng);
  // Codes 2 and 8 swap the sides, so the page of 64 x 40 becomes 40 wide, while 4 keeps the width
  // of 64.
  for (DWORD code : {2u, 4u, 8u}) {
    ImageDesc source = memory(&page), destination = memory();
    set(IPLS_uRotation, code);
    ASSERT_EQ(IPLImageProcess(settings_, source, destination), 0) << code;
    Image expected(bitonal_image(page, ZGCOMPREE));
    // The expected page comes from a direct call of IPLImageRotate, so this checks that the driver
    // passes the code on, not the turning itself.
    ASSERT_EQ(IPLImageRotate(expected, expected, code, nullptr), 0);
    EXPECT_EQ(held(destination), bitonal_pixels(expected)) << code;
    ZERR s = 0;
    EXPECT_EQ(GetImageAttr(destination, IMGATTR_WIDTH, &s), code == 4 ? 64u : 40u);
  }
}

TEST_F(IplProcessTurnFilter, FilterRunsTheChosenFilters) {
  Pixels page(20, 12);
  page.at(9, 5) = 1;
  ImageDesc source = memory(&page), destination = memory();
  set(IPLS_bFilterEnable, 1);
  set(IPLS_dwFilterAlgorithm, IPL_FILTER_DILATE);
  ASSERT_EQ(IPLImageProcess(settings_, source, destination), 0);
  Pixels expected(20, 12);
  // Dilation turns the dot at (9, 5) into a 3 x 3 block. It lies clear of the first four columns
  // and the outer lines, which the filter does not change.
  for (DWORD y = 4; y <= 6; ++y)
    for (DWORD x = 8; x <= 10; ++x) expected.at(x, y) = 1;
  EXPECT_EQ(held(destination), expected);
  // With the algorithm 0 the step does not run.
  ImageDesc again = memory(&page), out = memory();
  set(IPLS_dwFilterAlgorithm, 0);
  ASSERT_EQ(IPLImageProcess(settings_, again, out), 0);
  EXPECT_EQ(held(out), page);
}

}  // namespace
