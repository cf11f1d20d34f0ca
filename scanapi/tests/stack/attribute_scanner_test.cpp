// An attribute scanner over the whole board stack: the capabilities the
// session takes from it at open, the values a settings set writes to it in
// their order, and the values a get reads back.

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "board_stack_fixture.h"
#include "scanner/scanner_io.h"

namespace zrqtest {
namespace {

using acbboard::ScannerItem;
using acbboard::ScannerProfile;
using acbboard::ScannerRoad;
using zrq::scanner::cap;

class AttributeScannerTest : public BoardStackTest {
 protected:
  // A session with the scanner open; the profile adjusted and the items set
  // before the open.
  HANDLE opened(const std::function<void(ScannerProfile&)>& adjust = {},
                const std::function<void(acbboard::ScannerStandIn&)>& items = {}, ZERR expected = ZERR_OK) {
    board(11, "Corvid", "CV-20", acbboard::ScannerKind::kAttribute, adjust);
    if (HasFatalFailure()) return 0;
    if (items) items(*scanner_);
    HANDLE s = session("Corvid", "CV-20");
    EXPECT_EQ(ZVBoardOpen(s), ZERR_OK);
    EXPECT_EQ(ZVScannerOpen(s), expected);
    return s;
  }
  // The writes (operation 5) the scanner received since the last call, as
  // "item=value".
  std::vector<std::string> writes() {
    const std::vector<acbboard::AttributeCall> calls = scanner_->attribute_calls();
    std::vector<std::string> out;
    for (size_t i = seen_; i < calls.size(); ++i) {
      if (calls[i].op != 5) continue;
      std::string write = std::to_string(calls[i].item) + "=" + std::to_string(calls[i].value);
      if (calls[i].handle != 1) write += "@" + std::to_string(calls[i].handle);
      out.push_back(write);
    }
    seen_ = calls.size();
    return out;
  }
  // The value the scanner holds for an item after the last set.
  DWORD written(uint16_t item) { return scanner_->item(item).value; }
  void set_capability(uint16_t item, uint32_t capability) {
    ScannerItem i = scanner_->item(item);
    i.capability = capability;
    scanner_->set_item(item, i);
  }

  size_t seen_ = 0;
};

using Expectations = std::vector<std::pair<DWORD, DWORD>>;  // setting, capability or value
using Items = std::function<void(acbboard::ScannerStandIn&)>;

// One scanner and the capabilities (and option values) the open gives.
struct CapabilityCase {
  const char* what;
  std::function<void(ScannerProfile&)> adjust;
  Items items;
  Expectations caps;
  Expectations values;
};

Items capability(uint16_t item, uint32_t value) {
  return [=](acbboard::ScannerStandIn& scanner) {
    ScannerItem i = scanner.item(item);
    i.capability = value;
    scanner.set_item(item, i);
  };
}

const CapabilityCase kCapabilityCases[] = {
    {"a plain scanner",
     {},
     {},
     {{ZVS_srGet_modes_dpi, 0x3F}, {ZVS_srGet_modes_contrast, 0x3FF}, {ZVS_uScanMode, 0x8007},
      {ZVS_bDuplex, 2}, {ZVS_bBacksideEnable, 2}, {ZVS_dwfScanDPIColor, 0x3F}, {ZVS_dwfScanDPIBitonal, 0x3F}, {ZVS_dwfScanColorMode, 0x7},
      {ZVS_dwScanBitsPerSamp, 0x7}, {ZVS_dwScanSampPerPixel, 0x3}, {ZVS_dwPatchTriggers, 0x3F},
      {ZVS_bPatchTrigger, 1}, {ZVS_wfScanStop, 0x7}, {ZVS_bAutoEAEndorse, 1}, {ZVS_bAutoEAAnnotate, 1},
      {ZVS_dwfAutoEAFontOrient, 0xF}, {ZVS_bHdwrIPConv, 1}, {ZVS_dwfPaperSizes, 0xFF}, {ZVS_bScannerImageMgr, 1},
      {ZVS_bScannerDeskew, 1}, {ZVS_dwfScannerThickMFDetect, 0x3}, {ZVS_bScannerBarEnable, 1},
      {ZVS_bFujitIPCEnable, 0}, {ZVS_bKodakATPEnable, 0}, {ZVS_bBHAceEnable, 0}, {ZVS_bAcePanel, 0}},
     {{ZVS_bScannerImageMgr, 1}, {ZVS_wfScanStop, 2}, {ZVS_bRicohIPEnable, 0}}},
    {"one side and two scan modes", {}, capability(11, 0x804), {{ZVS_bDuplex, 0}, {ZVS_uScanMode, 0x7}}, {}},
    {"no colour attribute", {}, [](acbboard::ScannerStandIn& scanner) { scanner.remove_item(350); },
     {{ZVS_dwfScanColorMode, 1}, {ZVS_dwScanBitsPerSamp, 1}, {ZVS_dwScanSampPerPixel, 1}}, {}},
    {"no patch codes reported", {}, capability(20, 0), {{ZVS_dwPatchTriggers, 0}, {ZVS_bPatchTrigger, 0}}, {}},
    {"two patch types",
     {},
     [](acbboard::ScannerStandIn& scanner) {
       for (uint16_t item : {21, 22, 23, 24, 25, 26}) {
         ScannerItem i = scanner.item(item);
         i.capability = item == 22 || item == 26 ? 0x4 : 0x3;
         scanner.set_item(item, i);
       }
     },
     {{ZVS_dwPatchTriggers, 0x22}, {ZVS_bPatchTrigger, 1}},
     {}},
    {"no image manager", {}, capability(367, 0), {{ZVS_bScannerImageMgr, 0}, {ZVS_bScannerDeskew, 0}},
     {{ZVS_bScannerImageMgr, 0}}},
    {"no synchronous stop", {}, capability(100, 0), {{ZVS_wfScanStop, 0x3}}, {}},
    {"the Fujitsu option", [](ScannerProfile& p) { p.road = ScannerRoad::kFujitsu; }, {},
     {{ZVS_bFujitIPCEnable, 1}, {ZVS_bFujitZoomEnable, 1}}, {{ZVS_bFujitIPCEnable, 1}, {ZVS_bFujitIPC3Cap, 1}}},
    {"the Kodak image processing", [](ScannerProfile& p) { p.road = ScannerRoad::kKodak; }, {},
     {{ZVS_bKodakATPEnable, 1}, {ZVS_dwfKodakNoiseFilter, 0x7}, {ZVS_dwfKodakImageFilter, 0xF}},
     {{ZVS_bKodakATPEnable, 1}, {ZVS_bKodakImageAddressCap, 1}}},
    {"the ACE option with its panel",
     {},
     [](acbboard::ScannerStandIn& scanner) {
       ScannerItem type = scanner.item(14);
       type.value = 1;
       scanner.set_item(14, type);
       ScannerItem functions = scanner.item(16);
       functions.capability = 0x4;
       scanner.set_item(16, functions);
     },
     {{ZVS_bBHAceEnable, 1}, {ZVS_bAcePanel, 1}},
     {{ZVS_bBHAceEnable, 1}}},
};

void PrintTo(const CapabilityCase& c, std::ostream* out) { *out << c.what; }

class AttributeScannerCapabilities : public AttributeScannerTest,
                                     public testing::WithParamInterface<CapabilityCase> {};

TEST_P(AttributeScannerCapabilities, AtOpen) {
  const CapabilityCase& c = GetParam();
  HANDLE s = opened(c.adjust, c.items);
  if (HasFatalFailure()) return;
  for (const auto& [id, expected] : c.caps) EXPECT_EQ(cap(record(s), id), expected) << std::hex << id;
  for (const auto& [id, expected] : c.values) {
    EXPECT_EQ(zrq::scanner::value_of(record(s), id), expected) << std::hex << id;
  }
}

INSTANTIATE_TEST_SUITE_P(Scanners, AttributeScannerCapabilities, testing::ValuesIn(kCapabilityCases),
                         [](const testing::TestParamInfo<CapabilityCase>& info) {
                           std::string name;
                           for (const char* p = info.param.what; *p != '\0'; ++p) {
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           }
                           return name;
                         });

TEST_F(AttributeScannerTest, RangesAndRotationAtOpen) {
  HANDLE s = opened([](ScannerProfile& p) {
    p.road = ScannerRoad::kKodak;
    p.back_side = true;
  });
  if (HasFatalFailure()) return;
  const ZVSession& r = record(s);
  // The endorser's numbers and the preset mode take the scanner's ranges.
  EXPECT_EQ(number(s, ZVS_dwAutoEATextLength, -3), 1u);
  EXPECT_EQ(number(s, ZVS_dwAutoEATextLength, -4), 40u);
  EXPECT_EQ(number(s, ZVS_dwCounterStartNumDigit, -4), 9u);
  EXPECT_EQ(r.rangeMin[10], 1);
  EXPECT_EQ(r.rangeMax[10], 10) << "the Kodak preset mode";
  EXPECT_EQ(r.srGet.rotationCap, 0xFu);
  // Both sides start unrotated, before the modes are read.
  const std::vector<std::string> opening = writes();
  ASSERT_GE(opening.size(), 2u);
  EXPECT_EQ(opening[0], "120=0");
  EXPECT_EQ(opening[1], "120=0@2");
}

TEST_F(AttributeScannerTest, AKodakFilterWithoutItsFirstBitIsRefused) {
  HANDLE s = opened([](ScannerProfile& p) { p.road = ScannerRoad::kKodak; },
                    [](acbboard::ScannerStandIn& scanner) {
                      ScannerItem filter = scanner.item(172);
                      filter.capability = 0x6;
                      scanner.set_item(172, filter);
                    },
                    -33);
  if (HasFatalFailure()) return;
  EXPECT_FALSE(record(s).bReserved);
  EXPECT_FALSE(scanner_->reserved()) << "released again";
}

// Everything a set writes, in order, with the values as the scanner took them.
TEST_F(AttributeScannerTest, ASetWritesInOrder) {
  HANDLE s = opened();
  if (HasFatalFailure()) return;
  ZVSession& r = record(s);
  writes();
  r.srGet.modes.dpi = 0x20;  // 300 dots per inch
  r.srGet.modes.size = 0x2;
  r.srGet.modes.function = 0x40000;
  r.uScanMode = 4;
  r.dwfPaperSizes = 0x2;
  r.dwScanBitsPerSamp = 4;  // 8 bits
  r.dwScanSampPerPixel = 2;  // three samples
  const LONG rect[5] = {1, 100, 200, 300, 400};  // hundredths of an inch
  std::memcpy(r.PickingRect, rect, sizeof rect);
  r.bPickRectEnabled = TRUE;
  r.bPatchEnable = TRUE;
  r.bPatchTrigger = TRUE;
  r.dwPatchTriggers = 0x9;
  r.uPatchXOffset = 50;
  r.bAutoEAEndorse = TRUE;
  r.dwAutoEATextOffsetTop = 12;
  r.dwfCounterIncMode = 2;
  r.lCounterStartNumber = 1000;
  r.dwDocumentCount = 7;
  r.dwfScannerJPEGQuality = 0x2;
  r.dwfScannerColorFilter = 0x8;  // shares no bit with its capability 0x7
  r.bScannerLampSaver = TRUE;
  r.bScannerDeskew = TRUE;
  r.srGet.rotation[0] = 1;  // the scanner's own quarter turn, as the pipeline's set-up chose it
  ASSERT_EQ(ZVScannerSetSettings(s, nullptr), ZERR_OK);
  const std::vector<std::string> expected = {
      // patch triggers: reported, the offset, the six types (0x8, 0x2, 0x1, 0x10, 0x4, 0x20)
      "20=1", "41=50", "21=4", "22=2", "23=4", "24=2", "25=2", "26=2",
      // endorser and counter as set or as the open read them, the counter switched on
      "60=1", "212=0", "65=12", "64=0", "62=1", "200=1", "209=0", "202=1000", "204=1", "205=1", "207=0", "208=0",
      "201=6", "203=2", "206=1", "210=0", "211=0",
      // rotation, paper sizes, the modes (function without 0x40000, with scan mode 4's 0x800)
      "120=1", "18=2", "1=32", "2=2", "5=1", "6=1", "7=1", "8=16", "9=16", "10=0", "11=2048", "12=0", "13=0",
      // colour: three samples of 8 bits
      "350=4", "351=8", "352=4",
      // the picking rectangle in pixels at 300 dpi: first, second, fourth, third
      "110=300", "112=600", "111=1200", "113=900",
      // bar code, patch and document count, then the scanner-specific group: a flag setting only when it
      // shares a bit with its capability (not 373, nor 369 as the open read it, 0)
      "182=0", "183=0", "176=7", "370=2", "371=0", "372=0", "374=0", "375=0", "365=1", "379=1", "366=0", "368=1",
      "362=1", "363=0", "364=0"};
  EXPECT_EQ(writes(), expected);
  EXPECT_EQ(scanner_->commits(), 2) << "the open's set and this one";
}

TEST_F(AttributeScannerTest, AGetReadsTheValuesBack) {
  HANDLE s = opened([](ScannerProfile& p) { p.road = ScannerRoad::kKodak; });
  if (HasFatalFailure()) return;
  ZVSession& r = record(s);
  auto value = [&](uint16_t item, uint32_t v) {
    ScannerItem i = scanner_->item(item);
    i.value = v;
    scanner_->set_item(item, i);
  };
  value(351, 4);   // 4 bits per sample
  value(352, 1);   // one sample
  value(369, 2);
  value(174, 3);
  value(171, 20);  // beyond the preset mode's range 1 to 10
  value(65, 33);   // the endorser's top offset
  value(1, 0x120);  // two resolution bits: the 0x100 one is kept
  r.wKodakPresetMode = 4;
  ScannerItem address = scanner_->item(177);
  std::memcpy(address.block.data(), "BOX 12", 7);
  scanner_->set_item(177, address);
  ASSERT_EQ(ZVScannerGetSettings(s, nullptr), ZERR_OK);
  EXPECT_EQ(r.dwScanBitsPerSamp, 2u);
  EXPECT_EQ(r.dwScanSampPerPixel, 1u);
  EXPECT_EQ(r.dwfScannerThickMFDetect, 2u);
  EXPECT_EQ(r.dwfKodakImageFilter, 3u);
  EXPECT_EQ(r.wKodakPresetMode, 4) << "a value outside the range is not taken";
  EXPECT_EQ(r.dwAutoEATextOffsetTop, 33u);
  EXPECT_EQ(r.srGet.modes.dpi, 0x100u);
  EXPECT_STREQ(r.szImageAddress, "BOX 12");
  EXPECT_TRUE(os_->allocations().empty()) << "the board memory of the block is released";
  // A block whose first byte has its top bit set reads as an empty text.
  address.block[0] = 0x80;
  scanner_->set_item(177, address);
  ASSERT_EQ(ZVScannerGetSettings(s, nullptr), ZERR_OK);
  EXPECT_STREQ(r.szImageAddress, "");
  // An image address goes to the scanner through board memory.
  std::strcpy(r.szImageAddress, "TRAY 3");
  ASSERT_EQ(ZVScannerSetSettings(s, nullptr), ZERR_OK);
  EXPECT_STREQ(reinterpret_cast<const char*>(scanner_->item(177).block.data()), "TRAY 3");
  EXPECT_TRUE(os_->allocations().empty());
}

// The Fujitsu option's values as the scanner takes them.
TEST_F(AttributeScannerTest, FujitsuOptionValues) {
  HANDLE s = opened([](ScannerProfile& p) { p.road = ScannerRoad::kFujitsu; });
  if (HasFatalFailure()) return;
  ZVSession& r = record(s);
  struct Case {
    WORD dtcMode, curve, emphasis, gamma, variance;
    BOOL nr2, nr3, nr5;
    DWORD expected131, expected141, expected142, expected144, expected147, expected151;
  };
  const Case cases[] = {
      {0, 3, 4, 1, 7, TRUE, FALSE, TRUE, 1, 8, 16, 2, 9, 128},
      {1, 0, 5, 2, 1, FALSE, TRUE, FALSE, 2, 1, 1, 4, 2, 2},
      {2, 8, 1, 3, 0, FALSE, FALSE, FALSE, 4, 1, 2, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dtcMode);
    r.wFujitDTCMode = c.dtcMode;
    r.wFujitDTCCurve = c.curve;
    r.wFujitEmphasis = c.emphasis;
    r.wFujitGamma = c.gamma;
    r.wFujitVariance = c.variance;
    r.bFujitNRMatrix2x2 = c.nr2;
    r.bFujitNRMatrix3x3 = c.nr3;
    r.bFujitNRMatrix5x5 = c.nr5;
    ASSERT_EQ(ZVScannerSetSettings(s, nullptr), ZERR_OK);
    EXPECT_EQ(written(131), c.expected131);
    EXPECT_EQ(written(141), c.expected141);
    EXPECT_EQ(written(142), c.expected142);
    EXPECT_EQ(written(144), c.expected144);
    EXPECT_EQ(written(147), c.expected147);
    EXPECT_EQ(written(151), c.expected151);
  }
  // The option off: 130 alone, none of the scanner-specific group.
  writes();
  r.bFujitIPCEnable = FALSE;
  ASSERT_EQ(ZVScannerSetSettings(s, nullptr), ZERR_OK);
  const std::vector<std::string> after = writes();
  ASSERT_GE(after.size(), 2u);
  EXPECT_EQ(after.back(), "130=0");
}

// The scanner measures a page itself: the size comes from the scanner set to
// the request, and the scanner gets its own settings back (a resolution with
// 0x100 as 0x100).
TEST_F(AttributeScannerTest, TheScannerMeasuresThePage) {
  HANDLE s = opened();
  if (HasFatalFailure()) return;
  auto value = [&](uint16_t item, uint32_t v) {
    ScannerItem i = scanner_->item(item);
    i.value = v;
    scanner_->set_item(item, i);
  };
  value(1, 0x120);
  value(2, 0x2);
  value(7, 0x5);
  value(3, 1650);  // the scanner's own measure, not the paper table's
  value(4, 2180);
  const size_t before = scanner_->attribute_calls().size();
  WORD pair[2] = {};
  ASSERT_EQ(ZVDimGet(s, 0x80, 0x8, 1, 2, 4, pair), ZERR_OK);  // letter at 200 dpi, second first
  EXPECT_EQ(pair[0], 2180);
  EXPECT_EQ(pair[1], 1650);
  const std::vector<acbboard::AttributeCall> calls = scanner_->attribute_calls();
  std::vector<std::string> seen;
  for (size_t i = before; i < calls.size(); ++i) {
    seen.push_back(std::to_string(calls[i].op) + ":" + std::to_string(calls[i].item) +
                   (calls[i].op == 5 ? "=" + std::to_string(calls[i].value) : ""));
  }
  const std::vector<std::string> expected = {"1:1",   "1:2",   "1:7",   "5:1=8",   "5:2=128", "5:7=1",
                                             "1:3",   "1:4",   "5:1=256", "5:2=2", "5:7=4"};
  EXPECT_EQ(seen, expected);
  // In hundredths of an inch at the asked resolution.
  ASSERT_EQ(ZVDimGet(s, 0x80, 0x8, 1, 1, 1, pair), ZERR_OK);
  EXPECT_EQ(pair[0], 825);
  EXPECT_EQ(pair[1], 1090);
}

// The zoom range of the Fujitsu option is the scanner's at the session's
// resolution, size and direction.
TEST_F(AttributeScannerTest, TheZoomRangeIsTheScanners) {
  HANDLE s = opened([](ScannerProfile& p) { p.road = ScannerRoad::kFujitsu; },
                    [](acbboard::ScannerStandIn& scanner) {
                      scanner.set_item(154, {0, 1, 50, 400, {}});
                      scanner.set_item(156, {0, 1, 30, 240, {}});
                    });
  if (HasFatalFailure()) return;
  EXPECT_EQ(number(s, ZVS_wFujitZoomHorz, -3), 50u);
  EXPECT_EQ(number(s, ZVS_wFujitZoomHorz, -4), 400u);
  EXPECT_EQ(number(s, ZVS_wFujitZoomVert, -3), 30u);
  EXPECT_EQ(number(s, ZVS_wFujitZoomVert, -4), 240u);
  const std::vector<acbboard::AttributeCall> calls = scanner_->attribute_calls();
  ASSERT_GE(calls.size(), 5u);
  const acbboard::AttributeCall last_geometry = calls[calls.size() - 5];
  EXPECT_EQ(last_geometry.op, 5);
  EXPECT_EQ(last_geometry.item, 7);
  EXPECT_EQ(last_geometry.value, record(s).srGet.modes.direction);
}

// The scanner keeps a document count once it is reserved.
TEST_F(AttributeScannerTest, TheDocumentCountReads) {
  HANDLE s = opened();
  if (HasFatalFailure()) return;
  record(s).dwDocumentCount = 41;
  EXPECT_EQ(number(s, ZVS_dwDocumentCount), 41u);
  ASSERT_EQ(ZVScannerClose(s), ZERR_OK);
  number(s, ZVS_dwDocumentCount, 0, ZERR_NOT_CAPABLE);
}

TEST_F(AttributeScannerTest, PatchTriggers) {
  HANDLE s = opened();
  if (HasFatalFailure()) return;
  ZVSession& r = record(s);
  struct Case {
    BOOL enable, trigger;
    DWORD triggers;
    std::vector<DWORD> values;  // 20, then 21 to 26
  };
  const Case cases[] = {
      {FALSE, FALSE, 0x3F, {0, 1, 1, 1, 1, 1, 1}},
      {TRUE, FALSE, 0x3F, {1, 2, 2, 2, 2, 2, 2}},
      {TRUE, TRUE, 0x24, {1, 2, 2, 2, 2, 4, 4}},
      {FALSE, TRUE, 0x3F, {1, 1, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.triggers);
    r.bPatchEnable = c.enable;
    r.bPatchTrigger = c.trigger;
    r.dwPatchTriggers = c.triggers;
    ASSERT_EQ(ZVScannerSetSettings(s, nullptr), ZERR_OK);
    std::vector<DWORD> values;
    for (uint16_t item : {20, 21, 22, 23, 24, 25, 26}) values.push_back(written(item));
    EXPECT_EQ(values, c.values);
  }
}

}  // namespace
}  // namespace zrqtest
