#pragma once
// A server a test needs (an X server, a CUPS server) that cannot start here:
// the test is skipped on a developer's machine, but in continuous
// integration (.ci/run sets ZV_CI) it fails, so that a suite never passes
// without having run.

#include <gtest/gtest.h>

#include <cstdlib>

// Ends the calling test (SetUp or a test body) with `why`.
#define ZV_SERVER_MISSING(why)                                      \
  do {                                                              \
    if (std::getenv("ZV_CI") != nullptr) GTEST_FAIL() << (why);     \
    GTEST_SKIP() << (why);                                          \
  } while (0)
