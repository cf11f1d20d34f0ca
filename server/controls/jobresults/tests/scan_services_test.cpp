// What the server's user controls rely on of the scan control, checked on
// the real one: its members' dispatch ids, the errors they raise, the
// page-end window, the resolution codes and the page as a DIB that the
// receiver frees.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "scan_form.h"

namespace zjobtest {
namespace {

using zctltest::Answer;
using zctltest::long_value;
using zctltest::short_value;

// No test here binds the collection to the scan control, so Jobs1 takes no page and the DIB is
// left to the test.
class ScanServices : public ScanForm {};

// A client that stores an id instead of looking up the name would reach a different member if the
// numbers moved, even though every name still resolved.
TEST_F(ScanServices, DispatchIds) {
  struct Row {
    const char16_t* name;
    DISPID id;
  } rows[] = {
      {u"Unit", 2},
      {u"Action", 3},
      {u"ScanSideMode", 40},
      {u"ScanSizeLength", 41},
      {u"ScanSizeWidth", 42},
      {u"ScanSizePixels", 43},
      {u"ScanWithoutSetSettings", 45},
      {u"IOCompression", 53},
      {u"IOStgFlt", 55},
      {u"DevicePickingRect", 69},
      {u"DevicePickingPixels", 70},
      {u"DevicePickingTop", 71},
      {u"DevicePickingLeft", 72},
      {u"DevicePickingWidth", 73},
      {u"DevicePickingHeight", 74},
      {u"IniFileName", 79},
      {u"IniSectionName", 80},
      {u"DisplayCtl1", 82},
      {u"DisplayCtl2", 83},
      {u"ImageProcCtl", 84},
      {u"FormProcCtl", 85},
      {u"PEFileName", 96},
      {u"PEFront", 97},
      {u"PEImageWidth", 99},
      {u"PEImageHeight", 100},
      {u"DeviceAlias", 112},
      {u"PEHorizontalDpi", 164},
      {u"PEVerticalDpi", 165},
      {u"PEHImage", 185},
      {u"HImageFormat", 187},
  };
  IDispatch* scan = form_->control("Scan1");
  for (const Row& r : rows) EXPECT_EQ(zctltest::id_of(scan, r.name), r.id) << std::u16string(r.name).size();
  scan->Release();
}

// The refusals: one row each.
TEST_F(ScanServices, Refusals) {
  HMODULE imgp = LoadLibraryA(ZV_ZIMGP);
  ASSERT_NE(imgp, 0u);
  ASSERT_EQ(zctltest::call_export(imgp, "DllRegisterServer"), S_OK);
  ASSERT_EQ(form_->create("Imgp1", "ZIMGP.ZImgpCtrl.1", RECT{100, 360, 128, 388}), S_OK);
  ASSERT_EQ(form_->create("Imgp2", "ZIMGP.ZImgpCtrl.1", RECT{140, 360, 168, 388}), S_OK);
  // The control is handed over as a number, the value of its Dispatch property. This first binding
  // is what the first two rows are measured against.
  ASSERT_EQ(put("Scan1", u"ImageProcCtl", long_value(number("Imgp1", u"Dispatch"))), 0);
  // The values are worked out while the array is built, so both image-processing controls must
  // exist by now. Row order matters little, since a refused put leaves the earlier value in place,
  // as the checks after the loop show.
  struct Row {
    const char* what;
    const char16_t* name;
    VARIANT value;
    LONG error;
  } rows[] = {
      {"another image-processing control while one is bound", u"ImageProcCtl",
       long_value(number("Imgp2", u"Dispatch")), 20118},
      {"the same one again", u"ImageProcCtl", long_value(number("Imgp1", u"Dispatch")), 0},
      {"a side that is neither front nor back", u"ScanSideMode", short_value(2), 380},
      {"an image format beyond the DIB", u"HImageFormat", short_value(3), 380},
      {"a picking width held beyond 60000", u"DevicePickingWidth", zctltest::long_value(700), 380},
      {"an action beyond 13", u"Action", short_value(14), 20022},
  };
  for (Row& r : rows) EXPECT_EQ(put("Scan1", r.name, r.value), r.error) << r.what;
  EXPECT_EQ(number("Scan1", u"ScanSideMode"), 0);
  EXPECT_EQ(number("Scan1", u"ImageProcCtl"), number("Imgp1", u"Dispatch"));
  // Error 70, which number returns as -70, is expected from each of these because no page end is
  // running.
  for (const char16_t* name : {u"PEFileName", u"PEFront", u"PEImageWidth", u"PEImageHeight", u"PEHorizontalDpi",
                               u"PEVerticalDpi", u"PEHImage"})
    EXPECT_EQ(number("Scan1", name), -70) << "outside PageEnd";
  // These controls run code from imgp, which TearDown knows nothing of, so they have to go before
  // the library is freed here.
  form_->remove("Imgp1");
  form_->remove("Imgp2");
  FreeLibrary(imgp);
}

// During a page end: the events' ids, the resolution codes of the scan's
// resolution, and the page as a packed DIB in global memory that the
// receiver frees.
TEST_F(ScanServices, PageEndWindow) {
  std::set<DISPID> events;
  // This replaces the dispatcher that SetUp installed, so the handler is stored under "PageEnd"
  // without the control's name. It also records the id of each Scan1 event, whether or not a
  // handler exists.
  form_->on_event([&](const zv::container::Event& e) {
    if (e.control == "Scan1") events.insert(e.id);
    if (e.control == "Scan1" && e.name == "PageEnd") handlers_["PageEnd"]();
  });
  LONG horz = 0, vert = 0, width = 0;
  uint32_t header_size = 0, dib_width = 0;
  SIZE_T bytes = 0;
  // Starts at 1 because GlobalFree returns 0 on success; if the page end never came, the last
  // check on it would fail.
  HGLOBAL left = 1;
  handlers_["PageEnd"] = [&] {
    horz = number("Scan1", u"PEHorizontalDpi");
    vert = number("Scan1", u"PEVerticalDpi");
    width = number("Scan1", u"PEImageWidth");
    const HGLOBAL dib = static_cast<HGLOBAL>(number("Scan1", u"PEHImage"));
    bytes = GlobalSize(dib);
    // The first two 32-bit fields of a DIB header are its own size and the width in pixels. If the
    // lock fails, both stay 0 and the checks below fail.
    if (const auto* p = static_cast<const uint8_t*>(GlobalLock(dib))) {
      std::memcpy(&header_size, p, 4);
      std::memcpy(&dib_width, p + 4, 4);
      GlobalUnlock(dib);
    }
    left = GlobalFree(dib);
  };
  // ScanDpi takes a code, so 8 stands for 200 dpi, and the page end is expected to report 8 for
  // both directions, not 200.
  ASSERT_EQ(put("Scan1", u"ScanDpi", long_value(8)), 0) << "200 dpi";
  // With no collection bound to ask for DIBs at batch start, the test has to set the format
  // itself.
  ASSERT_EQ(put("Scan1", u"HImageFormat", short_value(2)), 0);
  scan();
  EXPECT_EQ(horz, 8);
  EXPECT_EQ(vert, 8);
  EXPECT_GT(bytes, 40u);
  EXPECT_EQ(header_size, 40u);
  EXPECT_EQ(static_cast<LONG>(dib_width), width);
  EXPECT_EQ(left, 0u) << "the receiver's GlobalFree works";
  // These ids must all have come up during the batch; further events do no harm.
  for (DISPID id : {1, 2, 4, 6}) EXPECT_TRUE(events.count(id)) << id;
}

}  // namespace
}  // namespace zjobtest
