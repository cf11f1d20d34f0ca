// The record of a print job, "JOB.INI": a job whose record cannot be
// written is never answered as printed, and the next record written mends
// what a failed one left.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "win/profile.h"
#include "win/spool.h"
#include "win/ui/gdi.h"

namespace {

namespace fs = std::filesystem;

std::string record_of(int job) { return zwin::spool::job_folder(job) + "/JOB.INI"; }

std::string key_of(int job, const char* key) {
  char text[128] = {};
  GetPrivateProfileStringA("Job", key, "", text, sizeof text, record_of(job).c_str());
  return text;
}

class JobRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    zwin::spool::PrinterConfig printer;
    printer.name = "Desk Printer";
    printer.resolutions = {{50, 50}};
    ASSERT_TRUE(zwin::spool::install_printer(printer));
    dc_ = CreateDCA("ZIVRAPRN", "Desk Printer", "LPT1:", nullptr);
    ASSERT_NE(dc_, 0u);
  }
  void TearDown() override { DeleteDC(dc_); }

  int start(const char* document) {
    DOCINFOA info{sizeof info, document, nullptr, nullptr, 0};
    return StartDocA(dc_, &info);
  }
  // A folder in the place of a file of the job (its record, a page's
  // picture): no file can be written there.
  static void block(int job, const char* file = "JOB.INI") {
    const std::string path = zwin::spool::job_folder(job) + "/" + file;
    fs::remove(path);
    ASSERT_TRUE(fs::create_directory(path));
  }
  static void unblock(int job, const char* file = "JOB.INI") {
    ASSERT_TRUE(fs::remove(zwin::spool::job_folder(job) + "/" + file));
  }

  HDC dc_ = 0;
};

TEST_F(JobRecord, APageItsRecordCannotCountFailsAndTheNextRecordCountsIt) {
  const int job = start("Blocked page");
  ASSERT_GT(job, 0);
  block(job);
  ASSERT_GT(StartPage(dc_), 0);
  EXPECT_EQ(EndPage(dc_), SP_ERROR);
  EXPECT_TRUE(fs::exists(zwin::spool::job_folder(job) + "/PAGE0001.PNG"));
  unblock(job);
  // The page was ended and kept: the next one is the second.
  ASSERT_GT(StartPage(dc_), 0);
  ASSERT_GT(EndPage(dc_), 0);
  EXPECT_TRUE(fs::exists(zwin::spool::job_folder(job) + "/PAGE0002.PNG"));
  EXPECT_EQ(key_of(job, "Pages"), "2");
  ASSERT_GT(EndDoc(dc_), 0);
  EXPECT_EQ(key_of(job, "State"), "Done");
  EXPECT_EQ(key_of(job, "Printer"), "Desk Printer");
  EXPECT_EQ(key_of(job, "Document"), "Blocked page");
}

TEST_F(JobRecord, AnEndThatCannotBeRecordedFailsAndEndsTheJob) {
  const int job = start("Blocked end");
  ASSERT_GT(job, 0);
  ASSERT_GT(StartPage(dc_), 0);
  ASSERT_GT(EndPage(dc_), 0);
  block(job);
  EXPECT_EQ(EndDoc(dc_), SP_ERROR);
  const int next = start("Next");
  EXPECT_GT(next, job);
  EXPECT_GT(AbortDoc(dc_), 0);
}

// A page end that failed is tried again once its cause is gone: a page
// whose picture could not be written is still started and is written then;
// a page printed that its record could not count is counted then. Either
// way the page counts once and the next page follows it.
TEST_F(JobRecord, APageEndTriedAgainCountsThePageOnce) {
  for (const char* blocked : {"JOB.INI", "PAGE0001.PNG"}) {
    SCOPED_TRACE(blocked);
    const int job = start(blocked);
    ASSERT_GT(job, 0);
    ASSERT_GT(StartPage(dc_), 0);
    block(job, blocked);
    EXPECT_EQ(EndPage(dc_), SP_ERROR);
    EXPECT_EQ(EndPage(dc_), SP_ERROR);  // still blocked
    unblock(job, blocked);
    EXPECT_GT(EndPage(dc_), 0);
    EXPECT_EQ(key_of(job, "Pages"), "1");
    EXPECT_EQ(EndPage(dc_), SP_ERROR);  // nothing left to end
    ASSERT_GT(StartPage(dc_), 0);
    ASSERT_GT(EndPage(dc_), 0);
    ASSERT_GT(EndDoc(dc_), 0);
    EXPECT_EQ(key_of(job, "Pages"), "2");
    EXPECT_EQ(key_of(job, "State"), "Done");
    EXPECT_TRUE(fs::exists(zwin::spool::job_folder(job) + "/PAGE0002.PNG"));
    EXPECT_FALSE(fs::exists(zwin::spool::job_folder(job) + "/PAGE0003.PNG"));
  }
}

// A printer DC takes drawing only on a started page, as GDI does: drawing
// with no page started fails and changes nothing, and so does drawing after
// a page end that printed the page and failed only for its record, whose
// end tried again writes only the record: nothing drawn then is printed.
TEST_F(JobRecord, DrawingWithNoPageStartedFails) {
  const auto draw = [this](int x) { return PatBlt(dc_, x, 0, 2, 2, BLACKNESS) != FALSE; };
  EXPECT_FALSE(draw(0));  // no job
  const int job = start("Drawn between pages");
  ASSERT_GT(job, 0);
  EXPECT_FALSE(draw(0));  // no page yet
  ASSERT_GT(StartPage(dc_), 0);
  EXPECT_TRUE(draw(0));
  block(job);
  EXPECT_EQ(EndPage(dc_), SP_ERROR);  // printed, its record owed
  EXPECT_FALSE(draw(4));
  EXPECT_EQ(GetPixel(dc_, 4, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc_, 0, 0), RGB(0, 0, 0));  // the page is still read
  unblock(job);
  ASSERT_GT(EndPage(dc_), 0);
  EXPECT_FALSE(draw(4));  // between pages
  ASSERT_GT(StartPage(dc_), 0);
  EXPECT_TRUE(draw(4));
  ASSERT_GT(EndPage(dc_), 0);
  ASSERT_GT(EndDoc(dc_), 0);
  EXPECT_EQ(key_of(job, "Pages"), "2");
  EXPECT_FALSE(draw(4));  // the job is over
}

// A job ended after a page its record could not count leaves the next job
// nothing to end before it starts a page.
TEST_F(JobRecord, AJobEndedAfterAnUncountedPageLeavesTheNextNothingToEnd) {
  const struct {
    const char* name;
    int (*end)(HDC);
    const char* pages;  // what the ended job's record says, "" when it is gone
  } ends[] = {{"EndDoc", EndDoc, "1"}, {"AbortDoc", AbortDoc, ""}};
  for (const auto& e : ends) {
    SCOPED_TRACE(e.name);
    const int job = start(e.name);
    ASSERT_GT(job, 0);
    ASSERT_GT(StartPage(dc_), 0);
    block(job);
    EXPECT_EQ(EndPage(dc_), SP_ERROR);
    unblock(job);
    ASSERT_GT(e.end(dc_), 0);
    EXPECT_EQ(key_of(job, "Pages"), e.pages);
    ASSERT_GT(start("Next"), job);
    EXPECT_EQ(EndPage(dc_), SP_ERROR);
    EXPECT_GT(AbortDoc(dc_), 0);
  }
}

// A document name keeps its line breaks out of the record: it cannot add a
// key, nor lose its own.
TEST_F(JobRecord, ALineBreakInTheDocumentNameAddsNoKey) {
  const int job = start("Forged\r\nState=Done");
  ASSERT_GT(job, 0);
  EXPECT_EQ(key_of(job, "State"), "Printing");
  EXPECT_EQ(key_of(job, "Document"), "Forged  State=Done");
  EXPECT_GT(AbortDoc(dc_), 0);
}

}  // namespace
