// The special reads and writes of the session's own settings.

#include "session_fixture.h"
#include "zrq/testing.h"

namespace zrqtest {
namespace {

using SessionSettingsTest = SessionTest;

TEST_F(SessionSettingsTest, TimeoutReadsTheLongerOfTheTwo) {
  HANDLE s = open();
  reserve(s);
  ASSERT_EQ(set(s, ZVS_wTimeout, 10), ZERR_OK);
  EXPECT_EQ(number(s, ZVS_wTimeout), 15u);  // wScanTimeout is 15
  ASSERT_EQ(set(s, ZVS_wTimeout, 0), ZERR_OK);
  EXPECT_EQ(number(s, ZVS_wTimeout), 0u);
  WORD small = 0;
  EXPECT_EQ(ZVGetSetting(s, ZVS_wTimeout, &small, 2), ZERR_PARAM_SIZE);
}

TEST_F(SessionSettingsTest, DocumentCountOnlyOnScannersThatKeepIt) {
  HANDLE s = open();
  number(s, ZVS_dwDocumentCount, 0, ZERR_NOT_CAPABLE);
  record(s).board[0].modelCode = 12;
  record(s).board[0].bScanResv = TRUE;
  EXPECT_EQ(number(s, ZVS_dwDocumentCount), 0u);
}

TEST_F(SessionSettingsTest, BarcodeWidthAndType) {
  HANDLE s = open();
  EXPECT_EQ(set(s, ZVS_uBarWidth, 0), ZERR_OK);
  EXPECT_EQ(number(s, ZVS_uBarWidth), 0u);
  EXPECT_EQ(set(s, ZVS_uBarWidth, 5), ZERR_BAD_VALUE);
  EXPECT_EQ(set(s, ZVS_uBarWidth, 20), ZERR_OK);
  EXPECT_EQ(set(s, ZVS_ufBarType, 1024), ZERR_NOT_CAPABLE);
  EXPECT_EQ(set(s, ZVS_ufBarType, 0x18), -251);
  EXPECT_EQ(set(s, ZVS_ufBarType, 0x28), ZERR_OK);
  EXPECT_EQ(number(s, ZVS_ufBarType), 0x28u);
}

TEST_F(SessionSettingsTest, BarcodeTypeCombinations) {
  const struct {
    DWORD types;
    ZERR status;
  } cases[] = {{0x100, 0}, {0x101, -251}, {0x18, -251}, {0x28, 0}, {0x30, -251}, {0x202, -251}, {0xEF, 0}};
  for (const auto& c : cases) EXPECT_EQ(ZRQCheckBarcodeType(c.types), c.status) << std::hex << c.types;
}

TEST_F(SessionSettingsTest, WritesThroughAnotherIndexChangeNothing) {
  HANDLE s = open();
  EXPECT_EQ(ZRQ_Set(s, ZVS_bDespeckle, ZCLSET_IDX_CAP, 4, 1), ZERR_OK);
  EXPECT_EQ(number(s, ZVS_bDespeckle, ZCLSET_IDX_CAP), 0u);
  EXPECT_EQ(ZRQ_Set(s, ZVS_wTimeout, 1, 4, 99), ZERR_OK);
  EXPECT_EQ(number(s, ZVS_wTimeout), 30u);
}

TEST_F(SessionSettingsTest, ANewScanGeometryResetsTheZoom) {
  HANDLE s = open();
  reserve(s);
  ASSERT_EQ(set(s, ZVS_wFujitZoomHorz, 200), ZERR_OK);
  ASSERT_EQ(set(s, ZVS_srGet_modes_dpi, 8), ZERR_OK);  // the same code
  EXPECT_EQ(word(s, ZVS_wFujitZoomHorz), 200);
  ASSERT_EQ(set(s, ZVS_srGet_modes_dpi, 0x20), ZERR_OK);
  EXPECT_EQ(word(s, ZVS_wFujitZoomHorz), 100);
  EXPECT_EQ(number(s, ZVS_srGet_modes_dpi), 0x20u);
}

TEST_F(SessionSettingsTest, ZoomBoundsFollowTheModelAndResolution) {
  HANDLE s = open();
  reserve(s);
  ZVSession& r = record(s);
  EXPECT_EQ(word(s, ZVS_wFujitZoomHorz, ZCLSET_IDX_MAX), 100);  // no zoom capability
  ZCLSETSet(zrq::session::table(), &r, ZVS_bFujitZoomEnable, ZCLSET_IDX_CAP, 4, 1, 0, 1, nullptr);
  r.srGet.model = 10;
  r.srGet.modes.dpi = 64;  // 400 dpi
  EXPECT_EQ(word(s, ZVS_wFujitZoomHorz, ZCLSET_IDX_MAX), 400);
  EXPECT_EQ(word(s, ZVS_wFujitZoomVert, ZCLSET_IDX_MIN), 25);
  r.srGet.model = 19;
  r.srGet.modes.dpi = 8;  // 200 dpi
  EXPECT_EQ(word(s, ZVS_wFujitZoomVert, ZCLSET_IDX_MAX), 200);
}

// Preset writes as the scanner with and without the third IPC generation
// takes them.
struct PresetCase {
  DWORD mode;
  bool ipc3;
  DWORD scanMode, emphasis, dtcMode, variance, dtcCurve, gamma, autoSep, matrix5, dither, contrast;
};

TEST_F(SessionSettingsTest, FujitsuPresets) {
  const PresetCase cases[] = {
      // mode ipc3  scan emph dtc var curve gamma sep m5 dither contrast
      {1, true, 1, 2, 1, 4, 0, 0, 0, 0, 0, 0x10},
      {2, true, 1, 0, 1, 4, 0, 0, 0, 0, 0, 0x10},
      {3, true, 1, 4, 1, 2, 0, 0, 0, 0, 0, 0x10},
      {4, true, 1, 0, 2, 0, 4, 0, 0, 1, 0, 0x10},
      {5, true, 2, 0, 1, 0, 0, 0, 1, 0, 1, 0x10},
      {6, true, 2, 0, 1, 4, 0, 0, 0, 0, 0, 0x10},
      {1, false, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0x10},
      {2, false, 2, 2, 1, 0, 0, 0, 0, 0, 0, 0x10},
      {3, false, 2, 2, 0, 0, 0, 1, 0, 0, 0, 0x10},
      {4, false, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0x10},
      {5, false, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0x803A},
      {6, false, 1, 2, 0, 0, 0, 0, 1, 0, 1, 0x10},
  };
  HANDLE s = open();
  reserve(s);
  ZVSession& r = record(s);
  const ZCLSETTable table = zrq::session::table();
  ZCLSETSet(table, &r, ZVS_srGet_modes_contrast, ZCLSET_IDX_CAP, 4, 1, 0, 0x8010, nullptr);
  ZCLSETSet(table, &r, ZVS_srGet_modes_dither, ZCLSET_IDX_CAP, 4, 1, 0, 0x3FF, nullptr);
  for (const PresetCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + (c.ipc3 ? " IPC3" : ""));
    r.bFujitIPC3Cap = c.ipc3;
    r.bFujitOutline = TRUE;  // every preset clears the options first
    r.wFujitGamma = 2;
    ASSERT_EQ(set(s, ZVS_wFujitPresetMode, c.mode, 2), ZERR_OK);
    EXPECT_EQ(r.wFujitPresetMode, c.mode);
    EXPECT_EQ(r.uScanMode, c.scanMode);
    EXPECT_EQ(r.wFujitEmphasis, c.emphasis);
    EXPECT_EQ(r.wFujitDTCMode, c.dtcMode);
    EXPECT_EQ(r.wFujitVariance, c.variance);
    EXPECT_EQ(r.wFujitDTCCurve, c.dtcCurve);
    EXPECT_EQ(r.wFujitGamma, c.gamma);
    EXPECT_EQ(r.bFujitAutoSep, static_cast<BOOL>(c.autoSep));
    EXPECT_EQ(r.bFujitNRMatrix5x5, static_cast<BOOL>(c.matrix5));
    EXPECT_EQ(r.bFujitOutline, FALSE);
    EXPECT_EQ(r.srGet.modes.dither, c.dither);
    EXPECT_EQ(r.srGet.modes.contrast, c.contrast);
    EXPECT_EQ(r.srGet.modes.density, 0x10);
  }
}

TEST_F(SessionSettingsTest, APresetLastsUntilAnotherOptionIsWritten) {
  HANDLE s = open();
  reserve(s);
  ASSERT_EQ(set(s, ZVS_wFujitPresetMode, 3, 2), ZERR_OK);
  EXPECT_EQ(set(s, ZVS_bFujitIPCEnable, 0), ZERR_OK);
  EXPECT_EQ(word(s, ZVS_wFujitPresetMode), 3);
  EXPECT_EQ(set(s, ZVS_wFujitPresetMode, 0, 2), ZERR_OK);
  EXPECT_EQ(word(s, ZVS_wFujitPresetMode), 3);
  EXPECT_EQ(set(s, ZVS_wFujitPresetMode, 7, 2), ZERR_BAD_VALUE);
  EXPECT_EQ(set(s, ZVS_wFujitEmphasis, 1, 2), ZERR_OK);
  EXPECT_EQ(word(s, ZVS_wFujitPresetMode), 0);
}

// A test's report on one setting of one session: a read or a write answers
// its status, a read its value, while the bounds, the capability and the
// other sessions answer as before; a report ends with its own clearing or
// with all of them.
TEST_F(SessionSettingsTest, ReportsForTests) {
  HANDLE s = open();
  HANDLE other = open();
  const ZRQTestSettingReport noEngine{ZRQ_TEST_GET_STATUS, -33, 0, 0};
  const ZRQTestSettingReport noBus{ZRQ_TEST_VALUE, 0, 0, 0xFFFF};
  const ZRQTestSettingReport refused{ZRQ_TEST_SET_STATUS, 0, ZERR_BAD_VALUE, 0};
  zrq_test_setting_report(s, ZVS_uBarVersion, &noEngine);
  zrq_test_setting_report(s, ZVS_dwBusType, &noBus);
  zrq_test_setting_report(s, ZVS_wTimeout, &refused);

  number(s, ZVS_uBarVersion, 0, -33);
  number(s, ZVS_uBarVersion, ZCLSET_IDX_MAX);
  EXPECT_EQ(number(s, ZVS_dwBusType), 0xFFFFu);
  EXPECT_EQ(number(s, ZVS_dwBusType, ZCLSET_IDX_MAX), 2u);
  EXPECT_EQ(set(s, ZVS_dwBusType, 0xFFFF), ZERR_BAD_VALUE);
  EXPECT_EQ(set(s, ZVS_dwBusType, 2), ZERR_OK);
  EXPECT_EQ(number(s, ZVS_dwBusType), 0xFFFFu);
  EXPECT_EQ(set(s, ZVS_wTimeout, 60), ZERR_BAD_VALUE);
  EXPECT_EQ(number(s, ZVS_wTimeout), 30u);

  number(other, ZVS_uBarVersion);
  EXPECT_EQ(number(other, ZVS_dwBusType), 1u);
  EXPECT_EQ(set(other, ZVS_wTimeout, 60), ZERR_OK);

  zrq_test_setting_report(s, ZVS_dwBusType, nullptr);
  EXPECT_EQ(number(s, ZVS_dwBusType), 2u);
  close(s);
  zrq_test_setting_report(other, ZVS_wTimeout, &refused);
  zrq_test_setting_report(0, 0, nullptr);
  EXPECT_EQ(set(other, ZVS_wTimeout, 90), ZERR_OK);
}

}  // namespace
}  // namespace zrqtest
