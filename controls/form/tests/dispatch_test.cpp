// The form control's dispatch interface and enumerations against the
// tables they are specified by (dispatch_table.md, made once from them),
// and the access rules every entry follows in design mode.

#include <fstream>
#include <map>
#include <sstream>

#include "form_fixture.h"

namespace zformtest {
namespace {

// Compares the control's type information and its live properties with the rows of a written
// table. rows_of picks rows by their number of cells, five for a dispatch entry and four for an
// enumeration constant, and leaves out a row of another width. The first test sets ids, types,
// parameter counts and hidden flags against the rows, the second reads and writes properties in
// design mode, and the third walks the type library without making a control. vartype_of
// translates the table's type words for the first test.
std::vector<std::vector<std::string>> rows_of(size_t cells_wanted) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(ZV_DISPATCH_TABLE);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("| ", 0) != 0) continue;
    std::vector<std::string> cells;
    // A closing bar yields no extra cell: "| 1 | x |" becomes " 1 " and " x ", and getline then
    // finds nothing left.
    std::stringstream s(line.substr(1));
    std::string cell;
    while (std::getline(s, cell, '|')) {
      const size_t a = cell.find_first_not_of(' '), b = cell.find_last_not_of(' ');
      // A blank cell stays as an empty string so that later cells keep their column; substr would
      // throw on npos.
      cells.push_back(a == std::string::npos ? "" : cell.substr(a, b - a + 1));
    }
    if (cells.size() == cells_wanted) rows.push_back(cells);
  }
  return rows;
}

VARTYPE vartype_of(std::string type) {
  // "indexed float" is checked as "float", since the index shows up as a parameter and not in the
  // return type.
  if (type.rfind("indexed ", 0) == 0) type = type.substr(8);
  if (type == "16-bit" || type.rfind("enum", 0) == 0) return VT_I2;
  if (type == "32-bit") return VT_I4;
  if (type == "boolean") return VT_BOOL;
  if (type == "string") return VT_BSTR;
  if (type == "float") return VT_R4;
  return VT_EMPTY;
}

class Dispatch : public FormControl {};

TEST_F(Dispatch, NamesIdsTypesAndFlagsFollowTheTable) {
  const auto rows = rows_of(5);
  // Without the count, a table that did not open would give no rows and the loop below would check
  // nothing.
  ASSERT_EQ(rows.size(), 45u);
  create(false);
  Held c = control();
  ITypeInfo* info = nullptr;
  ASSERT_EQ(c.d->GetTypeInfo(0, 0, &info), S_OK);
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
  // The kind is part of the key because the get and put of one property share a member id.
  std::map<std::pair<DISPID, INVOKEKIND>, FUNCDESC*> functions;
  for (UINT i = 0; i < attr->cFuncs; ++i) {
    FUNCDESC* f = nullptr;
    ASSERT_EQ(info->GetFuncDesc(i, &f), S_OK);
    functions[{f->memid, f->invkind}] = f;
  }
  for (const auto& r : rows) {
    SCOPED_TRACE(r[1]);
    const DISPID id = std::stoi(r[0]);
    const std::u16string wide = zwin::ansi_to_wide(r[1]);
    EXPECT_EQ(zctltest::id_of(c, wide.c_str()), id);
    const bool method = r[2] == "method";
    auto found = functions.find({id, method ? INVOKE_FUNC : INVOKE_PROPERTYGET});
    ASSERT_NE(found, functions.end());
    if (!method) {
      EXPECT_EQ(found->second->elemdescFunc.vt, vartype_of(r[2]));
    }
    EXPECT_EQ(found->second->cParams, r[2].rfind("indexed", 0) == 0 ? 1 : 0);
    EXPECT_EQ((found->second->wFuncFlags & FUNCFLAG_FHIDDEN) != 0, r[3] == "yes");
  }
  // Descriptions go back to the type info that gave them, so this has to come before its release.
  for (auto& [key, f] : functions) info->ReleaseFuncDesc(f);
  info->ReleaseTypeAttr(attr);
  info->Release();
}

// In design mode, with no session: run-time reads give 394, read-only
// puts 383, the obsolete entries 20233 (the recognition front side even in
// design mode).
TEST_F(Dispatch, AccessRulesInDesignMode) {
  create(false);
  for (const auto& r : rows_of(5)) {
    const std::string& access = r[4];
    if (access == "method" || access.rfind("stock", 0) == 0) continue;
    SCOPED_TRACE(r[1]);
    const std::u16string wide = zwin::ansi_to_wide(r[1]);
    std::vector<VARIANT> index;
    if (r[2].rfind("indexed", 0) == 0) index.push_back(short_value(1));
    const bool obsolete = access.rfind("obsolete", 0) == 0;
    // Only the bare word means a read error of 20233; an access that merely starts with it is read
    // by the branches below, while its put still has to give 20233.
    if (access == "obsolete") {
      EXPECT_EQ(get(wide.c_str(), index), -20233);
    } else if (access.find("run-time read") != std::string::npos || access == "no get") {
      EXPECT_EQ(get(wide.c_str(), index), -394);
    } else {
      // get returns errors negated, so this asks only that the read succeeds, whatever value it
      // gives.
      EXPECT_GE(get(wide.c_str(), index), 0);
    }
    VARIANT value = r[2] == "string" ? text_value("") : short_value(0);
    LONG put_error = 0;
    {
      Held c = control();
      Answer a;
      std::vector<VARIANT> args = index;
      args.push_back(value);
      invoke(a, c, wide.c_str(), DISPATCH_PROPERTYPUT, args);
      put_error = a.number();
    }
    if (obsolete) {
      EXPECT_EQ(put_error, 20233);
    } else if (access.find("no set") != std::string::npos) {
      EXPECT_EQ(put_error, 383);
    }
  }
}

TEST_F(Dispatch, EnumerationsAndHelpStrings) {
  ITypeLib* lib = nullptr;
  ASSERT_EQ(LoadTypeLib(zwin::ansi_to_wide(ZV_ZFORM).c_str(), &lib), S_OK);
  std::vector<std::vector<std::string>> found;
  std::vector<std::string> type_names;
  for (UINT i = 0; i < lib->GetTypeInfoCount(); ++i) {
    BSTR name = nullptr;
    lib->GetDocumentation(static_cast<INT>(i), &name, nullptr, nullptr, nullptr);
    const std::string type_name = zwin::com::ansi_from_bstr(name);
    SysFreeString(name);
    type_names.push_back(type_name);
    ITypeInfo* info = nullptr;
    lib->GetTypeInfo(i, &info);
    TYPEATTR* attr = nullptr;
    info->GetTypeAttr(&attr);
    // Stops at twenty constants, so the ones after that are left out of the comparison, while type
    // names are gathered to the end.
    for (UINT v = 0; v < attr->cVars && found.size() < 20; ++v) {
      VARDESC* var = nullptr;
      info->GetVarDesc(v, &var);
      BSTR constant = nullptr;
      BSTR doc = nullptr;
      info->GetDocumentation(var->memid, &constant, &doc, nullptr, nullptr);
      std::string help = zwin::com::ansi_from_bstr(doc);
      // rows_of trims spaces, so a help string that ends in one is matched with an underscore in
      // its place.
      if (!help.empty() && help.back() == ' ') help.back() = '_';
      found.push_back({type_name, zwin::com::ansi_from_bstr(constant), std::to_string(var->lpvarValue->lVal), help});
      SysFreeString(constant);
      SysFreeString(doc);
      info->ReleaseVarDesc(var);
    }
    info->ReleaseTypeAttr(attr);
    info->Release();
  }
  BSTR lib_name = nullptr;
  BSTR lib_help = nullptr;
  // Index -1 asks for the documentation of the library itself.
  lib->GetDocumentation(-1, &lib_name, &lib_help, nullptr, nullptr);
  EXPECT_EQ(zwin::com::ansi_from_bstr(lib_name), "ZFormLib");
  EXPECT_EQ(zwin::com::ansi_from_bstr(lib_help), "ZForm OLE Custom Control module 3.0");
  SysFreeString(lib_name);
  SysFreeString(lib_help);
  lib->Release();
  EXPECT_EQ(found, rows_of(4));
  // The control's own enumerations come first, the shared ones after them.
  ASSERT_GE(type_names.size(), 8u);
  EXPECT_EQ(type_names[3], "enumAction");
  EXPECT_EQ(type_names[8], "eStandardErrorCodes");
}

}  // namespace
}  // namespace zformtest
