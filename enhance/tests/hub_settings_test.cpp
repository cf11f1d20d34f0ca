// The hub's settings through IOspreyAll: folded statuses, conversions,
// Initialize again, and the rescan pass on the scripted board.

#include "hub_fixture.h"
#include "win/codepage.h"

namespace {

using ospreytest::HubTest;

// Drives the hub through its COM interface and checks three things against each other: what a call
// returns, what the scripted board logs, and what the plug-ins log. Tests that script the board do
// it before hub(), then work on hub_. Settings written through SetSetting show up as "set" lines
// of the board, and a page read by Apply shows up as an OnUpdate of the correction dialog. The
// last test reaches the same settings through IDispatch and reads the registered type library.
class HubSettings : public HubTest {};

TEST_F(HubSettings, StatusesAreFoldedAndValuesConverted) {
  script("[Values]\r\nnScannerStatus=-38\r\n");
  ASSERT_NE(hub(), nullptr);
  // A negative status comes back as 0x20000 plus its low 16 bits: -38 is 0xFFDA, so 0x2FFDA. The
  // sign bit of the HRESULT stays clear, so SUCCEEDED() is true for a folded error; compare the
  // value instead.
  EXPECT_EQ(get(Osprey_SettingID_ScannerStatus), 0x2FFDA);
  get(Osprey_SettingID_AutoShadow, 0x2FFE7);                                    // not built: -25
  get(Osprey_SettingID_Trap_PaperTooLong, 0x2FF62, Osprey_SettingField_ErrorName);  // no texts here: -158
  EXPECT_EQ(get(Osprey_SettingID_Trap_PaperTooLong, S_OK, Osprey_SettingField_TrapAction), 2);
  get(Osprey_SettingID_Brightness, 0x28104, Osprey_SettingField_Cap);             // a range: -32508

  struct Case {
    VARIANT value;
    HRESULT result;
    LONG stored;
  };
  VARIANT text;
  VariantInit(&text);
  text.vt = VT_BSTR;
  text.bstrVal = SysAllocString(u"12");
  VARIANT word = number(70000);
  VARIANT negative = number(-5, VT_I2);
  // lVal and iVal share one union, so lVal has to be cleared first; clearing it afterwards would
  // wipe out the -5.
  negative.lVal = 0;
  negative.iVal = -5;
  VARIANT nonsense;
  VariantInit(&nonsense);
  nonsense.vt = VT_BSTR;
  nonsense.bstrVal = SysAllocString(u"twelve");
  // The order matters, because the cases share one setting. 70000 is 0x11170 and keeps only its
  // low word, 0x1170 = 4464. The text that is no number is refused with the folded -32508 and must
  // leave the -5 of the case before it.
  Case cases[] = {{text, S_OK, 12}, {word, S_OK, 4464}, {negative, S_OK, -5}, {nonsense, 0x28104, -5}};
  for (Case& c : cases) {
    EXPECT_EQ(hub_->SetSetting(Osprey_SettingID_Sensitivity, &c.value, 0, 0), c.result);
    EXPECT_EQ(get(Osprey_SettingID_Sensitivity), c.stored);
  }
  VariantClear(&text);
  VariantClear(&nonsense);
  // Index 0, value -5, size 4: the last write is the one of the third case, so the refused text
  // sent no other value to the board.
  EXPECT_EQ(log_of("set 0809").back(), "set 0809 0 -5 4");  // written to the board at once

  VARIANT profile;
  VariantInit(&profile);
  ASSERT_EQ(hub_->GetSetting(Osprey_SettingID_ConfigActive, 0, 0, &profile), S_OK);
  ASSERT_EQ(profile.vt, VT_BSTR);
  EXPECT_EQ(zwin::wide_to_ansi(profile.bstrVal), "Default settings");
  VariantClear(&profile);
}

TEST_F(HubSettings, BeforeInitializeNothingIsReadOrSet) {
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(u"DuvizurEZ.DuvizurEZ.1", &clsid), S_OK);
  // Created directly rather than through hub(), since this test needs an instance on which
  // Initialize has not been called.
  ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOspreyAll, reinterpret_cast<void**>(&hub_)),
            S_OK);
  VARIANT v = number(77);
  EXPECT_EQ(hub_->GetSetting(Osprey_SettingID_Brightness, 0, 0, &v), S_OK);
  EXPECT_EQ(v.lVal, 77);  // left as it was
  EXPECT_EQ(hub_->SetSetting(Osprey_SettingID_Brightness, &v, 0, 0), S_OK);
}

TEST_F(HubSettings, ASecondInitializeReloadsTheTrapsOnly) {
  ASSERT_NE(hub(), nullptr);
  // Written after the first Initialize, so the action 1 read below can only come from the second
  // one.
  ztest::write_file(ospreytest::windows_file("Default traps.cts"), "[Actions]\r\nTrap-BlankPage=1\r\n");
  // The parameter is typed as an interface pointer but carries the scheduler's handle as a plain
  // number.
  EXPECT_EQ(hub_->Initialize(reinterpret_cast<IDispatch*>(static_cast<uintptr_t>(whelk_))), S_OK);
  EXPECT_TRUE(plugin_log().empty());  // no plug-in made or initialised again
  EXPECT_EQ(get(Osprey_SettingID_Trap_BlankPage, S_OK, Osprey_SettingField_TrapAction), 1);
  const std::vector<std::string> sets = log_of("set 0822");
  ASSERT_FALSE(sets.empty());
  EXPECT_EQ(sets.back(), "set 0822 0 0 4");  // Ignore switches the board's check off
}

TEST_F(HubSettings, TheRescanPassScalesHoldsTheAutoModesAndWaitsForThePage) {
  // The list after "1=" gives the status of each command 1 in turn: -115 twice, then 0. The hub
  // repeats the command until the page is there, which makes three "command 1" lines.
  script("[Page]\r\nWidth=64\r\nHeight=32\r\n[Commands]\r\n1=-115,-115,0\r\n[Capabilities]\r\nbWrenAutoBrightness=1\r\n");
  ASSERT_NE(hub(), nullptr);
  ASSERT_EQ(set(Osprey_SettingID_AutoBrightnessEnable, 1), S_OK);
  ASSERT_EQ(set(Osprey_SettingID_AutoBrightnessOverride, 1), S_OK);
  ASSERT_EQ(set(Osprey_SettingID_RescanScaleFactor, 50), S_OK);
  // Drops the writes made by the set() calls above, so the log holds the calls of Apply alone.
  clear_log();
  EXPECT_EQ(hub_->Apply(), S_OK);
  std::vector<std::string> calls;
  // Keeps the settings and commands of the pass in their logged order and leaves out the rest, so
  // an unrelated get or set does not break the comparison.
  for (const std::string& line : log()) {
    if (line.rfind("set 081f", 0) == 0 || line.rfind("set 041", 0) == 0 || line.rfind("command", 0) == 0 ||
        line.rfind("set 080d", 0) == 0)
      calls.push_back(line);
  }
  const std::vector<std::string> expected = {
      "set 081f 0 0 4",  // the automatic brightness held off for the pass
      "set 080d 0 1 4",  // a rescan of type 1
      "set 041b 0 1 4",  "set 0413 0 50 2", "set 0414 0 50 2",
      "command 451",     "command 1",       "command 1",       "command 1",  // asked again while -115
      "set 080d 0 0 4",  "set 081f 0 1 4",  // the pass done, then the clean-up
      "set 080d 0 0 4",  "set 041b 0 0 4",  "set 0413 0 100 2", "set 0414 0 100 2",
  };
  EXPECT_EQ(calls, expected);
  // One update although command 1 was sent three times: the plug-in does not hear of the two -115
  // answers.
  EXPECT_EQ(plugin_log_of("tabdlg OnUpdate"), std::vector<std::string>{"tabdlg OnUpdate 0x0"});
  // The page was withdrawn again.
  EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, "OspreyTempDibMapFile"), 0u);
}

TEST_F(HubSettings, AFailingPageIsFoldedAndNothingIsPublished) {
  script("[Page]\r\nWidth=64\r\nHeight=32\r\n[Commands]\r\n1=-38\r\n");
  ASSERT_NE(hub(), nullptr);
  const HRESULT hr = hub_->Apply();
  // Only the folded range is checked here; the page's own status, -38, is pinned by the OnUpdate
  // line below.
  EXPECT_GT(hr, 0x20000);  // withdrawing an image that never came fails too
  const std::vector<std::string> expected = {"tabdlg OnUpdate 0x2FFDA", "tabdlg mapping none"};
  EXPECT_EQ(plugin_log(), expected);
}

}  // namespace

namespace {

// Late binding: the dispatch ids of the type library, optional parameters
// left out, and the interface's table in vtable order.
TEST_F(HubSettings, LateBoundCallsUseTheDispatchIdsAndOptionalParameters) {
  ASSERT_NE(hub(), nullptr);
  IDispatch* d = nullptr;
  ASSERT_EQ(hub_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d)), S_OK);
  struct Name {
    const char16_t* name;
    DISPID id;
  };
  for (const Name n : {Name{u"OnUpdate", 0xB}, Name{u"GetSetting", 0x1F}, Name{u"SetSetting", 0x20},
                       Name{u"Show", 0x2A}, Name{u"Terminate", 0x2B}}) {
    LPOLESTR name = const_cast<LPOLESTR>(n.name);
    DISPID id = 0;
    EXPECT_EQ(d->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
    EXPECT_EQ(id, n.id);
  }
  VARIANT args[2];
  VariantInit(&args[0]);
  VariantInit(&args[1]);
  // DISPPARAMS holds its arguments last to first, so args[1] is the id and args[0] the value.
  args[1] = number(Osprey_SettingID_Brightness);  // reversed: the id first
  VARIANT value = number(33);
  args[0].vt = VT_VARIANT | VT_BYREF;  // vValue is a VARIANT*, passed as a variable is
  args[0].pvarVal = &value;
  DISPPARAMS set{args, nullptr, 2, 0};  // dwIndex and dwField left out
  ASSERT_EQ(d->Invoke(kOspreyDispSetSetting, IID_NULL, 0, DISPATCH_METHOD, &set, nullptr, nullptr, nullptr), S_OK);
  // Starts at args[1], so the same id is passed as the only argument.
  DISPPARAMS get{&args[1], nullptr, 1, 0};
  VARIANT result;
  VariantInit(&result);
  ASSERT_EQ(d->Invoke(kOspreyDispGetSetting, IID_NULL, 0, DISPATCH_METHOD, &get, &result, nullptr, nullptr), S_OK);
  EXPECT_EQ(result.vt, VT_I4);
  EXPECT_EQ(result.lVal, 33);
  d->Release();

  ITypeLib* lib = nullptr;
  ASSERT_EQ(LoadRegTypeLib(LIBID_OSPREYCENTRALLib, 1, 0, 0, &lib), S_OK);
  ITypeInfo* info = nullptr;
  ASSERT_EQ(lib->GetTypeInfoOfGuid(IID_IOspreyAll, &info), S_OK);
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->cFuncs, 11);
  EXPECT_NE(attr->wTypeFlags & TYPEFLAG_FDUAL, 0);
  // The TYPEATTR belongs to the type info, so it goes back before the type info is released.
  info->ReleaseTypeAttr(attr);
  info->Release();
  BSTR doc = nullptr;
  EXPECT_EQ(lib->GetDocumentation(-1, nullptr, &doc, nullptr, nullptr), S_OK);
  EXPECT_EQ(zwin::wide_to_ansi(doc), "OspreyCentral 1.0 Type Library");
  SysFreeString(doc);
  lib->Release();
}

}  // namespace
