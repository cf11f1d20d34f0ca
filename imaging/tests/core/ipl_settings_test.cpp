// Settings objects: defaults, the rules of each kind of property, blocks,
// copies and the INI section.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "ipl/settings.h"
#include "test_files.h"

namespace {

// Comes back for a flag value with a bit outside the allowed ones or with no bit at all, and for
// switching on a boolean that has no capability behind it.
constexpr ZERR kNotCapable = -33;

// A settings object closed when the test is done with it.
class Settings {
 public:
  Settings() { EXPECT_EQ(IPLSettingsOpen(&handle_), 0); }
  ~Settings() { IPLSettingsClose(handle_); }
  // Lets the object stand wherever an IPLSettings call takes a handle; the handle stays owned here
  // and is closed by the destructor.
  operator HIPLSETTINGS() const { return handle_; }

 private:
  HIPLSETTINGS handle_ = 0;
};

LONG get(HIPLSETTINGS settings, DWORD id) {
  // The odd starting value makes a get that reports success without writing show up as a wrong
  // value.
  LONG value = 0x5A5A5A5A;
  EXPECT_EQ(IPLSettingsGet(settings, id, 0, &value, sizeof(value)), 0) << "property " << id;
  return value;
}

ZERR set(HIPLSETTINGS settings, DWORD id, LONG value) {
  return IPLSettingsSet(settings, id, 0, static_cast<DWORD>(value), sizeof(value));
}

// Every numbered property that is not a block, in ascending id.
std::vector<DWORD> value_properties(HIPLSETTINGS settings) {
  DWORD count = 0;
  EXPECT_EQ(IPLSettingsGet(settings, IPLS_dwCopyOptions, -5, &count, 4), 0);
  std::vector<DWORD> ids;
  // Index -11 turns an ordinal into a property id, and index -7 gives the type of that id. The
  // first ordinal that is refused ends the walk.
  for (DWORD n = 0;; ++n) {
    DWORD id = 0;
    if (IPLSettingsGet(settings, n, -11, &id, 4) != 0) break;
    DWORD type = 0;
    EXPECT_EQ(IPLSettingsGet(settings, id, -7, &type, 4), 0);
    // Type 10 marks a block, whose records are read by index and which has no single value for
    // get().
    if (type != 10) ids.push_back(id);
  }
  return ids;
}

TEST(IplSettings, Defaults) {
  Settings settings;
  const std::pair<DWORD, LONG> defaults[] = {
      {IPLS_dwCopyOptions, 4},     {IPLS_uBitonalThreshold, 128}, {IPLS_dwBitonalDither, 4},
      {IPLS_dwGrayDither, 2},      {IPLS_dwColorDither, 1},       {IPLS_bQuant2Pass, 1},
      {IPLS_nScaleGrayBpp, 4},     {IPLS_nScalePrinterGamma, 50}, {IPLS_nLineHMinLength, 200},
      {IPLS_uBarHeight, 40},       {IPLS_uSkewMaxAngle, 100},     {IPLS_uSkewMinAngle, 1},
      {IPLS_nBorderNoiseWidth, 5}, {IPLS_nSpecWidth, 3},          {IPLS_nSpecHeight, 3},
      {IPLS_nStreakWidth, 1},      {IPLS_nHorzScaleN, 1},         {IPLS_nVertScaleMAct, 1},
      {IPLS_uRotation, 1},         {IPLS_nLineVMaxWidth, 20},     {IPLS_nLineVMaxGap, 2},
      {IPLS_uBarType, 1},          {IPLS_uBarWidth, 3},           {IPLS_uBarPerPageMax, 1},
      {IPLS_dwFilterAlgorithm, 1}, {IPLS_bPalDevice, 0},          {IPLS_bScaleWinGEnable, 0},
      {IPLS_nScaleContrast, 0},    {IPLS_dwElapTime, 0},          {IPLS_bBorderRemove, 0},
  };
  for (auto [id, value] : defaults) EXPECT_EQ(get(settings, id), value) << "property " << id;
  // The count also guards value_properties itself: a walk that stopped early would quietly shrink
  // the INI round trip, which uses the same list.
  EXPECT_EQ(value_properties(settings).size(), 123u) << "128 properties, 5 of them blocks";
  EXPECT_EQ(IPLSettingsOpen(nullptr), ZERR_BAD_POINTER);
}

TEST(IplSettings, SetRules) {
  struct Case {
    const char* what;
    DWORD id;
    LONG value;
    ZERR status;
    // What get() must return afterwards: the accepted value, 1 for a nonzero boolean, or the
    // default when the set was refused.
    LONG stored;
  };
  const Case cases[] = {
      {"outside the allowed bits", IPLS_dwGrayDither, 4, kNotCapable, 2},
      {"no allowed bit", IPLS_dwGrayDither, 0, kNotCapable, 2},
      {"every allowed bit", IPLS_dwGrayDither, 3, 0, 3},
      {"bitonal dither bits", IPLS_dwBitonalDither, 0x1F, 0, 0x1F},
      {"bitonal dither bits", IPLS_dwBitonalDither, 0x20, kNotCapable, 4},
      {"a rotation flag", IPLS_uRotation, 8, 0, 8},
      {"not a rotation flag", IPLS_uRotation, 16, kNotCapable, 1},
      {"an enforced range", IPLS_uBitonalThreshold, 256, ZERR_BAD_VALUE, 128},
      {"an enforced range", IPLS_uBitonalThreshold, 255, 0, 255},
      {"an enforced range", IPLS_nBorderNoiseWidth, 51, ZERR_BAD_VALUE, 5},
      {"an enforced range", IPLS_nSpecWidth, -1, ZERR_BAD_VALUE, 3},
      {"an enforced range", IPLS_nHorzScaleN, 0, ZERR_BAD_VALUE, 1},
      {"an enforced range", IPLS_nScaleGrayBpp, 1, ZERR_BAD_VALUE, 4},
      {"a stated range only", IPLS_nScaleContrast, 500, 0, 500},
      {"a stated range only", IPLS_nScalePrinterGamma, -7, 0, -7},
      {"no range", IPLS_nLineHMinLength, -100000, 0, -100000},
      {"any nonzero boolean is 1", IPLS_bFilterEnable, 5, 0, 1},
      {"a boolean cleared", IPLS_bQuant2Pass, 0, 0, 0},
      {"no capability", IPLS_bScaleWinGEnable, 1, kNotCapable, 0},
      {"no capability", IPLS_bScaleIAEnable, 1, kNotCapable, 0},
      {"zero is always fine", IPLS_bScaleIAEnable, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // A fresh object for each case, so a refused value is seen against the default: 256 for
    // uBitonalThreshold is turned down and 128 stays, while 500 for nScaleContrast is stored
    // because its range is not enforced.
    Settings settings;
    EXPECT_EQ(set(settings, c.id, c.value), c.status) << c.what;
    EXPECT_EQ(get(settings, c.id), c.stored) << c.what;
  }
}

// Two ids, one value.
TEST(IplSettings, DisplayGlobalPaletteHasTwoIds) {
  Settings settings;
  // Written through the first id and read through the second, then the reverse, so neither id can
  // have storage of its own.
  EXPECT_EQ(set(settings, IPLS_bDisplayGlobalPal, 1), 0);
  EXPECT_EQ(get(settings, IPLS_bDisplayGlobalPal2), 1);
  EXPECT_EQ(set(settings, IPLS_bDisplayGlobalPal2, 0), 0);
  EXPECT_EQ(get(settings, IPLS_bDisplayGlobalPal), 0);
}

// Block properties hold records, one an index; they have no default.
TEST(IplSettings, BlockRecords) {
  Settings settings;
  const IPLClipRect line = {10, 20, 300, 4};
  // A record travels by its address in the value argument, where a plain property passes the value
  // itself. Index 499 is the last for clipLineHInfo: 500 gives -158, as does index 1 of
  // clipZoneClip.
  EXPECT_EQ(IPLSettingsSet(settings, IPLS_clipLineHInfo, 499, reinterpret_cast<DWORD_PTR>(&line), sizeof(line)), 0);
  IPLClipRect back{};
  EXPECT_EQ(IPLSettingsGet(settings, IPLS_clipLineHInfo, 499, &back, sizeof(back)), 0);
  EXPECT_EQ(std::memcmp(&back, &line, sizeof(line)), 0);
  EXPECT_EQ(IPLSettingsGet(settings, IPLS_clipLineHInfo, 500, &back, sizeof(back)), -158);
  EXPECT_EQ(IPLSettingsGet(settings, IPLS_clipZoneClip, 1, &back, sizeof(back)), -158);

  IPLBarInfo bar{};
  // The two marks lie far apart, so a copy that stops before byte 275 fails the comparison.
  bar.bytes[0] = 0x42;
  bar.bytes[275] = 0x24;
  EXPECT_EQ(IPLSettingsSet(settings, IPLS_BarInfo, 63, reinterpret_cast<DWORD_PTR>(&bar), sizeof(bar)), 0);
  IPLBarInfo bar_back{};
  EXPECT_EQ(IPLSettingsGet(settings, IPLS_BarInfo, 63, &bar_back, sizeof(bar_back)), 0);
  EXPECT_EQ(std::memcmp(&bar, &bar_back, sizeof(bar)), 0);
  // Index -5 asks for the number of records; 64 makes the index 63 used above the last one.
  DWORD records = 0;
  EXPECT_EQ(IPLSettingsGet(settings, IPLS_BarInfo, -5, &records, 4), 0);
  EXPECT_EQ(records, 64u);

  // Defaults leave the records; every value property returns.
  ASSERT_EQ(set(settings, IPLS_dwCopyOptions, 0), 0);
  // The copy options were just set to 0, so reading 4 again shows that the reset took place, while
  // the record at index 499 must survive the same call.
  EXPECT_EQ(IPLSettingsDefault(settings), 0);
  EXPECT_EQ(get(settings, IPLS_dwCopyOptions), 4);
  EXPECT_EQ(IPLSettingsGet(settings, IPLS_clipLineHInfo, 499, &back, sizeof(back)), 0);
  EXPECT_EQ(std::memcmp(&back, &line, sizeof(line)), 0);
}

TEST(IplSettings, CopyTakesEverything) {
  Settings from, to;
  ASSERT_EQ(set(from, IPLS_uBitonalThreshold, 17), 0);
  const IPLClipRect pick = {1, 2, 3, 4};
  ASSERT_EQ(IPLSettingsSet(from, IPLS_clipPickRect, 0, reinterpret_cast<DWORD_PTR>(&pick), sizeof(pick)), 0);
  // One plain property and one block record stand for the two kinds of storage, and both must
  // arrive. Copying an object onto itself succeeds, and an unknown handle is refused on either
  // side.
  EXPECT_EQ(IPLSettingsCopy(from, to), 0);
  EXPECT_EQ(get(to, IPLS_uBitonalThreshold), 17);
  IPLClipRect back{};
  EXPECT_EQ(IPLSettingsGet(to, IPLS_clipPickRect, 0, &back, sizeof(back)), 0);
  EXPECT_EQ(std::memcmp(&back, &pick, sizeof(pick)), 0);
  EXPECT_EQ(IPLSettingsCopy(from, from), 0);
  EXPECT_EQ(IPLSettingsCopy(from, 0x777), ZERR_BAD_HANDLE);
  EXPECT_EQ(IPLSettingsCopy(0x777, to), ZERR_BAD_HANDLE);
  EXPECT_EQ(IPLSettingsDefault(0x777), ZERR_BAD_HANDLE);
}

// Every value property through an INI section and back into a fresh
// object; blocks stay out of the file.
TEST(IplSettings, IniRoundTrip) {
  Settings written;
  const std::vector<DWORD> ids = value_properties(written);
  // A value each property accepts and that differs from its default where
  // it can: its own maximum when it has a range, else an allowed bit set or
  // a number of its own.
  for (DWORD id : ids) {
    DWORD type = 0;
    ASSERT_EQ(IPLSettingsGet(written, id, -7, &type, 4), 0);
    // Derived from the id, so no two properties without a range share a number and a value read
    // back under the wrong key is noticed.
    LONG value = LONG(id) * 3 + 1;
    // Type 5 is a boolean, so the opposite of its present value is the one that differs from the
    // default.
    if (type == 5) value = get(written, id) == 0 ? 1 : 0;
    // Type 6 holds flag bits. Index -1 gives a value made of accepted bits, since an arbitrary
    // number could carry a bit that is refused.
    if (type == 6) {
      ASSERT_EQ(IPLSettingsGet(written, id, -1, &value, 4), 0);
    }
    // Index -4 gives the maximum. It is asked last and overrides the choices above; a failed query
    // or a maximum of 0 leaves them standing. For uBitonalThreshold this gives 255, the number
    // looked for in the file below.
    LONG maximum = 0;
    if (IPLSettingsGet(written, id, -4, &maximum, 4) == 0 && maximum != 0) value = maximum;
    const ZERR status = set(written, id, value);
    if (status == kNotCapable) continue;  // the booleans without a capability
    ASSERT_EQ(status, 0) << id;
  }
  ASSERT_EQ(IPLSettingsIniWrite(written, "IPLTEST.INI", "Display"), 0);

  // Starts from the defaults, so a key that was not written or not read shows as a difference
  // wherever the written value is not the default.
  Settings read;
  ASSERT_EQ(IPLSettingsIniRead(read, "IPLTEST.INI", "Display"), 0);
  for (DWORD id : ids) EXPECT_EQ(get(read, id), get(written, id)) << "property " << id;

  // A file name without a directory lands in the Windows directory, as it does with the Windows
  // profile functions.
  const std::string text = ztest::read_file(ztest::native("C:\\WINDOWS\\IPLTEST.INI"));
  EXPECT_NE(text.find("bDisplayGlobalPal="), std::string::npos);
  EXPECT_NE(text.find("uBitonalThreshold=255"), std::string::npos);
  for (const char* block : {"clipLineHInfo", "clipLineVInfo", "BarInfo", "clipPickRect", "clipZoneClip"}) {
    EXPECT_EQ(text.find(block), std::string::npos) << block;
  }
}

// A key that is missing keeps the value; one out of range stops the read.
TEST(IplSettings, IniReadKeepsMissingKeys) {
  ztest::write_file("C:\\WINDOWS\\IPLTEST.INI", "[Print]\nnSpecWidth=7\n");
  Settings settings;
  // 55 differs from the default of 40, so a read that reset properties whose keys are missing
  // would be caught.
  ASSERT_EQ(set(settings, IPLS_uBarHeight, 55), 0);
  EXPECT_EQ(IPLSettingsIniRead(settings, "IPLTEST.INI", "Print"), 0);
  EXPECT_EQ(get(settings, IPLS_nSpecWidth), 7);
  EXPECT_EQ(get(settings, IPLS_uBarHeight), 55);

  ztest::write_file("C:\\WINDOWS\\IPLTEST.INI", "[Print]\nuBitonalThreshold=300\n");
  // 300 is above the enforced limit of 255. The read returns the same status as a direct set
  // would, and the default of 128 stays.
  EXPECT_EQ(IPLSettingsIniRead(settings, "IPLTEST.INI", "Print"), ZERR_BAD_VALUE);
  EXPECT_EQ(get(settings, IPLS_uBitonalThreshold), 128);

  EXPECT_EQ(IPLSettingsIniRead(settings, nullptr, "Print"), ZERR_NULL);
  EXPECT_EQ(IPLSettingsIniWrite(settings, "IPLTEST.INI", nullptr), ZERR_NULL);
  EXPECT_EQ(IPLSettingsIniWrite(0x4321, "IPLTEST.INI", "Print"), ZERR_BAD_HANDLE);
}

}  // namespace
