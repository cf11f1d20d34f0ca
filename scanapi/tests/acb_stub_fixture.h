#pragma once
// Tests of the board road without a board: the small stand-ins of the two
// board libraries (ACBSTUB.DLL, ACBSTUBF.DLL, LDRSTUB.DLL of the output
// folder) are copied into a module folder of the test's own under the names
// the binding loads, and the module search is pointed there, so the real
// libraries of the output folder are never found.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "acb_binding.h"
#include "test_files.h"

namespace zrqtest {

enum class AccessStub { kNone, kFull, kWithoutLoadFont };

class AcbStubTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = ztest::native("C:\\STUBS"); std::filesystem::create_directories(folder_); }
  void TearDown() override {
    while (zrq::acb::use_count() > 0) zrq::acb::AcbDynUnbind();
    ::unsetenv("ZIVRA_MODULE_PATH");
  }

  // Puts the chosen libraries in place and the module search on them.
  void install(AccessStub access, bool loader) {
    copy(access == AccessStub::kFull ? "ACBSTUB.DLL" : "ACBSTUBF.DLL", "AcbWin32.Dll", access != AccessStub::kNone);
    copy("LDRSTUB.DLL", "AcbLdr32.Dll", loader);
    ::setenv("ZIVRA_MODULE_PATH", folder_.c_str(), 1);
  }

  std::string folder_;

 private:
  void copy(const std::string& from, const std::string& to, bool wanted) {
    const std::filesystem::path target = std::filesystem::path(folder_) / to;
    std::filesystem::remove(target);
    if (wanted) std::filesystem::copy_file(std::filesystem::path(ztest::output_dir()) / from, target);
  }
};

}  // namespace zrqtest
