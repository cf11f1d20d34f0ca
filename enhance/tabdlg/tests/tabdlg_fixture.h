#pragma once
// The plug-in class in the test process over a recording hub, with the
// controls its dialog and viewer host registered (ZTextNum.ocx,
// PairPicker.ocx, ZViewLib.ocx) and the trap server for its trap list.
// Message boxes are recorded ("title: text").

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "module_routines.h"
#include "page_support.h"
#include "processes.h"
#include "recording_hub.h"
#include "tabdlg_plugin.h"
#include "test_files.h"
#include "win/testing.h"
#include "windows.h"

namespace tabdlgtest {

inline std::vector<std::string>* g_boxes = nullptr;
inline int record_box(const char* text, const char* caption, UINT, void*) {
  if (g_boxes != nullptr) g_boxes->push_back(std::string(caption) + ": " + text);
  return IDOK;
}

using osprey::short_variant;
inline VARIANT long_variant(LONG v) {
  VARIANT out;
  VariantInit(&out);
  out.vt = VT_I4;
  out.lVal = v;
  return out;
}

// Runs `step` once from the message loop, soon (a one-shot timer).
inline std::function<void()> g_soon;
inline void CALLBACK run_soon(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(0, id);
  auto step = std::move(g_soon);
  g_soon = nullptr;
  if (step) step();
}
inline void soon(std::function<void()> step) {
  g_soon = std::move(step);
  SetTimer(0, 0, 10, &run_soon);
}

class TabDlgTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    ztest::write_file("C:\\WINDOWS\\Zivra200.ini", "[Defaults]\r\nFilterPath=" + ztest::output_dir() + "\r\n");
    for (const char* control : {"ZTextNum.ocx", "PairPicker.ocx", "ZViewLib.ocx"}) {
      HMODULE library = LoadLibraryA((ztest::output_dir() + "/" + control).c_str());
      ASSERT_NE(library, 0u) << control;
      auto reg = reinterpret_cast<LPFNREGISTERSERVER>(reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer")));
      ASSERT_EQ(reg(), S_OK) << control;
      libraries_.push_back(library);
    }
    std::string output;
    ASSERT_EQ(ztest::run_program({ZV_REGSVR32, "/s", ztest::output_dir() + "/OspreyTraps.dll"}, &output), 0) << output;
    g_boxes = &boxes_;
    zwin_test_message_box_policy(&record_box, nullptr);
    plugin_ = new osprey::ClsOspreyTabDlg();
    drop_quit();
  }
  // The last object of the class posts the server's quit; in the test
  // process it would end the next showing's wait at once.
  static void drop_quit() {
    MSG msg;
    while (PeekMessageA(&msg, 0, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }
  void TearDown() override {
    if (plugin_ != nullptr) {
      plugin_->Terminate();
      plugin_->Release();
    }
    drop_quit();
    g_soon = nullptr;
    zwin_test_message_box_policy(nullptr, nullptr);
    g_boxes = nullptr;
    if (mapping_ != 0) CloseHandle(mapping_);
    CoFreeUnusedLibraries();
    for (HMODULE library : libraries_) FreeLibrary(library);
    CoUninitialize();
  }

  // Initialises the class with the hub; the dialog and viewer exist after.
  osprey::TabDlgWindow& initialized() {
    EXPECT_EQ(plugin_->Initialize(&hub_), S_OK);
    return *plugin_->dialog();
  }
  // Show 1 with a hint; `while_shown` runs from the wait and must end it
  // (a decision button). Show 4 follows, as the hub does.
  HRESULT show_normal(LONG hint, const std::function<void()>& while_shown) {
    soon(while_shown);
    const HRESULT hr = plugin_->Show(Osprey_ShowMode_Normal, 2, long_variant(hint));
    plugin_->Show(Osprey_ShowMode_Hide, 2, long_variant(0));
    return hr;
  }
  // Loads the dialog from the hub and leaves it active, as during a showing.
  osprey::TabDlgWindow& shown_minimized(LONG hint = 0) {
    osprey::TabDlgWindow& d = *plugin_->dialog();
    EXPECT_EQ(plugin_->Show(Osprey_ShowMode_Minimized, 2, long_variant(hint)), S_OK);
    return d;
  }
  void apply(SHORT tab, const VARIANT* setting = nullptr, SHORT action = 0) {
    plugin_->ApplyDialogSetting(tab, setting, action);
  }

  RecordingHub hub_;
  osprey::ClsOspreyTabDlg* plugin_ = nullptr;
  std::vector<std::string> boxes_;
  std::vector<HMODULE> libraries_;
  HANDLE mapping_ = 0;
};

}  // namespace tabdlgtest
