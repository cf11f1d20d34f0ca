// Capability negotiation through TWAINClass and the capability table,
// against a scan control and a server of the test's own.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "capabilities/cap_conversions.h"
#include "capabilities/twain_class.h"
#include "fake_control.h"
#include "triplets/relay_error.h"
#include "windows.h"

namespace corestest {
namespace {

using namespace zivrads;

// An answer container, read and freed.
struct Answer {
  TW_UINT16 con_type = 0;
  TW_UINT16 item_type = 0;
  std::vector<double> items;  // FIX32 items as numbers, the others as integers (INT16 sign-extended)
  // Filled for enumerations alone. A range carries its default and current values among the items
  // instead.
  TW_UINT32 current = 0, default_index = 0;
  // The size of the whole block, which can exceed the head and items together.
  size_t bytes = 0;
};

// Reads an item stored in a 32-bit field, as one-values and ranges have it whatever the type. An
// INT16 goes through int32_t so that -1 does not come out as 4294967295. The copy by memcpy is
// needed because the fields start at offset 2 and are not aligned.
double item_value(TW_UINT16 type, const unsigned char* at) {
  if (type == TWTY_FIX32) {
    TW_FIX32 f;
    std::memcpy(&f, at, sizeof f);
    return Fix32ToFloat(f);
  }
  if (type == TWTY_INT16) {
    int32_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
  }
  TW_UINT32 v = 0;
  std::memcpy(&v, at, 4);
  return v;
}

// Reads an item of an enumeration or array, where items lie packed at their own size. Reading four
// bytes of a 16-bit item would take in its neighbour. 16-bit items come out unsigned here, unlike
// in item_value.
double item16(TW_UINT16 type, const unsigned char* at) {
  if (type == TWTY_FIX32) return item_value(type, at);
  TW_UINT16 v;
  std::memcpy(&v, at, 2);
  return v;
}

// Takes the container over: it is unlocked, freed and its handle set to 0, so an answer can be
// read once. The containers are packed, which is why the fields are copied from fixed byte
// offsets.
Answer read_answer(TW_CAPABILITY& cap) {
  Answer a;
  a.con_type = cap.ConType;
  a.bytes = GlobalSize(cap.hContainer);
  const auto* p = static_cast<const unsigned char*>(GlobalLock(cap.hContainer));
  // The answer then has no items, which the callers notice when they compare the number of items.
  if (p == nullptr) return a;
  // The item type is the first field of the four container kinds read here, so it can be taken
  // before the kind is looked at.
  std::memcpy(&a.item_type, p, 2);
  const size_t step = a.item_type == TWTY_FIX32 ? 4 : 2;
  if (cap.ConType == TWON_ONEVALUE) {
    a.items.push_back(item_value(a.item_type, p + 2));
  } else if (cap.ConType == TWON_ENUMERATION || cap.ConType == TWON_ARRAY) {
    // The number of items stands at offset 2. An enumeration adds its current index at 6 and its
    // default index at 10, so its items begin later than an array's.
    TW_UINT32 n = 0;
    std::memcpy(&n, p + 2, 4);
    const size_t head = cap.ConType == TWON_ENUMERATION ? TW_ENUMERATION_HEAD_SIZE : TW_ARRAY_HEAD_SIZE;
    if (cap.ConType == TWON_ENUMERATION) {
      std::memcpy(&a.current, p + 6, 4);
      std::memcpy(&a.default_index, p + 10, 4);
    }
    for (TW_UINT32 i = 0; i < n; ++i) a.items.push_back(item16(a.item_type, p + head + i * step));
  } else if (cap.ConType == TWON_RANGE) {
    // Five 32-bit fields follow the type, at offsets 2, 6, 10, 14 and 18.
    for (int i = 0; i < 5; ++i) a.items.push_back(item_value(a.item_type, p + 2 + 4 * i));  // min max step def cur
  }
  GlobalUnlock(cap.hContainer);
  GlobalFree(cap.hContainer);
  cap.hContainer = 0;
  return a;
}

// A block holding the bytes given.
HGLOBAL block_of(const void* bytes, size_t size) {
  // The caller owns the block; for MSG_SET the fixture's run() frees it after the call.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  std::memcpy(GlobalLock(block), bytes, size);
  GlobalUnlock(block);
  return block;
}

// The item goes in as 32 raw bits, so a test can pair a type with a value it cannot hold, such as
// 40000 as an INT16.
HGLOBAL one_value(TW_UINT16 type, TW_UINT32 item) {
  const TW_ONEVALUE one{type, item};
  return block_of(&one, sizeof one);
}

// Gives the bits of the FIX32, not its number, because a one-value carries it in an integer field:
// 1.5 is whole 1 and fraction 0x8000, so the item is 0x80000001.
TW_UINT32 fix_item(float v) {
  const TW_FIX32 f = FloatToFix32(v);
  TW_UINT32 bits = 0;
  std::memcpy(&bits, &f, sizeof f);
  return bits;
}

// An enumeration of 16-bit (or FIX32) items.
HGLOBAL enumeration(TW_UINT16 type, const std::vector<TW_UINT32>& items, TW_UINT32 current, size_t cut = 0) {
  const size_t step = type == TWTY_FIX32 ? 4 : 2;
  // The vector starts out zeroed, and the default index is not written below, so it stays 0.
  std::vector<unsigned char> bytes(TW_ENUMERATION_HEAD_SIZE + step * items.size());
  const TW_UINT32 n = static_cast<TW_UINT32>(items.size());
  std::memcpy(&bytes[0], &type, 2);
  std::memcpy(&bytes[2], &n, 4);
  std::memcpy(&bytes[6], &current, 4);
  // For 16-bit types this takes the low two bytes of the 32-bit item, which come first on a
  // little-endian machine.
  for (size_t i = 0; i < items.size(); ++i) std::memcpy(&bytes[TW_ENUMERATION_HEAD_SIZE + step * i], &items[i], step);
  // `cut` shortens the block from its end while the item count still names the full list, which
  // gives a container that promises more than it holds.
  return block_of(bytes.data(), bytes.size() - cut);
}

// The simulated flatbed's control: 75, 200 dpi and the panel; letter, A4
// and legal; density in levels with AUTO; English units.
void sample_scanner(FakeControl& c) {
  // Bits 1 and 8 are 75 and 200 dpi. Bit 256 has no resolution, so it drops out of the lists the
  // tests expect.
  c[kScanDpiCap] = 1 | 8 | 256;
  c[kScanDpi] = 8;
  // The mask offers letter (128), A4 (16) and legal (32768), and letter is the current one.
  c[kScanSizeCap] = 128 | 16 | 32768;
  c[kScanSize] = 128;
  c[kScanSizeWidth] = 8.5;
  c[kScanSizeLength] = 11;
  // 0x1FF is the eight levels plus the AUTO bit 0x100. Contrast below has the levels without AUTO.
  c[kScanDensityCap] = 0x1FF;
  // Level 16 is brightness 0, and contrast level 4 below is 375; the expected answers rest on
  // both.
  c[kScanDensity] = 16;
  c[kScanContrastCap] = 0xFF;
  c[kScanContrast] = 4;
  // With 1 the feeder counts as off; a source of 0 turns CAP_FEEDERENABLED on.
  c[kScanSource] = 1;
}

class Capabilities : public testing::Test {
 protected:
  // The order matters: the defaults are taken from the filled control, and the record is cleared
  // last so that puts made while taking them do not count against a test. The table tests call
  // this again between rows, after replacing the control.
  void SetUp() override {
    sample_scanner(control_);
    state_.SetDefaultStruct(control_);
    control_.puts.clear();
  }
  // The condition code of one operation (0 for success); `container` is the
  // application's for MSG_SET.
  TW_UINT16 run(TW_UINT16 msg, TW_UINT16 code, HGLOBAL container = 0, TW_UINT16 con_type = TWON_ONEVALUE) {
    // The container fields are set up anew for each operation. A get leaves its answer in cap_,
    // where read_answer() collects it.
    cap_ = TW_CAPABILITY{code, con_type, container};
    try {
      switch (msg) {
        case MSG_GET: state_.Get(control_, &server_, cap_); break;
        case MSG_GETCURRENT: state_.GetCurrent(control_, &server_, cap_); break;
        case MSG_GETDEFAULT: state_.GetDefault(control_, &server_, cap_); break;
        case MSG_SET: state_.Set(control_, &server_, cap_); break;
        // Any message not named above goes to Reset; the tests use MSG_RESET for it.
        default: state_.Reset(control_, &server_, cap_); break;
      }
    } catch (const CRelayError& e) {
      // Refusals arrive as exceptions. Their return code is the same for each refusal, so the
      // condition code alone tells them apart.
      EXPECT_EQ(e.return_code, TWRC_FAILURE);
      // The container of a set stays the application's whether the set succeeds or is refused, so
      // it is freed on both paths.
      if (msg == MSG_SET) GlobalFree(container);
      return e.condition_code;
    }
    if (msg == MSG_SET) GlobalFree(container);
    return TWCC_SUCCESS;
  }
  // For operations that must succeed. A refusal is reported here, before the container is read.
  Answer answer(TW_UINT16 msg, TW_UINT16 code) {
    EXPECT_EQ(run(msg, code), TWCC_SUCCESS) << code;
    return read_answer(cap_);
  }

  // Two separate fakes, so that a test can tell a put to the scan control from a call to the
  // server.
  FakeControl control_, server_;
  TWAINClass state_;
  TW_CAPABILITY cap_{};
};

TEST_F(Capabilities, SupportedCapsListsTheTwentyOneInOrder) {
  // Applications see this order, so adding or moving a capability in the table changes the
  // expected list.
  const double order[] = {0x100F, 0x1005, 0x100E, 0x0103, 0x0001, 0x0102, 0x1111, 0x1112, 0x0101, 0x112B, 0x111F,
                          0x1120, 0x1118, 0x1119, 0x111C, 0x0100, 0x1002, 0x1122, 0x1100, 0x1101, 0x1103};
  for (TW_UINT16 msg : {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT}) {
    const Answer a = answer(msg, CAP_SUPPORTEDCAPS);
    EXPECT_EQ(a.con_type, TWON_ARRAY);
    // 2 bytes of type, 4 of count and 21 items of 2 bytes make 48; the block is one byte longer.
    EXPECT_EQ(a.bytes, 49u);
    EXPECT_EQ(a.items, std::vector<double>(std::begin(order), std::end(order)));
  }
}

// What each get answers on the sample scanner: container, type, items and
// the enumeration's indexes.
TEST_F(Capabilities, GetsAnswerTheirContainers) {
  struct Case {
    TW_UINT16 msg, code, con_type, item_type;
    std::vector<double> items;
    TW_UINT32 current = 0, default_index = 0;
    // 0 leaves the size of the block unchecked.
    size_t bytes = 0;
  };
  // The numbers follow from sample_scanner(). Mask 1 | 8 | 256 gives 75 and 200, and index 1 marks
  // the current 200. The sizes begin with 0 for none and then rise by TWSS value, so letter (3) is
  // at index 2. The block of an enumeration is 14 bytes of head, its items and one more byte: 14 +
  // 2 * 2 + 1 = 19, with three items 21, and with two FIX32 items 23.
  const Case cases[] = {
      {MSG_GET, ICAP_XFERMECH, TWON_ENUMERATION, TWTY_UINT16, {0, 2}, 0, 0, 19},
      {MSG_GETCURRENT, ICAP_XFERMECH, TWON_ONEVALUE, TWTY_UINT16, {0}, 0, 0, 6},
      {MSG_GET, CAP_XFERCOUNT, TWON_ONEVALUE, TWTY_INT16, {-1}},
      {MSG_GETDEFAULT, CAP_XFERCOUNT, TWON_ONEVALUE, TWTY_INT16, {-1}},
      {MSG_GET, ICAP_UNITS, TWON_ENUMERATION, TWTY_UINT16, {5, 0, 1}, 1, 1, 21},
      {MSG_GETDEFAULT, ICAP_UNITS, TWON_ONEVALUE, TWTY_UINT16, {0}},
      {MSG_GET, ICAP_PIXELFLAVOR, TWON_ENUMERATION, TWTY_UINT16, {1, 0}, 1, 1},
      {MSG_GETDEFAULT, ICAP_PIXELFLAVOR, TWON_ONEVALUE, TWTY_UINT16, {0}},
      {MSG_GET, ICAP_XRESOLUTION, TWON_ENUMERATION, TWTY_FIX32, {75, 200}, 1, 1, 23},
      {MSG_GETCURRENT, ICAP_YRESOLUTION, TWON_ONEVALUE, TWTY_FIX32, {200}},
      {MSG_GET, ICAP_SUPPORTEDSIZES, TWON_ENUMERATION, TWTY_UINT16, {0, 1, 3, 4}, 2, 2},
      {MSG_GETCURRENT, ICAP_SUPPORTEDSIZES, TWON_ONEVALUE, TWTY_UINT16, {3}},
      {MSG_GET, ICAP_BRIGHTNESS, TWON_ONEVALUE, TWTY_FIX32, {0}},
      {MSG_GETCURRENT, ICAP_BRIGHTNESS, TWON_ONEVALUE, TWTY_FIX32, {0}},
      {MSG_GETCURRENT, ICAP_CONTRAST, TWON_ONEVALUE, TWTY_FIX32, {375}},
      {MSG_GETCURRENT, ICAP_AUTOBRIGHT, TWON_ONEVALUE, TWTY_BOOL, {0}},
      {MSG_GET, ICAP_PHYSICALWIDTH, TWON_ONEVALUE, TWTY_FIX32, {8.5}},
      {MSG_GETDEFAULT, ICAP_PHYSICALHEIGHT, TWON_ONEVALUE, TWTY_FIX32, {11}},
      {MSG_GET, CAP_FEEDERENABLED, TWON_ONEVALUE, TWTY_BOOL, {0}},
      {MSG_GET, CAP_UICONTROLLABLE, TWON_ONEVALUE, TWTY_BOOL, {1}},
      {MSG_GET, ICAP_PIXELTYPE, TWON_ONEVALUE, TWTY_UINT16, {TWPT_BW}},
      {MSG_GET, ICAP_BITDEPTH, TWON_ONEVALUE, TWTY_UINT16, {1}},
      {MSG_GET, ICAP_PLANARCHUNKY, TWON_ONEVALUE, TWTY_UINT16, {TWPC_PLANAR}},
      {MSG_GET, ICAP_BITORDER, TWON_ONEVALUE, TWTY_UINT16, {TWBO_MSBFIRST}},
      {MSG_GET, ICAP_COMPRESSION, TWON_ONEVALUE, TWTY_UINT16, {TWCP_NONE}},
      {MSG_GET, CAP_DEVICEONLINE, TWON_ONEVALUE, TWTY_BOOL, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cap 0x" << std::hex << c.code << " msg 0x" << c.msg);
    const Answer a = answer(c.msg, c.code);
    EXPECT_EQ(a.con_type, c.con_type);
    EXPECT_EQ(a.item_type, c.item_type);
    // Stops the row on a wrong count, as the loop below indexes both lists.
    ASSERT_EQ(a.items.size(), c.items.size());
    // The tolerance leaves room for fractions that a FIX32 or a float cannot hold exactly.
    for (size_t i = 0; i < c.items.size(); ++i) EXPECT_NEAR(a.items[i], c.items[i], 1e-4) << i;
    if (c.con_type == TWON_ENUMERATION) {
      EXPECT_EQ(a.current, c.current);
      EXPECT_EQ(a.default_index, c.default_index);
    }
    if (c.bytes != 0) {
      EXPECT_EQ(a.bytes, c.bytes);
    }
  }
}

// Answers that depend on how the scan control stands.
TEST_F(Capabilities, AnswersFollowTheScanControl) {
  struct Case {
    const char* name;
    std::function<void(FakeControl&)> prepare;
    TW_UINT16 msg, code, condition, con_type;
    std::vector<double> items;
  };
  // In pixels both resolutions become 1. In centimetres they are divided by 2.54: 75 gives 29.5276
  // and 200 gives 78.7402. A range lists minimum, maximum, step, default and current, so 25 %
  // shows as a current 500 beside the default 0. For the size outside the list the items are
  // compared, but not the current index.
  const Case cases[] = {
      {"resolutions in pixels", [](FakeControl& c) { c[kScanSizePixels] = 1; }, MSG_GET, ICAP_XRESOLUTION, 0,
       TWON_ENUMERATION, {1, 1}},
      {"resolutions in centimetres", [](FakeControl& c) { c[kUnit] = 1; }, MSG_GET, ICAP_XRESOLUTION, 0,
       TWON_ENUMERATION, {29.5276, 78.7402}},
      {"brightness range with percent steps", [](FakeControl& c) { c[kScanDensity] = 0x8000 | 25; }, MSG_GET,
       ICAP_BRIGHTNESS, 0, TWON_RANGE, {-1000, 1000, 1, 0, 500}},
      {"density arrives sign-extended", [](FakeControl& c) { c[kScanDensity] = static_cast<short>(0x8000 | 25); },
       MSG_GETCURRENT, ICAP_BRIGHTNESS, 0, TWON_ONEVALUE, {500}},
      {"auto density on", [](FakeControl& c) { c[kScanDensity] = 0x100; }, MSG_GETDEFAULT, ICAP_AUTOBRIGHT, 0,
       TWON_ONEVALUE, {1}},
      {"feeder", [](FakeControl& c) { c[kScanSource] = 0; }, MSG_GETCURRENT, CAP_FEEDERENABLED, 0, TWON_ONEVALUE,
       {1}},
      {"picking rectangle hides the size",
       [](FakeControl& c) {
         // The switch comes together with a width, because a rectangle of zeros counts as the page
         // and would leave the size in force.
         c[kDevicePickingRect] = 1;
         c[kDevicePickingWidth] = 2;
       },
       MSG_GETCURRENT, ICAP_SUPPORTEDSIZES, 0, TWON_ONEVALUE, {0}},
      {"a size not in the list", [](FakeControl& c) { c[kScanSize] = 64; }, MSG_GET, ICAP_SUPPORTEDSIZES, 0,
       TWON_ENUMERATION, {0, 1, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The change is made after SetUp() has taken the defaults, so it moves the current values and
    // leaves the defaults as they were. That is why the brightness range still has 0 as its
    // default.
    c.prepare(control_);
    const TW_UINT16 condition = run(c.msg, c.code);
    EXPECT_EQ(condition, c.condition);
    const Answer a = read_answer(cap_);
    EXPECT_EQ(a.con_type, c.con_type);
    ASSERT_EQ(a.items.size(), c.items.size());
    for (size_t i = 0; i < c.items.size(); ++i) EXPECT_NEAR(a.items[i], c.items[i], 1e-3) << i;
    // A fresh control and new defaults for the next row, so that no change carries over.
    control_ = FakeControl{};
    SetUp();
  }
}

TEST_F(Capabilities, RefusalsOfGetsAndResets) {
  struct Case {
    TW_UINT16 msg, code, condition;
  };
  // ICAP_AUTOBRIGHT refuses MSG_GET and MSG_RESET though its current and default values can be
  // read. Resetting the list of capabilities is a bad operation, not an unsupported capability, so
  // the two codes must stay distinct.
  const Case cases[] = {
      {MSG_GET, ICAP_AUTOBRIGHT, TWCC_CAPUNSUPPORTED},   {MSG_RESET, CAP_DEVICEONLINE, TWCC_CAPUNSUPPORTED},
      {MSG_RESET, CAP_SUPPORTEDCAPS, TWCC_CAPBADOPERATION}, {MSG_RESET, ICAP_AUTOBRIGHT, TWCC_CAPUNSUPPORTED},
      {MSG_GET, ICAP_ROTATION, TWCC_CAPUNSUPPORTED},     {MSG_GETDEFAULT, 0x8001, TWCC_CAPUNSUPPORTED},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.msg, c.code), c.condition) << std::hex << c.code << " " << c.msg;
  // Automatic brightness asked for on a control without it.
  control_[kScanDensityCap] = 0xFF;
  // Whether automatic brightness is available is noted when the defaults are taken, so the new
  // mask has no effect on the answer until they are taken again.
  state_.SetDefaultStruct(control_);
  EXPECT_EQ(run(MSG_GETCURRENT, ICAP_AUTOBRIGHT), TWCC_BADCAP);
}

// MSG_SET: the answer and what reaches the scan control.
TEST_F(Capabilities, SetsCarryTheirValuesToTheControl) {
  struct Case {
    const char* name;
    std::function<void(FakeControl&)> prepare;
    TW_UINT16 code;
    std::function<HGLOBAL()> container;
    // The condition is the TWCC code, 0 for success. A success may still put nothing, as the
    // ledger row shows.
    TW_UINT16 con_type, condition;
    DispatchId property;  // 0: nothing put anywhere
    std::vector<double> puts;
  };
  auto none = [](FakeControl&) {};
  // 512 is 180 dpi and 8 is 200 dpi, which places 190 exactly between them.
  auto dpi_180_200 = [](FakeControl& c) { c[kScanDpiCap] = 512 | 8; };
  // These helpers return a function that builds the block, not the block itself. The block is then
  // made when its row runs, and run() frees it once.
  auto fix = [](float v) { return [v] { return one_value(TWTY_FIX32, fix_item(v)); }; };
  auto u16 = [](TW_UINT32 v) { return [v] { return one_value(TWTY_UINT16, v); }; };
  // With bit 0x8000 in the mask, values travel as percentages and not as levels.
  auto percent = [](FakeControl& c) { c[kScanDensityCap] = 0x80FF; };
  // 190 lies midway and goes up to 200 dpi, 189.9 goes down to 180, and 120 is refused. 118.11 per
  // cm times 2.54 is 300 dpi, code 32. Brightness 20 is taken as the level for 0, while 100,
  // nearer to the level for 125, answers TWCC_BUMMER. In percent, -1000 is 100 and 0 is 50, put as
  // a signed 16-bit code with 0x8000 set. An enumeration for the pixel type succeeds even with the
  // value 2 that a one-value is refused for.
  const Case cases[] = {
      {"190 dpi", dpi_180_200, ICAP_XRESOLUTION, fix(190.0f), TWON_ONEVALUE, 0, kScanDpi, {8}},
      {"189.9 dpi", dpi_180_200, ICAP_XRESOLUTION, fix(189.9f), TWON_ONEVALUE, 0, kScanDpi, {512}},
      {"120 dpi", dpi_180_200, ICAP_YRESOLUTION, fix(120.0f), TWON_ONEVALUE, TWCC_BADVALUE, 0, {}},
      {"118.11 per cm",
       [](FakeControl& c) {
         c[kUnit] = 1;
         c[kScanDpiCap] = 32 | 8;
       },
       ICAP_YRESOLUTION, fix(118.11f), TWON_ONEVALUE, 0, kScanDpi, {32}},
      {"any value in pixels", [](FakeControl& c) { c[kScanSizePixels] = 1; }, ICAP_XRESOLUTION, fix(5000.0f),
       TWON_ONEVALUE, 0, 0, {}},
      {"resolution not FIX32", none, ICAP_XRESOLUTION, u16(200), TWON_ONEVALUE, TWCC_BADVALUE, 0, {}},
      {"ledger not supported", none, ICAP_SUPPORTEDSIZES, u16(TWSS_USLEDGER), TWON_ONEVALUE, 0, 0, {}},
      {"A4", none, ICAP_SUPPORTEDSIZES, u16(TWSS_A4LETTER), TWON_ONEVALUE, 0, kScanSize, {16}},
      {"TWSS 8", none, ICAP_SUPPORTEDSIZES, u16(8), TWON_ONEVALUE, TWCC_BADVALUE, 0, {}},
      {"size enumeration", none, ICAP_SUPPORTEDSIZES, [] { return enumeration(TWTY_UINT16, {1}, 0); },
       TWON_ENUMERATION, TWCC_BADVALUE, 0, {}},
      {"brightness 20 in levels", none, ICAP_BRIGHTNESS, fix(20.0f), TWON_ONEVALUE, 0, kScanDensity, {16}},
      {"brightness 100 in levels", none, ICAP_BRIGHTNESS, fix(100.0f), TWON_ONEVALUE, TWCC_BUMMER, 0, {}},
      {"brightness 1500", none, ICAP_BRIGHTNESS, fix(1500.0f), TWON_ONEVALUE, TWCC_BADVALUE, 0, {}},
      {"brightness -1000 in percent", percent, ICAP_BRIGHTNESS, fix(-1000.0f), TWON_ONEVALUE, 0, kScanDensity,
       {static_cast<short>(0x8000 | 100)}},
      {"contrast 0 in percent", [](FakeControl& c) { c[kScanContrastCap] = 0x80FF; }, ICAP_CONTRAST, fix(0.0f),
       TWON_ONEVALUE, 0, kScanContrast, {static_cast<short>(0x8000 | 50)}},
      {"brightness refused by the control",
       [](FakeControl& c) { c.failing_puts = {kScanDensity}; }, ICAP_BRIGHTNESS, fix(0.0f), TWON_ONEVALUE,
       TWCC_BUMMER, 0, {}},
      {"units centimetres", none, ICAP_UNITS, u16(TWUN_CENTIMETERS), TWON_ONEVALUE, 0, kUnit, {1}},
      {"units points", none, ICAP_UNITS, u16(TWUN_POINTS), TWON_ONEVALUE, TWCC_BADVALUE, 0, {}},
      {"units refused by the control", [](FakeControl& c) { c.failing_puts = {kUnit}; }, ICAP_UNITS,
       u16(TWUN_INCHES), TWON_ONEVALUE, TWCC_BADVALUE, kUnit, {}},
      {"pixel type 0", none, ICAP_PIXELTYPE, u16(0), TWON_ONEVALUE, 0, 0, {}},
      {"pixel type 2", none, ICAP_PIXELTYPE, u16(2), TWON_ONEVALUE, TWCC_BADVALUE, 0, {}},
      {"pixel type enumeration", none, ICAP_PIXELTYPE, [] { return enumeration(TWTY_UINT16, {2}, 0); },
       TWON_ENUMERATION, 0, 0, {}},
      {"bit depth 8", none, ICAP_BITDEPTH, u16(8), TWON_ONEVALUE, TWCC_BADVALUE, 0, {}},
      {"compression 1", none, ICAP_COMPRESSION, u16(1), TWON_ONEVALUE, TWCC_BADVALUE, 0, {}},
      {"transfer mechanism file", none, ICAP_XFERMECH, u16(TWSX_FILE), TWON_ONEVALUE, TWCC_BADVALUE, 0, {}},
      {"flavor 2", none, ICAP_PIXELFLAVOR, u16(2), TWON_ONEVALUE, TWCC_BADVALUE, 0, {}},
      {"transfer count as UINT16", none, CAP_XFERCOUNT, u16(5), TWON_ONEVALUE, TWCC_BADVALUE, 0, {}},
      {"transfer count 40000", none, CAP_XFERCOUNT, [] { return one_value(TWTY_INT16, 40000); }, TWON_ONEVALUE,
       TWCC_BADVALUE, 0, {}},
      {"transfer count -2", none, CAP_XFERCOUNT, [] { return one_value(TWTY_INT16, static_cast<TW_UINT32>(-2)); },
       TWON_ONEVALUE, TWCC_BADVALUE, 0, {}},
      {"device online", none, CAP_DEVICEONLINE, u16(1), TWON_ONEVALUE, TWCC_CAPUNSUPPORTED, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare(control_);
    // The container is built here, after the control was prepared, and belongs to run() from then
    // on.
    EXPECT_EQ(run(MSG_SET, c.code, c.container(), c.con_type), c.condition);
    // With a property named, its puts alone are compared and puts to others may happen. The
    // refused unit needs this: the pixel switches are put before Unit fails. Without a property
    // the record must be empty, so a refused put does not show up in it.
    if (c.property != 0) {
      EXPECT_EQ(control_.PutsOf(c.property), c.puts);
    } else {
      EXPECT_TRUE(control_.puts.empty()) << control_.puts.size();
    }
    // The next row starts from the sample scanner again, without this row's failing puts or masks.
    control_ = FakeControl{};
    SetUp();
  }
}

TEST_F(Capabilities, AResolutionEnumerationIsReportedAndIgnored) {
  // The set reports success although it changes nothing, so an application is not told that its
  // list was passed over.
  EXPECT_EQ(run(MSG_SET, ICAP_XRESOLUTION, enumeration(TWTY_FIX32, {fix_item(300)}, 0), TWON_ENUMERATION), 0);
  EXPECT_TRUE(control_.puts.empty());
  // The single call goes to the server, not to the control. The count must hold before the first
  // call is looked at.
  ASSERT_EQ(server_.calls.size(), 1u);
  EXPECT_EQ(server_.calls[0].id, 0x60030072);
  EXPECT_EQ(server_.calls[0].values, (std::vector<double>{1, 1, 6, 4376}));
}

// What a set leaves in the state and how gets and resets answer after it.
TEST_F(Capabilities, StateAfterSetsAndResets) {
  // The transfer mechanism from an enumeration's current item.
  EXPECT_EQ(run(MSG_SET, ICAP_XFERMECH, enumeration(TWTY_UINT16, {0, 2}, 1), TWON_ENUMERATION), 0);
  EXPECT_EQ(state_.GetXferMech(), TWSX_MEMORY);
  // MSG_GETDEFAULT follows the mechanism just set, while the default index in the list below stays
  // at 0.
  EXPECT_EQ(answer(MSG_GETDEFAULT, ICAP_XFERMECH).items[0], 2);
  Answer list = answer(MSG_GET, ICAP_XFERMECH);
  EXPECT_EQ(list.current, 1u);
  EXPECT_EQ(list.default_index, 0u);
  // The reset answers with native and also changes the state, unlike the resets of the resolution
  // and the flavor further down.
  EXPECT_EQ(answer(MSG_RESET, ICAP_XFERMECH).items[0], 0);
  EXPECT_EQ(state_.GetXferMech(), TWSX_NATIVE);

  // The transfer count and its reset.
  EXPECT_EQ(run(MSG_SET, CAP_XFERCOUNT, one_value(TWTY_INT16, 5)), 0);
  EXPECT_EQ(state_.GetXferCount(), 5);
  // -1 is also the count before any set; the reset puts it back into the state, as the next get
  // shows.
  EXPECT_EQ(answer(MSG_RESET, CAP_XFERCOUNT).items[0], -1);
  EXPECT_EQ(answer(MSG_GETCURRENT, CAP_XFERCOUNT).items[0], -1);

  // The resolution's reset answers the default and puts nothing.
  control_[kScanDpiCap] = 8 | 32;
  EXPECT_EQ(run(MSG_SET, ICAP_XRESOLUTION, one_value(TWTY_FIX32, fix_item(300))), 0);
  // Drops the put made by the set, so that the check at the end of this block sees the reset's
  // puts alone.
  control_.puts.clear();
  EXPECT_EQ(answer(MSG_RESET, ICAP_XRESOLUTION).items[0], 200);
  // The control still stands at 300: the reset has told the application 200 without moving it.
  EXPECT_EQ(answer(MSG_GETCURRENT, ICAP_XRESOLUTION).items[0], 300);
  EXPECT_TRUE(control_.PutsOf(kScanDpi).empty());

  // No fixed size: the current size is none while the list still marks
  // ScanSize's.
  EXPECT_EQ(run(MSG_SET, ICAP_SUPPORTEDSIZES, one_value(TWTY_UINT16, TWSS_NONE)), 0);
  // TWSS_NONE is kept in the state. The control's ScanSize is still letter, and the list takes its
  // index 2 from there.
  EXPECT_EQ(answer(MSG_GETCURRENT, ICAP_SUPPORTEDSIZES).items[0], TWSS_NONE);
  EXPECT_EQ(answer(MSG_GET, ICAP_SUPPORTEDSIZES).current, 2u);
  // The record runs from the clear in the resolution block, so an operation added in between that
  // puts the side would change this list.
  EXPECT_EQ(control_.PutsOf(kScanSideMode), (std::vector<double>{0, 0})) << "front for the reading, then back";

  // The flavor, and a reset that answers chocolate but keeps it.
  EXPECT_EQ(run(MSG_SET, ICAP_PIXELFLAVOR, one_value(TWTY_UINT16, TWPF_VANILLA)), 0);
  EXPECT_EQ(answer(MSG_RESET, ICAP_PIXELFLAVOR).items[0], TWPF_CHOCOLATE);
  EXPECT_EQ(state_.GetPixelFlavor(), TWPF_VANILLA);
  // The list is 1, 0, so vanilla stands at index 0 and chocolate at index 1.
  EXPECT_EQ(answer(MSG_GET, ICAP_PIXELFLAVOR).current, 0u);

  // Percent brightness read back.
  control_[kScanDensityCap] = 0x80FF;
  EXPECT_EQ(run(MSG_SET, ICAP_BRIGHTNESS, one_value(TWTY_FIX32, fix_item(-1000))), 0);
  // -1000 went out as 100 %, with 0x8000 set in a signed 16-bit code, and has to come back as the
  // same number.
  EXPECT_EQ(answer(MSG_GETCURRENT, ICAP_BRIGHTNESS).items[0], -1000);
}

// The application's containers, however they are made, are read safely.
TEST_F(Capabilities, HostileContainersAreRefused) {
  struct Case {
    const char* name;
    TW_UINT16 code, con_type;
    std::function<HGLOBAL()> container;
    TW_UINT16 condition;
  };
  // A complete range with zeros in its fields, so the refusal cannot come from a short block.
  const TW_RANGE range{TWTY_FIX32, 0, 0, 0, 0, 0};
  // The two bytes in front are the item type, low byte first. The block is longer than a one-value
  // needs, so it is the type that gets it refused.
  const char str32[40] = {TWTY_STR32, 0, 'a', 'b'};
  // Holds an item type and nothing behind it: too short for a one-value and for the head of an
  // enumeration.
  const unsigned char two[2] = {TWTY_UINT16, 0};
  // A block that cannot be locked answers TWCC_LOWMEMORY; one that can be locked but holds the
  // wrong thing answers TWCC_BADVALUE. The short enumeration names three items with index 2 but
  // ends after two: its 18 bytes stop just where the third would begin. For an unknown capability
  // the kind of container decides the code.
  const Case cases[] = {
      {"range of an unknown capability", 0x1234, TWON_RANGE, [&] { return block_of(&range, sizeof range); },
       TWCC_CAPBADOPERATION},
      {"one-value of an unknown capability", 0x1234, TWON_ONEVALUE, [] { return one_value(TWTY_UINT16, 0); },
       TWCC_CAPUNSUPPORTED},
      {"STR32 resolution", ICAP_XRESOLUTION, TWON_ONEVALUE, [&] { return block_of(str32, sizeof str32); },
       TWCC_BADVALUE},
      {"current index past the items", ICAP_XFERMECH, TWON_ENUMERATION,
       [] { return enumeration(TWTY_UINT16, {0, 2}, 9); }, TWCC_BADVALUE},
      {"enumeration cut short", ICAP_XFERMECH, TWON_ENUMERATION,
       [] { return enumeration(TWTY_UINT16, {0, 2, 0}, 2, 2); }, TWCC_BADVALUE},
      {"enumeration head cut", ICAP_XFERMECH, TWON_ENUMERATION, [&] { return block_of(two, sizeof two); },
       TWCC_BADVALUE},
      {"two-byte one-value", ICAP_XFERMECH, TWON_ONEVALUE, [&] { return block_of(two, sizeof two); },
       TWCC_BADVALUE},
      {"a handle that is no block", ICAP_XFERMECH, TWON_ONEVALUE, [] { return HGLOBAL{0x7777}; },
       TWCC_LOWMEMORY},
      {"a freed block", ICAP_XFERMECH, TWON_ONEVALUE,
       [] {
         // The handle was good once and has the form of a real one, which the plain number in the
         // row above does not.
         HGLOBAL gone = one_value(TWTY_UINT16, 0);
         GlobalFree(gone);
         return gone;
       },
       TWCC_LOWMEMORY},
      {"an item type far out", ICAP_XFERMECH, TWON_ONEVALUE, [] { return one_value(0xFFFF, 0); }, TWCC_BADVALUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(MSG_SET, c.code, c.container(), c.con_type), c.condition);
    // Refusal must come before the first put, so that a bad container leaves the control as it
    // was.
    EXPECT_TRUE(control_.puts.empty());
  }
}

TEST_F(Capabilities, DefaultsTakenAtOpen) {
  FakeControl control;
  sample_scanner(control);
  // Without bit 0x100 there is no automatic brightness to note.
  control[kScanDensityCap] = 0xFF;
  // The mask offers levels, yet the current code is a percentage. The default follows the form of
  // the code: 100 % is -1000.
  control[kScanDensity] = 0x8000 | 100;
  control[kScanDpi] = 256;
  control[kDevicePickingRect] = 1;
  // The top edge alone is set; one value other than 0 is enough for the rectangle to count.
  control[kDevicePickingTop] = 1;
  TWAINClass state;
  // Set beforehand so that the native mechanism expected below can be traced to
  // SetDefaultStruct().
  state.SetXferMech(TWSX_MEMORY);
  state.SetDefaultStruct(control);
  EXPECT_EQ(state.default_resolution_, 0) << "the panel names no resolution";
  // This default is a FIX32, and its whole part is enough for the check.
  EXPECT_EQ(state.default_brightness_.Whole, -1000);
  EXPECT_EQ(state.default_size_, TWSS_NONE) << "a picking rectangle is in force";
  EXPECT_EQ(state.current_size_, TWSS_NONE);
  EXPECT_EQ(state.auto_bright_available_, 0);
  EXPECT_EQ(state.GetXferMech(), TWSX_NATIVE);
  EXPECT_EQ(state.GetXferCount(), -1);
}

TEST_F(Capabilities, DeviceOnlineReleasesAndReserves) {
  struct Case {
    // A multiset, because an action may have to fail more than once: {1, 1} makes both tries of
    // action 1 fail.
    std::multiset<LONG> failing;
    BOOL online;
    std::vector<double> actions;
  };
  // Action 2 goes first, and its failure ends the check as offline. If action 1 then fails, action
  // 3 is made and action 1 tried once more, and that second try decides the answer.
  const Case cases[] = {
      {{}, TRUE, {2, 1}},
      {{1}, TRUE, {2, 1, 3, 1}},
      {{1, 1}, FALSE, {2, 1, 3, 1}},
      {{2}, FALSE, {2}},
  };
  for (const Case& c : cases) {
    FakeControl control;
    control.failing_actions = c.failing;
    EXPECT_EQ(state_.GetDeviceOnline(control), c.online);
    std::vector<double> actions;
    // Takes every put on the control, failed actions included, so a put to some other property
    // would also break the expected sequence.
    for (const FakeControl::Record& r : control.puts) actions.push_back(r.values[0]);
    EXPECT_EQ(actions, c.actions);
  }
}

}  // namespace
}  // namespace corestest
