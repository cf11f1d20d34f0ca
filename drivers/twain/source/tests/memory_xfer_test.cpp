// Memory transfers: strips straight from the page's DIB, top-down, into the
// application's buffer, and the refusals of the application's memory.

#include "transfer_fixture.h"

namespace {

using twaintest::Page;
using twaintest::TransferTest;

// Drives memory transfers through the source's entry point and checks each strip against the page
// it was cut from. The strip helper prepares the buffer and the transfer record, asks for one
// strip and returns the source's code. The tests deliver pages, then pull strips until
// TWRC_XFERDONE, try memory the source must refuse, or end a page early. A page has to be
// delivered before a strip can succeed, and the transfer ended before the next page's strips.
class MemoryXferTest : public TransferTest {
 protected:
  TW_UINT16 strip(TW_IMAGEMEMXFER* xfer, std::vector<uint8_t>* buffer, TW_UINT32 flags = TWMF_APPOWNS | TWMF_POINTER) {
    // A nonzero fill, so that bytes the source leaves untouched cannot pass for the zeros expected
    // beyond a strip's rows.
    std::fill(buffer->begin(), buffer->end(), uint8_t{0xA5});
    *xfer = TW_IMAGEMEMXFER{};
    // A marker value: the zero expected after a refusal must then have been written by the source.
    xfer->BytesWritten = 0xEEEE;
    xfer->Memory.Flags = flags;
    xfer->Memory.Length = static_cast<TW_UINT32>(buffer->size());
    xfer->Memory.TheMem = buffer->data();
    return from_app(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, xfer);
  }
};

// 1728 pixels make rows of 216 bytes: 303 of them fit 65536 bytes.
TEST_F(MemoryXferTest, APageGoesOutInStripsTopDown) {
  const Page page = twaintest::make_page(1728, 2200, 7);
  for (TW_UINT16 flavor : {TWPF_VANILLA, TWPF_CHOCOLATE}) {
    SCOPED_TRACE(flavor);
    scan_one_page(flavor, page);
    std::vector<uint8_t> buffer(65536);
    TW_IMAGEMEMXFER xfer;
    uint32_t top = 0;
    for (int n = 1; n <= 8; ++n) {
      SCOPED_TRACE(n);
      const TW_UINT16 rc = strip(&xfer, &buffer);
      // Seven strips of 303 rows cover 2121 of the 2200, which leaves 79 for the eighth.
      const uint32_t rows = n < 8 ? 303 : 79;
      EXPECT_EQ(rc, n < 8 ? TWRC_SUCCESS : TWRC_XFERDONE);
      EXPECT_EQ(hooks_->State(), 7);
      EXPECT_EQ(+xfer.Compression, TWCP_NONE);
      EXPECT_EQ(+xfer.BytesPerRow, 216u);
      EXPECT_EQ(+xfer.Columns, 1728u);
      EXPECT_EQ(+xfer.Rows, rows);
      EXPECT_EQ(+xfer.XOffset, 0u);
      EXPECT_EQ(+xfer.YOffset, top);
      EXPECT_EQ(+xfer.BytesWritten, 216u * rows);
      size_t wrong = 0;
      for (uint32_t r = 0; r < rows; ++r) {
        for (uint32_t i = 0; i < 216; ++i) {
          const uint8_t want = page.top_down(static_cast<int>(top + r), i);
          // Chocolate is the inverse of vanilla, bit for bit. The cast is needed because ~ widens
          // the byte to int, which would never equal a buffer byte.
          wrong += buffer[r * 216 + i] != (flavor == TWPF_CHOCOLATE ? static_cast<uint8_t>(~want) : want);
        }
      }
      EXPECT_EQ(wrong, 0u);
      size_t beyond = 0;
      // A full strip fills 303 * 216 = 65448 bytes and leaves 88 to check; the last fills 17064
      // and leaves 48472.
      for (size_t i = 216u * rows; i < buffer.size(); ++i) beyond += buffer[i] != 0;
      EXPECT_EQ(beyond, 0u) << "the bytes beyond the strip's rows are zero";
      top += rows;
    }
    // The page is done: another strip is refused until MSG_ENDXFER.
    EXPECT_EQ(strip(&xfer, &buffer), TWRC_FAILURE);
    EXPECT_EQ(+xfer.BytesWritten, 0u);
    EXPECT_EQ(status(), TWCC_OPERATIONERROR);
  }
}

// A wrong length is refused with TWCC_BADVALUE and no box, wrong flags with TWCC_BUMMER and a box.
// The flag cases use 65536 bytes, a length accepted elsewhere, so only the flags can cause their
// refusal.
TEST_F(MemoryXferTest, TheApplicationsMemoryIsChecked) {
  struct Case {
    const char* name;
    size_t length;
    TW_UINT32 flags;
    TW_UINT16 condition;
    const char* box;
  } cases[] = {
      {"16384 bytes", 16384, TWMF_APPOWNS | TWMF_POINTER, TWCC_BADVALUE, nullptr},
      {"65537 bytes", 65537, TWMF_APPOWNS | TWMF_POINTER, TWCC_BADVALUE, nullptr},
      {"a handle", 65536, TWMF_APPOWNS | TWMF_HANDLE,
       TWCC_BUMMER, "Buffered Memory Transfer Error: TWMF_HANDLE not supported (yet)"},
      {"neither handle nor pointer", 65536, TWMF_APPOWNS, TWCC_BUMMER,
       "Error: Invalid Memory Flags in function UseTWAINSampleSourceImageMemXferMsg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_open_as_app(5);
    hooks_->SetServerCalls(&server_);
    deliver("ZIVRAXXX", twaintest::make_page(64, 10, 1));
    // Cleared after the delivery, so the count below covers the refused transfer alone.
    boxes_.clear();
    std::vector<uint8_t> buffer(c.length);
    TW_IMAGEMEMXFER xfer;
    EXPECT_EQ(strip(&xfer, &buffer, c.flags), TWRC_FAILURE);
    EXPECT_EQ(status(), c.condition);
    ASSERT_EQ(boxes_.size(), c.box != nullptr ? 1u : 0u);
    if (c.box != nullptr) {
      EXPECT_EQ(boxes_[0], c.box);
    }
    // The page is still there for a transfer the application gets right.
    buffer.assign(32768, 0);
    // Ten rows of 64 pixels are 80 bytes, so the first strip is also the last; getting all ten
    // shows the refusal used up no rows.
    EXPECT_EQ(strip(&xfer, &buffer), TWRC_XFERDONE);
    EXPECT_EQ(+xfer.Rows, 10u);
  }
}

// A page cut short in its strips: the next page starts from its top.
TEST_F(MemoryXferTest, EndingAPageCutShortStartsTheNextFromItsTop) {
  open_as_app(5);
  const Page first = twaintest::make_page(1728, 2200, 1);
  const Page second = twaintest::make_page(1728, 400, 2);
  deliver("ZIVRA1", first);
  deliver("ZIVRA2", second);
  std::vector<uint8_t> buffer(65536);
  TW_IMAGEMEMXFER xfer;
  // Takes 303 of the first page's 2200 rows, so the page is unfinished when its transfer is ended.
  EXPECT_EQ(strip(&xfer, &buffer), TWRC_SUCCESS);
  TW_UINT16 count = 0;
  EXPECT_EQ(end_xfer(&count), TWRC_SUCCESS);
  // In TWAIN 0xFFFF, or -1, means more pages are to come but their number is not known.
  EXPECT_EQ(count, 0xFFFF);
  EXPECT_EQ(hooks_->State(), 6);
  EXPECT_EQ(strip(&xfer, &buffer), TWRC_SUCCESS);
  // An offset carried over from the first page would show here as 303.
  EXPECT_EQ(+xfer.YOffset, 0u);
  EXPECT_EQ(+xfer.Rows, 303u);
  EXPECT_EQ(buffer[0], second.top_down(0, 0) ^ 0xFF);  // chocolate by default
  EXPECT_EQ(strip(&xfer, &buffer), TWRC_XFERDONE);
  // The second page has 400 rows: 303 went out in the strip before, which leaves 97.
  EXPECT_EQ(+xfer.Rows, 97u);
}

}  // namespace
