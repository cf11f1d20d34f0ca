// EngineSetSetting and EngineGetSetting on a real session of the scanning
// API, with a recorder in front of the entries.

#include <string>

#include "base_fixture.h"
#include "zrq310.h"

namespace zctltest {
namespace {

// Writes and reads engine settings through a bare control on a session opened for each test, and
// checks which variants get through and which errors come back. The fixture lends its session
// handle to the control and closes it itself. A Recorder notes the engine calls made while it is
// alive, which shows that a set first asks for the setting's type with selector -7 and only then
// writes. The closing tests call the variant conversion directly and need no session.
class EngineSettings : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ZVOpen(&session_), 0);
    control_->engine = session_;
  }
  void TearDown() override { ZVClose(session_); }
  LONG type_of(DWORD id) {
    LONG type = 0;
    EXPECT_EQ(ZRQ_Get(session_, id, -7, sizeof type, &type), 0);
    return type;
  }
  // Kept apart from the control's engine field, because a test overwrites that field and TearDown
  // must still close the real session.
  HANDLE session_ = 0;
  BareHolder control_;
};

constexpr DWORD kTimeout = 0x10010015;     // wTimeout, unsigned
constexpr DWORD kFont = 0x10010029;        // szFont, text
constexpr DWORD kCustomCmd = 0x1001002C;   // bufCustomCmd, binary block
constexpr DWORD kDeleteFront = 0x10010020; // bDeleteFront, boolean
constexpr DWORD kAnnotEnable = 0x10010033; // bAnnotEnable, boolean, not capable here

VARIANT long_value(LONG v) {
  VARIANT a{};
  a.vt = VT_I4;
  a.lVal = v;
  return a;
}

// Takes over the variant: it is cleared after copying, so the text is freed here. A variant of
// another type yields an empty string.
std::string text_of(VARIANT& v) {
  std::string s = v.vt == VT_BSTR ? zwin::com::ansi_from_bstr(v.bstrVal) : "";
  VariantClear(&v);
  return s;
}

TEST_F(EngineSettings, ValuesOfTheTypesAVariantCarries) {
  VARIANT yes{};
  yes.vt = VT_BOOL;
  yes.boolVal = VARIANT_TRUE;
  // Any form of true is read back as a VT_BOOL: the number 1 goes in and VARIANT_TRUE, which is
  // -1, comes out.
  control_->EngineSetSetting(kDeleteFront, 0, long_value(1));
  VARIANT b = control_->EngineGetSetting(kDeleteFront, 0);
  EXPECT_EQ(b.vt, VT_BOOL);
  EXPECT_EQ(b.boolVal, VARIANT_TRUE);
  // A VARIANT TRUE goes to the engine as -1, widened with its sign.
  Recorder recorder;
  control_->EngineSetSetting(kDeleteFront, 0, yes);
  // The recorder was created after the first set and get, so these two calls belong to this set
  // alone. The final 4 is the size: the boolean travels as 32 bits.
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"get 10010020 -7", "set 10010020 0 4"}));
  control_->EngineSetSetting(kDeleteFront, 0, long_value(0));
  b = control_->EngineGetSetting(kDeleteFront, 0);
  EXPECT_EQ(b.boolVal, VARIANT_FALSE);

  control_->EngineSetSetting(kTimeout, 0, long_value(45));
  VARIANT t = control_->EngineGetSetting(kTimeout, 0);
  // The setting is unsigned, yet it comes back as a signed VT_I4.
  EXPECT_EQ(t.vt, VT_I4);
  EXPECT_EQ(t.lVal, 45);

  VARIANT font{};
  font.vt = VT_BSTR;
  font.bstrVal = zwin::com::bstr_from_ansi("TMRM3P10.BFF");
  // Drops the calls recorded so far, so that the next comparison sees only the font.
  recorder.calls.clear();
  control_->EngineSetSetting(kFont, 0, font);
  VariantClear(&font);
  // "TMRM3P10.BFF" has 12 characters, so the size passed leaves out the terminating zero.
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"get 10010029 -7", "set 10010029 0 12"}))
      << "the text goes with its length";
  VARIANT back = control_->EngineGetSetting(kFont, 0);
  EXPECT_EQ(text_of(back), "TMRM3P10.BFF");
}

// Negative selectors describe the setting and do not return its value: -6 gives its name and -7
// its type code. The type is therefore a number even for a text setting.
TEST_F(EngineSettings, DescriptionSelectors) {
  VARIANT name = control_->EngineGetSetting(kFont, -6);
  EXPECT_EQ(text_of(name), "szFont");
  VARIANT type = control_->EngineGetSetting(kFont, -7);
  EXPECT_EQ(type.vt, VT_I4);
  EXPECT_EQ(type.lVal, 11);
}

TEST_F(EngineSettings, TypesAVariantCannotCarryRaise13) {
  Recorder recorder;
  VARIANT real{};
  real.vt = VT_R8;
  real.dblVal = 1.5;
  // The variant is converted before the setting's type is looked up, so a floating-point value
  // fails without a single engine call.
  EXPECT_EQ(raised([&] { control_->EngineSetSetting(kTimeout, 0, real); }).number, 13);
  EXPECT_TRUE(recorder.calls.empty()) << "before the engine is asked";
  VARIANT empty{};
  EXPECT_EQ(raised([&] { control_->EngineSetSetting(kTimeout, 0, empty); }).number, 13);
  // Here the value is acceptable and the setting's type is not. The type has to be asked for
  // first, so the check below rules out only a set.
  EXPECT_EQ(raised([&] { control_->EngineSetSetting(kCustomCmd, 0, long_value(1)); }).number, 13);
  EXPECT_EQ(recorder.count("set"), 0u);
  EXPECT_EQ(raised([&] { control_->EngineGetSetting(kCustomCmd, 0); }).number, 13);
}

TEST_F(EngineSettings, EngineFailuresRaiseTheirErrors) {
  EXPECT_EQ(raised([&] { control_->EngineGetSetting(0x1001FFFF, 0); }).number, 20167) << "unknown id -25";
  // The setting exists but is not available on this session, which gives a different error from an
  // unknown id.
  EXPECT_EQ(raised([&] { control_->EngineSetSetting(kAnnotEnable, 0, long_value(1)); }).number, 20027);
  // Replaces only the control's copy of the handle. The expected number comes from the status
  // mapping itself, so the test follows that table.
  control_->engine = 0x4321;
  EXPECT_EQ(raised([&] { control_->EngineGetSetting(kTimeout, 0); }).number,
            CZivraOcx::MapZerrStatus(-18)) << "no handle of a known kind";
}

// raw is stored in the member that belongs to vt; value is the 32-bit pattern that has to come
// out.
struct VariantCase {
  VARTYPE vt;
  LONG raw;
  DWORD_PTR value;
};

TEST(VariantToSettingBuffer, NumbersWidenByTheirType) {
  // The signed 16-bit types are sign-extended, so VT_I2 -2 becomes 0xFFFFFFFE. VT_I1 is widened
  // without its sign: -1 becomes 0xFF and not 0xFFFFFFFF.
  const VariantCase cases[] = {
      {VT_I2, -2, 0xFFFFFFFE}, {VT_BOOL, -1, 0xFFFFFFFF}, {VT_I4, -5, 0xFFFFFFFB}, {VT_UI4, -5, 0xFFFFFFFB},
      {VT_INT, 7, 7},          {VT_UINT, 8, 8},           {VT_I1, -1, 0xFF},       {VT_UI1, 200, 200},
      {VT_UI2, -1, 0xFFFF},
  };
  for (const VariantCase& c : cases) {
    VARIANT v{};
    v.vt = c.vt;
    switch (c.vt) {
      // VT_BOOL can share this branch because boolVal and iVal occupy the same 16 bits of the
      // variant.
      case VT_I2: case VT_BOOL: v.iVal = static_cast<SHORT>(c.raw); break;
      case VT_UI2: v.uiVal = static_cast<USHORT>(c.raw); break;
      case VT_I1: case VT_UI1: v.bVal = static_cast<BYTE>(c.raw); break;
      default: v.lVal = c.raw; break;
    }
    DWORD_PTR value = 0;
    DWORD size = 0;
    // Starts as TRUE so that the conversion has to clear it.
    BOOL is_text = TRUE;
    std::string holder;
    CZivraOcx::VariantToSettingBuffer(v, &value, &size, &is_text, &holder);
    EXPECT_EQ(value, c.value) << c.vt;
    // One-byte and two-byte types also report 4, the size after widening.
    EXPECT_EQ(size, 4u);
    EXPECT_FALSE(is_text);
  }
}

TEST(VariantToSettingBuffer, ReferencesTextsAndNullOutputs) {
  VARIANT inner{};
  inner.vt = VT_I4;
  inner.lVal = 12;
  VARIANT ref{};
  ref.vt = VT_VARIANT | VT_BYREF;
  ref.pvarVal = &inner;
  DWORD_PTR value = 0;
  DWORD size = 0;
  BOOL is_text = FALSE;
  std::string holder;
  // A variant that refers to another is followed to the inner one, so 12 comes out and not an
  // address.
  CZivraOcx::VariantToSettingBuffer(ref, &value, &size, &is_text, &holder);
  EXPECT_EQ(value, 12u);

  VARIANT text{};
  text.vt = VT_BSTR;
  text.bstrVal = zwin::com::bstr_from_ansi("Caf\xe9");
  CZivraOcx::VariantToSettingBuffer(text, &value, &size, &is_text, &holder);
  EXPECT_TRUE(is_text);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(holder, "Caf\xe9");
  // For text the value is a pointer into holder, so holder must stay alive and unchanged for as
  // long as the value is used.
  EXPECT_EQ(reinterpret_cast<const char*>(value), holder.c_str());
  VariantClear(&text);

  // A missing output pointer raises 20198, even though the input itself is valid.
  EXPECT_EQ(raised([&] { CZivraOcx::VariantToSettingBuffer(inner, nullptr, &size, &is_text, &holder); }).number,
            20198);
  VARIANT date{};
  date.vt = VT_DATE;
  EXPECT_EQ(raised([&] { CZivraOcx::VariantToSettingBuffer(date, &value, &size, &is_text, &holder); }).number, 13);
}

}  // namespace
}  // namespace zctltest
