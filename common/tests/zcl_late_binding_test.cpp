#include <gtest/gtest.h>

#include "late_binding.h"
#include "win/system.h"

namespace {

// The base library is in every process of the tree; the other is nowhere.
zv::LateLibrary base_library{"libzwinbase.so"};
zv::LateLibrary missing_library{"no-such-library.so"};

namespace base {
ZV_LATE_CALL(base_library, GetCurrentProcessId)
}  // namespace base
namespace missing {
ZV_LATE_CALL(missing_library, GetCurrentProcessId)
}  // namespace missing

TEST(LateBinding, CallsGoToTheLibraryLoadedByName) {
  EXPECT_EQ(base::GetCurrentProcessId(), ::GetCurrentProcessId());
  EXPECT_NE(base_library.proc("GetCurrentProcessId"), nullptr);
  EXPECT_EQ(base_library.proc("NoSuchExport"), nullptr);
}

TEST(LateBinding, AMissingLibraryGivesTheFailureValue) {
  EXPECT_EQ(missing::GetCurrentProcessId(), 0u);
  EXPECT_EQ(missing_library.proc("GetCurrentProcessId"), nullptr);
}

}  // namespace
