// "Relay.INI" and the presets files: INICode, the presets file's name, the
// first start, a change of scanner and the batch-only list.

#include <filesystem>
#include <string>
#include <vector>

#include "relay_fixture.h"
#include "settings/ini_code.h"
#include "settings/ini_file.h"
#include "shared/utilities.h"
#include "win/path.h"

namespace relaytest {
namespace {

using relay::Module;

// Make and model of a scanner, and the name of its presets file.
struct PresetsName {
  const char* make;
  const char* model;
  const char* file;
};
// The expected names show the rules. A plain model gives its own name. A model holding "Clearvane"
// or "cvn", in either case, gives up to four letters of the make plus "CVN", so "Zivra" becomes
// "ZivrCVN" and the short "Ab" becomes "AbCVN". Characters unfit for a file name drop out, which
// turns "A:B/C*D?E" into "ABCDE" and leaves nothing of "?,/". Ten letters are cut to eight.
constexpr PresetsName kPresetsNames[] = {{"Corvid", "CV-20", "CV-20.INI"},      {"Zivra", "Clearvane 3000", "ZivrCVN.INI"},
                                         {"Ab", "cvn-7", "AbCVN.INI"},          {"Corvid", "A:B/C*D?E", "ABCDE.INI"},
                                         {"Corvid", "?,/", ".INI"},             {"Corvid", "ABCDEFGHIJ", "ABCDEFGH.INI"}};


// A half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -7.5 gives -8. Leading blanks
// are skipped and reading stops at the first character that is no part of a number, so "12abc" is
// 12, while text without a leading number, or none at all, is 0.
TEST(INICodeTest, NumberGetRoundsHalvesToEvenAndReadsTheLeadingNumber) {
  const struct {
    const char* text;
    long number;
  } cases[] = {{"2.5", 2}, {"3.5", 4}, {"12abc", 12}, {"abc", 0}, {"  -7.5x", -8}, {"", 0}, {"0.49", 0}};
  relay::INICode ini;
  for (const auto& c : cases) {
    // The same file and key are written anew for each case, so a value held over from the case
    // before would show up as a wrong number.
    ztest::write_file("C:\\WINDOWS\\n.ini", std::string("[S]\r\nK=") + c.text + "\r\n");
    EXPECT_EQ(ini.NumberGet("S", "K", "C:\\WINDOWS\\n.ini"), c.number) << c.text;
  }
}

// 99999999999 is beyond the largest 32-bit Long, 2147483647. The caller gets Visual Basic's error
// 6, Overflow, and no cut-off number.
TEST(INICodeTest, NumberGetOutOfRangeRaisesOverflow) {
  ztest::write_file("C:\\WINDOWS\\n.ini", "[S]\r\nK=99999999999\r\n");
  try {
    relay::INICode().NumberGet("S", "K", "C:\\WINDOWS\\n.ini");
    // Reached only when nothing was thrown; without it a silently wrong number would pass the
    // test.
    FAIL();
  } catch (const relay::VbError& e) {
    EXPECT_EQ(e.Number, 6);
  }
}

// Two "@" stand for one line break and are paired from the left. In "@@@" the first two make the
// break and the third stays; "@@@@" makes two breaks; a lone "@" is kept.
TEST(INICodeTest, StringTranslateReplacesPairsFromTheLeft) {
  EXPECT_EQ(relay::INICode::StringTranslate("@@@"), "\r\n@");
  EXPECT_EQ(relay::INICode::StringTranslate("a@@b@@@@c"), "a\r\nb\r\n\r\nc");
  EXPECT_EQ(relay::INICode::StringTranslate("@"), "@");
}

// Nothing has been written to x.ini yet, so the first read falls back on defString. NumberPut
// returns 0 for success and stores the number as decimal text, after which the stored value wins
// over the default.
TEST(INICodeTest, StringGetUsesItsDefaultAndPutWritesThere) {
  relay::INICode ini;
  ini.defString = "dflt";
  EXPECT_EQ(ini.StringGet("S", "K", "C:\\WINDOWS\\x.ini"), "dflt");
  EXPECT_EQ(ini.NumberPut("S", "K", -42, "C:\\WINDOWS\\x.ini"), 0);
  EXPECT_EQ(ini.StringGet("S", "K", "C:\\WINDOWS\\x.ini"), "-42");
}

// Both backslash helpers trim blanks first. AddBackslash leaves a path that already ends in one
// alone, and RemoveBackslash takes off a single one, so two at the end become one. The stripped
// characters include the comma and the semicolon, which Windows itself would allow in a name.
// Deleting a missing file reports false and does not throw.
TEST(UtilitiesTest, BackslashesAndFileNameCharacters) {
  EXPECT_EQ(relay::AddBackslash("  C:\\WINDOWS "), "C:\\WINDOWS\\");
  EXPECT_EQ(relay::AddBackslash("C:\\"), "C:\\");
  EXPECT_EQ(relay::RemoveBackslash(" C:\\ZIVRA\\\\ "), "C:\\ZIVRA\\");
  EXPECT_EQ(relay::StripFileNameChars("a?b,c/d\\e<f>g*h|i;j:k"), "abcdefghijk");
  EXPECT_FALSE(relay::DeleteFileQuietly("C:\\nothing\\here.txt"));
}

// 16 is the Windows attribute bit for a directory. With 0 a folder counts as not found even though
// its path exists; with 16 it is found, but a name that is not there still gives false.
TEST(UtilitiesTest, FileExistsFindsFoldersOnlyWhenAsked) {
  ztest::write_file("C:\\ZIVRA\\Bin\\a.txt", "x");
  EXPECT_TRUE(relay::ZFileExists("C:\\ZIVRA\\Bin\\a.txt", 0));
  EXPECT_FALSE(relay::ZFileExists("C:\\ZIVRA\\Bin", 0));
  EXPECT_TRUE(relay::ZFileExists("C:\\ZIVRA\\Bin", 16));
  EXPECT_FALSE(relay::ZFileExists("C:\\ZIVRA\\none.txt", 16));
}

TEST(PresetsNameTest, BaseNamesFollowTheModelOrTheEnhancementMake) {
  for (const auto& c : kPresetsNames) {
    // PresetsBaseName may return more than eight characters, so the cut is made here, as for
    // "ABCDEFGHIJ". An empty base name is fine too, since substr(0, 8) of an empty string is empty
    // and leaves ".INI".
    EXPECT_EQ(relay::PresetsBaseName(c.make, c.model).substr(0, 8) + ".INI", c.file) << c.model;
  }
}

class SettingsTest : public RelayTest {};

TEST_F(SettingsTest, PresetsFileNamesAsTheScannerGivesThem) {
  Initialize();
  for (const auto& c : kPresetsNames) {
    // "Relay.INI" records the same make and model that the control is given below, so GetINIFile
    // sees no change of scanner. That is why no notice may have appeared by the end of the loop.
    WriteRelayIni(std::string("ScanMake=") + c.make + "\r\nScanModel=" + c.model + "\r\n");
    control("ZScan1").SetString(relay::ids::zscan::ScanMake, c.make);
    control("ZScan1").SetString(relay::ids::zscan::ScanModel, c.model);
    // The call does more than work out a name: the file must exist once it returns.
    const std::string path = relay::GetINIFile(&control("ZScan1"), &control("ZImgp1"));
    EXPECT_EQ(path, PresetsFile(c.file)) << c.model;
    EXPECT_TRUE(ztest::file_exists(path)) << c.model;
  }
  EXPECT_TRUE(modal_captions_.empty());
}

// With no scanner recorded, the make and model come from the scan control and go into both
// "Relay.INI" and the new presets file. A first scanner is no change of scanner, so neither a box
// nor a notice may appear.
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

// The keys of a whole new presets file of the CV-20.
void ExpectWholePresets(const std::string& file) {
  const std::pair<const char*, const char*> keys[] = {
      {"General", "ScanModel"}, {"General", "Group 0"}, {"Group 0 ZScan", "ScanDpi"}, {"Group 0 ZImgp", "Deskew"}};
  // Matched to the keys above by position. The loop below takes its length from keys, so both
  // arrays must grow together.
  const char* values[] = {"CV-20", "Default", "8", "0"};
  for (size_t i = 0; i < std::size(keys); ++i) {
    char text[64] = "";
    // The default "<missing>" tells an absent key from one that is present but empty.
    GetPrivateProfileStringA(keys[i].first, keys[i].second, "<missing>", text, sizeof text, file.c_str());
    EXPECT_STREQ(text, values[i]) << keys[i].first << " " << keys[i].second;
  }
}

// The temporary files beside the presets files.
std::vector<std::string> TemporaryFilesOfPresets() {
  std::vector<std::string> names;
  const std::filesystem::path folder = zwin::native_path("C:\\ZIVRA\\Bin\\Presets");
  std::error_code error;
  // The error_code form does not throw when the folder is missing; the loop then has nothing to
  // visit and the list comes back empty.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    // Both ends are checked because a presets file can itself begin with a dot: a model of "?,/"
    // gives ".INI".
    if (name.starts_with('.') && name.ends_with(".tmp")) names.push_back(name);
  }
  return names;
}

// What a first start cut short left behind, under any writer: the next
// start finishes it as a first start, without a box. (A half-made presets
// file of a killed start is swept by a later process's first write there.)
TEST_F(SettingsTest, TheNextStartFinishesAFirstStartCutShort) {
  const struct {
    const char* left;
    const char* relay;    // [General] lines besides InstallDir
    const char* presets;  // the presets file, or null
    const char* build;    // a presets file half made beside its place, or null
  } cases[] = {
      {"a make without its model", "ScanMake=Corvid\r\n", nullptr, nullptr},
      {"a model without its make", "ScanModel=CV-20\r\n", nullptr, nullptr},
      {"a presets file half made beside its place", "ScanMake=Corvid\r\nScanModel=CV-20\r\n", nullptr,
       "[General]\r\nScanMake=Corvid\r\nGroup Count=7\r\n"},
      {"both", "ScanMake=Corvid\r\n", nullptr, "[General]\r\nScanMake=Corvid\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.left);
    // Takes away the file that the round before completed, so that each case begins without one.
    // Removing a file that is not there is no error.
    std::filesystem::remove(zwin::native_path(PresetsFile("CV-20.INI").c_str()));
    WriteRelayIni(c.relay);
    if (c.build != nullptr) ztest::write_file(PresetsFile(".CV-20.INI.99999999.0.tmp"), c.build);
    NewSlot();
    ASSERT_TRUE(Reserve());
    EXPECT_EQ(Ini("ScanMake") + "/" + Ini("ScanModel"), "Corvid/CV-20");
    EXPECT_EQ(Module().PresetsFilePath, PresetsFile("CV-20.INI"));
    ExpectWholePresets(PresetsFile("CV-20.INI"));
    // One half-made file above says 7. Reading 0 here proves that the presets were written afresh
    // and nothing of the leftover was taken over.
    EXPECT_EQ(Ini("Group Count", "General", PresetsFile("CV-20.INI")), "0");
  }
  EXPECT_TRUE(boxes_.empty());
  EXPECT_TRUE(modal_captions_.empty());
}

// A new presets file whose writing fails part way is not put in place: the
// start fails, and the next one writes it whole.
TEST_F(SettingsTest, APresetsFileThatFailsPartWayIsNotPutInPlace) {
  // Kept as a copy so that the second start below can have a working control again.
  const auto plain = prepare_["ZImgp1"];
  prepare_["ZImgp1"] = [plain](RecordingControl& c) {
    plain(c);
    // Only Action is made to fail, after the usual preparation has run, so the start gets as far
    // as using the image control. The low word of 0x800A003D is 61, Visual Basic's "Disk full".
    c.answers[relay::ids::zimgp::Action] = [](WORD, const VARIANT*, VARIANT*) {
      throw RecordingControl::Failure{static_cast<SCODE>(0x800A003D), "Disk full"};
    };
  };
  NewSlot();
  EXPECT_FALSE(Reserve());
  EXPECT_FALSE(ztest::file_exists(PresetsFile("CV-20.INI")));
  // The unfinished temporary file must be gone as well, not merely the final name absent.
  EXPECT_EQ(TemporaryFilesOfPresets(), std::vector<std::string>{});
  // An ASSERT, because back() on an empty list would be undefined.
  ASSERT_FALSE(boxes_.empty());
  EXPECT_EQ(boxes_.back().caption, "ReserveTheScanner");
  prepare_["ZImgp1"] = plain;
  NewSlot();
  ASSERT_TRUE(Reserve());
  ExpectWholePresets(PresetsFile("CV-20.INI"));
  EXPECT_EQ(TemporaryFilesOfPresets(), std::vector<std::string>{});
}

// "Relay.INI" records the CV-20 while the control reports a CV-90. The start must show one notice,
// delete the old previews and blank their keys, record the new model and give it a presets file,
// while the CV-20's file stays byte for byte as it was.
TEST_F(SettingsTest, AnotherScannerShowsTheNoticeOnceAndForgetsTheOldPreviews) {
  ztest::write_file("C:\\ZIVRA\\LASTFRNT.tif", "f");
  ztest::write_file("C:\\ZIVRA\\LASTBACK.tif", "b");
  ztest::write_file(PresetsFile("CV-20.INI"), "[General]\r\nScanMake=Corvid\r\n");
  WriteRelayIni(
      "ScanMake=Corvid\r\nScanModel=CV-20\r\nLastFrontPageScanned=C:\\ZIVRA\\LASTFRNT.tif\r\n"
      "LastBackPageScanned=c:\\zivra\\bin\\..\\lastback.tif\r\nBadTriplets=true\r\n");
  // The capture copies the old preparation before the new one is assigned. Looking it up in
  // prepare_ at call time would make the function call itself without end.
  prepare_["ZScan1"] = [old = prepare_["ZScan1"]](RecordingControl& c) {
    old(c);
    c.SetString(relay::ids::zscan::ScanModel, "CV-90");
  };
  std::vector<std::string> texts;
  int width = 0;
  // Runs while the notice is up. The captions are copied out here for the checks after Reserve,
  // and pressing OK is what lets the modal form end. The cast throws if some other form is shown.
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
  EXPECT_FALSE(ztest::file_exists("C:\\ZIVRA\\LASTFRNT.tif"));
  // The name was recorded as c:\zivra\bin\..\lastback.tif, so it has to be resolved and compared
  // without regard to case before it is known as the server's own preview.
  EXPECT_FALSE(ztest::file_exists("C:\\ZIVRA\\LASTBACK.tif"));
  EXPECT_EQ(Ini("LastFrontPageScanned"), "");
  EXPECT_EQ(Ini("LastBackPageScanned"), "");
  EXPECT_EQ(Module().LastFrontFile, "");
  EXPECT_EQ(Ini("ScanModel"), "CV-90");
  EXPECT_TRUE(ztest::file_exists(PresetsFile("CV-90.INI")));
  EXPECT_EQ(ztest::read_file(PresetsFile("CV-20.INI")), "[General]\r\nScanMake=Corvid\r\n");
  EXPECT_FALSE(Module().ShowBadTriplets);  // "true" is not "True"
}

// The counterpart of the change of scanner: the recorded model matches the control's, so the front
// preview and its name survive. The back page has no key and reads as empty.
TEST_F(SettingsTest, TheSameScannerKeepsItsPreviews) {
  ztest::write_file("C:\\ZIVRA\\LASTFRNT.tif", "f");
  WriteRelayIni("ScanMake=Corvid\r\nScanModel=CV-20\r\nLastFrontPageScanned=C:\\ZIVRA\\LASTFRNT.tif\r\n");
  ASSERT_TRUE(Reserve());
  EXPECT_FALSE(Module().ScannerSwitched);
  EXPECT_EQ(Module().LastFrontFile, "C:\\ZIVRA\\LASTFRNT.tif");
  EXPECT_EQ(Module().LastBackFile, "");
  EXPECT_TRUE(ztest::file_exists("C:\\ZIVRA\\LASTFRNT.tif"));
}

// A model key that is present but empty is not treated like a missing one, which a start fills in.
// The reservation fails with Visual Basic's error 75, a path or file access error, and the second
// try fails alike because the key stays empty.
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

// SCANNER2 is missing, so reading stops after SCANNER1 and the CV-90 under SCANNER3 does not count
// as batch-only. Names compare without regard to case.
TEST_F(SettingsTest, BatchOnlyScannersAreReadUpToTheFirstGap) {
  WriteRelayIni("", "[BATCH ONLY]\r\nSCANNER1=corvid cv-20\r\nSCANNER3=Corvid CV-90\r\n");
  EXPECT_FALSE(relay::IsSingleScanAllowed("Corvid CV-20"));
  EXPECT_TRUE(relay::IsSingleScanAllowed("Corvid CV-90"));
  // Drops the section between two calls; the answer changes at once, so the list is read on each
  // call and not kept.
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

// Neither C:\NOWHERE nor anything below it exists, and start-up must fail instead of building the
// whole chain of parents.
TEST_F(SettingsTest, APresetsFolderWhoseParentIsMissingFailsStartUp) {
  ztest::write_file("C:\\WINDOWS\\Relay.INI", "[General]\r\nInstallDir=C:\\NOWHERE\\AT\\ALL\r\n");
  EXPECT_FALSE(server().InitializeForm());
}

// The server's files against names in "Relay.INI" that lead elsewhere: a
// host folder beside the machine root, reached by its native name or by a
// link inside the root, and the machine's own files. Every decoy stays.
class ServerFilesTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    // The name begins with the root's own path, so a check that merely compares leading text would
    // take this folder for part of the machine.
    outside_ = zwin::root() + "-outside";
    std::filesystem::create_directories(outside_);
    ztest::write_file(outside_ + "/host.tif", "host");
    ztest::write_file(outside_ + "/linked.tif", "linked");
    ztest::write_file("C:\\WINDOWS\\Zivra200.ini", kMainIni);
    std::filesystem::create_directory_symlink(outside_, ztest::native("C:\\HOSTLINK"));
    // The name is a genuine preview name in the right folder, but the file behind it lies outside
    // the root.
    std::filesystem::create_symlink(outside_ + "/linked.tif", ztest::native("C:\\ZIVRA\\LASTBACK.tif"));
  }
  void TearDown() override {
    std::filesystem::remove_all(outside_);
    SettingsTest::TearDown();
  }
  // Needs the CV-20's presets file to exist already. That file only has to be non-empty, while the
  // other decoys must keep their exact contents.
  void ExpectDecoysKept() {
    EXPECT_EQ(ztest::read_file(outside_ + "/host.tif"), "host");
    EXPECT_EQ(ztest::read_file(outside_ + "/linked.tif"), "linked");
    EXPECT_EQ(ztest::read_file("C:\\WINDOWS\\Zivra200.ini"), kMainIni);
    EXPECT_EQ(ztest::read_file(PresetsFile("CV-20.INI")).empty(), false);
  }
  static constexpr char kMainIni[] = "[Defaults]\r\nZPMPath=C:\\ZPM\r\n";
  std::string outside_;
};

// The scanner change deletes old previews, but here the recorded names lead to a host file and to
// a machine file. Both keys are blanked and both files stay.
TEST_F(ServerFilesTest, AnotherScannerDeletesNoFileButItsOwnPreviews) {
  ztest::write_file(PresetsFile("CV-20.INI"), "[General]\r\nScanMake=Corvid\r\n");
  WriteRelayIni("ScanMake=Corvid\r\nScanModel=CV-20\r\nLastFrontPageScanned=" + outside_ +
                "/host.tif\r\nLastBackPageScanned=C:\\WINDOWS\\Zivra200.ini\r\n");
  prepare_["ZScan1"] = [old = prepare_["ZScan1"]](RecordingControl& c) {
    old(c);
    c.SetString(relay::ids::zscan::ScanModel, "CV-90");
  };
  ASSERT_TRUE(Reserve());
  ExpectDecoysKept();
  EXPECT_EQ(Ini("LastFrontPageScanned"), "");
  EXPECT_EQ(Ini("LastBackPageScanned"), "");
  EXPECT_EQ(Ini("ScanModel"), "CV-90");
}

TEST_F(ServerFilesTest, PreviewNamesThatAreNotTheServersAreForgottenAndNeverDeleted) {
  ztest::write_file(PresetsFile("CV-20.INI"), "[General]\r\nScanMake=Corvid\r\n");
  // The first two cases lie outside the install folder, by plain name, by ".." or by a link. The
  // third stays inside it: one name is a presets file and no preview, the other has a proper
  // preview name but is a link to linked.tif.
  const struct {
    const char* name;
    std::string front, back;
  } cases[] = {
      {"native and machine file", outside_ + "/host.tif", "C:\\WINDOWS\\Zivra200.ini"},
      {"climbing out of the folder and through a link", "C:\\ZIVRA\\..\\WINDOWS\\Zivra200.ini",
       "C:\\HOSTLINK\\linked.tif"},
      {"a presets file, a preview name that links out", PresetsFile("CV-20.INI"), "C:\\ZIVRA\\LASTBACK.tif"},
  };
  for (const auto& c : cases) {
    NewSlot();
    // Clears the module's state, so that the empty names checked below come from this start and
    // not from the round before.
    relay::Module() = relay::ModuleState{};
    boxes_.clear();
    WriteRelayIni("ScanMake=Corvid\r\nScanModel=CV-20\r\nLastFrontPageScanned=" + c.front +
                  "\r\nLastBackPageScanned=" + c.back + "\r\n");
    ASSERT_TRUE(Reserve()) << c.name;
    EXPECT_EQ(Module().LastFrontFile, "") << c.name;
    EXPECT_EQ(Module().LastBackFile, "") << c.name;
    EXPECT_EQ(Ini("LastFrontPageScanned"), "") << c.name;
    EXPECT_EQ(Ini("LastBackPageScanned"), "") << c.name;
    // One box for each refused name, the front page first, and each box quotes the name as it was
    // recorded.
    ASSERT_EQ(boxes_.size(), 2u) << c.name;
    EXPECT_NE(boxes_[0].text.find(c.front), std::string::npos) << boxes_[0].text;
    EXPECT_NE(boxes_[1].text.find(c.back), std::string::npos) << boxes_[1].text;
    // A preset change deletes the previews it knows: none, and not even a
    // name put there behind the settings code's back.
    Module().LastFrontFile = outside_ + "/host.tif";
    Module().LastBackFile = "C:\\WINDOWS\\Zivra200.ini";
    window().ZSettings1_GroupChanged();
    ExpectDecoysKept();
  }
}

TEST_F(ServerFilesTest, AnInstallDirOutsideTheRootIsRefusedWithABox) {
  // The text starts with the root's path, but the first ".." leaves c and the second leaves the
  // root, so it ends at the same folder as outside_.
  const std::string native_climb = zwin::root() + "/c/../../" + std::filesystem::path(outside_).filename().string();
  for (const std::string& dir :
       {outside_, native_climb, std::string("C:\\HOSTLINK"), std::string("C:\\HOSTLINK\\..\\..\\..\\ZIVRA")}) {
    NewSlot();
    boxes_.clear();
    ztest::write_file("C:\\WINDOWS\\Relay.INI", "[General]\r\nInstallDir=" + dir + "\r\n");
    const bool started = server().InitializeForm();
    // The first ".." cancels HOSTLINK, so the link plays no part, and the other two stay at the
    // drive's root.
    if (dir.ends_with("ZIVRA")) {
      // Windows names climb no higher than their drive's root: C:\ZIVRA.
      EXPECT_TRUE(started) << dir;
      continue;
    }
    EXPECT_FALSE(started) << dir;
    ASSERT_EQ(boxes_.size(), 1u) << dir;
    EXPECT_NE(boxes_[0].text.find(dir), std::string::npos) << boxes_[0].text;
    // The refusal has to come before the server makes its folders, or a Bin folder would be left
    // on the host.
    EXPECT_FALSE(std::filesystem::exists(outside_ + "/Bin")) << dir;
  }
}

// With nobody to answer the scanner-change notice, its one answer (OK) is
// taken: "Relay.INI" records the new scanner and the reservation goes on.
TEST_F(SettingsTest, AnotherScannerWithoutADisplayTakesTheNoticesAnswer) {
  // Takes away the hook that answers forms, so the notice has nobody to press OK. The next line
  // makes sure of that before anything is reserved.
  relay::SetModalHook(nullptr);
  ASSERT_FALSE(relay::ModalCanBeAnswered()) << "the suite runs without a display";
  ztest::write_file("C:\\ZIVRA\\LASTFRNT.tif", "f");
  WriteRelayIni("ScanMake=Corvid\r\nScanModel=CV-20\r\nLastFrontPageScanned=C:\\ZIVRA\\LASTFRNT.tif\r\n");
  prepare_["ZScan1"] = [old = prepare_["ZScan1"]](RecordingControl& c) {
    old(c);
    c.SetString(relay::ids::zscan::ScanModel, "CV-90");
  };
  testing::internal::CaptureStderr();
  const bool reserved = Reserve();
  // Fetched before the ASSERT on the result, since a failing ASSERT leaves the test at once and
  // the capture would stay on.
  const std::string logged = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(reserved);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(Ini("ScanModel"), "CV-90");
  EXPECT_TRUE(Module().ScannerSwitched);
  EXPECT_TRUE(ztest::file_exists(PresetsFile("CV-90.INI")));
  EXPECT_FALSE(ztest::file_exists("C:\\ZIVRA\\LASTFRNT.tif"));
  // With no form to read, the log is where both the old and the new scanner are named.
  EXPECT_NE(logged.find("Corvid CV-20"), std::string::npos) << logged;
  EXPECT_NE(logged.find("Corvid CV-90"), std::string::npos) << logged;
  // The next start finds the scanner it recorded.
  NewSlot();
  // ScannerSwitched was true after the first start. With the state cleared, it stays false only if
  // the recorded CV-90 matches the control, which prepare_ still sets up as a CV-90.
  relay::Module() = relay::ModuleState{};
  ASSERT_TRUE(Reserve());
  EXPECT_FALSE(Module().ScannerSwitched);
}

}  // namespace
}  // namespace relaytest
