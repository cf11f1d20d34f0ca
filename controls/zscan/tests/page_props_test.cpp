// The page properties in and outside their events, on jobs of the
// simulated board.

#include <cstring>
#include <string>

#include "scan_job_fixture.h"
#include "stgfilter.h"
#include "zrq/storage.h"

namespace zscantest {
namespace {

using zv::container::Event;

// Runs scan and disk jobs and uses the page properties from inside the event handlers, where they
// are open, and from outside, where they answer 70. The PS properties are used in PageStart and
// the PE properties in PageEnd. action(4) runs the job and calls the handlers before it returns,
// so they can fill locals of the test that are checked afterwards. Those locals are captured by
// reference and must outlive the job. The disk tests feed a job from a scanned document or from a
// bitmap in memory.
class PageProps : public ScanJobForm {
 protected:
  // Gives only the error number of the get, 0 when it is allowed, and drops the value. Use
  // get_long where the value matters.
  LONG read(const char16_t* property) {
    Held scan = get("Scan1");
    Answer a;
    invoke(a, scan, property, DISPATCH_PROPERTYGET);
    return a.number();
  }
};

TEST_F(PageProps, OutsideTheirEventsThePageValuesAreDenied) {
  for (const char16_t* name : {u"PSFileName", u"PSFront", u"PSPage", u"PSPageCount", u"PSHorizontalDpi", u"PSHImage",
                               u"PEFileName", u"PEFront", u"PEImageWidth", u"PEPage", u"PEDelete", u"PEColorMode",
                               u"PEDocumentCount", u"PEHImage", u"PAhDC"}) {
    EXPECT_EQ(read(name), 70) << zwin::wide_to_ansi(name);
  }
  EXPECT_EQ(set(u"PSFileName", text_value("a.tif")), 70);
  EXPECT_EQ(set(u"PEFileName", text_value("a.tif")), 70);
  EXPECT_EQ(set(u"PEPage", short_value(1)), 70);
  // HImageFormat is not tied to an event, so a bad value meets the range check and gives 380 here,
  // not 70.
  EXPECT_EQ(set(u"HImageFormat", short_value(3)), 380);
  EXPECT_EQ(set(u"PEBitSex", short_value(3)), 70) << "the window before the range";
  // Obsolete properties answer 20233 even outside the events, where their neighbours give 70.
  for (const char16_t* name : {u"PEHBitmap", u"PSHDib", u"BSDocumentCount", u"BSImageAddress"}) {
    EXPECT_EQ(read(name), 20233) << zwin::wide_to_ansi(name);
  }
  // At design time the same reads change from 70 to 394.
  form_->set_user_mode(FALSE);
  EXPECT_EQ(read(u"PSFileName"), 394);
  EXPECT_EQ(read(u"PEImageAddress"), 394);
}

// In PageEnd of a scanner job: the values the job filled, the refusals,
// PEPage on a filter of single images, and the deletion mark.
TEST_F(PageProps, PageEndValues) {
  reserve();
  ASSERT_EQ(set(u"IOStgFlt", text_value("TIFF")), 0);
  ASSERT_EQ(set(u"DeviceMethod", short_value(1)), 0);
  std::vector<LONG> deleted;
  LONG size = 0;
  handlers_["PageStart"] = [&](const Event&) {
    EXPECT_EQ(get_long(u"PSFront"), -1);
    EXPECT_EQ(get_long(u"PSHorizontalDpi"), get_long(u"ScanDpi")) << "a scanner page has the scan's resolution";
    EXPECT_EQ(read(u"PSPageCount"), 70) << "no disk source";
    EXPECT_EQ(read(u"PEFront"), 70);
    // The longest name accepted is 255 characters; 256 are refused with 20087. PEFileName has the
    // same limit in PageEnd.
    EXPECT_EQ(set(u"PSFileName", text_value(std::string(256, 'a').c_str())), 20087);
    EXPECT_EQ(set(u"PSFileName", text_value(std::string(255, 'a').c_str())), 0);
    // Clears the long name again. In this scanner job an empty name does not end the job, as it
    // does in a disk job: PageEnd still follows with an image.
    EXPECT_EQ(set(u"PSFileName", text_value("")), 0);
  };
  handlers_["PageEnd"] = [&](const Event&) {
    size = get_long(u"PEImageSize");
    EXPECT_GT(size, 0);
    EXPECT_GT(get_long(u"PEImageWidth"), 0);
    EXPECT_GT(get_long(u"PEImageHeight"), 0);
    EXPECT_EQ(get_long(u"PEColorMode"), 1) << "bitonal";
    EXPECT_NE(get_long(u"PEHorizontalDpi"), 0);
    EXPECT_EQ(read(u"PSFileName"), 70);
    EXPECT_EQ(set(u"PEPage", short_value(2)), 20027);
    EXPECT_EQ(get_long(u"PEPage"), 1);
    // The same put that gave 70 outside the event now gets as far as the range check.
    EXPECT_EQ(set(u"PEBitSex", short_value(3)), 380);
    EXPECT_EQ(set(u"PEFileName", text_value(std::string(256, 'b').c_str())), 20087);
    deleted.push_back(get_long(u"PEDelete"));
    // The next page (the same sheet again) against a limit of this size,
    // then one above it.
    EXPECT_EQ(set(u"DeviceDeleteChecked", bool_value(true)), 0);
    EXPECT_EQ(set(u"DeviceDelete", long_value(deleted.size() == 1 ? size : size + 1)), 0);
  };
  // By BatchEnd the PE values are closed again.
  handlers_["BatchEnd"] = [&](const Event&) { EXPECT_EQ(read(u"PEImageWidth"), 70); };
  ASSERT_EQ(action(4), 0);
  // Two marks mean that PageEnd came twice. The first was read before the handler set a limit, the
  // second under a limit equal to the first page's size, and a page of just that size is not
  // marked.
  EXPECT_EQ(deleted, (std::vector<LONG>{0, 0}));
}

// A disk job reads the pages of a document that a scan wrote: PSPage
// within the file's pages, the page values of the file.
class DiskPages : public PageProps {
 protected:
  // Set in the constructor, so the values are in place before the fixture's SetUp runs. The three
  // sheets are the three pages that the tests below count on.
  DiskPages() {
    sheets_ = 3;
    disk_source_ = true;
  }
};

// First scans three sheets into one document, then reads it back in a disk job that writes one
// file a page, and last compares the two sets through the storage functions.
TEST_F(DiskPages, ADiskJobReadsTheScannedDocumentBack) {
  const std::string document = "C:\\ZIVRA\\scanned.tif";
  reserve();
  ASSERT_EQ(set(u"DeviceMethod", short_value(1)), 0);
  ASSERT_EQ(set(u"IOWriteMode", short_value(2)), 0);
  // The same name for each page, together with write mode 2, collects the pages in one file;
  // PSPageCount gives 3 for it later.
  handlers_["PageEnd"] = [&](const Event&) { EXPECT_EQ(set(u"PEFileName", text_value(document.c_str())), 0); };
  ASSERT_EQ(action(4), 0);
  ASSERT_EQ(count("PageDone(0)"), 3u);
  // Now back from the disk: single TIFF files, one a page.
  ASSERT_EQ(action(2), 0);
  // The counts below are for the second job alone. Without the clearing, PageDone(0) would stand
  // at 6 and the single files would not be numbered from 1.
  log().clear();
  reserve(true);
  ASSERT_EQ(set(u"IOStgFlt", text_value("TIFF")), 0);
  ASSERT_EQ(set(u"IOWriteMode", short_value(0)), 0);
  // The page to ask for next. PageStart comes with 1, 2 and 3, and the fourth time, with 4, it
  // ends the job.
  SHORT next = 1;
  handlers_["PageStart"] = [&](const Event&) {
    if (next == 1) {
      EXPECT_EQ(read(u"PSPageCount"), 64) << "no file named yet";
    }
    if (next > 3) {
      // The name would stay: an empty one ends the job.
      EXPECT_EQ(set(u"PSFileName", text_value("")), 0);
      return;
    }
    // The file has to be named before its page count and page can be used. Page 4 of 3 is refused
    // with 20107 and 0 is accepted, but the last put decides which page is read.
    EXPECT_EQ(set(u"PSFileName", text_value(document.c_str())), 0);
    EXPECT_EQ(get_long(u"PSPageCount"), 3);
    EXPECT_EQ(get_long(u"PSColorMode"), 1);
    EXPECT_EQ(set(u"PSPage", short_value(4)), 20107);
    EXPECT_EQ(set(u"PSPage", short_value(0)), 0);
    EXPECT_EQ(set(u"PSPage", short_value(next)), 0);
    ++next;
  };
  handlers_["PageEnd"] = [&](const Event&) {
    // The event is already counted when its handler runs, so the names go from single1.tif to
    // single3.tif.
    const std::string file = "C:\\ZIVRA\\single" + std::to_string(count("PageEnd")) + ".tif";
    EXPECT_EQ(set(u"PEFileName", text_value(file.c_str())), 0);
  };
  ASSERT_EQ(action(4), 0);
  EXPECT_EQ(count("PageDone(0)"), 3u);
  // The fourth PageStart, with its empty name, starts no disk read.
  EXPECT_EQ(count("ZVDiskStart"), 3u);
  EXPECT_EQ(joined().find("Error"), std::string::npos) << "an empty name ends the job quietly";
  EXPECT_EQ(log().back(), "ZVTasksFlush");
  const ZVStorageHandle storage = control().GetStorageSession();
  for (DWORD page = 1; page <= 3; ++page) {
    SCOPED_TRACE(page);
    const std::string single = "C:\\ZIVRA\\single" + std::to_string(page) + ".tif";
    DWORD pages = 0;
    ASSERT_EQ(ZVGetPageCount(storage, single.c_str(), &pages), 0);
    EXPECT_EQ(pages, 1u);
    for (DWORD attribute : {DWORD{IMGATTR_WIDTH}, DWORD{IMGATTR_HEIGHT}, DWORD{IMGATTR_BITSPERSAMPLE}}) {
      // Page n of the document is held against page 1 of the nth single file. Both calls must also
      // return 0, so two untouched zeros cannot pass as equal.
      DWORD scanned = 0, read_back = 0;
      EXPECT_EQ(ZVGetImageAttributeEx(storage, document.c_str(), page, attribute, &scanned), 0);
      EXPECT_EQ(ZVGetImageAttributeEx(storage, single.c_str(), 1, attribute, &read_back), 0);
      EXPECT_EQ(read_back, scanned) << attribute;
    }
  }
}

// The host gives the page of a disk job as a DIB through PSHImage; the DIB
// stays the host's.
TEST_F(DiskPages, AHostPageAsADib) {
  reserve(true);
  ASSERT_EQ(set(u"HImageFormat", short_value(2)), 0);
  EXPECT_EQ(set(u"PSHImage", long_value(1)), 70) << "outside PageStart";
  // A 64 x 32 page, white with a black band, bottom row first.
  const LONG width = 64, height = 32, stride = 8;
  // A 40-byte header, 8 bytes for two palette entries and 8 x 32 = 256 bytes of pixels, 304 in
  // all. At one bit a pixel, 64 pixels fill 8 bytes, which already meets the 4-byte alignment of
  // DIB rows.
  const HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE, sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD) + stride * height);
  auto* bytes = static_cast<BYTE*>(GlobalLock(dib));
  BITMAPINFOHEADER info{sizeof info, width, height, 1, 1, BI_RGB, 0, 0, 0, 2, 0};
  std::memcpy(bytes, &info, sizeof info);
  // Entry 0 is white and entry 1 black, so a 0x00 byte is eight white pixels and 0xFF eight black
  // ones.
  const RGBQUAD palette[2] = {{255, 255, 255, 0}, {0, 0, 0, 0}};
  std::memcpy(bytes + sizeof info, palette, sizeof palette);
  // Rows 11 to 19, counted from the bottom, are black.
  for (LONG y = 0; y < height; ++y)
    std::memset(bytes + sizeof info + sizeof palette + stride * y, y > 10 && y < 20 ? 0xFF : 0x00, stride);
  GlobalUnlock(dib);
  handlers_["PageStart"] = [&](const Event&) {
    // The first PageStart hands over the DIB and the second ends the job, which is why a single
    // ZVDiskStart is expected.
    if (count("PageStart") == 1) {
      EXPECT_EQ(set(u"PSHImage", long_value(static_cast<LONG>(dib))), 0);
      EXPECT_EQ(get_long(u"PSHImage"), static_cast<LONG>(dib));
    } else {
      EXPECT_EQ(set(u"PSFileName", text_value("")), 0);
    }
  };
  LONG got_width = 0;
  handlers_["PageEnd"] = [&](const Event&) { got_width = get_long(u"PEImageWidth"); };
  ASSERT_EQ(set(u"DeviceMethod", short_value(1)), 0);
  ASSERT_EQ(action(4), 0);
  EXPECT_EQ(count("ZVDiskStart"), 1u) << joined();
  EXPECT_EQ(count("PageDone(0)"), 1u) << joined();
  EXPECT_EQ(got_width, width);
  // GlobalSize gives 0 for a handle that is no longer valid, so this shows that the job did not
  // free the memory. The test frees it itself.
  EXPECT_NE(GlobalSize(dib), 0u) << "the host's DIB is still there";
  GlobalFree(dib);
}

}  // namespace
}  // namespace zscantest
