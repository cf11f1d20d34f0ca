// The session's scheduler and software source modules, and modules created
// from the configured module folder.

#include "session_fixture.h"
#include "session/session_modules.h"

namespace zrqtest {
namespace {

using SessionModulesTest = SessionTest;

TEST_F(SessionModulesTest, ModulePaths) {
  std::string path;
  install("", "");
  ASSERT_EQ(zrq::modules::module_path("SCHEDMOD.ZPM", 512, &path), ZERR_OK);
  EXPECT_EQ(path, "SCHEDMOD.ZPM");  // found through the library search
  install("", "C:\\ZIVRA\\ZPM");
  ASSERT_EQ(zrq::modules::module_path("SCHEDMOD.ZPM", 512, &path), ZERR_OK);
  EXPECT_EQ(path, "C:\\ZIVRA\\ZPM\\SCHEDMOD.ZPM");
  // A folder and name that do not fit the path's buffer are refused.
  install("", "C:\\" + std::string(500, 'D'));
  EXPECT_EQ(zrq::modules::module_path("SCHEDMOD.ZPM", 512, &path), ZERR_PARAM_SIZE);
  EXPECT_EQ(zrq::modules::module_path("X", 512, &path), ZERR_OK);
  ZPMHandle module = 0;
  EXPECT_EQ(ZRQ_ZPMProcessCreate("SCHEDMOD.ZPM", nullptr, &module), ZERR_PARAM_SIZE);
  EXPECT_EQ(module, 0u);
}

TEST_F(SessionModulesTest, ProcessCreateFromTheModuleFolder) {
  ZPMHandle module = 0;
  ASSERT_EQ(ZRQ_ZPMProcessCreate("swsource.zpm", nullptr, &module), ZERR_OK);
  EXPECT_EQ(ZPM_ValidateHandle(module), ZERR_OK);
  EXPECT_EQ(ZPM_ProcessDestroy(module), ZERR_OK);
  EXPECT_EQ(ZRQ_ZPMProcessCreate(nullptr, nullptr, &module), ZERR_BAD_POINTER);
  EXPECT_NE(ZRQ_ZPMProcessCreate("NOSUCH.ZPM", nullptr, &module), ZERR_OK);
}

TEST_F(SessionModulesTest, CreateLoadsTheModulesSection) {
  Trace trace;
  ztest::write_file("C:\\WINDOWS\\swsource.ini", "[SOFT SOURCE]\r\ndwSize=16\r\n");
  const std::string path = ztest::output_dir() + "/SWSOURCE.ZPM";
  DWORD module = 0;
  ASSERT_EQ(zrq::modules::create_module(path.c_str(), "swsource.ini", "SOFT SOURCE", &module), ZERR_OK);
  DWORD size = 0;
  ASSERT_EQ(ZPM_CallProcessProc(module, ZPM_MSG_GET, 3, 0, ptr(&size), 4), ZERR_OK);
  EXPECT_EQ(size, 16u);
  EXPECT_TRUE(traced(trace, "source command 5"));
  // A variable that holds a module already is refused, and nothing loads.
  trace.clear();
  EXPECT_EQ(zrq::modules::create_module(path.c_str(), nullptr, nullptr, &module), -111);
  EXPECT_TRUE(trace.lines().empty());
  EXPECT_EQ(zrq::modules::create_module("", nullptr, nullptr, &module), ZERR_BAD_PARAM);
  EXPECT_EQ(ZPM_ProcessDestroy(module), ZERR_OK);
}

TEST_F(SessionModulesTest, TheSchedulerIsKeptUntilItsNamesChange) {
  chain_file({"TESTDSKW.ZPM", "TESTBARC.ZPM"});
  install("Desk");
  HANDLE s = open();
  ZVSession& r = record(s);
  ASSERT_EQ(zrq::modules::create_scheduler(r), ZERR_OK);
  const DWORD scheduler = r.hScheduler;
  EXPECT_NE(r.hDeskew, 0u);
  EXPECT_NE(r.hBarcode, 0u);
  EXPECT_EQ(r.hRotate, 0u);
  EXPECT_EQ(number(s, ZVS_hScheduler), scheduler);
  ASSERT_EQ(zrq::modules::create_scheduler(r), ZERR_OK);
  EXPECT_EQ(r.hScheduler, scheduler);  // the same names: kept
  // Another source with another scheduler section replaces it.
  const std::string other = "[OTHER]\r\nProcessCount=1\r\nProcess1=TESTROT.ZPM\r\n";
  ztest::write_file("C:\\WINDOWS\\sched.ini", ztest::read_file("C:\\WINDOWS\\sched.ini") + other);
  ASSERT_EQ(set_text(s, ZVS_szActiveSource, "Soft"), ZERR_OK);
  std::strcpy(r.szActiveSchedIniSection, "OTHER");
  ASSERT_EQ(zrq::modules::create_scheduler(r), ZERR_OK);
  EXPECT_EQ(ZPM_ValidateHandle(scheduler), ZERR_BAD_HANDLE);
  EXPECT_EQ(r.hDeskew, 0u);
  EXPECT_NE(r.hRotate, 0u);
  EXPECT_STREQ(r.schedCreatedSection, "OTHER");
  ASSERT_EQ(zrq::modules::destroy_scheduler(r), ZERR_OK);
  EXPECT_EQ(r.hScheduler, 0u);
  EXPECT_EQ(r.hRotate, 0u);
  EXPECT_STREQ(r.schedCreatedName, "");
}

TEST_F(SessionModulesTest, TheSoftwareSourceModule) {
  install("Soft");
  HANDLE s = open();
  ZVSession& r = record(s);
  std::strcpy(r.szActiveSourceConfigStr, "mode=fast");
  ASSERT_EQ(zrq::modules::create_source(r), ZERR_OK);
  char config[128] = {};
  ASSERT_EQ(ZPM_CallProcessProc(r.hSweng, ZPM_MSG_GET, 23, 0, ptr(config), sizeof config), ZERR_OK);
  EXPECT_STREQ(config, "mode=fast");
  EXPECT_EQ(number(s, ZVS_dwFormat), 0x10u);
  EXPECT_EQ(number(s, ZVS_dwFormat, ZCLSET_IDX_CAP), 0x205Fu);
  const std::string main = ini();
  EXPECT_NE(main.find("CVNSheduler=ZpmWhelk.ini"), std::string::npos) << main;
  EXPECT_NE(main.find("ActualSource="), std::string::npos);
  EXPECT_EQ(zrq::modules::destroy_source(r), ZERR_OK);
  // A source with an extra module names the other scheduler file.
  std::string text = ini();
  text.replace(text.find("ImageSource=SWSOURCE.ZPM"), 24, "ImageSource=SWSOURCE.ZPM\r\nImageSourceEx=EXTRA.ZPM");
  ztest::write_file("C:\\WINDOWS\\Zivra200.ini", text);
  ASSERT_EQ(zrq::modules::create_source(r), ZERR_OK);
  EXPECT_NE(ini().find("CVNSheduler=ZpmSwhelk.ini"), std::string::npos);
  EXPECT_NE(ini().find("ActualSource=EXTRA.ZPM"), std::string::npos);
  EXPECT_EQ(zrq::modules::destroy_source(r), ZERR_OK);
}

}  // namespace
}  // namespace zrqtest
