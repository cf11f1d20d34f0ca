// The form control beside a real scan control on the simulated board: the
// binding through FormProcCtl or by announcement, and the results of each
// page read inside the scan control's PageEnd.

#include <filesystem>
#include <set>

#include <png.h>

#include "scan_fixture.h"

namespace zformtest {
namespace {

TEST_F(BesideAScanControl, BoundThroughItsSlotOrByAnnouncement) {
  std::string error;
  ASSERT_EQ(form_->load_text("ZVFORM 1\nbegin Scan1 ZSCAN.ZscanCtrl.1 10 10 28 28\n  FormProcCtl = \"Form2\"\nend\n"
                             "begin Form1 ZFORM.ZFormCtrl.1 60 10 28 28\nend\n"
                             "begin Form2 ZFORM.ZFormCtrl.1 110 10 28 28\nend\n",
                             &error),
            S_OK)
      << error;
  form_->set_user_mode(TRUE);
  ASSERT_EQ(on("Scan1", u"DeviceAlias", text_value("Desk")), 0);
  ASSERT_EQ(on("Scan1", u"Action", short_value(1)), 0);
  // Named in the slot, Form2 was bound on its announcement without a session.
  EXPECT_EQ(number("Form2", u"PrivateEngine"), 0);
  EXPECT_EQ(on("Form2", u"Action", short_value(1)), 20048);
  // Put into the emptied slot, Form1 receives the session.
  EXPECT_EQ(on("Scan1", u"FormProcCtl", long_value(get(u"Dispatch"))), 20118) << "the slot is Form2's";
  ASSERT_EQ(on("Scan1", u"FormProcCtl", long_value(0)), 0);
  ASSERT_EQ(on("Scan1", u"FormProcCtl", long_value(get(u"Dispatch"))), 0);
  EXPECT_NE(get(u"PrivateEngine"), 0);
  EXPECT_EQ(action(1), 0);
  EXPECT_EQ(get(u"TemplateCount"), 1);
}

// The results open only inside PageEnd and are the module's for that page.
TEST_F(BesideAScanControl, ResultsOfEachPageInsidePageEnd) {
  bound_beside_scan1();
  for (const char* file : {"first.tif", "second.tif"}) {
    ASSERT_EQ(action(1), 0);
    ASSERT_EQ(put(u"TemplateFileName", text_value(file)), 0);
  }
  ASSERT_EQ(put(u"Recognize", bool_value(true)), 0);
  // Page 1 matches the second template best, page 2 the first.
  std::vector<ZtfPageResult> script(2);
  script[0].candidates = 2;
  script[0].order[0] = 1;
  script[0].confidence[1] = 912;
  script[1].candidates = 2;
  script[1].order[0] = 0;
  script[1].confidence[0] = 455;
  ASSERT_EQ(ZPM_CallProcessProc(scan_module(), ZPM_MSG_SET, ZTF_SET_SCRIPT, 0,
                                reinterpret_cast<DWORD_PTR>(script.data()),
                                static_cast<DWORD>(script.size() * sizeof(ZtfPageResult))),
            0);
  std::vector<std::string> seen;
  handlers_["Scan1.PageStart"] = [&] {
    LONG error = 0;
    real(u"PEConfidence", 1, &error);
    seen.push_back("start " + std::to_string(error));
  };
  handlers_["Scan1.PageEnd"] = [&] {
    LONG error = 0;
    const float confidence = real(u"PEConfidence", 1, &error);
    seen.push_back("end " + text(u"PETemplateMatch", {short_value(1)}) + " " +
                   std::to_string(static_cast<int>(confidence * 10.0f + 0.5f)) + " " + std::to_string(error));
  };
  ASSERT_EQ(on("Scan1", u"Action", short_value(4)), 0);
  // Pages are started ahead: a PageStart more than there are pages.
  EXPECT_EQ(seen, (std::vector<std::string>{"start 70", "start 70", "end second.tif 912 0", "start 70",
                                            "end first.tif 455 0", "start 70"}));
  DWORD pages = 0;
  ZPM_CallProcessProc(scan_module(), ZPM_MSG_GET, ZTF_GET_PAGES, 0, reinterpret_cast<DWORD_PTR>(&pages), sizeof pages);
  EXPECT_EQ(pages, 2u);
  LONG error = 0;
  real(u"PEConfidence", 1, &error);
  EXPECT_EQ(error, 70) << "closed after the job";
}

}  // namespace
}  // namespace zformtest

namespace zformtest {
namespace {

// The colours of a PNG file's pixels inside a rectangle (RGB as 0xRRGGBB).
std::set<unsigned> colours_in(const std::string& path, const RECT& r) {
  std::set<unsigned> found;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return found;
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return found;
  for (LONG y = r.top; y < r.bottom && y < static_cast<LONG>(image.height); ++y) {
    for (LONG x = r.left; x < r.right && x < static_cast<LONG>(image.width); ++x) {
      const png_byte* p = &pixels[(static_cast<size_t>(y) * image.width + x) * 3];
      found.insert((unsigned{p[0]} << 16) | (unsigned{p[1]} << 8) | p[2]);
    }
  }
  return found;
}

// In design mode each control shows its picture: the form control's is a
// form with a red tick.
TEST_F(BesideAScanControl, TheDesignModeFormShowsEachPicture) {
  create(false);
  ASSERT_EQ(form_->create("Scan1", "ZSCAN.ZscanCtrl.1", RECT{60, 10, 88, 38}), S_OK);
  std::filesystem::create_directories(ZV_PICTURES);
  const std::string path = std::string(ZV_PICTURES) + "/form_design.png";
  ASSERT_TRUE(form_->save_png(path));
  const std::set<unsigned> form = colours_in(path, RECT{10, 10, 38, 38});
  EXPECT_TRUE(form.count(0xC82828)) << "the tick";
  EXPECT_TRUE(form.count(0xFFFFFF)) << "the sheet";
  const std::set<unsigned> scan = colours_in(path, RECT{60, 10, 88, 38});
  EXPECT_GT(scan.size(), 1u) << "the scan control's own picture";
  EXPECT_FALSE(scan.count(0xC82828));
}

}  // namespace
}  // namespace zformtest
