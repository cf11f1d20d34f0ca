// Printers that are CUPS queues, against a CUPS server of the test's own
// (tests/cups/cups_server.sh): the queues listed and installed with what
// they can do, a job's document and options reaching the queue, a stopped
// queue and an aborted job leaving no job behind.

#include <cups/cups.h>
#include <cups/raster.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "test_servers.h"
#include "../src/cups_backend.h"
#include "png_pages.h"
#include "processes.h"
#include "win/error.h"
#include "win/path.h"
#include "win/profile.h"
#include "win/spool.h"
#include "win/ui/device.h"
#include "win/ui/gdi.h"

namespace {

namespace fs = std::filesystem;

// A rendered pixel matches the page's pixel when each channel lies within
// what the pixels around it span (a renderer mixes pixels at the edges of
// what it draws), give or take a little.
bool within_edge_smoothing(const zwin::ui::Picture& page, int x, int y, COLORREF rendered) {
  for (int shift = 0; shift < 24; shift += 8) {
    int low = 255, high = 0;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const COLORREF near = page.pixel(x + dx, y + dy);
        if (near == CLR_INVALID) continue;
        low = std::min(low, int((near >> shift) & 255));
        high = std::max(high, int((near >> shift) & 255));
      }
    }
    const int value = int((rendered >> shift) & 255);
    if (value < low - 8 || value > high + 8) return false;
  }
  return true;
}

const std::string kServerScript = ZV_CUPS_TEST_DIR "/cups_server.sh";

// While one of these lives, no file of this process grows past `bytes`, as
// on a disk that fills up: a write past it stores what fits and fails.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(uintmax_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved_;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*handler_)(int) = SIG_DFL;
};

// Bytes of noise, which no writer's compression makes much smaller: a limit
// set half a page past the document's end falls inside the next page.
std::vector<unsigned char> noise(size_t count) {
  std::vector<unsigned char> bytes(count);
  uint32_t x = 2463534242u;
  for (unsigned char& b : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<unsigned char>(x);
  }
  return bytes;
}

class CupsSpool : public ::testing::Test {
 protected:
  void SetUp() override {
    // A server of its own for each test, also when a process runs them all.
    static int count = 0;
    folder_ = fs::temp_directory_path() / ("zvcups." + std::to_string(::getpid()) + "." + std::to_string(++count));
    fs::remove_all(folder_);
    std::string why;
    if (ztest::run_program({"/bin/bash", kServerScript, "start", folder_.string()}, &why) != 0) {
      ZV_SERVER_MISSING("no CUPS server of our own can start here (" + why + "); the CUPS printer tests cannot run");
    }
    started_ = true;
    saved_env_.emplace_back("CUPS_SERVER");
    saved_env_.emplace_back("TMPDIR");
    ::setenv("CUPS_SERVER", (folder_ / "cups.sock").c_str(), 1);
    // libcups keeps its server and connection per thread: name the new one,
    // which also drops a connection to the server of an earlier test.
    cupsSetServer((folder_ / "cups.sock").c_str());
    private_tmp_ = folder_ / "jobs-tmp";
    fs::create_directories(private_tmp_);
    ::setenv("TMPDIR", private_tmp_.c_str(), 1);
    ASSERT_EQ(ztest::run_program({"/bin/bash", kServerScript, "queue", folder_.string(), "keep1"}), 0);
  }
  // The environment and libcups's server are the process's: the server's
  // socket and the private TMPDIR, removed with the folder, must not outlive
  // the test (the next one in this process looks for its temporary folder
  // there), and libcups forgets the server with its open connection, as a
  // new process starts without them.
  void TearDown() override {
    saved_env_.clear();
    cupsSetServer(nullptr);
    if (started_) ztest::run_program({"/bin/bash", kServerScript, "stop", folder_.string()});
    cupsSetServer(nullptr);
    std::error_code error;
    fs::remove_all(folder_, error);
  }

  static void install(const char* name, bool pictures, const std::string& queue = "keep1") {
    zwin::spool::PrinterConfig p;
    p.name = name;
    p.port = "cups:" + queue;
    p.pictures = pictures;
    ASSERT_TRUE(zwin::spool::install_printer(p));
  }

  // A DC of the printer with copies, duplex and a resolution of 150 dpi.
  static HDC printer_dc(const char* name, short copies, short duplex) {
    DEVMODEA in{};
    in.dmSize = sizeof in;
    in.dmFields = DM_COPIES | DM_DUPLEX | DM_PRINTQUALITY;
    in.dmCopies = copies;
    in.dmDuplex = duplex;
    in.dmPrintQuality = 150;
    return CreateDCA("CUPS", name, nullptr, &in);
  }

  // Two pages: black bars on white, then a red box (colour).
  static void print_pages(HDC dc) {
    ASSERT_GT(StartPage(dc), 0);
    PatBlt(dc, 10, 10, 200, 30, BLACKNESS);
    PatBlt(dc, 40, 100, 7, 300, BLACKNESS);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(StartPage(dc), 0);
    const HBRUSH red = CreateSolidBrush(RGB(220, 20, 30));
    RECT box{50, 60, 350, 260};
    FillRect(dc, &box, red);
    DeleteObject(red);
    ASSERT_GT(EndPage(dc), 0);
  }

  // A third page, printed in black and white: a page of one bit.
  static void print_mono_page(HDC dc) {
    DEVMODEA mono{};
    mono.dmSize = sizeof mono;
    mono.dmFields = DM_COLOR;
    mono.dmColor = DMCOLOR_MONOCHROME;
    ASSERT_EQ(ResetDCA(dc, &mono), dc);
    ASSERT_GT(StartPage(dc), 0);
    PatBlt(dc, 10, 10, 100, 100, BLACKNESS);
    ASSERT_GT(EndPage(dc), 0);
  }

  // The document the queue kept for a CUPS job, once it is there.
  std::string kept(int cups_job) const {
    const fs::path file = folder_ / "kept" / ("job-" + std::to_string(cups_job) + ".out");
    for (int i = 0; i < 200 && !fs::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  static int cups_job_of(int job) {
    return static_cast<int>(GetPrivateProfileIntA("Job", "CupsJob", 0,
                                                  (zwin::spool::job_folder(job) + "/JOB.INI").c_str()));
  }

  // An attribute of a CUPS job as CUPS keeps it ("" when it has none).
  static std::string job_attribute(int cups_job, const char* name) {
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const std::string uri = "ipp://localhost/jobs/" + std::to_string(cups_job);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    std::string value;
    if (ipp_attribute_t* a = response != nullptr ? ippFindAttribute(response, name, IPP_TAG_ZERO) : nullptr) {
      char text[256];
      ippAttributeString(a, text, sizeof text);
      value = text;
    }
    ippDelete(response);
    return value;
  }

  // Waits for a CUPS job to reach a state it stays in (canceled, aborted,
  // completed); that state.
  static std::string final_state(int cups_job) {
    std::string state;
    for (int i = 0; i < 200; ++i) {
      state = job_attribute(cups_job, "job-state");
      if (state == "canceled" || state == "aborted" || state == "completed") break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return state;
  }

  bool private_tmp_empty() const { return fs::is_empty(private_tmp_); }

  // A variable of the environment, put back as it was when this goes.
  class SavedVariable {
   public:
    explicit SavedVariable(const char* name) : name_(name) {
      if (const char* value = std::getenv(name)) value_ = value;
    }
    SavedVariable(SavedVariable&& other) noexcept : name_(std::exchange(other.name_, nullptr)), value_(other.value_) {}
    ~SavedVariable() {
      if (name_ == nullptr) return;
      if (value_) {
        ::setenv(name_, value_->c_str(), 1);
      } else {
        ::unsetenv(name_);
      }
    }

   private:
    const char* name_;
    std::optional<std::string> value_;
  };

  fs::path folder_;
  fs::path private_tmp_;
  bool started_ = false;
  std::vector<SavedVariable> saved_env_;
};

TEST_F(CupsSpool, QueuesAreListedAndInstalledWithWhatTheyCanDo) {
  zwin::spool::PrinterConfig office;
  office.name = "Office Laser";
  ASSERT_TRUE(zwin::spool::install_printer(office));

  DWORD needed = 0, returned = 0;
  EXPECT_FALSE(EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &returned));
  ASSERT_EQ(returned, 2u);
  const auto* list = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data());
  EXPECT_STREQ(list[0].pPrinterName, "Office Laser");
  EXPECT_STREQ(list[1].pPrinterName, "keep1");
  EXPECT_STREQ(list[1].pDriverName, "CUPS");
  EXPECT_STREQ(list[1].pPortName, "cups:keep1");

  // A queue of no section answers as a printer from its attributes.
  EXPECT_EQ(DeviceCapabilitiesA("keep1", nullptr, DC_COLORDEVICE, nullptr, nullptr), 1);
  EXPECT_EQ(DeviceCapabilitiesA("keep1", nullptr, DC_DUPLEX, nullptr, nullptr), 1);
  WORD papers[8] = {};
  ASSERT_EQ(DeviceCapabilitiesA("keep1", nullptr, DC_PAPERS, reinterpret_cast<LPSTR>(papers), nullptr), 2);
  EXPECT_EQ(papers[0], 1);  // letter
  EXPECT_EQ(papers[1], 9);  // A4
  LONG resolutions[8] = {};
  ASSERT_EQ(DeviceCapabilitiesA("keep1", nullptr, DC_ENUMRESOLUTIONS, reinterpret_cast<LPSTR>(resolutions), nullptr),
            2);
  EXPECT_EQ(resolutions[0], 300);
  EXPECT_EQ(resolutions[2], 150);

  // Installed under a name of its own, the printer keeps the queue's abilities.
  install("Front Desk", false);
  const std::string ini = zwin::windows_directory_native() + "/spooler.ini";
  char text[64] = {};
  GetPrivateProfileStringA("Front Desk", "Driver", "", text, sizeof text, ini.c_str());
  EXPECT_STREQ(text, "CUPS");
  EXPECT_EQ(GetPrivateProfileIntA("Front Desk", "Color", 0, ini.c_str()), 1u);
  GetProfileStringA("PrinterPorts", "Front Desk", "", text, sizeof text);
  EXPECT_STREQ(text, "CUPS,cups:keep1,15,45");

  // A queue CUPS does not list is never installed.
  zwin::spool::PrinterConfig nowhere;
  nowhere.name = "Nowhere";
  nowhere.port = "cups:no-such-queue";
  EXPECT_FALSE(zwin::spool::install_printer(nowhere));
  GetPrivateProfileStringA("Nowhere", "Port", "", text, sizeof text, ini.c_str());
  EXPECT_STREQ(text, "");
}

TEST_F(CupsSpool, AJobReachesTheQueueAsOnePdfWithItsOptions) {
  install("Front Desk", true);
  const HDC dc = printer_dc("Front Desk", 2, DMDUP_VERTICAL);
  ASSERT_NE(dc, 0u);
  DOCINFOA info{sizeof info, "Scanned batch 7", nullptr, nullptr, 0};
  const int job = StartDocA(dc, &info);
  ASSERT_GT(job, 0);
  const int cups_job = cups_job_of(job);
  ASSERT_GT(cups_job, 0);

  // The document being made is private to this user.
  ASSERT_EQ(std::distance(fs::directory_iterator(private_tmp_), {}), 1);
  const fs::path work = fs::directory_iterator(private_tmp_)->path();
  struct stat folder_mode{}, file_mode{};
  ASSERT_EQ(::stat(work.c_str(), &folder_mode), 0);
  ASSERT_EQ(::stat((work / "document.pdf").c_str(), &file_mode), 0);
  EXPECT_EQ(folder_mode.st_mode & 0777, 0700u);
  EXPECT_EQ(file_mode.st_mode & 0777, 0600u);

  print_pages(dc);
  print_mono_page(dc);
  ASSERT_EQ(EndDoc(dc), 1);
  DeleteDC(dc);
  EXPECT_TRUE(private_tmp_empty());

  const std::string pdf = kept(cups_job);
  ASSERT_EQ(pdf.compare(0, 5, "%PDF-"), 0);
  EXPECT_EQ(final_state(cups_job), "completed");
  EXPECT_EQ(job_attribute(cups_job, "copies"), "2");
  EXPECT_EQ(job_attribute(cups_job, "sides"), "two-sided-long-edge");
  EXPECT_EQ(job_attribute(cups_job, "orientation-requested"), "portrait");
  EXPECT_EQ(job_attribute(cups_job, "media"), "na_letter_8.5x11in");
  EXPECT_EQ(job_attribute(cups_job, "job-name"), "Scanned batch 7");

  // Each page of the PDF, drawn by another program, is the picture the
  // spooler kept of it, in its place on the paper.
  const fs::path pages = folder_ / "rendered";
  fs::create_directories(pages);
  std::ofstream(pages / "job.pdf", std::ios::binary) << pdf;
  ASSERT_EQ(ztest::run_program({"/usr/bin/pdftoppm", "-r", "150", "-aa", "no", "-aaVector", "no", "-png", (pages / "job.pdf").string(), (pages / "p").string()}),
            0);
  std::string images;
  ASSERT_EQ(ztest::run_program({"/usr/bin/pdfimages", "-list", (pages / "job.pdf").string()}, &images), 0);
  std::istringstream rows(images);
  std::string row;
  std::vector<std::string> depths;  // bits per component of each page's image
  while (std::getline(rows, row)) {
    std::istringstream fields(row);
    std::vector<std::string> f{std::istream_iterator<std::string>(fields), {}};
    if (f.size() > 8 && std::isdigit(static_cast<unsigned char>(f[0][0]))) depths.push_back(f[2] + " " + f[7]);
  }
  ASSERT_EQ(depths.size(), 3u) << images;
  EXPECT_EQ(depths[1], "image 8");
  EXPECT_EQ(depths[2], "stencil 1");
  for (int page = 1; page <= 2; ++page) {
    zwin::ui::Picture picture, rendered;
    char name[16];
    std::snprintf(name, sizeof name, "PAGE%04d.PNG", page);
    ASSERT_TRUE(spooltest::read_png(zwin::spool::job_folder(job) + "/" + name, &picture));
    ASSERT_TRUE(spooltest::read_png((pages / ("p-" + std::to_string(page) + ".png")).string(), &rendered));
    EXPECT_EQ(rendered.width, 1275);  // letter at 150 dpi
    EXPECT_EQ(rendered.height, 1650);
    const int margin = 150 / 4;       // the quarter-inch margins
    int differ = 0;
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) differ += !within_edge_smoothing(picture, x, y, rendered.pixel(x + margin, y + margin));
    }
    EXPECT_EQ(differ, 0) << "page " << page;
  }

  // The job as GetJob tells it.
  HANDLE printer = 0;
  ASSERT_TRUE(OpenPrinterA(const_cast<LPSTR>("Front Desk"), &printer, nullptr));
  DWORD needed = 0;
  EXPECT_FALSE(GetJobA(printer, job, 1, nullptr, 0, &needed));
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetJobA(printer, job, 1, buffer.data(), needed, &needed));
  const auto* report = reinterpret_cast<const JOB_INFO_1A*>(buffer.data());
  EXPECT_STREQ(report->pDocument, "Scanned batch 7");
  EXPECT_EQ(report->TotalPages, 3u);
  EXPECT_TRUE(report->Status & JOB_STATUS_PRINTED);
  EXPECT_FALSE(GetJobA(printer, job + 1, 1, buffer.data(), needed, &needed));
  ClosePrinter(printer);
}

// A sheet of PWG raster as libcups reads it back.
struct RasterSheet {
  cups_page_header2_t header{};
  std::vector<unsigned char> bytes;  // cupsBytesPerLine a line

  // RGB() of a pixel: 1-bit sheets hold black as 1, 24-bit ones R, G, B.
  COLORREF pixel(unsigned x, unsigned y) const {
    const unsigned char* line = &bytes[size_t{y} * header.cupsBytesPerLine];
    if (header.cupsBitsPerPixel == 1) return (line[x >> 3] >> (7 - (x & 7))) & 1 ? RGB(0, 0, 0) : RGB(255, 255, 255);
    return RGB(line[x * 3], line[x * 3 + 1], line[x * 3 + 2]);
  }
};

// Every sheet of a PWG raster file; none when it is not one.
std::vector<RasterSheet> read_raster(const fs::path& file) {
  std::vector<RasterSheet> sheets;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return sheets;
  cups_raster_t* raster = cupsRasterOpen(fd, CUPS_RASTER_READ);
  RasterSheet sheet;
  while (raster != nullptr && cupsRasterReadHeader2(raster, &sheet.header)) {
    sheet.bytes.resize(size_t{sheet.header.cupsBytesPerLine} * sheet.header.cupsHeight);
    const auto bytes = static_cast<unsigned>(sheet.bytes.size());
    if (cupsRasterReadPixels(raster, sheet.bytes.data(), bytes) != bytes) break;
    sheets.push_back(sheet);
  }
  if (raster != nullptr) cupsRasterClose(raster);
  ::close(fd);
  return sheets;
}

// A queue that takes PWG raster and lists no PDF (CUPS lists
// application/octet-stream for it too) gets one PWG raster document: each
// sheet holds the picture the spooler kept of its page, pixel for pixel, in
// its place, and white around it.
TEST_F(CupsSpool, ARasterQueueGetsPwgRasterPagesEqualToTheirPictures) {
  ASSERT_EQ(ztest::run_program({"/bin/bash", kServerScript, "raster", folder_.string(), "raster1"}), 0);
  install("Raster Desk", true, "raster1");
  const HDC dc = printer_dc("Raster Desk", 1, DMDUP_SIMPLEX);
  ASSERT_NE(dc, 0u);
  DOCINFOA info{sizeof info, "raster", nullptr, nullptr, 0};
  const int job = StartDocA(dc, &info);
  ASSERT_GT(job, 0);
  const int cups_job = cups_job_of(job);
  ASSERT_GT(cups_job, 0);
  const int offset_x = GetDeviceCaps(dc, PHYSICALOFFSETX), offset_y = GetDeviceCaps(dc, PHYSICALOFFSETY);
  print_pages(dc);
  print_mono_page(dc);
  ASSERT_EQ(EndDoc(dc), 1);
  DeleteDC(dc);
  EXPECT_TRUE(private_tmp_empty());

  ASSERT_EQ(kept(cups_job).compare(0, 4, "RaS2"), 0);
  EXPECT_EQ(final_state(cups_job), "completed");
  EXPECT_EQ(job_attribute(cups_job, "document-format-supplied"), "image/pwg-raster");
  const std::vector<RasterSheet> sheets = read_raster(folder_ / "kept" / ("job-" + std::to_string(cups_job) + ".out"));
  ASSERT_EQ(sheets.size(), 3u);
  const unsigned bits[] = {24, 24, 1};
  for (int page = 1; page <= 3; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    const RasterSheet& sheet = sheets[page - 1];
    EXPECT_EQ(sheet.header.cupsBitsPerPixel, bits[page - 1]);
    EXPECT_EQ(sheet.header.cupsWidth, 1275u);  // letter at 150 dpi
    EXPECT_EQ(sheet.header.cupsHeight, 1650u);
    zwin::ui::Picture picture;
    char name[16];
    std::snprintf(name, sizeof name, "PAGE%04d.PNG", page);
    ASSERT_TRUE(spooltest::read_png(zwin::spool::job_folder(job) + "/" + name, &picture));
    int differ = 0;
    for (unsigned y = 0; y < sheet.header.cupsHeight; ++y) {
      for (unsigned x = 0; x < sheet.header.cupsWidth; ++x) {
        const COLORREF want = picture.pixel(int(x) - offset_x, int(y) - offset_y);
        differ += sheet.pixel(x, y) != (want == CLR_INVALID ? RGB(255, 255, 255) : want);
      }
    }
    EXPECT_EQ(differ, 0);
  }
}

TEST_F(CupsSpool, AStoppedQueueFailsTheJobAndLeavesNone) {
  install("Front Desk", false);
  const HDC dc = printer_dc("Front Desk", 1, DMDUP_SIMPLEX);
  DOCINFOA info{sizeof info, "stopped", nullptr, nullptr, 0};
  const int job = StartDocA(dc, &info);
  ASSERT_GT(job, 0);
  const int cups_job = cups_job_of(job);
  print_pages(dc);
  ASSERT_EQ(ztest::run_program({"/bin/bash", kServerScript, "disable", folder_.string(), "keep1"}), 0);
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  EXPECT_EQ(final_state(cups_job), "canceled");
  EXPECT_TRUE(private_tmp_empty());
  char state[32] = {};
  GetPrivateProfileStringA("Job", "State", "", state, sizeof state, (zwin::spool::job_folder(job) + "/JOB.INI").c_str());
  EXPECT_STREQ(state, "Failed");
  // While it stays stopped no job starts.
  EXPECT_EQ(StartDocA(dc, &info), SP_ERROR);
  EXPECT_TRUE(private_tmp_empty());
  DeleteDC(dc);
}

// A page cut short (the disk fills up in the middle of it) breaks the job's
// document: its end tried again once there is room fails, and so does the
// document's end; the job is recorded failed and its CUPS job is cancelled,
// so that no broken document reaches the queue.
TEST_F(CupsSpool, APageCutShortFailsItsRetryAndTheJob) {
  install("Front Desk", false);
  const HDC dc = printer_dc("Front Desk", 1, DMDUP_SIMPLEX);
  DOCINFOA info{sizeof info, "cut short", nullptr, nullptr, 0};
  const int job = StartDocA(dc, &info);
  ASSERT_GT(job, 0);
  const int cups_job = cups_job_of(job);
  const fs::path document = fs::directory_iterator(private_tmp_)->path() / "document.pdf";
  // Two pages of the same noise; the second is cut in its middle.
  const std::vector<unsigned char> pixels = noise(300 * 300 * 3);
  BITMAPINFO bits{};
  bits.bmiHeader.biSize = sizeof bits.bmiHeader;
  bits.bmiHeader.biWidth = 300;
  bits.bmiHeader.biHeight = -300;
  bits.bmiHeader.biPlanes = 1;
  bits.bmiHeader.biBitCount = 24;
  auto draw_page = [&] {
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_EQ(SetDIBitsToDevice(dc, 0, 0, 300, 300, 0, 0, 0, 300, pixels.data(), &bits, DIB_RGB_COLORS), 300);
  };
  draw_page();
  ASSERT_GT(EndPage(dc), 0);
  const uintmax_t one_page = fs::file_size(document);
  draw_page();
  {
    FileSizeLimit full(one_page + one_page / 2);
    EXPECT_LE(EndPage(dc), 0);
  }
  EXPECT_GT(fs::file_size(document), one_page);  // a piece of the page is in it
  EXPECT_EQ(EndPage(dc), SP_ERROR);
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  char state[32] = {};
  GetPrivateProfileStringA("Job", "State", "", state, sizeof state,
                           (zwin::spool::job_folder(job) + "/JOB.INI").c_str());
  EXPECT_STREQ(state, "Failed");
  EXPECT_EQ(job_attribute(cups_job, "job-state"), "canceled");
  EXPECT_TRUE(private_tmp_empty());
  DeleteDC(dc);
}

TEST_F(CupsSpool, AbortingOrCancellingAJobCancelsItsCupsJob) {
  install("Front Desk", false);
  const HDC dc = printer_dc("Front Desk", 1, DMDUP_SIMPLEX);
  DOCINFOA info{sizeof info, "aborted", nullptr, nullptr, 0};
  int job = StartDocA(dc, &info);
  ASSERT_GT(job, 0);
  int cups_job = cups_job_of(job);
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_EQ(AbortDoc(dc), 1);
  EXPECT_EQ(final_state(cups_job), "canceled");
  EXPECT_FALSE(fs::exists(zwin::spool::job_folder(job)));
  EXPECT_TRUE(private_tmp_empty());

  // The user cancels it from the queue's side: the job ends cancelled.
  job = StartDocA(dc, &info);
  ASSERT_GT(job, 0);
  cups_job = cups_job_of(job);
  ASSERT_EQ(zwin_spool_cancel_jobs("Front Desk"), 1);
  EXPECT_EQ(StartPage(dc), SP_USERABORT);
  EXPECT_EQ(EndDoc(dc), 1);
  EXPECT_EQ(final_state(cups_job), "canceled");
  EXPECT_TRUE(private_tmp_empty());
  DeleteDC(dc);
}

}  // namespace

namespace {

// The back end's PWG raster writer, for queues that take raster: whole
// sheets at the page's resolution, white around the printable area, read
// back with libcups's own raster reader.
// The back end as the spooler loads it; null when it cannot be loaded.
const ZwinCupsBackend* loaded_backend() {
  const std::string library = std::string(std::getenv("ZV_OUTPUT_DIR")) + "/libzwincups.so";
  void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  auto entry =
      handle != nullptr ? reinterpret_cast<ZwinCupsBackendEntry>(::dlsym(handle, "zwin_cups_backend")) : nullptr;
  return entry != nullptr ? entry() : nullptr;
}

TEST(CupsBackend, PwgRasterHoldsWholeSheetsWithThePageInPlace) {
  const ZwinCupsBackend* cups = loaded_backend();
  ASSERT_NE(cups, nullptr) << ::dlerror();
  const fs::path file = fs::temp_directory_path() / "pages.pwg";
  char message[256] = {};
  void* writer = cups->writer_open(file.c_str(), 1, message, sizeof message);
  ASSERT_NE(writer, nullptr) << message;

  // A 1-bit page of 16 x 4 with its first and last pixels black, on a sheet
  // of letter at 10 dpi (85 x 110), placed at (3, 2); then an RGB page.
  const unsigned char bits[4][2] = {{0x80, 0x01}, {0, 0}, {0, 0}, {0xFF, 0xFF}};
  const ZwinCupsPage mono{16, 4, 1, &bits[0][0], 2, 85, 110, 3, 2, 10, 10};
  ASSERT_EQ(cups->writer_page(writer, &mono), 1);
  const unsigned char rgb[3] = {10, 20, 30};
  const ZwinCupsPage colour{1, 1, 24, rgb, 3, 85, 110, 0, 0, 10, 10};
  ASSERT_EQ(cups->writer_page(writer, &colour), 1);
  ASSERT_EQ(cups->writer_close(writer), 1);

  const int fd = ::open(file.c_str(), O_RDONLY);
  cups_raster_t* raster = cupsRasterOpen(fd, CUPS_RASTER_READ);
  cups_page_header2_t header;
  ASSERT_TRUE(cupsRasterReadHeader2(raster, &header));
  EXPECT_EQ(header.cupsWidth, 85u);
  EXPECT_EQ(header.cupsHeight, 110u);
  EXPECT_EQ(header.cupsBitsPerPixel, 1u);
  std::vector<unsigned char> line(header.cupsBytesPerLine);
  std::vector<std::vector<unsigned char>> sheet;
  for (unsigned y = 0; y < header.cupsHeight; ++y) {
    ASSERT_EQ(cupsRasterReadPixels(raster, line.data(), header.cupsBytesPerLine), header.cupsBytesPerLine);
    sheet.push_back(line);
  }
  auto black = [&](int x, int y) { return (sheet[y][x >> 3] >> (7 - (x & 7))) & 1; };
  int blacks = 0;
  for (int y = 0; y < 110; ++y) {
    for (int x = 0; x < 85; ++x) blacks += black(x, y);
  }
  EXPECT_EQ(blacks, 2 + 16);
  EXPECT_TRUE(black(3, 2));
  EXPECT_TRUE(black(18, 2));
  EXPECT_TRUE(black(3, 5) && black(18, 5));

  ASSERT_TRUE(cupsRasterReadHeader2(raster, &header));
  EXPECT_EQ(header.cupsBitsPerPixel, 24u);
  line.resize(header.cupsBytesPerLine);
  ASSERT_EQ(cupsRasterReadPixels(raster, line.data(), header.cupsBytesPerLine), header.cupsBytesPerLine);
  EXPECT_EQ(line[0], 10);
  EXPECT_EQ(line[1], 20);
  EXPECT_EQ(line[2], 30);
  EXPECT_EQ(line[3], 255);
  cupsRasterClose(raster);
  ::close(fd);
  fs::remove(file);
}

// A page cut short (the disk fills up in the middle of it) leaves a piece
// of itself in the document: whatever the writer, the document is broken
// for good, and the page tried again once there is room and the close
// fail, so that it is never sent.
TEST(CupsBackend, APageCutShortBreaksTheDocumentForGood) {
  const ZwinCupsBackend* cups = loaded_backend();
  ASSERT_NE(cups, nullptr) << ::dlerror();
  // Noise on letter paper at 100 dpi.
  const std::vector<unsigned char> pixels = noise(300 * 300 * 3);
  const ZwinCupsPage page{300, 300, 24, pixels.data(), 300 * 3, 850, 1100, 25, 25, 100, 100};
  for (const int pwg : {1, 0}) {
    SCOPED_TRACE(pwg ? "PWG raster" : "PDF");
    const fs::path file = fs::temp_directory_path() / (pwg ? "cut.pwg" : "cut.pdf");
    char message[256] = {};
    void* writer = cups->writer_open(file.c_str(), pwg, message, sizeof message);
    ASSERT_NE(writer, nullptr) << message;
    ASSERT_EQ(cups->writer_page(writer, &page), 1);
    const uintmax_t one_page = fs::file_size(file);
    {
      FileSizeLimit full(one_page + one_page / 2);
      EXPECT_EQ(cups->writer_page(writer, &page), 0);
    }
    EXPECT_GT(fs::file_size(file), one_page);  // a piece of the page is in it
    EXPECT_EQ(cups->writer_page(writer, &page), 0);
    EXPECT_EQ(cups->writer_close(writer), 0);
    fs::remove(file);
  }
}

}  // namespace
