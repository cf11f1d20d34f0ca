// The module routines: the branding read from a test registry, the About
// data read from a hub, and the decimal text in point and comma locales.

#include <gtest/gtest.h>

#include <string>

#include "module_routines.h"
#include "recording_hub.h"
#include "vendor.h"
#include "win/registry.h"

using namespace osprey;

namespace {

// Writes exactly the bytes given, with no NUL added, so a test decides on the terminator, the
// length and the type itself. The key is created if it does not exist.
void store(const char* name, DWORD type, const std::string& bytes) {
  HKEY key = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kVendorKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                           static_cast<DWORD>(bytes.size())),
            ERROR_SUCCESS);
  RegCloseKey(key);
}
// A string value stored the usual way: with its terminating NUL.
void store_text(const char* name, const std::string& text) { store(name, REG_SZ, text + '\0'); }
// The result is ignored on purpose of use: with no key there is nothing to delete, and the call
// may simply fail.
void clear_vendor_key() { RegDeleteKeyA(HKEY_LOCAL_MACHINE, kVendorKey); }

// Stores the separator with its NUL, hence the length plus one, and then has the module read it
// again; without that last call the routines would go on with the separator read before.
void set_decimal_separator(const char* sep) {
  HKEY key = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\International", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, "sDecimal", 0, REG_SZ, reinterpret_cast<const BYTE*>(sep), static_cast<DWORD>(strlen(sep) + 1));
  RegCloseKey(key);
  InitDecimalSeparator();
}

// The key is removed before a test, so that absent values really are absent, and again afterwards,
// so that nothing stored reaches the next test.
class Vendor : public testing::Test {
 protected:
  void SetUp() override { clear_vendor_key(); }
  void TearDown() override { clear_vendor_key(); }
};

}  // namespace

// The code must match exactly: other case or a trailing blank gives the plain edition, frame 100.
// The explicit lengths count the terminating NUL, so LORIS is 6 bytes. The last row is 6 + 294 =
// 300 bytes and is refused for its length, although the text before its first NUL is a valid code.
TEST_F(Vendor, TheOemCodeSelectsTheEdition) {
  const DWORD one = 1;
  struct Case {
    const char* what;
    std::string bytes;
    DWORD type;
    int frame;
    const char* title;
  } cases[] = {
      {"LORIS stored the usual way", std::string("LORIS", 6), REG_SZ, 103, "Loris Clearvane"},
      {"lower case", std::string("loris", 6), REG_SZ, 100, "Clearvane"},
      {"a trailing blank", std::string("LORIS \0", 7), REG_SZ, 100, "Clearvane"},
      {"TANAGER", std::string("TANAGER", 8), REG_SZ, 101, "Fairway Clearvane"},
      {"DUNMORE1", std::string("DUNMORE1", 9), REG_SZ, 102, "Dunmore Clearvane"},
      {"a DWORD", std::string(reinterpret_cast<const char*>(&one), 4), REG_DWORD, 100, "Clearvane"},
      {"300 bytes", std::string("LORIS", 6) + std::string(294, 'x'), REG_SZ, 100, "Clearvane"},
  };
  for (const Case& c : cases) {
    // Each row begins without a key, so a code from the row before cannot decide the result.
    clear_vendor_key();
    store("OEMCODE", c.type, c.bytes);
    LoadVendorSettings();
    EXPECT_EQ(g_nAboutFrame, c.frame) << c.what;
    EXPECT_EQ(g_sProductTitle, c.title) << c.what;
  }
  clear_vendor_key();
  LoadVendorSettings();
  EXPECT_EQ(g_nAboutFrame, 100) << "no code";
  EXPECT_EQ(g_sProductTitle, "Clearvane");
  EXPECT_EQ(g_sOEMCode, "");
}

TEST_F(Vendor, TextsEndAtTheirNulAndTakeDefaultsWhenAbsent) {
  // Nothing is stored yet, so this load yields the defaults.
  LoadVendorSettings();
  EXPECT_EQ(g_sStopCaption, "&Abort");
  EXPECT_EQ(g_sHelpFile, "CVNHelp.hlp");
  // The caption shown for the mail address is the address without its mailto: prefix.
  EXPECT_EQ(g_sEmailCaption + "", StripMailto(g_sSupportEmail));
  EXPECT_TRUE(g_sSupportEmail.starts_with("mailto:"));
  EXPECT_FALSE(g_sSupportURL.empty());
  EXPECT_FALSE(g_sOnlineURL.empty());

  store_text("OEMSTOPTABDLG", "&Stop Scan");
  store_text("OEMHELP", "LORIS.HLP");
  store_text("OEMURL", "http://loris.example.com/");
  store_text("OEMEmail", "mailto:help@example.com");
  store_text("OEMCVNURL", "http://loris.example.com/cvn");
  LoadVendorSettings();
  EXPECT_EQ(g_sStopCaption, "&Stop Scan");
  EXPECT_EQ(g_sHelpFile, "LORIS.HLP");
  EXPECT_EQ(g_sSupportURL, "http://loris.example.com/");
  EXPECT_EQ(g_sSupportEmail, "mailto:help@example.com");
  EXPECT_EQ(g_sEmailCaption, "help@example.com");
  EXPECT_EQ(g_sOnlineURL, "http://loris.example.com/cvn");

  // Changes two values and leaves the others stored. The help text takes 301 bytes with its NUL,
  // and the load must return to the default name instead of keeping LORIS.HLP from the load
  // before.
  store_text("OEMEmail", "help@example.com");
  store("OEMHELP", REG_SZ, std::string(300, 'h') + '\0');
  LoadVendorSettings();
  EXPECT_EQ(g_sEmailCaption, "help@example.com") << "without the prefix: unchanged";
  EXPECT_EQ(g_sHelpFile, "CVNHelp.hlp") << "300 bytes count as absent";
}

// Firmware text is put in capitals, an empty serial becomes N/A, and a serial is cut to 12
// characters: the 20 letters A to T end at L. The label keeps blanks, while the query turns them
// into plus signs.
TEST(AboutData, LabelsAndTheOnlineQuery) {
  struct Case {
    std::string firmware, serial, shown_firmware, shown_serial, query;
  } cases[] = {
      {"v2.10 beta", "", "V2.10 BETA", "N/A",
       "?CVNSoftwareVersion=V1.03.74&CVNFirmwareVersion=V2.10+BETA&CVNSerialNumber=N/A"},
      {"1.0", "ABCDEFGHIJKLMNOPQRST", "1.0", "ABCDEFGHIJKL",
       "?CVNSoftwareVersion=V1.03.74&CVNFirmwareVersion=1.0&CVNSerialNumber=ABCDEFGHIJKL"},
      {"x", "12 34", "X", "12 34", "?CVNSoftwareVersion=V1.03.74&CVNFirmwareVersion=X&CVNSerialNumber=12+34"},
  };
  for (const Case& c : cases) {
    tabdlgtest::RecordingHub hub;
    hub.texts[Osprey_SettingID_WrenVersionStr] = c.firmware;
    hub.texts[Osprey_SettingID_WrenSerialStr] = c.serial;
    // The address is set anew for each row because LoadAboutData extends it in place; otherwise
    // the second row would carry two queries. The blank in it shows that the base address is
    // encoded too.
    g_sOnlineURL = "http://www.example.com/cvn online";
    std::string label;
    ASSERT_TRUE(LoadAboutData(&hub, label)) << c.firmware;
    EXPECT_EQ(label, "Software version: V1.03.74      Firmware version: " + c.shown_firmware + "\r\n" +
                         "   Serial Number: " + c.shown_serial);
    EXPECT_EQ(g_sOnlineURL, "http://www.example.com/cvn+online" + c.query);
  }
  // A failing read changes nothing.
  tabdlgtest::RecordingHub hub;
  // Just the serial read fails. Label and address must both stay as they were, so neither may be
  // changed before the reads have succeeded.
  hub.failing[Osprey_SettingID_WrenSerialStr] = E_FAIL;
  g_sOnlineURL = "http://www.example.com/";
  std::string label = "before";
  EXPECT_FALSE(LoadAboutData(&hub, label));
  EXPECT_EQ(label, "before");
  EXPECT_EQ(g_sOnlineURL, "http://www.example.com/");
  // The blank becomes a plus sign and the embedded NUL is dropped without ending the text: five
  // bytes in, four characters out.
  EXPECT_EQ(EncodeQueryText(std::string("a b\0c", 5)), "a+bc");
}

// Digits past the second are cut, not rounded: 12.345 gives 12.34. Missing ones are filled with
// zeros, so 7 gives 7.00. In the comma locale a point is accepted as well and shown as a comma.
// Empty text gives .00 and the value 0.
TEST(NormalizeDecimal, CutsToTwoDecimalsInTheLocalesWay) {
  struct Case {
    const char* sep;
    const char* text;
    const char* shown;
    float value;
  } cases[] = {
      {",", "12.345", "12,34", 12.34f}, {",", "7", "7,00", 7.0f},       {",", "3,5", "3,50", 3.5f},
      {",", "-1.50", "-1,50", -1.5f},   {",", "-0.25", "-0,25", -0.25f}, {",", "3,456", "3,45", 3.45f},
      {".", "12.345", "12.34", 12.34f}, {".", "7", "7.00", 7.0f},       {".", "-1.50", "-1.50", -1.5f},
      {".", "-0.25", "-0.25", -0.25f},  {".", "359.5", "359.50", 359.5f}, {".", "", ".00", 0.0f},
  };
  for (const Case& c : cases) {
    set_decimal_separator(c.sep);
    // Starts at a value that no row expects, so a call that left it unset would fail, even in the
    // row that expects 0.
    float value = 99;
    EXPECT_EQ(NormalizeDecimal(c.text, value), c.shown) << c.sep << " " << c.text;
    EXPECT_FLOAT_EQ(value, c.value) << c.sep << " " << c.text;
  }
  // Puts the point back for the tests that run later in this process.
  set_decimal_separator(".");
}
