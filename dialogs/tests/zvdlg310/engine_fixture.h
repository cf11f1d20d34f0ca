#pragma once
// The engine dialogs' fixture: a session that is not opened, whose board
// libraries are the small stand-ins of the scanning API's tests (their
// configuration records, open failures and board answers steered by the
// environment), a board configuration file, and files of the root read and
// written.

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "binding/acb_binding.h"
#include "board/engines.h"
#include "fixture.h"
#include "resources/resources.h"
#include "zrq/session_settings.h"

namespace zvdlgtest {

namespace fs = std::filesystem;

// A path of the root's drive C: "C:\WINDOWS\ACB.CFG".
inline fs::path root_path(const std::string& dos) {
  std::string rest = dos.substr(3);
  for (char& c : rest) c = c == '\\' ? '/' : c;
  const char* root = std::getenv("ZIVRA_ROOT");
  return fs::path(root != nullptr ? root : ".") / "c" / rest;
}

inline void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Engines as the stand-in reports them ("ENGINE,TYPE,IOBASE,IRQ;..."):
// board type 6 is a TX3080, 1 a TX3000, 0 the software TX450, 13 a type no
// model has.
constexpr char kEngines[] = "ENGINE1,6,300,10;SWENG1,0,0,-1;TX460,1,280,5;ENGINE2,13,280,5;ENGINE3,1,310,11";
// Command 56's answer: 0x100000 and 0x10000 bytes.
constexpr char kBoardInfo[] = "48:00001000;56:00000100";
constexpr char kConfigFile[] = "ENGINE1 TX3080 300 10\r\nSWENG1 TX450\r\nTX460 TX3000 280 5\r\nENGINE3 TX3000 310 11\r\n";

class EngineTest : public DialogTest {
 protected:
  void SetUp() override {
    open({.load = false, .open = false, .reserve = false});
    const fs::path stubs = root_path("C:\\STUBS\\");
    fs::create_directories(stubs);
    const fs::path bin = zdtest::output_dir();
    fs::copy_file(bin / "ACBSTUB.DLL", stubs / "AcbWin32.Dll", fs::copy_options::overwrite_existing);
    fs::copy_file(bin / "LDRSTUB.DLL", stubs / "AcbLdr32.Dll", fs::copy_options::overwrite_existing);
    set("ZIVRA_MODULE_PATH", stubs.string());
    set("ACB_STUB_BOARDS", kEngines);
    set("ACB_STUB_PCB_ANSWER_56", kBoardInfo);
    write_file(config(), kConfigFile);
    set_active_source("");
  }
  void TearDown() override {
    while (zrq::acb::use_count() > 0) zrq::acb::AcbDynUnbind();
    for (const std::string& name : variables_) ::unsetenv(name.c_str());
    DialogTest::TearDown();
  }
  void set(const std::string& name, const std::string& value) {
    ::setenv(name.c_str(), value.c_str(), 1);
    variables_.push_back(name);
  }
  void set_active_source(const char* name) {
    ASSERT_EQ(ZVSetSetting(session(), ZVS_szActiveSource, reinterpret_cast<DWORD_PTR>(name),
                           static_cast<DWORD>(std::strlen(name) + 1)),
              ZERR_OK);
  }
  static fs::path config() { return root_path("C:\\WINDOWS\\ACB.CFG"); }
  static fs::path main_ini() { return root_path("C:\\WINDOWS\\Zivra200.ini"); }
  std::string text_setting(DWORD id) {
    char text[81] = "";
    ZVGetSetting(session(), id, text, sizeof text);
    return text;
  }
  std::string ini(const char* key) {
    char text[80] = "";
    GetPrivateProfileStringA("Defaults", key, "", text, sizeof text, "Zivra200.ini");
    return text;
  }
  HWND control(HWND dialog, int id) { return ui::find_control(dialog, id); }
  std::vector<std::string> items(HWND dialog, int id) { return ui::items(control(dialog, id)); }
  std::string selected(HWND dialog, int id) {
    const HWND c = control(dialog, id);
    const int n = ui::selection(c);
    return n < 0 ? "" : ui::items(c)[static_cast<size_t>(n)];
  }
  bool enabled(HWND dialog, int id) { return ui::enabled(control(dialog, id)); }
  bool visible(HWND dialog, int id) { return ui::visible(control(dialog, id)); }

 private:
  std::vector<std::string> variables_;
};

}  // namespace zvdlgtest
