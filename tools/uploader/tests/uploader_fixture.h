#pragma once
// The wizard driven as a person drives it, headless, against a firmware
// load module whose answers a test scripts (`ScriptedModule`), with the
// machine's files under the test's own root: "zivra200.ini" [Defaults]
// ZPMPath is C:\ZPM, where the wizard writes its settings files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pictures.h"
#include "program.h"
#include "win/testing.h"
#include "win/ui/automation.h"
#include "win/ui/picture.h"
#include "windows.h"

namespace uploadertest {

namespace fs = std::filesystem;
namespace automation = zwin::automation;
using uploader::Program;

inline fs::path root_path(const std::string& relative) { return fs::path(std::getenv("ZIVRA_ROOT")) / relative; }

inline void write_root_file(const std::string& relative, const std::string& bytes) {
  fs::create_directories(root_path(relative).parent_path());
  std::ofstream(root_path(relative), std::ios::binary) << bytes;
}

inline std::string read_root_file(const std::string& relative) {
  std::ifstream in(root_path(relative), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A file of the suite's fixtures folder.
inline std::string read_fixture(const std::string& name) {
  std::ifstream in(std::string(UPLOADER_FIXTURES) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A module whose statuses and values the test sets; every call is logged as
// "set ID VALUE", "get ID" or "cmd N".
class ScriptedModule : public uploader::ModuleLink {
 public:
  std::map<DWORD, ZERR> command_status, get_status, set_status;
  std::map<DWORD, std::string> texts{{1029, "Fujitsu"}, {1034, "M4099D"}, {1030, "1.00"}};
  std::map<DWORD, DWORD> numbers{{1032, 5}, {1033, 5}};
  std::function<void(DWORD command)> on_command;
  std::vector<std::string> calls;

  ZERR Call(DWORD message, DWORD id, DWORD_PTR value, DWORD size) override {
    switch (message) {
      case uploader::kSetSetting:
        calls.push_back("set " + std::to_string(id) + " " +
                        (id == 1027 ? std::string(reinterpret_cast<const char*>(value), size) : std::to_string(value)));
        return status(set_status, id);
      case uploader::kGetSetting:
        calls.push_back("get " + std::to_string(id));
        if (status(get_status, id) != 0) return status(get_status, id);
        if (size == 4) *reinterpret_cast<DWORD*>(value) = numbers[id];
        if (size == 256) std::snprintf(reinterpret_cast<char*>(value), size, "%s", texts[id].c_str());
        return 0;
      default:
        calls.push_back("cmd " + std::to_string(id));
        if (on_command) on_command(id);
        return status(command_status, id);
    }
  }
  ZERR Destroy() override {
    calls.push_back("destroy");
    return 0;
  }
  bool called(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }

 private:
  static ZERR status(const std::map<DWORD, ZERR>& table, DWORD id) {
    const auto found = table.find(id);
    return found == table.end() ? 0 : found->second;
  }
};

// The machine's main INI file, with the module folder C:\ZPM.
inline void write_main_ini(const std::string& extra = "") {
  write_root_file("c/WINDOWS/zivra200.ini", "[Defaults]\r\nZPMPath=C:\\ZPM\r\nDirectory=C:\\ACB\\BIN\r\n" + extra);
  fs::create_directories(root_path("c/ZPM"));
}

// What a person sees and does on the wizard's windows.
class WizardDriver {
 public:
  // The timers run on the platform clock, moved only by tick(): one tick
  // of a 1 ms timer, which the window system holds to its shortest period.
  static void hold_clock() { zwin_test_clock_set(100000); }
  static void tick(int ticks = 1) {
    for (int i = 0; i < ticks; ++i) {
      zwin_test_clock_advance(USER_TIMER_MINIMUM);
      automation::settle();
    }
  }
  // Takes every waiting message, a quit that an ended run posted included,
  // so the next run's input is not stopped by it.
  static void drain() {
    MSG msg;
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
      if (msg.message != WM_QUIT) DispatchMessageA(&msg);
    }
  }
  static HWND control(HWND form, int id) { return automation::find_control(form, id); }
  static HWND button(HWND form, const char* text) { return automation::find_by_text(form, text); }
  static void click(HWND form, const char* text) {
    HWND b = button(form, text);
    ASSERT_NE(b, HWND{0}) << text;
    automation::click(b);
  }
  // Clears a text box as a person does (End, then Backspace) and types.
  static void retype(HWND edit, const std::string& text) {
    automation::click(edit);
    automation::press_key(VK_END);
    for (size_t i = automation::text(edit).size(); i > 0; --i) automation::press_key(VK_BACK);
    if (!text.empty()) automation::type(edit, text);
  }
  // Selects a text box's whole text and deletes it.
  static void clear(HWND edit) {
    automation::click(edit);
    SendMessageA(edit, EM_SETSEL, 0, -1);
    automation::press_key(VK_DELETE);
  }
  static std::string caption(HWND form) {
    char text[256] = {};
    GetWindowTextA(form, text, sizeof text);
    return text;
  }
  static void picture(HWND form, const std::string& name) {
    EXPECT_TRUE(zwin::ui::save_window_png(form, ztest::picture_dir() + "/" + name + ".png")) << name;
  }
};

// A wizard over a scripted module.
class WizardTest : public ::testing::Test, public WizardDriver {
 public:
  void SetUp() override {
    drain();
    hold_clock();
    write_main_ini();
    automation::set_unattended(automation::Unattended::kCancel);
  }
  void TearDown() override {
    program_.reset();
    drain();
    automation::set_file_dialog_policy(nullptr);
    zwin_test_clock_release();
  }

  void start() {
    program_.reset();
    drain();
    program_ = std::make_unique<Program>([this](const std::string& path, std::unique_ptr<uploader::ModuleLink>* m) {
      created_path_ = path;
      auto module = std::make_unique<ScriptedModule>();
      module_ = module.get();
      *m = std::move(module);
      return ZERR_OK;
    });
  }
  Program& program() { return *program_; }
  ScriptedModule& module() { return *module_; }
  HWND intro() { return program_->intro().window(); }
  HWND page(size_t i) { return program_->page(i).window(); }
  HWND loader() { return program_->loader().window(); }
  std::string status_text() { return program_->loader().StatusText(); }
  const uploader::RowControls& row(size_t page, const std::string& key) {
    const auto* r = program_->page(page).Row(key);
    EXPECT_NE(r, nullptr) << key;
    return *r;
  }
  // From the first page's wizard option to the first settings page.
  void to_first_page() {
    start();
    click(intro(), "Next >");
  }

  std::unique_ptr<Program> program_;
  ScriptedModule* module_ = nullptr;
  std::string created_path_;
};

}  // namespace uploadertest
