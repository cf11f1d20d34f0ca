// The resolution codes of the scan control in dots per inch.
#include <gtest/gtest.h>

#include "dpi_codes.h"

TEST(DpiCodes, EachCodeAndTheOnesWithout) {
  struct Row {
    LONG code;
    SHORT dpi;
  } rows[] = {{1, 75},    {2, 100},    {4, 150},    {8, 200},  {16, 240}, {32, 300}, {64, 400}, {128, 600},
              {512, 180}, {1024, 360}, {2048, 720}, {0, 0},    {256, 0},  {4096, 0}, {3, 0},    {-1, 0}};
  for (const Row& r : rows) EXPECT_EQ(zjobresults::dots_per_inch(r.code), r.dpi) << r.code;
}
