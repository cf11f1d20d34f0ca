// The view control's dispatch interface against the table it is specified
// by (dispatch_table.md, made once from it), and the checks of its plain
// properties.

#include <fstream>
#include <map>
#include <sstream>

#include "view_fixture.h"

namespace zviewtest {
namespace {

// Checks the control through its dispatch interface, first its description and then its behaviour.
// table() reads the specified rows, and the first test compares them with the ids found by name
// and with the functions in the type information. The other tests put and get values on a live
// control, in run mode and in design mode. In their expectations put yields an error number as it
// is, while get yields it negated, so 20233 from a put is -20233 from a get.
struct Row {
  DISPID id;
  std::string name;
  std::string type;
  bool hidden;
};

// Splits each line at its bars and trims the cells, so "| 7 | Name | 16-bit | no |" gives four.
// Lines with fewer than four are passed over. In the others the first cell must start with a
// number, because std::stoi throws otherwise.
std::vector<Row> table() {
  std::vector<Row> rows;
  std::ifstream in(ZV_DISPATCH_TABLE);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::stringstream s(line);
    std::string cell;
    // Drops what stands before the first bar; a line without bars thus yields no cells.
    std::getline(s, cell, '|');
    while (std::getline(s, cell, '|')) {
      const size_t a = cell.find_first_not_of(' '), b = cell.find_last_not_of(' ');
      cells.push_back(a == std::string::npos ? "" : cell.substr(a, b - a + 1));
    }
    if (cells.size() < 4) continue;
    rows.push_back({std::stoi(cells[0]), cells[1], cells[2], cells[3] == "yes"});
  }
  return rows;
}

// The rfind call tests for a leading "enum", so text may follow that word. An unknown type gives
// VT_EMPTY, which makes a misspelled cell fail the comparison instead of passing unnoticed.
VARTYPE vartype_of(const std::string& type) {
  if (type == "16-bit" || type.rfind("enum", 0) == 0) return VT_I2;
  if (type == "32-bit") return VT_I4;
  if (type == "colour") return VT_UI4;
  if (type == "boolean") return VT_BOOL;
  if (type == "string") return VT_BSTR;
  if (type == "float") return VT_R4;
  if (type == "font") return VT_DISPATCH;
  if (type == "method returning variant") return VT_VARIANT;
  return VT_EMPTY;
}

class Dispatch : public ViewForm {};

TEST_F(Dispatch, NamesIdsTypesAndFlagsFollowTheTable) {
  const std::vector<Row> rows = table();
  // A table file that is missing or misread gives too few rows, and the loop below would then pass
  // without checking much.
  ASSERT_EQ(rows.size(), 98u);
  create();
  Held c = control();
  ITypeInfo* info = nullptr;
  ASSERT_EQ(c.d->GetTypeInfo(0, 0, &info), S_OK);
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
  // The key includes the invoke kind because a property's get and put share one id. The
  // descriptions stay in use through the row loop, so they are released only after it.
  std::map<std::pair<DISPID, INVOKEKIND>, FUNCDESC*> functions;
  std::map<DISPID, std::string> names;
  for (UINT i = 0; i < attr->cFuncs; ++i) {
    FUNCDESC* f = nullptr;
    ASSERT_EQ(info->GetFuncDesc(i, &f), S_OK);
    functions[{f->memid, f->invkind}] = f;
    BSTR name = nullptr;
    info->GetDocumentation(f->memid, &name, nullptr, nullptr, nullptr);
    names[f->memid] = zwin::com::ansi_from_bstr(name);
    SysFreeString(name);
  }
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::u16string wide = zwin::ansi_to_wide(r.name);
    EXPECT_EQ(zctltest::id_of(c, wide.c_str()), r.id);
    // This also takes in "method returning variant". Only a plain "method" skips the type check
    // below, having no return type in the table to compare.
    const bool method = r.type.rfind("method", 0) == 0;
    auto found = functions.find({r.id, method ? INVOKE_FUNC : INVOKE_PROPERTYGET});
    ASSERT_NE(found, functions.end());
    if (r.type != "method") {
      EXPECT_EQ(found->second->elemdescFunc.vt, vartype_of(r.type));
    }
    EXPECT_EQ((found->second->wFuncFlags & FUNCFLAG_FHIDDEN) != 0, r.hidden);
    // Except for hWnd, a property must have a put function in the type information even if it
    // refuses values at run time, as ScrollWidth does in the next test with 383.
    if (!method && r.name != "hWnd") {
      EXPECT_NE(functions.find({r.id, INVOKE_PROPERTYPUT}), functions.end());
    }
  }
  // The type library spells id 5 its own way; the map's name is found
  // without regard to case.
  EXPECT_EQ(names[5], "FontStrikeThru");
  EXPECT_EQ(zctltest::id_of(c, u"fontstrikethru"), 5);
  for (auto& [key, f] : functions) info->ReleaseFuncDesc(f);
  info->ReleaseTypeAttr(attr);
  info->Release();
}

// One row per property rule: the value put, the error expected (0 for
// none) and, when accepted, the value read back.
struct PutCase {
  const char16_t* name;
  LONG value;
  LONG error;
};

TEST_F(Dispatch, PutRulesOfThePlainProperties) {
  create();
  // The cases run in order on one control, so an accepted value is still set when the next case
  // starts. No file has been shown, so the results for XOffset, Page and ZoneActive are those of
  // an empty view. Pairs such as ScaleN 255 and 256 test both sides of a limit.
  const PutCase cases[] = {
      {u"ScaleN", 0, 380},       {u"ScaleN", 256, 380},   {u"ScaleN", 255, 0},     {u"ScaleM", 0, 380},
      {u"ScaleM", 255, 0},       {u"Rotation", 4, 380},   {u"Rotation", 3, 0},     {u"ActiveDialog", 2, 380},
      {u"BandingMode", 7, 380},  {u"BandingMode", 6, 0},  {u"BandingRight", -1, 380}, {u"ClipFormat", 1, 380},
      {u"PrivateAction", 2, 380}, {u"PrivateAction", 0, 0}, {u"Action", 11, 380},   {u"XOffset", 1, 380},
      {u"YOffset", -1, 380},     {u"Page", 2, 20107},      {u"ZoneActive", 1, 20104}, {u"ScrollWidth", 0, 383},
      {u"Displayed", 0, 383},    {u"DisplayWndHandle", 0, 20233}, {u"ZoneLeft", 1, 20104},
  };
  for (const PutCase& k : cases) {
    SCOPED_TRACE(zwin::wide_to_ansi(k.name) + " = " + std::to_string(k.value));
    EXPECT_EQ(put(k.name, long_value(k.value)), k.error);
    // Only an accepted value is read back; a refused one is checked by its error alone.
    if (k.error == 0 && std::u16string(k.name) != u"PrivateAction") {
      EXPECT_EQ(get(k.name), k.value);
    }
  }
  // Reads with a rule of their own.
  EXPECT_EQ(get(u"PrivateScanHID"), -394);
  EXPECT_EQ(get(u"Action"), 0);
  EXPECT_EQ(get(u"ZoneAction"), 0);
  EXPECT_EQ(get(u"DisplayWndHandle"), -20233);
  EXPECT_EQ(text(u"Engine"), "IPL");
  EXPECT_EQ(get(u"PrintCap"), -1);
  // Attributes of the page need one.
  for (const char16_t* name : {u"ActualWidth", u"DisplayHeight", u"IOCompression", u"BitSex", u"Description"}) {
    EXPECT_EQ(get(name), -20004) << zwin::wide_to_ansi(name);
  }
  // Err can be written directly, and the text of Error follows the number without any operation
  // having failed.
  EXPECT_EQ(put(u"Err", long_value(52)), 0);
  EXPECT_EQ(text(u"Error"), "Bad Filename Or Number");
}

TEST_F(Dispatch, DesignModeHidesRunTimeValuesAndGivesEmptyZones) {
  // No stored properties are passed, so the values below are the control's own defaults, and false
  // selects design mode.
  create(nullptr, false);
  EXPECT_EQ(get(u"FontName"), -394);
  EXPECT_EQ(get(u"ScrollLength"), -394);
  EXPECT_EQ(get(u"PrivateEngine"), -394);
  EXPECT_EQ(get(u"ZoneBorderWidth"), 0);
  EXPECT_EQ(text(u"ZoneTag"), "");
  // The reset gives gray scaling on, the stored default off.
  EXPECT_EQ(get(u"Gray"), -1);
  EXPECT_EQ(text(u"IniFileName"), "zview.ini");
  EXPECT_EQ(get(u"BackColor"), 0xFFFFFF);
}

}  // namespace
}  // namespace zviewtest
