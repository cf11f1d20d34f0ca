// Pages handed over by the collection bound to a real scan control: what a
// page end records, what another process reads from "ZIVRAXXX", removal,
// the refusals and the face.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "processes.h"
#include "scan_form.h"
#include "test_files.h"
#include "win/ocx.h"
#include "win/ui/automation.h"

namespace zjobtest {
namespace {

using zctltest::Answer;
using zctltest::long_value;
using zctltest::short_value;

const std::string kName("ZIVRAXXX\0", 9);

struct Header {
  uint16_t size, zero;
  uint32_t dib_size;
  uint16_t width, height;
  uint32_t horz, vert;
};

// What a reader process finds under "ZIVRAXXX": the header and the DIB.
std::string read_by_another_process() {
  const std::string out = ztest::native("C:\\WINDOWS\\page.bin");
  std::string printed;
  if (ztest::run_program({ztest::mapping_peer(), "dib", "ZIVRAXXX", out}, &printed) != 0) return "";
  return ztest::read_file(out);
}

bool mapping_exists() {
  HANDLE h = OpenFileMappingA(FILE_MAP_READ, FALSE, "ZIVRAXXX");
  if (h != 0) CloseHandle(h);
  return h != 0;
}

class Handoff : public ScanForm {
 protected:
  void bind() {
    IDispatch* scan = form_->control("Scan1");
    ASSERT_EQ(put_object("Jobs1", u"ZscanCtl", scan), 0);
    scan->Release();
  }
  std::string text_of(LONG index, const char16_t* property) {
    Answer a;
    record(a, index, property);
    return a.str();
  }
  LONG number_of(LONG index, const char16_t* property) {
    Answer a;
    record(a, index, property);
    return a.result.vt == VT_I2 ? a.result.iVal : a.result.vt == VT_BOOL ? (a.result.boolVal != 0) : a.result.lVal;
  }
  // The face's captions: the labels' texts on the control's window.
  bool face_shows(const std::string& text) {
    IDispatch* d = form_->control("Jobs1");
    IUnknown* unknown = nullptr;
    d->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown));
    COleControl* control = COleControl::FromUnknown(unknown);
    unknown->Release();
    d->Release();
    return control != nullptr && control->GetHwnd() != 0 &&
           zwin::automation::find_by_text(control->GetHwnd(), text) != 0;
  }
};

// One page with preview off: one record, the DIB freed, the page in the
// mapping for another process, and Remove 1 ends the mapping.
TEST_F(Handoff, APageGoesToAnotherProcess) {
  bind();
  ASSERT_EQ(put("Scan1", u"ScanDpi", long_value(4)), 0) << "150 dpi";
  ASSERT_EQ(put("Scan1", u"HImageFormat", short_value(0)), 0);
  std::string seen, content;
  LONG width = 0, height = 0;
  handlers_["Scan1.PageEnd"] = [&] {
    width = number("Scan1", u"PEImageWidth");
    height = number("Scan1", u"PEImageHeight");
  };
  // The scan control's sinks run in the order they were advised: the form's
  // first, so the record is read here before the collection refreshes.
  handlers_["Scan1.PageDone"] = [&] {
    seen = std::to_string(number("Jobs1", u"Count"));
    EXPECT_EQ(text_of(1, u"FileName"), kName);
    EXPECT_EQ(text_of(1, u"Key"), "1");
    EXPECT_EQ(number_of(1, u"ImageIndex"), 1);
    EXPECT_EQ(number_of(1, u"hDIB"), 0);
    EXPECT_EQ(number_of(1, u"ImageHorzDpi"), 150);
    EXPECT_EQ(number_of(1, u"ImageVertDpi"), 150);
    EXPECT_EQ(number_of(1, u"ImageWidth"), width);
    EXPECT_EQ(number_of(1, u"ImageFront"), 1);
    EXPECT_NE(number_of(1, u"DibMapHandle"), 0);
    EXPECT_EQ(text_of(1, u"FileFormat"), "TIFF");
    EXPECT_EQ(GlobalSize(last_dib(results_library_)), 0u) << "the DIB is freed: its handle no longer resolves";
    const LONG size = number_of(1, u"DibMapDIBSize");
    content = read_by_another_process();
    Answer removed;
    call(removed, "Jobs1", u"Remove", DISPATCH_METHOD, {long_value(1)});
    EXPECT_EQ(removed.result.vt, VT_EMPTY);
    ASSERT_GE(content.size(), 20u);
    Header h;
    std::memcpy(&h, content.data(), sizeof h);
    EXPECT_EQ(h.size, 20);
    EXPECT_EQ(h.dib_size, static_cast<uint32_t>(size));
    EXPECT_EQ(content.size(), 20u + size);
    EXPECT_EQ(h.width, width);
    EXPECT_EQ(h.height, height);
    EXPECT_EQ(h.horz, 4u) << "the resolution codes as the scan control gave them";
    EXPECT_EQ(h.vert, 4u);
    uint32_t header_size = 0;
    std::memcpy(&header_size, content.data() + 20, 4);
    EXPECT_EQ(header_size, 40u) << "a packed DIB follows";
  };
  scan();
  EXPECT_EQ(seen, "1");
  EXPECT_EQ(number("Jobs1", u"Count"), 0);
  EXPECT_FALSE(mapping_exists()) << "Remove closed the only handle";
  EXPECT_EQ(number("Scan1", u"HImageFormat"), 2) << "set at batch start";
  EXPECT_TRUE(face_shows("Page Number:  1"));
  EXPECT_TRUE(face_shows("-"));
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// A page that ends while the previous one still holds the mapping is
// refused before anything is written; the scan stops.
TEST_F(Handoff, ASecondPageBeforeRemoveIsRefused) {
  sheets_ = 2;
  TearDown();
  SetUp();
  bind();
  scan();
  EXPECT_EQ(number("Jobs1", u"Count"), 1);
  ASSERT_FALSE(boxes_.empty());
  for (const std::string& box : boxes_) EXPECT_EQ(box.rfind("Aborting Scan: ", 0), 0u) << box;
  EXPECT_EQ(GlobalSize(last_dib(results_library_)), 0u) << "the refused page's DIB is freed too";
  EXPECT_EQ(text_of(1, u"Key"), "1");
  const std::string content = read_by_another_process();
  ASSERT_GE(content.size(), 20u);
  uint32_t dib_size = 0;
  std::memcpy(&dib_size, content.data() + 4, 4);
  EXPECT_EQ(dib_size, static_cast<uint32_t>(number_of(1, u"DibMapDIBSize"))) << "the first page stays";
  EXPECT_EQ(page_counter(results_library_), 1);

  // A new instance resets the library's counter; the next refresh shows it.
  ASSERT_EQ(form_->create("Jobs2", "ZJobResultColComponent.ZJobResultCol", RECT{0, 360, 40, 390}), S_OK);
  Answer removed;
  call(removed, "Jobs1", u"Remove", DISPATCH_METHOD, {long_value(1)});
  EXPECT_TRUE(face_shows("Page Number:  0"));
  EXPECT_TRUE(face_shows("-"));
  EXPECT_FALSE(mapping_exists());
}

// Remove on an empty collection: an empty result, no error, no repaint.
// RemoveAll does not repaint either, so the face keeps the last name.
TEST_F(Handoff, RemovingWhatIsNotThere) {
  bind();
  scan();
  ASSERT_EQ(number("Jobs1", u"Count"), 1);
  ASSERT_TRUE(face_shows(kName.substr(0, 8)));
  Answer all;
  call(all, "Jobs1", u"RemoveAll", DISPATCH_METHOD);
  EXPECT_FALSE(mapping_exists());
  for (VARIANT index : {long_value(1), zctltest::text_value("ZIVRAXXX")}) {
    Answer a;
    call(a, "Jobs1", u"Remove", DISPATCH_METHOD, {index});
    EXPECT_EQ(a.hr, S_OK);
    EXPECT_EQ(a.result.vt, VT_EMPTY);
  }
  EXPECT_TRUE(face_shows(kName.substr(0, 8))) << "not repainted";
  Answer item;
  call(item, "Jobs1", u"Item", DISPATCH_METHOD, {long_value(1)});
  EXPECT_EQ(item.number(), 9) << "Item passes the collection's error";
}

// A record whose hand-off failed has handle 0: its removal closes nothing.
TEST_F(Handoff, RemovingARecordWithoutAMapping) {
  bind();
  scan();
  Answer item;
  call(item, "Jobs1", u"Item", DISPATCH_METHOD, {long_value(1)});
  ASSERT_EQ(item.result.vt, VT_DISPATCH);
  Answer handle;
  zctltest::invoke(handle, item.result.pdispVal, u"DibMapHandle", DISPATCH_PROPERTYGET);
  const HANDLE mapping = static_cast<HANDLE>(handle.result.lVal);
  Answer cleared;
  zctltest::invoke(cleared, item.result.pdispVal, u"DibMapHandle", DISPATCH_PROPERTYPUT, {long_value(0)});
  Answer removed;
  call(removed, "Jobs1", u"Remove", DISPATCH_METHOD, {long_value(1)});
  EXPECT_EQ(number("Jobs1", u"Count"), 0);
  EXPECT_TRUE(mapping_exists()) << "no CloseHandle for a handle of 0";
  EXPECT_TRUE(CloseHandle(mapping));
}

// Preview mode: batch start keeps the records and still asks for DIBs;
// page ends are ignored.
TEST_F(Handoff, PreviewKeepsTheRecords) {
  sheets_ = 2;
  TearDown();
  SetUp();
  bind();
  ASSERT_EQ(put("Scan1", u"DeviceAlias", zctltest::text_value("Desk")), 0);
  ASSERT_EQ(put("Scan1", u"Action", short_value(1)), 0);
  ASSERT_EQ(put("Scan1", u"DeviceMethod", short_value(0)), 0) << "one page a start";
  ASSERT_EQ(put("Scan1", u"Action", short_value(4)), 0);
  ASSERT_EQ(number("Jobs1", u"Count"), 1);
  ASSERT_EQ(put("Jobs1", u"PreviewMode", bool_value(true)), 0);
  ASSERT_EQ(put("Scan1", u"HImageFormat", short_value(0)), 0);
  ASSERT_EQ(put("Scan1", u"Action", short_value(4)), 0);
  EXPECT_EQ(number("Jobs1", u"Count"), 1) << "kept, and the page end ignored";
  EXPECT_TRUE(boxes_.empty()) << "no refusal in preview";
  EXPECT_EQ(number("Scan1", u"HImageFormat"), 2);
  EXPECT_EQ(page_counter(results_library_), 1);
}

// The counter is 32 bits: page 32768 is handed over like any other.
TEST_F(Handoff, Page32768) {
  bind();
  page_counter(results_library_) = 32767;
  scan();
  ASSERT_EQ(number("Jobs1", u"Count"), 1);
  EXPECT_EQ(text_of(1, u"Key"), "32768");
  EXPECT_NE(number_of(1, u"DibMapHandle"), 0);
}

// Count cannot be put; the bound controls' reads and type checks.
TEST_F(Handoff, PropertyRules) {
  EXPECT_EQ(put("Jobs1", u"Count", long_value(3)), 393);
  form_->set_user_mode(FALSE);
  EXPECT_EQ(put("Jobs1", u"Count", long_value(3)), 382);
  form_->set_user_mode(TRUE);
  EXPECT_EQ(number("Jobs1", u"Count"), 0);

  struct Unbound {
    const char16_t* name;
    const char* text;
  } unbound[] = {{u"ZscanCtl", "ZSCAN control not connected in ZJobResults control"},
                 {u"ZformCtl", "ZFORM control not connected in ZJobResults control"},
                 {u"ZimgpCtl", "ZIMGP control not connected in ZJobResults control"}};
  for (const Unbound& u : unbound) {
    Answer a;
    call(a, "Jobs1", u.name, DISPATCH_PROPERTYGET);
    EXPECT_EQ(a.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(a.text, u.text);
  }
  IDispatch* other = form_->control("Jobs1");
  for (const char16_t* name : {u"ZscanCtl", u"ZformCtl", u"ZimgpCtl"})
    EXPECT_EQ(put_object("Jobs1", name, other), 13) << "not a control of that kind";
  other->Release();
  EXPECT_LT(number("Jobs1", u"ZscanCtl"), 0) << "nothing bound";
  bind();
  Answer bound;
  call(bound, "Jobs1", u"ZscanCtl", DISPATCH_PROPERTYGET);
  EXPECT_EQ(bound.result.vt, VT_DISPATCH);
  ASSERT_EQ(put_object("Jobs1", u"ZscanCtl", nullptr), 0);
  EXPECT_LT(number("Jobs1", u"ZscanCtl"), 0) << "an empty reference unbinds";

  Answer stub;
  ASSERT_EQ(put("Jobs1", u"FilePathStub", zctltest::text_value("C:\\SCANS\\job")), 0);
  call(stub, "Jobs1", u"FilePathStub", DISPATCH_PROPERTYGET);
  EXPECT_EQ(stub.str(), "C:\\SCANS\\job");
}

}  // namespace
}  // namespace zjobtest

namespace zjobtest {
namespace {

// Without DibMap the page's DIB is freed all the same, the operator is told
// why, the scan stops and no record is added. Run in a process of its own,
// whose module folder holds every library but DibMap.
TEST_F(Handoff, WithoutDibMapTheScanStops) {
  ztest::in_own_process([&] {
    const std::filesystem::path modules = ztest::native("C:\\MODULES");
    std::filesystem::create_directories(modules);
    const std::filesystem::path bin = std::filesystem::path(ZV_JOBRESULTS).parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(bin)) {
      if (entry.path().filename() != "DibMap.dll") std::filesystem::create_symlink(entry.path(), modules / entry.path().filename());
    }
    setenv("ZIVRA_MODULE_PATH", modules.c_str(), 1);
    bind();
    scan();
    unsetenv("ZIVRA_MODULE_PATH");
    EXPECT_EQ(number("Jobs1", u"Count"), 0);
    ASSERT_FALSE(boxes_.empty());
    EXPECT_EQ(boxes_[0].rfind("Aborting Scan: DibMap.dll could not be loaded", 0), 0u) << boxes_[0];
    EXPECT_EQ(GlobalSize(last_dib(results_library_)), 0u) << "the DIB is freed";
    EXPECT_FALSE(mapping_exists());
  });
}

}  // namespace
}  // namespace zjobtest
