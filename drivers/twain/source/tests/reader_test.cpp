// The page reader: pages as the server's page collection publishes them,
// and mappings that are not pages, which are refused without a fault: the
// server hears why, and the application is told of a page whose transfer
// fails.

#include <algorithm>

#include "transfer_fixture.h"

namespace {

using twaintest::Page;
using twaintest::TransferTest;

// A mapping: the 20-byte header, then a DIB header and `extra` bytes.
struct RawPage {
  uint16_t header_size = 20;
  uint32_t dib_size = 1000;
  int32_t width = 64;
  int32_t height = 100;
  uint16_t bits = 1;
  uint32_t colours_used = 2;
  uint32_t mapping_bytes = 1020;  // the mapping's own size
};

std::vector<uint8_t> raw_bytes(const RawPage& r) {
  std::vector<uint8_t> b(std::max<size_t>(r.mapping_bytes, 60), 0);
  auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); };
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
  put16(0, r.header_size);
  put32(4, r.dib_size);
  put16(8, static_cast<uint16_t>(r.width));
  put16(10, static_cast<uint16_t>(r.height));
  put32(12, 32);
  put32(16, 32);
  put32(20, 40);
  put32(24, static_cast<uint32_t>(r.width));
  put32(28, static_cast<uint32_t>(r.height));
  put16(32, 1);
  put16(34, r.bits);
  put32(52, r.colours_used);
  b.resize(r.mapping_bytes);
  return b;
}

TEST_F(TransferTest, MappingsThatAreNotPagesAreRefused) {
  struct Case {
    const char* name;
    RawPage page;
    LONG answer;
  } cases[] = {
      {"a sound page", RawPage{}, 0},
      {"header size 40", RawPage{.header_size = 40}, 20043},
      {"DIB larger than the mapping", RawPage{.dib_size = 5000}, 20043},
      {"a mapping shorter than its header", RawPage{.mapping_bytes = 12}, 20043},
      {"a mapping larger than its page", RawPage{.mapping_bytes = 70000}, 0},
      {"width 0", RawPage{.width = 0}, 20043},
      {"rows of 8192 bytes", RawPage{.dib_size = 8192 * 2 + 48, .width = 65536, .height = 2,
                                     .mapping_bytes = 8192 * 2 + 68}, 20043},
      {"rows of 8188 bytes", RawPage{.dib_size = 8188 * 2 + 48, .width = 65504, .height = 2,
                                     .mapping_bytes = 8188 * 2 + 68}, 0},
      {"300 colours in a 1-bit DIB of 1000 bytes", RawPage{.colours_used = 300}, 20043},
      {"a top-down DIB", RawPage{.height = -100}, 20043},
      {"rows beyond the DIB", RawPage{.height = 200}, 20043},
      {"8 bits and an implied table too big", RawPage{.bits = 8, .colours_used = 0}, 20043},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_open_as_app(5);
    const std::string name = "ZIVRABAD" + std::to_string(n++);
    publish_raw(name, raw_bytes(c.page));
    EXPECT_EQ(page_ready(name), c.answer);
    EXPECT_EQ(hooks_->State(), 6);
    EXPECT_EQ(hooks_->PendingEvent(), MSG_XFERREADY);
    TW_UINT32 handle = 0;
    if (c.answer == 0) {
      EXPECT_EQ(from_app(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE);
      GlobalFree(handle);
    } else {
      EXPECT_EQ(from_app(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_FAILURE);
      EXPECT_EQ(status(), TWCC_OPERATIONERROR);
      EXPECT_EQ(handle, 0u);
      EXPECT_EQ(hooks_->State(), 6);
    }
  }
}

TEST_F(TransferTest, AMissingMappingOrTextIsRefused) {
  open_as_app(5);
  EXPECT_EQ(dsm_msg_(257, nullptr), 20198);
  EXPECT_EQ(hooks_->State(), 5) << "no page was named";
  EXPECT_EQ(hooks_->PendingEvent(), MSG_NULL);
  EXPECT_EQ(page_ready("ZIVRANONE"), 53);
  EXPECT_EQ(hooks_->State(), 6);
  EXPECT_EQ(hooks_->PendingEvent(), MSG_XFERREADY);
}

// A page that could not be read takes its place among the others: it is
// announced or counted like them, and only its own description and
// transfer fail; the pages after it go out.
TEST_F(TransferTest, AnUnreadablePageFailsOnlyItsOwnTransfer) {
  const Page good = twaintest::make_page(64, 8, 4);
  std::vector<uint8_t> buffer(65536);
  for (bool memory : {false, true}) {
    SCOPED_TRACE(memory ? "memory" : "native");
    fresh_open_as_app(5);
    hooks_->SetServerCalls(&server_);
    const auto transfer = [&] {
      if (memory) {
        TW_IMAGEMEMXFER xfer{};
        xfer.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, 65536, buffer.data()};
        return from_app(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
      }
      TW_UINT32 handle = 0;
      const TW_UINT16 rc = from_app(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle);
      if (handle != 0) GlobalFree(handle);
      return rc;
    };
    EXPECT_EQ(page_ready("ZIVRAGONE"), 53);
    deliver(memory ? "ZIVRAREAD1" : "ZIVRAREAD0", good);
    EXPECT_EQ(process_event(), MSG_XFERREADY);
    EXPECT_EQ(process_event(), MSG_NULL) << "one announcement for both";
    TW_IMAGEINFO info{};
    EXPECT_EQ(from_app(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE);
    EXPECT_EQ(status(), TWCC_OPERATIONERROR);
    EXPECT_EQ(transfer(), TWRC_FAILURE);
    EXPECT_EQ(status(), TWCC_OPERATIONERROR);
    EXPECT_EQ(hooks_->State(), 6) << "no transfer began";
    TW_UINT16 count = 0;
    EXPECT_EQ(end_xfer(&count), TWRC_SUCCESS);
    EXPECT_EQ(count, 0xFFFF);
    EXPECT_EQ(from_app(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    EXPECT_EQ(info.ImageWidth, 64);
    EXPECT_EQ(transfer(), TWRC_XFERDONE);
    EXPECT_EQ(cancelled(), 0);
    EXPECT_EQ(end_xfer(&count), TWRC_SUCCESS);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(hooks_->State(), 5);
  }
}

// The DIB handed over natively is the published page, the mapping read in
// one pass: unchanged for TWPF_VANILLA, complemented under a swapped table
// for TWPF_CHOCOLATE, which shows the same page through the palette.
TEST_F(TransferTest, NativePagesShowThePublishedPageInEitherFlavor) {
  const Page page = twaintest::make_page(1728, 50, 3);
  for (TW_UINT16 flavor : {TWPF_VANILLA, TWPF_CHOCOLATE}) {
    SCOPED_TRACE(flavor);
    scan_one_page(flavor, page);
    TW_UINT32 handle = 0;
    ASSERT_EQ(from_app(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE);
    EXPECT_EQ(hooks_->State(), 7);
    const std::vector<uint8_t> published = twaintest::dib_bytes(page);
    ASSERT_EQ(GlobalSize(handle), published.size());
    const auto* got = static_cast<const uint8_t*>(GlobalLock(handle));
    uint32_t table[2];
    std::memcpy(table, got + 40, 8);
    const bool chocolate = flavor == TWPF_CHOCOLATE;
    EXPECT_EQ(std::memcmp(got, published.data(), 40), 0);
    EXPECT_EQ(table[0], chocolate ? 0x00FFFFFFu : 0u);
    EXPECT_EQ(table[1], chocolate ? 0u : 0x00FFFFFFu);
    // Each pixel's colour through the table is the published one.
    size_t wrong = 0;
    for (size_t i = 0; i < page.rows.size(); ++i) {
      for (int bit = 0; bit < 8; ++bit) {
        const uint32_t want = (page.rows[i] >> bit & 1) ? 0x00FFFFFFu : 0u;
        wrong += table[(got[48 + i] >> bit) & 1] != want;
      }
    }
    EXPECT_EQ(wrong, 0u);
    if (chocolate) {
      EXPECT_EQ(got[48], static_cast<uint8_t>(~page.rows[0]));
    }
    GlobalUnlock(handle);
    // The scan ends with this page.
    EXPECT_EQ(cancelled(), 0);
    TW_UINT16 count = 0xEEEE;
    EXPECT_EQ(end_xfer(&count), TWRC_SUCCESS);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(hooks_->State(), 5);
    // The DIB is the application's after a native transfer.
    EXPECT_NE(GlobalSize(handle), 0u);
    GlobalFree(handle);
  }
}

}  // namespace
