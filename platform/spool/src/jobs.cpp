// Print jobs of printer DCs: each job a folder of the spool, each page a PNG
// picture in it, and "JOB.INI" saying what the job is.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "printer_dc.h"
#include "win/error.h"
#include "win/file_replacement.h"
#include "win/path.h"
#include "win/profile.h"
#include "win/ui/gdi.h"
#include "win/ui/picture.h"
#include "win/ui/png_link.h"

namespace zwin::spool {
namespace {

namespace fs = std::filesystem;

std::string spool_folder() { return windows_directory_native() + "/SPOOL/PRINTERS"; }

std::string number(const char* prefix, int n, int digits) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%0*d", prefix, digits, n);
  return text;
}

// The next job number: past every job folder there is, and past the last
// one this process made.
int new_job_folder() {
  static std::mutex mutex;
  static int last = 0;
  std::lock_guard<std::mutex> lock(mutex);
  std::error_code error;
  fs::create_directories(spool_folder(), error);
  int next = last + 1;
  for (const auto& entry : fs::directory_iterator(spool_folder(), error)) {
    const std::string name = entry.path().filename().string();
    if (name.size() == 8 && name.compare(0, 3, "JOB") == 0) next = std::max(next, std::atoi(name.c_str() + 3) + 1);
  }
  for (; next <= 99999; ++next) {
    if (fs::create_directory(job_folder(next), error)) {
      last = next;
      return next;
    }
    if (error) return 0;
  }
  return 0;
}

// A value on the one line of its key: a line break (a document may be
// named with one) would start a line of its own.
std::string one_line(std::string value) {
  for (char& c : value) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return value;
}

// Writes JOB.INI's keys in one replacement of the file, so that a reader
// finds the last record or this one, never a part, and a failed write leaves
// the last one. The spooler's answer: 1, or SP_OUTOFDISK, SP_ERROR.
int describe_job(const PrinterDc& state, const char* status) {
  std::vector<std::pair<std::string, std::string>> keys = {{"Printer", one_line(state.printer.name)},
                                                           {"Document", one_line(state.document)},
                                                           {"Pages", std::to_string(state.pages)},
                                                           {"State", status}};
  if (state.cups_job != 0) keys.emplace_back("CupsJob", std::to_string(state.cups_job));
  const std::string file = job_folder(state.job) + "/JOB.INI";
  if (WriteProfileStrings("Job", keys, file.c_str())) return 1;
  return GetLastError() == ERROR_DISK_FULL ? SP_OUTOFDISK : SP_ERROR;
}

// Forgets a job that could not start, with its folder.
void drop_job(PrinterDc& state) {
  std::error_code error;
  fs::remove_all(job_folder(state.job), error);
  state.job = 0;
}

std::string job_text(int job, const char* key) {
  char value[256] = {};
  GetPrivateProfileStringA("Job", key, "", value, sizeof value, (job_folder(job) + "/JOB.INI").c_str());
  return value;
}

// The Windows status of a job of the picture folder, by its JOB.INI state.
DWORD folder_status(const std::string& state) {
  if (state == "Done") return JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE;
  if (state == "Cancelled") return JOB_STATUS_DELETED;
  if (state == "Failed") return JOB_STATUS_ERROR;
  return JOB_STATUS_SPOOLING;
}

// The Windows status of a job CUPS holds, by its IPP job-state.
DWORD cups_status(int ipp_state) {
  switch (ipp_state) {
    case 4: return JOB_STATUS_PAUSED;                        // pending-held
    case 5: return JOB_STATUS_PRINTING;                      // processing
    case 6: return JOB_STATUS_PRINTING | JOB_STATUS_PAUSED;  // processing-stopped
    case 7: return JOB_STATUS_DELETED;                       // canceled
    case 8: return JOB_STATUS_ERROR;                         // aborted
    case 9: return JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE;  // completed
    default: return 0;                                       // pending
  }
}

struct PngFile {
  const ui::PngCalls& lib;
  FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngFile() {
    if (png != nullptr) lib.destroy_write_struct(&png, &info);
    if (file != nullptr) std::fclose(file);
  }
};

// One picture row as PNG row bytes: a bit a pixel (1 white) or RGB.
void pack_row(const ui::Picture& picture, int y, bool one_bit, png_byte* row) {
  const BYTE* bgr = &picture.bgr[size_t(y) * picture.width * 3];
  const size_t bytes = one_bit ? (picture.width + 7) / 8 : size_t(picture.width) * 3;
  std::fill(row, row + bytes, 0);
  for (int x = 0; x < picture.width; ++x, bgr += 3) {
    if (one_bit) {
      if (bgr[1] >= 128) row[x / 8] |= static_cast<png_byte>(0x80 >> (x % 8));
    } else {
      row[x * 3] = bgr[2];
      row[x * 3 + 1] = bgr[1];
      row[x * 3 + 2] = bgr[0];
    }
  }
}

// libpng's part; it jumps back here on failure, so no object with a
// destructor lives in this frame. true when the whole file was written.
bool encode(PngFile& out, const ui::Picture& picture, bool one_bit, png_byte* row) {
  const ui::PngCalls& lib = out.lib;
  if (setjmp(lib.jump_buffer(out.png))) return false;
  lib.init_io(out.png, out.file);
  lib.set_IHDR(out.png, out.info, picture.width, picture.height, one_bit ? 1 : 8,
               one_bit ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  lib.write_info(out.png, out.info);
  for (int y = 0; y < picture.height; ++y) {
    pack_row(picture, y, one_bit, row);
    lib.write_row(out.png, row);
  }
  lib.write_end(out.png, out.info);
  return true;
}

int write_error() { return errno == ENOSPC ? SP_OUTOFDISK : SP_ERROR; }

// Writes the picture: one bit of gray for a one-bit page, else RGB; beside
// its place first (the platform's file replacement), so a page file is
// always whole. The spooler's answer: 1, or SP_OUTOFDISK, SP_OUTOFMEMORY,
// SP_ERROR.
int write_png(const ui::Picture& picture, bool one_bit, const std::string& path) {
  const ui::PngCalls* lib = ui::png_calls();
  if (lib == nullptr) return SP_ERROR;
  FileReplacement replacement(path.c_str());
  if (!replacement.ok()) return SP_ERROR;
  int answer = 1;
  {
    PngFile out{*lib};
    out.file = std::fopen(replacement.temporary().c_str(), "wb");
    if (out.file == nullptr) return write_error();
    out.png = lib->create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (out.png != nullptr) out.info = lib->create_info_struct(out.png);
    std::vector<png_byte> row(size_t(picture.width) * 3 + 1);
    if (out.info == nullptr) {
      answer = SP_OUTOFMEMORY;
    } else if (!encode(out, picture, one_bit, row.data()) || std::fflush(out.file) != 0) {
      answer = write_error();
    }
    if (std::fclose(out.file) != 0 && answer > 0) answer = write_error();
    out.file = nullptr;
  }
  if (answer > 0 && !replacement.Commit()) answer = SP_ERROR;
  return answer;
}

int write_page(HDC dc, PrinterDc& state) {
  ui::Picture picture;
  if (!ui::render_bitmap(static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP)), &picture)) return SP_OUTOFMEMORY;
  const std::string path = job_folder(state.job) + "/" + number("PAGE", state.pages + 1, 4) + ".PNG";
  return write_png(picture, GetDeviceCaps(dc, BITSPIXEL) == 1, path);
}

}  // namespace

std::string job_folder(int job) { return spool_folder() + "/" + number("JOB", job, 5); }

std::optional<JobReport> report_job(int job) {
  if (job <= 0 || job > 99999) return std::nullopt;
  JobReport r;
  r.printer = job_text(job, "Printer");
  if (r.printer.empty()) return std::nullopt;
  r.document = job_text(job, "Document");
  r.state = job_text(job, "State");
  r.pages = std::atoi(job_text(job, "Pages").c_str());
  r.status = folder_status(r.state);
  r.pages_printed = r.state == "Done" ? r.pages : 0;
  const int cups_job = std::atoi(job_text(job, "CupsJob").c_str());
  int ipp_state = 0, printed = 0;
  if (cups_job > 0 && r.state == "Done" && cups_job_state(cups_job, &ipp_state, &printed)) {
    r.status = cups_status(ipp_state);
    r.pages_printed = printed;
  }
  return r;
}

}  // namespace zwin::spool

using namespace zwin::spool;

extern "C" {

int StartDocA(HDC dc, const DOCINFOA* info) {
  int answer = SP_ERROR;
  with_printer_dc(dc, [&](PrinterDc& state) {
    if (state.job != 0) return;
    const int job = new_job_folder();
    if (job == 0) return;
    state.job = job;
    state.document = info != nullptr && info->lpszDocName != nullptr ? info->lpszDocName : "";
    state.pages = 0;
    set_page_started(dc, state, false);
    state.record_owed = false;
    state.cancelled = false;
    state.cups_job = 0;
    const std::string queue = cups_queue_of(state.printer);
    if (!queue.empty() && !start_cups_job(state, queue)) return drop_job(state);
    answer = describe_job(state, "Printing");
    if (answer <= 0) {
      abort_cups_job(state);
      return drop_job(state);
    }
    answer = job;
  });
  return answer;
}

int StartPage(HDC dc) {
  int answer = SP_ERROR;
  with_printer_dc(dc, [&](PrinterDc& state) {
    if (state.job == 0 || state.page_started) return;
    if (state.cancelled) {
      answer = SP_USERABORT;
      return;
    }
    if (!apply_page(dc, state.printer, state.record)) return;
    set_page_started(dc, state, true);
    answer = 1;
  });
  return answer;
}

// A page end whose picture could not be written leaves the page started, so
// that the end tried again writes it. A page printed is ended whatever its
// record says: the call fails when the record cannot count it, and the next
// record written does, the end tried again (no page started, a record owed)
// included. An ended page takes no drawing: the end tried again writes only
// the record, so nothing drawn then would be printed.
int EndPage(HDC dc) {
  int answer = SP_ERROR;
  with_printer_dc(dc, [&](PrinterDc& state) {
    if (state.job == 0 || (!state.page_started && !state.record_owed)) return;
    if (state.cancelled) {
      answer = SP_USERABORT;
      return;
    }
    if (state.page_started) {
      answer = state.printer.pictures ? write_page(dc, state) : 1;
      if (answer > 0 && state.cups) answer = add_cups_page(dc, state);
      if (answer <= 0) return;
      ++state.pages;
      set_page_started(dc, state, false);
    }
    answer = describe_job(state, "Printing");
    state.record_owed = answer <= 0;
  });
  return answer;
}

int EndDoc(HDC dc) {
  int answer = SP_ERROR;
  with_printer_dc(dc, [&](PrinterDc& state) {
    if (state.job == 0) return;
    const bool delivered = !state.cups || end_cups_job(state);
    const int recorded = describe_job(state, state.cancelled ? "Cancelled" : delivered ? "Done" : "Failed");
    state.job = 0;
    set_page_started(dc, state, false);
    state.record_owed = false;
    answer = delivered ? recorded : SP_ERROR;
  });
  return answer;
}

int AbortDoc(HDC dc) {
  int answer = SP_ERROR;
  with_printer_dc(dc, [&](PrinterDc& state) {
    if (state.job == 0) return;
    abort_cups_job(state);
    std::error_code error;
    std::filesystem::remove_all(job_folder(state.job), error);
    state.job = 0;
    set_page_started(dc, state, false);
    state.record_owed = false;
    answer = 1;
  });
  return answer;
}

}  // extern "C"
