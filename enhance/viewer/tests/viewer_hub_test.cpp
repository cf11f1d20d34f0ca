// The viewer plug-in created and driven by the real hub: OspreyHub.dll over
// WHELK100 and the scripted board, the other plug-ins the test program's,
// and the viewer class served from this process so that its window can be
// looked at. Also the program's registration and its type library, and the
// program's end when its client's process is killed.

#include <dirent.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "hub_fixture.h"
#include "published_page.h"
#include "viewer_plugin.h"
#include "win/codepage.h"
#include "win/testing.h"

using osprey::ClsOspreyViewer;
using osprey::ViewerWindow;

using ospreytest::publish_page;

namespace {

constexpr const char* kInstructions =
    "Left mouse button: Click and drag to zoom, double-click to fit window.  Right button: click and drag to pan.";
constexpr LONG kNotDetected = -297;  // its trap's action is Intervention

// Makes the viewers the hub asks for here, and keeps the last one.
class InProcessFactory final : public IClassFactory {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IClassFactory ? this : nullptr;
    return *out != nullptr ? S_OK : E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP CreateInstance(IUnknown*, REFIID iid, void** out) override {
    last = new ClsOspreyViewer();
    const HRESULT hr = last->QueryInterface(iid, out);
    last->Release();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }
  ClsOspreyViewer* last = nullptr;
};

// The real hub with one fault the hub itself cannot give: its rescan scale
// factor cannot be read.
class ScaleReadFails final : public IOspreyAll {
 public:
  explicit ScaleReadFails(IOspreyAll* hub) : hub_(hub) {}
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IOspreyAll ? this : nullptr;
    if (*out == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override { return --refs; }
  STDMETHODIMP GetTypeInfoCount(UINT* c) override { return hub_->GetTypeInfoCount(c); }
  STDMETHODIMP GetTypeInfo(UINT i, LCID l, ITypeInfo** t) override { return hub_->GetTypeInfo(i, l, t); }
  STDMETHODIMP GetIDsOfNames(REFIID r, LPOLESTR* n, UINT c, LCID l, DISPID* d) override {
    return hub_->GetIDsOfNames(r, n, c, l, d);
  }
  STDMETHODIMP Invoke(DISPID d, REFIID r, LCID l, WORD f, DISPPARAMS* p, VARIANT* v, EXCEPINFO* e, UINT* a) override {
    return hub_->Invoke(d, r, l, f, p, v, e, a);
  }
  STDMETHODIMP OnUpdate(LONG h) override { return hub_->OnUpdate(h); }
  STDMETHODIMP UpdateAll() override { return hub_->UpdateAll(); }
  STDMETHODIMP Attach(IDispatch* d) override { return hub_->Attach(d); }
  STDMETHODIMP Detach(IDispatch* d) override { return hub_->Detach(d); }
  STDMETHODIMP GetSetting(eOsprey_SettingID id, LONG i, LONG f, VARIANT* v) override {
    if (id == Osprey_SettingID_RescanScaleFactor) return static_cast<HRESULT>(0x80010108);  // the peer went away
    return hub_->GetSetting(id, i, f, v);
  }
  STDMETHODIMP SetSetting(eOsprey_SettingID id, VARIANT* v, LONG i, LONG f) override {
    return hub_->SetSetting(id, v, i, f);
  }
  STDMETHODIMP Apply() override { return hub_->Apply(); }
  STDMETHODIMP Serialize(SHORT r) override { return hub_->Serialize(r); }
  STDMETHODIMP Initialize(IDispatch* g) override { return hub_->Initialize(g); }
  STDMETHODIMP Show(eOsprey_ShowMode m, LONG w, VARIANT h) override { return hub_->Show(m, w, h); }
  STDMETHODIMP Terminate() override { return hub_->Terminate(); }
  ULONG refs = 1;

 private:
  IOspreyAll* hub_;
};

class HubViewer : public ospreytest::HubTest {
 protected:
  void SetUp() override {
    HubTest::SetUp();
    std::string output;
    ASSERT_EQ(ztest::run_program({ZV_OSPREYVIEWER, "-RegServer"}, &output), 0) << output;
    ASSERT_EQ(ztest::run_program({ZV_REGSVR32, "/s", ZV_ZVIEWLIB}, &output), 0) << output;
    ASSERT_EQ(CoRegisterClassObject(osprey::CLSID_clsOspreyViewer, &factory_, CLSCTX_INPROC_SERVER,
                                    REGCLS_MULTIPLEUSE, &cookie_),
              S_OK);
    zwin_test_message_box_policy(
        [](const char* text, const char* caption, UINT, void* boxes) {
          static_cast<std::vector<std::string>*>(boxes)->push_back(std::string(caption) + ": " + text);
          return IDOK;
        },
        &boxes_);
    // The resolver ignores the error: the hub rescans nothing more.
    plugins("[autoresolve]\r\nReturnCode=1\r\n");
  }
  void TearDown() override {
    zwin_test_message_box_policy(nullptr, nullptr);
    if (mapping_ != 0) CloseHandle(mapping_);
    HubTest::TearDown();
    CoRevokeClassObject(cookie_);
  }
  ViewerWindow& window() { return *viewer_->window(); }
  // The hub over a board that answers its command 1 (the hub's rescans)
  // so, with a 640 x 480 page; the hub makes the viewer here.
  void start(const std::string& answers) {
    script("[Commands]\r\n1=" + answers + "\r\n[Page]\r\nWidth=640\r\nHeight=480\r\nDpi=100\r\n");
    ASSERT_NE(hub(), nullptr);
    viewer_ = factory_.last;
    ASSERT_NE(viewer_, nullptr);
  }
  static VARIANT none() {
    VARIANT v;
    VariantInit(&v);
    return v;
  }

  HANDLE mapping_ = 0;
  InProcessFactory factory_;
  DWORD cookie_ = 0;
  ClsOspreyViewer* viewer_ = nullptr;
  std::vector<std::string> boxes_;
};

}  // namespace

TEST_F(HubViewer, AFailedRescanSaysNotAvailableAndTheNextPageShowsTheView) {
  start("-38,0");
  ASSERT_EQ(window().Caption(), "Clearvane Viewer");
  // The rescan fails: OnUpdate hears the folded status; the hub does not
  // show the viewer.
  show(kNotDetected);
  EXPECT_EQ(window().StatusBar.PanelText(1), "CVN Image Not Available!");
  EXPECT_EQ(window().lblErrorText.Caption(), "CVN Image Not Available");
  EXPECT_FALSE(window().ZView1.Visible());
  EXPECT_EQ(window().lblErrorText.Left(), (window().Width() - window().lblErrorText.Width()) / 2);
  EXPECT_EQ(window().lblErrorText.Top(), (window().Height() - window().lblErrorText.Height()) / 2);
  EXPECT_FALSE(window().Visible());
  // The next intervention's rescan gives the page: the view shows it, fitted,
  // and is hidden again with the window when the resolver is done.
  show(kNotDetected);
  EXPECT_TRUE(window().ZView1.Visible());
  EXPECT_EQ(window().StatusBar.PanelText(1), kInstructions);
  EXPECT_NE(osprey::LastImageHandle(), 0) << "the scheduler's image, read from the hub";
  EXPECT_FALSE(window().Visible());
  EXPECT_FALSE(viewer_->image_fitted()) << "hidden: the next page is fitted again";
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

TEST_F(HubViewer, APageIsFittedOnceBetweenShowAndHide) {
  start("0");
  // The page the hub would publish, read while the hub answers the viewer.
  mapping_ = publish_page(850, 1100);
  ASSERT_EQ(viewer_->Show(Osprey_ShowMode_Normal, 2, none()), S_OK);
  ASSERT_EQ(viewer_->OnUpdate(0), S_OK);
  EXPECT_TRUE(viewer_->image_fitted());
  EXPECT_EQ(window().ZView1.GetLong(80), 850) << "the published page is shown";
  const LONG fitted_m = window().ZView1.GetLong(osprey::kViewScaleM);
  window().mnuZoomFactor(2).Click();
  ASSERT_EQ(viewer_->OnUpdate(0), S_OK);
  EXPECT_EQ(window().ZView1.GetLong(osprey::kViewScaleM), 2) << "not fitted again (was " << fitted_m << ")";
  ASSERT_EQ(viewer_->Show(Osprey_ShowMode_Hide, 2, none()), S_OK);
  EXPECT_FALSE(window().Visible());
  // Minimised: the hub's scale factor is not read, the scale stays.
  ASSERT_EQ(set(Osprey_SettingID_RescanScaleFactor, 50), S_OK);
  ASSERT_EQ(viewer_->Show(Osprey_ShowMode_Minimized, 2, none()), S_OK);
  EXPECT_EQ(window().WindowState(), zwin::forms::vbMinimized);
  const SHORT factor = window().nLastRefreshFactor;
  ASSERT_EQ(viewer_->OnUpdate(0), S_OK);
  EXPECT_EQ(window().nLastRefreshFactor, factor);
  // Shown normally, the hub's 50 % preview is shown twice as large.
  ASSERT_EQ(viewer_->Show(Osprey_ShowMode_Normal, 2, none()), S_OK);
  ASSERT_EQ(viewer_->OnUpdate(0), S_OK);
  EXPECT_EQ(window().nLastRefreshFactor, 50);
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

TEST_F(HubViewer, ErrorsOfTheScaleReadTheShowModeAndTerminate) {
  start("0");
  ScaleReadFails failing(hub_);
  auto* viewer = new ClsOspreyViewer();
  EXPECT_TRUE(FAILED(viewer->Terminate())) << "before Initialize";
  ASSERT_EQ(viewer->Initialize(&failing), S_OK);
  ASSERT_EQ(viewer->Show(Osprey_ShowMode_Normal, 2, none()), S_OK);
  ASSERT_EQ(viewer->OnUpdate(0), S_OK) << "the hub hears success";
  EXPECT_EQ(viewer->window()->StatusBar.PanelText(1), "CVN Error 10 Displaying Image!");
  ASSERT_EQ(viewer->Show(static_cast<eOsprey_ShowMode>(7), 2, none()), S_OK);
  EXPECT_EQ(boxes_, std::vector<std::string>{"OspreyViewer: Invalid window style!"});
  ASSERT_EQ(viewer->Terminate(), S_OK);
  EXPECT_EQ(failing.refs, 1u) << "the hub is let go";
  viewer->Release();
}

TEST_F(HubViewer, TheProgramRegistersItsClassAndTypeLibrary) {
  start("0");
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(u"OspreyViewer.clsOspreyViewer", &clsid), S_OK);
  EXPECT_EQ(clsid, osprey::CLSID_clsOspreyViewer);
  ITypeLib* lib = nullptr;
  ASSERT_EQ(LoadRegTypeLib(osprey::LIBID_OspreyViewer, 1, 0, 0, &lib), S_OK);
  BSTR name = nullptr, help = nullptr;
  ASSERT_EQ(lib->GetDocumentation(-1, &name, &help, nullptr, nullptr), S_OK);
  EXPECT_EQ(zwin::wide_to_ansi(name), "OspreyViewer");
  EXPECT_EQ(zwin::wide_to_ansi(help), "Osprey Viewer");
  SysFreeString(name);
  SysFreeString(help);
  // The hub's interface, under the hub's id, as the class implements it.
  ITypeInfo* all = nullptr;
  ASSERT_EQ(lib->GetTypeInfoOfGuid(IID_IOspreyAll, &all), S_OK);
  BSTR all_name = nullptr;
  ASSERT_EQ(all->GetDocumentation(MEMBERID_NIL, &all_name, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(zwin::wide_to_ansi(all_name), "ZvrOspreyAll");
  SysFreeString(all_name);
  all->Release();
  lib->Release();
  // The object's own type information is its empty default interface.
  ITypeInfo* own = nullptr;
  ASSERT_EQ(viewer_->GetTypeInfo(0, 0, &own), S_OK);
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(own->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->guid, osprey::IID__clsOspreyViewer);
  EXPECT_EQ(attr->cFuncs, 0);
  own->ReleaseTypeAttr(attr);
  own->Release();

  std::string output;
  ASSERT_EQ(ztest::run_program({ZV_OSPREYVIEWER, "-UnregServer"}, &output), 0) << output;
  EXPECT_NE(CLSIDFromProgID(u"OspreyViewer.clsOspreyViewer", &clsid), S_OK);
  EXPECT_NE(LoadRegTypeLib(osprey::LIBID_OspreyViewer, 1, 0, 0, &lib), S_OK);
}

namespace {

// The viewer program's processes of this test (its own root), by id.
std::vector<pid_t> viewer_processes() {
  std::vector<pid_t> found;
  char program[PATH_MAX];
  if (::realpath(ZV_OSPREYVIEWER, program) == nullptr) return found;
  const char* root_value = std::getenv("ZIVRA_ROOT");
  const std::string root = std::string("ZIVRA_ROOT=") + (root_value != nullptr ? root_value : "");
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return found;
  while (const dirent* entry = ::readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0) continue;
    const std::string dir = std::string("/proc/") + entry->d_name;
    char exe[PATH_MAX] = {};
    const ssize_t length = ::readlink((dir + "/exe").c_str(), exe, sizeof exe - 1);
    if (length <= 0 || std::string(exe, static_cast<size_t>(length)) != program) continue;
    std::ifstream environ(dir + "/environ", std::ios::binary);
    for (std::string variable; std::getline(environ, variable, '\0');) {
      if (variable == root) found.push_back(pid);
    }
  }
  ::closedir(proc);
  return found;
}

// Ended: gone, or a zombie that nobody has reaped yet.
bool process_ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() || line[close + 2] == 'Z' || line[close + 2] == 'X';
}

// The hub's process can end without a Terminate: killed, it leaves the
// viewer nobody to answer, and the viewer program ends rather than run on.
TEST(ViewerProgram, EndsWhenItsClientIsKilled) {
  std::string output;
  // The hub's library carries its interface between the processes.
  ASSERT_EQ(ztest::run_program({ZV_REGSVR32, "/s", ztest::output_dir() + "/OspreyHub.dll"}, &output), 0) << output;
  ASSERT_EQ(ztest::run_program({ZV_OSPREYVIEWER, "-RegServer"}, &output), 0) << output;
  ASSERT_EQ(ztest::run_program({ZV_REGSVR32, "/s", ZV_ZVIEWLIB}, &output), 0) << output;
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t client = ::fork();
  ASSERT_GE(client, 0);
  if (client == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::execl(ZV_VIEWER_CLIENT, ZV_VIEWER_CLIENT, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  std::string said;
  for (int waits = 0; waits < 600 && said.find('\n') == std::string::npos; ++waits) {
    pollfd p{out[0], POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char chunk[64];
    const ssize_t got = ::read(out[0], chunk, sizeof chunk);
    if (got <= 0) break;
    said.append(chunk, static_cast<size_t>(got));
  }
  ::close(out[0]);
  const std::vector<pid_t> viewers = viewer_processes();
  ::kill(client, SIGKILL);
  ::waitpid(client, nullptr, 0);
  ASSERT_EQ(said, "ready\n") << "the client did not get its viewer";
  ASSERT_EQ(viewers.size(), 1u);

  bool ended = false;
  for (int waits = 0; waits < 200 && !ended; ++waits) {
    ended = process_ended(viewers[0]);
    if (!ended) ::usleep(100 * 1000);
  }
  if (!ended) ::kill(viewers[0], SIGKILL);
  EXPECT_TRUE(ended) << "the viewer runs on without its client";
}

}  // namespace

