// The binary settings file: values and records, the default file, picked
// settings files (fixtures written as text), and hostile files.

#include <gtest/gtest.h>

#include "encode.h"
#include "firmware/image.h"
#include "translate.h"
#include "uploader_fixture.h"

namespace uploadertest {
namespace {

using uploader::Bytes;

// A NUL stands inside one key and inside one section name. This must stay an array: its sizeof
// gives the full length, while a char pointer would be read only up to the first NUL.
constexpr char kNulFile[] =
    "[SPP_INI_IOL]\r\nSPP_INI_IOL_OUTPUT_CHANNELS\0=1\r\nSPP_INI_IOL_OUTPUT_CHANNELS=2\r\n"
    "[SPP_INI_MISC\0]\r\nSPP_INI_MISC_ADAPTERCODE=1\r\n";

// Built once and shared as const by the tests, which is enough since none of them places values in
// it.
const uploader::SettingsKeyTable& table() {
  static const uploader::SettingsKeyTable built = [] {
    uploader::SettingsKeyTable t;
    uploader::BuildKeyTable(t);
    return t;
  }();
  return built;
}

// Goes from text to bytes without touching a file; a std::string argument keeps any NUL bytes in
// it.
std::optional<Bytes> translate_text(const std::string& text) {
  return uploader::TranslateText(table(), uploader::SettingsText(text));
}

// Key id and width as two bytes each, then the value with its high byte first. record(1, 2, 0x102)
// gives 00 01 00 02 01 02. It is built by hand here so that a mistake in the encoder cannot hide
// in the expected bytes.
Bytes record(uint8_t key, uint8_t width, uint64_t value) {
  Bytes r{0, key, 0, width};
  // A width of 5 shifts by 32 bits, which is why `value` has 64.
  for (int i = width - 1; i >= 0; --i) r.push_back(static_cast<uint8_t>(value >> (8 * i)));
  return r;
}

// The length covers the six header bytes as well: one record with a 4-byte value is 8 bytes, so
// the length is 14, written 00 00 00 0E. The top two length bytes are fixed at 0, so this helper
// serves only blocks below 65536 bytes.
Bytes block(uint8_t section, const std::vector<Bytes>& records) {
  Bytes body;
  for (const auto& r : records) body.insert(body.end(), r.begin(), r.end());
  const auto length = static_cast<uint32_t>(body.size() + 6);
  Bytes b{0, section, 0, 0, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// With no blocks it gives the 8-byte header alone, which is the expected result for a text without
// a known section.
Bytes file_of(const std::vector<Bytes>& blocks) {
  Bytes f{'.', 'i', 'n', 'i', 0, 0, 0, 1};
  for (const auto& b : blocks) f.insert(f.end(), b.begin(), b.end());
  return f;
}

TEST(EncodeValue, NumbersAndHexadecimalInTheirWidth) {
  struct Case {
    const char* text;
    uint16_t width;
    std::optional<Bytes> bytes;
  };
  // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Negative numbers take the
  // full 32-bit two's complement form, so "-1" does not fit two bytes. Leading zeros of a
  // hexadecimal value do not count against the width: "0x00FF" fits one byte, "0x123" does not.
  const Case cases[] = {
      {"128", 2, Bytes{0x00, 0x80}},
      {"-5", 4, Bytes{0xFF, 0xFF, 0xFF, 0xFB}},
      {"3", 4, Bytes{0, 0, 0, 3}},
      {"0", 2, Bytes{0, 0}},
      {"0x10203", 5, Bytes{0, 0, 1, 2, 3}},
      {"0X1f", 1, Bytes{0x1F}},
      {"0x", 2, Bytes{0, 0}},
      {"7x", 4, Bytes{0, 0, 0, 0}},
      {"0x00FF", 1, Bytes{0xFF}},
      {"2.5", 1, Bytes{2}},
      {"3.5", 1, Bytes{4}},
      {"-0.4", 2, Bytes{0, 0}},
      {" 12 ", 1, Bytes{12}},
      {"2147483647", 4, Bytes{0x7F, 0xFF, 0xFF, 0xFF}},
      {"-2147483648", 4, Bytes{0x80, 0, 0, 0}},
      {"255", 1, Bytes{0xFF}},
      // Not encodable: the line is dropped.
      {"256", 1, std::nullopt},
      {"-1", 2, std::nullopt},
      {"0x123", 1, std::nullopt},
      {"0xZZ", 2, std::nullopt},
      {"0x1G", 4, std::nullopt},
      {"2147483648", 4, std::nullopt},
      {"-2147483649", 4, std::nullopt},
      {"", 2, std::nullopt},
      {"abc", 2, std::nullopt},
      {"1e3", 4, std::nullopt},
      {"advanced", 4, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(uploader::EncodeValue(c.text, c.width), c.bytes) << c.text;
}

TEST(EncodeRecord, TheWorkedRecords) {
  const auto gsl = table().sections[1];
  struct Case {
    size_t section;
    const char* line_key;
    const char* value;
    Bytes bytes;
  };
  // In the first case 0x46 is key id 70 and 00 80 is 128 in two bytes. In the second, -5 becomes
  // 2^32 - 5, or FF FF FF FB.
  const Case cases[] = {
      {1, "SPP_INI_GSL_BRIGHTNESS_FRONT", "128", {0x00, 0x46, 0x00, 0x02, 0x00, 0x80}},
      {1, "SPP_INI_GSL_GAMMA_FRONT", "-5", {0x00, 0x07, 0x00, 0x04, 0xFF, 0xFF, 0xFF, 0xFB}},
      {1, "SPP_INI_GSL_WARNINGMODE", "3", {0x00, 0x01, 0x00, 0x04, 0x00, 0x00, 0x00, 0x03}},
      {4, "SPP_INI_IIL_SCANNER_PAD_LINES", "0x10203", {0x00, 0x03, 0x00, 0x05, 0x00, 0x00, 0x01, 0x02, 0x03}},
  };
  for (const Case& c : cases) {
    // Id and width come from the table, not from the case, so a wrong row there fails this test as
    // well.
    const auto* row = uploader::FindRow(table().sections[c.section], c.line_key);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(uploader::EncodeRecord(row->id, row->width, c.value), c.bytes) << c.line_key;
  }
  EXPECT_EQ(uploader::EncodeRecord(70, 2, "256x"), std::nullopt);
  // The same number in two widths: the spare byte goes in front as a zero.
  EXPECT_EQ(uploader::EncodeSmallNumber(9, 2), (Bytes{0, 9}));
  EXPECT_EQ(uploader::EncodeSmallNumber(9, 1), (Bytes{9}));
}

// The backslash stays in the result, so a file name can be put straight after it; a bare file name
// has no folder and gives an empty text.
TEST(GetCurrentDirectory, UpToTheLastBackslash) {
  EXPECT_EQ(uploader::getCurrentDirectory("C:\\ZPM\\fuj_409x.ini"), "C:\\ZPM\\");
  EXPECT_EQ(uploader::getCurrentDirectory("C:\\a\\b\\"), "C:\\a\\b\\");
  EXPECT_EQ(uploader::getCurrentDirectory("fuj_409x.ini"), "");
  EXPECT_EQ(uploader::getCurrentDirectory(""), "");
}

// The wizard's file with every page at its defaults: 524 bytes, section 1
// with 72 records (the empty MAX_CORNER line gives none), the closing block.
TEST(Translate, TheDefaultFile) {
  const auto bytes = translate_text(read_fixture("default_fuj_409x.ini"));
  ASSERT_TRUE(bytes);
  // 8 header bytes, a block of 510 and the closing block of 6. The 510 are 6 for the block header,
  // 72 record headers of 4 bytes, and 216 bytes of values.
  ASSERT_EQ(bytes->size(), 524u);
  // The file header, then section id 00 01 and the length 00 00 01 FE, which is 510.
  EXPECT_EQ(Bytes(bytes->begin(), bytes->begin() + 14), (Bytes{'.', 'i', 'n', 'i', 0, 0, 0, 1, 0, 1, 0, 0, 0x01, 0xFE}))
      << "length field 510";
  EXPECT_EQ(Bytes(bytes->end() - 6, bytes->end()), (Bytes{0, 0, 0, 0, 0, 6}));
  std::vector<firmware::SettingsRecord> records;
  ASSERT_TRUE(firmware::walk_settings(*bytes, &records)) << "the scanner walks it to its end";
  ASSERT_EQ(records.size(), 72u);
  // Section 1, key 1, width 4, value 3: the WARNINGMODE line, which the settings file lists first.
  EXPECT_EQ(records[0], (firmware::SettingsRecord{1, 1, 4, 3})) << "the trapping mode leads, in table order";
  EXPECT_NE(std::find(records.begin(), records.end(), firmware::SettingsRecord{1, 70, 2, 128}), records.end());
  // Searching by key alone is enough here, because section 1 is the only one in this file with
  // records.
  const auto gamma = std::find_if(records.begin(), records.end(), [](const auto& r) { return r.key == 7; });
  ASSERT_NE(gamma, records.end());
  EXPECT_EQ(gamma->value, 0u);
  const auto offset = std::find_if(records.begin(), records.end(), [](const auto& r) { return r.key == 50; });
  ASSERT_NE(offset, records.end());
  // Values come back unsigned, so -282 shows as 2^32 - 282.
  EXPECT_EQ(offset->value, 0xFFFFFEE6u) << "-282";
}

// Settings files a person picks, each with the blocks it must give.
TEST(Translate, PickedFiles) {
  struct Case {
    const char* name;
    std::string text;
    Bytes expected;
  };
  // Expected bytes follow the text's own order, so section 8 stands before section 2 in the first
  // case. In the case with values holding =, a line splits at its first equals sign: "1=2" becomes
  // the value, is no number and is dropped, and section 10 is left with an empty block.
  const Case cases[] = {
      {"an unknown first section is passed over, the rest in file order",
       "[OTHER]\r\nA=1\r\n[SPP_INI_LED]\r\nSPP_INI_LED_FASTPERIOD=0x0102\r\n[SPP_INI_HCL]\r\n"
       "SPP_INI_HCL_AUTOPRESCANS=2\r\n",
       file_of({block(8, {record(1, 2, 0x102)}), block(2, {record(3, 2, 2)})})},
      {"an empty section gives a 6-byte block", "[SPP_INI_MISC]\r\n[SPP_INI_INVALID]\r\n",
       file_of({block(10, {}), block(0, {})})},
      {"a line without = hides the rest of its section",
       "[SPP_INI_I2C]\r\nSPP_INI_I2C_FREQUENCY=7\r\nno equals here\r\nSPP_INI_I2C_IRQLEVEL=9\r\n",
       file_of({block(7, {record(2, 1, 7)})})},
      {"a key in other letter case matches nothing",
       "[SPP_INI_I2C]\r\nspp_ini_i2c_frequency=7\r\nSPP_INI_I2C_IRQLEVEL=9\r\n",
       file_of({block(7, {record(3, 1, 9)})})},
      {"the same key twice gives two records", "[SPP_INI_IOL]\r\nSPP_INI_IOL_OUTPUT_CHANNELS=1\r\n"
       "SPP_INI_IOL_OUTPUT_CHANNELS=2\r\n",
       file_of({block(5, {record(1, 4, 1), record(1, 4, 2)})})},
      {"only the scanner's spelling of the region brightness matches",
       "[SPP_INI_GSL]\r\nSPP_INI_GSL_BRIGHTNESS_REGION2_FRONT=5\r\nSPP_INI_GSL_BRIGTHNESS_REGION2_FRONT=6\r\n",
       file_of({block(1, {record(86, 2, 6)})})},
      {"a value that needs more bytes than its width is dropped",
       "[SPP_INI_I2C]\r\nSPP_INI_I2C_FREQUENCY=256\r\nSPP_INI_I2C_IRQLEVEL=255\r\n",
       file_of({block(7, {record(3, 1, 255)})})},
      {"a section name in other letter case is no section", "[spp_ini_iol]\r\nSPP_INI_IOL_OUTPUT_CHANNELS=1\r\n",
       file_of({})},
      {"blanks, comments, LF and lone CR line ends, values holding =",
       "; made by hand\n[ SPP_INI_IOL ]\r  SPP_INI_IOL_OUTPUT_CHANNELS = 3 \n\n[SPP_INI_MISC]\nSPP_INI_MISC_ADAPTERCODE=1=2\n",
       file_of({block(5, {record(1, 4, 3)}), block(10, {})})},
      {"truncated in the middle of a line", "[SPP_INI_IOL]\r\nSPP_INI_IOL_OUTPUT_CHANNELS=1\r\nSPP_INI_IOL_OUT",
       file_of({block(5, {record(1, 4, 1)})})},
      {"a UTF-8 byte-order mark before the first section hides nothing",
       "\xEF\xBB\xBF[SPP_INI_IOL]\r\nSPP_INI_IOL_OUTPUT_CHANNELS=1\r\n[SPP_INI_INVALID]\r\n",
       file_of({block(5, {record(1, 4, 1)}), block(0, {})})},
      {"NUL bytes in a line and in a section name match nothing",
       std::string(kNulFile, sizeof kNulFile - 1),
       file_of({block(5, {record(1, 4, 2)})})},
  };
  for (const Case& c : cases) {
    const auto bytes = translate_text(c.text);
    // Odd input is no failure: unknown names and bad values are left out, and the translation
    // still gives a file.
    ASSERT_TRUE(bytes) << c.name;
    EXPECT_EQ(*bytes, c.expected) << c.name;
    // The header alone is no settings file the scanner takes; the wizard
    // never sends it, as its file holds no setting.
    EXPECT_EQ(firmware::walk_settings(*bytes, nullptr), bytes->size() > 8) << c.name;
  }
}

// Hostile files give a clear outcome quickly and never a half-written file.
TEST(Translate, HostileFiles) {
  // One value of about a million decimal digits and one of as many hexadecimal digits, so that
  // both ways of reading a number meet an input far beyond their range.
  std::string huge_value = "[SPP_INI_IOL]\r\nSPP_INI_IOL_OUTPUT_CHANNELS=" + std::string(1 << 20, '7') + "\r\n" +
                           "SPP_INI_IOL_OUTPUT_CHANNELS=0x" + std::string(1 << 20, 'F') + "\r\n";
  auto bytes = translate_text(huge_value);
  ASSERT_TRUE(bytes);
  // Both lines are dropped, but the section was found, so its empty block remains.
  EXPECT_EQ(*bytes, file_of({block(5, {})})) << "values too long for any width are dropped";

  std::string many;
  // None of these 5000 names is in the table. The known section stands last, so a limit on the
  // number of sections read would lose it.
  for (int i = 0; i < 5000; ++i) many += "[S" + std::to_string(i) + "]\r\nK=1\r\n";
  many += "[SPP_INI_MISC]\r\nSPP_INI_MISC_ADAPTERCODE=4\r\n";
  bytes = translate_text(many);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, file_of({block(10, {record(1, 4, 4)})})) << "the 5001st section is seen";

  std::string long_block = "[SPP_INI_IOL]\r\n";
  // Each line gives an 8-byte record, so the block would be 4100 * 8 + 6 = 32806 bytes. 4095
  // records, 32766 bytes, are the most that stay within 32767.
  for (int i = 0; i < 4100; ++i) long_block += "SPP_INI_IOL_OUTPUT_CHANNELS=1\r\n";
  EXPECT_FALSE(translate_text(long_block)) << "a block past 32767 bytes";

  std::string binary(4096, '\0');
  // 37 is odd, so every run of 256 bytes holds each byte value once, among them NUL, CR, LF, '['
  // and '='.
  for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 37);
  bytes = translate_text(binary);
  ASSERT_TRUE(bytes);
  // The translation may find a section in such bytes or none; either way the scanner's walk must
  // agree with whether there are blocks.
  EXPECT_EQ(firmware::walk_settings(*bytes, nullptr), bytes->size() > 8);
  EXPECT_TRUE(uploader::PickedFileFault(table(), binary)) << "never sent";
}

class TranslateFiles : public ::testing::Test {};

TEST_F(TranslateFiles, TheBinaryFileLiesBesideTheSettingsFile) {
  // There is no closing section here, yet Translate succeeds: it does not apply the checks of
  // PickedFileFault, so a caller that needs them must run them itself.
  write_root_file("c/DATA/mine.ini", "[SPP_INI_MISC]\r\nSPP_INI_MISC_ADAPTERCODE=4\r\n");
  std::string binary;
  ASSERT_EQ(uploader::Translate(table(), "C:\\DATA\\mine.ini", &binary), ZERR_OK);
  // The name is fixed and only the folder comes from the settings file, so two settings files in
  // one folder share one binary file.
  EXPECT_EQ(binary, "C:\\DATA\\fuj409xini.bin");
  const std::string got = read_root_file("c/DATA/fuj409xini.bin");
  const Bytes expected = file_of({block(10, {record(1, 4, 4)})});
  EXPECT_EQ(got, std::string(expected.begin(), expected.end()));
}

// A failure leaves the binary file of an earlier run as it was, whole (the
// wizard sends nothing after a failed translation).
TEST_F(TranslateFiles, FailuresLeaveTheOldBinaryFileWhole) {
  // The overlong block from HostileFiles, this time from a file, so the failure comes after the
  // reading and before any write.
  std::string long_block = "[SPP_INI_IOL]\r\n";
  for (int i = 0; i < 4100; ++i) long_block += "SPP_INI_IOL_OUTPUT_CHANNELS=1\r\n";
  write_root_file("c/DATA/long.ini", long_block);
  struct Case {
    const char* settings;
    ZERR status;
  };
  // The status tells the two apart: a file that was read but cannot be translated, and one that
  // cannot be read.
  const Case cases[] = {{"C:\\DATA\\long.ini", ZERR_BAD_VALUE}, {"C:\\DATA\\missing.ini", ZERR_BAD_FILE_SPEC}};
  for (const Case& c : cases) {
    // Written anew for each case, so that damage done by one cannot show up in the next.
    write_root_file("c/DATA/fuj409xini.bin", "old file");
    std::string binary;
    EXPECT_EQ(uploader::Translate(table(), c.settings, &binary), c.status) << c.settings;
    EXPECT_EQ(read_root_file("c/DATA/fuj409xini.bin"), "old file") << c.settings;
  }
  // A binary file that cannot be created: its name is taken by a folder.
  write_root_file("c/DATA2/ok.ini", "[SPP_INI_MISC]\r\n");
  // ok.ini itself translates without trouble, to one empty block, so the error can only come from
  // putting the binary file in place.
  fs::create_directories(root_path("c/DATA2/fuj409xini.bin"));
  std::string binary;
  EXPECT_EQ(uploader::Translate(table(), "C:\\DATA2\\ok.ini", &binary), ZERR_WRITE);
  EXPECT_TRUE(fs::is_directory(root_path("c/DATA2/fuj409xini.bin")));
  // The two entries are ok.ini and the folder that took the name; a temporary file left behind
  // would be a third.
  EXPECT_EQ(std::distance(fs::directory_iterator(root_path("c/DATA2")), fs::directory_iterator()), 2)
      << "no temporary file is left";
}

}  // namespace
}  // namespace uploadertest
