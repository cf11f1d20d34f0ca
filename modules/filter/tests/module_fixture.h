#pragma once
// The image-cleanup modules' tests: a module loaded by name as a scheduler
// loads it, its settings by message, pages drawn pixel by pixel held by
// in-memory descriptors, and an attribute store whose current image store
// holds the page.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "filterhub.h"
#include "ipl/formats.h"
#include "ipl/image.h"
#include "ipl/storage.h"
#include "run_pages.h"
#include "stgfilter.h"
#include "test_files.h"
#include "zas.h"
#include "zpm310.h"

namespace modtest {

using cleantest::Page;

inline DWORD_PTR ptr(const void* p) { return reinterpret_cast<DWORD_PTR>(p); }

// An in-memory descriptor holding `image` and described by it.
inline ImageDesc descriptor_of(HIPLIMAGE image) {
  constexpr DWORD kHoldAndDescribe = 175;
  ImageDesc desc = 0;
  EXPECT_EQ(IPLStorageCreateDescrip(0, 14, &desc, IPL_STG_BY_ID), 0);
  ZERR status = 0;
  SetImageAttr(desc, kHoldAndDescribe, static_cast<LPARAM>(image), &status);
  EXPECT_EQ(status, 0);
  return desc;
}
inline ImageDesc descriptor_of(const Page& page, DWORD dpi = 300) {
  return descriptor_of(cleantest::image_of(page, dpi));
}

// The page a descriptor holds, in any line form.
inline Page page_of_descriptor(ImageDesc desc) {
  ImageDesc memory = 0;
  HIPLIMAGE image = 0;
  EXPECT_EQ(IPLStorageGetImage(desc, &memory, &image, ZGCOMPREE, 0), 0);
  EXPECT_EQ(memory, desc);
  return image != 0 ? cleantest::page_of(image) : Page();
}

inline DWORD attribute(ImageDesc desc, DWORD id) {
  ZERR status = 0;
  const DWORD value = GetImageAttr(desc, id, &status);
  EXPECT_EQ(status, 0) << id;
  return value;
}

// An 8-bit page of 8 x 2 pixels.
inline HIPLIMAGE gray_image() {
  static constexpr uint8_t kGray[16] = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150};
  HIPLIMAGE image = 0;
  EXPECT_EQ(IPLImageOpen(&image), 0);
  ipltest::shape(image, 8, 2, ZGCOMPRAW, 8);
  EXPECT_EQ(IPLImageDataStore(image, kGray, 8, 2, IPL_STORE_LAST), 0);
  return image;
}

// A page of dots, strokes and holes that every filter changes.
inline Page speckled(int w = 120, int h = 90, unsigned seed = 7) {
  std::mt19937 rng(seed);
  Page page = cleantest::random_page(rng, w, h, 0.35, 9);
  page.fill(20, 20, 60, 5);
  page.fill(30, 10, 4, 60);
  return page;
}

class ModuleTest : public testing::Test {
 protected:
  explicit ModuleTest(std::string file) : file_(std::move(file)) {}
  void SetUp() override {
    // The in-memory filter is loaded from [Defaults] FilterPath.
    ztest::write_file(ztest::native("C:\\WINDOWS\\Zivra200.ini"),
                      "[Defaults]\r\nFilterPath=" + ztest::output_dir() + "\r\n");
    LONG count = 0;
    ASSERT_EQ(IPLOpen(&count, nullptr), 0);
    ASSERT_EQ(ZPM_ProcessCreate((ztest::output_dir() + "/" + file_).c_str(), nullptr, &module_), 0);
  }
  void TearDown() override {
    if (module_ != 0) {
      const DWORD held = value_of(ZPM_SET_IMAGE);
      if (held != 0) DeleteImageDesc(held);
      EXPECT_EQ(ZPM_ProcessDestroy(module_), 0);
    }
    while (root_ != 0 && ZAS_Release(root_) == 0) {
    }
    IPLClose(nullptr, nullptr);  // after the last descriptor of its in-memory filter
  }

  ZERR get(DWORD id, DWORD* value, LONG index = 0) {
    return ZPM_CallProcessProc(module_, ZPM_MSG_GET, id, index, ptr(value), 4);
  }
  DWORD value_of(DWORD id, LONG index = 0) {
    DWORD v = 0xDEADBEEF;
    EXPECT_EQ(get(id, &v, index), 0) << std::hex << id;
    return v;
  }
  std::string text_of(DWORD id) {
    char text[256] = {};
    EXPECT_EQ(ZPM_CallProcessProc(module_, ZPM_MSG_GET, id, 0, ptr(text), sizeof text), 0) << std::hex << id;
    return text;
  }
  ZERR set(DWORD id, DWORD value, LONG index = 0) {
    return ZPM_CallProcessProc(module_, ZPM_MSG_SET, id, index, value, 4);
  }
  ZERR command(DWORD number) { return ZPM_CallProcessProc(module_, ZPM_MSG_COMMAND, number, 0, 0, 0); }
  ZERR run() { return command(ZPM_CMD_PROCESS); }

  // Hands the module the descriptor as its current image.
  void hold(ImageDesc desc) { ASSERT_EQ(set(ZPM_SET_IMAGE, desc), 0); }
  // The page in hID after a command.
  Page held_page() {
    const DWORD desc = value_of(ZPM_SET_IMAGE);
    EXPECT_NE(desc, 0u);
    return desc != 0 ? page_of_descriptor(desc) : Page();
  }

  // A store whose current image store (front) holds `page`; the frame gets
  // a reference of its own.
  void store_with(ImageDesc page) {
    ASSERT_EQ(ZAS_Create(&root_), 0);
    ZASStore ui = 0;
    ASSERT_EQ(ZAS_Create(&ui), 0);
    ASSERT_EQ(ZAS_SetSettingAttrStoreChild(root_, "ui.bag", "Attribute.Value", ui), 0);
    ASSERT_EQ(ZAS_Release(ui), 0);
    ASSERT_EQ(ZAS_UtilReInitImageTree(root_), 0);
    if (page != 0) {
      ASSERT_EQ(ZAS_UtilUpdateStoredImages(root_, page, FALSE), 0);
    }
    ASSERT_EQ(ZAS_AddRef(root_), 0);
    ASSERT_EQ(set(ZPM_SET_ATTRIBUTE_STORE, root_), 0);
  }
  DWORD stored(ZASStore store, const char* group) {
    DWORD v = 0xDEADBEEF;
    EXPECT_GE(ZAS_GetSettingDword(store, group, "Attribute.Value", &v), 0) << group;
    return v;
  }
  // The current image store, with a reference the caller releases.
  ZASStore current() {
    ZASStore bag = 0;
    EXPECT_EQ(ZAS_UtilGetCurrentBag(root_, TRUE, &bag), 0);
    return bag;
  }
  ImageDesc stored_page(ZASStore bag) {
    ImageDesc image = 0;
    EXPECT_EQ(ZAS_GetSettingImage(bag, "Image", "Attribute.Value", &image), 0);
    return image;
  }

  std::string file_;
  ZPMHandle module_ = 0;
  ZASStore root_ = 0;
};

}  // namespace modtest
