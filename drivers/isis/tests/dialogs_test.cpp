// The driver's dialogs driven as a person drives them, through the entry:
// the source selection (SCAN_DRV_CONFIGURE and a first SCAN_DRV_INITIALIZE),
// the scanner settings (SCAN_DRV_SET_DIALOG) over the scripted module, the
// notice for a pending status, and the module's own dialogs.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "entry_fixture.h"
#include "pictures.h"
#include "processes.h"
#include "win/ui/automation.h"
#include "win/ui/picture.h"

namespace {

namespace a = zwin::automation;
using isistest::EntryTest;

constexpr LONG kNotReady = static_cast<LONG>(0xEED00000u);   // -4400 << 16
constexpr LONG kCancelled = static_cast<LONG>(0xEE520000u);  // -4526 << 16
LONG encoded(SHORT code) { return static_cast<LONG>(static_cast<DWORD>(static_cast<WORD>(code)) << 16); }

// Sources of every kind: two with a process module (one with "Type" in
// lower case and a module file in capitals; the module bound is the entry's
// own), one of disk, one whose image source is no module.
const char kSources[] =
    "Scripted=board1|scriptbrd.zpm|engine1;Corvid;CV-20;|Corvid|CV-20\r\n"
    "Alpha=disk1|scriptbrd.zpm|engine1;Corvid;CV-20;|Corvid|CV-20\r\n"
    "Beta=board2|scriptbrd.zpm|engine1;Corvid;CV-20;|Corvid|CV-20\r\n"
    "Desk=scan1|engine1||Corvid|CV-20\r\n";
const char kSections[] =
    "[board1]\r\nType=source-scan\r\nImageSource=TRN31032.ZPM\r\n"
    "[board2]\r\nType=Source-Scan\r\nImageSource=scriptbrd.zpm\r\n"
    "[disk1]\r\nType=Source-Disk\r\nImageSource=scriptbrd.zpm\r\n"
    "[scan1]\r\nType=Source-Scan\r\nImageSource=ACBSCAN\r\n";

// What the source selection showed.
struct Shown {
  std::vector<std::string> items;
  std::string selected;
  bool propertiesEnabled = true;
  bool advancedEnabled = true;
};

class DialogTest : public EntryTest {
 protected:
  // Without the trap settings server the notice says which status it is.
  static void no_trap_server() {
    std::string output;
    ASSERT_EQ(ztest::run_program({ZV_REGSVR32, "/s", "/u", ztest::output_dir() + "/OspreyTraps.dll"}, &output), 0)
        << output;
  }
  void SetUp() override {
    EntryTest::SetUp();
    sources(kSources, "");
    no_defaults();
  }
  // No "ZvrParams.ini": the table holds what the module holds (closing a
  // module writes the file).
  static void no_defaults() { ztest::write_file(isistest::windows_file("ZvrParams.ini"), ""); }
  void TearDown() override {
    a::clear_scripts();
    EntryTest::TearDown();
  }
  // "Zivra200.ini" with these sources, their sections and DefaultSource32.
  static void sources(const std::string& entries, const std::string& fallback) {
    main_ini(entries + kSections + "[Defaults]\r\nDefaultSource32=" + fallback + "\r\n");
  }
  // Queues a script that reads the source selection into `shown`, then
  // chooses `choose` (when not empty) and presses `button`.
  static void source_dialog(Shown* shown, const std::string& choose, int button, const char* picture = nullptr) {
    a::on_dialog([=](HWND dialog) {
      const HWND list = a::find_control(dialog, 4402);
      shown->items = a::items(list);
      shown->selected = a::text(list);
      shown->propertiesEnabled = a::enabled(a::find_control(dialog, 4403));
      shown->advancedEnabled = a::enabled(a::find_control(dialog, 4404));
      if (picture != nullptr) zwin::ui::save_window_png(dialog, ztest::picture_dir() + "/" + picture);
      if (!choose.empty()) {
        EXPECT_TRUE(a::select(list, choose)) << choose;
      }
      a::click(a::find_control(dialog, button));
    });
  }
};

TEST_F(DialogTest, SourceSelectionListsModuleSourcesAndSelectsByPrefix) {
  struct Case {
    const char* registry;  // "Default Source" ("" none)
    const char* fallback;  // [Defaults] DefaultSource32
    const char* selected;
  } cases[] = {
      {"Scripted", "", "Scripted"},
      {"scr", "Beta", "Scripted"},    // the beginning of a name, any case
      {"", "Beta", "Beta"},           // none in the registry: the machine's default
      {"Nowhere", "beta", "Beta"},    // a name nothing begins with: likewise
      {"", "", "Beta"},               // neither: the first in the sorted list
      {"Alpha", "Nowhere", "Beta"},   // a disk source is not there to select
  };
  isishost::DriverInstance& d = driver(false);
  for (const Case& c : cases) {
    default_source(c.registry);
    sources(kSources, c.fallback);
    Shown shown;
    source_dialog(&shown, "", IDCANCEL, c.registry == std::string("Scripted") ? "select_source.png" : nullptr);
    EXPECT_EQ(d.send(SCAN_DRV_CONFIGURE), kCancelled) << c.registry;
    EXPECT_EQ(a::pending_scripts(), 0u);
    EXPECT_EQ(shown.items, (std::vector<std::string>{"Beta", "Scripted"})) << c.registry;
    EXPECT_EQ(shown.selected, c.selected) << c.registry << " / " << c.fallback;
    EXPECT_FALSE(shown.propertiesEnabled);
    EXPECT_FALSE(shown.advancedEnabled);
    // Cancel writes nothing.
    EXPECT_EQ(registry_text("Default Source"), c.registry);
  }
}

TEST_F(DialogTest, OkBindsTheChosenSourceCancelKeepsTheBoundOne) {
  isishost::DriverInstance& d = opened(false);
  // Cancel after choosing another: the registry and the bound module stay.
  Shown shown;
  source_dialog(&shown, "Beta", IDCANCEL);
  EXPECT_EQ(d.send(SCAN_DRV_CONFIGURE), kCancelled);
  EXPECT_EQ(registry_text("Default Source"), "Scripted");
  EXPECT_TRUE(log_of("destroy").empty());
  EXPECT_TRUE(log_of("create").empty());
  LONG count = 0;
  EXPECT_EQ(d.send(SCAN_PARM_GET_LENGTH, 0, &count), 0);
  // OK: "Default Source" names it, the old module goes, the new one opens.
  source_dialog(&shown, "Beta", IDOK);
  EXPECT_EQ(d.send(SCAN_DRV_CONFIGURE), 0);
  EXPECT_EQ(registry_text("Default Source"), "Beta");
  EXPECT_EQ(log_of("destroy").size(), 1u);
  EXPECT_EQ(log_of("create").size(), 1u);
  EXPECT_EQ(log_of("command 56").size(), 1u);
  count = 0;
  EXPECT_EQ(d.send(SCAN_PARM_GET_LENGTH, 0, &count), 0);
  EXPECT_EQ(count, 26);
}

TEST_F(DialogTest, AnEmptySourceListWritesNothing) {
  sources("Alpha=disk1|scriptbrd.zpm|engine1;Corvid;CV-20;\r\n", "Alpha");
  default_source("Scripted");
  isishost::DriverInstance& d = driver(false);
  Shown shown;
  source_dialog(&shown, "", IDOK);
  EXPECT_EQ(d.send(SCAN_DRV_CONFIGURE), 0);
  EXPECT_TRUE(shown.items.empty());
  EXPECT_EQ(shown.selected, "");
  EXPECT_EQ(registry_text("Default Source"), "Scripted");
  // Nor without any [Sources32_200] at all.
  main_ini("");
  source_dialog(&shown, "", IDCANCEL);
  EXPECT_EQ(d.send(SCAN_DRV_CONFIGURE), kCancelled);
  EXPECT_TRUE(shown.items.empty());
}

// A first SCAN_DRV_INITIALIZE without a chosen source asks for one.
TEST_F(DialogTest, InitializeWithoutASourceAsksForOne) {
  // A module bound and closed again leaves no source chosen.
  opened(false);
  driver_.reset();
  default_source("");
  sources(kSources, "");
  isishost::DriverInstance& d = *(driver_ = std::make_unique<isishost::DriverInstance>(library_->entry()));
  Shown shown;
  source_dialog(&shown, "", IDCANCEL);
  EXPECT_EQ(d.send(SCAN_DRV_INITIALIZE), kCancelled);
  EXPECT_EQ(a::pending_scripts(), 0u);
  LONG count = 0;
  EXPECT_EQ(d.send(SCAN_PARM_GET_LENGTH, 0, &count), kNotReady);
  source_dialog(&shown, "Scripted", IDOK);
  EXPECT_EQ(d.send(SCAN_DRV_INITIALIZE), 0);
  EXPECT_EQ(registry_text("Default Source"), "Scripted");
  EXPECT_EQ(d.send(SCAN_PARM_GET_LENGTH, 0, &count), 0);
  EXPECT_EQ(count, 26);
}

// ---- The scanner settings ---------------------------------------------------

// The board script with some of its lines changed and the given [Dialogs]
// lines; by default the module refuses to show a settings dialog of its
// own (uActiveDialog 1).
std::string board(const std::vector<std::pair<std::string, std::string>>& edits = {},
                  const std::string& dialogs = "Refuse=1\r\n") {
  std::string text = isistest::kBoardScript;
  for (const auto& [from, to] : edits) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  return text + "[Dialogs]\r\n" + dialogs;
}
const std::string kOwnSettings = board();
// One sample of the bits the capability `bits` offers (code 2 is 4 bits,
// 4 8 bits), the module holding 8.
std::vector<std::pair<std::string, std::string>> one_sample(const char* bits) {
  return {{"dwScanBitsPerSamp=5", std::string("dwScanBitsPerSamp=") + bits},
          {"dwScanSampPerPixel=3", "dwScanSampPerPixel=1"},
          {"dwScanBitsPerSamp=1\r\n", "dwScanBitsPerSamp=4\r\n"}};
}

struct Settings {
  std::vector<std::string> modes, resolutions, sizes, orientations;
  std::string mode, resolution, size, orientation, version;
  bool more = false;
};

Settings read_settings(HWND dialog) {
  Settings s;
  const auto list = [dialog](int id) { return a::find_control(dialog, id); };
  s.modes = a::items(list(101));
  s.resolutions = a::items(list(103));
  s.sizes = a::items(list(107));
  s.orientations = a::items(list(108));
  s.mode = a::text(list(101));
  s.resolution = a::text(list(103));
  s.size = a::text(list(107));
  s.orientation = a::text(list(108));
  s.version = a::text(list(402));
  s.more = a::enabled(list(401));
  return s;
}

class SettingsTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    script(kOwnSettings);
  }
  // Every parameter as the driver keeps it, written out as its defaults file does.
  std::string all_parameters(isishost::DriverInstance& d) {
    const std::string file = isistest::windows_file("snapshot.ini");
    ztest::write_file(file, "");
    EXPECT_EQ(d.send(SCAN_PARM_SAVE_FILE, reinterpret_cast<DWORD_PTR>("snapshot"), "snapshot.ini"), 0);
    return ztest::read_file(file);
  }
  LONG tag(isishost::DriverInstance& d, WORD t) {
    LONG v = 0;
    EXPECT_EQ(d.send(SCAN_PARM_GET_LONG, pix_value(t), &v), 0) << t;
    return v;
  }
  std::vector<LONG> rational(isishost::DriverInstance& d, WORD t) {
    LONG w[2] = {0, 0};
    EXPECT_EQ(d.send(SCAN_PARM_GET_RATIONAL, pix_value(t), w), 0) << t;
    return {w[0], w[1]};
  }
};

TEST_F(SettingsTest, TheListsShowWhatTheDriverOffers) {
  struct Case {
    const char* name;
    std::string script;
    DWORD flags;
    std::vector<std::string> modes;
    const char* mode;
  } cases[] = {
      {"everything", kOwnSettings, 0, {"Black/White", "Grayscale", "24 bit color"}, "Black/White"},
      {"black and white only", kOwnSettings, 1, {"Black/White"}, "Black/White"},
      // 4 and 8 bits of one sample: the gray text twice (the text takes 16 and 256).
      {"two grays", board(one_sample("6")), 0, {"Grayscale", "Grayscale"}, "Grayscale"},
      {"two grays, black and white only", board(one_sample("6")), 1, {}, ""},
  };
  for (const Case& c : cases) {
    script(c.script);
    no_defaults();
    isishost::DriverInstance& d = opened(false);
    Settings s;
    a::on_dialog([&](HWND dialog) {
      s = read_settings(dialog);
      if (c.flags == 0 && c.script == kOwnSettings) {
        zwin::ui::save_window_png(dialog, ztest::picture_dir() + "/scanner_settings.png");
      }
      a::click(a::find_control(dialog, IDCANCEL));
    });
    EXPECT_EQ(d.send(SCAN_DRV_SET_DIALOG, 0, static_cast<DWORD_PTR>(c.flags)), 0) << c.name;
    EXPECT_EQ(a::pending_scripts(), 0u) << c.name;
    EXPECT_EQ(s.modes, c.modes) << c.name;
    EXPECT_EQ(s.mode, c.mode) << c.name;
    EXPECT_EQ(s.resolutions, (std::vector<std::string>{"100", "200", "300"})) << c.name;
    EXPECT_EQ(s.resolution, "300") << c.name;
    EXPECT_EQ(s.sizes, (std::vector<std::string>{"Letter Size", "Legal Size"})) << c.name;
    EXPECT_EQ(s.size, "Letter Size") << c.name;
    EXPECT_EQ(s.orientations, (std::vector<std::string>{"Portrait", "Landscape"})) << c.name;
    EXPECT_EQ(s.orientation, "Portrait") << c.name;
    EXPECT_EQ(s.version, "Clearvane Scanner driver version 1.0");
    EXPECT_TRUE(s.more) << c.name;
    driver_.reset();
  }
}

TEST_F(SettingsTest, EachListSetsItsParameters) {
  isishost::DriverInstance& d = opened();
  struct Case {
    int list;
    const char* choice;
  } choices[] = {{101, "24 bit color"}, {103, "100"}, {107, "Legal Size"}, {108, "Landscape"}};
  Settings after;
  a::on_dialog([&](HWND dialog) {
    for (const Case& c : choices) EXPECT_TRUE(a::select(a::find_control(dialog, c.list), c.choice)) << c.choice;
    after = read_settings(dialog);
    a::click(a::find_control(dialog, IDOK));
  });
  EXPECT_EQ(d.send(SCAN_DRV_SET_DIALOG, 0, static_cast<DWORD_PTR>(4)), 0);
  EXPECT_EQ(after.mode, "24 bit color");
  EXPECT_EQ(after.resolution, "100");
  EXPECT_EQ(after.orientation, "Landscape");
  EXPECT_EQ(tag(d, PARM_SAMPLESPERPIXEL), 3);
  EXPECT_EQ(tag(d, PARM_BITSPERSAMPLE), 8);
  EXPECT_EQ(rational(d, PARM_XRESOLUTION), (std::vector<LONG>{100, 1}));
  EXPECT_EQ(rational(d, PARM_YRESOLUTION), (std::vector<LONG>{100, 1}));
  EXPECT_EQ(tag(d, PARM_ORIENTATION), 2);
  char size[64] = "";
  EXPECT_EQ(d.send(SCAN_PARM_GET_STRING, pix_value(PARM_PAGESIZE), size), 0);
  EXPECT_EQ(std::string(size), "Legal Size");
  // Every change took the driver's own road: down the chain and, for the
  // resolution and the page size, to the module at once (100 dpi is code 2,
  // legal code 0x8000).
  const std::vector<DWORD> codes = next_.codes();
  EXPECT_EQ(std::count(codes.begin(), codes.end(), DWORD{SCAN_PARM_SET_LONG}), 3);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), DWORD{SCAN_PARM_SET_RATIONAL}), 2);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), DWORD{SCAN_PARM_SET_STRING}), 1);
  EXPECT_FALSE(log_of("set 0002 0 2 ").empty());
  EXPECT_FALSE(log_of("set 0003 0 32768 ").empty());

  // "300" sets both resolutions to 300/1 and the platen to 14 inches of it;
  // any other mode than black and white or colour is 8 bits of one sample.
  a::on_dialog([&](HWND dialog) {
    EXPECT_TRUE(a::select(a::find_control(dialog, 103), "300"));
    EXPECT_TRUE(a::select(a::find_control(dialog, 101), "Grayscale"));
    a::click(a::find_control(dialog, IDOK));
  });
  EXPECT_EQ(d.send(SCAN_DRV_SET_DIALOG, 0, static_cast<DWORD_PTR>(4)), 0);
  EXPECT_EQ(rational(d, PARM_XRESOLUTION), (std::vector<LONG>{300, 1}));
  EXPECT_EQ(rational(d, PARM_YRESOLUTION), (std::vector<LONG>{300, 1}));
  EXPECT_EQ(tag(d, PARM_PLATENLENGTH), 4200);
  EXPECT_EQ(tag(d, PARM_SAMPLESPERPIXEL), 1);
  EXPECT_EQ(tag(d, PARM_BITSPERSAMPLE), 8);
}

// 1, 4 and 8 bits of one sample: black and white, then the gray text
// twice; from black and white either gray sets 8 bits.
TEST_F(SettingsTest, EitherGrayMeansEightBits) {
  script(board(one_sample("7")));
  isishost::DriverInstance& d = opened(false);
  for (int item : {1, 2}) {
    ASSERT_EQ(d.send(SCAN_PARM_SET_LONG, pix_value(PARM_BITSPERSAMPLE), 1), 0);
    std::vector<std::string> modes;
    a::on_dialog([&](HWND dialog) {
      modes = a::items(a::find_control(dialog, 101));
      EXPECT_EQ(a::text(a::find_control(dialog, 101)), "Black/White");
      EXPECT_TRUE(a::select_index(a::find_control(dialog, 101), item));
      a::click(a::find_control(dialog, IDOK));
    });
    EXPECT_EQ(d.send(SCAN_DRV_SET_DIALOG), 0);
    EXPECT_EQ(modes, (std::vector<std::string>{"Black/White", "Grayscale", "Grayscale"}));
    EXPECT_EQ(tag(d, PARM_BITSPERSAMPLE), 8) << item;
    EXPECT_EQ(tag(d, PARM_SAMPLESPERPIXEL), 1) << item;
  }
}

TEST_F(SettingsTest, CancelRestoresEveryParameter) {
  isishost::DriverInstance& d = opened();
  const std::string before = all_parameters(d);
  for (DWORD flags : {DWORD{4}, DWORD{0}}) {
    a::on_dialog([&](HWND dialog) {
      EXPECT_TRUE(a::select(a::find_control(dialog, 101), "24 bit color"));
      EXPECT_TRUE(a::select(a::find_control(dialog, 103), "200"));
      EXPECT_TRUE(a::select(a::find_control(dialog, 107), "Legal Size"));
      EXPECT_TRUE(a::select(a::find_control(dialog, 108), "Landscape"));
      a::click(a::find_control(dialog, IDCANCEL));
    });
    // The result only when the host asks for it.
    EXPECT_EQ(d.send(SCAN_DRV_SET_DIALOG, 0, static_cast<DWORD_PTR>(flags)), flags == 4 ? kCancelled : 0);
    EXPECT_EQ(all_parameters(d), before) << flags;
  }
  // Nothing stays saved: a later restore keeps what is current.
  LONG dpi[2] = {200, 1};
  ASSERT_EQ(d.send(SCAN_PARM_SET_RATIONAL, pix_value(PARM_XRESOLUTION), dpi), 0);
  d.send(SCAN_PARM_RESTORE_VALUE, 0);
  EXPECT_EQ(rational(d, PARM_XRESOLUTION), (std::vector<LONG>{200, 1}));
}

TEST_F(SettingsTest, MoreIsTheModulesFurtherSettings) {
  // A module without further settings (it refuses 2): the button is disabled.
  script(board({}, "Refuse=1,2\r\n"));
  isishost::DriverInstance& d = opened(false);
  EXPECT_EQ(tag(d, PARM_MORE_SETTINGS), 0);
  bool more = true;
  a::on_dialog([&](HWND dialog) {
    more = a::enabled(a::find_control(dialog, 401));
    a::click(a::find_control(dialog, IDOK));
  });
  EXPECT_EQ(d.send(SCAN_DRV_SET_DIALOG), 0);
  EXPECT_FALSE(more);
  driver_.reset();
  // With them: "Mo&re..." has the module show dialog 2.
  script(kOwnSettings);
  isishost::DriverInstance& e = opened(false);
  a::on_dialog([&](HWND dialog) {
    clear_log();
    a::click(a::find_control(dialog, 401));
    EXPECT_EQ(log_of("set 800a 0 2 ").size(), 1u);
    EXPECT_EQ(log_of("dialog").size(), 1u);
    a::click(a::find_control(dialog, IDOK));
  });
  EXPECT_EQ(e.send(SCAN_DRV_SET_DIALOG), 0);
  EXPECT_EQ(a::pending_scripts(), 0u);
}

// What SCAN_DRV_SET_DIALOG shows: the notice for a pending status or a
// session that did not open, else the module's settings when it has them,
// else the driver's own.
TEST_F(SettingsTest, APendingStatusShowsTheNotice) {
  struct Case {
    const char* name;
    std::string script;
    bool initialized;     // the session opened
    const char* notice;   // the notice's text ("" none)
    LONG result;
  } cases[] = {
      {"paper jam", board({{"[Values]\r\n", "[Values]\r\nnScannerStatus=-38\r\n"}}), true,
       "Unable to retrieve message for error -38", kNotReady},
      {"no paper", board({{"[Values]\r\n", "[Values]\r\nnScannerStatus=-37\r\n"}}), true, "", 0},
      {"session refused", "[Commands]\r\n56=-41\r\n" + kOwnSettings, false,
       "Unable to retrieve message for error -41", kNotReady},
  };
  no_trap_server();
  for (const Case& c : cases) {
    script(c.script);
    isishost::DriverInstance& d = driver(false);
    ASSERT_EQ(d.send(SCAN_DRV_INITIALIZE), 0);
    std::string caption, text;
    a::on_dialog([&](HWND dialog) {
      caption = a::text(dialog);
      text = a::text(a::find_control(dialog, 150));
      a::click(a::find_control(dialog, IDOK));
    });
    EXPECT_EQ(d.send(SCAN_DRV_SET_DIALOG, 0, static_cast<DWORD_PTR>(4)), c.result) << c.name;
    EXPECT_EQ(a::pending_scripts(), 0u) << c.name;
    if (c.notice[0] != '\0') {
      EXPECT_EQ(caption.rfind("Clearvane Scanner", 0), 0u) << c.name;
      EXPECT_EQ(text, c.notice) << c.name;
    } else {
      EXPECT_EQ(caption, "Scanner Settings") << c.name;
    }
    driver_.reset();
  }
}

TEST_F(SettingsTest, TheModulesOwnDialogsAndTheirFailures) {
  struct Case {
    const char* name;
    DWORD message;
    const char* dialogs;  // the script's [Dialogs] lines
    LONG result;
    bool notice;
  } cases[] = {
      {"module settings", SCAN_DRV_SET_DIALOG, "", 0, false},
      {"module settings fail", SCAN_DRV_SET_DIALOG, "Answer=-24\r\n", encoded(-1024), false},
      {"more fails", SCAN_DRV_SET_MORE, "Answer=-38\r\n", encoded(-1038), true},
      {"more cancelled", SCAN_DRV_SET_MORE, "Answer=-52\r\n", kCancelled, false},
      {"more refused", SCAN_DRV_SET_MORE, "Refuse=2\r\n", encoded(-1033), true},
      {"about refused", SCAN_DRV_ABOUT, "Refuse=4\r\n", encoded(-1033), false},
      {"about fails", SCAN_DRV_ABOUT, "Answer=-38\r\n", encoded(-1038), false},
  };
  no_trap_server();
  for (const Case& c : cases) {
    script(board({}, c.dialogs));
    isishost::DriverInstance& d = opened(false);
    std::string text;
    a::on_dialog([&](HWND dialog) {
      text = a::text(a::find_control(dialog, 150));
      a::click(a::find_control(dialog, IDOK));
    });
    EXPECT_EQ(d.send(c.message), c.result) << c.name;
    EXPECT_EQ(a::pending_scripts(), c.notice ? 0u : 1u) << c.name;
    if (c.notice) {
      EXPECT_EQ(text.rfind("Unable to retrieve message for error -3", 0), 0u) << c.name << ": " << text;
    }
    a::clear_scripts();
    driver_.reset();
  }
}

}  // namespace
