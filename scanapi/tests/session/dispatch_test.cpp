// ZRQ_Get and ZRQ_Set by handle kind, and the routing of session settings
// to the session's process modules.

#include "session_fixture.h"
#include "session/session_modules.h"
#include "zcl/units.h"

namespace zrqtest {
namespace {

class DispatchTest : public SessionTest {
 protected:
  // A session whose scheduler runs the given chain.
  HANDLE with_chain(const std::vector<std::string>& modules) {
    chain_file(modules);
    install("Desk");
    HANDLE s = open();
    EXPECT_EQ(zrq::modules::create_scheduler(record(s)), ZERR_OK);
    return s;
  }
  static ZERR module_set(DWORD module, DWORD id, DWORD value, LONG index = 0) {
    return ZPM_CallProcessProc(module, ZPM_MSG_SET, id, index, value, 4);
  }
};

TEST_F(DispatchTest, HandleKinds) {
  HANDLE s = open();
  const HANDLE config = record(s).hSourceConfig;
  DWORD value = 0;
  EXPECT_EQ(ZRQ_Get(config, ZRQ_GET_wSOURCECOUNT, 0, 4, &value), ZERR_BAD_SPEC);
  EXPECT_EQ(ZRQ_Set(config, ZRQ_SET_szDATABASEFILE, 0, 13, ptr("Zivra200.ini")), ZERR_OK);
  EXPECT_EQ(ZRQ_Get(0, ZVS_wTimeout, 0, 4, &value), ZERR_BAD_SPEC);
  EXPECT_EQ(ZRQ_Set(0x7777, ZVS_wTimeout, 0, 4, 1), ZERR_BAD_SPEC);
  WORD count = 0;
  EXPECT_EQ(ZRQ_Get(s, ZRQ_GET_wSOURCECOUNT, 0, 2, &count), ZERR_OK);  // group 0x100F through the session
  EXPECT_EQ(count, 4);
  EXPECT_EQ(number(s, 0x10019999, 0, ZERR_BAD_ID), 0u);
}

TEST_F(DispatchTest, ASettingReachesItsModuleAtThePrivateBase) {
  Trace trace;
  HANDLE s = with_chain({"TESTDSKW.ZPM"});
  const DWORD deskew = record(s).hDeskew;
  ASSERT_NE(deskew, 0u);
  ASSERT_EQ(module_set(deskew, ZPM_SET_PRIVATE_SET_BASE, 0x100), ZERR_OK);
  trace.clear();
  DWORD value = 0;
  EXPECT_EQ(ZVGetSetting(s, ZVS_uSkewMinAngle, &value, 4), ZERR_BAD_ID);  // the module has no 0x103
  EXPECT_TRUE(traced(trace, "deskew get 103 0")) << testing::PrintToString(trace.lines());
  ASSERT_EQ(module_set(deskew, ZPM_SET_PRIVATE_SET_BASE, 0), ZERR_OK);
  EXPECT_EQ(ZVGetSetting(s, 0x10080001, &value, 4), ZERR_OK);  // its own setting 1, the digit
  EXPECT_EQ(value, 2u);
  EXPECT_EQ(ZVSetSetting(s, 0x10080004, 77, 4), ZERR_OK);
  EXPECT_EQ(record(s).uSkewMaxAngle, 120u);  // the session's copy is not touched
}

TEST_F(DispatchTest, RotationsGoToTheRotationModuleWhenThereIsOne) {
  HANDLE s = open();
  reserve(s);
  ASSERT_EQ(set(s, ZVS_uRotationBack, 4), ZERR_OK);
  EXPECT_EQ(number(s, ZVS_uRotationBack), 4u);
  close(s);
  Trace trace;
  s = with_chain({"TESTROT.ZPM"});
  trace.clear();
  DWORD value = 0;
  ZVGetSetting(s, ZVS_uRotationBack, &value, 4);
  EXPECT_TRUE(traced(trace, "rotate get b 1")) << testing::PrintToString(trace.lines());
  ZVGetSetting(s, ZVS_uRotationFront, &value, 4);
  EXPECT_TRUE(traced(trace, "rotate get b 0"));
}

TEST_F(DispatchTest, PickingRectanglesAreTheClippingModulesFour) {
  HANDLE s = open();
  ZVPickRect rect{};
  ASSERT_EQ(ZVGetSetting(s, ZVS_PickingRect, &rect, sizeof rect), ZERR_OK);
  EXPECT_EQ(rect.unit, 4);  // the session's own record
  close(s);
  s = with_chain({"TESTCLIP.ZPM"});
  const DWORD clip = record(s).hClip;
  ASSERT_NE(clip, 0u);
  // The clipping test module takes board-style settings 0x400 to 0x4FF:
  // with a private base of 0x400, 0x1011000B lands on 0x40B.
  ASSERT_EQ(module_set(clip, ZPM_SET_PRIVATE_SET_BASE, 0x400), ZERR_OK);
  Funit inches = 0;
  ASSERT_EQ(ZCLFunitCreate(1, 1.25, &inches), ZERR_OK);
  ASSERT_EQ(module_set(clip, 0x40B, inches), ZERR_OK);
  ASSERT_EQ(ZVGetSetting(s, ZVS_PickingRectBack, &rect, sizeof rect), ZERR_OK);
  EXPECT_EQ(rect.unit, 1);
  EXPECT_EQ(rect.c1, 125);
  EXPECT_EQ(rect.c4, 125);  // the module keeps one value for all four
  EXPECT_EQ(ZVGetSetting(s, ZVS_PickingRect, nullptr, sizeof rect), ZERR_BAD_PARAM);
  const ZVPickRect pixels{4, 10, 20, 30, 40};
  ASSERT_EQ(ZVSetSetting(s, ZVS_PickingRect, ptr(&pixels), sizeof pixels), ZERR_OK);
  ASSERT_EQ(ZVGetSetting(s, ZVS_PickingRect, &rect, sizeof rect), ZERR_OK);
  EXPECT_EQ(rect.unit, 4);
  EXPECT_EQ(rect.c1, 40);  // the last written
}

TEST_F(DispatchTest, PatchCodeFromTheBarcodeModule) {
  HANDLE s = with_chain({"TESTBARC.ZPM"});
  ZVSession& r = record(s);
  const DWORD barcode = r.hBarcode;
  ASSERT_NE(barcode, 0u);
  r.ufBarPatchReturn = 0x8;
  // Barcodes found (0x100A000B on the module's board-style 0x40B).
  ASSERT_EQ(module_set(barcode, ZPM_SET_PRIVATE_SET_BASE, 0x400), ZERR_OK);
  ASSERT_EQ(module_set(barcode, 0x40B, 3), ZERR_OK);
  EXPECT_EQ(number(s, ZVS_uPatchCode), 0x8u);
  WORD small = 0;
  EXPECT_EQ(ZVGetSetting(s, ZVS_uPatchCode, &small, 2), ZERR_PARAM_SIZE);
  ASSERT_EQ(module_set(barcode, 0x40B, 0), ZERR_OK);  // none found: the table answers
  EXPECT_EQ(number(s, ZVS_uPatchCode), 0u);
}

// ZVDimGet from the paper table on an open software source.
class DimTest : public SessionTest {
 protected:
  HANDLE opened() {
    install("Soft");
    HANDLE s = open();
    ZVSession& r = record(s);
    EXPECT_EQ(zrq::modules::create_source(r), ZERR_OK);
    r.bBoardOpen = TRUE;
    r.bReserved = TRUE;
    return s;
  }
};

TEST_F(DimTest, LetterAt200Dpi) {
  HANDLE s = opened();
  const struct {
    INT orientation, order, unit;
    ZERR status;
    WORD first, second;
  } cases[] = {
      {1, 1, 4, 0, 1696, 2200}, {0, 1, 4, 0, 2200, 1696}, {1, 2, 4, 0, 2200, 1696}, {1, 8, 4, 0, 2200, 1696},
      {1, 4, 4, 0, 1696, 2200}, {1, 1, 1, 0, 848, 1100},  {1, 1, 2, 0, 2154, 2794}, {1, 1, 3, -32398, 0, 0},
      {1, 3, 4, ZERR_BAD_PARAM, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.orientation << " " << c.order << " " << c.unit);
    WORD out[2] = {};
    ASSERT_EQ(ZVDimGet(s, 0x80, 8, c.orientation, c.order, c.unit, out), c.status);
    if (c.status != ZERR_OK) continue;
    EXPECT_EQ(out[0], c.first);
    EXPECT_EQ(out[1], c.second);
  }
  WORD out[2] = {};
  EXPECT_EQ(ZVDimGet(s, 0x10, 8, 1, 1, 4, out), ZERR_OK);  // A4 is in the source's sizes
  EXPECT_EQ(out[0], 1648);
  EXPECT_EQ(ZVDimGet(s, 0x8000, 8, 1, 1, 4, out), ZERR_NOT_CAPABLE);  // legal is not
}

TEST_F(DimTest, TheSourceMeasuresItsLargestSize) {
  Trace trace;
  HANDLE s = opened();
  WORD out[2] = {};
  ASSERT_EQ(ZVDimGet(s, 0x400000, 0x20, 1, 1, 4, out), ZERR_OK);
  EXPECT_EQ(out[0], 0x20 * 10 + 1);
  EXPECT_EQ(out[1], 0x40);
  // Its own resolution, size and orientation are back.
  DWORD value = 0;
  ASSERT_EQ(ZVGetSetting(s, 0x100E0002, &value, 4), ZERR_OK);
  EXPECT_EQ(value, 8u);
  ASSERT_EQ(ZVGetSetting(s, 0x100E0003, &value, 4), ZERR_OK);
  EXPECT_EQ(value, 0x80u);
  EXPECT_TRUE(traced(trace, "source command 53"));
}

TEST_F(DimTest, TheScannerMustBeOpen) {
  HANDLE s = open();
  WORD out[2] = {};
  EXPECT_EQ(ZVDimGet(s, 0x80, 8, 1, 1, 4, out), ZERR_NOT_OPEN);
  record(s).board[0].bDiskResv = TRUE;
  EXPECT_EQ(ZVDimGet(s, 0x80, 8, 1, 1, 4, out), ZERR_NOT_CAPABLE);
  EXPECT_EQ(ZVDimGet(0, 0x80, 8, 1, 1, 4, out), ZERR_BAD_HANDLE);
}

}  // namespace
}  // namespace zrqtest
