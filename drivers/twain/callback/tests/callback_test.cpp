// twxcallbk as the data source's process meets it: registered with the
// registration tool, created by its ProgID, handing each call to the
// DSM_Msg of the zivra.ds already loaded, and unloadable once its objects
// are gone.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "process/test_hooks.h"
#include "processes.h"
#include "test_files.h"
#include "relay/callback.h"
#include "windows.h"

namespace {

// The value of a key of HKEY_CLASSES_ROOT (its default value when `name` is
// null); "<none>" when the key or value is missing.
std::string class_value(const std::string& key, const char* name = nullptr) {
  HKEY k = 0;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return "<none>";
  char data[512] = {};
  DWORD size = sizeof data - 1;
  const LONG rc = RegQueryValueExA(k, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(data), &size);
  RegCloseKey(k);
  return rc == ERROR_SUCCESS ? std::string(data) : "<none>";
}

bool key_exists(const std::string& key) {
  HKEY k = 0;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  RegCloseKey(k);
  return true;
}

int regsvr32(bool unregister) {
  std::vector<std::string> argv{ZV_REGSVR32, "/s"};
  if (unregister) argv.push_back("/u");
  argv.push_back(ZV_TWXCALLBK);
  return ztest::run_program(argv);
}

TEST(CallBackLibrary, RegistersItsClassAndTypeLibrary) {
  ASSERT_EQ(regsvr32(false), 0);
  const std::string clsid = zwin::com::guid_text(CLSID_RelayCallBk);
  const std::pair<std::string, std::string> keys[] = {
      {"RelayCallBk.RelayCallBk.1", "RelayCallBk Class"},
      {"RelayCallBk.RelayCallBk.1\\CLSID", clsid},
      {"RelayCallBk.RelayCallBk", "RelayCallBk Class"},
      {"RelayCallBk.RelayCallBk\\CurVer", "RelayCallBk.RelayCallBk.1"},
      {"CLSID\\" + clsid, "RelayCallBk Class"},
      {"CLSID\\" + clsid + "\\ProgID", "RelayCallBk.RelayCallBk.1"},
      {"CLSID\\" + clsid + "\\VersionIndependentProgID", "RelayCallBk.RelayCallBk"},
      {"TypeLib\\" + zwin::com::guid_text(LIBID_TWXCALLBKLib) + "\\1.0", "twxcallbk 1.0 Type Library"},
  };
  for (const auto& [key, value] : keys) EXPECT_EQ(class_value(key), value) << key;
  EXPECT_TRUE(key_exists("CLSID\\" + clsid + "\\Programmable"));
  EXPECT_EQ(class_value("CLSID\\" + clsid + "\\InprocServer32", "ThreadingModel"), "Apartment");
  EXPECT_NE(class_value("CLSID\\" + clsid + "\\InprocServer32").find("twxcallbk.dll"), std::string::npos);

  ASSERT_EQ(regsvr32(true), 0);
  for (const auto& [key, value] : keys) EXPECT_FALSE(key_exists(key)) << key;
  EXPECT_FALSE(key_exists("CLSID\\" + clsid));
}

class CallBackObject : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(regsvr32(false), 0);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    source_ = LoadLibraryA("zivra.ds");
    ASSERT_NE(source_, 0u);
    auto hooks = reinterpret_cast<ZivraDsTestHooksProc>(
        reinterpret_cast<void*>(GetProcAddress(source_, "ZivraDsTestHooks")));
    ASSERT_NE(hooks, nullptr);
    hooks_ = hooks();
    hooks_->Reset();
  }
  void TearDown() override {
    CoFreeUnusedLibraries();
    CoUninitialize();
    if (source_ != 0) FreeLibrary(source_);
  }
  IRelayCallBk* create() {
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(u"RelayCallBk.RelayCallBk.1", &clsid), S_OK);
    IRelayCallBk* object = nullptr;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IRelayCallBk,
                               reinterpret_cast<void**>(&object)),
              S_OK);
    return object;
  }

  HMODULE source_ = 0;
  zivrads::TestHooks* hooks_ = nullptr;
};

TEST_F(CallBackObject, PassesEachCallToTheLoadedSource) {
  IRelayCallBk* object = create();
  ASSERT_NE(object, nullptr);
  const long before = hooks_->DsmMsgCalls();
  LONG answer = -5;
  BSTR text = zwin::com::bstr_from_ansi("Non-UI Error");
  EXPECT_EQ(object->ScanCompleted(&answer, text), S_OK);
  SysFreeString(text);
  EXPECT_EQ(answer, 0) << "ignored in state 3";
  EXPECT_EQ(object->ScanCancelled(), S_OK);
  EXPECT_EQ(hooks_->DsmMsgCalls(), before + 2) << "the DSM_Msg reached is the loaded copy's";
  EXPECT_EQ(object->Ping(), S_OK);
  EXPECT_EQ(hooks_->DsmMsgCalls(), before + 2) << "Ping reaches nothing";

  // By dispatch id too, with the answer coming back by reference.
  VARIANT args[2];
  args[1].vt = VT_I4 | VT_BYREF;
  answer = -5;
  args[1].plVal = &answer;
  args[0].vt = VT_BSTR;
  args[0].bstrVal = zwin::com::bstr_from_ansi("ZIVRAXXX");
  DISPPARAMS params{args, nullptr, 2, 0};
  EXPECT_EQ(object->Invoke(kRelayCallBkScanCompleted, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr,
                           nullptr),
            S_OK);
  SysFreeString(args[0].bstrVal);
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(hooks_->DsmMsgCalls(), before + 3);
  object->Release();
}

// The application's source manager closes the source (its library goes)
// and opens it again while a callback object lives: a notification that
// comes in between finds no source and must not call into the unloaded
// copy, and the copy loaded again is the one reached afterwards.
TEST_F(CallBackObject, ASourceClosedAndOpenedAgainIsTheOneReached) {
  IRelayCallBk* object = create();
  ASSERT_NE(object, nullptr);
  const long first = hooks_->DsmMsgCalls();
  EXPECT_EQ(object->ScanCancelled(), S_OK);
  EXPECT_EQ(hooks_->DsmMsgCalls(), first + 1);
  FreeLibrary(source_);
  source_ = 0;
  ASSERT_EQ(GetModuleHandleA("zivra.ds"), 0u) << "the callback library holds no reference on the source";

  EXPECT_EQ(object->ScanCancelled(), S_OK);

  source_ = LoadLibraryA("zivra.ds");
  ASSERT_NE(source_, 0u);
  auto hooks = reinterpret_cast<ZivraDsTestHooksProc>(
      reinterpret_cast<void*>(GetProcAddress(source_, "ZivraDsTestHooks")));
  ASSERT_NE(hooks, nullptr);
  hooks_ = hooks();
  const long before = hooks_->DsmMsgCalls();
  EXPECT_EQ(object->ScanCancelled(), S_OK);
  EXPECT_EQ(hooks_->DsmMsgCalls(), before + 1);
  object->Release();
}

// An application may reach the source through a file of another name (a
// copy or a link "other.ds"): the copy it opened is the one reached, and no
// second copy is loaded by name to take its pages.
TEST_F(CallBackObject, ASourceLoadedUnderAnotherNameIsTheOneReached) {
  FreeLibrary(source_);
  source_ = 0;
  ASSERT_EQ(GetModuleHandleA("zivra.ds"), 0u);
  const std::filesystem::path other = std::filesystem::path(ztest::output_dir()) /
                                      ("other-" + std::to_string(GetCurrentProcessId()) + ".ds");
  std::filesystem::copy_file(std::filesystem::path(ZV_TWXCALLBK).parent_path() / "zivra.ds", other,
                             std::filesystem::copy_options::overwrite_existing);
  source_ = LoadLibraryA(other.c_str());
  ASSERT_NE(source_, 0u) << GetLastError();
  auto hooks = reinterpret_cast<ZivraDsTestHooksProc>(
      reinterpret_cast<void*>(GetProcAddress(source_, "ZivraDsTestHooks")));
  ASSERT_NE(hooks, nullptr);
  hooks_ = hooks();
  hooks_->Reset();

  IRelayCallBk* object = create();
  ASSERT_NE(object, nullptr);
  const long before = hooks_->DsmMsgCalls();
  EXPECT_EQ(object->ScanCancelled(), S_OK);
  EXPECT_EQ(hooks_->DsmMsgCalls(), before + 1) << "the DSM_Msg reached is that of the source loaded as other.ds";
  EXPECT_EQ(GetModuleHandleA("zivra.ds"), 0u) << "no second copy was loaded by name";
  object->Release();
  CoFreeUnusedLibraries();
  FreeLibrary(source_);
  source_ = 0;
  std::filesystem::remove(other);
}

TEST_F(CallBackObject, UnloadsOnlyWhenNoObjectLives) {
  IRelayCallBk* object = create();
  ASSERT_NE(object, nullptr);
  HMODULE library = GetModuleHandleA("twxcallbk.dll");
  ASSERT_NE(library, 0u);
  auto can_unload = reinterpret_cast<LPFNCANUNLOADNOW>(
      reinterpret_cast<void*>(GetProcAddress(library, "DllCanUnloadNow")));
  ASSERT_NE(can_unload, nullptr);
  EXPECT_EQ(can_unload(), S_FALSE);
  object->Release();
  EXPECT_EQ(can_unload(), S_OK);
  CoFreeUnusedLibraries();
  EXPECT_EQ(GetModuleHandleA("twxcallbk.dll"), 0u);
}

}  // namespace
