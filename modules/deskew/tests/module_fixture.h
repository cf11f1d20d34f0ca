/*
 * Gives each test its own module instance and the means to send it settings and pages by messages.
 * Set-up opens the image library before it creates the process, and tear-down ends them in the
 * reverse order. A page goes in as a descriptor through the image setting, and the descriptor read
 * back after the run yields the resulting bitmap. Settings stay in force between runs of the same
 * test.
 */
#pragma once
// The deskew module loaded by name as a scheduler loads it, with command 1
// run on pages through in-memory descriptors.

#include "instance.h"
#include "skew_pages.h"
#include "test_files.h"
#include "zpm310.h"

namespace skwtest {

inline DWORD_PTR ptr(const void* p) { return reinterpret_cast<DWORD_PTR>(p); }

class DeskewModule : public testing::Test {
 protected:
  void SetUp() override {
    ztest::write_file(ztest::native("C:\\WINDOWS\\Zivra200.ini"), "[Defaults]\r\nFilterPath=" + ztest::output_dir() + "\r\n");
    LONG count = 0;
    ASSERT_EQ(IPLOpen(&count, nullptr), 0);
    ASSERT_EQ(ZPM_ProcessCreate((ztest::output_dir() + "/deskewmod.zpm").c_str(), nullptr, &module_), 0);
  }
  void TearDown() override {
    if (module_ != 0) {
      EXPECT_EQ(ZPM_ProcessDestroy(module_), 0);
    }
    IPLClose(nullptr, nullptr);
  }

  ZERR get(DWORD id, DWORD* value) { return ZPM_CallProcessProc(module_, ZPM_MSG_GET, id, 0, ptr(value), 4); }
  DWORD value_of(DWORD id) {
    DWORD v = 0xDEADBEEF;
    EXPECT_EQ(get(id, &v), 0) << std::hex << id;
    return v;
  }
  // The value itself travels in the parameter where get passes an address.
  ZERR set(DWORD id, DWORD value) { return ZPM_CallProcessProc(module_, ZPM_MSG_SET, id, 0, value, 4); }
  ZERR run() { return ZPM_CallProcessProc(module_, ZPM_MSG_COMMAND, ZPM_CMD_PROCESS, 0, 0, 0); }

  // Command 1 on a bitmap; the page afterwards, as run-transition lines.
  ZERR run_on(const Bitmap& page, Bitmap* after = nullptr, DWORD* format = nullptr) {
    EXPECT_EQ(set(ZPM_SET_IMAGE, descriptor_of(image_of(page))), 0);
    const ZERR status = run();
    // Read back even when the run failed, so that the descriptor is still deleted below.
    const DWORD out = value_of(ZPM_SET_IMAGE);
    if (out != 0) {
      ImageDesc memory = 0;
      HIPLIMAGE image = 0;
      ZERR s = 0;
      if (format != nullptr) *format = GetImageAttr(out, IMGATTR_MEMKIND, &s);
      EXPECT_EQ(IPLStorageGetImage(out, &memory, &image, ZGCOMPREE, 0), 0);
      if (after != nullptr) *after = bitmap_of(image);
      DeleteImageDesc(out);
    }
    return status;
  }

  ZPMHandle module_ = 0;
};

}  // namespace skwtest
