/*
 * Builds a fresh environment for a test and takes it down again: COM, the module state, the
 * recorded message boxes, the hook that answers modal dialogs and the files in the test's root.
 * SetUp fills prepare_ with the values the hosted controls start with, and NewSlot gives the
 * window slot a factory that passes them to a new host. That host stays listed in hosts_ until it
 * is destroyed, and control() searches this list. server() makes its object on first use, so a
 * test can rewrite the INI file before that.
 */
#include "relay_fixture.h"

namespace relaytest {

namespace {

int record_box(const char* text, const char* caption, UINT type, void* context) {
  auto* test = static_cast<std::pair<std::vector<Box>*, int*>*>(context);
  test->first->push_back(Box{text != nullptr ? text : "", caption != nullptr ? caption : "", type});
  // The answer is read through the pointer when the box appears, so a test may change box_answer_
  // between two boxes.
  return *test->second;
}

std::pair<std::vector<Box>*, int*> g_box_context;

}  // namespace

void RelayTest::SetUp() {
  // S_FALSE, which means COM was already initialised on this thread, fails here too.
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  relay::Module() = relay::ModuleState{};
  g_box_context = {&boxes_, &box_answer_};
  zwin_test_message_box_policy(&record_box, &g_box_context);
  relay::SetModalHook([this](zwin::forms::Form& form) {
    modal_captions_.push_back(form.Caption());
    if (on_modal_) {
      on_modal_(form);
    } else {
      form.Hide();
    }
  });
  ztest::write_file("C:\\ZIVRA\\Bin\\keep", "");
  WriteRelayIni();
  prepare_["ZScan1"] = [](RecordingControl& c) {
    c.SetString(relay::ids::zscan::ScanMake, "Corvid");
    c.SetString(relay::ids::zscan::ScanModel, "CV-20");
    c.SetString(relay::ids::zscan::ProductVersion, "3.10.07");
    c.SetLong(relay::ids::zscan::ActiveDevice, 0);
    c.SetLong(relay::ids::zscan::ScanColorMode, 1);
    c.ini_file_id = relay::ids::zscan::IniFileName;
    c.ini_section_id = relay::ids::zscan::IniSectionName;
    c.action_id = relay::ids::zscan::Action;
    c.write_action = relay::ids::zscan::kWriteIni;
    c.ini_keys = {{"ScanDpi", "8"}};
  };
  prepare_["ZImgp1"] = [](RecordingControl& c) {
    c.SetString(relay::ids::zimgp::ProductVersion, "2.04.01");
    c.ini_file_id = relay::ids::zimgp::IniFileName;
    c.ini_section_id = relay::ids::zimgp::IniSectionName;
    c.action_id = relay::ids::zimgp::Action;
    c.write_action = relay::ids::zimgp::kWriteIni;
    c.ini_keys = {{"Deskew", "0"}};
  };
  prepare_["ZDualDisplay1"] = [](RecordingControl& c) {
    c.SetString(relay::ids::zdualdisplay::ZViewVersion, "4.00.12");
  };
  NewSlot();
}

void RelayTest::NewSlot(std::function<void(RecordingControl&)> extra) {
  // The server object was built on the old slot, so it goes before that slot is replaced.
  server_.reset();
  slot_ = std::make_unique<relay::WindowSlot>([this, extra] {
    auto host = std::make_unique<RecordingHost>(log_);
    host->prepare = prepare_;
    if (extra) {
      // extra runs after the usual set-up, so a value it sets wins.
      host->prepare["ZScan1"] = [plain = prepare_["ZScan1"], extra](RecordingControl& c) {
        plain(c);
        extra(c);
      };
    }
    // hosts_ owns nothing; a host left in it after its destruction would give control() a dangling
    // pointer.
    host->on_destroy = [this](RecordingHost* gone) { std::erase(hosts_, gone); };
    hosts_.push_back(host.get());
    return host;
  });
}

void RelayTest::TearDown() {
  // The hook and the box policy point into this fixture and are removed after the window, so a box
  // or dialog shown while it closes is still caught.
  server_.reset();
  slot_.reset();
  relay::SetModalHook(nullptr);
  zwin_test_message_box_policy(nullptr, nullptr);
  CoUninitialize();
}

void RelayTest::WriteRelayIni(const std::string& more, const std::string& sections) {
  ztest::write_file("C:\\WINDOWS\\Relay.INI", "[General]\r\nInstallDir=C:\\ZIVRA\r\n" + more + sections);
}

std::string RelayTest::Ini(const std::string& key, const std::string& section, const std::string& file) {
  char text[512] = "";
  // The default text tells a missing key from one with an empty value.
  GetPrivateProfileStringA(section.c_str(), key.c_str(), "<missing>", text, sizeof text, file.c_str());
  return text;
}

relay::RelayServer& RelayTest::server() {
  if (server_ == nullptr) server_ = std::make_unique<relay::RelayServer>(*slot_);
  return *server_;
}

RecordingControl& RelayTest::control(const std::string& name) {
  window();
  // The newest host that has it: the window's, or an open dialog's.
  for (auto it = hosts_.rbegin(); it != hosts_.rend(); ++it) {
    if (RecordingControl* c = (*it)->Find(name)) return *c;
  }
  throw std::runtime_error("no control " + name);
}

void RelayTest::Initialize() { ASSERT_TRUE(server().InitializeForm()); }

bool RelayTest::Reserve() {
  Initialize();
  return server().ReserveTheScanner();
}

std::vector<std::string> RelayTest::Scans() const {
  std::vector<std::string> scans;
  // The last character decides: an entry ending in 1 is a batch, another value a single scan.
  for (const std::string& e : log_.starting("ZScan1.put C=")) scans.push_back(e.back() == '1' ? "ScanBatch" : "ScanSingle");
  return scans;
}

void RelayTest::RunPendingStart() {
  MSG msg;
  // The start is posted: each look finds it or a message before it.
  while (slot_->Current() != nullptr && slot_->Current()->ScanStartPending() && PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace relaytest
