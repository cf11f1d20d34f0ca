// The engine configuration applet through the Control Panel host: its
// entry, the board driver's service set-up against the service control
// manager, the engines read from the driver's strings, "acb.cfg", and the
// wizard driven as a person drives it.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "acbboard/board.h"
#include "cplhost.h"
#include "engine_record.h"
#include "pictures.h"
#include "test_files.h"
#include "win/kernel/host.h"
#include "win/kernel/testing.h"
#include "win/testing.h"
#include "win/ui/automation.h"
#include "win/ui/picture.h"
#include "windows.h"

namespace {

namespace automation = zwin::automation;

constexpr char kServiceKey[] = "System\\CurrentControlSet\\Services\\Acb";

// The message boxes shown, and the answers given (IDYES when none queued).
struct Boxes {
  std::vector<std::string> texts;
  std::vector<int> answers;
};
Boxes g_boxes;

int answer_box(const char* text, const char* caption, UINT, void*) {
  g_boxes.texts.push_back(std::string(caption != nullptr ? caption : "") + "|" + text);
  if (g_boxes.answers.empty()) return IDYES;
  int answer = g_boxes.answers.front();
  g_boxes.answers.erase(g_boxes.answers.begin());
  return answer;
}

using GetCfgString = DWORD(WINAPI*)(DWORD, LPSTR);
using PutCfgString = DWORD(WINAPI*)(DWORD, LPCSTR);
using EnginesGetCount = ZERR(WINAPI*)(DWORD*);
using EnginesGetConfig = ZERR(WINAPI*)(ZcmEngineRecord*, DWORD*);
using WriteConfiguration = ZERR(WINAPI*)(const ZcmEngineRecord*, DWORD);

std::string cfg_string(DWORD index) {
  HMODULE acb = GetModuleHandleA("AcbWin32.Dll");
  auto get = reinterpret_cast<GetCfgString>(reinterpret_cast<void*>(GetProcAddress(acb, "AcbGetCfgString")));
  char text[160] = {};
  get(index, text);
  return text;
}

void put_cfg_string(DWORD index, const char* text) {
  HMODULE acb = LoadLibraryA("AcbWin32.Dll");
  auto put = reinterpret_cast<PutCfgString>(reinterpret_cast<void*>(GetProcAddress(acb, "AcbPutCfgString")));
  ASSERT_EQ(put(index, text), 0u) << text;
  FreeLibrary(acb);
}

bool key_exists(const std::string& path) {
  HKEY key = 0;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

bool read_value(const std::string& path, const char* name, DWORD* type, std::string* data) {
  HKEY key = 0;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  char buffer[512] = {};
  DWORD size = sizeof buffer;
  LONG status = RegQueryValueExA(key, name, nullptr, type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return false;
  data->assign(buffer, size);
  return true;
}

DWORD dword_value(const std::string& path, const char* name) {
  DWORD type = 0;
  std::string data;
  if (!read_value(path, name, &type, &data) || type != REG_DWORD || data.size() != 4) return 0xDEADBEEF;
  DWORD value;
  std::memcpy(&value, data.data(), 4);
  return value;
}

DWORD service_state(DWORD* accepted = nullptr) {
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, GENERIC_READ);
  SC_HANDLE service = OpenServiceA(manager, "Acb", SERVICE_QUERY_STATUS);
  SERVICE_STATUS status{};
  bool ok = service != 0 && QueryServiceStatus(service, &status);
  if (service != 0) CloseServiceHandle(service);
  CloseServiceHandle(manager);
  if (accepted != nullptr) *accepted = status.dwControlsAccepted;
  return ok ? status.dwCurrentState : 0;
}

ZcmEngineRecord engine(const char* name, const char* model, DWORD io, LONG irq, WORD type, DWORD log) {
  ZcmEngineRecord r{};
  std::snprintf(r.name, sizeof r.name, "%s", name);
  std::snprintf(r.model, sizeof r.model, "%s", model);
  r.cfg.ioBase = io;
  r.cfg.irq = irq;
  r.cfg.boardType = type;
  r.log = log;
  return r;
}

class Zcm : public testing::Test {
 protected:
  void SetUp() override {
    acbboard::register_board_model();
    g_boxes = Boxes{};
    zwin_test_message_box_policy(answer_box, nullptr);
    automation::clear_scripts();
    zwin_test_shutdown_clear();
    cplhost::PrepareMachine();
    HKEY devices = 0;
    RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager\\DOS Devices", 0,
                  KEY_ALL_ACCESS, &devices);
    for (const char* name : {"ACB0", "ACB1", "COM1"})
      RegSetValueExA(devices, name, 0, REG_SZ, reinterpret_cast<const BYTE*>("\\Device\\X"), 10);
    RegCloseKey(devices);
  }
  void TearDown() override {
    automation::clear_scripts();
    if (library_ != nullptr) library_.reset();
    zwin_test_service_refuse_stop(nullptr, FALSE);
    zwin::kernel::unload_service("acb");
    zwin::kernel::testing::forget_bus_configuration();
    zwin_test_message_box_policy(nullptr, nullptr);
  }
  // `count` boards on the bus, each with its driver string.
  void boards(int count) {
    std::vector<zwin::kernel::pci::SlotConfig> slots(count);
    for (auto& slot : slots) {
      slot.vector = 59;
      slot.properties["PromKind"] = "0";
    }
    zwin::kernel::configure_bus(slots);
  }
  // Loads and initialises ZCM310.cpl as the Control Panel does.
  void load() {
    std::string error;
    library_ = cplhost::AppletLibrary::Load("ZCM310.cpl", &error);
    ASSERT_NE(library_, nullptr) << error;
    ASSERT_TRUE(library_->Init());
  }
  template <class T>
  T entry(const char* name) {
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ZCM310.cpl"), name)));
  }
  std::unique_ptr<cplhost::AppletLibrary> library_;
};

TEST_F(Zcm, CPlAppletAnswersEveryMessage) {
  load();
  struct Case {
    UINT message;
    LONG answer;
  };
  const Case cases[] = {{CPL_GETCOUNT, 1}, {CPL_INQUIRE, 0}, {CPL_SELECT, 1}, {CPL_STOP, 1}, {99, 1}, {0, 1}};
  for (const Case& c : cases) {
    CPLINFO untouched{7, 7, 7, 7};
    EXPECT_EQ(library_->Send(0, c.message, 0, reinterpret_cast<LPARAM>(&untouched)), c.answer) << c.message;
    EXPECT_EQ(untouched.idIcon, 7) << "nothing is filled for message " << c.message;
  }
  NEWCPLINFOA raw{};
  cplhost::AppletInfo info = library_->Inquire(0, &raw);
  EXPECT_EQ(raw.dwSize, 244u);
  EXPECT_EQ(raw.dwFlags, 0u);
  EXPECT_EQ(raw.dwHelpContext, 0u);
  EXPECT_EQ(raw.lData, 0);
  EXPECT_EQ(info.name, "ZCM (32-bit)");
  EXPECT_EQ(info.description, "Configures Zivra engines");
  EXPECT_EQ(info.icon_id, 605u);
  EXPECT_STREQ(raw.szHelpFile, "");
}

// Loading the applet with the driver not running installs the service
// without parameters and starts it, and the board device then opens.
TEST_F(Zcm, LoadingInstallsAndStartsTheDriverService) {
  boards(1);
  load();
  EXPECT_EQ(service_state(), DWORD(SERVICE_RUNNING));
  EXPECT_EQ(dword_value(kServiceKey, "Type"), DWORD(SERVICE_KERNEL_DRIVER));
  EXPECT_EQ(dword_value(kServiceKey, "Start"), DWORD(SERVICE_AUTO_START));
  EXPECT_EQ(dword_value(kServiceKey, "ErrorControl"), DWORD(SERVICE_ERROR_NORMAL));
  DWORD type = 0;
  std::string data;
  ASSERT_TRUE(read_value(kServiceKey, "ImagePath", &type, &data));
  EXPECT_EQ(type, DWORD(REG_EXPAND_SZ));
  EXPECT_EQ(data, std::string("%SystemRoot%\\system32\\drivers\\acb.sys", 38));
  ASSERT_TRUE(read_value(kServiceKey, "DisplayName", &type, &data));
  EXPECT_STREQ(data.c_str(), "ACB device driver");
  const std::string log = "System\\CurrentControlSet\\Services\\EventLog\\System\\Acb";
  ASSERT_TRUE(read_value(log, "EventMessageFile", &type, &data));
  EXPECT_EQ(type, DWORD(REG_EXPAND_SZ));
  const char expected[] = "%SystemRoot%\\System32\\IoLogMsg.dll;%SystemRoot%\\System32\\Drivers\\acb.sys";
  EXPECT_EQ(data, std::string(expected, sizeof expected));  // with its terminating zero
  EXPECT_EQ(dword_value(log, "TypesSupported"), 7u);
  const std::string devices = "System\\CurrentControlSet\\Control\\Session Manager\\DOS Devices";
  EXPECT_FALSE(read_value(devices, "ACB0", &type, &data));
  EXPECT_FALSE(read_value(devices, "ACB1", &type, &data));
  EXPECT_TRUE(read_value(devices, "COM1", &type, &data));
  HANDLE board = CreateFileA("\\\\.\\acb1", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, 0);
  EXPECT_NE(board, INVALID_HANDLE_VALUE);
  if (board != INVALID_HANDLE_VALUE) CloseHandle(board);
}

TEST_F(Zcm, ParametersPerEditableEngine) {
  boards(1);
  load();
  auto write = entry<WriteConfiguration>("ZcmWriteConfiguration");
  ASSERT_NE(write, nullptr);
  const ZcmEngineRecord records[] = {engine("Engine1", "TX3080", 0x2d0, 11, 6, 1),
                                     engine("Engine2", "TX3000", 0x280, -1, 1, 0),
                                     engine("Engine3", "TX5100", 0x300, 5, 11, 0),
                                     engine("Engine4", "TX5200", 0x340, 6, 12, 0)};
  EXPECT_EQ(write(records, 4), 0);
  const std::string parameters = std::string(kServiceKey) + "\\Parameters";
  EXPECT_EQ(dword_value(parameters + "\\Engine1", "PortAddress"), 0x2d0u);
  EXPECT_EQ(dword_value(parameters + "\\Engine1", "Interrupt"), 11u);
  EXPECT_EQ(dword_value(parameters + "\\Engine1", "BoardType"), 6u);
  EXPECT_EQ(dword_value(parameters + "\\Engine1", "LogEnable"), 1u);
  EXPECT_EQ(dword_value(parameters + "\\Engine2", "Interrupt"), 0xFFFFFFFFu);
  EXPECT_EQ(dword_value(parameters + "\\Engine2", "LogEnable"), 0u);
  EXPECT_FALSE(key_exists(parameters + "\\Engine3"));
  EXPECT_FALSE(key_exists(parameters + "\\Engine4"));
  EXPECT_EQ(service_state(), DWORD(SERVICE_RUNNING));
}

// A running driver that accepts a stop is stopped and deleted; while another
// handle keeps it, the new service cannot be made: the reboot flag is set and
// Finish asks to restart; Yes records the shutdown.
TEST_F(Zcm, AServiceMarkedForDeletionSetsTheRebootFlag) {
  boards(1);
  load();
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, GENERIC_READ);
  SC_HANDLE held = OpenServiceA(manager, "Acb", SERVICE_QUERY_STATUS);
  ASSERT_NE(held, 0u);
  auto write = entry<WriteConfiguration>("ZcmWriteConfiguration");
  EXPECT_EQ(write(nullptr, 0), 0);
  SERVICE_STATUS status{};
  ASSERT_TRUE(QueryServiceStatus(held, &status));
  EXPECT_EQ(status.dwCurrentState, DWORD(SERVICE_STOPPED));
  // Finish on the last page asks string 10; Yes asks for the restart.
  automation::on_dialog([](HWND sheet) {
    SendMessageA(sheet, PSM_SETCURSEL, 2, 0);
    automation::settle();
    automation::click(GetDlgItem(sheet, ID_WIZFINISH));
  });
  library_->Open(0, 0, 0);
  ASSERT_FALSE(g_boxes.texts.empty());
  EXPECT_EQ(g_boxes.texts.back(),
            "Zivra Configuration Manager|To finish installing your hardware, you must shutdown your computer.\n\n"
            "Do you want to shutdown your computer now?");
  ZwinShutdownRequest requests[2] = {};
  ASSERT_EQ(zwin_test_shutdown_requests(requests, 2), 1u);
  EXPECT_TRUE(requests[0].reboot);
  EXPECT_EQ(requests[0].timeout, 0u);
  EXPECT_FALSE(requests[0].force_apps_closed);
  CloseServiceHandle(held);
  CloseServiceHandle(manager);
  EXPECT_FALSE(key_exists(kServiceKey)) << "the marked service goes with the last handle";
}

// A running driver that does not accept a stop is left in place: the
// parameters go into its key beside those written before, and the create
// fails, which sets the reboot flag.
TEST_F(Zcm, ADriverThatRefusesTheStopIsNotDeleted) {
  boards(1);
  load();
  auto write = entry<WriteConfiguration>("ZcmWriteConfiguration");
  const ZcmEngineRecord first[] = {engine("Engine1", "TX3080", 0x2d0, 11, 6, 0)};
  ASSERT_EQ(write(first, 1), 0);
  zwin_test_service_refuse_stop("Acb", TRUE);
  EXPECT_EQ(write(nullptr, 0), 0);
  EXPECT_EQ(service_state(), DWORD(SERVICE_RUNNING));
  EXPECT_TRUE(key_exists(std::string(kServiceKey) + "\\Parameters\\Engine1"));
  g_boxes.answers = {IDNO};
  automation::on_dialog([](HWND sheet) {
    SendMessageA(sheet, PSM_SETCURSEL, 2, 0);
    automation::settle();
    automation::click(GetDlgItem(sheet, ID_WIZFINISH));
  });
  library_->Open(0, 0, 0);
  ASSERT_FALSE(g_boxes.texts.empty());
  EXPECT_NE(g_boxes.texts.back().find("shutdown your computer now?"), std::string::npos);
  EXPECT_EQ(zwin_test_shutdown_requests(nullptr, 0), 0u) << "No restarts nothing";
}

TEST_F(Zcm, EnginesComeFromTheDriversStrings) {
  boards(3);
  load();
  put_cfg_string(0, "engine1 TX3080 2d0 11");
  put_cfg_string(1, "engine2 TX3000 280 -1 l");
  put_cfg_string(2, "engine3 TX3090 300 5");
  DWORD count = 0;
  auto get_count = entry<EnginesGetCount>("ZcmEnginesGetCount");
  auto get_config = entry<EnginesGetConfig>("ZcmEnginesGetConfig");
  EXPECT_EQ(get_count(nullptr), -24);
  ASSERT_EQ(get_count(&count), 0);
  EXPECT_EQ(count, 3u);
  ZcmEngineRecord records[3] = {};
  count = 2;
  ASSERT_EQ(get_config(records, &count), 0);
  EXPECT_EQ(count, 2u);
  EXPECT_STREQ(records[0].name, "ENGINE1");  // as the board access library gives it
  EXPECT_EQ(records[0].cfg.ioBase, 0x2d0u);
  EXPECT_EQ(records[0].cfg.irq, 11);
  EXPECT_EQ(records[0].cfg.boardType, 6);
  EXPECT_EQ(records[0].log, 0u);
  EXPECT_EQ(records[1].cfg.irq, -1);
  EXPECT_EQ(records[1].log, 1u) << "a fifth token \"l\" is logging on";
  DWORD zero = 0;
  EXPECT_EQ(get_config(records, &zero), -24);
  EXPECT_EQ(get_config(nullptr, &count), -24);
  // A string the library cannot read as a record.
  put_cfg_string(2, "engine3 TX3090");
  count = 3;
  EXPECT_EQ(get_config(records, &count), -12);
  ASSERT_FALSE(g_boxes.texts.empty());
  EXPECT_EQ(g_boxes.texts.back(), "Error|Unable to read ACB configuration record.");
}

// The wizard as a person drives it: Next to the engine page, where the
// driver's engines are listed (fixed ones too), then Add, Properties and
// Remove, Next (the service and "acb.cfg"), and Finish (the log options).
TEST_F(Zcm, TheWizardConfiguresEnginesAsAPersonDoes) {
  boards(3);
  load();
  put_cfg_string(0, "engine1 TX3090 12D 59");  // a fixed engine (code 11) first in the driver's order
  put_cfg_string(1, "engine2 TX3080 2d0 11 x y");
  put_cfg_string(2, "engine3 TX3000 280 -1");
  // The driver keeps running (a reinstall would reload it, and its strings
  // would be the boards' again): the reboot question comes at Finish.
  zwin_test_service_refuse_stop("Acb", TRUE);
  g_boxes.answers = {IDOK, IDYES, IDNO};  // the duplicate, the removal, the restart
  ztest::write_file("C:\\WINDOWS\\Zivra200.ini", "[Defaults]\r\nDirectory=C:\\ZDIR\\\r\n");
  ztest::write_file("C:\\ZDIR\\bin\\keep.txt", "");
  const std::string pictures = ztest::picture_dir();
  struct Seen {
    std::vector<std::string> names, models;
    bool add_enabled_at_four = true, add_enabled_at_three = false;
    bool remove_enabled_on_fixed = true, remove_enabled_on_editable = false;
    bool accel_shown = false;
  } seen;
  auto names_of = [](HWND list, int column) {
    std::vector<std::string> out;
    for (int i = 0; i < ListView_GetItemCount(list); ++i) {
      char text[32] = {};
      LVITEMA item{};
      item.iSubItem = column;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      out.emplace_back(text);
    }
    return out;
  };
  auto click_item = [](HWND list, int item) {
    RECT row{};
    SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&row));
    automation::click_at(list, POINT{30, (row.top + row.bottom) / 2});
  };
  automation::on_dialog([&](HWND sheet) {
    zwin::ui::save_window_png(sheet, pictures + "/zcm_main.png");
    automation::click(GetDlgItem(sheet, ID_WIZNEXT));
    HWND page = PropSheet_GetCurrentPageHwnd(sheet);
    HWND list = automation::find_control(page, 1010);
    seen.names = names_of(list, 0);
    seen.models = names_of(list, 1);
    click_item(list, 2);  // the fixed engine, listed last
    seen.remove_enabled_on_fixed = automation::enabled(automation::find_control(page, 1007));
    click_item(list, 0);
    seen.remove_enabled_on_editable = automation::enabled(automation::find_control(page, 1007));
    seen.add_enabled_at_three = automation::enabled(automation::find_control(page, 1006));
    zwin::ui::save_window_png(sheet, pictures + "/zcm_engines.png");
    // Add: first the I/O address of Engine1 (refused), then a free one.
    automation::on_dialog([&](HWND accel) {
      seen.accel_shown = true;
      zwin::ui::save_window_png(accel, pictures + "/zcm_accelerator.png");
      automation::select(automation::find_control(accel, 1025), "2d0");
      automation::click(automation::find_control(accel, IDOK));  // duplicate: string 17, stays
      automation::select(automation::find_control(accel, 1025), "2c0");
      automation::select(automation::find_control(accel, 1026), "-1");
      automation::click(automation::find_control(accel, IDOK));
    });
    automation::click(automation::find_control(page, 1006));
    seen.add_enabled_at_four = automation::enabled(automation::find_control(page, 1006));
    // Properties of Engine1: logging on.
    click_item(list, 0);
    automation::on_dialog([&](HWND accel) {
      automation::click(automation::find_control(accel, 1035));
      automation::click(automation::find_control(accel, IDOK));
    });
    automation::click(automation::find_control(page, 1008));
    // Remove Engine2 (the one at 280): the others are renumbered.
    click_item(list, 1);
    automation::click(automation::find_control(page, 1007));
    seen.names = names_of(list, 0);
    seen.models = names_of(list, 1);
    automation::click(GetDlgItem(sheet, ID_WIZNEXT));
    zwin::ui::save_window_png(sheet, pictures + "/zcm_support.png");
    automation::click(GetDlgItem(sheet, ID_WIZFINISH));
  });
  library_->Open(0, 0, 0);
  EXPECT_TRUE(seen.accel_shown);
  EXPECT_FALSE(seen.remove_enabled_on_fixed);
  EXPECT_TRUE(seen.remove_enabled_on_editable);
  EXPECT_TRUE(seen.add_enabled_at_three);
  EXPECT_FALSE(seen.add_enabled_at_four);
  EXPECT_EQ(seen.names, (std::vector<std::string>{"Engine1", "Engine2", "Engine3"}));
  EXPECT_EQ(seen.models, (std::vector<std::string>{"TX3080", "TX3080", "TX5100"}));
  bool duplicate_refused = false;
  for (const std::string& text : g_boxes.texts)
    duplicate_refused |= text == "Error|Duplicate I/O port or IRQ is not allowed";
  EXPECT_TRUE(duplicate_refused);
  // "acb.cfg": editable engines in list order, the fixed one left out.
  EXPECT_EQ(ztest::read_file("C:\\ZDIR\\bin\\acb.cfg"),
            "Engine1 TX3080 2d0 11 L 0 0 1\r\nEngine2 TX3080 2c0 -1\r\n\r\n");
  const std::string parameters = std::string(kServiceKey) + "\\Parameters";
  EXPECT_EQ(dword_value(parameters + "\\Engine2", "PortAddress"), 0x2c0u);
  EXPECT_FALSE(key_exists(parameters + "\\Engine3"));
  // Finish: the log option goes to the string of the engine at 2d0 (index 1)
  // only, cut to its first four tokens.
  EXPECT_EQ(cfg_string(0), "engine1 TX3090 12D 59");
  EXPECT_EQ(cfg_string(1), "engine2 TX3080 2d0 11 L 0 0 1");
  EXPECT_EQ(cfg_string(2), "engine3 TX3000 280 -1");
}

// Next on the engine page writes "acb.cfg" where [Defaults] Directory says;
// with no engines it installs the service and leaves the file alone.
TEST_F(Zcm, AcbCfgGoesWhereTheDirectoryKeySays) {
  boards(1);
  load();
  put_cfg_string(0, "engine1 TX3080 2d0 11");
  zwin_test_service_refuse_stop("Acb", TRUE);  // the driver and its strings stay
  struct Case {
    const char* ini;
    const char* file;
  };
  const Case cases[] = {
      {"[Defaults]\r\nDirectory=C:\\ZDIR\\\r\n", "C:\\ZDIR\\bin\\acb.cfg"},
      {"[Defaults]\r\nDirectory=C:\\ZDIR\r\n", "C:\\bin\\acb.cfg"},
      {"[Defaults]\r\nDirectory=none\r\n", "C:\\WINDOWS\\acb.cfg"},
      {"[Defaults]\r\n", "C:\\WINDOWS\\acb.cfg"},
  };
  auto next_twice = [](HWND sheet) {
    automation::click(GetDlgItem(sheet, ID_WIZNEXT));
    automation::click(GetDlgItem(sheet, ID_WIZNEXT));
    automation::click(GetDlgItem(sheet, IDCANCEL));
  };
  for (const Case& c : cases) {
    ztest::write_file("C:\\WINDOWS\\Zivra200.ini", c.ini);
    ztest::write_file(c.file, "old");
    automation::on_dialog(next_twice);
    library_->Open(0, 0, 0);
    EXPECT_EQ(ztest::read_file(c.file), "Engine1 TX3080 2d0 11\r\n\r\n") << c.ini;
  }
}

TEST_F(Zcm, WithNoEnginesNextInstallsTheServiceAndLeavesTheFile) {
  load();  // no boards: the driver holds no strings
  ztest::write_file("C:\\WINDOWS\\acb.cfg", "kept");
  HKEY key = 0;
  RegCreateKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Services\\Acb\\Parameters\\Engine1", 0, nullptr,
                  0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  RegCloseKey(key);
  zwin_test_service_refuse_stop("Acb", TRUE);  // the key stays, with what was written before
  automation::on_dialog([](HWND sheet) {
    automation::click(GetDlgItem(sheet, ID_WIZNEXT));
    EXPECT_EQ(ListView_GetItemCount(automation::find_control(PropSheet_GetCurrentPageHwnd(sheet), 1010)), 0);
    automation::click(GetDlgItem(sheet, ID_WIZNEXT));
    automation::click(GetDlgItem(sheet, IDCANCEL));
  });
  library_->Open(0, 0, 0);
  EXPECT_EQ(ztest::read_file("C:\\WINDOWS\\acb.cfg"), "kept");
  EXPECT_TRUE(key_exists(std::string(kServiceKey) + "\\Parameters\\Engine1"));
  EXPECT_EQ(service_state(), DWORD(SERVICE_RUNNING));
  EXPECT_TRUE(g_boxes.texts.empty());
}

// An "acb.cfg" that cannot be written (its bin folder missing, a folder in
// its place): a box names the file and the reason, the wizard then goes on
// to the next page, and nothing is left at the file's name or beside it.
TEST_F(Zcm, AnAcbCfgThatCannotBeWrittenIsToldAndTheWizardGoesOn) {
  boards(1);
  load();
  put_cfg_string(0, "engine1 TX3080 2d0 11");
  zwin_test_service_refuse_stop("Acb", TRUE);  // the driver and its strings stay
  struct Case {
    const char* directory;   // [Defaults] Directory
    const char* folder;      // a folder made first, or null
    const char* file;        // where "acb.cfg" goes
    const char* reason;
  };
  const Case cases[] = {
      {"C:\\NOBIN\\", "C:\\NOBIN", "C:\\NOBIN\\bin\\acb.cfg", "no such folder"},
      {"C:\\TAKEN\\", "C:\\TAKEN\\bin\\acb.cfg", "C:\\TAKEN\\bin\\acb.cfg", "is a folder"},
  };
  for (const Case& c : cases) {
    g_boxes = Boxes{};
    ztest::write_file("C:\\WINDOWS\\Zivra200.ini", std::string("[Defaults]\r\nDirectory=") + c.directory + "\r\n");
    const std::string folder = ztest::native(c.folder);
    std::filesystem::create_directories(folder);
    bool support_shown = false;
    automation::on_dialog([&](HWND sheet) {
      automation::click(GetDlgItem(sheet, ID_WIZNEXT));
      automation::click(GetDlgItem(sheet, ID_WIZNEXT));
      support_shown = GetDlgItem(PropSheet_GetCurrentPageHwnd(sheet), 1029) != 0;
      automation::click(GetDlgItem(sheet, IDCANCEL));
    });
    library_->Open(0, 0, 0);
    EXPECT_TRUE(support_shown) << c.directory;
    ASSERT_EQ(g_boxes.texts.size(), 1u) << c.directory;
    EXPECT_EQ(g_boxes.texts[0], std::string("Error|The board configuration file ") + c.file +
                                    " cannot be written: " + c.reason + ".");
    EXPECT_EQ(ztest::read_file(c.file), "") << c.file;
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << folder << " holds a file";
  }
}

// Started in a process of its own whose module folder holds no board access
// library, or one of the wrong version.
int load_in_child(const char* module_folder, std::string* box) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return -1;
  std::string cpl = ztest::output_dir() + "/ZCM310.cpl";
  pid_t child = fork();
  if (child == 0) {
    close(pipe_fds[0]);
    setenv("ZIVRA_MODULE_PATH", module_folder, 1);
    static int fd = pipe_fds[1];
    zwin_test_message_box_policy(
        [](const char* text, const char*, UINT, void*) {
          (void)!write(fd, text, std::strlen(text));
          return IDOK;
        },
        nullptr);
    std::string error;
    auto library = cplhost::AppletLibrary::Load(cpl, &error);
    _exit(library == nullptr ? 3 : library->Init() ? 0 : 1);
  }
  close(pipe_fds[1]);
  char buffer[512];
  ssize_t n;
  while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0) box->append(buffer, static_cast<size_t>(n));
  close(pipe_fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ZcmBinding, AMissingOrWrongBoardLibraryRefusesTheApplet) {
  std::string empty = ztest::native("C:\\empty");
  ztest::write_file(empty + "/nothing.txt", "");
  std::string box;
  EXPECT_EQ(load_in_child(empty.c_str(), &box), 1);
  EXPECT_EQ(box, "A component of this application called ACBWIN32.DLL could not be loaded.  \nPlease ensure that "
                 "this file is installed before proceeding.");
  box.clear();
  EXPECT_EQ(load_in_child(ZV_CPL_MODULES, &box), 1);
  EXPECT_EQ(box, "Wrong version of ACBWIN32.DLL.  Unable to locate function _AcbPutCfgString@8");
}

}  // namespace

// An engine whose model the type list does not offer keeps it when its
// properties are edited: the model is added to the list for this engine,
// chosen, and still the engine's after OK.
TEST_F(Zcm, AModelNotOfferedIsKeptInEditMode) {
  boards(1);
  load();
  put_cfg_string(0, "engine1 TX6000 2d0 11");
  std::vector<std::string> types, models_after;
  std::string chosen;
  automation::on_dialog([&](HWND sheet) {
    automation::click(GetDlgItem(sheet, ID_WIZNEXT));
    HWND page = PropSheet_GetCurrentPageHwnd(sheet);
    HWND list = automation::find_control(page, 1010);
    RECT row{};
    SendMessageA(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    automation::click_at(list, POINT{30, (row.top + row.bottom) / 2});
    automation::on_dialog([&](HWND accel) {
      HWND type = automation::find_control(accel, 1023);
      types = automation::items(type);
      int at = automation::selection(type);
      chosen = at < 0 ? "" : types[static_cast<size_t>(at)];
      automation::click(automation::find_control(accel, IDOK));
    });
    automation::click(automation::find_control(page, 1008));
    char model[32] = {};
    LVITEMA item{};
    item.iSubItem = 1;
    item.pszText = model;
    item.cchTextMax = sizeof model;
    SendMessageA(list, LVM_GETITEMTEXTA, 0, reinterpret_cast<LPARAM>(&item));
    models_after.emplace_back(model);
    automation::click(GetDlgItem(sheet, IDCANCEL));
  });
  library_->Open(0, 0, 0);
  EXPECT_EQ(types, (std::vector<std::string>{"TX1200", "TX1600", "TX2000", "TX2050", "TX3000", "TX3010", "TX3060",
                                             "TX3080", "TX6000"}));
  EXPECT_EQ(chosen, "TX6000");
  EXPECT_EQ(models_after, std::vector<std::string>{"TX6000"});
}
