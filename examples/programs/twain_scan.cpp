// zvtwain's scan: the message loop of a TWAIN application, the transfers and
// the pages written as PBM files.

#include "twain_scan.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "command_line.h"
#include "page_file.h"
#include "twain_caps.h"

namespace zvtwain {

namespace {

// The largest strip buffer zvtwain takes for memory transfers.
constexpr TW_UINT32 kLargestStripBuffer = 64u << 20;

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The CPU time this thread has used, in seconds.
double thread_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Adds the thread's CPU time of its scope to a total.
class CpuSpent {
 public:
  explicit CpuSpent(double& total) : total_(total), start_(thread_cpu_seconds()) {}
  ~CpuSpent() { total_ += thread_cpu_seconds() - start_; }
  CpuSpent(const CpuSpent&) = delete;
  CpuSpent& operator=(const CpuSpent&) = delete;

 private:
  double& total_;
  double start_;
};

double fix32(const TW_FIX32& f) { return f.Whole + f.Frac / 65536.0; }

std::string PixelTypeName(TW_INT16 type) {
  static const char* const kNames[] = {"TWPT_BW",  "TWPT_GRAY", "TWPT_RGB",  "TWPT_PALETTE", "TWPT_CMY",
                                       "TWPT_CMYK", "TWPT_YUV", "TWPT_YUVK", "TWPT_CIEXYZ"};
  if (type >= 0 && type < static_cast<TW_INT16>(std::size(kNames))) return kNames[type];
  return "pixel type " + std::to_string(type);
}

std::string CompressionName(TW_UINT16 compression) {
  static const char* const kNames[] = {"TWCP_NONE",      "TWCP_PACKBITS", "TWCP_GROUP31D", "TWCP_GROUP31DEOL",
                                       "TWCP_GROUP32D",  "TWCP_GROUP4",   "TWCP_JPEG",     "TWCP_LZW",
                                       "TWCP_JBIG",      "TWCP_PNG",      "TWCP_RLE4",     "TWCP_RLE8",
                                       "TWCP_BITFIELDS"};
  if (compression < std::size(kNames)) return kNames[compression];
  return "compression " + std::to_string(compression);
}

// Every field of a page's image information: the resolution exactly as
// given, the size, the samples and their bits, the layout of the planes,
// the pixel type and the compression.
std::string DescribeImage(const TW_IMAGEINFO& info) {
  char text[256];
  std::snprintf(text, sizeof text,
                "%dx%d, %gx%g dpi, samples %d, bits per sample %d %d %d %d %d %d %d %d, bits per pixel %d, "
                "planar %s, %s, %s",
                info.ImageWidth, info.ImageLength, fix32(info.XResolution), fix32(info.YResolution),
                info.SamplesPerPixel, info.BitsPerSample[0], info.BitsPerSample[1], info.BitsPerSample[2],
                info.BitsPerSample[3], info.BitsPerSample[4], info.BitsPerSample[5], info.BitsPerSample[6],
                info.BitsPerSample[7], info.BitsPerPixel, info.Planar ? "TRUE" : "FALSE",
                PixelTypeName(info.PixelType).c_str(), CompressionName(info.Compression).c_str());
  return text;
}

class Session {
 public:
  Session(const ScanOptions& options, const SourceCall& call) : options_(options), call_(call) {}

  TW_UINT16 send(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) { return call_(dg, dat, msg, data); }

  // What failed with the source's condition code.
  std::string condition(const char* what) {
    TW_STATUS status{TWCC_BUMMER, 0};
    send(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    return std::string(what) + ": condition code " + std::to_string(status.ConditionCode) + " (" +
           ConditionName(status.ConditionCode) + ")";
  }

  // Prints what failed with the source's condition code; false.
  bool failed(const char* what) {
    std::fprintf(stderr, "zvtwain: %s\n", condition(what).c_str());
    return false;
  }

  // A transfer that failed: its reason is kept for the one line the scan
  // prints once it has led the source out; false.
  bool transfer_failed(const std::string& reason) {
    if (reason_.empty()) reason_ = reason;
    return false;
  }
  bool transfer_refused(const char* what) { return transfer_failed(condition(what)); }

  // A one-value of a 16-bit capability; false (printed) when refused.
  bool set_one(TW_UINT16 cap_code, TW_UINT16 item_type, TW_UINT32 item, const char* what) {
    TW_CAPABILITY cap{cap_code, TWON_ONEVALUE, GlobalAlloc(GHND, sizeof(TW_ONEVALUE))};
    auto* one = static_cast<pTW_ONEVALUE>(GlobalLock(cap.hContainer));
    one->ItemType = item_type;
    one->Item = item;
    GlobalUnlock(cap.hContainer);
    const bool ok = send(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap) == TWRC_SUCCESS;
    GlobalFree(cap.hContainer);
    return ok || failed(what);
  }

  bool negotiate() {
    if (options_.file) return set_one(ICAP_XFERMECH, TWTY_UINT16, TWSX_FILE, "file transfers are refused");
    if (options_.memory && !set_one(ICAP_XFERMECH, TWTY_UINT16, TWSX_MEMORY, "memory transfers")) return false;
    if (options_.flavor >= 0 &&
        !set_one(ICAP_PIXELFLAVOR, TWTY_UINT16, static_cast<TW_UINT32>(options_.flavor), "the pixel flavor")) {
      return false;
    }
    if (options_.count != 0 &&
        !set_one(CAP_XFERCOUNT, TWTY_INT16, static_cast<TW_UINT16>(options_.count), "the transfer count")) {
      return false;
    }
    return true;
  }

  // Transfers every page announced; true when the transfers ended (Count 0).
  bool transfer_all();
  // After a failed transfer: the transfers still due are ended (state 5),
  // so that the source can be disabled and closed.
  void lead_out();
  // Why the transfers failed.
  const std::string& reason() const { return reason_; }
  int pages() const { return pages_; }
  // The thread's CPU time spent turning the pages into PBM files (zvtwain's
  // own work, not the source's).
  double saving_cpu() const { return saving_cpu_; }

 private:
  bool transfer_page();
  bool native_page(std::vector<uint8_t>& pbm, int width, int height);
  bool convert_native(TW_UINT32 handle, std::vector<uint8_t>& pbm, int width, int height);
  bool memory_page(std::vector<uint8_t>& pbm, int width, int height);
  bool save(const std::vector<uint8_t>& pbm, int width, int height);

  const ScanOptions& options_;
  const SourceCall& call_;
  int pages_ = 0;
  std::vector<uint8_t> pbm_;  // the page being saved, as PBM rows
  double saving_cpu_ = 0;
  std::string reason_;
};

bool Session::transfer_all() {
  for (;;) {
    if (!transfer_page()) return false;
    TW_PENDINGXFERS pending{};
    if (send(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending) != TWRC_SUCCESS) {
      return transfer_refused("ending the transfer failed");
    }
    if (pending.Count == 0) return true;
  }
}

// MSG_ENDXFER ends the failed transfer (state 6 or 7); MSG_RESET drops the
// transfers still due, or ends one MSG_ENDXFER refused.
void Session::lead_out() {
  TW_PENDINGXFERS pending{};
  if (send(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending) == TWRC_SUCCESS && pending.Count == 0) return;
  pending = TW_PENDINGXFERS{};
  send(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
}

// One page: its description, its layout, the transfer and the file.
bool Session::transfer_page() {
  const auto start = Clock::now();
  TW_IMAGEINFO info{};
  if (send(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info) != TWRC_SUCCESS) return transfer_refused("no image information");
  const int width = info.ImageWidth, height = info.ImageLength;
  // A page announced before any page came has no size: the source's
  // server failed its scan before the first sheet.
  if (width == 0 && height == 0 && pages_ == 0) {
    return transfer_failed("the scanning server's scan failed before its first page (the source announced it without one)");
  }
  TW_IMAGELAYOUT layout{};
  if (send(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout) != TWRC_SUCCESS) return transfer_refused("no image layout");
  // Sizes beyond what a scanner makes would overflow the line arithmetic.
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535) {
    return transfer_failed("the page's size " + std::to_string(width) + "x" + std::to_string(height) + " is out of range");
  }
  std::vector<uint8_t>& pbm = pbm_;
  if (!options_.discard) {
    CpuSpent spent(saving_cpu_);
    pbm.assign(static_cast<size_t>((width + 7) / 8) * static_cast<size_t>(height), 0);
  }
  const bool ok = options_.memory ? memory_page(pbm, width, height) : native_page(pbm, width, height);
  if (!ok) return false;
  ++pages_;
  if (!options_.discard && !save(pbm, width, height)) return false;
  std::printf("page %d: %s, frame (%.2f, %.2f, %.2f, %.2f), document %u page %u frame %u, %s, %.0f ms\n", pages_,
              DescribeImage(info).c_str(), fix32(layout.Frame.Left), fix32(layout.Frame.Top),
              fix32(layout.Frame.Right), fix32(layout.Frame.Bottom), layout.DocumentNumber, layout.PageNumber,
              layout.FrameNumber, options_.memory ? "memory" : "native", seconds_since(start) * 1000.0);
  std::fflush(stdout);  // a line a page as it comes, also into a pipe
  return true;
}

// The DIB through its own colour table: a pixel is black when its colour is
// darker than mid-grey.
bool Session::native_page(std::vector<uint8_t>& pbm, int width, int height) {
  TW_UINT32 handle = 0;
  if (send(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle) != TWRC_XFERDONE) return transfer_refused("native transfer");
  const bool whole = options_.discard || convert_native(handle, pbm, width, height);
  GlobalFree(handle);
  return whole || transfer_failed("the page's DIB is not a whole 1-bit bitmap");
}

// False when the block does not hold the 1-bit bitmap its header describes
// (the header, the colour table and every row inside the block).
bool Session::convert_native(TW_UINT32 handle, std::vector<uint8_t>& pbm, int width, int height) {
  CpuSpent spent(saving_cpu_);
  const uint64_t size = GlobalSize(handle);
  const auto* dib = static_cast<const uint8_t*>(GlobalLock(handle));
  if (dib == nullptr) return false;
  uint32_t header = 0, colours = 0;
  int32_t dib_width = 0, dib_height = 0;
  uint16_t bits = 0;
  if (size >= 40) {
    std::memcpy(&header, dib, 4);
    std::memcpy(&dib_width, dib + 4, 4);
    std::memcpy(&dib_height, dib + 8, 4);
    std::memcpy(&bits, dib + 14, 2);
    std::memcpy(&colours, dib + 32, 4);
  }
  if (colours == 0) colours = 2;
  const uint64_t row_bytes = dib_width > 0 ? ((static_cast<uint64_t>(dib_width) + 31) / 32) * 4 : 0;
  const uint64_t table = static_cast<uint64_t>(header) + 4 * static_cast<uint64_t>(colours);
  const bool whole = size >= 40 && header >= 40 && bits == 1 && colours <= 2 && dib_width > 0 && dib_height > 0 &&
                     table <= size && row_bytes * static_cast<uint64_t>(dib_height) <= size - table;
  if (!whole) {
    GlobalUnlock(handle);
    return false;
  }
  bool black[2];
  for (int i = 0; i < 2; ++i) {
    const uint8_t* rgb = dib + header + 4 * i;
    black[i] = rgb[0] + rgb[1] + rgb[2] < 3 * 128;
  }
  const uint8_t* rows = dib + table;
  const size_t out_bytes = std::min<size_t>(static_cast<size_t>(width + 7) / 8, row_bytes);
  const size_t pbm_row = static_cast<size_t>(width + 7) / 8;
  for (int y = 0; y < height && y < dib_height; ++y) {
    const uint8_t* in = rows + static_cast<size_t>(dib_height - 1 - y) * row_bytes;
    uint8_t* out = pbm.data() + static_cast<size_t>(y) * pbm_row;
    for (size_t i = 0; i < out_bytes; ++i) {
      // Bit 1 of the DIB is entry 1; PBM's 1 is black.
      const uint8_t ones = in[i];
      out[i] = static_cast<uint8_t>((black[1] ? ones : 0) | (black[0] ? static_cast<uint8_t>(~ones) : 0));
    }
  }
  GlobalUnlock(handle);
  return true;
}

// Strips top-down; for TWPF_CHOCOLATE a 0 bit is black.
bool Session::memory_page(std::vector<uint8_t>& pbm, int width, int height) {
  TW_SETUPMEMXFER setup{};
  if (send(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup) != TWRC_SUCCESS) return transfer_refused("memory set-up");
  // A buffer of the size the source prefers, within reason.
  if (setup.Preferred == 0 || setup.Preferred > kLargestStripBuffer) {
    return transfer_failed("the source prefers a buffer of " + std::to_string(setup.Preferred) + " bytes");
  }
  std::vector<uint8_t> buffer(setup.Preferred);
  TW_CAPABILITY cap{ICAP_PIXELFLAVOR, TWON_ONEVALUE, 0};
  bool chocolate = true;
  if (send(DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &cap) == TWRC_SUCCESS) {
    const auto* one = static_cast<const TW_ONEVALUE*>(GlobalLock(cap.hContainer));
    chocolate = (one->Item & 0xFFFF) == TWPF_CHOCOLATE;
    GlobalUnlock(cap.hContainer);
    GlobalFree(cap.hContainer);
  }
  const size_t out_bytes = static_cast<size_t>(width + 7) / 8;
  for (;;) {
    TW_IMAGEMEMXFER xfer{};
    xfer.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, static_cast<TW_UINT32>(buffer.size()), buffer.data()};
    const TW_UINT16 rc = send(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
    if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) return transfer_refused("memory transfer");
    // The strip must lie in the buffer handed over.
    if (static_cast<uint64_t>(xfer.BytesPerRow) * xfer.Rows > buffer.size()) {
      return transfer_failed("a strip of " + std::to_string(xfer.Rows) + " rows of " +
                             std::to_string(xfer.BytesPerRow) + " bytes is larger than its buffer");
    }
    if (options_.discard) {
      if (rc == TWRC_XFERDONE) return true;
      continue;
    }
    CpuSpent spent(saving_cpu_);
    const size_t copied = std::min<size_t>(out_bytes, xfer.BytesPerRow);
    for (uint64_t r = 0; r < xfer.Rows && xfer.YOffset + r < static_cast<uint64_t>(height); ++r) {
      const uint8_t* in = buffer.data() + r * xfer.BytesPerRow;
      uint8_t* out = pbm.data() + (xfer.YOffset + r) * out_bytes;
      for (size_t i = 0; i < copied; ++i) out[i] = chocolate ? static_cast<uint8_t>(~in[i]) : in[i];
    }
    if (rc == TWRC_XFERDONE) return true;
  }
}

bool Session::save(const std::vector<uint8_t>& pbm, int width, int height) {
  CpuSpent spent(saving_cpu_);
  char name[32];
  std::snprintf(name, sizeof name, "/page-%03d.pbm", pages_);
  const std::string path = options_.out_dir + name;
  char header[32];
  const int header_bytes = std::snprintf(header, sizeof header, "P4\n%d %d\n", width, height);
  std::vector<uint8_t> file(header, header + header_bytes);
  // The bits beyond the width in each row's last byte are left white.
  const size_t out_bytes = static_cast<size_t>(width + 7) / 8;
  const uint8_t keep = width % 8 == 0 ? 0xFF : static_cast<uint8_t>(0xFF << (8 - width % 8));
  file.reserve(file.size() + out_bytes * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = pbm.data() + static_cast<size_t>(y) * out_bytes;
    file.insert(file.end(), row, row + out_bytes);
    file.back() &= keep;
  }
  const bool saved = WritePageFile(path, [&](const std::string& temporary) {
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (f == nullptr) return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    return std::fclose(f) == 0 && written;
  });
  return saved || transfer_failed(zvcli::unwritten(path, path));
}

}  // namespace

int Scan(const ScanOptions& options, HWND window, const SourceCall& call) {
  Session session(options, call);
  if (!session.negotiate()) return 1;
  TW_USERINTERFACE ui{static_cast<TW_BOOL>(options.show_ui ? 1 : 0), 0, static_cast<TW_HANDLE>(window)};
  const auto start = Clock::now();
  const double cpu_start = thread_cpu_seconds();
  if (session.send(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) != TWRC_SUCCESS) {
    return session.failed("the source does not enable"), 1;
  }
  // The server's window takes a person's clicks once the enable has
  // returned, and without it the scan is under way: a line says so to
  // whoever drives it.
  std::printf(options.show_ui ? "window shown\n" : "source enabled\n");
  std::fflush(stdout);
  bool ok = true, done = false;
  MSG message;
  while (!done && GetMessageA(&message, 0, 0, 0) > 0) {
    TW_EVENT event{&message, MSG_NULL};
    session.send(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
    if (event.TWMessage == MSG_XFERREADY) {
      ok = session.transfer_all();
      // Without the window the session ends with its last page; with it the
      // person ends it (the source then asks to be closed).
      done = !ok || !options.show_ui;
    } else if (event.TWMessage == MSG_CLOSEDSREQ) {
      done = true;
    } else {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  const double seconds = seconds_since(start);
  if (!ok) {
    session.lead_out();
    std::fprintf(stderr, "zvtwain: the scan failed: %s\n", session.reason().c_str());
  }
  if (session.send(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui) != TWRC_SUCCESS) {
    session.failed("the source does not disable");
    ok = false;
  }
  // The thread's CPU from enabling to disabling, a page: all of it, and the
  // part zvtwain spent saving the pages.
  const double per_page = session.pages() > 0 ? 1000.0 / session.pages() : 0.0;
  std::printf("pages %d, %.2f seconds, %.2f pages per second, thread CPU %.3f ms a page, %.3f ms of it saving\n",
              session.pages(), seconds, seconds > 0 ? session.pages() / seconds : 0.0,
              (thread_cpu_seconds() - cpu_start) * per_page, session.saving_cpu() * per_page);
  return ok ? 0 : 1;
}

}  // namespace zvtwain
