/*
 * Drives the hub through its COM interface while the plug-ins write their calls to a log file.
 * SetUp registers both and scripts a page of 64 by 32; a test then calls hub() and works on the
 * shared hub_ through get, set and show. hub() empties both logs once the hub is initialised, so
 * what is read later comes from the test's own calls. A test may also leave hub() out and make its
 * hub another way, and TearDown then has none to end.
 */
#pragma once
// The hub's tests: OspreyHub.dll and the plug-in programs registered, the
// hub created by its ProgID and initialised with WHELK100 over the scripted
// board, and the plug-ins' log of calls.

#include <cstdint>

#include "osprey/osprey.h"
#include "osprey_fixture.h"
#include "processes.h"
#include "windows.h"

namespace ospreytest {

class HubTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    std::string output;
    ASSERT_EQ(ztest::run_program({ZV_REGSVR32, "/s", ztest::output_dir() + "/OspreyHub.dll"}, &output), 0) << output;
    ASSERT_EQ(ztest::run_program({ZV_OSPREY_PLUGINS, "-RegServer"}, &output), 0) << output;
    script("[Page]\r\nWidth=64\r\nHeight=32\r\n");
  }
  void TearDown() override {
    // The hub must be ended and released while COM is still initialised.
    if (hub_ != nullptr) {
      hub_->Terminate();
      hub_->Release();
    }
    CoFreeUnusedLibraries();
    CoUninitialize();
    BoardTest::TearDown();
  }

  // The plug-ins' script (C:\WINDOWS\ospreyplugins.ini).
  static void plugins(const std::string& text) { ztest::write_file(windows_file("ospreyplugins.ini"), text); }

  // The hub, created and initialised with the scheduler.
  IOspreyAll* hub() {
    // Call this once in a test: a second call would overwrite hub_, and TearDown releases just
    // one.
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(u"DuvizurEZ.DuvizurEZ.1", &clsid), S_OK);
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOspreyAll, reinterpret_cast<void**>(&hub_)),
              S_OK);
    if (hub_ == nullptr) return nullptr;
    const ZPMHandle s = whelk();
    // The scheduler's handle travels as the pointer's value; there is no object behind it.
    EXPECT_EQ(hub_->Initialize(reinterpret_cast<IDispatch*>(static_cast<uintptr_t>(s))), S_OK);
    clear_log();
    clear_plugin_log();
    return hub_;
  }

  static void clear_plugin_log() { ztest::write_file(windows_file("ospreyplugins.log"), ""); }
  static std::vector<std::string> plugin_log() {
    std::vector<std::string> lines;
    std::istringstream in(ztest::read_file(windows_file("ospreyplugins.log")));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The plug-in log's lines that start with `prefix`.
  static std::vector<std::string> plugin_log_of(const std::string& prefix) {
    std::vector<std::string> lines;
    for (const std::string& line : plugin_log()) {
      if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
    }
    return lines;
  }

  static VARIANT number(LONG v, VARTYPE vt = VT_I4) {
    VARIANT out;
    VariantInit(&out);
    out.vt = vt;
    // The union's members overlap, so a small number also reads correctly as a VT_I2.
    out.lVal = v;
    return out;
  }
  LONG get(LONG id, HRESULT expected = S_OK, LONG field = 0) {
    VARIANT v;
    VariantInit(&v);
    EXPECT_EQ(hub_->GetSetting(static_cast<eOsprey_SettingID>(id), 0, field, &v), expected) << std::hex << id;
    // Read before the clearing, and as a Long whatever type came back.
    const LONG value = v.lVal;
    VariantClear(&v);
    return value;
  }
  HRESULT set(LONG id, LONG value, LONG field = 0) {
    VARIANT v = number(value);
    return hub_->SetSetting(static_cast<eOsprey_SettingID>(id), &v, 0, field);
  }
  HRESULT show(LONG error) { return hub_->Show(Osprey_ShowMode_Normal, 0, number(error)); }

  IOspreyAll* hub_ = nullptr;
};

}  // namespace ospreytest
