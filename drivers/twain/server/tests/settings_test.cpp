// "Relay.INI" and the presets files: INICode, the presets file's name, the
// first start, a change of scanner and the batch-only list.

#include "relay_fixture.h"
#include "settings/ini_code.h"
#include "settings/ini_file.h"
#include "shared/utilities.h"

namespace relaytest {
namespace {

using relay::Module;

// Make and model of a scanner, and the name of its presets file.
struct PresetsName {
  const char* make;
  const char* model;
  const char* file;
};
constexpr PresetsName kPresetsNames[] = {{"Corvid", "CV-20", "CV-20.INI"},      {"Zivra", "Clearvane 3000", "ZivrCVN.INI"},
                                         {"Ab", "cvn-7", "AbCVN.INI"},          {"Corvid", "A:B/C*D?E", "ABCDE.INI"},
                                         {"Corvid", "?,/", ".INI"},             {"Corvid", "ABCDEFGHIJ", "ABCDEFGH.INI"}};


TEST(INICodeTest, NumberGetRoundsHalvesToEvenAndReadsTheLeadingNumber) {
  const struct {
    const char* text;
    long number;
  } cases[] = {{"2.5", 2}, {"3.5", 4}, {"12abc", 12}, {"abc", 0}, {"  -7.5x", -8}, {"", 0}, {"0.49", 0}};
  relay::INICode ini;
  for (const auto& c : cases) {
    ztest::write_file("C:\\WINDOWS\\n.ini", std::string("[S]\r\nK=") + c.text + "\r\n");
    EXPECT_EQ(ini.NumberGet("S", "K", "C:\\WINDOWS\\n.ini"), c.number) << c.text;
  }
}

TEST(INICodeTest, NumberGetOutOfRangeRaisesOverflow) {
  ztest::write_file("C:\\WINDOWS\\n.ini", "[S]\r\nK=99999999999\r\n");
  try {
    relay::INICode().NumberGet("S", "K", "C:\\WINDOWS\\n.ini");
    FAIL();
  } catch (const relay::VbError& e) {
    EXPECT_EQ(e.Number, 6);
  }
}

TEST(INICodeTest, StringTranslateReplacesPairsFromTheLeft) {
  EXPECT_EQ(relay::INICode::StringTranslate("@@@"), "\r\n@");
  EXPECT_EQ(relay::INICode::StringTranslate("a@@b@@@@c"), "a\r\nb\r\n\r\nc");
  EXPECT_EQ(relay::INICode::StringTranslate("@"), "@");
}

TEST(INICodeTest, StringGetUsesItsDefaultAndPutWritesThere) {
  relay::INICode ini;
  ini.defString = "dflt";
  EXPECT_EQ(ini.StringGet("S", "K", "C:\\WINDOWS\\x.ini"), "dflt");
  EXPECT_EQ(ini.NumberPut("S", "K", -42, "C:\\WINDOWS\\x.ini"), 0);
  EXPECT_EQ(ini.StringGet("S", "K", "C:\\WINDOWS\\x.ini"), "-42");
}

TEST(UtilitiesTest, BackslashesAndFileNameCharacters) {
  EXPECT_EQ(relay::AddBackslash("  C:\\WINDOWS "), "C:\\WINDOWS\\");
  EXPECT_EQ(relay::AddBackslash("C:\\"), "C:\\");
  EXPECT_EQ(relay::RemoveBackslash(" C:\\ZIVRA\\\\ "), "C:\\ZIVRA\\");
  EXPECT_EQ(relay::StripFileNameChars("a?b,c/d\\e<f>g*h|i;j:k"), "abcdefghijk");
  EXPECT_FALSE(relay::DeleteFileQuietly("C:\\nothing\\here.txt"));
}

TEST(UtilitiesTest, FileExistsFindsFoldersOnlyWhenAsked) {
  ztest::write_file("C:\\ZIVRA\\Bin\\a.txt", "x");
  EXPECT_TRUE(relay::ZFileExists("C:\\ZIVRA\\Bin\\a.txt", 0));
  EXPECT_FALSE(relay::ZFileExists("C:\\ZIVRA\\Bin", 0));
  EXPECT_TRUE(relay::ZFileExists("C:\\ZIVRA\\Bin", 16));
  EXPECT_FALSE(relay::ZFileExists("C:\\ZIVRA\\none.txt", 16));
}

TEST(PresetsNameTest, BaseNamesFollowTheModelOrTheEnhancementMake) {
  for (const auto& c : kPresetsNames) {
    EXPECT_EQ(relay::PresetsBaseName(c.make, c.model).substr(0, 8) + ".INI", c.file) << c.model;
  }
}

class SettingsTest : public RelayTest {};

TEST_F(SettingsTest, PresetsFileNamesAsTheScannerGivesThem) {
  Initialize();
  for (const auto& c : kPresetsNames) {
    WriteRelayIni(std::string("ScanMake=") + c.make + "\r\nScanModel=" + c.model + "\r\n");
    control("ZScan1").SetString(relay::ids::zscan::ScanMake, c.make);
    control("ZScan1").SetString(relay::ids::zscan::ScanModel, c.model);
    const std::string path = relay::GetINIFile(&control("ZScan1"), &control("ZImgp1"));
    EXPECT_EQ(path, PresetsFile(c.file)) << c.model;
    EXPECT_TRUE(ztest::file_exists(path)) << c.model;
  }
  EXPECT_TRUE(modal_captions_.empty());
}

TEST_F(SettingsTest, FirstStartTakesTheScannerAndWritesANewPresetsFile) {
  ASSERT_TRUE(Reserve());
  EXPECT_TRUE(boxes_.empty());
  EXPECT_TRUE(modal_captions_.empty());
  EXPECT_EQ(Ini("ScanMake"), "Corvid");
  EXPECT_EQ(Ini("ScanModel"), "CV-20");
  EXPECT_EQ(Ini("BadTriplets"), "True");
  EXPECT_TRUE(Module().ShowBadTriplets);
  const std::string file = PresetsFile("CV-20.INI");
  EXPECT_EQ(Module().PresetsFilePath, file);
  const struct {
    const char* section;
    const char* key;
    const char* value;
  } keys[] = {{"General", "ScanMake", "Corvid"}, {"General", "ScanModel", "CV-20"}, {"General", "Group Count", "0"},
              {"General", "Group Selected", "0"}, {"General", "Group 0", "Default"},
              {"Group 0 ZScan", "ScanDpi", "8"},  {"Group 0 ZImgp", "Deskew", "0"}};
  for (const auto& k : keys) EXPECT_EQ(Ini(k.key, k.section, file), k.value) << k.section << " " << k.key;
  EXPECT_TRUE(log_.has("ZScan1.set 54=ZImgp1"));  // the image-processing control bound to the scan control
}

TEST_F(SettingsTest, AnotherScannerShowsTheNoticeOnceAndForgetsTheOldPreviews) {
  ztest::write_file("C:\\ZIVRA\\front.tif", "f");
  ztest::write_file("C:\\ZIVRA\\back.tif", "b");
  ztest::write_file(PresetsFile("CV-20.INI"), "[General]\r\nScanMake=Corvid\r\n");
  WriteRelayIni(
      "ScanMake=Corvid\r\nScanModel=CV-20\r\nLastFrontPageScanned=C:\\ZIVRA\\front.tif\r\n"
      "LastBackPageScanned=C:\\ZIVRA\\back.tif\r\nBadTriplets=true\r\n");
  prepare_["ZScan1"] = [old = prepare_["ZScan1"]](RecordingControl& c) {
    old(c);
    c.SetString(relay::ids::zscan::ScanModel, "CV-90");
  };
  std::vector<std::string> texts;
  int width = 0;
  on_modal_ = [&](zwin::forms::Form& form) {
    auto& notice = dynamic_cast<relay::frmScannerSwitch&>(form);
    texts = {notice.lblConst1.Caption(), notice.lblConst2.Caption(), notice.lblOldNew.Caption(),
             notice.lblBoth1.Caption()};
    width = notice.Width();
    notice.cmdOK.press();
  };
  ASSERT_TRUE(Reserve());
  ASSERT_EQ(modal_captions_, std::vector<std::string>{"Scanner Configuration Update"});
  EXPECT_EQ(texts[0], "Relay has detected that your hardware configuration has changed.");
  EXPECT_EQ(texts[1], "Previous scanner:\r\nNew scanner: ");
  EXPECT_EQ(texts[2], "Corvid CV-20\r\nCorvid CV-90");
  EXPECT_EQ(texts[3],
            "The presets associated with the Corvid CV-20 cannot be\r\nused with the new scanner.  They will be "
            "stored in case you \r\nswitch back to the Corvid CV-20 in the future.  Any presets\r\npreviously "
            "associated with the Corvid CV-90 will be restored.");
  EXPECT_GE(width, 5212);
  EXPECT_TRUE(Module().ScannerSwitched);
  EXPECT_FALSE(ztest::file_exists("C:\\ZIVRA\\front.tif"));
  EXPECT_FALSE(ztest::file_exists("C:\\ZIVRA\\back.tif"));
  EXPECT_EQ(Ini("LastFrontPageScanned"), "");
  EXPECT_EQ(Ini("LastBackPageScanned"), "");
  EXPECT_EQ(Module().LastFrontFile, "");
  EXPECT_EQ(Ini("ScanModel"), "CV-90");
  EXPECT_TRUE(ztest::file_exists(PresetsFile("CV-90.INI")));
  EXPECT_EQ(ztest::read_file(PresetsFile("CV-20.INI")), "[General]\r\nScanMake=Corvid\r\n");
  EXPECT_FALSE(Module().ShowBadTriplets);  // "true" is not "True"
}

TEST_F(SettingsTest, TheSameScannerKeepsItsPreviews) {
  ztest::write_file("C:\\ZIVRA\\front.tif", "f");
  WriteRelayIni("ScanMake=Corvid\r\nScanModel=CV-20\r\nLastFrontPageScanned=C:\\ZIVRA\\front.tif\r\n");
  ASSERT_TRUE(Reserve());
  EXPECT_FALSE(Module().ScannerSwitched);
  EXPECT_EQ(Module().LastFrontFile, "C:\\ZIVRA\\front.tif");
  EXPECT_EQ(Module().LastBackFile, "");
  EXPECT_TRUE(ztest::file_exists("C:\\ZIVRA\\front.tif"));
}

TEST_F(SettingsTest, AnEmptyRecordedModelFailsEveryReservation) {
  WriteRelayIni("ScanMake=Corvid\r\nScanModel=\r\n");
  Initialize();
  for (int i = 0; i < 2; ++i) {
    boxes_.clear();
    EXPECT_FALSE(server().ReserveTheScanner());
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, "ReserveTheScanner");
    EXPECT_EQ(boxes_[0].text, "Error = 75\r\nCan't write to file \r\n");
  }
  EXPECT_EQ(Ini("ScanModel"), "");
}

TEST_F(SettingsTest, BatchOnlyScannersAreReadUpToTheFirstGap) {
  WriteRelayIni("", "[BATCH ONLY]\r\nSCANNER1=corvid cv-20\r\nSCANNER3=Corvid CV-90\r\n");
  EXPECT_FALSE(relay::IsSingleScanAllowed("Corvid CV-20"));
  EXPECT_TRUE(relay::IsSingleScanAllowed("Corvid CV-90"));
  ztest::write_file("C:\\WINDOWS\\Relay.INI", "[General]\r\n");
  EXPECT_TRUE(relay::IsSingleScanAllowed("Corvid CV-20"));
}

TEST_F(SettingsTest, MissingInstallDirFailsStartUpWithoutABox) {
  ztest::write_file("C:\\WINDOWS\\Relay.INI", "[General]\r\nScanMake=Corvid\r\n");
  EXPECT_FALSE(server().InitializeForm());
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(SettingsTest, StartUpMakesThePresetsFolder) {
  Initialize();
  EXPECT_TRUE(relay::ZFileExists("C:\\ZIVRA\\Bin\\Presets", 16));
  EXPECT_EQ(Module().IniFilePath, "C:\\WINDOWS\\Relay.INI");
  EXPECT_EQ(Module().InstallDirectory, "C:\\ZIVRA");
}

TEST_F(SettingsTest, APresetsFolderWhoseParentIsMissingFailsStartUp) {
  ztest::write_file("C:\\WINDOWS\\Relay.INI", "[General]\r\nInstallDir=C:\\NOWHERE\\AT\\ALL\r\n");
  EXPECT_FALSE(server().InitializeForm());
}

}  // namespace
}  // namespace relaytest
