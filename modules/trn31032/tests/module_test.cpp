// TRN31032.ZPM through the process-module protocol, loaded by name as a
// scheduler loads it: the private size, the instance check, the items the
// module answers itself, the follow-ups of a stored setting, the dialog
// selection, the INI section of commands 4 and 5 and the job flags.

#include <windows.h>

#include <set>

#include "module/module_state.h"
#include "trn_fixture.h"
#include "zdhelpers.h"
#include "zpm310.h"

namespace {

using namespace trntest;

DWORD_PTR ptr(const void* p) { return reinterpret_cast<DWORD_PTR>(p); }
using ProcessProc = ZERR(WINAPI*)(void*, DWORD, DWORD, LONG, DWORD_PTR, DWORD);

class TrnModule : public testing::Test {
 protected:
  void SetUp() override {
    main_ini();
    ASSERT_EQ(ZPM_ProcessCreate((ztest::output_dir() + "/TRN31032.ZPM").c_str(), nullptr, &module_), 0);
  }
  void TearDown() override {
    if (module_ != 0) {
      EXPECT_EQ(ZPM_ProcessDestroy(module_), 0);
    }
  }
  ZERR call(DWORD message, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
    return ZPM_CallProcessProc(module_, message, id, index, value, size);
  }
  ZERR get(DWORD id, DWORD* value) { return call(ZPM_MSG_GET, id, 0, ptr(value), 4); }
  DWORD value_of(DWORD id) {
    DWORD v = 0xDEADBEEF;
    EXPECT_EQ(get(id, &v), 0) << std::hex << id;
    return v;
  }
  ZERR set(DWORD id, DWORD value) { return call(ZPM_MSG_SET, id, 0, value, 4); }
  ZERR command(DWORD number) { return call(ZPM_MSG_COMMAND, number, 0, 0, 0); }

  ZPMHandle module_ = 0;
};

// The entry itself, reached without the frame.
class TrnEntry : public testing::Test {
 protected:
  void SetUp() override {
    library_ = LoadLibraryA((ztest::output_dir() + "/TRN31032.ZPM").c_str());
    ASSERT_NE(library_, HMODULE{0});
    proc_ = reinterpret_cast<ProcessProc>(reinterpret_cast<void (*)()>(GetProcAddress(library_, "ZPM_ProcessProc")));
    ASSERT_NE(proc_, nullptr);
  }
  void TearDown() override { FreeLibrary(library_); }
  HMODULE library_ = 0;
  ProcessProc proc_ = nullptr;
};

TEST_F(TrnEntry, ThePrivateSizeNeedsAFourByteOut) {
  DWORD size = 0xDEADBEEF;
  EXPECT_EQ(proc_(nullptr, ZPM_MSG_PRIVATE_SIZE, 0, 0, ptr(&size), 2), ZERR_PARAM_SIZE);
  EXPECT_EQ(size, 0xDEADBEEFu) << "nothing written";
  EXPECT_EQ(proc_(nullptr, ZPM_MSG_PRIVATE_SIZE, 0, 0, 0, 4), ZERR_NULL);
  EXPECT_EQ(proc_(nullptr, ZPM_MSG_PRIVATE_SIZE, 0, 0, ptr(&size), 4), ZERR_OK);
  EXPECT_EQ(size, sizeof(trn::TrnInstance));
}

// A block that is no live instance: -16 to every message but the size and create.
TEST_F(TrnEntry, ABlockWithoutTheTagIsNoInstance) {
  std::vector<BYTE> block(sizeof(trn::TrnInstance), 0);
  DWORD value = 0;
  const DWORD messages[] = {ZPM_MSG_DESTROY, ZPM_MSG_DIALOG, ZPM_MSG_GET, ZPM_MSG_SET, ZPM_MSG_COMMAND, 0x100D, 0x2000};
  for (DWORD message : messages) {
    EXPECT_EQ(proc_(block.data(), message, 0x9, 0, ptr(&value), 4), ZERR_BAD_HANDLE) << std::hex << message;
  }
}

// The gauge class comes with the library and goes with it: once the library
// is unloaded no class names its window procedure, and a later load
// registers it again for gauges that work.
TEST(TrnLibrary, TheGaugeClassComesAndGoesWithTheLibrary) {
  const std::string path = ztest::output_dir() + "/TRN31032.ZPM";
  HMODULE library = LoadLibraryA(path.c_str());
  ASSERT_NE(library, HMODULE{0});
  WNDCLASSA wc{};
  EXPECT_TRUE(GetClassInfoA(library, ZD_GAUGE_CLASS, &wc));
  ASSERT_TRUE(FreeLibrary(library));
  EXPECT_EQ(GetModuleHandleA(path.c_str()), HMODULE{0}) << "unloaded by its last FreeLibrary";
  EXPECT_FALSE(GetClassInfoA(library, ZD_GAUGE_CLASS, &wc));
  library = LoadLibraryA(path.c_str());
  ASSERT_NE(library, HMODULE{0});
  HWND gauge = CreateWindowA(ZD_GAUGE_CLASS, "", WS_POPUP, 0, 0, 120, 20, 0, 0, library, nullptr);
  ASSERT_NE(gauge, HWND{0});
  SendMessageA(gauge, ZVG_SETPOS, 40, 0);
  EXPECT_EQ(SendMessageA(gauge, ZVG_GETPOS, 0, 0), 40);
  DestroyWindow(gauge);
  EXPECT_TRUE(FreeLibrary(library));
}

// The spin class is registered for the first live instance and released
// with the last (the module-wide state of the module's own steps).
TEST(TrnInstances, TwoInstancesShareOneSpinRegistration) {
  trn::ModuleState& state = trn::module_state();
  ASSERT_EQ(state.liveInstances, 0u);
  {
    auto first = std::make_unique<MemoryInstance>();
    EXPECT_EQ(state.liveInstances, 1u);
    EXPECT_TRUE(state.spinRegistered);
    WNDCLASSA wc{};
    EXPECT_TRUE(GetClassInfoA(trn::module_instance(), ZD_SPIN_CLASS, &wc));
    {
      MemoryInstance second;
      EXPECT_EQ(state.liveInstances, 2u);
    }
    EXPECT_EQ(state.liveInstances, 1u);
    EXPECT_TRUE(state.spinRegistered);
  }
  EXPECT_EQ(state.liveInstances, 0u);
  EXPECT_FALSE(state.spinRegistered);
}

TEST_F(TrnModule, ItemsTheModuleAnswersItself) {
  EXPECT_EQ(value_of(27), 1u);
  char text[32] = {};
  EXPECT_EQ(call(ZPM_MSG_GET, 28, 1, ptr(text), sizeof text), ZERR_OK);
  EXPECT_STREQ(text, "Torrent Scan");
  char small[6] = "xxxxx";
  EXPECT_EQ(call(ZPM_MSG_GET, 28, 0, ptr(small), sizeof small), ZERR_OK);
  EXPECT_STREQ(small, "Torre") << "cut and terminated";
  EXPECT_EQ(call(ZPM_MSG_GET, 28, 2, ptr(text), sizeof text), -158);
  EXPECT_EQ(call(ZPM_MSG_GET, 28, 0, 0, sizeof text), ZERR_NULL);
  char version[80] = {};
  EXPECT_EQ(call(ZPM_MSG_GET, ZPM_SET_VERSION_TEXT, 0, ptr(version), sizeof version), ZERR_OK);
  EXPECT_STREQ(version, "V1.03.74");
  EXPECT_EQ(value_of(ZPM_SET_VERSION), 0x00010003u);
  EXPECT_EQ(get(0x7777, nullptr), ZERR_BAD_ID) << "neither table knows it";
}

// 0x800A takes 0, 2, 3 and 4; any other selection is refused and not stored.
TEST_F(TrnModule, DialogSelections) {
  for (DWORD v : {2u, 3u, 4u, 0u}) EXPECT_EQ(set(ZPM_SET_ACTIVE_DIALOG, v), ZERR_OK) << v;
  for (DWORD v : {1u, 5u}) EXPECT_EQ(set(ZPM_SET_ACTIVE_DIALOG, v), -33) << v;
  EXPECT_EQ(value_of(ZPM_SET_ACTIVE_DIALOG), 0u);
  // Selection 3 has no dialog (0, 2 and 4 are the dialogs' suite's); the
  // string is split for 0 and 4 only.
  const char config[] = "engine2;Corvid;CV-20;";
  ASSERT_EQ(call(ZPM_MSG_SET, trn::kConfigStr, 0, ptr(config), sizeof config), ZERR_OK);
  ASSERT_EQ(set(ZPM_SET_ACTIVE_DIALOG, 3), ZERR_OK);
  EXPECT_EQ(call(ZPM_MSG_DIALOG, 0, 0, 0, 0), -33);
  char engine[81] = {};
  ASSERT_EQ(call(ZPM_MSG_GET, 0x401, 0, ptr(engine), sizeof engine), ZERR_OK);
  EXPECT_STREQ(engine, "");
}

// The follow-ups of a stored value, on an instance whose open finished.
TEST(TrnFollowUps, StoredValuesMoveTheirFlags) {
  MemoryInstance m;
  m->bScannerKnown = TRUE;
  m->capScanBitsPerSamp = 1 | 2 | 4;
  m->capScanSampPerPixel = 1 | 2;
  EXPECT_EQ(m.set(trn::kBitsPerSample, 4), ZERR_OK);
  EXPECT_EQ(m->uBitsPerSample, 8u);
  EXPECT_FALSE(m->bBitonal);
  EXPECT_EQ(m.set(trn::kBitsPerSample, 2), ZERR_OK);
  EXPECT_EQ(m->uBitsPerSample, 4u);
  EXPECT_EQ(m.set(trn::kSamplesPerPixel, 2), ZERR_OK);
  EXPECT_EQ(m->uSamplesPerPixel, 3u);
  EXPECT_EQ(m.set(trn::kBitsPerSample, 1), ZERR_OK);
  EXPECT_EQ(m.set(trn::kSamplesPerPixel, 1), ZERR_OK);
  EXPECT_TRUE(m->bBitonal);
  m->capScanBitsPerSamp = 1;
  EXPECT_EQ(m.set(trn::kBitsPerSample, 4), -33) << "outside the capability";
  EXPECT_EQ(m->uBitsPerSample, 1u);

  EXPECT_FALSE(m->bModesChanged);
  EXPECT_EQ(m.set(trn::kDirection, 1), ZERR_OK);
  EXPECT_TRUE(m->bModesChanged);

  EXPECT_EQ(m.set(trn::kRotateAngle, 1, 4, 1), ZERR_OK);
  EXPECT_FALSE(m->bRotationChanged) << "the angle sent last";
  EXPECT_EQ(m.set(trn::kRotateAngle, 4, 4, 1), ZERR_OK);
  EXPECT_TRUE(m->bRotationChanged);
  EXPECT_EQ(m->lastRotateAngle[1], 4u);
}

TEST_F(TrnModule, JobFlagsAndTheCommandsWithoutWork) {
  EXPECT_EQ(command(11), -32440) << "a job's settings go to a scanner, which an empty engine name cannot open";
  EXPECT_EQ(command(53), ZERR_OK);
  EXPECT_EQ(command(54), ZERR_OK);
  EXPECT_EQ(command(12), ZERR_OK);
  EXPECT_EQ(set(0x9, 30), ZERR_OK);
  EXPECT_EQ(command(ZPM_CMD_DEFAULTS), ZERR_OK);
  EXPECT_EQ(value_of(0x9), 10u);
}

// Commands 4 and 5 save and load the group-0 entries the INI flags let
// through, under their names.
TEST_F(TrnModule, TheIniSectionHoldsExactlyItsKeys) {
  const std::string file = ztest::native("C:\\ZIVRA\\TRN.INI");
  ztest::write_file("C:\\ZIVRA\\TRN.INI", "");
  ASSERT_EQ(call(ZPM_MSG_SET, ZPM_SET_INI_FILE, 0, ptr("C:\\ZIVRA\\TRN.INI"), 17), ZERR_OK);
  ASSERT_EQ(call(ZPM_MSG_SET, ZPM_SET_INI_SECTION, 0, ptr("Board"), 6), ZERR_OK);
  ASSERT_EQ(command(ZPM_CMD_SAVE), ZERR_OK);
  std::set<std::string> written;
  std::stringstream text(ztest::read_file("C:\\ZIVRA\\TRN.INI"));
  for (std::string line; std::getline(text, line);) {
    if (line.find('=') != std::string::npos) written.insert(line.substr(0, line.find('=')));
  }
  std::set<std::string> expected = {"szDescription", "szVersion", "szHelpFile", "dwVersion", "uActiveDialog",
                                    "uScanTimeout", "uPreScan", "bScanBatch", "bFujitZoomEnable", "dwHdwrIPConv",
                                    "bHdwrIPConv", "dwfScanRotateAngle"};
  for (const auto& row : fixture_rows("settings.tsv")) {
    const std::string& name = row[1];
    const bool perMake = name.rfind("wRicoh", 0) == 0 || name.rfind("wFujit", 0) == 0 ||
                         name.rfind("wBHAce", 0) == 0 || name.rfind("wKodak", 0) == 0;
    const bool wren = name.find("Wren") != std::string::npos && name.rfind("sz", 0) != 0 && row[4] == "0";
    if (perMake || wren) expected.insert(name);
  }
  EXPECT_EQ(written, expected);

  // Loading takes the group-0 keys that are not read-only and leaves the rest.
  ztest::write_file("C:\\ZIVRA\\TRN.INI",
                    "[Board]\r\nuPreScan=5\r\nwFujitGamma=2\r\nszDescription=Other\r\nsrGet.modes.dpi=4\r\n"
                    "dwVersion=7\r\n");
  ASSERT_EQ(command(ZPM_CMD_LOAD), ZERR_OK);
  EXPECT_EQ(value_of(0xA), 5u);
  EXPECT_EQ(value_of(0x410), 2u);
  EXPECT_EQ(value_of(ZPM_SET_VERSION), 0x00010003u);
  char description[80] = {};
  ASSERT_EQ(call(ZPM_MSG_GET, ZPM_SET_DESCRIPTION, 0, ptr(description), sizeof description), ZERR_OK);
  EXPECT_STREQ(description, "Torrent Hardware ZPM");
}

}  // namespace
