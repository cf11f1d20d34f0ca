// The session with the scanning server: MSG_OPENDS and MSG_CLOSEDS against
// a server of the tests' own, offered in this process under the server's
// ProgID, with the real callback library; what each failure shows and
// leaves behind; capability triplets reaching the server's scan control.

#include <functional>
#include <string>
#include <vector>

#include "fake_server.h"
#include "processes.h"
#include "source_fixture.h"
#include "win/testing.h"

namespace twaintest {
namespace {

struct Box {
  std::string text, caption;
  UINT type;
};

int record_box(const char* text, const char* caption, UINT type, void* context) {
  static_cast<std::vector<Box>*>(context)->push_back({text, caption, type});
  return IDOK;
}

void callback_library(bool registered) {
  std::vector<std::string> argv{ZV_REGSVR32, "/s"};
  if (!registered) argv.push_back("/u");
  argv.push_back(ZV_TWXCALLBK);
  ASSERT_EQ(ztest::run_program(argv), 0);
}

// S_OK when the callback library holds no object (or is not loaded).
HRESULT callback_objects_gone() {
  HMODULE library = GetModuleHandleA("twxcallbk.dll");
  if (library == 0) return S_OK;
  auto can_unload = reinterpret_cast<LPFNCANUNLOADNOW>(
      reinterpret_cast<void*>(GetProcAddress(library, "DllCanUnloadNow")));
  return can_unload();
}

class SessionTest : public SourceTest {
 protected:
  void SetUp() override {
    SourceTest::SetUp();
    callback_library(true);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    zwin_test_message_box_policy(record_box, &boxes_);
  }
  void TearDown() override {
    zwin_test_message_box_policy(nullptr, nullptr);
    server_.Withdraw();
    CoUninitialize();
    SourceTest::TearDown();
  }
  // The scan control's puts of one property, as text.
  std::vector<std::string> puts_of(DISPID id) const {
    std::vector<std::string> found;
    for (const auto& [put, value] : server_.control.puts) {
      if (put == id) found.push_back(value);
    }
    return found;
  }
  bool called(const std::string& name) const {
    return std::find(server_.calls.begin(), server_.calls.end(), name) != server_.calls.end();
  }
  // The source is closed: state 3 and no application kept.
  void expect_closed() {
    EXPECT_EQ(hooks_->State(), 3);
    TW_UINT32 groups = 0;
    EXPECT_EQ(from_app(DG_CONTROL, DAT_XFERGROUP, MSG_GET, &groups), TWRC_FAILURE);
    EXPECT_EQ(hooks_->ConditionCode(), TWCC_MAXCONNECTIONS);
  }

  FakeServer server_;
  std::vector<Box> boxes_;
};

TEST_F(SessionTest, OpenStartsTheSessionAndCloseEndsIt) {
  server_.Offer();
  ASSERT_EQ(open_source(), TWRC_SUCCESS);
  EXPECT_EQ(hooks_->State(), 4);
  EXPECT_TRUE(boxes_.empty());
  const std::vector<std::string> opening = {"m_zscanobject",   "m_ZJobResultsCol",  "Set_Up_COM_Server",
                                            "InitializeForm",  "ReserveTheScanner", "SetZSettingsINIFile"};
  EXPECT_EQ(server_.calls, opening);
  ASSERT_NE(server_.callback, nullptr) << "the server holds the callback object";
  const TW_SETUPFILEXFER setup = hooks_->FileSetup();
  EXPECT_STREQ(setup.FileName, "C:\\WINDOWS\\ZIVRA");
  EXPECT_EQ(setup.Format, TWFF_BMP);
  EXPECT_EQ(puts_of(55), std::vector<std::string>{"BMP"});
  EXPECT_EQ(puts_of(40).back(), "0") << "the front side at open";

  // A second application is refused while this one has the source.
  TW_IDENTITY other = application_identity(6), source{};
  EXPECT_EQ(entry(&other, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_FAILURE);
  EXPECT_EQ(hooks_->ConditionCode(), TWCC_MAXCONNECTIONS);

  server_.calls.clear();
  ASSERT_EQ(close_source(), TWRC_SUCCESS);
  EXPECT_EQ(server_.calls, std::vector<std::string>{"Cleanup_COM_Server"});
  EXPECT_EQ(server_.callback, nullptr);
  EXPECT_EQ(callback_objects_gone(), S_OK);
  EXPECT_EQ(server_.dispatch.refs, 1u) << "the source let go of the server";
  EXPECT_EQ(server_.control.dispatch.refs, 1u) << "and of its scan control";
  expect_closed();

  // Again in the same process: a new server object and callback.
  ASSERT_EQ(open_source(), TWRC_SUCCESS);
  EXPECT_EQ(server_.objects_made, 2u);
  EXPECT_NE(server_.callback, nullptr);
  ASSERT_EQ(close_source(), TWRC_SUCCESS);
}

// Every failed open ends closed, with TWCC_BUMMER, the boxes it shows and
// the server told to clean up when it was reached.
TEST_F(SessionTest, FailedOpensShowWhatFailedAndEndClosed) {
  struct Case {
    const char* name;
    std::function<void(FakeServer&)> prepare;
    std::vector<std::string> boxes;  // the box texts up to "\r\nFile: '"
    std::string box_source;
    std::vector<std::string> not_called;
    bool cleaned_up;
  };
  const Case cases[] = {
      {"InitializeForm False (another server runs)", [](FakeServer& s) { s.initialize_form = false; }, {}, "",
       {"ReserveTheScanner", "SetZSettingsINIFile"}, true},
      {"ReserveTheScanner False", [](FakeServer& s) { s.reserve = false; }, {}, "", {"SetZSettingsINIFile"}, true},
      {"SetZSettingsINIFile False", [](FakeServer& s) { s.settings = false; }, {}, "", {}, true},
      {"ReserveTheScanner raises", [](FakeServer& s) { s.raising = "ReserveTheScanner"; },
       {"The scanner is in use by another program", "Severe scanner reserve error!"}, "twxcntrl",
       {"SetZSettingsINIFile"}, true},
      {"InitializeForm raises", [](FakeServer& s) { s.raising = "InitializeForm"; },
       {"The scanner is in use by another program", "Severe scanner reserve error!"}, "twxcntrl",
       {"ReserveTheScanner"}, true},
      {"Set_Up_COM_Server raises", [](FakeServer& s) { s.raising = "Set_Up_COM_Server"; },
       {"The scanner is in use by another program", "COM Server setup failed"}, "twxcntrl", {"InitializeForm"}, true},
      {"SetZSettingsINIFile raises", [](FakeServer& s) { s.raising = "SetZSettingsINIFile"; },
       {"The scanner is in use by another program", "Severe ZSettings error!"}, "twxcntrl", {}, true},
      {"the scan control cannot be reached", [](FakeServer& s) { s.raising = "m_zscanobject"; }, {}, "",
       {"Set_Up_COM_Server"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hooks_->Reset();
    server_.calls.clear();
    server_.initialize_form = server_.reserve = server_.settings = true;
    server_.raising.clear();
    boxes_.clear();
    c.prepare(server_);
    server_.Offer();
    EXPECT_EQ(open_source(), TWRC_FAILURE);
    EXPECT_EQ(hooks_->ConditionCode(), TWCC_BUMMER);
    ASSERT_EQ(boxes_.size(), c.boxes.size());
    for (size_t i = 0; i < c.boxes.size(); ++i) {
      EXPECT_EQ(boxes_[i].text.rfind(c.boxes[i] + "\r\nFile: '" + c.box_source + "' at line ", 0), 0u)
          << boxes_[i].text;
      EXPECT_EQ(boxes_[i].caption, "Zivra Critical Error");
      EXPECT_EQ(boxes_[i].type, 0x1010u);
    }
    for (const std::string& name : c.not_called) EXPECT_FALSE(called(name)) << name;
    EXPECT_EQ(called("Cleanup_COM_Server"), c.cleaned_up);
    EXPECT_EQ(server_.dispatch.refs, 1u);
    EXPECT_EQ(callback_objects_gone(), S_OK);
    expect_closed();
    server_.Withdraw();
  }
}

// A clean-up the server fails still lets the server connection go, after a
// close and after a refused open alike: the next open in the process
// reaches a new server object instead of stopping at "m_pRelayServer
// apparently previously initialized".
TEST_F(SessionTest, AFailedCleanUpReleasesTheServerConnection) {
  const struct {
    const char* name;
    bool opens;  // the open succeeds (and the close fails to clean up)
  } cases[] = {{"close", true}, {"refused open", false}};
  server_.Offer();
  ULONG made = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_.raising = "Cleanup_COM_Server";
    server_.initialize_form = c.opens;
    boxes_.clear();
    if (c.opens) {
      ASSERT_EQ(open_source(), TWRC_SUCCESS);
      EXPECT_EQ(close_source(), TWRC_SUCCESS);
    } else {
      EXPECT_EQ(open_source(), TWRC_FAILURE);
    }
    EXPECT_TRUE(called("Cleanup_COM_Server"));
    EXPECT_EQ(server_.dispatch.refs, 1u) << "the source let go of the server";
    // The failed clean-up kept the callback object on the server's side.
    ASSERT_NE(server_.callback, nullptr);
    server_.callback->Release();
    server_.callback = nullptr;
    expect_closed();
    EXPECT_EQ(server_.objects_made, ++made);

    server_.raising.clear();
    server_.initialize_form = true;
    ASSERT_EQ(open_source(), TWRC_SUCCESS) << "the next open";
    EXPECT_EQ(server_.objects_made, ++made);
    EXPECT_TRUE(boxes_.empty()) << boxes_[0].text;
    ASSERT_EQ(close_source(), TWRC_SUCCESS);
  }
}

TEST_F(SessionTest, OpenWithoutTheServerOrTheCallbackLibrary) {
  struct Case {
    const char* name;
    bool server, callback;
    std::string box;
  };
  const Case cases[] = {
      {"no server", false, true, "Cannot load ZIVRA TWAIN COM Server (CreateDispatch)"},
      {"no callback library", true, false, "Cannot load ZIVRA TWAIN COM CallBk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hooks_->Reset();
    boxes_.clear();
    callback_library(c.callback);
    if (c.server) server_.Offer();
    EXPECT_EQ(open_source(), TWRC_FAILURE);
    EXPECT_EQ(hooks_->ConditionCode(), TWCC_BUMMER);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text.rfind(c.box + "\r\nFile: 'cda' at line ", 0), 0u) << boxes_[0].text;
    EXPECT_EQ(callback_objects_gone(), S_OK) << "the callback object was released";
    EXPECT_TRUE(server_.calls.empty());
    expect_closed();
    server_.Withdraw();
  }
}

// Capability triplets in the states the table allows, on the server's
// scan control.
TEST_F(SessionTest, CapabilitiesReachTheServersScanControl) {
  server_.control.values[28] = 32 | 8;  // ScanDpiCap: 200 and 300
  server_.control.values[27] = 8;
  server_.Offer();
  ASSERT_EQ(open_source(), TWRC_SUCCESS);
  TW_ONEVALUE one{TWTY_FIX32, 300};
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof one);
  std::memcpy(GlobalLock(block), &one, sizeof one);
  GlobalUnlock(block);
  TW_CAPABILITY cap{ICAP_XRESOLUTION, TWON_ONEVALUE, block};
  EXPECT_EQ(from_app(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap), TWRC_SUCCESS);
  EXPECT_EQ(puts_of(27), std::vector<std::string>{"32"});

  // An enumeration is reported to the server.
  const unsigned char enumeration[18] = {TWTY_FIX32, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 200, 0, 0, 0};
  HGLOBAL list = GlobalAlloc(GMEM_MOVEABLE, sizeof enumeration);
  std::memcpy(GlobalLock(list), enumeration, sizeof enumeration);
  GlobalUnlock(list);
  cap = TW_CAPABILITY{ICAP_XRESOLUTION, TWON_ENUMERATION, list};
  EXPECT_EQ(from_app(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap), TWRC_SUCCESS);
  ASSERT_EQ(server_.bad_triplets.size(), 1u);
  EXPECT_EQ(server_.bad_triplets[0], (std::vector<LONG>{1, 1, 6, 4376}));
  EXPECT_EQ(puts_of(27).size(), 1u);

  // Sets only in state 4; gets in 4 to 7.
  hooks_->SetState(5);
  cap = TW_CAPABILITY{ICAP_XRESOLUTION, TWON_ONEVALUE, block};
  EXPECT_EQ(from_app(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap), TWRC_FAILURE);
  EXPECT_EQ(hooks_->ConditionCode(), TWCC_SEQERROR);
  hooks_->SetState(7);
  cap = TW_CAPABILITY{ICAP_XRESOLUTION, TWON_DONTCARE16, 0};
  EXPECT_EQ(from_app(DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &cap), TWRC_SUCCESS);
  EXPECT_EQ(cap.ConType, TWON_ONEVALUE);
  const auto* answer = static_cast<const TW_ONEVALUE*>(GlobalLock(cap.hContainer));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer->Item & 0xFFFF, 300u);
  GlobalUnlock(cap.hContainer);
  GlobalFree(cap.hContainer);
  GlobalFree(block);
  GlobalFree(list);
  hooks_->SetState(4);
  ASSERT_EQ(close_source(), TWRC_SUCCESS);
}

// An Id of 0 marks no application: a caller without one is refused before
// the server is started (it could neither be served nor close the source),
// and an application with an Id opens next.
TEST_F(SessionTest, AnOriginWithoutAnIdIsRefusedBeforeTheServerStarts) {
  server_.Offer();
  TW_IDENTITY nobody = application_identity(0), source{};
  source.Id = 9;
  EXPECT_EQ(entry(&nobody, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_FAILURE);
  EXPECT_EQ(hooks_->ConditionCode(), TWCC_BADVALUE);
  EXPECT_EQ(server_.objects_made, 0u);
  EXPECT_TRUE(server_.calls.empty());
  EXPECT_EQ(callback_objects_gone(), S_OK);
  expect_closed();
  ASSERT_EQ(open_source(), TWRC_SUCCESS);
  ASSERT_EQ(close_source(), TWRC_SUCCESS);
}

// A set without a container: its kind is checked first (a kind no
// capability takes), then whether the block can be read at all.
TEST_F(SessionTest, ASetWithoutAContainerIsRefusedForItsKindThenAsUnreadable) {
  server_.Offer();
  ASSERT_EQ(open_source(), TWRC_SUCCESS);
  server_.control.puts.clear();
  struct Case {
    const char* name;
    TW_UINT16 cap, con_type, condition;
  };
  const Case cases[] = {
      {"a range", ICAP_XRESOLUTION, TWON_RANGE, TWCC_CAPBADOPERATION},
      {"an array of a capability the source does not have", 0x1234, TWON_ARRAY, TWCC_CAPBADOPERATION},
      {"a one-value", CAP_XFERCOUNT, TWON_ONEVALUE, TWCC_LOWMEMORY},
      {"an enumeration", ICAP_XFERMECH, TWON_ENUMERATION, TWCC_LOWMEMORY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TW_CAPABILITY cap{c.cap, c.con_type, 0};
    EXPECT_EQ(from_app(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap), TWRC_FAILURE);
    EXPECT_EQ(status(), c.condition);
    EXPECT_EQ(cap.hContainer, 0u);
  }
  EXPECT_TRUE(server_.control.puts.empty());
  EXPECT_TRUE(server_.bad_triplets.empty());
  ASSERT_EQ(close_source(), TWRC_SUCCESS);
}

// A page's layout puts its side on the scan control once, then reads that
// side's picking rectangle.
TEST_F(SessionTest, LayoutPutsThePagesSideOnce) {
  server_.control.values[29] = server_.control.values[30] = 1;  // duplex: the back side first
  server_.control.values[72] = 2;                               // DevicePickingLeft
  server_.control.values[73] = 5;                               // DevicePickingWidth
  server_.Offer();
  ASSERT_EQ(open_source(), TWRC_SUCCESS);
  server_.control.puts.clear();
  TW_IMAGELAYOUT layout{};
  EXPECT_EQ(from_app(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout), TWRC_SUCCESS);
  EXPECT_EQ(puts_of(40), std::vector<std::string>{"1"});
  EXPECT_EQ(server_.control.puts.size(), 1u) << "nothing else is put";
  EXPECT_EQ(+layout.Frame.Left.Whole, 2);
  EXPECT_EQ(+layout.Frame.Right.Whole, 7);
  ASSERT_EQ(close_source(), TWRC_SUCCESS);
}

}  // namespace
}  // namespace twaintest
