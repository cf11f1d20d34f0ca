// Every deliverable that registers anything, registered alone and all
// together: no class, interface, type library or ProgID is claimed by two
// of them, and removing one leaves the others' keys as they were. Then the
// enhancement plug-in programs as the hub meets them.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "elf_symbols.h"
#include "osprey/osprey.h"
#include "processes.h"
#include "registry_tree.h"
#include "resolve_types.h"
#include "tabdlg_types.h"
#include "test_files.h"
#include "viewer_types.h"
#include "win/codepage.h"
#include "win/com/typeinfo.h"
#include "windows.h"

namespace {

// One built file that can register itself, and the way to make it do so.
struct Deliverable {
  std::string file;
  bool program;  // a local server (-RegServer), else a library (regsvr32)

  std::string name() const { return std::filesystem::path(file).filename().string(); }
  // Returns the program and its arguments as separate items. A program is its own registrar and
  // takes a switch; a library has to be loaded by regsvr32, with /u to undo.
  std::vector<std::string> command(bool add) const {
    if (program) return {file, add ? "-RegServer" : "-UnregServer"};
    if (add) return {ZV_REGSVR32, file};
    return {ZV_REGSVR32, "/u", file};
  }
};

// Whether a program takes the routine that writes a class's registration.
bool writes_class_registration(const regtest::DynamicSymbols& symbols) {
  // Looks for a piece of a mangled C++ name, in which each identifier follows its length: com has
  // 3 letters, register_class 14. A substring is enough because the full symbol also carries the
  // parameter types.
  return std::any_of(symbols.imported.begin(), symbols.imported.end(),
                     [](const std::string& name) { return name.find("3com14register_class") != std::string::npos; });
}

// The deliverables of the build that register anything: libraries that
// export DllRegisterServer, programs that offer a class to other processes
// and write its registration themselves.
std::vector<Deliverable> registering_deliverables() {
  std::vector<Deliverable> found;
  std::ifstream list(ZV_DELIVERABLES);
  // The list holds pairs of kind and path separated by white space, so a path with a space in it
  // would be read as two entries.
  for (std::string kind, file; list >> kind >> file;) {
    const auto symbols = regtest::dynamic_symbols(file);
    // A file that cannot be read fails the test, but the loop goes on with the others.
    EXPECT_TRUE(symbols.has_value()) << file;
    if (!symbols) continue;
    const bool program = kind == "program";
    // A library has to define DllRegisterServer; importing it does not count. A program needs both
    // signs, since one that calls CoRegisterClassObject without writing the class's registration
    // has nothing to test here.
    if (program ? symbols->imported.count("CoRegisterClassObject") != 0 && writes_class_registration(*symbols)
                : symbols->defined.count("DllRegisterServer") != 0)
      found.push_back({file, program});
  }
  return found;
}

// A machine of its own: a fresh root that this process and the programs it
// starts use until the next one.
class Machines {
 public:
  // ZIVRA_ROOT must already be set, since a string cannot be made from the null pointer getenv
  // returns otherwise. Its value is kept as the parent of the machines made later and is restored
  // by the destructor.
  Machines() : home_(std::getenv("ZIVRA_ROOT")) {}
  ~Machines() { ::setenv("ZIVRA_ROOT", home_.c_str(), 1); }
  void next() {
    // The path is built from home_, not from the current root, so machines lie side by side:
    // machine1, machine2 and so on.
    const std::string root = home_ + "/machine" + std::to_string(++count_);
    // The folders are made before the variable changes, so a program started afterwards finds its
    // system folder in place.
    std::filesystem::create_directories(root + "/c/WINDOWS/SYSTEM32");
    ::setenv("ZIVRA_ROOT", root.c_str(), 1);
  }

 private:
  std::string home_;
  int count_ = 0;
};

// The command's output is shown only when its exit code is not 0. The check is an EXPECT, so one
// failing deliverable does not keep the others from being tried.
void change(const Deliverable& d, bool add) {
  std::string output;
  EXPECT_EQ(ztest::run_program(d.command(add), &output), 0) << d.name() << (add ? " registers" : " unregisters")
                                                            << ": " << output;
}

// "CLSID\{A}\ProgID" gives three parts. A path without a backslash gives one, and a trailing
// backslash adds an empty last part.
std::vector<std::string> split_path(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = path.find('\\', start)) != std::string::npos; start = at + 1)
    parts.push_back(path.substr(start, at - start));
  parts.push_back(path.substr(start));
  return parts;
}

// What a registration claims: "CLSID {..}", "Interface {..}", "TypeLib {..}"
// and "ProgID name" (a top-level key with a CLSID key under it).
std::set<std::string> claims(const regtest::Tree& tree) {
  std::set<std::string> out;
  for (const auto& [path, values] : tree) {
    const std::vector<std::string> parts = split_path(path);
    // A top-level key alone claims nothing; what lies under it decides.
    if (parts.size() < 2) continue;
    // The names are compared in capitals, so this relies on the tree giving its key paths in upper
    // case. "CLSID\{A}" and "CLSID\{A}\INPROCSERVER32" both yield "CLSID {A}", which the set keeps
    // once.
    if (parts[0] == "CLSID" || parts[0] == "INTERFACE" || parts[0] == "TYPELIB") {
      out.insert(parts[0] + " " + parts[1]);
    } else if (parts.size() == 2 && parts[1] == "CLSID") {
      // "FOO\CLSID" yields "ProgID FOO". The test for exactly two parts keeps deeper keys that end
      // in CLSID out.
      out.insert("ProgID " + parts[0]);
    }
  }
  return out;
}

// Finds the deliverables anew for each test and gives it a set of machines, whose destructor puts
// the original root back when the test ends.
class Registration : public testing::Test {
 protected:
  void SetUp() override {
    deliverables_ = registering_deliverables();
    // Guards against a test that passes because the search found too little: the loops over
    // deliverables_ would succeed on an empty list.
    std::set<std::string> names;
    for (const Deliverable& d : deliverables_) names.insert(d.name());
    // The list comes from the build: these must be among what it found.
    for (const char* expected : {"OspreyHub.dll", "OspreyTraps.dll", "OspreyViewer", "OspreyTabDlg", "Resolve",
                                 "Relay_Server", "twxcallbk.dll", "ZView.ocx", "ZViewLib.ocx", "ZTextNum.ocx"})
      EXPECT_EQ(names.count(expected), 1u) << expected;
  }

  // Each deliverable registered alone on a machine of its own.
  std::map<std::string, regtest::Tree> alone() {
    std::map<std::string, regtest::Tree> trees;
    for (const Deliverable& d : deliverables_) {
      machines_.next();
      change(d, true);
      // The tree has to be read before the next round, because next() switches this process to
      // another root as well. Trees are keyed by file name without the folder, so two deliverables
      // must not share one.
      trees[d.name()] = regtest::classes_root();
    }
    return trees;
  }

  std::vector<Deliverable> deliverables_;
  Machines machines_;
};

// Turns the map from deliverable to claims around into one from claim to writers. Two libraries
// that both write "CLSID {A}" give that claim two names, and the message lists both. Registering
// each one alone is what shows who wrote a key; on a shared machine the second writer would hide
// the first.
TEST_F(Registration, NoIdOrProgIdIsWrittenByTwoDeliverables) {
  std::map<std::string, std::vector<std::string>> writers;
  for (const auto& [name, tree] : alone()) {
    const std::set<std::string> mine = claims(tree);
    EXPECT_FALSE(mine.empty()) << name << " registers nothing";
    for (const std::string& claim : mine) writers[claim].push_back(name);
  }
  for (const auto& [claim, names] : writers) {
    std::string list;
    for (const std::string& n : names) list += " " + n;
    EXPECT_EQ(names.size(), 1u) << claim << " is written by" << list;
  }
}

TEST_F(Registration, EachUnregistrationLeavesTheOthersWhole) {
  // The separate trees tell which keys belong to whom. The values expected later come from all,
  // the state of the machine with everything registered, so what counts is whether the removal
  // changed a key there.
  const std::map<std::string, regtest::Tree> trees = alone();
  machines_.next();
  for (const Deliverable& d : deliverables_) change(d, true);
  const regtest::Tree all = regtest::classes_root();
  for (const Deliverable& d : deliverables_) {
    SCOPED_TRACE(d.name() + " unregistered");
    change(d, false);
    const regtest::Tree left = regtest::classes_root();
    for (const auto& [other, tree] : trees) {
      // The keys of the deliverable just removed are meant to go.
      if (other == d.name()) continue;
      for (const auto& [path, values] : tree) {
        const auto now = left.find(path);
        // This has to be an ASSERT, because the next line reads through now, which would be the
        // end iterator.
        ASSERT_NE(now, left.end()) << other << "'s key " << path << " is gone";
        EXPECT_EQ(now->second, all.at(path)) << other << "'s key " << path << " changed";
      }
    }
    // Registering it again makes the next round start from a full machine, so a loss is put down
    // to the right removal.
    change(d, true);
  }
}

// The server program a ProgID's class starts, as COM finds it.
std::string server_of(const char16_t* prog_id) {
  // Goes from ProgID to class id and from there to the default value of the class's LocalServer32
  // key. A ProgID or key that is missing gives an empty string, which no expected program name
  // equals.
  CLSID clsid{};
  if (FAILED(CLSIDFromProgID(prog_id, &clsid))) return {};
  const std::string key = "CLSID\\" + zwin::com::guid_text(clsid) + "\\LocalServer32";
  HKEY h = 0;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return {};
  char value[1024] = {};
  // One byte less than the zeroed buffer is offered, so the value ends in a zero even if it is
  // stored without one.
  DWORD size = sizeof value - 1;
  RegQueryValueExA(h, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(h);
  return std::filesystem::path(value).filename().string();
}

// First checks on paper which program each ProgID leads to, then starts the dialog through COM to
// see that the class answers as registered.
TEST(PluginRegistration, EachPluginProgIdStartsItsOwnProgram) {
  std::string output;
  ASSERT_EQ(ztest::run_program({ZV_REGSVR32, "/s", ztest::output_dir() + "/OspreyHub.dll"}, &output), 0) << output;
  for (const char* program : {"OspreyViewer", "OspreyTabDlg", "Resolve"})
    ASSERT_EQ(ztest::run_program({ztest::output_dir() + "/" + program, "-RegServer"}, &output), 0) << output;
  EXPECT_EQ(server_of(u"OspreyViewer.clsOspreyViewer"), "OspreyViewer");
  EXPECT_EQ(server_of(u"OspreyTabDlg.clsOspreyTabDlg"), "OspreyTabDlg") << "the hub's correction-dialog road";
  // This ProgID does not carry the program's name, so the lookup is what ties the two together.
  EXPECT_EQ(server_of(u"AutoResolveControl.AutoResolveClass"), "Resolve");
  // What the hub creates by that ProgID answers as the dialog.
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(u"OspreyTabDlg.clsOspreyTabDlg", &clsid), S_OK);
  IDispatch* dialog = nullptr;
  // CLSCTX_LOCAL_SERVER limits COM to the registered program, so an answer comes from a separate
  // process and shows that the LocalServer32 entry works.
  ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, reinterpret_cast<void**>(&dialog)),
            S_OK);
  LPOLESTR names[] = {const_cast<LPOLESTR>(u"ApplyDialogSetting")};
  DISPID id = 0;
  // A late-bound caller finds the method by name, so the name has to lead to the id the hub's
  // constant holds.
  EXPECT_EQ(dialog->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
  EXPECT_EQ(id, osprey::kDispApplyDialogSetting);
  // The interface has to be released while COM is still initialised.
  dialog->Release();
  CoUninitialize();
}

// A class's interfaces in the order its library lists them, by name.
std::vector<std::string> implemented(ITypeInfo* cls) {
  // An entry whose lookup fails at some step is left out, so the list comes back shorter and the
  // caller's comparison fails.
  std::vector<std::string> names;
  TYPEATTR* attr = nullptr;
  if (FAILED(cls->GetTypeAttr(&attr))) return names;
  for (UINT i = 0; i < attr->cImplTypes; ++i) {
    HREFTYPE ref = 0;
    ITypeInfo* info = nullptr;
    BSTR name = nullptr;
    // The calls build on each other, and && stops at the first failure. name and info start as
    // null in each round, so the cleanup below works whichever step failed: SysFreeString accepts
    // null and info is tested.
    if (SUCCEEDED(cls->GetRefTypeOfImplType(i, &ref)) && SUCCEEDED(cls->GetRefTypeInfo(ref, &info)) &&
        SUCCEEDED(info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr)))
      names.push_back(zwin::wide_to_ansi(name));
    SysFreeString(name);
    if (info != nullptr) info->Release();
  }
  cls->ReleaseTypeAttr(attr);
  return names;
}

// Returns the type library id that the registry names for an interface, or an empty string when
// the key is missing. Comparing it before and after a registration shows whether a program took
// the interface over.
std::string interface_library(REFIID iid) {
  const std::string key = "Interface\\" + zwin::com::guid_text(iid) + "\\TypeLib";
  HKEY h = 0;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return {};
  char value[128] = {};
  DWORD size = sizeof value - 1;
  RegQueryValueExA(h, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(h);
  return value;
}

// What one program's type library must say about itself. members lists the names and ids of the
// class's own default interface; an empty list means that interface has no functions.
struct PluginLibrary {
  const char* program;
  GUID library;
  const char* name;
  const char* help;
  CLSID clsid;
  const char* default_interface;
  std::vector<std::pair<const char*, DISPID>> members;
};

// Each program goes through a full round of registering, inspecting and unregistering before the
// next starts. The hub's claim on its interface is checked after both changes, since a plug-in's
// class also implements that interface.
TEST(PluginRegistration, EachProgramRegistersItsTypeLibraryAndLeavesTheHubsInterface) {
  using namespace osprey;
  const PluginLibrary rows[] = {
      {"OspreyViewer", LIBID_OspreyViewer, "OspreyViewer", "Osprey Viewer", CLSID_clsOspreyViewer, "_clsOspreyViewer",
       {}},
      {"OspreyTabDlg", LIBID_OspreyTabDlg, "OspreyTabDlg", "Osprey Settings Tab Dialog", CLSID_clsOspreyTabDlg,
       "_clsOspreyTabDlg",
       {{"g_hID", kDispHID},
        {"ForceFocus", kDispForceFocus},
        {"ApplyDialogSetting", kDispApplyDialogSetting},
        {"IsCropCapable", kDispIsCropCapable},
        {"IsAutoContrastCapable", kDispIsAutoContrastCapable},
        {"IsAutoDensityCapable", kDispIsAutoDensityCapable}}},
      {"Resolve", resolve::LIBID_AutoResolveControl, "AutoResolveControl", "",
       resolve::CLSID_AutoResolveClass, "_AutoResolveClass",
       {{"Callback", resolve::kDispCallback},
        {"ReturnCode", resolve::kDispReturnCode},
        {"ForceFocus", resolve::kDispForceFocus},
        {"Title", resolve::kDispTitle}}},
  };
  std::string output;
  ASSERT_EQ(ztest::run_program({ZV_REGSVR32, "/s", ztest::output_dir() + "/OspreyHub.dll"}, &output), 0) << output;
  const std::string hub_library = zwin::com::guid_text(LIBID_OSPREYCENTRALLib);
  // Fixes the starting point: the comparisons in the loop mean something only if the hub's library
  // is named here first.
  ASSERT_EQ(interface_library(IID_IOspreyAll), hub_library);
  for (const PluginLibrary& row : rows) {
    SCOPED_TRACE(row.program);
    const std::string program = ztest::output_dir() + "/" + row.program;
    ASSERT_EQ(ztest::run_program({program, "-RegServer"}, &output), 0) << output;
    EXPECT_EQ(interface_library(IID_IOspreyAll), hub_library) << "the hub's interface stays the hub's";
    // The library is loaded in a separate process, so this one has not loaded it when it checks
    // further down that the load fails.
    ztest::in_own_process([&] {  // a loaded library stays loaded
      ITypeLib* lib = nullptr;
      ASSERT_EQ(LoadRegTypeLib(row.library, 1, 0, 0, &lib), S_OK);
      BSTR name = nullptr, help = nullptr;
      ASSERT_EQ(lib->GetDocumentation(-1, &name, &help, nullptr, nullptr), S_OK);
      EXPECT_EQ(zwin::wide_to_ansi(name), row.name);
      // A missing help text comes back as a null BSTR and is taken as empty, which the
      // AutoResolveControl row expects.
      EXPECT_EQ(help != nullptr ? zwin::wide_to_ansi(help) : std::string(), row.help);
      SysFreeString(name);
      SysFreeString(help);
      ITypeInfo* cls = nullptr;
      ASSERT_EQ(lib->GetTypeInfoOfGuid(row.clsid, &cls), S_OK);
      // The order matters as well as the names: the class's own interface comes first, and index 0
      // is what the code below takes as that interface.
      EXPECT_EQ(implemented(cls), (std::vector<std::string>{row.default_interface, "ZvrOspreyAll"}));
      HREFTYPE ref = 0;
      ITypeInfo* own = nullptr;
      ASSERT_EQ(cls->GetRefTypeOfImplType(0, &ref), S_OK);
      ASSERT_EQ(cls->GetRefTypeInfo(ref, &own), S_OK);
      TYPEATTR* attr = nullptr;
      ASSERT_EQ(own->GetTypeAttr(&attr), S_OK);
      // A set, because the get and put functions of one property share an id: such a pair makes
      // cFuncs two but adds one id.
      std::set<DISPID> ids;
      for (UINT i = 0; i < attr->cFuncs; ++i) {
        FUNCDESC* f = nullptr;
        ASSERT_EQ(own->GetFuncDesc(i, &f), S_OK);
        ids.insert(f->memid);
        own->ReleaseFuncDesc(f);
      }
      own->ReleaseTypeAttr(attr);
      // Together with the lookups below this rules out extra members: the names must lead to the
      // listed ids, and the number of distinct ids must match.
      EXPECT_EQ(ids.size(), row.members.size());
      for (const auto& [member, id] : row.members) {
        const std::u16string wide = zwin::ansi_to_wide(member);
        LPOLESTR names[] = {const_cast<LPOLESTR>(wide.c_str())};
        MEMBERID found = 0;
        EXPECT_EQ(own->GetIDsOfNames(names, 1, &found), S_OK) << member;
        EXPECT_EQ(found, id) << member;
      }
      own->Release();
      cls->Release();
      lib->Release();
    });
    ASSERT_EQ(ztest::run_program({program, "-UnregServer"}, &output), 0) << output;
    ITypeLib* lib = nullptr;
    // With the registration gone the load has to fail with this code, which shows that the program
    // removed the library's entry and not just its class.
    EXPECT_EQ(LoadRegTypeLib(row.library, 1, 0, 0, &lib), TYPE_E_LIBNOTREGISTERED);
    EXPECT_EQ(interface_library(IID_IOspreyAll), hub_library) << "the removal leaves the hub's interface";
  }
}

}  // namespace
