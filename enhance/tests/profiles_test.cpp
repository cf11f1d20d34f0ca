// Settings profiles: loading, saving, listing, deleting, the registry's
// active profile name, and names that must not leave the Windows directory.

#include <cstring>

#include "osprey_fixture.h"
#include "setting_map.h"
#include "win/registry.h"

namespace {

using ospreytest::BoardTest;
using ospreytest::windows_file;

// Tests COspreySettingMap's profiles on a map built over the fixture's scheduler. A profile is a
// .cps file in the Windows directory; ConfigActive names the current one, Serialize(true) loads it
// and Serialize(false) saves it. The two registry_name overloads write and read the name that
// Build starts from and that the map's destruction stores again. A test that plants a registry
// name or its file must therefore do so before build().
void registry_name(const char* name) {
  HKEY key = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Zivra\\Osprey\\1.0\\Settings", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, "Active profile name", 0, REG_SZ, reinterpret_cast<const BYTE*>(name),
                           static_cast<DWORD>(std::strlen(name) + 1)),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

std::string registry_name() {
  HKEY key = 0;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Zivra\\Osprey\\1.0\\Settings", 0, KEY_READ, &key) != 0) return "";
  // Stays empty if the query fails, so a missing value reads as "".
  char text[260] = "";
  DWORD size = sizeof text;
  DWORD type = 0;
  RegQueryValueExA(key, "Active profile name", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(key);
  return text;
}

class Profiles : public BoardTest {
 protected:
  // A failed ASSERT here leaves only build(), not the test that called it. The log is cleared once
  // more so that what Build did on the board is not counted.
  void build() {
    settings_ = std::make_unique<COspreySettingMap>();
    ASSERT_EQ(settings_->Build(whelk()), 0);
    clear_log();
  }
  LONG get(DWORD id) {
    // A conspicuous start value, so an answer that was never written is not taken for a setting.
    LONG v = 0x7FFFFFFF;
    EXPECT_EQ(settings_->GetLong(id, 0, &v), 0) << std::hex << id;
    return v;
  }
  std::string text(DWORD id) {
    char t[260] = "";
    EXPECT_EQ(settings_->GetText(id, t, sizeof t), 0);
    return t;
  }
  // Asks for index 0, 1, 2 and so on until the first nonzero status, which marks the end of the
  // list.
  std::vector<std::string> names() {
    std::vector<std::string> all;
    char t[260] = "";
    for (LONG i = 0; settings_->GetChoiceText(Osprey_SettingID_ConfigAllNames, i, sizeof t, t) == 0; ++i) {
      all.push_back(t);
    }
    return all;
  }
  std::unique_ptr<COspreySettingMap> settings_;
};

// Brightness is the only key with a value: 0x46 is 4*16+6 = 70. Contrast has no key and Shadow an
// empty one, so both keep what was set before the load.
TEST_F(Profiles, AMissingKeyKeepsTheCurrentValue) {
  build();
  ztest::write_file(windows_file("Bright.cps"), "[UI Settings]\r\nBrightness=0x46\r\nShadow=\r\n");
  ASSERT_EQ(settings_->SetLong(Osprey_SettingID_Contrast, 0, 33), 0);
  ASSERT_EQ(settings_->SetLong(Osprey_SettingID_Shadow, 0, 12), 0);
  ASSERT_EQ(settings_->SetText(Osprey_SettingID_ConfigActive, "Bright"), 0);
  // Drops the lines of the sets above, so that the last check sees only what the load itself does.
  clear_log();
  ASSERT_EQ(settings_->Serialize(true), 0);
  EXPECT_EQ(get(Osprey_SettingID_Brightness), 70);
  EXPECT_EQ(get(Osprey_SettingID_Contrast), 33);  // not its default 60
  EXPECT_EQ(get(Osprey_SettingID_Shadow), 12);    // an empty text is no value
  EXPECT_EQ(log_of("set "), std::vector<std::string>{});  // a load alone writes nothing to the board
}

TEST_F(Profiles, ASaveWritesPersistentSettingsOnlyAndListsTheProfile) {
  build();
  ASSERT_EQ(settings_->SetText(Osprey_SettingID_ConfigActive, "Night"), 0);
  ASSERT_EQ(settings_->SetLong(Osprey_SettingID_RotateEnable, 0, 1), 0);
  ASSERT_EQ(settings_->SetLong(Osprey_SettingID_PolarRotateDir, 0, 3), 0);
  ASSERT_EQ(settings_->Serialize(false), 0);
  const std::string saved = ztest::read_file(windows_file("Night.cps"));
  EXPECT_NE(saved.find("PolarRotateDir=3\r\n"), std::string::npos);
  // The leading newline ties the match to the start of a line, so a longer key with the same
  // ending would not count.
  EXPECT_EQ(saved.find("\nRotateEnable="), std::string::npos);  // never saved
  EXPECT_EQ(saved.find("DialogReturnCode"), std::string::npos);  // not persistent
  const auto all = names();
  // The new profile and "Default settings", which exists after every build() without a planted
  // name.
  EXPECT_EQ(all.size(), 2u);
  EXPECT_NE(std::find(all.begin(), all.end(), "Night"), all.end());
  EXPECT_EQ(settings_->SetText(Osprey_SettingID_ConfigAllNames, "x"), ZERR_READ_ONLY);
}

// Build alone loads the profile, as no Serialize is called. The active name keeps the registry's
// spelling, while the list shows the file's; the .CPS ending matches too.
TEST_F(Profiles, TheRegistryNameSelectsAProfileWithoutRegardToCase) {
  ztest::write_file(windows_file("Night Shift.CPS"), "[UI Settings]\r\nBrightness=20\r\n");
  registry_name("NIGHT shift");
  build();
  EXPECT_EQ(get(Osprey_SettingID_Brightness), 20);
  EXPECT_EQ(text(Osprey_SettingID_ConfigActive), "NIGHT shift");
  // The names are given in the files' own spelling.
  const auto all = names();
  EXPECT_NE(std::find(all.begin(), all.end(), "Night Shift"), all.end());
  // Destroying the settings remembers the active name.
  ASSERT_EQ(settings_->SetText(Osprey_SettingID_ConfigActive, "Default settings"), 0);
  settings_.reset();
  EXPECT_EQ(registry_name(), "Default settings");
}

TEST_F(Profiles, ARegistryNameWithoutAFileChangesNothing) {
  registry_name("Gone");
  build();
  EXPECT_EQ(text(Osprey_SettingID_ConfigActive), "Default settings");
}

TEST_F(Profiles, DeletingAProfile) {
  build();
  EXPECT_EQ(settings_->SetText(Osprey_SettingID_DeleteConfigName, "Missing"), kZerrNotComplete);
  EXPECT_EQ(names(), std::vector<std::string>{"Default settings"});
  // The case differs from the file's name, yet the file is found and deleted.
  EXPECT_EQ(settings_->SetText(Osprey_SettingID_DeleteConfigName, "default SETTINGS"), 0);
  EXPECT_FALSE(ztest::file_exists(windows_file("Default settings.cps")));
  EXPECT_TRUE(names().empty());
  char t[16] = "";
  // With no profile left, index 0 already answers the status that ends the list.
  EXPECT_EQ(settings_->GetChoiceText(Osprey_SettingID_ConfigAllNames, 0, sizeof t, t), -32508);
  EXPECT_EQ(text(Osprey_SettingID_ConfigActive), "Default settings");  // deleting the active one keeps it
}

// The planted files are where the bad names would lead: ..\x to C:\x.cps and a/b to a
// subdirectory. A delete that followed the path would remove one, and a load would bring
// Brightness 1 or 2 instead of 50.
TEST_F(Profiles, NamesThatLeaveTheWindowsDirectoryAreRefused) {
  build();
  const std::string planted = ztest::native("C:\\x.cps");
  ztest::write_file(planted, "[UI Settings]\r\nBrightness=1\r\n");
  ztest::write_file(windows_file("a/b.cps"), "[UI Settings]\r\nBrightness=2\r\n");
  const char* bad[] = {"..\\x", "../x", "a/b", "a\\b", "c:x", "", "tab\there", ".."};
  for (const char* name : bad) {
    SCOPED_TRACE(name);
    EXPECT_EQ(settings_->SetText(Osprey_SettingID_DeleteConfigName, name), ZERR_BAD_PARAM);
    EXPECT_EQ(settings_->SetText(Osprey_SettingID_ConfigActive, name), ZERR_BAD_PARAM);
  }
  EXPECT_TRUE(ztest::file_exists(planted));
  EXPECT_TRUE(ztest::file_exists(windows_file("a/b.cps")));
  // The refused names have not replaced the active one, so the load below reads the default
  // profile.
  EXPECT_EQ(text(Osprey_SettingID_ConfigActive), "Default settings");
  EXPECT_EQ(settings_->Serialize(true), 0);
  EXPECT_EQ(get(Osprey_SettingID_Brightness), 50);
  // A name that is only odd is a name.
  EXPECT_EQ(settings_->SetText(Osprey_SettingID_ConfigActive, "v1.2 (draft)"), 0);
  EXPECT_EQ(settings_->Serialize(false), 0);
  EXPECT_TRUE(ztest::file_exists(windows_file("v1.2 (draft).cps")));
}

// The same outside path as above, but arriving through the registry, which Build reads without a
// SetText call from the test.
TEST_F(Profiles, APlantedRegistryNameIsNoPath) {
  ztest::write_file(ztest::native("C:\\x.cps"), "[UI Settings]\r\nBrightness=1\r\n");
  registry_name("..\\x");
  build();
  EXPECT_EQ(get(Osprey_SettingID_Brightness), 50);
  EXPECT_EQ(text(Osprey_SettingID_ConfigActive), "Default settings");
}

}  // namespace
