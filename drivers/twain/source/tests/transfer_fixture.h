#pragma once
// A source in a scan: scanning-server calls of the test's own in place of
// the link's, pages published in named mappings as the server's page
// collection publishes them (through DibMap), the thread's messages pumped
// as an application's loop does, and the message boxes recorded.

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "dibmap.h"
#include "source_fixture.h"
#include "win/testing.h"
#include "win/ui/queue.h"

namespace twaintest {

// The server and its scan control as the source sees them.
struct FakeScanServer final : zivrads::ServerCalls {
  void SetPageCount(int32_t n) override { record("SetPageCount " + std::to_string(n)); }
  void ShowUI(const char* f) override { scan(std::string("ShowUI ") + f); }
  int32_t ScanWithoutUI(const char* f, bool batch) override {
    scan(std::string("ScanWithoutUI ") + f + (batch ? " 1" : " 0"));
    return 0;
  }
  int32_t GetHWND() override {
    reach();
    return 0x1234;
  }
  void HideUI() override { record("HideUI"); }
  bool ServerAlive() override { return alive && !gone; }
  bool DeviceBusy() override {
    reach();
    ++busy_asked;
    if (busy_answers == 0) return false;
    --busy_answers;
    return true;
  }
  void SetAction(int32_t a) override { record("Action " + std::to_string(a)); }
  void SetIOWriteMode(int32_t m) override { record("IOWriteMode " + std::to_string(m)); }
  void SetIOStgFlt(const char* f) override { record(std::string("IOStgFlt ") + f); }
  uint32_t ScanDpi() override { return dpi_code; }
  bool ScanDuplexCap() override { return duplex_cap; }
  bool ScanDuplex() override { return duplex; }
  void SetScanSideMode(int32_t side) override { calls.push_back("ScanSideMode " + std::to_string(side)); }
  // Once the server's process is gone every call fails, as over a broken
  // connection.
  void reach() const {
    if (gone) throw std::runtime_error("the scanning server is gone");
  }
  void record(const std::string& call) {
    reach();
    calls.push_back(call);
  }
  // The start of a scan: what the server does before the call returns
  // (pages, a cancel, its end) happens inside it.
  void scan(const std::string& call) {
    record(call);
    if (during_scan) during_scan();
    reach();
  }
  void CurrentFrame(int32_t side, TW_FRAME* frame, int32_t dpi) override {
    SetScanSideMode(side);
    frame_dpi = dpi;
    *frame = side == zivrads::kSideBack ? back : front;
  }
  void WritePickingRect(const TW_FRAME& frame, int32_t side) override {
    written.push_back({side, frame});
  }
  // Calls of a kind, in order.
  int count(const std::string& call) const {
    int n = 0;
    for (const std::string& c : calls) n += c == call;
    return n;
  }

  std::vector<std::string> calls;
  bool alive = true;
  bool gone = false;                 // the server's process ended: calls fail
  std::function<void()> during_scan;  // runs inside ShowUI and ScanWithoutUI
  int busy_answers = 0;  // DeviceBusy answers TRUE this many times
  int busy_asked = 0;
  uint32_t dpi_code = 32;  // ZGDPI300
  bool duplex_cap = false;
  bool duplex = false;
  TW_FRAME front{{1, 0}, {2, 0}, {3, 0}, {4, 0}};
  TW_FRAME back{{5, 0}, {6, 0}, {7, 0}, {8, 0}};
  int32_t frame_dpi = -1;
  struct Written {
    int32_t side;
    TW_FRAME frame;
  };
  std::vector<Written> written;
};

// A one-bit page: its rows bottom-up as the DIB holds them.
struct Page {
  int width = 0, height = 0;
  uint32_t row_bytes = 0;
  std::vector<uint8_t> rows;
  // Byte `i` of the row `top_row` rows from the top.
  uint8_t top_down(int top_row, uint32_t i) const {
    return rows[static_cast<size_t>(height - 1 - top_row) * row_bytes + i];
  }
};

inline Page make_page(int width, int height, int seed) {
  Page p;
  p.width = width;
  p.height = height;
  p.row_bytes = ((static_cast<uint32_t>(width) + 31) / 32) * 4;
  p.rows.resize(static_cast<size_t>(p.row_bytes) * static_cast<size_t>(height));
  for (size_t i = 0; i < p.rows.size(); ++i) p.rows[i] = static_cast<uint8_t>(i * 131 + i / 977 + seed);
  return p;
}

// The packed DIB of a page: 40-byte header, black then white, the rows.
inline std::vector<uint8_t> dib_bytes(const Page& p) {
  std::vector<uint8_t> d(40 + 8 + p.rows.size(), 0);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&d[at], &v, 4); };
  put32(0, 40);
  put32(4, static_cast<uint32_t>(p.width));
  put32(8, static_cast<uint32_t>(p.height));
  d[12] = 1;   // planes
  d[14] = 1;   // bits a pixel
  put32(32, 2);  // colours used
  put32(44, 0x00FFFFFF);
  std::memcpy(&d[48], p.rows.data(), p.rows.size());
  return d;
}

inline std::u16string wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

class TransferTest : public SourceTest {
 protected:
  void SetUp() override {
    SourceTest::SetUp();
    if (HasFatalFailure()) return;
    hooks_->SetServerCalls(&server_);
    zwin_test_message_box_policy(&record_box, &boxes_);
  }
  void TearDown() override {
    zwin_test_message_box_policy(nullptr, nullptr);
    if (hooks_ != nullptr) hooks_->Reset();  // frees what is still queued
    for (HANDLE h : mappings_) CloseHandle(h);
    SourceTest::TearDown();
  }

  static int record_box(const char* text, const char* caption, UINT, void* context) {
    static_cast<std::vector<std::string>*>(context)->push_back(std::string(caption) + ": " + text);
    return IDOK;
  }

  // Publishes the page as the server's page collection does, at 300 dpi.
  void publish(const std::string& name, const Page& page) {
    const std::vector<uint8_t> bytes = dib_bytes(page);
    HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(dib), bytes.data(), bytes.size());
    GlobalUnlock(dib);
    HANDLE mapping = 0;
    DWORD size = 0;
    ASSERT_EQ(ZDibMapDIBToFile(dib, name.c_str(), static_cast<SHORT>(page.width), static_cast<SHORT>(page.height),
                               32, 32, &mapping, &size),
              0);
    GlobalFree(dib);
    mappings_.push_back(mapping);
  }
  // A mapping of the raw bytes given.
  void publish_raw(const std::string& name, const std::vector<uint8_t>& bytes) {
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                        static_cast<DWORD>(bytes.size()), name.c_str());
    ASSERT_NE(mapping, 0u);
    void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, bytes.size());
    std::memcpy(view, bytes.data(), bytes.size());
    UnmapViewOfFile(view);
    mappings_.push_back(mapping);
  }
  // The server announces the page of the mapping.
  LONG page_ready(const std::string& name) { return dsm_msg_(257, wide(name).c_str()); }
  LONG cancelled() { return dsm_msg_(258, nullptr); }

  // Publishes and announces a page.
  void deliver(const std::string& name, const Page& page) {
    publish(name, page);
    ASSERT_EQ(page_ready(name), 0);
  }

  // A source scanning with the flavor, its page announced.
  void scan_one_page(TW_UINT16 flavor, const Page& page) {
    fresh_open_as_app(5);
    hooks_->SetServerCalls(&server_);
    hooks_->SetPixelFlavor(flavor);
    deliver("ZIVRAXXX", page);
  }

  TW_UINT16 end_xfer(TW_UINT16* count) {
    TW_PENDINGXFERS pending{0xEEEE, {0}};
    const TW_UINT16 rc = from_app(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
    *count = pending.Count;
    return rc;
  }
  // The notification the next MSG_PROCESSEVENT hands over.
  TW_UINT16 process_event() {
    TW_EVENT event{nullptr, 0xEEEE};
    EXPECT_EQ(from_app(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_NOTDSEVENT);
    return event.TWMessage;
  }
  // Dispatches what is waiting for the thread, as the application's loop.
  void pump() {
    MSG m;
    while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  }

  FakeScanServer server_;
  std::vector<std::string> boxes_;
  std::vector<HANDLE> mappings_;
};

}  // namespace twaintest
