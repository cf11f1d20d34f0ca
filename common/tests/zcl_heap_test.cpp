/*
 * Pins the heap calls' statuses, for zero-size and null arguments too, and checks that a 64-byte
 * zero-initialised block reads as zeros.
 */
#include <gtest/gtest.h>

#include "zcl310.h"

namespace {

TEST(ZclHeap, AllocStatuses) {
  // Starts at 1 so that reading -26 proves the failing call wrote it.
  ZERR status = 1;
  EXPECT_EQ(ZCLAlloc(0, 0, &status), nullptr);
  EXPECT_EQ(status, -26);
  auto* block = static_cast<unsigned char*>(ZCLAlloc(64, ZCL_ALLOC_ZEROINIT, &status));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(status, 0);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(block[i], 0);
  EXPECT_EQ(ZCLFree(block), 0);
  void* unreported = ZCLAlloc(8, 0, nullptr);  // the status pointer may be null
  EXPECT_NE(unreported, nullptr);
  EXPECT_EQ(ZCLFree(unreported), 0);
}

TEST(ZclHeap, FreeNull) { EXPECT_EQ(ZCLFree(nullptr), -32502); }

}  // namespace
