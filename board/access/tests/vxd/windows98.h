#pragma once
// The suite runs on a Windows 98 machine: the library picks its back end
// when it loads, so the setting is made before any other initialisation of
// the program's own (the library's objects are linked into it).

#include "win/testing.h"

namespace acbtest::vxd {

struct Windows98 {
  Windows98() { zwin_test_windows("98"); }
};
__attribute__((init_priority(101))) inline Windows98 windows98;

}  // namespace acbtest::vxd
