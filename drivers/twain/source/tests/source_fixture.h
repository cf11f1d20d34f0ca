#pragma once
// Loads zivra.ds by name, as the source manager does, binds its exports and
// its test hooks, and starts each test from a source as the first call
// builds it.

#include <gtest/gtest.h>
#include <time.h>

#include <cstring>

#include "process/test_hooks.h"
#include "twain/protocol.h"
#include "windows.h"

namespace twaintest {

typedef LONG (*DsmMsgProc)(DWORD msg, const char16_t* text);

// The CPU time the calling thread has used, in seconds.
inline double thread_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// An application's identity as it would send it.
inline TW_IDENTITY application_identity(TW_UINT32 id) {
  TW_IDENTITY identity{};
  identity.Id = id;
  identity.Version.MajorNum = 2;
  identity.ProtocolMajor = 1;
  identity.ProtocolMinor = 7;
  identity.SupportedGroups = DG_CONTROL | DG_IMAGE;
  std::strcpy(identity.ProductName, "Test application");
  return identity;
}

class SourceTest : public testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryA("zivra.ds");
    ASSERT_NE(module_, 0u) << GetLastError();
    ds_entry_ = reinterpret_cast<DSENTRYPROC>(reinterpret_cast<void*>(GetProcAddress(module_, "DS_Entry")));
    dsm_msg_ = reinterpret_cast<DsmMsgProc>(reinterpret_cast<void*>(GetProcAddress(module_, "DSM_Msg")));
    auto hooks = reinterpret_cast<ZivraDsTestHooksProc>(
        reinterpret_cast<void*>(GetProcAddress(module_, "ZivraDsTestHooks")));
    ASSERT_NE(ds_entry_, nullptr);
    ASSERT_NE(dsm_msg_, nullptr);
    ASSERT_NE(hooks, nullptr);
    hooks_ = hooks();
    hooks_->Reset();
  }

  void TearDown() override {
    if (module_ != 0) FreeLibrary(module_);
  }

  TW_UINT16 entry(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    return ds_entry_(origin, dg, dat, msg, data);
  }
  // A triplet from the test's application.
  TW_UINT16 from_app(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    return entry(&app_, dg, dat, msg, data);
  }
  // Records the test's application as the one that has the source open, in
  // the given state.
  void open_as_app(TW_UINT16 state) {
    hooks_->SetApplication(&app_);
    hooks_->SetState(state);
  }
  // A source as the first call builds it, opened by the test's application
  // in the given state.
  void fresh_open_as_app(TW_UINT16 state) {
    hooks_->Reset();
    open_as_app(state);
  }
  // DAT_IDENTITY MSG_OPENDS and MSG_CLOSEDS from the test's application.
  TW_UINT16 open_source() {
    TW_IDENTITY source{};
    source.Id = 9;
    return from_app(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source);
  }
  TW_UINT16 close_source() { return from_app(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr); }
  // DAT_STATUS from the test's application: the condition code, cleared.
  TW_UINT16 status() {
    TW_STATUS s{0xEEEE, 0xEEEE};
    EXPECT_EQ(from_app(DG_CONTROL, DAT_STATUS, MSG_GET, &s), TWRC_SUCCESS);
    EXPECT_EQ(+s.Reserved, 0);
    return s.ConditionCode;
  }

  HMODULE module_ = 0;
  DSENTRYPROC ds_entry_ = nullptr;
  DsmMsgProc dsm_msg_ = nullptr;
  zivrads::TestHooks* hooks_ = nullptr;
  TW_IDENTITY app_ = application_identity(5);
};

}  // namespace twaintest
