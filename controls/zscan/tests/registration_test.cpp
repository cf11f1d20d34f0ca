// The scan control's registration data and its engine sessions.

#include <filesystem>

#include "object/scan_ctrl.h"
#include "zctl_ids.h"
#include "zrq310.h"
#include "zscan_fixture.h"

namespace zscantest {
namespace {

std::string value_of(const std::string& key, const char* name = nullptr) {
  HKEY k = 0;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return "(no key)";
  char text[512] = {};
  DWORD size = sizeof text;
  DWORD type = 0;
  const LONG r = RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(k);
  return r == ERROR_SUCCESS ? std::string(text) : "(no value)";
}

class Registration : public ZScanForm {};

TEST_F(Registration, ClassProgIdMiscStatusAndTheOlderClass) {
  const std::string clsid = "CLSID\\" + zwin::com::guid_text(zctl::CLSID_ZScan);
  EXPECT_EQ(value_of(clsid), "ZScan Control");
  EXPECT_EQ(value_of(clsid + "\\ProgID"), "ZSCAN.ZscanCtrl.1");
  EXPECT_EQ(value_of(clsid + "\\MiscStatus\\1"), "132497");  // 0x20591
  EXPECT_EQ(value_of(clsid + "\\InprocServer32", "ThreadingModel"), "Apartment");
  EXPECT_EQ(value_of(clsid + "\\Version"), "3.0");
  EXPECT_EQ(value_of("ZSCAN.ZscanCtrl.1\\CLSID"), zwin::com::guid_text(zctl::CLSID_ZScan));
  const CLSID older = zctl::OlderId(zctl::kZScanOlder, zctl::kOlderClass);
  CLSID to{};
  EXPECT_EQ(CoGetTreatAsClass(older, &to), S_OK);
  EXPECT_TRUE(IsEqualGUID(to, zctl::CLSID_ZScan));
  // The second export name registers as well.
  EXPECT_EQ(call_export(scan_library_, "ZScanDllRegisterServer"), S_OK);
  EXPECT_EQ(call_export(scan_library_, "DllUnregisterServer"), S_OK);
  EXPECT_EQ(value_of(clsid), "(no key)");
}

TEST_F(Registration, AControlWhoseEngineDoesNotOpenIsStillMade) {
  // A broken installation: a default source whose scanner make is unknown,
  // and no folder of storage filters.
  ztest::write_file("C:\\WINDOWS\\Zivra200.ini",
                    "[Defaults]\r\nDefaultSource32=Broken\r\n[Sources32_200]\r\nBroken=scan1|ENGINE0||Nomake|NM-1\r\n"
                    "[Engines32_200]\r\nENGINE0=Accelerator board\r\n[scan1]\r\nType=Source-Scan\r\n"
                    "ImageSource=ACBSCAN\r\n[ErrorLog]\r\nFilename=C:\\ZIVRA\\zivra.log\r\nRethrowError=LogOnly\r\n");
  HANDLE probe = 0;
  ASSERT_NE(ZVOpen(&probe), 0) << "the installation fails to open a session";
  HANDLE storage = 0;
  ASSERT_NE(ZVStorageOpen(&storage), 0) << "nor a storage session";
  create("Scan1", "ZSCAN.ZscanCtrl.1");
  form_->set_user_mode(TRUE);
  Held scan = get("Scan1");
  Answer a;
  invoke(a, scan, u"EngineGetSetting", DISPATCH_METHOD, {long_value(0x10010015), long_value(0)});
  // No session: the handle 0 is of no known kind (-18).
  EXPECT_EQ(a.number(), 20162);
  EXPECT_EQ(text_of("Scan1", u"ProductVersion"), "3.30.30");
  EXPECT_NE(error_log().find("Unhandled Error in 'ZSCANCTL' at line 212"), std::string::npos) << error_log();
}

TEST_F(Registration, ASessionOpensWithTheControl) {
  create("Scan1", "ZSCAN.ZscanCtrl.1");
  form_->set_user_mode(TRUE);
  Held scan = get("Scan1");
  Answer a;
  invoke(a, scan, u"EngineGetSetting", DISPATCH_METHOD, {long_value(0x10010015), long_value(-6)});
  EXPECT_EQ(a.str(), "wTimeout");
  EXPECT_EQ(error_log(), "") << "construction reported nothing";
}

// Pages are written with the first filter that writes image files; a
// storage session without one keeps its last filter selected and
// ActiveFilter 0.
TEST_F(Registration, TheFirstDiskFilterBecomesTheActiveOne) {
  // A folder whose filter libraries all keep images in memory.
  const std::filesystem::path memory_only = ztest::native("C:\\MEMONLY");
  std::filesystem::create_directories(memory_only);
  for (const char* name : {"ZMEM32.FLT", "ZBMP32.FLT", "ZEMS32.FLT"}) {
    std::filesystem::copy_file(std::filesystem::path(ztest::output_dir()) / "ZMEM32.FLT", memory_only / name,
                               std::filesystem::copy_options::overwrite_existing);
  }
  struct Case {
    const char* filter_path;  // nullptr: the built libraries
    const char* storage_list;
    UINT active;
    DWORD selected;
  };
  const Case cases[] = {
      {"C:\\MEMONLY", "", 0, 2},
      {nullptr, "StgFlt1=MEM2,ZMEM32.FLT\r\nStgFlt2=TIFF,ZTIFF32.FLT\r\n", 1, 1},
      {nullptr, "StgFlt1=TIFF,ZTIFF32.FLT\r\n", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.storage_list);
    ztest::write_file("C:\\WINDOWS\\Zivra200.ini",
                      std::string("[Defaults]\r\nFilterPath=") +
                          (c.filter_path != nullptr ? c.filter_path : ztest::output_dir()) +
                          "\r\n[WIN32 Storage Filters]\r\n" + c.storage_list +
                          "[WIN32 Document Filters]\r\n[ErrorLog]\r\nFilename=C:\\ZIVRA\\zivra.log\r\n"
                          "RethrowError=LogOnly\r\n");
    // The object itself, as the control library made it (no container has
    // reset it to its defaults yet).
    IUnknown* unknown = nullptr;
    ASSERT_EQ(CoCreateInstance(zctl::CLSID_ZScan, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&unknown)),
              S_OK);
    auto* control = static_cast<CZScanCtrl*>(COleControl::FromUnknown(unknown));
    ASSERT_NE(control, nullptr);
    ASSERT_NE(control->GetStorageSession(), HANDLE{});
    EXPECT_EQ(control->GetActiveFilter(), c.active);
    DWORD selected = 99;
    EXPECT_EQ(ZVGetSetting(control->GetStorageSession(), 2, &selected, sizeof selected), 0);
    EXPECT_EQ(selected, c.selected);
    EXPECT_EQ(error_log(), "") << "construction reported nothing";
    unknown->Release();
  }
}

}  // namespace
}  // namespace zscantest
