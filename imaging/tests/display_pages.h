#pragma once
// Pages held by in-memory descriptors, and device rasters to draw them on,
// for the display and palette tests.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "imglib.h"
#include "ipl_images.h"
#include "stgfilter.h"
#include "win/ui/device.h"
#include "win/ui/picture.h"

namespace disptest {

// A page's pixels: 1 bit (true black), or 1 or 3 bytes a pixel (blue,
// green, red for colour), rows top first without padding.
struct Pixels {
  DWORD width = 0, height = 0, bits = 1, samples = 1;
  std::vector<uint8_t> bytes;  // one byte a pixel for 1-bit pages (1 black)

  size_t pixel_bytes() const { return bits == 1 ? 1 : samples; }
  uint8_t* at(DWORD x, DWORD y) { return &bytes[(size_t{y} * width + x) * pixel_bytes()]; }
  const uint8_t* at(DWORD x, DWORD y) const { return &bytes[(size_t{y} * width + x) * pixel_bytes()]; }

  static Pixels make(DWORD w, DWORD h, DWORD bits, DWORD samples,
                     const std::function<void(DWORD, DWORD, uint8_t*)>& pixel) {
    Pixels p{w, h, bits, samples, {}};
    p.bytes.resize(size_t{w} * h * p.pixel_bytes());
    for (DWORD y = 0; y < h; ++y)
      for (DWORD x = 0; x < w; ++x) pixel(x, y, p.at(x, y));
    return p;
  }
};

// An in-memory descriptor holding the page as an image: run lines for a
// bitonal page, a packed bitmap otherwise. Deleted with the fixture.
class MemoryPage {
 public:
  MemoryPage(const Pixels& p, DWORD xres = 200, DWORD yres = 200, const std::vector<uint8_t>* palette = nullptr) {
    HIPLIMAGE image = 0;
    EXPECT_EQ(IPLImageOpen(&image), 0);
    ipltest::shape(image, p.width, p.height, p.bits == 1 ? ZGCOMPRAW : ZGCOMPPACKDIB, p.bits, p.samples);
    ipltest::set(image, IPLI_nHDpi, xres);
    ipltest::set(image, IPLI_nVDpi, yres);
    if (p.bits == 8 && p.samples == 1) {
      std::vector<uint8_t> ramp(1024);
      for (unsigned i = 0; i < 256; ++i) ramp[i * 4] = ramp[i * 4 + 1] = ramp[i * 4 + 2] = static_cast<uint8_t>(i);
      const std::vector<uint8_t>& entries = palette != nullptr ? *palette : ramp;
      EXPECT_EQ(IPLImageSet(image, IPLI_Palette, 0, reinterpret_cast<DWORD_PTR>(entries.data()), 1024), 0);
    }
    const DWORD pitch = ipltest::get(image, IPLI_nPitch);
    std::vector<uint8_t> rows(size_t{pitch} * p.height, 0);
    for (DWORD y = 0; y < p.height; ++y) {
      uint8_t* row = &rows[size_t{y} * pitch];
      if (p.bits == 1) {
        for (DWORD x = 0; x < p.width; ++x) {
          if (*p.at(x, y)) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
      } else {
        std::memcpy(row, p.at(0, y), size_t{p.width} * p.samples);
      }
    }
    EXPECT_EQ(IPLImageDataStore(image, rows.data(), pitch, p.height, IPL_STORE_LAST), 0);
    if (p.bits == 1) {
      EXPECT_EQ(IPLImageConvert(image, ZGCOMPREE), 0);
    }
    EXPECT_EQ(IPLStorageCreateDescrip(0, STGFLT_ID_MEMORY, &desc_, IPL_STG_BY_ID), 0);
    ZERR s = 0;
    SetImageAttr(desc_, 175, static_cast<LPARAM>(image), &s);  // hold the image and describe the descriptor by it
    EXPECT_EQ(s, 0);
  }
  ~MemoryPage() {
    if (desc_ != 0) DeleteImageDesc(desc_);
  }
  MemoryPage(const MemoryPage&) = delete;
  MemoryPage& operator=(const MemoryPage&) = delete;
  ImageDesc get() const { return desc_; }
  HIPLIMAGE image() const {
    ZERR s = 0;
    return static_cast<HIPLIMAGE>(GetImageAttr(desc_, IMGATTR_MEMIMAGE, &s));
  }

 private:
  ImageDesc desc_ = 0;
};

// A device DC of its own raster (white at the start), deleted with the
// fixture; its pixels read back as 24-bit colours.
class Device {
 public:
  Device(int width, int height, int bits, int technology = DT_RASDISPLAY) {
    const ZwinDeviceInfo info{technology, width, height, bits, 96, 96};
    dc_ = zwin_create_device_dc(&info);
    EXPECT_NE(dc_, 0u);
  }
  ~Device() {
    if (dc_ != 0) DeleteDC(dc_);
  }
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;
  HDC dc() const { return dc_; }

  zwin::ui::Picture picture() const {
    zwin::ui::Picture p;
    EXPECT_TRUE(zwin::ui::render_bitmap(static_cast<HBITMAP>(GetCurrentObject(dc_, OBJ_BITMAP)), &p));
    return p;
  }

 private:
  HDC dc_ = 0;
};

// A settings object of the library, closed with the fixture.
class Settings {
 public:
  Settings() { EXPECT_EQ(IPLSettingsOpen(&handle_), 0); }
  ~Settings() {
    if (handle_ != 0) IPLSettingsClose(handle_);
  }
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;
  operator HIPLSETTINGS() const { return handle_; }
  void set(DWORD id, LONG value) { EXPECT_EQ(IPLSettingsSet(handle_, id, 0, static_cast<DWORD>(value), 4), 0) << id; }
  LONG get(DWORD id) const {
    LONG v = 0;
    EXPECT_EQ(IPLSettingsGet(handle_, id, 0, &v, sizeof v), 0) << id;
    return v;
  }

 private:
  HIPLSETTINGS handle_ = 0;
};

}  // namespace disptest
