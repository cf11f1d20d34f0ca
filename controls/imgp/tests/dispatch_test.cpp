// The dispatch interface against the table it is specified by
// (dispatch_table.md, made once from it): every name's id, its type, the
// hidden flags and the indexed results' short index; the enumerations and
// the 85 constants with their help strings.

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "imgp_fixture.h"
#include "zctl_ids.h"

namespace zimgptest {
namespace {

using zctltest::id_of;

// Checks the built control from outside, through its dispatch interface, its type library and its
// registration. Each row of the markdown table becomes a Row; the first test looks up the row's
// name on the live control and compares its type and flags with the library's function
// descriptions, using vartype_of to turn the table's wording into a VARTYPE. The other tests cover
// the enumerations, the exported registration call and the event interface. Each test calls
// create() before it touches the control.
struct Row {
  DISPID id;
  std::string name;
  std::string type;
  std::string access;
};

// A file that cannot be opened gives an empty list rather than an error; the row count check in
// the first test catches that.
std::vector<Row> table() {
  std::vector<Row> rows;
  std::ifstream in(ZV_DISPATCH_TABLE);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::stringstream s(line);
    std::string cell;
    // Drops whatever stands before the first bar, so cells[0] is the id. A line such as "| 7 |
    // `Name` | short | hidden |" gives the four cells 7, `Name`, short and hidden.
    std::getline(s, cell, '|');
    while (std::getline(s, cell, '|')) {
      const size_t a = cell.find_first_not_of(' '), b = cell.find_last_not_of(' ');
      cells.push_back(a == std::string::npos ? "" : cell.substr(a, b - a + 1));
    }
    if (cells.size() < 4) continue;
    std::string name = cells[1];
    name.erase(std::remove(name.begin(), name.end(), '`'), name.end());
    // The first cell must start with a number, as std::stoi throws otherwise. Negative stock ids
    // parse as well.
    rows.push_back({std::stoi(cells[0]), name, cells[2], cells[3]});
  }
  return rows;
}

// Enumerations travel as shorts, and an indexed property is judged by its element type, so
// "indexed float" gives VT_R4. Wording not known here gives VT_EMPTY, which shows up as a mismatch
// in the caller.
VARTYPE vartype_of(const std::string& type) {
  if (type == "short" || type.rfind("enum", 0) == 0 || type.rfind("indexed short", 0) == 0) return VT_I2;
  if (type == "long") return VT_I4;
  if (type == "BOOL") return VT_BOOL;
  if (type == "BSTR" || type.rfind("indexed BSTR", 0) == 0) return VT_BSTR;
  if (type == "float" || type.rfind("indexed float", 0) == 0) return VT_R4;
  return VT_EMPTY;
}

class Dispatch : public ImgpForm {};

TEST_F(Dispatch, NamesIdsTypesAndFlagsFollowTheTable) {
  const std::vector<Row> rows = table();
  ASSERT_EQ(rows.size(), 169u);
  create();
  Held imgp = control();
  ITypeInfo* info = nullptr;
  ASSERT_EQ(imgp.d->GetTypeInfo(0, 0, &info), S_OK);
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
  // Keyed by id and invoke kind together, because a property's get and put share one id and would
  // overwrite each other.
  std::map<std::pair<DISPID, INVOKEKIND>, FUNCDESC*> functions;
  for (UINT i = 0; i < attr->cFuncs; ++i) {
    FUNCDESC* f = nullptr;
    ASSERT_EQ(info->GetFuncDesc(i, &f), S_OK);
    functions[{f->memid, f->invkind}] = f;
  }
  int indexed = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::u16string wide = zwin::ansi_to_wide(r.name);
    EXPECT_EQ(id_of(imgp, wide.c_str()), r.id);
    const bool method = r.type == "method";
    auto found = functions.find({r.id, method ? INVOKE_FUNC : INVOKE_PROPERTYGET});
    if (r.id == DISPID_HWND) {
      EXPECT_EQ(found, functions.end()) << "the stock hWnd is not in the type library";
      continue;
    }
    ASSERT_NE(found, functions.end());
    if (method) continue;
    const FUNCDESC* f = found->second;
    EXPECT_EQ(f->elemdescFunc.vt, vartype_of(r.type));
    // Compares both ways: a hidden row needs the flag, and a row not marked hidden must not have
    // it.
    EXPECT_EQ((f->wFuncFlags & FUNCFLAG_FHIDDEN) != 0, r.access.find("hidden") != std::string::npos);
    if (r.type.rfind("indexed", 0) == 0) {
      ++indexed;
      ASSERT_EQ(f->cParams, 1);
      EXPECT_EQ(f->lprgelemdescParam[0].vt, VT_I2);
    }
    // Every property row needs a put function too, whatever its access column says.
    EXPECT_NE(functions.find({r.id, INVOKE_PROPERTYPUT}), functions.end());
  }
  // Makes sure the indexed branch really ran; if the table's wording changed, its checks would
  // otherwise be skipped without notice.
  EXPECT_EQ(indexed, 17);
  // The descriptions stay in use throughout the loop above and go back to the type info that
  // issued them before it is released.
  for (auto& [key, f] : functions) info->ReleaseFuncDesc(f);
  info->ReleaseTypeAttr(attr);
  info->Release();
}

TEST_F(Dispatch, EnumerationsAndConstants) {
  create();
  ITypeLib* lib = nullptr;
  ASSERT_EQ(LoadTypeLib(zwin::ansi_to_wide(ZV_ZIMGP).c_str(), &lib), S_OK);
  // Members stay in library order, which the checks by position below depend on.
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> enums;  // name, help
  std::map<std::string, LONG> values;
  for (UINT i = 0; i < lib->GetTypeInfoCount(); ++i) {
    BSTR name = nullptr;
    lib->GetDocumentation(static_cast<INT>(i), &name, nullptr, nullptr, nullptr);
    const std::string type_name = zwin::com::ansi_from_bstr(name);
    SysFreeString(name);
    ITypeInfo* info = nullptr;
    lib->GetTypeInfo(i, &info);
    TYPEATTR* attr = nullptr;
    info->GetTypeAttr(&attr);
    for (UINT v = 0; v < attr->cVars; ++v) {
      VARDESC* var = nullptr;
      info->GetVarDesc(v, &var);
      BSTR member = nullptr, doc = nullptr;
      info->GetDocumentation(var->memid, &member, &doc, nullptr, nullptr);
      const std::string member_name = zwin::com::ansi_from_bstr(member);
      enums[type_name].push_back({member_name, zwin::com::ansi_from_bstr(doc)});
      if (type_name == "enumContants") values[member_name] = var->lpvarValue->lVal;
      SysFreeString(member);
      SysFreeString(doc);
      info->ReleaseVarDesc(var);
    }
    info->ReleaseTypeAttr(attr);
    info->Release();
  }
  lib->Release();
  // This reference survives the later enums[...] lookups, since inserting into a std::map does not
  // move its elements.
  const auto& constants = enums["enumContants"];
  ASSERT_EQ(constants.size(), 85u);
  const std::map<std::string, std::string> helps(constants.begin(), constants.end());
  EXPECT_EQ(helps.at("ZIPATCH3"), "Patch3");
  EXPECT_EQ(helps.at("ZIBARTYPEALLCAP"), "BarType all caps");
  // A sample of the values across the groups.
  const std::map<std::string, LONG> expected = {
      {"ZIPATCHTRIGGERSALLCAP", 63}, {"ZIBARORIENTATION90", 2},      {"ZIBARTYPELINEAR2OF5", 512},
      {"ZIEDGEALGORITHMALLCAP", 511}, {"ZISKEWMAXANGLE", 12},         {"ZIAUTOEAFONTLARGE", 4},
      {"ZIAUTOEAFONTORIENTVERT270", 128}, {"ZICOUNTERRESETALLCAP", 7}, {"ZIDESHADESPECKLEMINADJ", -3},
      {"ZIDESHADEMAXWIDTH", 65535},  {"ZILINEEDGECLEANMAX", 10}};
  for (const auto& [name, value] : expected) EXPECT_EQ(values.at(name), value) << name;
  EXPECT_EQ(enums["enumActiveDialog"].size(), 13u);
  // The two trailing spaces are part of the expected help string.
  EXPECT_EQ(enums["enumActiveDialog"][10].second, "LineRemoval Properties  ");
  EXPECT_EQ(enums["enumFontOrientation"].size(), 8u);
  EXPECT_EQ(enums["enumPrivateAction"][2].second, "Get Device Settings");
  EXPECT_EQ(enums["eCustomErrorCodes"].size(), 318u) << "the shared enumerations follow";
}

TEST_F(Dispatch, IdentityAndRegistration) {
  create();
  EXPECT_NE(GetProcAddress(library_, "ZImgpDllRegisterServer"), nullptr);
  // Runs before the ProgID lookup because CLSIDFromProgID relies on the registration.
  EXPECT_EQ(call_export(library_, "ZImgpDllRegisterServer"), S_OK);
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(u"ZIMGP.ZImgpCtrl.1", &clsid), S_OK);
  EXPECT_EQ(clsid, zctl::CLSID_ZImgp);
  EXPECT_EQ(text(u"ProductVersion"), "3.30.30");
  // The event interface declares Error; the control never fires it.
  COleControl& base = object();
  EXPECT_EQ(base.GetEventType()->members.size(), 1u);
  EXPECT_STREQ(base.GetEventType()->members[0].name, "Error");
}

}  // namespace
}  // namespace zimgptest
