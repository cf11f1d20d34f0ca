#pragma once
// Loads ZDB310.dll by name for each test, after the test has put its WIN.INI
// in place (the library reads [ZDB] when it is loaded), and captures the
// debugger output. The current folder is the test's root, so the default
// log file "ZDB.LOG" lands there.

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "test_files.h"
#include "win/testing.h"
#include "zdb310.h"

namespace zdbtest {

template <class F>
F entry(HMODULE module, const char* name) {
  FARPROC p = GetProcAddress(module, name);
  EXPECT_NE(p, nullptr) << name;
  return reinterpret_cast<F>(reinterpret_cast<void*>(p));
}

// The library's exports, under their own names.
struct Api {
#define ZDB_EXPORTS(X)                                                                                     \
  X(ZDBGetDebugProfile) X(ZDBGetDebugRoute) X(ZDBSetDebugRoute) X(ZDBGetDebugFlags) X(ZDBSetDebugFlags)   \
  X(ZDBSetLogFile) X(ZDB_start_logging) X(ZDB_stop_logging) X(ZDBDebugDlg) X(ZDBDebugDlg2) X(ZDBDebugOut) \
  X(ZDB_printf) X(ZDB_vprintf) X(ZDB_lsprintf) X(ZDB_kformat) X(ZDB_log) X(ZDB_log_no_lf)                 \
  X(ZDB_log_fcn_entry) X(ZDB_log_fcn_exit) X(ZDB_log_error) X(ZDB_dump_block) X(ZDB_ptr_to_addr)          \
  X(ZDBAssertFailedLine)
#define ZDB_FIELD(name) decltype(&::name) name = nullptr;
  ZDB_EXPORTS(ZDB_FIELD)
#undef ZDB_FIELD

  void resolve(HMODULE module) {
#define ZDB_RESOLVE(name) name = entry<decltype(&::name)>(module, #name);
    ZDB_EXPORTS(ZDB_RESOLVE)
#undef ZDB_RESOLVE
  }
};

class ZdbTest : public testing::Test {
 protected:
  void SetUp() override {
    previous_folder_ = std::filesystem::current_path();
    root_ = std::getenv("ZIVRA_ROOT");
    std::filesystem::current_path(root_);
    zwin_test_debug_output_sink(
        [](const char* text, void* context) {
          auto* self = static_cast<ZdbTest*>(context);
          self->debugger_ += text;
          self->debugger_pieces_.emplace_back(text);
        },
        this);
  }

  void TearDown() override {
    zwin_test_debug_output_sink(nullptr, nullptr);
    zwin_test_message_box_policy(nullptr, nullptr);
    zwin_test_clock_release();
    SetEnvironmentVariableA("ZDB_LEVEL", nullptr);
    if (module_ != 0) FreeLibrary(module_);
    std::filesystem::current_path(previous_folder_);
  }

  // Writes WIN.INI (unless empty) and loads the library.
  void load(const std::string& win_ini = "") {
    if (!win_ini.empty()) ztest::write_file("C:\\WINDOWS\\WIN.INI", win_ini);
    module_ = LoadLibraryA("ZDB310.dll");
    ASSERT_NE(module_, 0u) << GetLastError();
    zdb.resolve(module_);
  }

  std::string file(const std::string& name = "ZDB.LOG") const {
    return ztest::read_file(std::filesystem::path(name).is_absolute() ? name : root_ + "/" + name);
  }

  // Formats through the exported formatter that takes an argument list.
  std::string kformat(const char* format, ...) {
    char buffer[ZDB_FORMAT_BUFFER];
    va_list args;
    va_start(args, format);
    int length = zdb.ZDB_kformat(buffer, format, args);
    va_end(args);
    return std::string(buffer, static_cast<size_t>(length));
  }

  Api zdb;
  std::string root_;
  std::string debugger_;
  std::vector<std::string> debugger_pieces_;

 private:
  HMODULE module_ = 0;
  std::filesystem::path previous_folder_;
};

// The log file's opening: a line feed, the byte 12 and a line feed.
inline const std::string kFirstWrite = "\n\x0c\n";

}  // namespace zdbtest
