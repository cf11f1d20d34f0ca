// The enhancement settings built against WHELK100 and the scripted board:
// the order of the board reads, the module writes of the special values,
// live values and capabilities.

#include <cstdio>

#include "osprey_fixture.h"
#include "setting_map.h"

namespace {

using ospreytest::BoardTest;

class SettingBuild : public BoardTest {
 protected:
  // The settings built; the board's log starts empty after them.
  void build(ZERR expected = 0) {
    const ZPMHandle s = whelk();
    settings_ = std::make_unique<COspreySettingMap>();
    EXPECT_EQ(settings_->Build(s), expected);
    clear_log();
  }
  LONG get(DWORD id) {
    LONG v = 0x7FFFFFFF;
    EXPECT_EQ(settings_->GetLong(id, 0, &v), 0) << std::hex << id;
    return v;
  }
  std::unique_ptr<COspreySettingMap> settings_ = std::make_unique<COspreySettingMap>();
};

TEST_F(SettingBuild, TheBorderIsSwitchedOnFirstAndTheBoardIsReadInBuildingOrder) {
  const ZPMHandle s = whelk();
  ASSERT_EQ(settings_->Build(s), 0);
  EXPECT_EQ(board_value(s, 0x10055556), 1u);
  std::vector<std::string> reads;
  for (const std::string& line : log_of("get ")) {
    reads.push_back(line);
    if (line.rfind("get 0835", 0) == 0) break;
  }
  const std::vector<std::string> expected = {
      "get 081f -1 4",  // AutoBrightnessEnable
      "get 0820 -1 4",  // AutoContrastEnable
      "get 080f -1 4",  // RotateEnable
      "get 0803 -1 4",  // GrayscaleDeskew
      "get 0804 -1 4",  // CropCapable: the capability,
      "get 081e 0 4",   // then the crop defeat
      "get 0807 -1 4",  // AcceleratedScan
      "get 0834 0 48",  // WrenVersionStr
      "get 0835 0 48",  // WrenSerialStr
  };
  EXPECT_EQ(reads, expected);
  EXPECT_TRUE(log_of("set ").size() > 0);  // the default profile written to the board
}

TEST_F(SettingBuild, WithoutTheBorderModuleNothingReachesTheBoard) {
  ztest::write_file(ospreytest::windows_file("zpmwhelk.ini"),
                    "[WHELK100_ZPM]\r\nbEnable=1\r\nProcessCount=1\r\nProcess1=scriptbrd.zpm\r\n");
  const ZPMHandle s = whelk();
  EXPECT_EQ(settings_->Build(s), ZERR_BAD_ID);
  EXPECT_TRUE(log().empty());
}

TEST_F(SettingBuild, BoardTextsAndCapabilitiesAreTakenWhenBuilt) {
  script("[Values]\r\nszWrenVersionString=Wren 2.31\r\nszWrenSerialNumber=SN-77\r\n"
         "[Capabilities]\r\nbWrenAcceleratedScan=0\r\nbWrenGrayscaleDeskew=1\r\n");
  build();
  char text[64] = "";
  EXPECT_EQ(settings_->GetText(Osprey_SettingID_WrenVersionStr, text, sizeof text), 0);
  EXPECT_STREQ(text, "Wren 2.31");
  EXPECT_EQ(settings_->GetText(Osprey_SettingID_WrenSerialStr, text, sizeof text), 0);
  EXPECT_STREQ(text, "SN-77");
  // A capability is the value of a setting built from it, and its choice.
  struct Case {
    DWORD id;
    ZERR status;
    LONG capability;
  };
  const Case cases[] = {
      {Osprey_SettingID_AcceleratedScan, 0, 0},
      {Osprey_SettingID_GrayscaleDeskew, 0, 1},
      {Osprey_SettingID_Despec, 0, 7},                // a fixed choice
      {Osprey_SettingID_DialogReturnCode, 0, 0},      // no choice: the value itself
      {Osprey_SettingID_Brightness, -32508, 0},       // a range has no single capability
      {Osprey_SettingID_AutoShadow, -32508, 0},       // not built
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.id);
    LONG cap = -1;
    EXPECT_EQ(settings_->GetChoiceLong(c.id, -3, &cap), c.status);
    if (c.status == 0) {
      EXPECT_EQ(cap, c.capability);
    }
  }
  EXPECT_EQ(get(Osprey_SettingID_AcceleratedScan), 0);
  EXPECT_EQ(get(Osprey_SettingID_GrayscaleDeskew), 1);
  EXPECT_TRUE(log().empty());  // none of them is read again
}

TEST_F(SettingBuild, UnbuiltIdsAnswerBadId) {
  build();
  const DWORD ids[] = {Osprey_SettingID_AutoShadow, Osprey_SettingID_AutoBrightness, Osprey_SettingID_CDEnable,
                       Osprey_SettingID_OrientDetect, Osprey_SettingID_ErrorCode, Osprey_SettingID_DeleteConfigName};
  for (DWORD id : ids) {
    LONG v = 0;
    EXPECT_EQ(settings_->GetLong(id, 0, &v), ZERR_BAD_ID) << std::hex << id;
    EXPECT_EQ(settings_->SetLong(id, 0, 1), ZERR_BAD_ID) << std::hex << id;
  }
  LONG v = 0;
  EXPECT_EQ(settings_->GetLong(Osprey_SettingID_Brightness, 1, &v), ZERR_BAD_ID);  // index other than 0
  EXPECT_EQ(settings_->GetLong(Osprey_SettingID_ConfigActive, 0, &v), -32508);    // a text
  EXPECT_TRUE(log().empty());
}

TEST_F(SettingBuild, LiveValuesAreReadAndNeverWritten) {
  build();
  ASSERT_EQ(ZPM_CallProcessProc(whelk_, ZPM_MSG_SET, 0x100F0825, 0, 1234, 4), 0);
  clear_log();
  EXPECT_EQ(get(Osprey_SettingID_WidthDetected), 1234);
  EXPECT_EQ(log(), std::vector<std::string>{"get 0825 0 4"});
  clear_log();
  EXPECT_EQ(settings_->SetLong(Osprey_SettingID_WidthDetected, 0, 5), 0);
  EXPECT_TRUE(log().empty());
  EXPECT_EQ(get(Osprey_SettingID_WidthDetected), 1234);
}

TEST_F(SettingBuild, ANumberIsWrittenAtOnceWithoutARangeCheck) {
  build();
  EXPECT_EQ(settings_->SetLong(Osprey_SettingID_Brightness, 0, 250), 0);
  EXPECT_EQ(log(), std::vector<std::string>{"set 080c 0 250 4"});
  // The board refuses what it cannot take, and the status comes back.
  clear_log();
  EXPECT_EQ(settings_->SetLong(Osprey_SettingID_PolarRotateEnable, 0, 3), ZERR_BAD_VALUE);
  // Settings of the hub alone reach no module.
  clear_log();
  EXPECT_EQ(settings_->SetLong(Osprey_SettingID_RescanScaleFactor, 0, 150), 0);
  EXPECT_EQ(get(Osprey_SettingID_RescanScaleFactor), 150);
  EXPECT_TRUE(log().empty());
}

// Despec z at a resolution code: both speck sizes of the despeckle module.
struct DespecCase {
  LONG zeal;
  DWORD code;
  DWORD size;
};

TEST_F(SettingBuild, DespeckleZealBecomesSpeckSizesForTheResolution) {
  build();
  const DespecCase cases[] = {
      {2, 0x40, 1},   // (2 * 32 + 50) / 100
      {7, 8, 1},      // (7 * 20 + 50) / 100
      {7, 0x10, 2},   // (7 * 26 + 50) / 100
      {20, 0x800, 6}, {20, 0x200, 4}, {0, 1, 1},  // never below 1
  };
  for (const DespecCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.zeal << " at " << std::hex << c.code);
    ASSERT_EQ(ZPM_CallProcessProc(whelk_, ZPM_MSG_SET, 0x100F0002, 0, c.code, 4), 0);
    clear_log();
    EXPECT_EQ(settings_->SetLong(Osprey_SettingID_Despec, 0, c.zeal), 0);
    EXPECT_EQ(log(), std::vector<std::string>{"get 0002 0 4"});
    EXPECT_EQ(board_value(whelk_, 0x10045002), c.size);
    EXPECT_EQ(board_value(whelk_, 0x10045003), c.size);
  }
  EXPECT_EQ(get(Osprey_SettingID_Despec), 0);
  EXPECT_EQ(settings_->SetLong(Osprey_SettingID_DespecEnable, 0, 1), 0);
  EXPECT_EQ(board_value(whelk_, 0x10045001), 1u);
}

TEST_F(SettingBuild, DilateLevelsBecomeFilterBits) {
  build();
  const DWORD bits[] = {0, 2, 2, 8, 32, 0, 64, 16, 128, 4, 0};  // levels 0 to 10
  for (LONG n = 0; n <= 10; ++n) {
    SCOPED_TRACE(n);
    ASSERT_EQ(ZPM_CallProcessProc(whelk_, ZPM_MSG_SET, 0x100B999B, 0, 0x1FF, 4), 0);
    EXPECT_EQ(settings_->SetLong(Osprey_SettingID_Dilate, 0, n), 0);
    EXPECT_EQ(board_value(whelk_, 0x100B999B), bits[n]);
  }
  EXPECT_EQ(settings_->SetLong(Osprey_SettingID_DilateEnable, 0, 1), 0);
  EXPECT_EQ(board_value(whelk_, 0x100B999A), 1u);
}

// The board's crop capability and crop defeat, and what the hub makes of them.
struct CropCase {
  const char* script;
  LONG capable;
  std::vector<std::string> writes;  // of CropEnable set to 1
};

TEST_F(SettingBuild, CropIsWrittenOnlyWhereTheBoardCanCrop) {
  const CropCase cases[] = {
      {"", 1, {"set 0804 0 1 4"}},
      {"[Values]\r\nbWrenCropDefeat=1\r\n", 0, {"set 0804 0 1 4"}},
      {"[Capabilities]\r\nbWrenAutoPageSize=0\r\n", 0, {}},
  };
  for (const CropCase& c : cases) {
    SCOPED_TRACE(c.script);
    if (whelk_ != 0) ZPM_ProcessDestroy(whelk_);
    whelk_ = 0;
    std::remove(ospreytest::windows_file("Default settings.cps").c_str());  // the last case's saved profile
    script(c.script);
    build();
    EXPECT_EQ(get(Osprey_SettingID_CropCapable), c.capable);
    clear_log();
    LONG enable = -1;
    EXPECT_EQ(settings_->GetLong(Osprey_SettingID_CropEnable, 0, &enable), 0);
    EXPECT_EQ(enable, c.capable);  // its default
    EXPECT_EQ(settings_->SetLong(Osprey_SettingID_CropEnable, 0, 1), 0);
    EXPECT_EQ(log_of("set "), c.writes);
    EXPECT_EQ(log_of("get 0804"), std::vector<std::string>{"get 0804 -1 4"});
    clear_log();
    EXPECT_EQ(settings_->SetLong(Osprey_SettingID_CropCapable, 0, 1), 0);  // live: nothing written
    EXPECT_TRUE(log_of("set ").empty());
  }
}

TEST_F(SettingBuild, WithoutTheCapabilityTheAutoEnablesGoToZero) {
  script("[Capabilities]\r\nbWrenAutoBrightness=0\r\nbWrenAutoContrast=0\r\n");
  ztest::write_file(ospreytest::windows_file("Default settings.cps"),
                    "[UI Settings]\r\nAutoBrightnessEnable=1\r\nAutoContrastEnable=1\r\n");
  build();
  EXPECT_EQ(get(Osprey_SettingID_AutoBrightnessEnable), 0);
  EXPECT_EQ(get(Osprey_SettingID_AutoContrastEnable), 0);
  // Set by hand, they go back at the next save, and the board hears it.
  EXPECT_EQ(settings_->SetLong(Osprey_SettingID_AutoContrastEnable, 0, 1), 0);
  clear_log();
  EXPECT_EQ(settings_->Serialize(false), 0);
  EXPECT_EQ(log_of("set 0820"), std::vector<std::string>{"set 0820 0 0 4"});
  EXPECT_EQ(get(Osprey_SettingID_AutoContrastEnable), 0);
}

TEST_F(SettingBuild, WithTheCapabilityAProfileKeepsTheAutoEnables) {
  ztest::write_file(ospreytest::windows_file("Default settings.cps"),
                    "[UI Settings]\r\nAutoBrightnessEnable=0\r\nAutoContrastEnable=1\r\n");
  build();
  EXPECT_EQ(get(Osprey_SettingID_AutoBrightnessEnable), 0);
  EXPECT_EQ(get(Osprey_SettingID_AutoContrastEnable), 1);
}

}  // namespace
