// The trap table: over the real RazoDod (its profile file in the Windows
// directory), and over a recording server that shows the order of the
// calls and what a failure leaves.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "error_trap.h"
#include "processes.h"
#include "test_files.h"
#include "win/codepage.h"
#include "windows.h"

using osprey::ErrorTrapList;
using osprey::TrapError;

namespace {

VARIANT long_variant(LONG v) {
  VARIANT out;
  VariantInit(&out);
  out.vt = VT_I4;
  out.lVal = v;
  return out;
}

// A server that answers every field from a table and records each call.
class RecordingServer final : public IOspreySetting {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IOspreySetting ? this : nullptr;
    return *out != nullptr ? S_OK : E_NOINTERFACE;
  }
  // The count is only kept, never acted on: Release at zero deletes nothing, since the tests hold
  // the server on the stack. It starts at 1 for the test itself, so any value above that is a
  // reference someone else holds.
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override { return --refs; }
  STDMETHODIMP GetSetting(eOsprey_SettingID id, LONG, LONG field, VARIANT* value) override {
    calls.push_back("get " + std::to_string(id) + " " + std::to_string(field));
    // fail_at counts recorded calls from 1, Serialize, SetSetting and Apply included, starting at
    // the last clear of calls; 0 turns it off. The call is recorded before it fails and value
    // stays untouched, so the log ends with the failing read if the caller stops there.
    if (fail_at != 0 && static_cast<int>(calls.size()) == fail_at) return failure;
    VariantClear(value);
    if (field == Osprey_SettingField_ErrorName || field == Osprey_SettingField_ErrorResolveMsg) {
      value->vt = VT_BSTR;
      value->bstrVal = SysAllocString(field == 3 ? u"Name" : u"Resolve");
      return S_OK;
    }
    value->vt = VT_UINT;
    value->uintVal = static_cast<UINT>(fields[field]);
    // A trap with an entry in actions gets its own action, the others share the one in fields.
    // Testing with count first keeps a mere read from inserting a zero action.
    if (field == Osprey_SettingField_TrapAction && actions.count(id)) value->uintVal = static_cast<UINT>(actions[id]);
    return S_OK;
  }
  STDMETHODIMP SetSetting(eOsprey_SettingID id, VARIANT* value, LONG, LONG field) override {
    // The variant type goes into the text so that a test can tell a 16-bit write (vt2) from a
    // 32-bit one (vt3).
    calls.push_back("set " + std::to_string(id) + " " + std::to_string(field) + " vt" + std::to_string(value->vt) +
                    " " + std::to_string(value->vt == VT_I2 ? value->iVal : value->lVal));
    return S_OK;
  }
  STDMETHODIMP Apply() override {
    calls.push_back("apply");
    return S_OK;
  }
  STDMETHODIMP Serialize(LONG read) override {
    calls.push_back("serialize " + std::to_string(read));
    return S_OK;
  }

  ULONG refs = 1;
  std::vector<std::string> calls;
  std::map<LONG, LONG> fields{{1, 4}, {2, 30}, {5, 0x1F}, {6, 1}, {7, 2}, {8, 1}};
  std::map<LONG, LONG> actions;
  int fail_at = 0;
  HRESULT failure = S_OK;
};

// Keeps the order of the reads of trap 196007 and drops everything else. The prefix is 11
// characters long, so "get 196007 8" leaves "8".
std::vector<std::string> first_trap_gets(const std::vector<std::string>& calls) {
  std::vector<std::string> out;
  for (const std::string& c : calls) {
    if (c.rfind("get 196007 ", 0) == 0) out.push_back(c.substr(11));
  }
  return out;
}

}  // namespace

TEST(TrapListRecorded, RefreshReadsTheFieldsInOrderAndResolvesTheAction) {
  // The inner scope ends the list's life while the server lives on, so the reference count can be
  // checked on both sides.
  RecordingServer server;
  {
    ErrorTrapList list(&server);
    // No Refresh is called here: the constructor alone has already made the server read its
    // settings and then fetched every field.
    EXPECT_EQ(server.calls.front(), "serialize -1");
    EXPECT_EQ(first_trap_gets(server.calls), (std::vector<std::string>{"8", "6", "2", "1", "3", "4", "5", "7"}));
    EXPECT_EQ(list.Count(), 15);
    auto trap = list.Item(196007);
    EXPECT_EQ(trap->Action, 4);
    EXPECT_EQ(trap->Threshold, 30);
    EXPECT_EQ(trap->ErrorName, "Name");
    EXPECT_TRUE(trap->HasThreshold);
    EXPECT_EQ(list.Item(Osprey_SettingID_Trap_BlankPage)->Threshold, 3) << "tenths: 30 reads 3";
    EXPECT_EQ(list.Item(Osprey_SettingID_Trap_FoldedCorner)->Units, "%");
    EXPECT_EQ(server.refs, 2u);
  }
  EXPECT_EQ(server.refs, 1u) << "the list lets its server go";
}

TEST(TrapListRecorded, ResolveActionTable) {
  struct Case {
    LONG action, capabilities, resolved;
  };
  // 0x18 holds two flags, both allowed by 0x1C, and 0x10 wins over 8. An 8 that capabilities 4 do
  // not allow becomes 4, and with no capabilities at all the result is 2. A single allowed flag
  // stays as it is.
  const Case cases[] = {{0x18, 0x1C, 0x10}, {8, 4, 4}, {1, 0, 2}, {0x10, 0, 2}, {4, 0x1F, 4}, {0x40, 0x40, 0x40}};
  for (const Case& c : cases) {
    RecordingServer server;
    server.actions[Osprey_SettingID_Trap_PaperJam] = c.action;
    server.fields[Osprey_SettingField_ActionCapabilities] = c.capabilities;
    ErrorTrapList list(&server);
    EXPECT_EQ(list.Item(Osprey_SettingID_Trap_PaperJam)->Action, c.resolved)
        << "action " << c.action << " capabilities " << c.capabilities;
  }
  EXPECT_EQ(osprey::ResolveAction(0x18, 0x1C), 0x10);
  EXPECT_EQ(osprey::ResolveAction(0x40, 0x40), 0x40) << "no known bit: the action as it is";
}

TEST(TrapListRecorded, AFailingReadStopsRefreshAndKeepsWhatWasCopied) {
  RecordingServer server;
  ErrorTrapList list(&server);
  auto trap = list.Item(196007);
  // 99 differs from the 30 the server answers, so a threshold read that got through would show.
  trap->Threshold = 99;
  server.fields[Osprey_SettingField_Configurable] = 0;
  // Building the list has already logged its own calls; without the clear, fail_at would count
  // from those and never match.
  server.calls.clear();
  server.fail_at = 4;  // serialize, field 8, field 6, then field 2 of the first trap
  server.failure = static_cast<HRESULT>(0x80004005);
  try {
    list.Refresh();
    ADD_FAILURE() << "no error";
  } catch (const TrapError& e) {
    EXPECT_EQ(static_cast<unsigned>(e.Number), 0x80004005u);
  }
  EXPECT_EQ(trap->Configurable, 0) << "copied before the failure";
  EXPECT_EQ(trap->Threshold, 99) << "not reached";
  EXPECT_EQ(server.calls.size(), 4u) << "nothing after the failure";
}

TEST(TrapListRecorded, ItemAddAndRemoveKeepTheCollectionsRules) {
  RecordingServer server;
  ErrorTrapList list(&server);
  EXPECT_EQ(list.Item(196004)->ErrorID, 131094) << "paper too long is not in the list";
  VARIANT text;
  VariantInit(&text);
  text.vt = VT_BSTR;
  text.bstrVal = SysAllocString(u"abc");
  try {
    list.Item(text);
    ADD_FAILURE() << "no error";
  } catch (const TrapError& e) {
    // The variant holds a string that is no number, which Item reports as a type mismatch instead
    // of looking it up as a key.
    EXPECT_EQ(e.Number, 13);
    EXPECT_EQ(e.Description, "Type mismatch");
    EXPECT_FALSE(e.Source.empty());
  }
  VariantClear(&text);
  EXPECT_THROW(list.Add("196570"), TrapError);
  EXPECT_EQ(list.Count(), 15) << "a duplicate adds nothing";
  // The same duplicate is added once more because EXPECT_THROW does not hand over the exception
  // whose number is wanted.
  try {
    list.Add("196570");
  } catch (const TrapError& e) {
    EXPECT_EQ(e.Number, 457);
  }
  auto unkeyed = list.Add("");
  EXPECT_EQ(unkeyed->ErrorID, 0);
  EXPECT_EQ(list.Count(), 16);
  // Positions count from 1, so 16 is the entry just added at the end. The key checks below show
  // that the first, fifth and last keyed traps are still in place.
  VARIANT position = long_variant(16);
  list.Remove(position);
  EXPECT_EQ(list.Count(), 15);
  std::vector<std::string> keys;
  for (const auto& e : list.entries()) keys.push_back(e.key);
  EXPECT_EQ(keys.front(), "196007");
  EXPECT_EQ(keys[4], "196570");
  EXPECT_EQ(keys.back(), "196311");
}

TEST(TrapListRecorded, ApplyClampsWritesAndCopiesTheScannerCableAction) {
  RecordingServer server;
  ErrorTrapList list(&server);
  list.Item(Osprey_SettingID_Trap_BlankPage)->Threshold = 12;
  list.Item(Osprey_SettingID_Trap_FoldedCorner)->Threshold = 150;
  list.Item(Osprey_SettingID_Trap_ScnCableNotConnected)->Action = 8;
  list.Item(Osprey_SettingID_Trap_HstCableNotConnected)->Action = 2;
  // Drops the reads made by the constructor, so that what is searched below comes from Apply
  // alone.
  server.calls.clear();
  list.Apply();
  auto has = [&](const std::string& call) {
    return std::find(server.calls.begin(), server.calls.end(), call) != server.calls.end();
  };
  // The blank page threshold is kept in tenths on the server: 12 is cut to 10 and written as 100.
  // The folded corner has no such scale, so its 150 is cut to 100 and written as 100.
  EXPECT_TRUE(has("set 195997 2 vt2 100"));
  EXPECT_TRUE(has("set 196313 2 vt2 100"));
  EXPECT_EQ(list.Item(Osprey_SettingID_Trap_BlankPage)->Threshold, 10);
  EXPECT_EQ(list.Item(Osprey_SettingID_Trap_FoldedCorner)->Threshold, 100);
  EXPECT_TRUE(has("set 196000 1 vt3 2"));
  EXPECT_TRUE(has("set 196000 1 vt3 8")) << "written again with the scanner cable's";
  EXPECT_EQ(list.Item(Osprey_SettingID_Trap_HstCableNotConnected)->Action, 2) << "the object keeps its own";
  EXPECT_EQ(server.calls.back(), "apply");
}

// --- Over the real trap server -------------------------------------------------

namespace {

std::string windows_file(const std::string& name) { return ztest::native("C:\\WINDOWS\\" + name); }

// A trap profile with the defaults but the given thresholds.
void write_profile(const std::map<std::string, std::string>& thresholds) {
  // Binary mode keeps the written line ends as they are. Opening replaces the profile of an
  // earlier test, and the stream closes on return, before a list reads the file.
  std::ofstream out(windows_file("Default traps.cts"), std::ios::binary);
  out << "[Actions]\r\nTrap-PaperJam=8\r\n[Thresholds]\r\n";
  for (const auto& [name, value] : thresholds) out << "Trap-" << name << "=" << value << "\r\n";
}

class TrapListReal : public testing::Test {
 protected:
  void SetUp() override {
    // S_OK, not merely success: S_FALSE would mean that COM was already initialized on this thread
    // and not balanced.
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    std::string output;
    ASSERT_EQ(ztest::run_program({ZV_REGSVR32, "/s", ztest::output_dir() + "/OspreyTraps.dll"}, &output), 0)
        << output;
  }
  void TearDown() override {
    // Must come before CoUninitialize, as it needs COM still running. The lists are locals of the
    // test bodies, so they have released their server by now.
    CoFreeUnusedLibraries();
    CoUninitialize();
  }
};

}  // namespace

TEST_F(TrapListReal, CreationAddsTheFifteenTrapsAndReadsTenthsHalfToEven) {
  // Stored tenths become 10.5, 2.5 and 3.5, all exact halves. Going to the even neighbour gives
  // 10, 2 and 4, where rounding halves up would give 11, 3 and 4.
  for (auto [stored, read] : {std::pair{"105", 10}, std::pair{"25", 2}, std::pair{"35", 4}}) {
    write_profile({{"BlankPage", stored}});
    ErrorTrapList list;
    EXPECT_EQ(list.Item(Osprey_SettingID_Trap_BlankPage)->Threshold, read) << stored;
    ASSERT_EQ(list.Count(), 15);
    EXPECT_EQ(list.entries()[4].key, "196570");
    int with_units = 0;
    for (const auto& e : list.entries()) with_units += e.trap->Units.empty() ? 0 : 1;
    EXPECT_EQ(with_units, 1);
    EXPECT_EQ(list.Item(Osprey_SettingID_Trap_FoldedCorner)->Units, "%");
    EXPECT_EQ(list.Item(Osprey_SettingID_Trap_PaperJam)->ErrorName, "Paper Jam");
  }
}

TEST_F(TrapListReal, ApplyStoresClampedThresholdsAndOneCableAction) {
  write_profile({});
  ErrorTrapList list;
  auto blank = list.Item(Osprey_SettingID_Trap_BlankPage);
  blank->HasThreshold = true;
  blank->Threshold = 12;
  auto folded = list.Item(Osprey_SettingID_Trap_FoldedCorner);
  folded->HasThreshold = true;
  folded->Threshold = 150;
  const LONG scanner_action = list.Item(Osprey_SettingID_Trap_ScnCableNotConnected)->Action;
  // Picks an action that differs from the scanner cable's whatever the profile gave, as equal
  // actions would prove nothing about the copying.
  list.Item(Osprey_SettingID_Trap_HstCableNotConnected)->Action = scanner_action == 2 ? 1 : 2;
  list.Apply();
  EXPECT_EQ(blank->Threshold, 10);
  EXPECT_EQ(folded->Threshold, 100);
  EXPECT_NE(list.Item(Osprey_SettingID_Trap_HstCableNotConnected)->Action, scanner_action);
  const std::string file = ztest::read_file(windows_file("Default traps.cts"));
  EXPECT_NE(file.find("Trap-BlankPage=100\r\n"), std::string::npos) << file;
  EXPECT_NE(file.find("Trap-FoldedCorner=100\r\n"), std::string::npos);
  EXPECT_NE(file.find("Trap-HstCableNotConnected=" + std::to_string(scanner_action) + "\r\n"), std::string::npos);
  // A second list reads the stored values afresh. There the two cables agree, although the first
  // list's object still holds its own action.
  ErrorTrapList again;
  EXPECT_EQ(again.Item(Osprey_SettingID_Trap_HstCableNotConnected)->Action,
            again.Item(Osprey_SettingID_Trap_ScnCableNotConnected)->Action);
}

TEST_F(TrapListReal, AThresholdBeyondSixteenBitsFailsCreationAndLeavesTheFile) {
  write_profile({});
  { ErrorTrapList complete; }  // the server fills in the traps the file lacks
  // 70000 is above 32767, the largest 16-bit threshold. The snapshot is taken after this write and
  // after the server has completed the file, so any difference at the end comes from the failed
  // creation.
  ASSERT_TRUE(WritePrivateProfileStringA("Thresholds", "Trap-FoldedCorner", "70000", "C:\\WINDOWS\\Default traps.cts"));
  const std::string before = ztest::read_file(windows_file("Default traps.cts"));
  try {
    ErrorTrapList list;
    ADD_FAILURE() << "no error";
  } catch (const TrapError& e) {
    EXPECT_EQ(e.Number, 6);
  }
  EXPECT_EQ(ztest::read_file(windows_file("Default traps.cts")), before);
}
