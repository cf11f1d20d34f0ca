// The form control beside a real scan control on the simulated board: the
// binding through FormProcCtl or by announcement, and the results of each
// page read inside the scan control's PageEnd.

#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include <png.h>

#include "form_fixture.h"
#include "win/kernel/host.h"
#include "win/kernel/testing.h"

namespace zformtest {
namespace {

// A small bitonal page (P4): a frame and a bar.
std::string page_file() {
  std::string text = "P4\n64 32\n";
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool edge = y == 0 || y == 31 || x == 0 || x == 7 || (y > 10 && y < 20);
      text.push_back(static_cast<char>(edge ? 0xFF : 0x00));
    }
  }
  return text;
}

void forget_the_board() {
  zwin::kernel::unload_service("acb");
  zwin::kernel::testing::forget_bus_configuration();
}

class BesideAScanControl : public FormControl {
 protected:
  void SetUp() override {
    FormControl::SetUp();
    forget_the_board();
    scan_library_ = LoadLibraryA(ZV_ZSCAN);
    ASSERT_NE(scan_library_, 0u);
    ASSERT_EQ(call_export(scan_library_, "DllRegisterServer"), S_OK);
    std::filesystem::remove_all(ztest::native("C:\\PAGES"));
    for (int i = 1; i <= 2; ++i) ztest::write_file("C:\\PAGES\\p" + std::to_string(100 + i) + ".pbm", page_file());
    zdtest::SessionOptions options;
    options.open = false;
    options.reserve = false;
    options.chain = {"ZTFORMS.ZPM"};
    options.slot["ScannerPages"] = ztest::native("C:\\PAGES");
    session_ = std::make_unique<zdtest::SimulatedSession>(options);
    ASSERT_EQ(session_->open(), 0) << session_->failed_step();
    ztest::write_file("C:\\WINDOWS\\Zivra200.ini",
                      ztest::read_file("C:\\WINDOWS\\Zivra200.ini") +
                          "\r\n[ErrorLog]\r\nFilename=C:\\ZIVRA\\zivra.log\r\nRethrowError=LogOnly\r\n");
    form_->on_event([this](const zv::container::Event& e) {
      if (auto found = handlers_.find(e.control + "." + e.name); found != handlers_.end()) found->second();
    });
  }
  void TearDown() override {
    form_->on_event(nullptr);
    handlers_.clear();
    form_->remove_all();
    session_.reset();
    forget_the_board();
    FreeLibrary(scan_library_);
    FormControl::TearDown();
  }
  LONG on(const std::string& name, const char16_t* property, VARIANT value) {
    IDispatch* d = form_->control(name);
    Answer a;
    invoke(a, d, property, DISPATCH_PROPERTYPUT, {value});
    d->Release();
    return a.number();
  }
  LONG number(const std::string& name, const char16_t* property) {
    IDispatch* d = form_->control(name);
    Answer a;
    invoke(a, d, property, DISPATCH_PROPERTYGET);
    d->Release();
    return a.hr == DISP_E_EXCEPTION ? -a.number() : a.result.vt == VT_I2 ? a.result.iVal : a.result.lVal;
  }
  // The scan control's form recognition module, through the session the
  // form control was lent.
  HANDLE scan_module() {
    const auto session = static_cast<HANDLE>(get(u"PrivateEngine"));
    HANDLE module = 0;
    EXPECT_EQ(ZRQ_Get(session, kFormRecModule, 0, sizeof module, &module), 0);
    return module;
  }

  HMODULE scan_library_ = 0;
  std::map<std::string, std::function<void()>> handlers_;
};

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
  create(true);
  ASSERT_EQ(form_->create("Scan1", "ZSCAN.ZscanCtrl.1", RECT{60, 10, 88, 38}), S_OK);
  ASSERT_EQ(on("Scan1", u"DeviceAlias", text_value("Desk")), 0);
  ASSERT_EQ(on("Scan1", u"Action", short_value(1)), 0);
  ASSERT_EQ(on("Scan1", u"FormProcCtl", long_value(get(u"Dispatch"))), 0);
  ASSERT_EQ(on("Scan1", u"DeviceMethod", short_value(1)), 0) << "batch";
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
