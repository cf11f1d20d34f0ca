// The scan source applet creating, configuring and removing sources of each
// kind: board sources through the engine and scanner dialogs over the small
// board access library of the scanning API's tests, process-module sources
// through the module's own settings, and the limits and failures a person
// meets in the wizard.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cplhost.h"
#include "pictures.h"
#include "test_files.h"
#include "win/testing.h"
#include "win/ui/automation.h"
#include "win/ui/picture.h"
#include "windows.h"

namespace {

namespace automation = zwin::automation;
namespace fs = std::filesystem;

constexpr int kCreate = 1001, kRemove = 1002, kProperties = 1003, kName = 1004, kSourceList = 1012, kType = 1014;
constexpr int kAdvanced = 1021;

// The engines a person chooses from; "blank" has no description, so the
// type list leaves it out.
constexpr char kEngines[] =
    "[Engines32_200]\r\nblank=\r\nDISK0=Disk engine\r\nSCAN0=Scanner engine\r\nsoft1=Software source\r\n"
    "gone1=Missing module\r\n"
    "[blank]\r\nType=Source-Scan\r\nImageSource=ACBSCAN\r\n"
    "[DISK0]\r\nType=Source-Disk\r\nImageSource=ACBDISK\r\n"
    "[SCAN0]\r\nType=Source-Scan\r\nImageSource=ACBSCAN\r\n"
    "[soft1]\r\nImageSource=ZSMTEST.ZPM\r\nImageSourceEx=ZSMTESTX.ZPM\r\n"
    "[soft2]\r\nImageSource=ZSMTEST.ZPM\r\n"
    "[gone1]\r\nImageSource=NOSUCH.ZPM\r\n";

std::string main_ini(const std::string& sources, const std::string& defaults = "",
                     const std::string& engines = kEngines) {
  return "[Defaults]\r\nDirectory=C:\\ZIVRA\\DRIVERS\r\nZPMPath=C:\\ZIVRA\\ZPM\r\n" + defaults +
         "[Sources32_200]\r\n" + sources + engines;
}

// `count` disk sources named S1...
std::string many_sources(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "S" + std::to_string(i) + "=DISK0|ENGINE1\r\n";
  return text;
}

struct Boxes {
  std::vector<std::string> texts;
  std::vector<int> answers;  // IDOK when none is queued
};
Boxes g_boxes;

int answer_box(const char* text, const char* caption, UINT, void*) {
  g_boxes.texts.push_back(std::string(caption != nullptr ? caption : "") + "|" + text);
  if (g_boxes.answers.empty()) return IDOK;
  int answer = g_boxes.answers.front();
  g_boxes.answers.erase(g_boxes.answers.begin());
  return answer;
}

std::string profile(const char* section, const char* key, const char* file = "Zivra200.ini") {
  char text[256] = {};
  GetPrivateProfileStringA(section, key, "", text, sizeof text, file);
  return text;
}

// The source names of [Sources32_200] in order, and the default.
std::vector<std::string> sources_section() {
  char keys[2048] = {};
  DWORD length = GetPrivateProfileStringA("Sources32_200", nullptr, "", keys, sizeof keys, "Zivra200.ini");
  std::vector<std::string> out;
  for (const char* key = keys; key < keys + length && *key != '\0'; key += std::strlen(key) + 1) out.emplace_back(key);
  out.push_back("default " + profile("Defaults", "DefaultSource32"));
  return out;
}

class ZsmSources : public testing::Test {
 protected:
  void SetUp() override {
    g_boxes = Boxes{};
    zwin_test_message_box_policy(answer_box, nullptr);
    automation::clear_scripts();
    bin_ = ztest::output_dir();
    ztest::write_file("C:\\ZIVRA\\DRIVERS\\BPDRIVER.DAT",
                      ztest::read_file(std::string(TILDA_TEST_FIXTURES) + "/BPDRIVER.DAT"));
    ztest::write_file("C:\\ZIVRA\\ZPM\\ZSMTEST.ZPM", ztest::read_file(bin_ + "/ZSMTEST.ZPM"));
  }
  void TearDown() override {
    automation::clear_scripts();
    unload();
    zwin_test_message_box_policy(nullptr, nullptr);
  }
  // Writes the main settings file and loads the applet, which reads the
  // sources then.
  void load(const std::string& ini) {
    ztest::write_file("C:\\WINDOWS\\Zivra200.ini", ini);
    std::string error;
    library_ = cplhost::AppletLibrary::Load("ZSM310.cpl", &error);
    ASSERT_NE(library_, nullptr) << error;
    ASSERT_TRUE(library_->Init());
  }
  // After the load (the library search then looks in the stubs' folder):
  // a board with a disk engine and a scanner engine, and its configuration
  // file; without the file the engine dialogs refuse to open.
  void board(bool config_file) {
    const fs::path stubs = ztest::native("C:\\STUBS");
    fs::create_directories(stubs);
    fs::copy_file(fs::path(bin_) / "ACBSTUB.DLL", stubs / "AcbWin32.Dll", fs::copy_options::overwrite_existing);
    fs::copy_file(fs::path(bin_) / "LDRSTUB.DLL", stubs / "AcbLdr32.Dll", fs::copy_options::overwrite_existing);
    set("ZIVRA_MODULE_PATH", stubs.string());
    set("ACB_STUB_BOARDS", "ENGINE1,6,300,10;ENGINE3,1,310,11");
    set("ACB_STUB_PCB_ANSWER_56", "48:00001000;56:00000100");
    if (config_file) ztest::write_file("C:\\WINDOWS\\ACB.CFG", "ENGINE1 TX3080 300 10\r\nENGINE3 TX3000 310 11\r\n");
  }
  void unload() {
    library_.reset();
    for (const std::string& name : variables_) ::unsetenv(name.c_str());
    variables_.clear();
  }
  void set(const std::string& name, const std::string& value) {
    ::setenv(name.c_str(), value.c_str(), 1);
    variables_.push_back(name);
  }
  // Opens the wizard, goes to the source list and runs `steps` on it, then
  // ends the wizard with `end` (IDCANCEL, or ID_WIZFINISH after Next).
  void wizard(const std::function<void(HWND page)>& steps, int end) {
    automation::on_dialog([&](HWND sheet) {
      automation::click(GetDlgItem(sheet, ID_WIZNEXT));
      steps(PropSheet_GetCurrentPageHwnd(sheet));
      if (end == ID_WIZFINISH) automation::click(GetDlgItem(sheet, ID_WIZNEXT));
      automation::click(GetDlgItem(sheet, end));
    });
    library_->Open(0, 0, 0);
    EXPECT_EQ(automation::pending_scripts(), 0u);
  }
  std::string bin_;
  std::unique_ptr<cplhost::AppletLibrary> library_;

 private:
  std::vector<std::string> variables_;
};

// Create... with the name typed and the type chosen in Source Properties;
// `device` answers the dialog the source's kind opens, if any.
void create(HWND page, const std::string& name, const std::string& type,
            const automation::DialogScript& device = nullptr) {
  automation::on_dialog([name, type](HWND dialog) {
    automation::type(automation::find_control(dialog, kName), name);
    automation::select(automation::find_control(dialog, kType), type);
    automation::click(automation::find_control(dialog, IDOK));
  });
  if (device) automation::on_dialog(device);
  automation::click(automation::find_control(page, kCreate));
}

bool create_enabled(HWND page) { return automation::enabled(automation::find_control(page, kCreate)); }

std::vector<std::string> listed(HWND page) { return automation::items(automation::find_control(page, kSourceList)); }

void click_dialog(HWND dialog, int id) { automation::click(automation::find_control(dialog, id)); }

void pick(HWND page, int position) { automation::select_index(automation::find_control(page, kSourceList), position); }

void press(HWND page, int id) { automation::click(automation::find_control(page, id)); }

}  // namespace


// A disk source and a scanner source made through their dialogs: the first
// becomes the default, the type list keeps each engine's own index past the
// engine without a description, a disk source has no slave engine, make or
// model, a scanner source whose model has no scheduler settings gets both
// scheduler keys cleared, and a source whose dialog is cancelled goes again.
TEST_F(ZsmSources, BoardSourcesAreMadeThroughTheirDialogs) {
  load(main_ini(""));
  board(true);
  const std::string pictures = ztest::picture_dir();
  std::vector<std::string> types;
  wizard(
      [&](HWND page) {
        automation::on_dialog([&](HWND dialog) {
          types = automation::items(automation::find_control(dialog, kType));
          zwin::ui::save_window_png(dialog, pictures + "/zsm_source_properties.png");
          click_dialog(dialog, IDCANCEL);
        });
        press(page, kCreate);
        create(page, "Only", "Disk engine", [&](HWND d) {
          zwin::ui::save_window_png(d, pictures + "/zsm_select_engine.png");
          click_dialog(d, IDOK);
        });
        create(page, "Desk", "Scanner engine", [&](HWND d) {
          zwin::ui::save_window_png(d, pictures + "/zsm_select_scanner.png");
          click_dialog(d, IDOK);
        });
        create(page, "Dropped", "Disk engine", [](HWND d) { click_dialog(d, IDCANCEL); });
        EXPECT_EQ(listed(page), (std::vector<std::string>{"Only <default>", "Desk"}));
      },
      ID_WIZFINISH);
  EXPECT_EQ(types, (std::vector<std::string>{"Disk engine", "Scanner engine", "Software source", "Missing module"}));
  EXPECT_EQ(g_boxes.texts, std::vector<std::string>{});
  EXPECT_EQ(sources_section(), (std::vector<std::string>{"Only", "Desk", "default Only"}));
  EXPECT_EQ(profile("Sources32_200", "Only"), "DISK0|ENGINE1|||");
  EXPECT_EQ(profile("Sources32_200", "Desk"), "SCAN0|ENGINE1||Corvid|CV-20");
  EXPECT_NE(ztest::read_file("C:\\WINDOWS\\Zivra200.ini").find("[|SOURCE|Desk]\r\nSchedulerIni=\r\nSchedulerIniSection=\r\n"),
            std::string::npos);
}

// Without the board's configuration file the device dialog refuses with -61:
// the applet explains with its string 113, then the error box, and the new
// source goes again.
TEST_F(ZsmSources, WithoutTheBoardFileTheEngineConfigurationIsAskedFor) {
  load(main_ini(""));
  board(false);
  wizard([](HWND page) { create(page, "Only", "Disk engine"); }, IDCANCEL);
  ASSERT_EQ(g_boxes.texts.size(), 2u);
  EXPECT_NE(g_boxes.texts[0].find("|Engine Configuration file (ACB.CFG) not found... Please run the\nZivra "
                                  "Configuration Manager prior to creating a Zivra hardware source."),
            std::string::npos)
      << g_boxes.texts[0];
  EXPECT_EQ(g_boxes.texts[1].rfind("Error|Error [-61]: ", 0), 0u) << g_boxes.texts[1];
  EXPECT_EQ(sources_section(), (std::vector<std::string>{"default "}));
}

// Fifteen sources are the most: Create is disabled at fifteen and enabled
// again below. Cancel after creates and removes puts the sources of the load
// back in their order, with their default.
TEST_F(ZsmSources, FifteenSourcesAreTheMostAndCancelRestoresTheLoad) {
  load(main_ini(many_sources(14), "DefaultSource32=S3\r\n"));
  board(true);
  const std::vector<std::string> before = sources_section();
  std::vector<bool> enabled;
  wizard(
      [&](HWND page) {
        enabled.push_back(create_enabled(page));
        create(page, "Fifteenth", "Disk engine", [](HWND d) { click_dialog(d, IDOK); });
        enabled.push_back(create_enabled(page));
        EXPECT_EQ(listed(page).size(), 15u);
        pick(page, 0);
        press(page, kRemove);
        enabled.push_back(create_enabled(page));
      },
      IDCANCEL);
  EXPECT_EQ(enabled, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(before.back(), "default S3");
  EXPECT_EQ(sources_section(), before);
  EXPECT_EQ(profile("Sources32_200", "S1"), "DISK0|ENGINE1|||");
}

// Sources the snapshot at load could not take whole: more than a restore
// can re-create, or one that does not fit the field that holds it: a name of 80 characters or more (its reading fails at load
// and is reported). Cancel removes
// nothing then and says the operation is not complete.
TEST_F(ZsmSources, CancelWithoutACompleteSnapshotRemovesNothing) {
  struct Case {
    std::string sources;
    int removed;  // the position removed before Cancel
    std::vector<std::string> kept;
  };
  std::vector<std::string> sixteen;
  for (int i = 1; i <= 15; ++i) sixteen.push_back("S" + std::to_string(i));
  sixteen.push_back("default S1");
  const Case cases[] = {
      {many_sources(16), 15, sixteen},
      {"Disk=DISK0|ENGINE1\r\n" + std::string(85, 'L') + "=DISK0|ENGINE1\r\nTape=DISK0|ENGINE1\r\n", 0,
       {std::string(85, 'L'), "Tape", "default " + std::string(85, 'L')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kept.front());
    g_boxes = Boxes{};
    load(main_ini(c.sources));
    const size_t at_load = g_boxes.texts.size();
    wizard(
        [&](HWND page) {
          pick(page, c.removed);
          press(page, kRemove);
        },
        IDCANCEL);
    ASSERT_FALSE(g_boxes.texts.empty());
    EXPECT_EQ(g_boxes.texts.back(), "Error|Error [-155]: Operation not complete");
    EXPECT_EQ(at_load, c.kept.size() == 3 ? 1u : 0u) << (g_boxes.texts.empty() ? "" : g_boxes.texts.front());
    EXPECT_EQ(sources_section(), c.kept);
    unload();
  }
}

TEST_F(ZsmSources, WithoutEnginesCreateSaysSo) {
  load(main_ini("", "", "[Engines32_200]\r\n"));
  wizard([](HWND page) { press(page, kCreate); }, IDCANCEL);
  ASSERT_FALSE(g_boxes.texts.empty());
  EXPECT_EQ(g_boxes.texts.back(), "ZSM|Zivra200.ini\" does not contain valid engines.");
  EXPECT_EQ(automation::pending_scripts(), 0u);
}

// Properties of a process-module source: the scheduler file named for the
// source's module image (another without one), the module's configuration
// text (setting 23) handed in, its dialog asked for with uActiveDialog 0
// and the text read back into the source; a module whose creation answers
// -134 is no failure and shows nothing, nor does a cancelled dialog. The
// first failing status is the one reported: the procedure's own before the
// module destruction's.
TEST_F(ZsmSources, ModuleSourcesAreConfiguredThroughTheModule) {
  struct Case {
    const char* source;
    const char* create;   // the module's answer to its creation,
    const char* dialog;   // to its dialog
    const char* destroy;  // and to its destruction
    const char* scheduler;
    const char* actual;
    std::vector<std::string> trace;
    const char* stored;  // the source's line afterwards
    std::vector<std::string> boxes;
  };
  const std::vector<std::string> configured{"set config CFG1", "set active dialog 0", "dialog",
                                            "get config CFG1 edited"};
  const std::vector<std::string> cancelled{"set config CFG1", "set active dialog 0", "dialog"};
  const std::vector<std::string> refused{"Error|Error [-26]: Bad value parameter supplied",
                                         "ZSM|The selected source is invalid.\nWould you like to remove the source?"};
  const Case cases[] = {
      {"soft1", "0", "0", "0", "ZpmSwhelk.ini", "ZSMTESTX.ZPM", configured, "soft1|ZSMTEST.ZPM|CFG1 edited||", {}},
      {"soft2", "0", "0", "0", "ZpmWhelk.ini", "", configured, "soft2|ZSMTEST.ZPM|CFG1 edited||", {}},
      {"soft1", "-134", "0", "0", "ZpmSwhelk.ini", "ZSMTESTX.ZPM", {}, "soft1||CFG1||", {}},
      {"soft1", "0", "-52", "0", "ZpmSwhelk.ini", "ZSMTESTX.ZPM", cancelled, "soft1||CFG1||", {}},
      {"soft1", "0", "-52", "-26", "ZpmSwhelk.ini", "ZSMTESTX.ZPM", cancelled, "soft1||CFG1||", {}},
      {"soft1", "0", "0", "-26", "ZpmSwhelk.ini", "ZSMTESTX.ZPM", configured, "soft1|ZSMTEST.ZPM|CFG1 edited||",
       refused},
  };
  const std::string trace = ztest::native("C:\\TRACE.TXT");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " " + c.create + " " + c.dialog + " " + c.destroy);
    g_boxes = Boxes{};
    std::remove(trace.c_str());
    load(main_ini(std::string("Soft=") + c.source + "||CFG1||\r\n"));
    set("ZSMTEST_TRACE", trace);
    set("ZSMTEST_CREATE", c.create);
    set("ZSMTEST_DIALOG", c.dialog);
    set("ZSMTEST_DESTROY", c.destroy);
    wizard(
        [](HWND page) {
          pick(page, 0);
          press(page, kProperties);
        },
        ID_WIZFINISH);
    unload();
    EXPECT_EQ(g_boxes.texts, c.boxes);
    EXPECT_EQ(profile("Clearvane", "CVNSheduler"), c.scheduler);
    EXPECT_EQ(profile("Clearvane", "ActualSource"), c.actual);
    std::vector<std::string> seen;
    const std::string lines = ztest::read_file(trace);
    for (size_t at = 0, end; (end = lines.find('\n', at)) != std::string::npos; at = end + 1)
      seen.push_back(lines.substr(at, end - at));
    EXPECT_EQ(seen, c.trace);
    EXPECT_EQ(profile("Sources32_200", "Soft"), c.stored);
  }
}

// A source whose scanner the database does not know: Properties says so
// (string 115 for a model or make the database lacks, 114 for any other
// failure) and offers to remove it; Yes removes it.
TEST_F(ZsmSources, AnUnknownScannerIsOfferedForRemoval) {
  struct Case {
    const char* scanner;
    const char* error;
    const char* text;
  };
  const Case cases[] = {
      {"Corvid|XX-1", "Error|Error [-187]: Unknown Peripheral Model", "The selected source has an invalid scanner."},
      {"Nomake|NM-1", "Error|Error [-26]: Bad value parameter supplied", "The selected source is invalid."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scanner);
    g_boxes = Boxes{};
    g_boxes.answers = {IDOK, IDYES};
    load(main_ini(std::string("Broken=SCAN0|ENGINE1||") + c.scanner + "\r\nDesk=SCAN0|ENGINE1||Corvid|CV-20\r\n"));
    board(true);
    wizard(
        [](HWND page) {
          pick(page, 0);
          press(page, kProperties);
        },
        ID_WIZFINISH);
    unload();
    ASSERT_EQ(g_boxes.texts.size(), 2u);
    EXPECT_EQ(g_boxes.texts[0], c.error);
    EXPECT_EQ(g_boxes.texts[1], std::string("ZSM|") + c.text + "\nWould you like to remove the source?");
    EXPECT_EQ(sources_section(), (std::vector<std::string>{"Desk", "default Desk"}));
  }
}

// Remove takes the selected source away even while no default source can
// be read (a fax source first cannot be made the default).
TEST_F(ZsmSources, RemoveNeedsNoReadableDefault) {
  load(main_ini("Fax=FAX0|ENGINE1\r\nArchive=DISK0|ENGINE1\r\n", "DefaultSource32=Nobody\r\n",
                std::string(kEngines) + "[FAX0]\r\nType=Source-Fax\r\nImageSource=ACBSCAN\r\n"));
  wizard(
      [](HWND page) {
        pick(page, 1);
        press(page, kRemove);
      },
      ID_WIZFINISH);
  EXPECT_EQ(sources_section(), (std::vector<std::string>{"Fax", "default Nobody"}));
}

// Advanced... opens the source's advanced properties (dialog 38) for the
// selected source.
TEST_F(ZsmSources, AdvancedOpensTheSourceDialog) {
  load(main_ini("Desk=SCAN0|ENGINE1||Corvid|CV-20\r\n"));
  board(true);
  std::vector<std::string> shown;
  auto note = [&](HWND d) {
    char caption[128] = {};
    GetWindowTextA(d, caption, sizeof caption);
    shown.emplace_back(caption);
    // The board's reset dialog closes by itself.
    if (shown.back() != "Reset") click_dialog(d, IDCANCEL);
  };
  wizard(
      [&](HWND page) {
        automation::on_dialog(note);
        automation::on_dialog(note);
        press(page, kAdvanced);
        automation::clear_scripts();
      },
      ID_WIZFINISH);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), "Advanced Source Properties");
}

// A source made from a module engine takes the engine's type with its
// module bit, the engine's token and module, and the configuration its
// module's dialog gives; Cancel then puts back the sources of the load,
// module sources with their fields, and the one made goes again.
TEST_F(ZsmSources, AModuleEngineMakesAModuleSource) {
  load(main_ini("Soft=soft1||CFG1||\r\nArchive=DISK0|ENGINE1\r\n", "DefaultSource32=Archive\r\n"));
  const std::vector<std::string> before = sources_section();
  std::vector<std::string> after_create, shown;
  std::string made;
  wizard(
      [&](HWND page) {
        create(page, "Made", "Software source");
        after_create = sources_section();
        made = profile("Sources32_200", "Made");
        shown = listed(page);
        pick(page, 0);
        press(page, kRemove);
      },
      IDCANCEL);
  EXPECT_EQ(g_boxes.texts, std::vector<std::string>{});
  EXPECT_EQ(after_create, (std::vector<std::string>{"Soft", "Archive", "Made", "default Archive"}));
  EXPECT_EQ(shown, (std::vector<std::string>{"Soft", "Archive <default>", "Made"}));
  EXPECT_EQ(made, "soft1|ZSMTEST.ZPM| edited||");
  EXPECT_EQ(sources_section(), before);
  EXPECT_EQ(profile("Sources32_200", "Soft"), "soft1|ZSMTEST.ZPM|CFG1||");
  EXPECT_EQ(profile("Sources32_200", "Archive"), "DISK0|ENGINE1|||");
}

// The hidden button beside the list opens the scheduler's task list
// (dialog 29) on the session's board, opened for it and closed again: the
// boards of a scanner source, or the module of a module source. A source
// that names no scheduler module has no scheduler: the board open's failure
// is not looked at, and the dialog's own refusal is shown.
TEST_F(ZsmSources, TheHiddenButtonOpensTheSchedulerTaskList) {
  struct Case {
    const char* source;     // the default source
    const char* engine;     // its engine's section, where the keys go
    const char* scheduler;  // keys added to the engine's section
    std::vector<std::string> shown;
    std::vector<std::string> boxes;
  };
  constexpr char kDesk[] = "Desk=SCAN0|ENGINE1||Corvid|CV-20";
  constexpr char kSoft[] = "Desk=soft1||CFG1||";
  constexpr char kScheduler[] = "Scheduler=SCHEDMOD.ZPM\r\nSchedulerIni=sched.ini\r\n";
  const Case cases[] = {
      {kDesk, "[SCAN0]\r\n", kScheduler, {"ZPM Scheduler"}, {}},
      {kSoft, "[soft1]\r\n", kScheduler, {"ZPM Scheduler"}, {}},
      {kDesk, "[SCAN0]\r\n", "", {}, {"Error|Bad handle or unable to access data with handle"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " " + c.scheduler);
    g_boxes = Boxes{};
    std::string engines = kEngines;
    engines.insert(engines.find(c.engine) + std::strlen(c.engine), c.scheduler);
    load(main_ini(std::string(c.source) + "\r\n", "DefaultSource32=Desk\r\n", engines));
    board(true);
    ztest::write_file("C:\\ZIVRA\\ZPM\\SCHEDMOD.ZPM", ztest::read_file(bin_ + "/SCHEDMOD.ZPM"));
    std::vector<std::string> shown;
    wizard(
        [&](HWND page) {
          automation::on_dialog([&](HWND d) {
            char caption[128] = {};
            GetWindowTextA(d, caption, sizeof caption);
            shown.emplace_back(caption);
            zwin::ui::save_window_png(d, ztest::picture_dir() + "/zsm_scheduler.png");
            click_dialog(d, IDCANCEL);
          });
          // The button is never shown: its notice comes from a program.
          HWND button = GetDlgItem(page, 1020);
          SendMessageA(page, WM_COMMAND, MAKEWPARAM(1020, BN_CLICKED), static_cast<LPARAM>(button));
          automation::clear_scripts();
        },
        ID_WIZFINISH);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(g_boxes.texts, c.boxes);
    unload();
  }
}
