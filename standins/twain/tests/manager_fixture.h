/*
 * Plays a single application towards the manager, for tests that derive from it. SetUp binds the
 * entry points that the helpers call, and each manager or source helper then sends one triplet
 * with app_ as its origin. app_ is shared by them all: opening the manager writes an Id into it,
 * by which later calls are recognised. A test installs its sources before it lists or opens them,
 * opens the manager before a source, and reads condition() straight after the refusal it checks.
 */
#pragma once
// An application of the source manager: loads TWAIN_32 by name, binds its
// exports, owns a window for the manager to post to, and installs sources
// under C:\WINDOWS\TWAIN_32 as links to the built ones.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "test_files.h"
#include "twain/source_manager.h"
#include "windows.h"

namespace twaintest {

inline TW_IDENTITY application_identity(const char* product = "Manager test") {
  TW_IDENTITY identity{};
  identity.Version.MajorNum = 1;
  identity.ProtocolMajor = 1;
  identity.ProtocolMinor = 7;
  identity.SupportedGroups = DG_CONTROL | DG_IMAGE;
  std::strcpy(identity.ProductName, product);
  return identity;
}

// The Id stays 0, so the manager has only the name to search by. `product` must fit the
// ProductName field with its terminating null.
inline TW_IDENTITY named(const char* product) {
  TW_IDENTITY identity{};
  std::strcpy(identity.ProductName, product);
  return identity;
}

class ManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    manager_ = LoadLibraryA("TWAIN_32");
    // A fatal failure here skips the test body but not TearDown, which is why the handles start at
    // 0 and are tested there.
    ASSERT_NE(manager_, 0u) << GetLastError();
    dsm_ = reinterpret_cast<DSMENTRYPROC>(reinterpret_cast<void*>(GetProcAddress(manager_, "DSM_Entry")));
    add_source_ = reinterpret_cast<ZwinTwainAddSourceProc>(
        reinterpret_cast<void*>(GetProcAddress(manager_, "zwin_twain_add_source")));
    notifications_ = reinterpret_cast<ZwinTwainNotificationsProc>(
        reinterpret_cast<void*>(GetProcAddress(manager_, "zwin_twain_notifications")));
    auto clear = reinterpret_cast<void (*)()>(
        reinterpret_cast<void*>(GetProcAddress(manager_, "zwin_twain_clear_notifications")));
    ASSERT_TRUE(dsm_ != nullptr && add_source_ != nullptr && notifications_ != nullptr && clear != nullptr);
    // Empties the record of notifications, so that a test counts only its own.
    clear();
    window_ = CreateWindowExA(0, "Static", "application", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    ASSERT_NE(window_, 0u);
  }

  void TearDown() override {
    // A test that destroys the window itself sets window_ to 0 to skip this.
    if (window_ != 0) DestroyWindow(window_);
    if (manager_ != 0) FreeLibrary(manager_);
  }

  // Links C:\WINDOWS\TWAIN_32\<where> to the built file `built`.
  static void install(const std::string& built, const std::string& where) {
    const std::filesystem::path link = ztest::native("C:\\WINDOWS\\TWAIN_32\\" + where);
    std::filesystem::create_directories(link.parent_path());
    // Throws if the link already exists, so a test installs each name once. The manager resolves
    // the link, so the source's Id belongs to the built file.
    std::filesystem::create_symlink(ztest::output_dir() + "/" + built, link);
  }

  TW_UINT16 dsm(pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    // With a null `dest` the triplet is for the manager itself; with an open source's identity it
    // is passed on to that source.
    return dsm_(&app_, dest, dg, dat, msg, data);
  }
  TW_UINT16 open_manager() { return dsm(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &window_); }
  TW_UINT16 close_manager() { return dsm(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &window_); }
  TW_UINT16 open_source(TW_IDENTITY* source) { return dsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, source); }
  TW_UINT16 close_source(TW_IDENTITY* source) { return dsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, source); }
  // The manager's condition code for the test's application, cleared.
  TW_UINT16 condition() {
    // Filled with a value that is not TWCC_SUCCESS, so a status the manager left unwritten cannot
    // pass for success.
    TW_STATUS status{0xEEEE, 0xEEEE};
    EXPECT_EQ(dsm(nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
    return status.ConditionCode;
  }

  HMODULE manager_ = 0;
  DSMENTRYPROC dsm_ = nullptr;
  ZwinTwainAddSourceProc add_source_ = nullptr;
  ZwinTwainNotificationsProc notifications_ = nullptr;
  HWND window_ = 0;
  TW_IDENTITY app_ = application_identity();
};

}  // namespace twaintest
