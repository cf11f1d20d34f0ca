#pragma once
// What tells the test modules apart: each library of the test tree is the
// same module with its own identity.

#include "win/types.h"

struct TestIdentity {
  const char* name;         // in trace lines
  const char* description;  // 0x8003, by which schedulers classify it
  DWORD digit;              // appended to the image handle on each run
  LONG failure;             // what a run returns
};

extern const TestIdentity kIdentity;
