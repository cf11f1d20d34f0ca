// The scan control's dispatch interface against the table it is specified
// by (dispatch_table.md, made once from it): every name's id, its type in
// the type information, the hidden flags, the access rules, and the
// enumerations' help strings.

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "zscan_fixture.h"

namespace zscantest {
namespace {

// Reads a bar-separated table into rows and holds each row against the control's name lookup and
// its type information. The other tests make late-bound calls and compare the error numbers, texts
// and values that come back, or read enumeration help strings straight from the type library. Each
// test creates its own Scan1 first. Where access is tested, the form's user mode is set before the
// call, because the same member can answer differently at design time and at run time.
struct Row {
  DISPID id;
  std::string name;
  std::string type;
  std::string access;
};

// Splits each line at the bars and trims the spaces, so "| 7 | `Abc` | long | get |" gives id 7,
// name Abc, type long, access get. Lines with fewer than four cells are skipped. A line with four
// or more must start with a number, since std::stoi throws on other text. A file that cannot be
// opened gives no rows.
std::vector<Row> table() {
  std::vector<Row> rows;
  std::ifstream in(ZV_DISPATCH_TABLE);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::stringstream s(line);
    std::string cell;
    // Drops whatever stands before the first bar, so that the id is cells[0].
    std::getline(s, cell, '|');
    while (std::getline(s, cell, '|')) {
      const size_t a = cell.find_first_not_of(' '), b = cell.find_last_not_of(' ');
      cells.push_back(a == std::string::npos ? "" : cell.substr(a, b - a + 1));
    }
    if (cells.size() < 4) continue;
    std::string name = cells[1];
    // The backquotes must go, because the bare name is what the control is asked for and what
    // kHidden is searched with.
    name.erase(std::remove(name.begin(), name.end(), '`'), name.end());
    rows.push_back({std::stoi(cells[0]), name, cells[2], cells[3]});
  }
  return rows;
}

// Turns the table's wording into the VARTYPE expected of the function's result. rfind(x, 0) == 0
// tests for a prefix, so wording after "enum" or "indexed BSTR" does not matter. Enumerations
// count as 16-bit values. Unknown wording gives VT_EMPTY, which shows up as a mismatch against a
// real result type.
VARTYPE vartype_of(const std::string& type) {
  if (type == "short" || type.rfind("enum", 0) == 0) return VT_I2;
  if (type == "long") return VT_I4;
  if (type == "BOOL") return VT_BOOL;
  if (type == "BSTR" || type.rfind("indexed BSTR", 0) == 0) return VT_BSTR;
  if (type == "float") return VT_R4;
  if (type == "int") return VT_INT;
  if (type.rfind("method returning VARIANT", 0) == 0) return VT_VARIANT;
  return VT_EMPTY;
}

// Checked in both directions: a table name listed here must carry the hidden flag, and one not
// listed must not. A change of the flag in the type library needs the same change here.
const std::set<std::string> kHidden = {"PrivateControlName", "PrivateDisconnect", "PrivateConnectNotify",
                                       "PrivateConnectNotifyName", "FujitsuIPCPanel", "KodakATPAdaptiveThreshold",
                                       "BSDocumentCount", "BSImageAddress", "PEHBitmap", "PSHBitmap", "PEHDib",
                                       "PSHDib"};

class Dispatch : public ZScanForm {};

TEST_F(Dispatch, NamesIdsTypesAndFlagsFollowTheTable) {
  const std::vector<Row> rows = table();
  // Without a fixed count, an unreadable table would leave the loop below with nothing to check
  // and the test would pass.
  ASSERT_EQ(rows.size(), 191u);
  create("Scan1", "ZSCAN.ZscanCtrl.1");
  Held scan = get("Scan1");
  ITypeInfo* info = nullptr;
  ASSERT_EQ(scan->GetTypeInfo(0, 0, &info), S_OK);
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
  // Each function of the type information by (id, kind).
  std::map<std::pair<DISPID, INVOKEKIND>, FUNCDESC*> functions;
  for (UINT i = 0; i < attr->cFuncs; ++i) {
    FUNCDESC* f = nullptr;
    ASSERT_EQ(info->GetFuncDesc(i, &f), S_OK);
    // The kind belongs in the key because a property's get and put share one id. The descriptors
    // stay owned by the type information and are held until the release loop at the end.
    functions[{f->memid, f->invkind}] = f;
  }
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::u16string wide = zwin::ansi_to_wide(r.name);
    EXPECT_EQ(id_of(scan, wide.c_str()), r.id);
    // The window handle is checked by name and id only; its type, flags and put are not looked at.
    if (r.id == DISPID_HWND) continue;
    const bool method = r.access.rfind("method", 0) == 0;
    auto found = functions.find({r.id, method ? INVOKE_FUNC : INVOKE_PROPERTYGET});
    ASSERT_NE(found, functions.end());
    const FUNCDESC* f = found->second;
    // A method without a result has no entry in vartype_of, so its result type is not compared.
    if (r.type.rfind("method, no result", 0) != 0) {
      EXPECT_EQ(f->elemdescFunc.vt, vartype_of(r.type));
    }
    EXPECT_EQ((f->wFuncFlags & FUNCFLAG_FHIDDEN) != 0, kHidden.count(r.name) == 1);
    // The index is the getter's single parameter, a short.
    if (r.type.rfind("indexed", 0) == 0) {
      ASSERT_EQ(f->cParams, 1);
      EXPECT_EQ(f->lprgelemdescParam[0].vt, VT_I2);
    }
    // A put function is expected even for properties that refuse writing: ScanDpiCap has one and
    // answers 383 when it is called, as AccessRules shows.
    if (!method) {
      EXPECT_NE(functions.find({r.id, INVOKE_PROPERTYPUT}), functions.end());
    }
  }
  // The descriptors and attributes go back through info, so its own Release has to come last.
  for (auto& [key, f] : functions) info->ReleaseFuncDesc(f);
  info->ReleaseTypeAttr(attr);
  info->Release();
}

TEST_F(Dispatch, LateBoundNames) {
  create("Scan1", "ZSCAN.ZscanCtrl.1");
  Held scan = get("Scan1");
  EXPECT_EQ(id_of(scan, u"ScanSource"), 51);
  EXPECT_EQ(id_of(scan, u"IOStgFltCap"), 56);
  EXPECT_EQ(id_of(scan, u"EngineSetSetting"), 158);
  EXPECT_EQ(id_of(scan, u"HImageFormat"), 187);
  EXPECT_EQ(id_of(scan, u"hWnd"), -515);
  EXPECT_EQ(id_of(scan, u"AboutBox"), -552);
  form_->set_user_mode(TRUE);
  // An indexed list takes a short index, from 1.
  Answer cap;
  invoke(cap, scan, u"IOStgFltCap", DISPATCH_PROPERTYGET, {short_value(1)});
  EXPECT_EQ(cap.str(), "MTIFF");
  // Index 0 lies below the first entry and is refused with 381 instead of giving an empty text.
  Answer none;
  invoke(none, scan, u"IOStgFltCap", DISPATCH_PROPERTYGET, {short_value(0)});
  EXPECT_EQ(none.number(), 381);
}

// The help strings of the scanner options' enumerations are the type
// library's to the byte.
TEST_F(Dispatch, EnumerationHelpStrings) {
  create("Scan1", "ZSCAN.ZscanCtrl.1");
  ITypeLib* lib = nullptr;
  // Loads the library from the module's path, independently of the control on the form.
  ASSERT_EQ(LoadTypeLib(zwin::ansi_to_wide(ZV_ZSCAN).c_str(), &lib), S_OK);
  std::map<std::string, std::vector<std::string>> helps;
  for (UINT i = 0; i < lib->GetTypeInfoCount(); ++i) {
    BSTR name = nullptr;
    lib->GetDocumentation(static_cast<INT>(i), &name, nullptr, nullptr, nullptr);
    const std::string type_name = zwin::com::ansi_from_bstr(name);
    SysFreeString(name);
    ITypeInfo* info = nullptr;
    lib->GetTypeInfo(i, &info);
    TYPEATTR* attr = nullptr;
    info->GetTypeAttr(&attr);
    // The members of an enumeration are the variables of its type information. Their help strings
    // are stored in index order, which the checks by position and by back() below rely on.
    for (UINT v = 0; v < attr->cVars; ++v) {
      VARDESC* var = nullptr;
      info->GetVarDesc(v, &var);
      BSTR doc = nullptr;
      info->GetDocumentation(var->memid, nullptr, &doc, nullptr, nullptr);
      helps[type_name].push_back(zwin::com::ansi_from_bstr(doc));
      // The strings from GetDocumentation belong to the caller, so each is freed once it has been
      // copied.
      SysFreeString(doc);
      info->ReleaseVarDesc(var);
    }
    info->ReleaseTypeAttr(attr);
    info->Release();
  }
  lib->Release();
  // The trailing tabs and spaces are part of the expected strings; trimming them here would break
  // the byte comparison.
  EXPECT_EQ(helps["enumFujitsuIPCEmphasis"],
            (std::vector<std::string>{"None", "Large\t", "Middle", "Small\t", "Smoothing"}));
  EXPECT_EQ(helps["enumFujitsuIPCVariance"][6], "Very High Threshold        \t");
  EXPECT_EQ(helps["enumAction"].size(), 14u);
  EXPECT_EQ(helps["enumContants"].back(), "Foot all caps");
  EXPECT_EQ(helps["enumKodakATPPreset"].size(), 18u);
  EXPECT_EQ(helps["enumRicohIPGamma"].back(), "RicohIPGamma31");
  EXPECT_EQ(helps["eCustomErrorCodes"].size(), 318u) << "the shared enumerations follow";
}

// One late-bound call and its expected answer. A number of 0 means that the call succeeds.
struct AccessCase {
  const char16_t* name;
  bool run_mode;
  WORD flags;
  LONG number;
  const char* text;  // nullptr: not checked
};

// Runs the cases on one control, switching the form's mode between them. ScanDpiCap shows the
// pattern: a get gives 394 at design time and succeeds at run time, while a put gives 383 in both.
// The obsolete PEHBitmap answers 20233 whatever the mode or direction.
TEST_F(Dispatch, AccessRules) {
  create("Scan1", "ZSCAN.ZscanCtrl.1");
  Held scan = get("Scan1");
  const AccessCase cases[] = {
      {u"ScanDpiCap", false, DISPATCH_PROPERTYGET, 394, "Property is no-show"},
      {u"ScanDpiCap", false, DISPATCH_PROPERTYPUT, 383, "Property Is Read Only"},
      {u"ScanDpiCap", true, DISPATCH_PROPERTYPUT, 383, nullptr},
      {u"ScanDpiCap", true, DISPATCH_PROPERTYGET, 0, nullptr},
      {u"ScanDpi", false, DISPATCH_PROPERTYGET, 0, nullptr},
      {u"PEHBitmap", false, DISPATCH_PROPERTYGET, 20233, "Feature obsolete"},
      {u"PEHBitmap", false, DISPATCH_PROPERTYPUT, 20233, nullptr},
      {u"PEHBitmap", true, DISPATCH_PROPERTYGET, 20233, nullptr},
      {u"PEHBitmap", true, DISPATCH_PROPERTYPUT, 20233, nullptr},
      {u"PSFileName", true, DISPATCH_PROPERTYGET, 70, "Permission Denied"},
      {u"PSFileName", true, DISPATCH_PROPERTYPUT, 70, nullptr},
      {u"PEFileName", true, DISPATCH_PROPERTYGET, 70, nullptr},
      {u"PAhDC", true, DISPATCH_PROPERTYGET, 70, nullptr},
      {u"PrivateConnectNotify", true, DISPATCH_PROPERTYGET, 394, "Property Is Write Only"},
      {u"PrivateDisconnect", false, DISPATCH_PROPERTYGET, 394, "Property is no-show"},
      {u"PrivateDisconnect", true, DISPATCH_PROPERTYGET, 394, "Property Is Write Only"},
      {u"PrivateControlName", true, DISPATCH_PROPERTYPUT, 383, nullptr},
      {u"PrivateControlName", false, DISPATCH_PROPERTYGET, 394, "Property is no-show"},
      {u"Error", true, DISPATCH_PROPERTYPUT, 383, nullptr},
      {u"IOStgFltExt", false, DISPATCH_PROPERTYGET, 0, nullptr},
      {u"DialogResponse", false, DISPATCH_PROPERTYGET, 394, nullptr},
  };
  for (const AccessCase& c : cases) {
    SCOPED_TRACE(zwin::wide_to_ansi(c.name) + (c.run_mode ? " run" : " design") +
                 (c.flags == DISPATCH_PROPERTYGET ? " get" : " put"));
    form_->set_user_mode(c.run_mode);
    Answer a;
    if (c.flags == DISPATCH_PROPERTYGET) {
      invoke(a, scan, c.name, c.flags);
    } else {
      // A put needs an argument: the member with id 88 gets a text, the others a long of 1. The
      // expected numbers are about access, not about the value sent.
      invoke(a, scan, c.name, c.flags, {id_of(scan, c.name) == 88 ? text_value("x") : long_value(1)});
    }
    EXPECT_EQ(a.number(), c.number);
    if (c.text != nullptr) {
      EXPECT_EQ(a.text, c.text);
    }
  }
}

TEST_F(Dispatch, PlainMembersAndTheirInitialValues) {
  create("Scan1", "ZSCAN.ZscanCtrl.1");
  form_->set_user_mode(TRUE);
  EXPECT_EQ(long_of("Scan1", u"ScanDpi"), 8);
  // 0x1FFF is the thirteen lowest bits set, 8191 in decimal.
  EXPECT_EQ(long_of("Scan1", u"ScanDpiCap"), 0x1FFF);
  EXPECT_EQ(text_of("Scan1", u"IniFileName"), "zscan.ini");
  EXPECT_EQ(text_of("Scan1", u"IniSectionName"), "ZScan");
  EXPECT_EQ(text_of("Scan1", u"ProductVersion"), "3.30.30");
  // The mask compares only the low 16 bits of the answer, so the upper half of the long does not
  // count.
  EXPECT_EQ(long_of("Scan1", u"DialogResponse") & 0xFFFF, 2);
  EXPECT_EQ(put("Scan1", u"IniFileName", text_value("C:\\SCAN\\mine.ini")), 0);
  EXPECT_EQ(text_of("Scan1", u"IniFileName"), "C:\\SCAN\\mine.ini");
  EXPECT_EQ(put("Scan1", u"Unit", short_value(1)), 0);
  EXPECT_EQ(long_of("Scan1", u"Unit") & 0xFFFF, 1);
  // One above the value just accepted is already out of range and gives 380.
  EXPECT_EQ(put("Scan1", u"Unit", short_value(2)), 380);
}

}  // namespace
}  // namespace zscantest
