// The form control beside a real scan control whose session chains the form
// recognition module formmod.zpm: templates made through the control are
// the module's forms, and the results the control gives inside PageEnd are
// what the module found for that page.

#include <cstring>
#include <sstream>

#include "scan_fixture.h"

namespace zformtest {
namespace {

// formmod.zpm's own ids of its results.
constexpr DWORD kModuleFileName = 8;
constexpr DWORD kModuleResults = 19;
constexpr DWORD kModuleResultIndex = 20;
constexpr DWORD kModuleConfidence = 21;
constexpr DWORD kModuleHorz = 22;
constexpr DWORD kModuleVert = 23;
constexpr DWORD kModuleHorzErr = 24;
constexpr DWORD kModuleVertErr = 25;
constexpr DWORD kModuleNameSize = 128;

std::string drawn(const std::string& name) { return ztest::read_file(std::string(ZV_FORM_PAGES) + "/" + name + ".tif"); }

class BesideTheFormModule : public BesideAScanControl {
 protected:
  void SetUp() override {
    chain_ = {"formmod.zpm"};
    BesideAScanControl::SetUp();
    for (const char* form : {"invoice", "order", "survey"}) {
      ztest::write_file(std::string("C:\\FORMS\\") + form + ".tif", drawn(form));
    }
  }
  // Three sheets: each a filled-in copy of one of the forms, one moved.
  void fill_feeder() override {
    ztest::write_file("C:\\PAGES\\p101.tif", drawn("order-filled"));
    ztest::write_file("C:\\PAGES\\p102.tif", drawn("invoice-moved"));
    ztest::write_file("C:\\PAGES\\p103.tif", drawn("survey-filled"));
  }

  DWORD module_number(HANDLE module, DWORD id, LONG index) {
    DWORD value = 0;
    EXPECT_EQ(ZPM_CallProcessProc(module, ZPM_MSG_GET, id, index, reinterpret_cast<DWORD_PTR>(&value), sizeof value),
              0)
        << id << "[" << index << "]";
    return value;
  }
  std::string module_name(HANDLE module, LONG index) {
    char name[kModuleNameSize] = {};
    ZPM_CallProcessProc(module, ZPM_MSG_GET, kModuleFileName, index, reinterpret_cast<DWORD_PTR>(name), sizeof name);
    return std::string(name, strnlen(name, sizeof name));
  }
  float offset(const char16_t* property, SHORT candidate) {
    Held c = control();
    Answer a;
    invoke(a, c, property, DISPATCH_PROPERTYGET, {short_value(candidate)});
    EXPECT_EQ(a.hr, S_OK) << a.number();
    return a.result.fltVal;
  }

  // Candidate i as the control gives it and as the module left it: the
  // template's file, confidence and the four offsets.
  std::string candidate_by_control(SHORT i) {
    std::ostringstream out;
    LONG error = 0;
    out << text(u"PETemplateMatch", {short_value(i)}) << " " << real(u"PEConfidence", i, &error);
    for (const char16_t* p : {u"PEHorzDocOffset", u"PEVertDocOffset", u"PEHorzDocOffsetError", u"PEVertDocOffsetError"})
      out << " " << offset(p, i);
    return out.str();
  }
  std::string candidate_by_module(HANDLE module, DWORD i) {
    const LONG t = static_cast<LONG>(module_number(module, kModuleResultIndex, static_cast<LONG>(i - 1)));
    std::ostringstream out;
    out << module_name(module, t) << " "
        << static_cast<float>(static_cast<double>(module_number(module, kModuleConfidence, t)) * 0.1);
    for (DWORD id : {kModuleHorz, kModuleVert, kModuleHorzErr, kModuleVertErr})
      out << " " << static_cast<float>(static_cast<LONG>(module_number(module, id, t)));
    return out.str();
  }
};

TEST_F(BesideTheFormModule, ResultsInPageEndAreTheModules) {
  bound_beside_scan1();
  // The forms are drawn at 100 dpi: the sheets are scanned at 100 dpi.
  ASSERT_EQ(on("Scan1", u"ScanDpi", long_value(2)), 0);
  for (const char* form : {"invoice", "order", "survey"}) {
    ASSERT_EQ(action(1), 0);
    ASSERT_EQ(put(u"TemplateFileName", text_value((std::string("C:\\FORMS\\") + form + ".tif").c_str())), 0);
    ASSERT_EQ(put(u"TemplateSectionName", text_value(form)), 0);
  }
  const HANDLE module = scan_module();
  ASSERT_NE(module, 0u);
  EXPECT_EQ(module_name(module, 1), "C:\\FORMS\\order.tif") << "the control's template 2 is the module's form 2";
  ASSERT_EQ(put(u"Recognize", bool_value(true)), 0);
  ASSERT_EQ(put(u"RecognizeHorzRegistration", bool_value(true)), 0);
  ASSERT_EQ(put(u"TopCandidates", short_value(3)), 0);
  ASSERT_EQ(action(4), 0) << "learn";

  struct Seen {
    DWORD results = 0;
    std::vector<std::string> control, module;
  };
  std::vector<Seen> pages;
  handlers_["Scan1.PageEnd"] = [&] {
    Seen seen;
    seen.results = module_number(module, kModuleResults, 0);
    for (SHORT i = 1; i <= static_cast<SHORT>(std::min<DWORD>(seen.results, 3)); ++i) {
      seen.control.push_back(candidate_by_control(i));
      seen.module.push_back(candidate_by_module(module, static_cast<DWORD>(i)));
    }
    pages.push_back(seen);
  };
  ASSERT_EQ(on("Scan1", u"Action", short_value(4)), 0);

  ASSERT_EQ(pages.size(), 3u);
  const char* own[] = {"C:\\FORMS\\order.tif", "C:\\FORMS\\invoice.tif", "C:\\FORMS\\survey.tif"};
  for (size_t p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    ASSERT_GE(pages[p].results, 1u);
    EXPECT_EQ(pages[p].control, pages[p].module);
    EXPECT_EQ(pages[p].control[0].substr(0, std::strlen(own[p])), own[p]) << "each page is its own form first";
  }
}

}  // namespace
}  // namespace zformtest
