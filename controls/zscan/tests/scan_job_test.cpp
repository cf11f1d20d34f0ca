// Jobs of the scan control on the simulated board: the order of the calls
// and events, the pages started ahead, the endings, and the pages written.

#include <algorithm>
#include <cstring>

#include "filterhub.h"
#include "scan_job_fixture.h"
#include "zctl/services.h"
#include "win/testing.h"
#include "win/ui/testing.h"
#include "zvdlg310.h"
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
    ASSERT_EQ(set(u"ScanDuplex", bool_value(c.duplex)), 0);
    ASSERT_EQ(action(4), 0);
    const auto first_poll = std::find(log().begin(), log().end(), "ZRQ_ImageStore");
    EXPECT_EQ(static_cast<size_t>(std::count(log().begin(), first_poll, "ZVScanStart")), c.started);
    EXPECT_EQ(log().back(), "ZVTasksFlush");
    EXPECT_EQ(count("Error(20028)"), 0u) << "-52 ends the job quietly";
  }
}

// The synchronous loop fires Idle once for each pass that finds no page.
TEST_F(ScanJob, IdleOncePerEmptyPass) {
  reserve();
  int polls = 0;
  recorder().image_store = [&](HANDLE, ImageDesc, BOOL* done) {
    *done = FALSE;
    return ++polls <= 3 ? ZERR{-115} : ZERR{-52};
  };
  ASSERT_EQ(action(4), 0);
  EXPECT_EQ(log_from("ZRQ_ImageStore"),
            "ZRQ_ImageStore Idle ZRQ_ImageStore Idle ZRQ_ImageStore Idle ZRQ_ImageStore BatchEnd ZVScanAbort "
            "ZVTasksFlush ");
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


// The image-processing control's annotation and endorsement reach the
// scanner's page start: texts cut to 79 characters, no endorsement of a
// back side; its PSAnnotate goes to bAnnotEnable and back. (The board's
// scanner has a data type of its own, so the session refuses the
// annotation: here the session's put of bAnnotEnable is recorded.)
ZivraOcxServices g_services{};
std::vector<DWORD> g_annotate_puts;
ZERR WINAPI record_set_setting(HANDLE handle, DWORD id, DWORD_PTR value, DWORD size) {
  if (id != 0x10010033) return g_services.set_setting(handle, id, value, size);
  g_annotate_puts.push_back(static_cast<DWORD>(value));
  return 0;
}

TEST_F(ScanJob, TheAnnotationOfTheImageProcessingControl) {
  reserve();
  // Through the base: the table is the control library's own.
  ZivraOcxServices& services = static_cast<CZivraOcx&>(control()).GetServices();
  g_services = services;
  g_annotate_puts.clear();
  services.set_setting = &record_set_setting;
  create("Imgp1", "ZIMGP.ZimgpCtrl.1");
  ASSERT_EQ(set(u"ImageProcCtl", long_value(number_of("Imgp1"))), 0);
  ASSERT_EQ(set(u"ScanDuplex", bool_value(true)), 0);
  const std::string hundred(100, 'x');
  handlers_["PageStart"] = [&](const Event&) {
    EXPECT_EQ(put("Imgp1", u"PSAnnotateText", text_value(hundred.c_str())), 0);
    EXPECT_EQ(put("Imgp1", u"PSEndorseText", text_value("endorsed")), 0);
    EXPECT_EQ(put("Imgp1", u"PSAnnotateLeft", short_value(-2)), 0);
    EXPECT_EQ(put("Imgp1", u"PSAnnotateTop", short_value(40)), 0);
    EXPECT_EQ(put("Imgp1", u"PSAnnotate", bool_value(true)), 0);
    EXPECT_EQ(put("Imgp1", u"PSEndorse", bool_value(true)), 0);
  };
  struct Seen {
    std::string annotation, endorsement;
    WORD x = 0, y = 0;
    bool endorsed = false;
  };
  std::vector<Seen> seen;
  recorder().scan_start_seen = [&](ZVAnnotationRecord* a, ZVEndorserRecord* e) {
    Seen s;
    if (a != nullptr) s.annotation = std::string(a->text, strnlen(a->text, sizeof a->text));
    if (a != nullptr) s.x = a->x, s.y = a->y;
    s.endorsed = e != nullptr;
    if (e != nullptr) s.endorsement = e->text;
    seen.push_back(s);
  };
  recorder().answers["ZVScanStart"] = [] { return ZERR{0}; };
  recorder().answers["ZRQ_ImageStore"] = [] { return ZERR{-52}; };
  ASSERT_EQ(action(4), 0);
  ASSERT_EQ(seen.size(), 2u) << "single mode with duplex: front and back; " << joined();
  EXPECT_EQ(seen[0].annotation, hundred.substr(0, 79));
  EXPECT_EQ(seen[0].x, 0xFFFEu);
  EXPECT_EQ(seen[0].y, 40u);
  EXPECT_TRUE(seen[0].endorsed);
  EXPECT_EQ(seen[0].endorsement, "endorsed");
  EXPECT_EQ(seen[1].annotation, hundred.substr(0, 79));
  EXPECT_FALSE(seen[1].endorsed) << "a back side is not endorsed";
  services = g_services;
  EXPECT_EQ(g_annotate_puts, (std::vector<DWORD>{1, 1})) << "bAnnotEnable from PSAnnotate";
  EXPECT_EQ(text_of("Imgp1", u"Received").find("PrivatePageStartFiring=1;PrivatePageStartFiring=0;") !=
                std::string::npos,
            true);
}

// A page the engine reports wider than 32767 pixels: 20179 and no PageEnd.
TEST_F(ScanJob, APageTooWideForItsValues) {
  reserve();
  recorder().image_store = [](HANDLE, ImageDesc image, BOOL* done) {
    ZERR status = 0;
    SetImageAttr(image, IMGATTR_WIDTH, 40000, &status);
    SetImageAttr(image, IMGATTR_HEIGHT, 100, &status);
    *done = TRUE;
    return status;
  };
  recorder().image_copy = [](ImageDesc from, ImageDesc to) {
    ZERR status = 0;
    for (DWORD id : {DWORD{IMGATTR_WIDTH}, DWORD{IMGATTR_HEIGHT}})
      if (status == 0) SetImageAttr(to, id, GetImageAttr(from, id, &status), &status);
    return status;
  };
  ASSERT_EQ(action(4), 0);
  EXPECT_EQ(count("PageEnd"), 0u);
  EXPECT_EQ(count("Error(20179)"), 1u);
  EXPECT_EQ(log().back(), "ZVTasksFlush");
}


// PageAnnotate gives the page as a bitmap in a memory device context: what
// the host draws there is in the stored page.
TEST_F(ScanJob, TheHostDrawsOnThePage) {
  reserve();
  ASSERT_EQ(set(u"IOStgFlt", text_value("TIFF")), 0);
  ASSERT_EQ(set(u"DeviceMethod", short_value(1)), 0);
  ASSERT_EQ(set(u"hDCCreate", bool_value(true)), 0);
  LONG width = 0, height = 0;
  handlers_["PageEnd"] = [&](const Event&) {
    const size_t n = count("PageEnd");
    width = get_long(u"PEImageWidth");
    height = get_long(u"PEImageHeight");
    const std::string file = "C:\\ZIVRA\\drawn" + std::to_string(n) + ".tif";
    EXPECT_EQ(set(u"PEFileName", text_value(file.c_str())), 0);
  };
  handlers_["PageAnnotate"] = [&](const Event&) {
    const auto dc = static_cast<HDC>(get_long(u"PAhDC"));
    ASSERT_NE(dc, 0u);
    if (count("PageAnnotate") == 1) {
      EXPECT_TRUE(PatBlt(dc, 0, 0, width / 2, height / 2, BLACKNESS));
    }
  };
  ASSERT_EQ(action(4), 0);
  ASSERT_EQ(count("PageDone(0)"), 2u) << joined();
  EXPECT_EQ(count("PageAnnotate"), 2u);
  EXPECT_EQ(get_long(u"PAhDC"), -1000070) << "outside PageAnnotate";
  const std::string drawn = ztest::read_file("C:\\ZIVRA\\drawn1.tif");
  const std::string plain = ztest::read_file("C:\\ZIVRA\\drawn2.tif");
  EXPECT_FALSE(drawn.empty());
  EXPECT_NE(drawn, plain) << "the drawing is in the stored page";
}

// PEHImage gives a copy of the page as a device bitmap or a DIB of the
// page's size, which the host owns; the page is still written.
TEST_F(ScanJob, PEHImageGivesThePageInTheKindAsked) {
  reserve();
  ASSERT_EQ(set(u"DeviceMethod", short_value(1)), 0);
  BITMAP bitmap{};
  BITMAPINFOHEADER dib{};
  LONG width = 0, height = 0;
  handlers_["PageEnd"] = [&](const Event&) {
    // Page 1 as a device bitmap, page 2 as a DIB.
    EXPECT_EQ(set(u"HImageFormat", short_value(count("PageEnd") == 1 ? 1 : 2)), 0);
    width = get_long(u"PEImageWidth");
    height = get_long(u"PEImageHeight");
    const LONG handle = get_long(u"PEHImage");
    ASSERT_GT(handle, 0);
    if (count("PageEnd") == 1) {
      EXPECT_NE(GetObjectA(static_cast<HBITMAP>(handle), sizeof bitmap, &bitmap), 0);
      DeleteObject(static_cast<HBITMAP>(handle));  // the host's
    } else {
      const auto block = static_cast<HGLOBAL>(handle);
      ASSERT_GE(GlobalSize(block), sizeof dib);
      std::memcpy(&dib, GlobalLock(block), sizeof dib);
      GlobalUnlock(block);
      GlobalFree(block);  // the host's
    }
    EXPECT_EQ(set(u"PEFileName", text_value("C:\\ZIVRA\\kept.tif")), 0);
  };
  ASSERT_EQ(action(4), 0);
  EXPECT_EQ(count("PageDone(0)"), 2u) << "the pages are still written: " << joined();
  EXPECT_EQ(bitmap.bmWidth, width);
  EXPECT_EQ(bitmap.bmHeight, height);
  EXPECT_EQ(bitmap.bmBitsPixel, 1);
  EXPECT_EQ(dib.biWidth, width);
  EXPECT_EQ(dib.biHeight, height);
  EXPECT_EQ(dib.biBitCount, 1);
}

// PEBitSex and PEColor steer the written page's format flags.
TEST_F(ScanJob, BitSexAndColourOfTheWrittenPage) {
  reserve();
  ASSERT_EQ(set(u"IOStgFlt", text_value("TIFF")), 0);
  ASSERT_EQ(set(u"DeviceMethod", short_value(1)), 0);
  const SHORT bitsex[] = {1, 2};
  handlers_["PageEnd"] = [&](const Event&) {
    const size_t n = count("PageEnd");
    EXPECT_EQ(get_long(u"PEBitSex"), 0) << "reset at every page";
    EXPECT_EQ(set(u"PEBitSex", short_value(bitsex[n - 1])), 0);
    const std::string file = "C:\\ZIVRA\\sex" + std::to_string(n) + ".tif";
    EXPECT_EQ(set(u"PEFileName", text_value(file.c_str())), 0);
  };
  ASSERT_EQ(action(4), 0);
  ASSERT_EQ(count("PageDone(0)"), 2u);
  for (int n = 1; n <= 2; ++n) {
    DWORD flags = 0;
    const std::string file = "C:\\ZIVRA\\sex" + std::to_string(n) + ".tif";
    EXPECT_EQ(ZVGetImageAttributeEx(control().GetStorageSession(), file.c_str(), 1, 144, &flags), 0);
    EXPECT_EQ((flags & 0x8) != 0, bitsex[n - 1] == 1) << file << " flags " << flags;
  }
}

// The asynchronous job polls on timer 57: a handler that pumps messages
// gets no pass inside its own, and Unreserve from a handler ends the job
// through the Error event 20028 and the next pass.
class AsyncJob : public ScanJob {
 protected:
  AsyncJob() { sheets_ = 4; }
  // Runs the thread's messages until the job ends (or a few seconds).
  void pump_until_idle() {
    for (int i = 0; i < 5000 && get_long(u"DeviceBusy") != 0; ++i) pump(1);
  }
  static void pump(int passes) {
    MSG msg;
    for (int i = 0; i < passes; ++i) {
      while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
      Sleep(1);
    }
  }
};

TEST_F(AsyncJob, ATimerJobRunsToItsEndWithoutNestedPasses) {
  reserve();
  ASSERT_EQ(set(u"DeviceMethod", short_value(1)), 0);
  ASSERT_EQ(set(u"AsyncInterval", short_value(1)), 0);
  size_t nested = 0;
  handlers_["PageEnd"] = [&](const Event&) {
    const size_t before = log().size();
    pump(30);
    nested += log().size() - before;
  };
  ASSERT_EQ(action(5), 0);
  EXPECT_EQ(get_long(u"DeviceBusy"), -1) << "the action returns while the job runs";
  pump_until_idle();
  EXPECT_EQ(nested, 0u);
  EXPECT_EQ(count("PageEnd"), 4u);
  EXPECT_EQ(count("Idle"), 0u) << "no Idle on the timer";
  EXPECT_EQ(log().back(), "ZVTasksFlush");
  EXPECT_EQ(control().TimerId, 0u);
}

// A start that gets no timer ends the job it began before raising 260.
TEST_F(AsyncJob, NoTimerEndsTheJobItStarted) {
  reserve();
  ASSERT_EQ(set(u"DeviceMethod", short_value(1)), 0);
  zwin_test_fail_next_set_timer();
  EXPECT_EQ(action(5), 260);
  EXPECT_EQ(get_long(u"DeviceBusy"), 0);
  EXPECT_EQ(control().Job, nullptr);
  EXPECT_FALSE(control().JobStarting);
  EXPECT_EQ(log_from("ZVScanAbort"), "ZVScanAbort ZVTasksFlush ");
  EXPECT_EQ(count("BatchEnd"), 0u);
  // The device takes the next job: the sheets the ended job had not taken
  // (its board fed one: the job's pre-scan count keeps one side ahead, and
  // the second request went back unserved).
  log().clear();
  EXPECT_EQ(action(4), 0);
  EXPECT_EQ(count("PageEnd"), 3u);
}

TEST_F(AsyncJob, UnreserveFromAHandlerAbortsTheJob) {
  reserve();
  ASSERT_EQ(set(u"DeviceMethod", short_value(1)), 0);
  handlers_["PageDone"] = [&](const Event&) {
    if (count("PageDone(0)") == 1) {
      EXPECT_EQ(action(2), 0);
    }
  };
  ASSERT_EQ(action(5), 0);
  pump_until_idle();
  EXPECT_EQ(log_from("PageDone(0)"), "PageDone(0) Error(20028) BatchEnd ZVScanAbort ZVTasksFlush ");
  EXPECT_EQ(get_long(u"DeviceReserved"), 0);
}


// Reset passes the source's board script and the wait of ActionResetMode
// to the dialog library's Reset dialog; Open Dialog refuses the scanner's
// own dialogs on the disk source once the settings went.
std::vector<LONG> g_dialogs;
LONG g_reset_wait = 0;
DWORD g_reset_length = 0;
size_t g_settings_put = 0;
// The Reset dialog is answered as cancelled: the board is not loaded again
// and no settings follow.
// What binding the dialog library answers: 0, or -31738 as for a missing
// ZVDLG310.dll, which every dialog then answers too.
ZERR g_bind_status = 0;
ZERR WINAPI record_bind() { return g_bind_status; }
ZERR WINAPI record_dialog(HWND, HANDLE, LONG number, LPARAM argument, LPCSTR, LPCSTR, LPCSTR, DWORD) {
  if (g_bind_status != 0) return g_bind_status;
  g_dialogs.push_back(number);
  if (number != 12) return 0;
  const auto* request = reinterpret_cast<const ZDResetRequest*>(argument);
  g_reset_wait = request->delay;
  g_reset_length = request->length;
  return -52;
}
ZERR WINAPI count_set_setting(HANDLE handle, DWORD id, DWORD_PTR value, DWORD size) {
  ++g_settings_put;
  return g_services.set_setting(handle, id, value, size);
}

class DialogActions : public ScanJob {
 protected:
  void SetUp() override {
    ScanJob::SetUp();
    ZivraOcxServices& services = static_cast<CZivraOcx&>(control()).GetServices();
    g_services = services;
    services.present_dialog = &record_dialog;
    services.bind_dialogs = &record_bind;
    services.set_setting = &count_set_setting;
    g_bind_status = 0;
    g_dialogs.clear();
    g_settings_put = 0;
  }
  void TearDown() override {
    static_cast<CZivraOcx&>(control()).GetServices() = g_services;
    ScanJob::TearDown();
  }
};

TEST_F(DialogActions, ResetPassesTheScriptAndTheWait) {
  reserve();
  ASSERT_EQ(set(u"ActionResetMode", short_value(3)), 0);
  g_settings_put = 0;
  EXPECT_EQ(action(3), 0);
  EXPECT_EQ(get_long(u"DialogResponse"), 1);
  EXPECT_EQ(g_settings_put, 0u);
  EXPECT_EQ(g_dialogs, (std::vector<LONG>{12}));
  EXPECT_EQ(g_reset_wait, -2);
  EXPECT_GT(g_reset_length, 0u);
  EXPECT_LT(g_reset_length, 4000u);
  // A mode outside the list (as a loaded INI file may leave it).
  control().props.ActionResetMode = 7;
  g_dialogs.clear();
  EXPECT_EQ(action(3), 20023);
  EXPECT_TRUE(g_dialogs.empty());
}

// Building the reset's script stops the OS of this board (model 273) to ask
// whether it talks SCSI, and only the Reset dialog would load it again: with
// no dialog library the reset fails before the script, and the board still
// runs and takes the settings.
TEST_F(DialogActions, AResetWithoutTheDialogLibraryLeavesTheBoardRunning) {
  reserve();
  ASSERT_EQ(set(u"ActionResetMode", short_value(3)), 0);
  g_bind_status = -31738;
  EXPECT_EQ(action(3), 48);  // "Cannot load DLL -- file not found"
  EXPECT_EQ(get_long(u"DialogResponse"), 2);
  EXPECT_NE(get_long(u"DeviceReserved"), 0);
  EXPECT_EQ(action(10), 0);
  // With the library back the reset runs as before.
  g_bind_status = 0;
  EXPECT_EQ(action(3), 0);
  EXPECT_EQ(g_dialogs, (std::vector<LONG>{12}));
}

class DiskDialogActions : public DialogActions {
 protected:
  DiskDialogActions() { disk_source_ = true; }
};

TEST_F(DiskDialogActions, TheScannersDialogsAreNotOfferedOnTheDisk) {
  reserve(true);
  ASSERT_EQ(set(u"ActiveDialog", short_value(4)), 0);
  g_settings_put = 0;
  EXPECT_EQ(action(7), 20009);
  EXPECT_GT(g_settings_put, 0u) << "the settings went first";
  EXPECT_TRUE(g_dialogs.empty());
  ASSERT_EQ(set(u"ActiveDialog", short_value(2)), 0);
  EXPECT_EQ(action(7), 0);
  EXPECT_EQ(g_dialogs, (std::vector<LONG>{19}));
  ASSERT_EQ(set(u"ActiveDialog", short_value(3)), 0);
  EXPECT_EQ(action(7), 0);
  EXPECT_EQ(g_dialogs, (std::vector<LONG>{19, 11}));
}

// A disk job whose first page names no file starts nothing and ends
// quietly at its first pass.
TEST_F(DiskDialogActions, ADiskJobWithoutAFileEndsQuietly) {
  reserve(true);
  ASSERT_EQ(action(4), 0);
  EXPECT_EQ(joined(), "ZVDiskJob BatchStart PageStart BatchEnd ZVDiskAbort ZVTasksFlush ");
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
    if (count("PageDone(0)") == 1) {
      EXPECT_EQ(action(6), 0);
    }
  };
  ASSERT_EQ(action(4), 0);
  EXPECT_EQ(count("PageEnd"), 2u);
  EXPECT_EQ(count("PageStart"), 2u);
  EXPECT_EQ(count("ZVScannerStop"), 1u);
  EXPECT_EQ(log().back(), "ZVTasksFlush");
  EXPECT_EQ(count("Error(" + std::to_string(kPaperOut) + ")"), 0u);
  EXPECT_EQ(pages_of("C:\\ZIVRA\\stopped.tif"), 2);
}

// A scanner that stops delivering after its first sheet: the control has
// no page time-out of its own; the scanning API's (DeviceTimeout, 15 s)
// ends the job on the test clock, the page before it kept.
class StalledJob : public ScanJob {
 protected:
  StalledJob() {
    sheets_ = 3;
    slot_keys_["ScannerStallSheet"] = "2";
  }
  void TearDown() override {
    zwin_test_clock_release();
    ScanJob::TearDown();
  }
};

TEST_F(StalledJob, TheScanningApisTimeOutEndsTheJob) {
  reserve();
  batch_into("C:\\ZIVRA\\stalled.tif");
  zwin_test_clock_set(1000000);
  DWORD waited = 0;
  handlers_["Idle"] = [&](const Event&) {
    zwin_test_clock_advance(250);
    waited += 250;
  };
  ASSERT_EQ(action(4), 0);
  EXPECT_EQ(count("PageDone(0)"), 1u);
  EXPECT_EQ(log_from("Error"), "Error(20044) BatchEnd ZVScanAbort ZVTasksFlush ");
  EXPECT_GT(waited, 15000u);
  EXPECT_LT(waited, 17000u);
  EXPECT_EQ(pages_of("C:\\ZIVRA\\stalled.tif"), 1);
  EXPECT_EQ(get_long(u"DeviceBusy"), 0);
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
  if (GetParam().mode == 2) {
    EXPECT_EQ(pages, (std::vector<LONG>{1, 2, 3}));
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, WrittenJob, testing::Values(WriteMode{0, 1}, WriteMode{1, 3}, WriteMode{2, 3}));

}  // namespace
}  // namespace zscantest
