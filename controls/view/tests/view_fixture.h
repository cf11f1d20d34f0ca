#pragma once
// The view control registered and sited in a form of the container as a
// host program does: a named site, run mode (the control gets its window),
// driven through IDispatch, its events recorded. Pages are TIFF files the
// fixture writes with libtiff.

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host_calls.h"
#include "test_files.h"
#include "view_ctrl.h"
#include "win/ocx.h"
#include "win/testing.h"
#include "pictures.h"
#include "win/ui/automation.h"
#include "win/ui/picture.h"
#include "windows.h"
#include "zv/container/form.h"

namespace zviewtest {

using zctltest::Answer;
using zctltest::bool_value;
using zctltest::call_export;
using zctltest::invoke;
using zctltest::long_value;
using zctltest::short_value;
using zctltest::text_value;

// A bitonal page: black where `ink` says so (1 = black).
struct Page {
  int width = 0;
  int height = 0;
  int xdpi = 200;
  int ydpi = 200;
  bool g4 = false;
  // Which pixels are black; the default draws a frame and a diagonal so
  // that orientation and scale show.
  bool (*ink)(int x, int y, int w, int h) = nullptr;
};

inline bool default_ink(int x, int y, int w, int h) {
  if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2) return true;
  if ((x * h) / w == y) return true;
  return x < w / 3 && y < h / 4 && ((x / 4 + y / 4) & 1) != 0;
}

// Writes a (multi-page) TIFF file; `cut` keeps only that many bytes of the
// last page's coded data (0 keeps all).
inline void write_tiff(const std::string& path, const std::vector<Page>& pages, size_t cut = 0) {
  const std::string native = ztest::native(path);
  TIFF* t = TIFFOpen(native.c_str(), "w");
  ASSERT_NE(t, nullptr);
  for (size_t p = 0; p < pages.size(); ++p) {
    const Page& page = pages[p];
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, page.width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, page.height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_COMPRESSION, page.g4 ? COMPRESSION_CCITTFAX4 : COMPRESSION_NONE);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, page.height);
    if (page.xdpi != 0) {
      TIFFSetField(t, TIFFTAG_XRESOLUTION, static_cast<float>(page.xdpi));
      TIFFSetField(t, TIFFTAG_YRESOLUTION, static_cast<float>(page.ydpi));
      TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
    if (pages.size() > 1) {
      TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
      TIFFSetField(t, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(p), static_cast<uint16_t>(pages.size()));
    }
    const size_t stride = static_cast<size_t>((page.width + 7) / 8);
    std::vector<uint8_t> rows(stride * static_cast<size_t>(page.height), 0);
    auto ink = page.ink != nullptr ? page.ink : default_ink;
    for (int y = 0; y < page.height; ++y) {
      for (int x = 0; x < page.width; ++x) {
        if (ink(x, y, page.width, page.height)) rows[static_cast<size_t>(y) * stride + x / 8] |= 0x80 >> (x % 8);
      }
    }
    if (cut != 0 && p + 1 == pages.size() && page.g4) {
      // Code the page elsewhere, then keep the first bytes of its data.
      const std::string whole = native + ".whole";
      write_tiff(whole, {page});
      TIFF* in = TIFFOpen(whole.c_str(), "r");
      ASSERT_NE(in, nullptr);
      std::vector<uint8_t> coded(static_cast<size_t>(TIFFRawStripSize(in, 0)));
      TIFFReadRawStrip(in, 0, coded.data(), static_cast<tmsize_t>(coded.size()));
      TIFFClose(in);
      TIFFWriteRawStrip(t, 0, coded.data(), static_cast<tmsize_t>(std::min(cut, coded.size())));
    } else {
      TIFFWriteEncodedStrip(t, 0, rows.data(), static_cast<tmsize_t>(rows.size()));
    }
    TIFFWriteDirectory(t);
  }
  TIFFClose(t);
}

// How a reference picture shows a page: gray or not, the quarter turns
// (0-3), the scale factors and the scroll offsets.
struct DisplayView {
  bool gray = false;
  SHORT rotation = 0;
  ZCLScaleFactors factors{1, 1, 1, 1};
  LONG x_offset = 0;
  LONG y_offset = 0;
};

// A page drawn by the image library's display through a display handle of
// its own, over `back`, into a screen-compatible bitmap of `size`.
inline zwin::ui::Picture display_reference(ImageDesc image, SIZE size, const DisplayView& v, COLORREF back) {
  HANDLE display = 0;
  EXPECT_EQ(ZVDisplayOpen(&display), 0);
  const LONG bits[] = {1, 2, 4, 8};
  const std::pair<DWORD, LONG> settings[] = {
      {ZVD_bHorzEmphasis, 0},           {ZVD_bVertEmphasis, 0},           {ZVD_bScaleToGray, v.gray ? 1 : 0},
      {ZVD_uRotation, bits[v.rotation]}, {ZVD_nHorzScaleN, v.factors.xDen}, {ZVD_nHorzScaleM, v.factors.xNum},
      {ZVD_nVertScaleN, v.factors.yDen}, {ZVD_nVertScaleM, v.factors.yNum}, {ZVD_bFitWidth, 0},
      {ZVD_bFitHeight, 0},              {ZVD_bFitWindow, 0},              {ZVD_bFillWindow, 0}};
  for (auto [id, value] : settings) EXPECT_EQ(ZVSetSetting(display, id, value, 4), 0);
  HDC screen = GetDC(0);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, size.cx, size.cy);
  ReleaseDC(0, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  HBRUSH brush = CreateSolidBrush(back);
  const RECT all{0, 0, size.cx, size.cy};
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  EXPECT_EQ(ZVDisplay(image, display, nullptr, dc, 0, &all, &all, v.x_offset, v.y_offset, 0), 0);
  SelectObject(dc, old);
  zwin::ui::Picture p;
  EXPECT_TRUE(zwin::ui::render_bitmap(bitmap, &p));
  DeleteObject(bitmap);
  DeleteDC(dc);
  ZVDisplayClose(display);
  return p;
}

class ViewForm : public testing::Test {
 protected:
  static constexpr int kWidth = 200;
  static constexpr int kHeight = 150;

  void SetUp() override {
    install();
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    library_ = LoadLibraryA(ZV_ZVIEW);
    ASSERT_NE(library_, 0u);
    ASSERT_EQ(call_export(library_, "DllRegisterServer"), S_OK);
    new_form();
    zwin_test_message_beeps(nullptr);
  }
  // A new, empty form (the old one and its controls go), its events
  // recorded.
  void new_form(int width = kWidth + 40, int height = kHeight + 40) {
    form_.reset();
    form_ = std::make_unique<zv::container::Form>(width, height);
    form_->on_event([this](const zv::container::Event& e) { events_.push_back(e.control + "." + e.name); });
  }
  void TearDown() override {
    form_.reset();
    // Nothing reached the catch-all: it would have logged a report.
    EXPECT_EQ(error_log().find("Unhandled"), std::string::npos) << error_log();
    FreeLibrary(library_);
    CoFreeUnusedLibraries();
    CoUninitialize();
  }
  static void install() {
    ztest::write_file("C:\\ZIVRA\\keep", "");
    ztest::write_file("C:\\WINDOWS\\Zivra200.ini",
                      "[Defaults]\r\nFilterPath=" + ztest::output_dir() +
                          "\r\n[WIN32 Storage Filters]\r\nStgFlt1=TIFF,ZTIFF32.FLT\r\n"
                          "[WIN32 Document Filters]\r\nDocFlt1=MTIFF, ZTIFD32.FLT, ZTIFF32.FLT\r\n"
                          "[ErrorLog]\r\nFilename=C:\\ZIVRA\\zivra.log\r\nRethrowError=LogOnly\r\n");
  }
  static std::string error_log() { return ztest::read_file("C:\\ZIVRA\\zivra.log"); }

  // The view control "View1" in run mode, with its window.
  void create(const std::vector<zv::container::Property>* bag = nullptr, bool run = true) {
    form_->set_user_mode(run ? TRUE : FALSE);
    ASSERT_EQ(form_->create("View1", "ZVIEW.ZViewCtrl.1", RECT{10, 10, 10 + kWidth, 10 + kHeight}, bag), S_OK);
  }
  struct Held {
    IDispatch* d = nullptr;
    ~Held() {
      if (d != nullptr) d->Release();
    }
    operator IDispatch*() const { return d; }
  };
  Held control() { return Held{form_->control("View1")}; }
  CZViewCtrl& object() {
    Held c = control();
    IUnknown* unknown = nullptr;
    c.d->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown));
    auto* o = static_cast<CZViewCtrl*>(COleControl::FromUnknown(unknown));
    unknown->Release();
    return *o;
  }
  HWND window() { return object().GetHwnd(); }

  // A property get: its value as a long (or its error as a negative
  // number), and as text.
  LONG get(const char16_t* name) {
    Held c = control();
    Answer a;
    invoke(a, c, name, DISPATCH_PROPERTYGET);
    if (a.hr != S_OK) return -a.number();
    VARIANT v{};
    VariantChangeType(&v, &a.result, 0, VT_I4);
    return v.lVal;
  }
  std::string text(const char16_t* name) {
    Held c = control();
    Answer a;
    invoke(a, c, name, DISPATCH_PROPERTYGET);
    return a.str();
  }
  // A put: 0, or the error number raised.
  LONG put(const char16_t* name, VARIANT value) {
    Held c = control();
    Answer a;
    invoke(a, c, name, DISPATCH_PROPERTYPUT, {value});
    return a.number();
  }
  LONG call(const char16_t* name, std::vector<VARIANT> args = {}) {
    Held c = control();
    Answer a;
    invoke(a, c, name, DISPATCH_METHOD, std::move(args));
    return a.number();
  }
  LONG action(SHORT value) { return put(u"Action", short_value(value)); }
  LONG show(const std::string& file) {
    LONG e = put(u"FileName", text_value(file.c_str()));
    return e != 0 ? e : call(u"Refresh");
  }
  size_t count(const std::string& event) const {
    return static_cast<size_t>(std::count(events_.begin(), events_.end(), "View1." + event));
  }
  // The pixels of the window's client area as they show.
  zwin::ui::Picture picture() {
    zwin::ui::Picture p;
    EXPECT_TRUE(zwin::ui::render_window(window(), &p));
    RECT client{};
    GetClientRect(window(), &client);
    zwin::ui::Picture c;
    c.width = client.right;
    c.height = client.bottom;
    for (int y = 0; y < c.height && y < p.height; ++y) {
      const BYTE* row = &p.bgr[static_cast<size_t>(y) * static_cast<size_t>(p.width) * 3];
      c.bgr.insert(c.bgr.end(), row, row + static_cast<size_t>(c.width) * 3);
    }
    return c;
  }

  // The pixels of the client area as they are now, without a repaint (what
  // gestures draw straight on the window stays in it).
  zwin::ui::Picture shown() {
    RECT client{};
    GetClientRect(window(), &client);
    HDC screen = GetDC(window());
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP copy = CreateCompatibleBitmap(screen, client.right, client.bottom);
    HGDIOBJ old = SelectObject(memory, copy);
    BitBlt(memory, 0, 0, client.right, client.bottom, screen, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    zwin::ui::Picture p;
    EXPECT_TRUE(zwin::ui::render_bitmap(copy, &p));
    DeleteObject(copy);
    DeleteDC(memory);
    ReleaseDC(window(), screen);
    return p;
  }

  std::unique_ptr<zv::container::Form> form_;
  HMODULE library_ = 0;
  std::vector<std::string> events_;
};

}  // namespace zviewtest
