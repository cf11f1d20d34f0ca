/*
 * Checks late binding by library name: calls through a library present in the process reach the
 * real function, while one that cannot be found gives a zero result and null procs.
 */
#include <gtest/gtest.h>

#include "late_binding.h"
#include "win/error.h"
#include "win/system.h"

namespace {

// The base library is in every process of the tree; the other is nowhere.
zv::LateLibrary base_library{"libzwinbase.so"};
zv::LateLibrary missing_library{"no-such-library.so"};

namespace base {
// The same function is bound twice, so separate namespaces keep the two wrappers apart from each
// other and the global one.
ZV_LATE_CALL(base_library, GetCurrentProcessId)
}  // namespace base
namespace missing {
ZV_LATE_CALL(missing_library, GetCurrentProcessId)
}  // namespace missing

TEST(LateBinding, CallsGoToTheLibraryLoadedByName) {
  EXPECT_TRUE(base_library.in_process());
  EXPECT_EQ(base::GetCurrentProcessId(), ::GetCurrentProcessId());
  EXPECT_NE(base_library.proc("GetCurrentProcessId"), nullptr);
  EXPECT_EQ(base_library.proc("NoSuchExport"), nullptr);
}

TEST(LateBinding, AMissingLibraryGivesTheFailureValueAndIsNotHeld) {
  SetLastError(1234);
  EXPECT_FALSE(missing_library.in_process());
  EXPECT_EQ(GetLastError(), 1234u) << "asking whether it is held leaves the last error";
  EXPECT_EQ(missing::GetCurrentProcessId(), 0u);
  EXPECT_EQ(missing_library.proc("GetCurrentProcessId"), nullptr);
}

}  // namespace
