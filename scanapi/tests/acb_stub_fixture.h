#pragma once
// Tests of the board road without a board: the small stand-ins of the two
// board libraries (ACBSTUB.DLL, ACBSTUBF.DLL, LDRSTUB.DLL of the output
// folder) are copied into a module folder of the test's own under the names
// the binding loads, and the module search is pointed there, so the real
// libraries of the output folder are found only when a test copies them
// there itself.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "binding/acb_binding.h"
#include "test_files.h"

namespace zrqtest {

// The access library of the folder: none, the stand-in, the stand-in without
// its last export, or the real board access library of the output folder.
enum class AccessStub { kNone, kFull, kWithoutLoadFont, kReal };

// Puts the chosen libraries in place and the module search on them: the
// loader's stand-in when asked, or the real board loader of the output
// folder.
inline void install_board_stubs(AccessStub access, bool loader, bool realLoader = false) {
  const std::filesystem::path folder = ztest::native("C:\\STUBS");
  std::filesystem::create_directories(folder);
  auto copy = [&](const char* from, const char* to, bool wanted) {
    std::filesystem::remove(folder / to);
    if (wanted) std::filesystem::copy_file(std::filesystem::path(ztest::output_dir()) / from, folder / to);
  };
  const char* library = access == AccessStub::kFull              ? "ACBSTUB.DLL"
                        : access == AccessStub::kWithoutLoadFont ? "ACBSTUBF.DLL"
                                                                 : "AcbWin32.Dll";
  copy(library, "AcbWin32.Dll", access != AccessStub::kNone);
  copy(realLoader ? "AcbLdr32.Dll" : "LDRSTUB.DLL", "AcbLdr32.Dll", loader);
  // The real library reaches its boards through the driver image, which the
  // kernel host loads from the module folder at the first open.
  copy("acb.sys", "acb.sys", access == AccessStub::kReal);
  ::setenv("ZIVRA_MODULE_PATH", folder.c_str(), 1);
}

// Drops what a test left bound and the module search of the stubs.
inline void remove_board_stubs() {
  while (zrq::acb::use_count() > 0) zrq::acb::AcbDynUnbind();
  ::unsetenv("ZIVRA_MODULE_PATH");
}

class AcbStubTest : public ::testing::Test {
 protected:
  void TearDown() override { remove_board_stubs(); }
  void install(AccessStub access, bool loader) { install_board_stubs(access, loader); }
};

}  // namespace zrqtest
