// The image-processing control beside a real scan control on the simulated
// board, whose session chains the test module of the deskew family: the
// binding through ImageProcCtl or by announcement, the page-start and
// page-end windows of a job with the results the module was scripted to
// report, and the design-mode picture.

#include <filesystem>
#include <functional>
#include <map>

#include <png.h>

#include "coffwrite/coff_writer.h"
#include "host_calls.h"
#include "session.h"
#include "test_files.h"
#include "test_modules.h"
#include "win/kernel/host.h"
#include "win/kernel/testing.h"
#include "win/ocx.h"
#include "windows.h"
#include "zv/container/form.h"

namespace {

using zctltest::Answer;
using zctltest::call_export;
using zctltest::invoke;
using zctltest::long_value;
using zctltest::short_value;
using zctltest::text_value;

constexpr DWORD kDeskew = 0x1008;

void forget_the_board() {
  zwin::kernel::unload_service("acb");
  zwin::kernel::testing::forget_bus_configuration();
}

// A small bitonal page (P4): a frame.
std::string page_file() {
  std::string text = "P4\n64 32\n";
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 8; ++x) text.push_back(static_cast<char>(y == 0 || y == 31 || x == 0 || x == 7 ? 0xFF : 0));
  }
  return text;
}

class ImgpBesideAScanControl : public testing::Test {
 protected:
  void SetUp() override {
    ztest::write_file("C:\\ZIVRA\\keep", "");
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    forget_the_board();
    for (const char* path : {ZV_ZIMGP, ZV_ZSCAN}) {
      libraries_.push_back(LoadLibraryA(path));
      ASSERT_NE(libraries_.back(), 0u) << path;
      ASSERT_EQ(call_export(libraries_.back(), "DllRegisterServer"), S_OK);
    }
    std::filesystem::remove_all(ztest::native("C:\\PAGES"));
    for (int i = 1; i <= 2; ++i) ztest::write_file("C:\\PAGES\\p" + std::to_string(100 + i) + ".pbm", page_file());
    zdtest::SessionOptions options;
    options.slot["ScannerPages"] = ztest::native("C:\\PAGES");
    options.open = false;
    options.reserve = false;
    options.chain = zctlmod::chain({kDeskew});
    session_ = std::make_unique<zdtest::SimulatedSession>(options);
    ASSERT_EQ(session_->open(), 0) << session_->failed_step();
    // The annotation fonts of the installation: a job puts the one the
    // image-processing control chose on the board.
    for (const char* font : {"HELV2P08.BFF", "HELV3P08.BFF"}) {
      const std::vector<uint8_t> bytes = coffwrite::font_file(4096, 7);
      ztest::write_file(std::string("C:\\ZIVRA\\DRIVERS\\") + font, std::string(bytes.begin(), bytes.end()));
    }
    ztest::write_file("C:\\WINDOWS\\Zivra200.ini",
                      ztest::read_file("C:\\WINDOWS\\Zivra200.ini") +
                          "\r\n[ErrorLog]\r\nFilename=C:\\ZIVRA\\zivra.log\r\nRethrowError=LogOnly\r\n");
    form_ = std::make_unique<zv::container::Form>(200, 120);
    form_->on_event([this](const zv::container::Event& e) {
      if (auto found = handlers_.find(e.control + "." + e.name); found != handlers_.end()) found->second();
    });
  }
  void TearDown() override {
    form_->on_event(nullptr);
    handlers_.clear();
    form_.reset();
    session_.reset();
    forget_the_board();
    for (HMODULE library : libraries_) FreeLibrary(library);
    CoFreeUnusedLibraries();
    CoUninitialize();
  }

  Answer& call(Answer& a, const std::string& name, const char16_t* property, WORD flags,
               std::vector<VARIANT> args = {}) {
    IDispatch* d = form_->control(name);
    invoke(a, d, property, flags, std::move(args));
    d->Release();
    return a;
  }
  LONG put(const std::string& name, const char16_t* property, VARIANT value) {
    Answer a;
    return call(a, name, property, DISPATCH_PROPERTYPUT, {value}).number();
  }
  // Puts a control itself into a property, as a host's script does (the
  // call gives the reference back).
  LONG put_control(const std::string& name, const char16_t* property, const std::string& control) {
    VARIANT v;
    v.vt = VT_DISPATCH;
    v.pdispVal = form_->control(control);
    return put(name, property, v);
  }
  // A read: its value as a number, or minus the error it raised.
  LONG get(const std::string& name, const char16_t* property, std::vector<VARIANT> args = {}) {
    Answer a;
    call(a, name, property, DISPATCH_PROPERTYGET, std::move(args));
    if (a.hr == DISP_E_EXCEPTION) return -a.number();
    switch (a.result.vt) {
      case VT_I2: return a.result.iVal;
      case VT_BOOL: return a.result.boolVal != 0 ? 1 : 0;
      case VT_R4: return static_cast<LONG>(a.result.fltVal * 10.0f);
      default: return a.result.lVal;
    }
  }
  std::string text(const std::string& name, const char16_t* property) {
    Answer a;
    call(a, name, property, DISPATCH_PROPERTYGET);
    return a.hr == DISP_E_EXCEPTION ? "error " + std::to_string(a.number()) : a.str();
  }
  HANDLE lent_session(const std::string& name) { return static_cast<HANDLE>(get(name, u"PrivateEngine")); }

  std::unique_ptr<zdtest::SimulatedSession> session_;
  std::unique_ptr<zv::container::Form> form_;
  std::vector<HMODULE> libraries_;
  std::map<std::string, std::function<void()>> handlers_;
};

TEST_F(ImgpBesideAScanControl, BoundThroughItsSlotOrByAnnouncement) {
  std::string error;
  ASSERT_EQ(form_->load_text("ZVFORM 1\nbegin Scan1 ZSCAN.ZscanCtrl.1 10 10 28 28\n  ImageProcCtl = \"Imgp2\"\nend\n"
                             "begin Imgp1 ZIMGP.ZImgpCtrl.1 60 10 28 28\nend\n"
                             "begin Imgp2 ZIMGP.ZImgpCtrl.1 110 10 28 28\nend\n",
                             &error),
            S_OK)
      << error;
  form_->set_user_mode(TRUE);
  // Named in the slot, Imgp2 was bound on its announcement without a session.
  EXPECT_EQ(lent_session("Imgp2"), 0u);
  EXPECT_EQ(get("Imgp2", u"SkewCorrect"), -20048);
  EXPECT_EQ(put("Imgp2", u"Action", short_value(3)), 20048);
  // Put into the emptied slot, Imgp1 receives the session and reaches the
  // deskew module through it once the scanner is reserved.
  ASSERT_EQ(put("Scan1", u"ImageProcCtl", long_value(0)), 0);
  ASSERT_EQ(put("Scan1", u"ImageProcCtl", long_value(get("Imgp1", u"Dispatch"))), 0);
  EXPECT_EQ(put("Scan1", u"ImageProcCtl", long_value(get("Imgp2", u"Dispatch"))), 20118) << "the slot is Imgp1's";
  // The control itself counts as its Dispatch, its default value.
  EXPECT_EQ(put_control("Scan1", u"ImageProcCtl", "Imgp2"), 20118);
  ASSERT_EQ(put_control("Scan1", u"ImageProcCtl", "Imgp1"), 0);
  ASSERT_EQ(put("Scan1", u"DeviceAlias", text_value("Desk")), 0);
  ASSERT_EQ(put("Scan1", u"Action", short_value(1)), 0);
  const HANDLE session = lent_session("Imgp1");
  ASSERT_NE(session, 0u);
  ASSERT_EQ(zctlmod::load(session, kDeskew), 0);
  EXPECT_EQ(put("Imgp1", u"SkewCorrect", long_value(-1)), 0);
  DWORD correct = 0;
  ASSERT_EQ(ZRQ_Get(session, 0x10080002, 0, sizeof correct, &correct), 0);
  EXPECT_EQ(correct, 1u);
}

// The PS properties open only inside PageStart, the PE properties only
// inside PageEnd, where they give what the module reported for that page.
TEST_F(ImgpBesideAScanControl, PageWindowsOfAJob) {
  form_->set_user_mode(TRUE);
  ASSERT_EQ(form_->create("Imgp1", "ZIMGP.ZImgpCtrl.1", RECT{10, 10, 38, 38}), S_OK);
  ASSERT_EQ(form_->create("Scan1", "ZSCAN.ZscanCtrl.1", RECT{60, 10, 88, 38}), S_OK);
  ASSERT_EQ(put("Scan1", u"DeviceAlias", text_value("Desk")), 0);
  ASSERT_EQ(put("Scan1", u"Action", short_value(1)), 0);
  ASSERT_EQ(put("Scan1", u"ImageProcCtl", long_value(get("Imgp1", u"Dispatch"))), 0);
  ASSERT_EQ(put("Scan1", u"DeviceMethod", short_value(1)), 0) << "batch";
  const HANDLE session = lent_session("Imgp1");
  ASSERT_EQ(zctlmod::load(session, kDeskew), 0);
  ASSERT_EQ(put("Imgp1", u"SkewDetect", long_value(-1)), 0);
  // Page 1 straight, page 2 turned.
  ASSERT_EQ(zctlmod::script(session, kDeskew, {zctlmod::result(1, 0x10080007, 0, 0), zctlmod::result(2, 0x10080007, 0, 10)}),
            0);
  std::vector<std::string> seen;
  handlers_["Scan1.PageStart"] = [&] {
    seen.push_back("start " + std::to_string(put("Imgp1", u"PSAnnotateText", text_value("BATCH"))) + " " +
                   std::to_string(get("Imgp1", u"PEImageSkew")));
  };
  handlers_["Scan1.PageEnd"] = [&] {
    seen.push_back("end " + std::to_string(get("Imgp1", u"PEImageSkew")) + " " + text("Imgp1", u"PSAnnotateText"));
  };
  ASSERT_EQ(put("Scan1", u"Action", short_value(4)), 0);
  EXPECT_EQ(zctlmod::pages(session, kDeskew), 2u);
  // Pages are started ahead: a PageStart more than there are pages.
  EXPECT_EQ(seen, (std::vector<std::string>{"start 0 -70", "start 0 -70", "end 0 error 70", "start 0 -70",
                                            "end 450 error 70", "start 0 -70"}));
  EXPECT_EQ(get("Imgp1", u"PEImageSkew"), -70) << "closed after the job";
  EXPECT_EQ(put("Imgp1", u"PSAnnotateText", text_value("late")), 70);
}

// The colour of a PNG file's pixel (RGB as 0xRRGGBB), 1 << 24 when the file
// does not read.
unsigned pixel(const std::string& path, LONG x, LONG y) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return 1u << 24;
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return 1u << 24;
  const png_byte* p = &pixels[(static_cast<size_t>(y) * image.width + x) * 3];
  return (unsigned{p[0]} << 16) | (unsigned{p[1]} << 8) | p[2];
}

// In design mode the form shows each control's picture at its site: the
// image-processing control's page with its red arrow beside the scan
// control's scanner.
TEST_F(ImgpBesideAScanControl, TheDesignModeFormShowsEachPicture) {
  form_->set_user_mode(FALSE);
  ASSERT_EQ(form_->create("Imgp1", "ZIMGP.ZImgpCtrl.1", RECT{10, 10, 38, 38}), S_OK);
  ASSERT_EQ(form_->create("Scan1", "ZSCAN.ZscanCtrl.1", RECT{60, 10, 88, 38}), S_OK);
  std::filesystem::create_directories(ZV_PICTURES);
  const std::string path = std::string(ZV_PICTURES) + "/imgp_design.png";
  ASSERT_TRUE(form_->save_png(path));
  struct Point {
    const char* what;
    LONG x, y;
    unsigned colour;
  } points[] = {
      {"the arrow", 30, 24, 0xC82828},       {"the page's grey edge", 15, 28, 0x969696},
      {"the barcode's bar", 16, 14, 0x000000}, {"the background below the arrow", 28, 32, 0xECE9D8},
      {"the scanner's glass", 66, 16, 0xA0C8DC}, {"the scanner's light", 64, 33, 0xC81E1E},
      {"outside", 150, 100, 0xFFFFFF},
  };
  for (const Point& p : points) EXPECT_EQ(pixel(path, p.x, p.y), p.colour) << p.what;
}

}  // namespace
