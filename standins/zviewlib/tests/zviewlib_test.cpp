// ZViewLib.ZView beside ZView.ocx: a page the hub would publish (1, 8 and 24
// bits) shows as the same page shown from a file; a missing mapping and
// mappings that fail a check show nothing, and the bad ones raise.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "dibmap.h"
#include "test_files.h"
#include "win/codepage.h"
#include "win/ocx.h"
#include "win/ui/picture.h"
#include "windows.h"
#include "zv/container/form.h"

namespace {

// The control's size in pixels. The form is 20 larger each way, which leaves a margin of 10 around
// the control.
constexpr int kWidth = 160;
constexpr int kHeight = 120;
// Has to match kPublishedMapping, the name the control opens on a refresh; otherwise it would find
// no page.
constexpr char kMapping[] = "OspreyTempDibMapFile";

// A packed DIB of a page with a frame, a diagonal and a band of shades.
std::vector<uint8_t> make_dib(int bits, int width, int height) {
  const int colours = bits == 24 ? 0 : 1 << bits;
  // Rows are padded to whole 32-bit words: 200 pixels of 1 bit need 25 bytes, and (200 + 31) / 32
  // = 7 words makes 28.
  const size_t pitch = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
  // The zero fill matters: row padding and the fourth byte of each colour entry stay 0, and
  // bitonal ink is simply the bits never set below.
  std::vector<uint8_t> dib(sizeof(BITMAPINFOHEADER) + 4 * colours + pitch * height, 0);
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bits);
  h.biCompression = BI_RGB;
  h.biXPelsPerMeter = h.biYPelsPerMeter = 7874;
  h.biClrUsed = static_cast<DWORD>(colours);
  std::memcpy(dib.data(), &h, sizeof h);
  uint8_t* table = dib.data() + sizeof h;
  // Bitonal: black and white; 8 bits: a colour palette (blue, green, red
  // apart), so an entry read in the wrong order or not at all shows.
  for (int i = 0; i < colours; ++i) {
    // Spreads the entries over 0 to 255: two colours give levels 0 and 255, while with 256 colours
    // the level equals the index.
    const int level = i * 255 / (colours - 1);
    table[4 * i] = static_cast<uint8_t>(level);
    table[4 * i + 1] = static_cast<uint8_t>(bits == 1 ? level : 255 - level);
    table[4 * i + 2] = static_cast<uint8_t>(bits == 1 ? level : level / 2);
  }
  uint8_t* rows = table + 4 * colours;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = rows + pitch * (height - 1 - y);  // bottom-up
    for (int x = 0; x < width; ++x) {
      // Ink is a frame two pixels thick plus the diagonal from top left to bottom right; on a 200
      // by 150 page, column 100 has its diagonal pixel in row 75.
      const bool ink = x < 2 || y < 2 || x >= width - 2 || y >= height - 2 || x * height / width == y;
      const int shade = ink ? 0 : (x * 255 / width);
      if (bits == 1) {
        // The leftmost pixel is the high bit of its byte: x = 10 sets 0x20 in byte 1. A set bit
        // picks entry 1, white.
        if (!ink) row[x / 8] |= 0x80 >> (x % 8);
      } else if (bits == 8) {
        row[x] = static_cast<uint8_t>(shade);
      } else {
        // Bytes go blue, green, red. The three differ, so swapped channels would show in the
        // comparison with the file's page.
        row[3 * x] = static_cast<uint8_t>(shade);
        row[3 * x + 1] = static_cast<uint8_t>(255 - shade);
        row[3 * x + 2] = static_cast<uint8_t>(ink ? 0 : 128);
      }
    }
  }
  return dib;
}

// A mapping as the hub makes it: a 20-byte header then the DIB; `size`
// (when not 0) is the mapping's own size.
HANDLE publish(const std::vector<uint8_t>& dib, WORD header_word = 20, DWORD declared = 0, DWORD size = 0) {
  const DWORD dib_size = declared != 0 ? declared : static_cast<DWORD>(dib.size());
  const DWORD total = size != 0 ? size : static_cast<DWORD>(sizeof(DibMapHeader) + dib.size());
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, total, kMapping);
  EXPECT_NE(mapping, 0u);
  auto* base = static_cast<uint8_t*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
  DibMapHeader header{header_word, 0, dib_size, 0, 0, 300, 300};
  std::memcpy(base, &header, sizeof header);
  // Cuts the DIB to the room left, so a mapping of 120 bytes gets only the first 100 bytes of it.
  std::memcpy(base + sizeof header, dib.data(), std::min<size_t>(dib.size(), total - sizeof header));
  UnmapViewOfFile(base);
  return mapping;
}

// Puts the 14-byte file header before the packed DIB, field by field: the mark, the file's size,
// four zero bytes and the offset of the pixels.
void write_bmp(const std::string& path, const std::vector<uint8_t>& dib) {
  BITMAPINFOHEADER h{};
  std::memcpy(&h, dib.data(), sizeof h);
  // Counts on biClrUsed being filled in, as make_dib does: an 8-bit page has its pixels at 14 + 40
  // + 4 * 256 = 1078, a 24-bit page at 54.
  const uint32_t offset = 14 + sizeof h + 4 * h.biClrUsed;
  const uint32_t total = static_cast<uint32_t>(14 + dib.size());
  std::ofstream out(ztest::native(path), std::ios::binary);
  out.write("BM", 2);
  out.write(reinterpret_cast<const char*>(&total), 4);
  out.write("\0\0\0\0", 4);
  out.write(reinterpret_cast<const char*>(&offset), 4);
  out.write(reinterpret_cast<const char*>(dib.data()), static_cast<std::streamsize>(dib.size()));
}

// Calls one member late-bound with at most one argument. When the control raises, its own error
// code comes back in place of DISP_E_EXCEPTION, so a test can compare it directly.
HRESULT invoke(IDispatch* d, DISPID id, WORD flags, VARIANT* arg = nullptr, VARIANT* result = nullptr) {
  // IDispatch wants the value of a property put passed as a named argument with this id.
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{arg, flags == DISPATCH_PROPERTYPUT ? &named : nullptr, arg != nullptr ? 1u : 0u,
                    flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
  EXCEPINFO info{};
  const HRESULT hr = d->Invoke(id, IID_NULL, 0, flags, &params, result, &info, nullptr);
  if (hr == DISP_E_EXCEPTION) {
    // The strings of a filled EXCEPINFO belong to the caller; SysFreeString accepts null for those
    // left unset.
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrHelpFile);
    return info.scode;
  }
  return hr;
}

HRESULT put_text(IDispatch* d, DISPID id, const char* text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(zwin::ansi_to_wide(text).c_str());
  const HRESULT hr = invoke(d, id, DISPATCH_PROPERTYPUT, &v);
  // Frees the string, which stays the caller's after the call.
  VariantClear(&v);
  return hr;
}

HRESULT put_short(IDispatch* d, DISPID id, SHORT value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I2;
  v.iVal = value;
  return invoke(d, id, DISPATCH_PROPERTYPUT, &v);
}

HRESULT put_long(IDispatch* d, DISPID id, LONG value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  return invoke(d, id, DISPATCH_PROPERTYPUT, &v);
}

LONG get_long(IDispatch* d, DISPID id) {
  VARIANT r;
  VariantInit(&r);
  invoke(d, id, DISPATCH_PROPERTYGET, nullptr, &r);
  VARIANT out;
  VariantInit(&out);
  // Converts whatever numeric type the property answers with, so the tests need not know whether
  // it is a SHORT or a LONG.
  VariantChangeType(&out, &r, 0, VT_I4);
  VariantClear(&r);
  return out.lVal;
}

constexpr DISPID kFileName = 31;
constexpr DISPID kAction = 17;
constexpr DISPID kRefresh = -550;
constexpr DISPID kPrivateScanHID = 91;
constexpr DISPID kActualWidth = 80;

// Hosts the control under test and its peer in separate forms, so that both can be rendered and
// compared within one test.
class ZViewLib : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    for (const char* path : {ZV_ZVIEWLIB, ZV_ZVIEW}) {
      HMODULE library = LoadLibraryA(path);
      ASSERT_NE(library, 0u) << path;
      // Registering both libraries lets the forms create the controls by their ProgIDs.
      auto reg =
          reinterpret_cast<LPFNREGISTERSERVER>(reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer")));
      ASSERT_EQ(reg(), S_OK) << path;
      libraries_.push_back(library);
    }
    // Writes a file into the folder first, because the output stream in write_bmp creates no
    // missing directories.
    ztest::write_file("C:\\PAGES\\keep", "");
    ztest::write_file("C:\\WINDOWS\\Zivra200.ini", "[Defaults]\r\nFilterPath=" + ztest::output_dir() + "\r\n");
  }
  void TearDown() override {
    // The forms go before the libraries are freed: the controls' code lives in those libraries and
    // runs while they are destroyed.
    ours_.reset();
    peer_.reset();
    CoFreeUnusedLibraries();
    for (HMODULE l : libraries_) FreeLibrary(l);
    CoUninitialize();
  }
  // The pointer returned is borrowed and lasts only as long as `form`. Calling this again on the
  // same form pointer destroys the earlier form, so each round of a loop starts with a fresh
  // control.
  IDispatch* make(std::unique_ptr<zv::container::Form>& form, const char* progid) {
    form = std::make_unique<zv::container::Form>(kWidth + 20, kHeight + 20);
    form->set_user_mode(TRUE);
    EXPECT_EQ(form->create("ZView1", progid, RECT{10, 10, 10 + kWidth, 10 + kHeight}), S_OK) << progid;
    IDispatch* d = form->control("ZView1");
    d->Release();  // the form keeps it
    return d;
  }
  static zwin::ui::Picture picture(const zv::container::Form& form) {
    zwin::ui::Picture p;
    EXPECT_TRUE(zwin::ui::render_window(form.window(), &p));
    return p;
  }
  // Whether the control's inside is one single colour. The control covers 10 to 170 across and 10
  // to 130 down; the scan leaves out its outer two pixels, where a border would otherwise count as
  // content.
  static bool blank(const zwin::ui::Picture& p) {
    const COLORREF first = p.pixel(20, 20);
    for (int y = 12; y < kHeight + 8; ++y) {
      for (int x = 12; x < kWidth + 8; ++x) {
        if (p.pixel(x, y) != first) return false;
      }
    }
    return true;
  }
  std::vector<HMODULE> libraries_;
  std::unique_ptr<zv::container::Form> ours_;
  std::unique_ptr<zv::container::Form> peer_;
};

}  // namespace

TEST_F(ZViewLib, APublishedPageShowsAsTheSamePageFromAFile) {
  for (int bits : {1, 8, 24}) {
    SCOPED_TRACE(bits);
    const std::vector<uint8_t> dib = make_dib(bits, 200, 150);
    IDispatch* ours = make(ours_, "ZViewLib.ZView");
    IDispatch* peer = make(peer_, "ZVIEW.ZViewCtrl.1");
    write_bmp("C:\\PAGES\\page.bmp", dib);
    ASSERT_EQ(put_text(peer, kFileName, ztest::native("C:\\PAGES\\page.bmp").c_str()), S_OK);
    ASSERT_EQ(put_short(peer, kAction, 2), S_OK);
    HANDLE mapping = publish(dib);
    ASSERT_EQ(put_long(ours, kPrivateScanHID, 0), S_OK);
    ASSERT_EQ(invoke(ours, kRefresh, DISPATCH_METHOD), S_OK);
    // Closed before the pictures are taken, so what is drawn has to come from the control's own
    // copy of the page.
    CloseHandle(mapping);
    // The page's width, not the 160 pixels of the control.
    EXPECT_EQ(get_long(ours, kActualWidth), 200);
    const zwin::ui::Picture a = picture(*ours_);
    const zwin::ui::Picture b = picture(*peer_);
    // Without this, two empty controls would pass the comparison below.
    EXPECT_FALSE(blank(a));
    EXPECT_EQ(a.bgr, b.bgr) << "pixel for pixel";
    // Withdrawn by the hub, the page stays through a refresh (a new zoom).
    ASSERT_EQ(put_short(ours, kAction, 2), S_OK);
    EXPECT_EQ(picture(*ours_).bgr, a.bgr);
    // A FileName put ends it: the next refresh without a mapping clears.
    ASSERT_EQ(put_text(ours, kFileName, ""), S_OK);
    ASSERT_EQ(invoke(ours, kRefresh, DISPATCH_METHOD), S_OK);
    EXPECT_TRUE(blank(picture(*ours_)));
  }
}

TEST_F(ZViewLib, NoMappingShowsNothing) {
  IDispatch* ours = make(ours_, "ZViewLib.ZView");
  // An absent mapping is no error: the refresh closes any image and returns without raising.
  EXPECT_EQ(invoke(ours, kRefresh, DISPATCH_METHOD), S_OK);
  EXPECT_TRUE(blank(picture(*ours_)));
  EXPECT_EQ(put_short(ours, kAction, 2), S_OK);
  EXPECT_TRUE(blank(picture(*ours_)));
}

TEST_F(ZViewLib, AMappingThatFailsACheckShowsNothingAndRaises) {
  const std::vector<uint8_t> dib = make_dib(8, 120, 90);
  std::vector<uint8_t> bad_header = dib;
  reinterpret_cast<BITMAPINFOHEADER*>(bad_header.data())->biBitCount = 7;
  std::vector<uint8_t> compressed = dib;
  reinterpret_cast<BITMAPINFOHEADER*>(compressed.data())->biCompression = 1;
  std::vector<uint8_t> tall = dib;
  reinterpret_cast<BITMAPINFOHEADER*>(tall.data())->biHeight = 60000;
  struct Case {
    const char* what;
    // Called only when its case runs, because every case uses the same mapping name and two cannot
    // exist side by side.
    std::function<HANDLE()> make;
  };
  const Case cases[] = {
      {"header word 19", [&] { return publish(dib, 19); }},
      {"DIB size past the mapping's end", [&] { return publish(dib, 20, static_cast<DWORD>(dib.size()) + 4096); }},
      {"DIB size past the end of a short mapping",
       [&] { return publish(dib, 20, static_cast<DWORD>(dib.size()), 20 + 100); }},
      {"no bitmap of 1, 8 or 24 bits", [&] { return publish(bad_header); }},
      {"a compressed bitmap", [&] { return publish(compressed); }},
      {"rows beyond the DIB size", [&] { return publish(tall); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IDispatch* ours = make(ours_, "ZViewLib.ZView");
    // A good page is shown first, so the blank picture at the end proves that a refused mapping
    // clears a page already held, unlike a withdrawn one.
    HANDLE good = publish(dib);
    ASSERT_EQ(invoke(ours, kRefresh, DISPATCH_METHOD), S_OK);
    // The name has to be free before the next mapping is made: CreateFileMappingA on a live name
    // hands back the existing mapping with its old size.
    CloseHandle(good);
    ASSERT_FALSE(blank(picture(*ours_)));
    HANDLE mapping = c.make();
    EXPECT_EQ(static_cast<unsigned>(invoke(ours, kRefresh, DISPATCH_METHOD)), 0x800A0141u) << "321, invalid format";
    CloseHandle(mapping);
    EXPECT_TRUE(blank(picture(*ours_)));
  }
}
