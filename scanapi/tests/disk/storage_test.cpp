// Storage sessions through the scanning API: opened on the main INI file's
// filter lists, reached by ZRQ_Get and ZRQ_Set, closed with the session.

#include "session_fixture.h"

namespace zrqtest {
namespace {

class StorageTest : public SessionTest {
 protected:
  static void filter_lists(const std::string& storageList) {
    ztest::write_file("C:\\WINDOWS\\Zivra200.ini",
                      "[Defaults]\r\nFilterPath=" + ztest::output_dir() + "\r\n[WIN32 Storage Filters]\r\n" +
                          storageList + "[WIN32 Document Filters]\r\nDocFlt1=MTIFF, ZTIFD32.FLT, ZTIFF32.FLT\r\n");
  }
};

TEST_F(StorageTest, OpensOnTheMainIniFilterLists) {
  filter_lists("StgFlt1=TIFF,ZTIFF32.FLT\r\n");
  ZVStorageHandle storage = 0;
  ASSERT_EQ(ZVStorageOpen(&storage), ZERR_OK);
  EXPECT_EQ(ZVStorageValidateHandle(storage), ZERR_OK);
  // MTIFF, TIFF and the three built-in filters, read through ZRQ_Get.
  DWORD filters = 0;
  EXPECT_EQ(ZRQ_Get(storage, STG_SET_uActiveFilterMax, 0, 4, &filters), ZERR_OK);
  EXPECT_EQ(filters, 5u);
  char label[12] = {};
  ASSERT_EQ(ZRQ_Set(storage, STG_SET_uActiveFilter, 0, 4, 1), ZERR_OK);
  ASSERT_EQ(ZVStorageGetSetting(storage, STG_SET_szLabel, 0, sizeof label, label), ZERR_OK);
  EXPECT_STREQ(label, "TIFF");
  EXPECT_EQ(ZVStorageClose(storage), ZERR_OK);
  EXPECT_EQ(ZVStorageValidateHandle(storage), ZERR_BAD_HANDLE);
}

TEST_F(StorageTest, AFailedOpenLeavesNoSessionBehind) {
  filter_lists("StgFlt1=TIFF ZTIFF32.FLT\r\n");  // no comma
  ZVStorageHandle storage = 0x1234;
  EXPECT_EQ(ZVStorageOpen(&storage), STG_ERR_NO_FILTER);
  EXPECT_EQ(storage, 0u);
  EXPECT_EQ(zwin_handle_count(), baseline_);
}

TEST_F(StorageTest, CloseDocClearsTheHandlesItWasGiven) {
  filter_lists("");
  ZVStorageHandle storage = 0;
  ASSERT_EQ(ZVStorageOpen(&storage), ZERR_OK);
  ImageDesc image = 0;
  ASSERT_EQ(ZVStorageImageCreate(storage, nullptr, "MEM", FALSE, &image), ZERR_OK);
  ASSERT_NE(image, 0u);
  EXPECT_EQ(ZVCloseDoc(storage, nullptr, &image), ZERR_OK);
  EXPECT_EQ(image, 0u);
  DocDesc document = 0;
  EXPECT_NE(ZVCloseDoc(storage, &document, nullptr), ZERR_OK);  // nothing to close
  BOOL order = 9, colour = 9;
  EXPECT_EQ(ZVGetDefaultBitSexAndColor(0x40, &order, &colour), ZERR_OK);
  EXPECT_EQ(order, 1);
  EXPECT_EQ(colour, 1);
  EXPECT_EQ(ZVStorageClose(storage), ZERR_OK);
}

TEST_F(StorageTest, TheSessionClosesItsStorage) {
  filter_lists("");
  HANDLE s = open();
  ASSERT_EQ(ZVStorageOpen(&record(s).hStorage), ZERR_OK);
  DWORD value = 0;
  EXPECT_EQ(ZRQ_Get(s, ZVS_wTimeout, 0, 4, &value), ZERR_OK);  // a session stays a session
  close(s);  // the fixture sees every handle given back
}

}  // namespace
}  // namespace zrqtest
