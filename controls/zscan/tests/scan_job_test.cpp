// Jobs of the scan control on the simulated board: the order of the calls
// and events, the pages started ahead, the endings, and the pages written.

#include <algorithm>

#include "filterhub.h"
#include "scan_job_fixture.h"
#include "zrq/storage.h"

namespace zscantest {
namespace {

using zv::container::Event;

constexpr LONG kPaperOut = 20025;  // -37, the feeder is empty
constexpr LONG kWriteFailed = 20099;

class ScanJob : public ScanJobForm {
 protected:
  // Batch (1) or single (0) mode, and the file every page is written to.
  void batch_into(const std::string& file, SHORT method = 1) {
    ASSERT_EQ(set(u"DeviceMethod", short_value(method)), 0);
    handlers_["PageEnd"] = [this, file](const Event&) { EXPECT_EQ(set(u"PEFileName", text_value(file.c_str())), 0); };
  }
  // The log from the first `from` on.
  std::string log_from(const std::string& from) const {
    const std::string all = joined();
    const size_t at = all.find(from);
    return at == std::string::npos ? "" : all.substr(at);
  }
  LONG pages_of(const std::string& file) {
    DWORD pages = 0;
    EXPECT_EQ(ZVGetPageCount(control().GetStorageSession(), file.c_str(), &pages), 0) << file;
    return static_cast<LONG>(pages);
  }
};

TEST_F(ScanJob, ABatchJobRunsInItsOrderAndHandsThePagesToTheView) {
  reserve();
  create("View1", "ZVIEW.ZviewCtrl.1");
  ASSERT_EQ(set(u"DisplayCtl1", long_value(number_of("View1"))), 0);
  batch_into("C:\\ZIVRA\\letters.tif");
  ASSERT_EQ(action(4), 0);
  const std::string page =
      "ZRQ_ImageStore ZVStorageImageCopy PageEnd ZVCreateDoc ZVStorageImageCopy ZVCloseDoc PageDone(0) ";
  EXPECT_EQ(joined(), "ZVScanJob(-1) BatchStart PageStart ZVScanStart PageStart ZVScanStart " + page +
                          "PageStart ZVScanStart " + page + "PageStart ZVScanStart ZRQ_ImageStore Error(" +
                          std::to_string(kPaperOut) + ") BatchEnd ZVScanAbort ZVTasksFlush ");
  EXPECT_EQ(pages_of("C:\\ZIVRA\\letters.tif"), 1) << "overwrite mode replaces page 1";
  const std::string handed = "PrivateFileName=C:\\ZIVRA\\letters.tif;PrivatePageNum=1;PrivateScanHID=1;PrivateAction=1;";
  EXPECT_EQ(text_of("View1", u"Received"), "PrivateScanDispatch=" + std::to_string(number_of("Scan1")) + ";" +
                                               handed + handed + "PrivatePageNum=1;PrivateScanHID=0;PrivateAction=1;");
  EXPECT_GT(long_of("View1", u"ScanWidth"), 0) << "the display copy is a page";
  EXPECT_EQ(get_long(u"DeviceBusy"), 0);
}

// Without a view the page goes straight into the output compression, and a
// page whose PageEnd names no file is not written.
TEST_F(ScanJob, APageWithoutAFileIsNotWritten) {
  reserve();
  ASSERT_EQ(set(u"DeviceMethod", short_value(1)), 0);
  ASSERT_EQ(action(4), 0);
  EXPECT_EQ(count("PageEnd"), 2u);
  EXPECT_EQ(count("ZVCreateDoc"), 0u);
  EXPECT_EQ(count("PageDone(0)"), 2u);
}

TEST_F(ScanJob, PagesStartedAhead) {
  reserve();
  struct Case {
    SHORT method, cache;
    bool duplex;
    size_t started;
  };
  const Case cases[] = {{0, 1, false, 1}, {0, 1, true, 2}, {1, 1, false, 2}, {1, 3, true, 8}, {1, 0, false, 1}};
  recorder().answers["ZVScanStart"] = [] { return ZERR{0}; };
  recorder().answers["ZRQ_ImageStore"] = [] { return ZERR{-52}; };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "method " << c.method << " cache " << c.cache << " duplex " << c.duplex);
    log().clear();
    ASSERT_EQ(set(u"DeviceMethod", short_value(c.method)), 0);
    ASSERT_EQ(set(u"DeviceCache", short_value(c.cache)), 0);
    ASSERT_EQ(set(u"ScanDuplex", VARIANT{.vt = VT_BOOL, .boolVal = c.duplex ? VARIANT_TRUE : VARIANT_FALSE}), 0);
    ASSERT_EQ(action(4), 0);
    const auto first_poll = std::find(log().begin(), log().end(), "ZRQ_ImageStore");
    EXPECT_EQ(static_cast<size_t>(std::count(log().begin(), first_poll, "ZVScanStart")), c.started);
    EXPECT_EQ(log().back(), "ZVTasksFlush");
    EXPECT_EQ(count("Error(20028)"), 0u) << "-52 ends the job quietly";
  }
}

TEST_F(ScanJob, AFailedWriteTakesThePageOutAndEndsTheJob) {
  reserve();
  batch_into("C:\\ZIVRA\\doc.tif");
  recorder().fail_document_copy = true;
  ASSERT_EQ(action(4), 0);
  EXPECT_EQ(log_from("ZVCreateDoc"), "ZVCreateDoc ZVStorageImageCopy ZVStorageDocRemoveImage ZVCloseDoc Error(" +
                                         std::to_string(kWriteFailed) + ") BatchEnd ZVScanAbort ZVTasksFlush ");
  EXPECT_EQ(count("PageDone(0)"), 0u);
}

TEST_F(ScanJob, AStartThatFailsFiresErrorAndBatchEndOrRaises) {
  reserve();
  ASSERT_EQ(set(u"DeviceMethod", short_value(1)), 0);
  recorder().answers["ZVScanJob(-1)"] = [] { return ZERR{-112}; };
  EXPECT_EQ(action(4), 0);
  EXPECT_EQ(joined(), "ZVScanJob(-1) Error(20013) BatchEnd ");
  EXPECT_EQ(get_long(u"DeviceBusy"), 0);
  log().clear();
  EXPECT_EQ(action(5), 20013);
  EXPECT_EQ(joined(), "ZVScanJob(-1) ");
  EXPECT_EQ(get_long(u"DeviceBusy"), 0);
  EXPECT_EQ(get_long(u"Action"), 5);
  EXPECT_EQ(action(14), 20022);
  EXPECT_EQ(get_long(u"Action"), 14);
}

TEST_F(ScanJob, AStartNeedsAReservedIdleDevice) {
  EXPECT_EQ(action(4), 0) << "the synchronous start reports through its events";
  EXPECT_EQ(joined(), "Error(20013) BatchEnd ");
  EXPECT_EQ(action(5), 20013);
  EXPECT_EQ(action(6), 20013);
}

// Stop from PageDone: the page started ahead still comes in, nothing more
// is started, then BatchEnd.
class StoppedJob : public ScanJob {
 protected:
  StoppedJob() { sheets_ = 5; }
};

TEST_F(StoppedJob, StopLetsTheStartedPagesIn) {
  reserve();
  batch_into("C:\\ZIVRA\\stopped.tif");
  ASSERT_EQ(set(u"IOWriteMode", short_value(2)), 0);
  handlers_["PageDone"] = [this](const Event&) {
    if (count("PageDone(0)") == 1) EXPECT_EQ(action(6), 0);
  };
  ASSERT_EQ(action(4), 0);
  EXPECT_EQ(count("PageEnd"), 2u);
  EXPECT_EQ(count("PageStart"), 2u);
  EXPECT_EQ(count("ZVScannerStop"), 1u);
  EXPECT_EQ(log().back(), "ZVTasksFlush");
  EXPECT_EQ(count("Error(" + std::to_string(kPaperOut) + ")"), 0u);
  EXPECT_EQ(pages_of("C:\\ZIVRA\\stopped.tif"), 2);
}

// Write modes: overwrite replaces page 1, insert (into a document that is
// there: the first page makes it) and append add pages; append gives PEPage
// the document's count.
struct WriteMode {
  SHORT mode;
  LONG pages;
};

class WrittenJob : public ScanJob, public testing::WithParamInterface<WriteMode> {
 protected:
  WrittenJob() { sheets_ = 3; }
};

TEST_P(WrittenJob, WriteModesGiveTheirPageCounts) {
  reserve();
  const std::string file = "C:\\ZIVRA\\mode" + std::to_string(GetParam().mode) + ".tif";
  batch_into(file);
  std::vector<LONG> pages;
  ASSERT_EQ(set(u"IOWriteMode", short_value(GetParam().mode == 1 ? 0 : GetParam().mode)), 0);
  handlers_["PageDone"] = [&](const Event&) {
    pages.push_back(control().PEPage);
    EXPECT_EQ(set(u"IOWriteMode", short_value(GetParam().mode)), 0);
  };
  ASSERT_EQ(action(4), 0);
  EXPECT_EQ(pages_of(file), GetParam().pages);
  if (GetParam().mode == 2) EXPECT_EQ(pages, (std::vector<LONG>{1, 2, 3}));
}

INSTANTIATE_TEST_SUITE_P(Modes, WrittenJob, testing::Values(WriteMode{0, 1}, WriteMode{1, 3}, WriteMode{2, 3}));

}  // namespace
}  // namespace zscantest
