// Print jobs as a host runs them: the order of the events for the ways a
// host feeds pages, the pages the spooler prints, and the asynchronous job.

#include <filesystem>

#include "print_fixture.h"

namespace zprinttest {
namespace {

namespace fs = std::filesystem;
using Events = std::vector<std::string>;

// Runs whole print jobs and compares the events a host sees and the page files the spooler leaves.
// SetUp installs one printer, writes a one-page and a two-page TIFF and creates the control in run
// time. A test then registers handlers, often through offer, and starts the job with action 1,
// which returns when the job is over, or action 2, which returns while it is still running.
// Handlers feed the job by setting PS properties in PageStart and PE properties in PageEnd, and an
// empty PSFileName ends the batch.
class PrintJob : public PrintForm {
 protected:
  void SetUp() override {
    PrintForm::SetUp();
    install_printers({printer("Office Laser")}, "Office Laser");
    write_tiff("C:\\PAGES\\two.tif", 2);
    write_tiff("C:\\PAGES\\one.tif", 1);
    create(true);
  }
  // The spooled jobs' page files, in job order.
  static std::vector<std::string> spooled_pages() {
    std::vector<std::string> pages;
    const fs::path root = ztest::native("C:\\WINDOWS\\SPOOL\\PRINTERS");
    // The folder is missing until something has been spooled, and after a test removes it; the
    // iterator would throw on it, so no folder counts as no pages.
    if (!fs::exists(root)) return pages;
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
      if (e.path().extension() == ".PNG") files.push_back(e.path());
    }
    // Directory iteration has no fixed order, so the paths are sorted to make the result
    // repeatable.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) pages.push_back(f.string());
    return pages;
  }
  // A host that offers `files` one per PageStart, then nothing.
  void offer(std::vector<std::string> files) {
    // The queue is shared because the handler runs long after offer has returned, and it has to
    // keep its place from one PageStart to the next.
    auto queue = std::make_shared<std::vector<std::string>>(std::move(files));
    on("PageStart", [this, queue] {
      const std::string next = queue->empty() ? "" : queue->front();
      if (!queue->empty()) queue->erase(queue->begin());
      EXPECT_EQ(put(u"PSFileName", text_value(next.c_str())), 0);
    });
  }
};

struct JobCase {
  const char* what;
  std::vector<std::string> files;
  SHORT method;
  bool eject_first;   // PEEjectPage left set for the first page
  bool stop_in_start;  // StopPrint in the first PageStart
  Events events;
  size_t pages;  // pages spooled
};

TEST_F(PrintJob, EventSequences) {
  const std::string a = "C:\\PAGES\\one.tif", b = "C:\\PAGES\\two.tif", none = "C:\\PAGES\\none.tif";
  // Each PageStart that gets a file leads to PageEnd, and PageDone follows when the sheet is
  // finished. A batch asks once more after its last file, hence the extra PageStart before
  // BatchEnd. Method 0 stops after one page even though a second file is waiting.
  const JobCase cases[] = {
      {"no source at all", {}, 1, true, false, {"BatchStart", "PageStart", "BatchEnd"}, 0},
      {"single with two pages offered",
       {a, b},
       0,
       true,
       false,
       {"BatchStart", "PageStart", "PageEnd", "PageDone", "BatchEnd"},
       1},
      {"batch of two",
       {a, b},
       1,
       true,
       false,
       {"BatchStart", "PageStart", "PageEnd", "PageDone", "PageStart", "PageEnd", "PageDone", "PageStart",
        "BatchEnd"},
       2},
      {"two images on one sheet",
       {a, b},
       1,
       false,
       false,
       {"BatchStart", "PageStart", "PageEnd", "PageStart", "PageEnd", "PageDone", "PageStart", "BatchEnd"},
       1},
      {"stopped in PageStart", {a, b}, 1, true, true, {"BatchStart", "PageStart", "BatchEnd"}, 0},
      {"a missing source", {none}, 1, true, false, {"BatchStart", "PageStart", "Error", "BatchEnd"}, 0},
  };
  for (const JobCase& c : cases) {
    fs::remove_all(ztest::native("C:\\WINDOWS\\SPOOL\\PRINTERS"));
    events_.clear();
    errors_.clear();
    // Handlers outlive a job. Without this, the PageEnd or stopping PageStart handler of one case
    // would also act in the next.
    handlers_.clear();
    offer(c.files);
    if (!c.eject_first) {
      auto first = std::make_shared<bool>(true);
      on("PageEnd", [this, first] {
        // The first PageEnd puts false, so the sheet stays in the printer and the second image
        // lands on it. The second puts true, which gives two PageEnd events but one PageDone and
        // one spooled page.
        EXPECT_EQ(put(u"PEEjectPage", bool_value(!*first)), 0);
        *first = false;
      });
    }
    if (c.stop_in_start) {
      // The handler set by offer is copied before it is replaced, so the new one can still supply
      // a file and then stop the job. The stop must win over the file.
      auto start = handlers_["PageStart"];
      on("PageStart", [this, start] {
        start();
        EXPECT_EQ(action(3), 0);
      });
    }
    ASSERT_EQ(put(u"DeviceMethod", short_value(c.method)), 0) << c.what;
    // The action succeeds even when the source is missing; that failure reaches the host as an
    // Error event with number 53.
    EXPECT_EQ(action(1), 0) << c.what;
    EXPECT_EQ(events_, c.events) << c.what << " errors " << ::testing::PrintToString(errors_);
    EXPECT_EQ(spooled_pages().size(), c.pages) << c.what;
    EXPECT_EQ(number(u"Busy"), 0) << c.what;
    if (c.files.size() == 1 && c.files[0] == none) {
      EXPECT_EQ(errors_, std::vector<SHORT>{53}) << c.what;
    }
  }
}

TEST_F(PrintJob, PagesProcessedCountsEveryCompletedPage) {
  const std::string a = "C:\\PAGES\\one.tif";
  // The count is compared with its value before the job, so the test does not depend on where the
  // counter starts.
  const LONG before = number(u"PagesProcessed");
  offer({a, a, a});
  ASSERT_EQ(put(u"DeviceMethod", short_value(1)), 0);
  EXPECT_EQ(action(1), 0);
  EXPECT_EQ(number(u"PagesProcessed"), before + 3);
}

TEST_F(PrintJob, PrintSourcePropertiesOnlyDuringPageStart) {
  EXPECT_EQ(get(u"PSPage", nullptr), 70);
  EXPECT_EQ(put(u"PSFileName", text_value("x")), 70);
  std::vector<LONG> seen;
  on("PageStart", [&] {
    seen.push_back(get(u"PSPage", nullptr));  // no name yet: 64
    seen.push_back(put(u"PSFileName", text_value("C:\\PAGES\\two.tif")));
    seen.push_back(number(u"PSPageCount"));
    // The file has two pages, so page 3 is refused and PSPage still reads 1. Page 2 is then
    // accepted and read back.
    seen.push_back(put(u"PSPage", short_value(3)));
    seen.push_back(number(u"PSPage"));
    seen.push_back(put(u"PSPage", short_value(2)));
    seen.push_back(number(u"PSPage"));
    seen.push_back(get(u"PSBitSex", nullptr));
    // The empty name ends the job after a single PageStart, which is why seen holds exactly one
    // round of nine results.
    seen.push_back(put(u"PSFileName", text_value("")));
  });
  EXPECT_EQ(action(1), 0);
  EXPECT_EQ(seen, (std::vector<LONG>{64, 0, 2, 20107, 1, 0, 2, 0, 0}));
}

TEST_F(PrintJob, ActionsWhileAnAsynchronousJobRuns) {
  const std::string a = "C:\\PAGES\\one.tif";
  offer({a, a});
  ASSERT_EQ(put(u"DeviceMethod", short_value(1)), 0);
  // A short interval makes ticks fall due while the PageEnd handler below is still pumping for 40
  // ms or more.
  ASSERT_EQ(put(u"AsyncInterval", short_value(1)), 0);
  // A PageEnd handler that pumps messages: the ticks it lets through must
  // not run a step inside this one.
  int depth = 0, deepest = 0;
  on("PageEnd", [&] {
    ++depth;
    deepest = std::max(deepest, depth);
    MSG msg;
    for (int i = 0; i < 20; ++i) {
      Sleep(2);
      while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    --depth;
  });
  // If a step ran inside the PageEnd handler, its PageDone would raise depth to 2 and deepest
  // would record it.
  on("PageDone", [&] { ++depth, deepest = std::max(deepest, depth), --depth; });
  EXPECT_EQ(action(2), 0);
  EXPECT_EQ(number(u"Busy"), 1);
  // While the job runs, a second print and a change of method are refused as busy, and PrintToFile
  // is refused with a different number.
  EXPECT_EQ(action(1), 20016);
  EXPECT_EQ(put(u"DeviceMethod", short_value(0)), 20016);
  EXPECT_EQ(put(u"PrintToFile", bool_value(true)), 70);
  MSG msg;
  // Messages must be pumped here because the job moves on only through its ticks. The limit of
  // 2000 rounds turns a stuck job into a failed check instead of a hang.
  for (int i = 0; i < 2000 && number(u"Busy") != 0; ++i) {
    Sleep(1);
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  EXPECT_EQ(number(u"Busy"), 0);
  EXPECT_EQ(deepest, 1);
  EXPECT_EQ(events_.back(), "BatchEnd");
  EXPECT_EQ(spooled_pages().size(), 2u);
}

}  // namespace
}  // namespace zprinttest
