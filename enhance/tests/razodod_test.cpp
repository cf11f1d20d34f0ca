// RazoDod, created by its ProgID from the registered OspreyTraps.dll and
// called through IOspreySetting: fields, texts, sets, the trap profile, and
// the library's unloading.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "osprey/osprey.h"
#include "processes.h"
#include "test_files.h"
#include "win/codepage.h"
#include "windows.h"
#include "zerr.h"

namespace {

std::string windows_file(const std::string& name) { return ztest::native("C:\\WINDOWS\\" + name); }

class RazoDod : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    std::string output;
    ASSERT_EQ(ztest::run_program({ZV_REGSVR32, "/s", ztest::output_dir() + "/OspreyTraps.dll"}, &output), 0)
        << output;
  }
  void TearDown() override {
    CoFreeUnusedLibraries();
    CoUninitialize();
  }

  static IOspreySetting* create() {
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(u"RazoDod.RazoDod.1", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_RazoDod);
    IOspreySetting* object = nullptr;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOspreySetting,
                               reinterpret_cast<void**>(&object)),
              S_OK);
    return object;
  }
  static HRESULT can_unload() {
    HMODULE library = GetModuleHandleA("OspreyTraps.dll");
    if (library == 0) return S_OK;
    auto entry = reinterpret_cast<HRESULT (*)()>(reinterpret_cast<void*>(GetProcAddress(library, "DllCanUnloadNow")));
    return entry != nullptr ? entry() : E_FAIL;
  }
};

std::string text_of(const VARIANT& v) { return zwin::wide_to_ansi(v.bstrVal != nullptr ? v.bstrVal : u""); }

TEST_F(RazoDod, FieldsComeAsUnsignedNumbersAndTexts) {
  IOspreySetting* traps = create();
  ASSERT_NE(traps, nullptr);
  VARIANT v;
  VariantInit(&v);
  EXPECT_EQ(traps->GetSetting(Osprey_SettingID_Trap_PaperJam, 0, Osprey_SettingField_ErrorName, &v), 0);
  ASSERT_EQ(v.vt, VT_BSTR);
  EXPECT_EQ(text_of(v), "Paper Jam");
  // A BSTR already there is reused for the next text.
  EXPECT_EQ(traps->GetSetting(Osprey_SettingID_Trap_NoPower, 0, Osprey_SettingField_ErrorResolveMsg, &v), 0);
  EXPECT_EQ(text_of(v), "Check that the scanner power is on and the scanner is plugged in.");
  // No trap of its own and no text fallback: the VARIANT stays.
  EXPECT_EQ(traps->GetSetting(Osprey_SettingID_Trap_PaperTooLong, 0, Osprey_SettingField_ErrorName, &v), -25);
  EXPECT_EQ(v.vt, VT_BSTR);
  VariantClear(&v);
  EXPECT_EQ(traps->GetSetting(Osprey_SettingID_Trap_PaperTooLong, 0, Osprey_SettingField_TrapAction, &v), 0);
  EXPECT_EQ(v.vt, VT_UINT);
  EXPECT_EQ(v.uintVal, 2u);
  EXPECT_EQ(traps->GetSetting(Osprey_SettingID_Trap_FoldedCorner, 0, Osprey_SettingField_ActionCapabilities, &v), 0);
  EXPECT_EQ(v.uintVal, 0x17u);
  // Another field answers 0 and leaves the VARIANT.
  EXPECT_EQ(traps->GetSetting(Osprey_SettingID_Trap_FoldedCorner, 0, Osprey_SettingField_Cap, &v), 0);
  EXPECT_EQ(v.uintVal, 0x17u);
  traps->Release();
}

TEST_F(RazoDod, SetsTakeNumbersFromAnyVariant) {
  IOspreySetting* traps = create();
  ASSERT_NE(traps, nullptr);
  struct Case {
    const char16_t* text;
    UINT stored;
  };
  // BlankPage has a board check; the server has no scheduler, so a module
  // call would answer -16: every 0 below is a set that called nothing.
  for (const Case c : {Case{u"8", 8}, Case{u"x", 0}, Case{u"16", 16}}) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocString(c.text);
    EXPECT_EQ(traps->SetSetting(Osprey_SettingID_Trap_BlankPage, &value, 0, Osprey_SettingField_TrapAction), 0);
    VariantClear(&value);
    VARIANT out;
    VariantInit(&out);
    EXPECT_EQ(traps->GetSetting(Osprey_SettingID_Trap_BlankPage, 0, Osprey_SettingField_TrapAction, &out), 0);
    EXPECT_EQ(out.uintVal, c.stored);
  }
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_I4;
  value.lVal = 3;
  EXPECT_EQ(traps->SetSetting(Osprey_SettingID_Trap_BlankPage, &value, 0, Osprey_SettingField_ErrorResolveMsg), -158);
  EXPECT_EQ(traps->SetSetting(Osprey_SettingID_Trap_BlankPage, &value, 0, Osprey_SettingField_TrapThreshold), 0);
  VARIANT out;
  VariantInit(&out);
  EXPECT_EQ(traps->GetSetting(Osprey_SettingID_Trap_BlankPage, 0, Osprey_SettingField_ErrorResolveMsg, &out), 0);
  EXPECT_EQ(text_of(out), "A blank page was detected.  Verify that the page was loaded correctly, and was not blank.");
  VariantClear(&out);
  traps->Release();
}

TEST_F(RazoDod, TheFirstObjectWritesTheProfileAndApplyIsSeenByAnother) {
  EXPECT_FALSE(ztest::file_exists(windows_file("Default traps.cts")));
  IOspreySetting* first = create();
  ASSERT_NE(first, nullptr);
  const std::string built = ztest::read_file(windows_file("Default traps.cts"));
  EXPECT_NE(built.find("Trap-PaperJam=8\r\n"), std::string::npos);
  IOspreySetting* second = create();
  ASSERT_NE(second, nullptr);
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_I4;
  value.lVal = 2;
  ASSERT_EQ(first->SetSetting(Osprey_SettingID_Trap_PaperJam, &value, 0, Osprey_SettingField_TrapAction), 0);
  VARIANT out;
  VariantInit(&out);
  // Changes stay in memory until Apply; the other object reads the file anew.
  ASSERT_EQ(second->Serialize(1), 0);
  ASSERT_EQ(second->GetSetting(Osprey_SettingID_Trap_PaperJam, 0, Osprey_SettingField_TrapAction, &out), 0);
  EXPECT_EQ(out.uintVal, 8u);
  ASSERT_EQ(first->Apply(), 0);
  // The low word 0: a save. It writes only what the second object changed
  // (nothing), so its stale 8 does not undo the first object's 2.
  ASSERT_EQ(second->Serialize(0x10000), 0);
  ASSERT_EQ(second->Serialize(1), 0);
  ASSERT_EQ(second->GetSetting(Osprey_SettingID_Trap_PaperJam, 0, Osprey_SettingField_TrapAction, &out), 0);
  EXPECT_EQ(out.uintVal, 2u);
  EXPECT_EQ(can_unload(), S_FALSE);
  first->Release();
  EXPECT_EQ(can_unload(), S_FALSE);
  second->Release();
  EXPECT_EQ(can_unload(), S_OK);
}

// Two objects, each changing a trap of its own and saving: each save
// merges its change into the file as it is then, so both values stay. A
// save that cannot be written answers a failing status and leaves the file.
TEST_F(RazoDod, SavesMergeWhatEachObjectChangedAndAFailedSaveFails) {
  IOspreySetting* first = create();
  IOspreySetting* second = create();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_I4;
  value.lVal = 2;
  ASSERT_EQ(first->SetSetting(Osprey_SettingID_Trap_PaperJam, &value, 0, Osprey_SettingField_TrapAction), 0);
  value.lVal = 44;
  ASSERT_EQ(second->SetSetting(Osprey_SettingID_Trap_BlankPage, &value, 0, Osprey_SettingField_TrapThreshold), 0);
  ASSERT_EQ(first->Apply(), 0);
  ASSERT_EQ(second->Apply(), 0);
  const std::string cts = windows_file("Default traps.cts");
  const std::string saved = ztest::read_file(cts);
  EXPECT_NE(saved.find("Trap-PaperJam=2\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Trap-BlankPage=44\r\n"), std::string::npos) << saved;

  ASSERT_EQ(::chmod(cts.c_str(), 0444), 0);
  value.lVal = 5;
  ASSERT_EQ(first->SetSetting(Osprey_SettingID_Trap_PaperJam, &value, 0, Osprey_SettingField_TrapAction), 0);
  EXPECT_TRUE(FAILED(first->Apply()));
  EXPECT_EQ(first->Apply(), ZERR_WRITE);
  EXPECT_EQ(ztest::read_file(cts), saved);
  ::chmod(cts.c_str(), 0644);
  first->Release();
  second->Release();
}

TEST_F(RazoDod, ItsTypeLibraryIsRegistered) {
  ITypeLib* lib = nullptr;
  ASSERT_EQ(LoadRegTypeLib(LIBID_RAZODODTINGSLib, 1, 0, 0, &lib), S_OK);
  BSTR name = nullptr, doc = nullptr;
  EXPECT_EQ(lib->GetDocumentation(-1, &name, &doc, nullptr, nullptr), S_OK);
  EXPECT_EQ(zwin::wide_to_ansi(name), "RAZODODTINGSLib");
  EXPECT_EQ(zwin::wide_to_ansi(doc), "RazoDodtings 1.0 Type Library");
  SysFreeString(name);
  SysFreeString(doc);
  ITypeInfo* info = nullptr;
  ASSERT_EQ(lib->GetTypeInfoOfGuid(ENUM_RazoDod_SettingID, &info), S_OK);
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->cVars, 84);
  info->ReleaseTypeAttr(attr);
  info->Release();
  ASSERT_EQ(lib->GetTypeInfoOfGuid(IID_IOspreySetting, &info), S_OK);
  ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->cFuncs, 4);
  info->ReleaseTypeAttr(attr);
  info->Release();
  lib->Release();
}

}  // namespace
