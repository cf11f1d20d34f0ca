/*
 * Builds the world a print test runs in: settings files, a loaded and registered control library,
 * a form that hosts the control, and generated TIFF pages to print. A test installs printers,
 * calls create, and then drives the control by member name, looking at the error number each call
 * leaves. Events arrive at one callback of the form, which records them and then runs what the
 * test registered under that name, so a test can act from inside an event. TearDown lets the form
 * go before the library whose code the control runs.
 */
#pragma once
// The print control sited in a form of the container as a host program
// does, with the spooler's printers installed and the events recorded.

#include <gtest/gtest.h>
#include <tiffio.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host_calls.h"
#include "test_files.h"
#include "win/ocx.h"
#include "win/profile.h"
#include "win/spool.h"
#include "windows.h"
#include "zrq/testing.h"
#include "zv/container/form.h"

namespace zprinttest {

using zctltest::Answer;
using zctltest::bool_value;
using zctltest::call_export;
using zctltest::float_value;
using zctltest::invoke;
using zctltest::long_value;
using zctltest::short_value;
using zctltest::text_value;

// A printer of the spooler: letter paper, quarter-inch margins.
inline zwin::spool::PrinterConfig printer(const std::string& name, int dpi = 100) {
  zwin::spool::PrinterConfig p;
  p.name = name;
  p.driver = "PAGEDRV";
  p.port = "LPT1:";
  p.resolutions = {{dpi, dpi}};
  p.papers = {1};
  p.bins = {1, 7};
  // The settings tests rely on this number: they read it back as CopiesMax and expect a put of 9
  // copies to be refused.
  p.copies = 5;
  return p;
}

// A bitonal TIFF file of `pages` pages of w x h pixels at `dpi`; page n
// (from 0) holds a black bar across rows [h / 4 + 8n, h / 4 + 8n + 8) and a
// black square in its top-left corner, so pages differ and orientation shows.
inline void write_tiff(const std::string& windows_path, int pages, int w = 200, int h = 100, int dpi = 100) {
  ztest::write_file(windows_path, "");
  // libtiff opens files by the path of the machine the test runs on, so the Windows path is
  // translated first; mode "w" replaces the empty file just written.
  TIFF* tif = TIFFOpen(ztest::native(windows_path).c_str(), "w");
  // A fatal assertion returns from this helper only; the calling test carries on without the file.
  ASSERT_NE(tif, nullptr);
  for (int n = 0; n < pages; ++n) {
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    // With this photometric a 0 bit is white, so a zero-filled row is blank and the bits set below
    // are black.
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(dpi));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(dpi));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, h);
    if (pages > 1) {
      TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
      TIFFSetField(tif, TIFFTAG_PAGENUMBER, n, pages);
    }
    // Rounded up to whole bytes: 200 pixels take 25 bytes, 201 take 26.
    std::vector<uint8_t> row((w + 7) / 8);
    for (int y = 0; y < h; ++y) {
      std::fill(row.begin(), row.end(), 0);
      // Page 1 of a 100-row file has its bar on rows 33 to 40, directly below the bar of page 0 on
      // rows 25 to 32.
      const bool bar = y >= h / 4 + 8 * n && y < h / 4 + 8 * n + 8;
      for (int x = 0; x < w; ++x) {
        // The leftmost pixel is the high bit of its byte: x = 10 sets 0x20 in byte 1.
        if (bar || (x < 16 && y < 16)) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
      TIFFWriteScanline(tif, row.data(), y, 0);
    }
    // Closes this page and starts an empty directory, which is why the loop sets every tag again
    // for each page.
    TIFFWriteDirectory(tif);
  }
  TIFFClose(tif);
}

class PrintForm : public testing::Test {
 protected:
  void SetUp() override {
    install();
    for (int stock = WHITE_BRUSH; stock <= DC_PEN; ++stock) GetStockObject(stock);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    library_ = LoadLibraryA(ZV_ZPRINT);
    ASSERT_NE(library_, 0u);
    ASSERT_EQ(call_export(library_, "DllRegisterServer"), S_OK);
    form_ = std::make_unique<zv::container::Form>(300, 200);
    form_->on_event([this](const zv::container::Event& e) {
      // Recorded before the handler runs, so an event that the handler itself causes is listed
      // after this one.
      events_.push_back(e.name);
      if (e.name == "Error" && e.args.size() == 2) {
        // Both arguments come by reference, so the number and the text are copied out while the
        // event is still running.
        errors_.push_back(*e.args[0].piVal);
        error_texts_.push_back(zwin::com::ansi_from_bstr(*e.args[1].pbstrVal));
      }
      auto it = handlers_.find(e.name);
      if (it != handlers_.end()) it->second();
    });
  }
  void TearDown() override {
    // The form holds the control, so it must be gone before FreeLibrary can unload the control's
    // code.
    form_.reset();
    zrq_test_printer_report(nullptr, nullptr);
    FreeLibrary(library_);
    CoFreeUnusedLibraries();
    CoUninitialize();
  }
  // The installation: the storage filters and the error log.
  static void install() {
    ztest::write_file("C:\\ZIVRA\\keep", "");
    ztest::write_file("C:\\WINDOWS\\Zivra200.ini",
                      "[Defaults]\r\nFilterPath=" + ztest::output_dir() +
                          "\r\n[WIN32 Storage Filters]\r\nStgFlt1=TIFF,ZTIFF32.FLT\r\nStgFlt2=BMP,ZBMP32.FLT\r\n"
                          "[WIN32 Document Filters]\r\nDocFlt1=MTIFF, ZTIFD32.FLT, ZTIFF32.FLT\r\n"
                          "[ErrorLog]\r\nFilename=C:\\ZIVRA\\zivra.log\r\nRethrowError=LogOnly\r\n");
  }
  static void install_printers(const std::vector<zwin::spool::PrinterConfig>& printers, const std::string& def) {
    for (const auto& p : printers) ASSERT_TRUE(zwin::spool::install_printer(p));
    // The default printer entry has the form name,driver,port; driver and port here must stay the
    // same as those that printer() fills in.
    const std::string device = def + ",PAGEDRV,LPT1:";
    WriteProfileStringA("windows", "device", device.c_str());
  }
  // Has the printer report words no spooler driver gives (zrq/testing.h),
  // from its next reservation on; the report ends with the test.
  static void report(const std::string& name, const ZRQTestPrinterReport& words) {
    zrq_test_printer_report(name.c_str(), &words);
  }
  static std::string error_log() { return ztest::read_file("C:\\ZIVRA\\zivra.log"); }

  void create(bool run = true, const std::vector<zv::container::Property>* bag = nullptr) {
    form_->set_user_mode(run ? TRUE : FALSE);
    ASSERT_EQ(form_->create("Print1", "ZPRINT.ZPrntCtrl.1", RECT{10, 10, 38, 38}, bag), S_OK);
  }
  // Owns one reference to the control's dispatch and releases it at the end of the scope. Copying
  // a Held would release the same reference twice, so pass it on only as a returned temporary.
  struct Held {
    IDispatch* d = nullptr;
    ~Held() {
      if (d != nullptr) d->Release();
    }
    operator IDispatch*() const { return d; }
  };
  Held control() { return Held{form_->control("Print1")}; }

  // A read: its error (0 when it succeeds) and value.
  LONG get(const char16_t* name, VARIANT* out = nullptr, std::vector<VARIANT> args = {}) {
    Held c = control();
    Answer a;
    invoke(a, c, name, DISPATCH_PROPERTYGET, std::move(args));
    if (out != nullptr) {
      // Initialised without freeing what it held, so pass a fresh VARIANT; the copy then belongs
      // to the caller, who clears it.
      VariantInit(out);
      VariantCopy(out, &a.result);
    }
    return a.number();
  }
  LONG number(const char16_t* name) {
    VARIANT v{};
    EXPECT_EQ(get(name, &v), 0) << zwin::wide_to_ansi(name);
    // Reads the member that matches the type. A true boolean is stored as -1 and becomes 1 here,
    // so tests can compare with 1.
    LONG n = v.vt == VT_I2 ? v.iVal : v.vt == VT_BOOL ? (v.boolVal != 0 ? 1 : 0) : v.lVal;
    VariantClear(&v);
    return n;
  }
  float real(const char16_t* name) {
    VARIANT v{};
    EXPECT_EQ(get(name, &v), 0) << zwin::wide_to_ansi(name);
    return v.fltVal;
  }
  std::string text(const char16_t* name, std::vector<VARIANT> args = {}) {
    VARIANT v{};
    get(name, &v, std::move(args));
    // Anything but a string gives an empty text, and the error number is dropped. A test that must
    // tell a failed read from an empty one calls get as well.
    std::string s = v.vt == VT_BSTR ? zwin::com::ansi_from_bstr(v.bstrVal) : "";
    VariantClear(&v);
    return s;
  }
  LONG put(const char16_t* name, VARIANT value) {
    Held c = control();
    Answer a;
    invoke(a, c, name, DISPATCH_PROPERTYPUT, {value});
    return a.number();
  }
  LONG action(SHORT value) { return put(u"Action", short_value(value)); }
  // A second handler for an event replaces the first, so a handler must not register a new one for
  // its own event while it runs.
  void on(const std::string& event, std::function<void()> handler) { handlers_[event] = std::move(handler); }

  std::unique_ptr<zv::container::Form> form_;
  HMODULE library_ = 0;
  std::vector<std::string> events_;
  std::vector<SHORT> errors_;
  std::vector<std::string> error_texts_;
  std::map<std::string, std::function<void()>> handlers_;
};

}  // namespace zprinttest
