/*
 * Checks an implementation of the Windows profile (INI) functions for reading, writing,
 * transactions and caching on a POSIX system. The usual path puts exact bytes on disk, calls a
 * profile function with a file name, and compares the returned text, the file's bytes or its inode
 * with the expected ones. The helpers build on one another: the guarded read at the bottom serves
 * the single-value and list readers, and those serve the snapshot that the random test compares
 * before and after a write. Process and thread tests run several writers on one file and count
 * what remains, so that a lost update shows as a wrong number.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "processes.h"
#include "test_files.h"
#include "win/profile_update.h"
#include "windows.h"

namespace {

// The read buffer is filled with this byte before the call, so a changed byte past the given size
// betrays an overrun.
constexpr char kGuard = '#';

// Gives the host path of a file in the emulated Windows directory. Tests use it to touch the file
// directly, while the profile functions get the bare name and have to arrive at the same file.
std::string windows_file(const std::string& name) { return ztest::native("C:\\WINDOWS\\" + name); }

struct Result {
  // The count as the function returned it: it leaves out the closing NUL of a value and the extra
  // NUL that ends a list.
  DWORD ret;
  std::string bytes;  // the whole buffer of the call
};

// Calls GetPrivateProfileStringA with a buffer of exactly size bytes inside
// guard bytes, and fails the test if anything beyond size was written.
Result get(const char* section, const char* key, const char* def, DWORD size, const char* file) {
  // The 16 additional bytes also keep the vector non-empty when size is 0, so that case passes a
  // real pointer and differs from the null-buffer calls made elsewhere.
  std::vector<char> buffer(size + 16, kGuard);
  DWORD ret = GetPrivateProfileStringA(section, key, def, buffer.data(), size, file);
  for (size_t i = size; i < buffer.size(); ++i) {
    EXPECT_EQ(buffer[i], kGuard) << "wrote past a buffer of " << size;
  }
  // Built with an explicit length because lists hold NUL bytes between their names; a plain
  // C-string conversion would stop at the first.
  return {ret, std::string(buffer.data(), size)};
}

// Reads one value through the guarded call and cuts the buffer at the returned length. With a null
// key the result is the key list with its NULs inside, or the default when there are no keys,
// which some tests rely on.
std::string value(const char* section, const char* key, const char* def, const char* file) {
  Result r = get(section, key, def, 4096, file);
  EXPECT_EQ(r.bytes[r.ret], '\0');
  return r.bytes.substr(0, r.ret);
}

// The names of a list (section names or key names).
std::vector<std::string> names(const char* section, const char* file) {
  // The null default counts as empty, so a missing file or section yields no names instead of a
  // made-up one.
  Result r = get(section, nullptr, nullptr, 65536, file);
  std::vector<std::string> out;
  // Steps from name to name by length plus one NUL. For "A\0BB\0" with ret 5 the offset goes 0, 2,
  // 5 and the loop ends before the final NUL, which ret does not count.
  for (size_t at = 0; at < r.ret;) {
    std::string name(r.bytes.c_str() + at);
    at += name.size() + 1;
    out.push_back(name);
  }
  return out;
}

// Follows symbolic links, as ::stat does. A failure is recorded without stopping the test, and the
// zeroed structure is returned.
struct stat stat_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

// ---------------------------------------------------------------- reading

const char kFixture[] =
    "; settings of the test\r\n"
    "[Defaults]\r\n"
    "Directory = C:\\ZIVRA\\BIN   \r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Single='x'\r\n"
    "Mismatch=\"abc'\r\n"
    "OnlyQuote=\"\r\n"
    "Empty=\r\n"
    "   Indented\t=\tyes\r\n"
    "Formula=a=b\r\n"
    "Dup=first\r\n"
    "dup=second\r\n"
    ";Commented=1\r\n"
    "NoEquals\r\n"
    "[defaults]\r\n"
    "Later=hidden\r\n"
    "[ Sect\xB3ion ] trailing words\r\n"
    "Key=b3\r\n"
    "[Caf\xE9]\r\n"
    "k=lower\r\n"
    "[CAF\xC9]\r\n"
    "k=upper\r\n"
    "[Bare]\n"
    "lf=1\n"
    "[Mac]\r"
    "cr=2\r"
    "[Last]\r\n"
    "eof=no line end";

// One lookup in the fixture. A null def is allowed and is expected to act as an empty default.
struct ValueCase {
  const char* section;
  const char* key;
  const char* def;
  const char* expected;
};

TEST(ProfileRead, ValuesFollowTheWindowsRules) {
  ztest::write_file(windows_file("fixture.ini"), kFixture);
  // Rows come in groups: names match without regard to ASCII case and surrounding blanks, one
  // matching pair of quotes is taken off a value, and the first of duplicate keys wins. The
  // default loses its trailing blanks too, so "dflt   " comes back as "dflt". An existing key with
  // an empty value gives the empty text, not the default.
  const ValueCase cases[] = {
      {"Defaults", "Directory", "d", "C:\\ZIVRA\\BIN"},
      {"DEFAULTS", "directory", "d", "C:\\ZIVRA\\BIN"},
      {"  Defaults ", " Directory\t", "d", "C:\\ZIVRA\\BIN"},
      {"Defaults", "Quoted", "d", "  spaced  "},
      {"Defaults", "Single", "d", "x"},
      {"Defaults", "Mismatch", "d", "\"abc'"},
      {"Defaults", "OnlyQuote", "d", "\""},
      {"Defaults", "Empty", "d", ""},
      {"Defaults", "Indented", "d", "yes"},
      {"Defaults", "Formula", "d", "a=b"},
      {"Defaults", "Dup", "d", "first"},
      {"Defaults", "Later", "none", "none"},  // only the first [Defaults] counts
      {"Defaults", "Commented", "none", "none"},
      {"Defaults", ";Commented", "none", "none"},
      {"Defaults", "NoEquals", "none", "none"},
      {"Defaults", "Missing", "dflt", "dflt"},
      {"Defaults", "Missing", "dflt   ", "dflt"},
      {"Defaults", "Missing", "  ", ""},
      {"Defaults", "Missing", nullptr, ""},
      {"Defaults", "", "dflt", "dflt"},
      {"Nowhere", "Directory", "dflt", "dflt"},
      {"Sect\xB3ion", "Key", "d", "b3"},
      {"SECT\xB3ION", "KEY", "d", "b3"},
      {"Caf\xE9", "k", "d", "lower"},
      {"caf\xC9", "k", "d", "upper"},  // bytes above 0x7F compare exactly
      {"Bare", "lf", "d", "1"},
      {"Mac", "cr", "d", "2"},
      {"Last", "eof", "d", "no line end"},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(value(c.section, c.key, c.def, "fixture.ini"), c.expected);
  }
}

TEST(ProfileRead, ListsNameEachSectionAndKeyOnce) {
  ztest::write_file(windows_file("fixture.ini"), kFixture);
  // Names appear in file order with the spelling of their first occurrence. The second [defaults]
  // is folded into the first, while the two Caf sections stay apart because their last bytes
  // differ above 0x7F.
  EXPECT_EQ(names(nullptr, "fixture.ini"),
            (std::vector<std::string>{"Defaults", "Sect\xB3ion", "Caf\xE9", "CAF\xC9", "Bare", "Mac", "Last"}));
  // "dup" is folded into "Dup", and the comment line and the line without an equals sign are no
  // keys. "Later" is missing because it stands under the second [defaults].
  EXPECT_EQ(names("defaults", "fixture.ini"),
            (std::vector<std::string>{"Directory", "Quoted", "Single", "Mismatch", "OnlyQuote", "Empty", "Indented",
                                      "Formula", "Dup"}));
  std::vector<char> buffer(4096);
  DWORD n = GetPrivateProfileSectionNamesA(buffer.data(), 4096, "fixture.ini");
  const char expected[] = "Defaults\0Sect\xB3ion\0Caf\xE9\0CAF\xC9\0Bare\0Mac\0Last\0";
  // The literal spells out the NUL after "Last", and the language adds one more. Taking 1 off
  // sizeof drops the added one, so the comparison covers the n counted bytes.
  EXPECT_EQ(std::string(buffer.data(), n), std::string(expected, sizeof expected - 1));
  // The list is closed by a second NUL that the returned count leaves out.
  EXPECT_EQ(buffer[n], '\0');
}

// Editors may start a file with a UTF-8 byte-order mark: it is no part of
// the first section's header.
TEST(ProfileRead, AByteOrderMarkHidesNoSection) {
  ztest::write_file(windows_file("marked.ini"), "\xEF\xBB\xBF[First]\r\nk=1\r\nn=7\r\n[Second]\r\nz=2\r\n");
  EXPECT_EQ(value("First", "k", "d", "marked.ini"), "1");
  EXPECT_EQ(GetPrivateProfileIntA("first", "n", 0, "marked.ini"), 7u);
  EXPECT_EQ(names(nullptr, "marked.ini"), (std::vector<std::string>{"First", "Second"}));
  EXPECT_EQ(names("First", "marked.ini"), (std::vector<std::string>{"k", "n"}));
  std::vector<char> buffer(256);
  DWORD n = GetPrivateProfileSectionNamesA(buffer.data(), 256, "marked.ini");
  // The length is given because the list contains NULs: "First\0" is 6 bytes and "Second\0" is 7,
  // together 13.
  EXPECT_EQ(std::string(buffer.data(), n), std::string("First\0Second\0", 13));
  // Only at the very start: further on it is part of a name.
  ztest::write_file(windows_file("marked.ini"), "[A]\n\xEF\xBB\xBF[B]\nb=1\n");
  // The second line starts with the mark and not with a bracket, so it opens no section B and the
  // default comes back.
  EXPECT_EQ(value("B", "b", "d", "marked.ini"), "d");
}

TEST(ProfileRead, MissingThingsGiveTheDefaultOrAnEmptyList) {
  ztest::write_file(windows_file("small.ini"), "[A]\r\na=1\r\n[Empty]\r\n");
  EXPECT_EQ(value("A", "a", "d", "absent.ini"), "d");
  // Without a file the section list is empty: the default "d" is not used, the count is 0 and two
  // NULs are written.
  Result sections = get(nullptr, nullptr, "d", 8, "absent.ini");
  EXPECT_EQ(sections.ret, 0u);
  EXPECT_EQ(sections.bytes.substr(0, 2), std::string("\0\0", 2));
  // A key list of a missing or empty section gives the default.
  EXPECT_EQ(value("Nowhere", nullptr, "d", "small.ini"), "d");
  // The section exists here but has no keys, which is treated like a section that is not there.
  EXPECT_EQ(value("Empty", nullptr, "d", "small.ini"), "d");
  // The default is returned in list form, so it is closed by two NULs where a value would have
  // one.
  EXPECT_EQ(get("Empty", nullptr, "d", 8, "small.ini").bytes.substr(0, 3), std::string("d\0\0", 3));
  // A folder or an empty name is no profile file.
  std::filesystem::create_directories(windows_file("folder.ini"));
  EXPECT_EQ(value("A", "a", "d", "folder.ini"), "d");
  EXPECT_EQ(value("A", "a", "d", ""), "d");
}

TEST(ProfileRead, FileNamesWithoutAFolderAreInTheWindowsDirectory) {
  ztest::write_file(windows_file("Zivra200.ini"), "[Where]\nis=windows\n");
  ztest::write_file(ztest::native("C:\\Zivra\\App.ini"), "[Where]\nis=app\n");
  // The same file is reached by a bare name, by a drive path with either kind of slash, and by the
  // host path itself, with case ignored. App.ini exists only in C:\Zivra, so its bare name must
  // not find it.
  const std::pair<std::string, const char*> cases[] = {
      {"Zivra200.ini", "windows"},
      {"ZIVRA200.INI", "windows"},
      {"C:\\WINDOWS\\zivra200.ini", "windows"},
      {"c:/windows/Zivra200.ini", "windows"},
      {windows_file("Zivra200.ini"), "windows"},
      {"C:\\ZIVRA\\APP.INI", "app"},
      {"App.ini", "none"},  // not in the Windows directory
  };
  for (const auto& [file, expected] : cases) {
    EXPECT_EQ(value("Where", "is", "none", file.c_str()), expected) << file;
  }
}

TEST(ProfileRead, WinIniForms) {
  ztest::write_file(windows_file("win.ini"), "[intl]\r\nsDecimal=,\r\niCountry=49\r\n");
  char buffer[16];
  EXPECT_EQ(GetProfileStringA("intl", "sDecimal", ".", buffer, sizeof buffer), 1u);
  EXPECT_STREQ(buffer, ",");
  // A null file name stands for win.ini, so this call has to agree with GetProfileStringA above.
  EXPECT_EQ(GetPrivateProfileStringA("intl", "sDecimal", ".", buffer, sizeof buffer, nullptr), 1u);
  EXPECT_STREQ(buffer, ",");
  EXPECT_EQ(GetProfileIntA("intl", "iCountry", 1), 49u);
  EXPECT_EQ(GetProfileIntA("intl", "iMissing", 7), 7u);
  EXPECT_TRUE(WriteProfileStringA("ZDB", "FileName", "ZDB.LOG"));
  // The new section goes after the last line, with the CRLF line ends the file already uses, and
  // the lines before it stay as they were.
  EXPECT_EQ(ztest::read_file(windows_file("win.ini")),
            "[intl]\r\nsDecimal=,\r\niCountry=49\r\n[ZDB]\r\nFileName=ZDB.LOG\r\n");
  EXPECT_TRUE(WritePrivateProfileStringA("ZDB", "Flush", "1", nullptr));
  // Reads back through the win.ini form what the private form wrote with a null file name, with
  // other case in both names.
  EXPECT_EQ(GetProfileIntA("zdb", "flush", 0), 1u);
}

// One read into a buffer of a given size. Only as many leading bytes as the expected text holds
// are compared, so rows state their closing NULs explicitly.
struct SizeCase {
  const char* section;
  const char* key;
  const char* def;
  DWORD size;
  DWORD ret;
  std::string bytes;  // the start of the buffer afterwards
};

// Values are cut to size - 1; lists (section names "A\0BB\0", key names
// "y\0", each closed by a further NUL) to size - 2.
TEST(ProfileRead, TextIsCutToFitTheBuffer) {
  ztest::write_file(windows_file("cut.ini"), "[A]\nseven=abcdefg\n[BB]\ny=2\n");
  // The section list is "A\0BB\0", 5 bytes, and needs 6 with its closing NUL. At size 6 it fits
  // and 5 is returned. At size 5 it is cut to 3 bytes, "A\0B", followed by two NULs. A value needs
  // one closing NUL, so "abcdefg" fits from size 8 on, and a default is cut by the same rule.
  const SizeCase cases[] = {
      {"A", "seven", "d", 1, 0, std::string("\0", 1)},
      {"A", "seven", "d", 2, 1, std::string("a\0", 2)},
      {"A", "seven", "d", 7, 6, std::string("abcdef\0", 7)},
      {"A", "seven", "d", 8, 7, std::string("abcdefg\0", 8)},
      {"A", "seven", "d", 9, 7, std::string("abcdefg\0", 8)},
      {"A", "missing", "xyz", 3, 2, std::string("xy\0", 3)},
      {nullptr, "ignored", "d", 1, 0, std::string("\0", 1)},
      {nullptr, "ignored", "d", 2, 0, std::string("\0\0", 2)},
      {nullptr, "ignored", "d", 3, 1, std::string("A\0\0", 3)},
      {nullptr, "ignored", "d", 4, 2, std::string("A\0\0\0", 4)},
      {nullptr, "ignored", "d", 5, 3, std::string("A\0B\0\0", 5)},
      {nullptr, "ignored", "d", 6, 5, std::string("A\0BB\0\0", 6)},
      {nullptr, "ignored", "d", 9, 5, std::string("A\0BB\0\0", 6)},
      {"BB", nullptr, "d", 2, 0, std::string("\0\0", 2)},
      {"BB", nullptr, "d", 3, 2, std::string("y\0\0", 3)},
  };
  for (const SizeCase& c : cases) {
    // Null names are replaced by words before printing, since they mean a list here and are no
    // text to stream.
    SCOPED_TRACE(testing::Message() << (c.section ? c.section : "(sections)") << "/" << (c.key ? c.key : "(keys)")
                                    << " size " << c.size);
    Result r = get(c.section, c.key, c.def, c.size, "cut.ini");
    EXPECT_EQ(r.ret, c.ret);
    EXPECT_EQ(r.bytes.substr(0, c.bytes.size()), c.bytes);
    // GetPrivateProfileSectionNamesA has to cut the list at the same places as the null-section
    // call, so it runs against the same row with a guard byte of its own.
    if (c.section == nullptr) {
      std::vector<char> buffer(c.size + 4, kGuard);
      EXPECT_EQ(GetPrivateProfileSectionNamesA(buffer.data(), c.size, "cut.ini"), c.ret);
      EXPECT_EQ(std::string(buffer.data(), c.bytes.size()), c.bytes);
      EXPECT_EQ(buffer[c.size], kGuard);
    }
  }
  // Size 0, or no buffer, writes nothing.
  for (const char* section : {"A", static_cast<const char*>(nullptr)}) {
    EXPECT_EQ(get(section, "seven", "d", 0, "cut.ini").ret, 0u);
    EXPECT_EQ(GetPrivateProfileStringA(section, "seven", "d", nullptr, 0, "cut.ini"), 0u);
    // A null buffer with a non-zero size must be caught as well, or the call would write through
    // the null pointer.
    EXPECT_EQ(GetPrivateProfileStringA(section, "seven", "d", nullptr, 8, "cut.ini"), 0u);
  }
  EXPECT_EQ(GetPrivateProfileSectionNamesA(nullptr, 8, "cut.ini"), 0u);
}

TEST(ProfileRead, IntegersUseTheWindowsConversion) {
  ztest::write_file(windows_file("int.ini"),
                    "[N]\nplain=42\ntrail=12abc\nneg=  -5\nplus=+7\nhex=0x1F\nupper=0XfF\nneghex=-0x10\n"
                    "word=abc\nempty=\nwrap=4294967297\nbarex=0x\nquoted=\"42\"\nspaced=0x 5\n");
  // Conversion stops at the first character that does not fit: "12abc" gives 12, and "0x 5" gives
  // 0. Results wrap at 32 bits, so 4294967297, which is 2^32 + 1, gives 1. Quotes are taken off
  // before the conversion. An empty value gives the default 99, while "abc" counts as a number and
  // gives 0.
  const std::pair<const char*, UINT> cases[] = {
      {"plain", 42u},  {"trail", 12u},          {"neg", static_cast<UINT>(-5)}, {"plus", 7u},
      {"hex", 31u},    {"upper", 255u},           {"neghex", static_cast<UINT>(-16)},
      {"word", 0u},    {"empty", 99u},          {"missing", 99u},
      {"wrap", 1u},    {"barex", 0u},           {"quoted", 42u},               {"spaced", 0u},
  };
  for (const auto& [key, expected] : cases) {
    EXPECT_EQ(GetPrivateProfileIntA("N", key, 99, "int.ini"), expected) << key;
  }
  // A null section or key asks for no list here, as it would in the text function; the default is
  // returned.
  EXPECT_EQ(GetPrivateProfileIntA(nullptr, "plain", 99, "int.ini"), 99u);
  EXPECT_EQ(GetPrivateProfileIntA("N", nullptr, 99, "int.ini"), 99u);
  // The function returns an unsigned type, so a negative default comes back as its 32-bit pattern.
  EXPECT_EQ(GetPrivateProfileIntA("N", "plain", -3, "absent.ini"), static_cast<UINT>(-3));
}

// ---------------------------------------------------------------- structures

TEST(ProfileStruct, BytesRoundTripWithAChecksum) {
  const unsigned char data[] = {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF, 0xB3};
  // The cast is there because the function takes a non-const pointer, though the data is only to
  // be read.
  ASSERT_TRUE(WritePrivateProfileStructA("Buf", "Value", const_cast<unsigned char*>(data), sizeof data, "s.ini"));
  // 0x00+0x01+0x7F+0x80+0xFE+0xFF+0xB3 = 0x3B0, low byte 0xB0.
  EXPECT_EQ(ztest::read_file(windows_file("s.ini")), "[Buf]\r\nValue=00017F80FEFFB3B0\r\n");
  unsigned char back[sizeof data] = {};
  // Section and key are given in lower case to show that the structure reader matches names as the
  // text reader does.
  ASSERT_TRUE(GetPrivateProfileStructA("buf", "value", back, sizeof back, "s.ini"));
  EXPECT_EQ(std::memcmp(back, data, sizeof data), 0);

  // No bytes: only the checksum.
  ASSERT_TRUE(WritePrivateProfileStructA("Buf", "Nothing", back, 0, "s.ini"));
  // The sum over no bytes is 0, so the stored text is the two checksum digits alone.
  EXPECT_EQ(value("Buf", "Nothing", "", "s.ini"), "00");
  EXPECT_TRUE(GetPrivateProfileStructA("Buf", "Nothing", back, 0, "s.ini"));

  // Null data deletes the key.
  ASSERT_TRUE(WritePrivateProfileStructA("Buf", "Value", nullptr, 0, "s.ini"));
  EXPECT_EQ(value("Buf", "Value", "gone", "s.ini"), "gone");
}

TEST(ProfileStruct, BadStoredDataFailsAndLeavesTheBufferAlone) {
  ztest::write_file(windows_file("bad.ini"),
                    "[B]\ngood=0102030006\nlower=0a0b15\nsum=0102030007\ndigit=01G2030006\nodd=010203000\n"
                    "empty=\n");
  struct Case {
    const char* key;
    UINT size;
    bool ok;
  };
  // The stored text is two hex digits per byte plus two for the checksum, and the asked size must
  // match it exactly. For "good" the bytes 01, 02, 03, 00 add up to 06, so size 4 succeeds and 3
  // or 5 fail. "lower" holds 0a + 0b = 15 in hex. "empty" fails even for size 0, because the
  // checksum digits are missing.
  const Case cases[] = {
      {"good", 4, true},   {"good", 3, false},  {"good", 5, false}, {"lower", 2, true},
      {"sum", 4, false},   {"digit", 4, false}, {"odd", 4, false},  {"empty", 0, false},
      {"missing", 4, false},
  };
  for (const Case& c : cases) {
    unsigned char buffer[8];
    // Filled with a recognisable byte so that a failed call which had already stored part of the
    // decoded data would be noticed.
    std::memset(buffer, 0xEE, sizeof buffer);
    BOOL ok = GetPrivateProfileStructA("B", c.key, buffer, c.size, "bad.ini");
    EXPECT_EQ(ok != FALSE, c.ok) << c.key << " " << c.size;
    if (!c.ok) {
      for (unsigned char b : buffer) EXPECT_EQ(b, 0xEE) << c.key;
    }
  }
  unsigned char buffer[4];
  EXPECT_FALSE(GetPrivateProfileStructA("B", "good", nullptr, 4, "bad.ini"));
  EXPECT_FALSE(GetPrivateProfileStructA(nullptr, "good", buffer, 4, "bad.ini"));
  EXPECT_FALSE(GetPrivateProfileStructA("B", nullptr, buffer, 4, "bad.ini"));
}

// ---------------------------------------------------------------- writing

struct EditCase {
  const char* name;
  // Empty text stands for a missing file, not for one of zero length: the loop removes the old
  // file and writes a new one only when there is text.
  std::string before;
  const char* section;
  const char* key;    // null deletes the section
  const char* value;  // null deletes the key
  std::string after;
  // For rows that delete, this is the default of the lookup, which shows that the key or section
  // is really gone.
  const char* reads;  // what a reader then gets for the key (or the key list)
};

TEST(ProfileWrite, EditsKeepEveryOtherLineByteForByte) {
  // A replaced key keeps its indent and spelling, but blanks around "=" go. A new key follows the
  // section's last entry, so the blank line and comment before [B] stay with [B]. Line ends follow
  // the file, and a new file gets CRLF. Deleting a key removes its copies in the first such
  // section; deleting a section removes every section of that name with its key lines, while
  // comments and unknown lines remain.
  const EditCase cases[] = {
      {"replace keeps indent and spelling", "[S]\r\n  Key = old \r\n; c\r\n", "s", "key", "new",
       "[S]\r\n  Key=new\r\n; c\r\n", "new"},
      {"new key after the section's last entry", "[A]\r\na=1\r\n\r\n; about B\r\n[B]\r\nb=2\r\n", "A", "x", "9",
       "[A]\r\na=1\r\nx=9\r\n\r\n; about B\r\n[B]\r\nb=2\r\n", "9"},
      {"new key in a section without keys", "[A]\r\n[B]\r\n", "A", "x", "1", "[A]\r\nx=1\r\n[B]\r\n", "1"},
      {"unknown lines are entries too", "[A]\nfoo\n\n", "A", "b", "1", "[A]\nfoo\nb=1\n\n", "1"},
      {"new section at the end, LF file", "; top\n[A]\na=1", "B", "b", "2", "; top\n[A]\na=1\n[B]\nb=2\n", "2"},
      {"new key after a last line without line end", "[A]\na=1", "A", "b", "2", "[A]\na=1\nb=2\n", "2"},
      {"new file", "", "S", "k", "v", "[S]\r\nk=v\r\n", "v"},
      {"lone CR file", "[A]\ra=1\r", "A", "b", "2", "[A]\ra=1\rb=2\r", "2"},
      {"section matched ignoring case", "[Defaults]\nDIR=x\n", "DEFAULTS", "dir", "y", "[Defaults]\nDIR=y\n", "y"},
      {"names are trimmed", "[A]\n", "  A ", " k\t", " v ", "[A]\nk= v \n", "v"},
      {"quotes keep blanks", "[A]\n", "A", "k", "\" v \"", "[A]\nk=\" v \"\n", " v "},
      {"empty value", "[A]\nk=1\n", "A", "k", "", "[A]\nk=\n", ""},
      {"byte 0xB3 kept", "", "Sect\xB3", "K\xB3y", "V\xB3", "[Sect\xB3]\r\nK\xB3y=V\xB3\r\n", "V\xB3"},
      {"first of duplicate keys is replaced", "[A]\nk=1\nk=2\n", "A", "k", "3", "[A]\nk=3\nk=2\n", "3"},
      {"same value leaves the file alone", "[A]\nk = \"v\" \n", "A", "k", "v", "[A]\nk = \"v\" \n", "v"},
      {"delete every copy in the first section", "[A]\na=1\nb=2\nA=3\n[A]\na=4\n", "A", "a", nullptr,
       "[A]\nb=2\n[A]\na=4\n", "default"},
      {"delete a missing key", "[A]\nb=2\n", "A", "a", nullptr, "[A]\nb=2\n", "default"},
      {"delete in a missing section", "[A]\nb=2\n", "Z", "a", nullptr, "[A]\nb=2\n", "default"},
      {"delete a section and its duplicates", "[A]\na=1\n; note\nother\n\n[B]\nb=2\n[a]\nz=1\n", "A", nullptr,
       nullptr, "; note\nother\n\n[B]\nb=2\n", "default"},
      {"delete a missing section", "[A]\na=1\n", "B", nullptr, nullptr, "[A]\na=1\n", "default"},
      {"a byte-order mark stays before a replaced key", "\xEF\xBB\xBF[A]\r\na=1\r\n", "A", "a", "2",
       "\xEF\xBB\xBF[A]\r\na=2\r\n", "2"},
      {"a key added to the first section after a byte-order mark", "\xEF\xBB\xBF[A]\na=1\n", "a", "b", "2",
       "\xEF\xBB\xBF[A]\na=1\nb=2\n", "2"},
      {"a byte-order mark stays when its section goes", "\xEF\xBB\xBF[A]\na=1\n[B]\nb=2\n", "A", nullptr, nullptr,
       "\xEF\xBB\xBF[B]\nb=2\n", "default"},
      {"a byte-order mark alone is an empty file", "\xEF\xBB\xBF", "A", "a", "1", "\xEF\xBB\xBF[A]\r\na=1\r\n",
       "1"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = windows_file("edit.ini");
    // Each row starts without the file, so nothing is carried over from the row before.
    std::filesystem::remove(path);
    if (!c.before.empty()) ztest::write_file(path, c.before);
    // Remembered because a rewrite replaces the file by a new one: an unchanged inode number is
    // the proof that no write took place. 0 is a placeholder for rows without a file.
    const ino_t inode = c.before.empty() ? 0 : stat_of(path).st_ino;
    EXPECT_TRUE(WritePrivateProfileStringA(c.section, c.key, c.value, "edit.ini"));
    EXPECT_EQ(ztest::read_file(path), c.after);
    if (c.before == c.after && !c.before.empty()) {
      EXPECT_EQ(stat_of(path).st_ino, inode) << "rewritten without a change";
    }
    // Reads the result back through the same library, which also checks that its cached copy
    // follows the edit.
    EXPECT_EQ(value(c.section, c.key, "default", "edit.ini"), c.reads);
  }
}

TEST(ProfileWrite, DeletingFromAMissingFileCreatesNothing) {
  // There is nothing to delete, which counts as success and not as an error.
  EXPECT_TRUE(WritePrivateProfileStringA("A", "k", nullptr, "never.ini"));
  EXPECT_TRUE(WritePrivateProfileStringA("A", nullptr, nullptr, "never.ini"));
  EXPECT_FALSE(ztest::file_exists(windows_file("never.ini")));
}

TEST(ProfileWrite, RefusesWhatCouldAddOrLoseALine) {
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  };
  // Line breaks are refused in section, key and value, since they would start a new line in the
  // file; "v\r\n[Evil]" would add a section. A "]" would end the header early, and a key that is
  // blank, contains "=" or starts with ";" or "[" once trimmed could not be read back. The last
  // two rows show that deletions are checked too.
  const Case cases[] = {
      {"A\r\n[Evil]", "k", "v"}, {"A\n", "k", "v"},       {"A\r", "k", "v"},       {"A]x", "k", "v"},
      {"A", "k\nx", "v"},        {"A", "k\r", "v"},       {"A", "k=x", "v"},       {"A", "", "v"},
      {"A", "   ", "v"},         {"A", ";k", "v"},        {"A", " [k", "v"},       {"A", "k", "v\r\n[Evil]"},
      {"A", "k", "v\n"},         {"A", "k", "v\r"},       {nullptr, "k", "v"},     {nullptr, nullptr, "v"},
      {"A\n", nullptr, nullptr}, {"A", "k\n", nullptr},
  };
  const std::string path = windows_file("refuse.ini");
  const std::string before = "[A]\r\nk=old\r\n";
  ztest::write_file(path, before);
  for (const Case& c : cases) {
    EXPECT_FALSE(WritePrivateProfileStringA(c.section, c.key, c.value, "refuse.ini"))
        << (c.section ? c.section : "(null)") << " / " << (c.key ? c.key : "(null)");
    // The same request on a name that does not exist shows that a refusal comes before any file is
    // made.
    EXPECT_FALSE(WritePrivateProfileStringA(c.section, c.key, c.value, "refuse-new.ini"));
  }
  EXPECT_EQ(ztest::read_file(path), before);
  EXPECT_FALSE(ztest::file_exists(windows_file("refuse-new.ini")));
}

TEST(ProfileWrite, CreatesTheFileButNotItsFolder) {
  std::filesystem::create_directories(ztest::native("C:\\Data"));
  // The folder is found although its case differs from the one on disk, and the new file keeps the
  // spelling given in the call.
  EXPECT_TRUE(WritePrivateProfileStringA("A", "k", "v", "C:\\DATA\\New.ini"));
  EXPECT_EQ(ztest::read_file(ztest::native("C:\\Data\\New.ini")), "[A]\r\nk=v\r\n");
  EXPECT_FALSE(WritePrivateProfileStringA("A", "k", "v", "C:\\Nope\\New.ini"));
  // The missing folder must not be created as a side effect of the failed write.
  EXPECT_FALSE(std::filesystem::exists(ztest::native("C:\\Nope")));
  // A folder in the way, or no name, is no file to write.
  std::filesystem::create_directories(windows_file("folder.ini"));
  EXPECT_FALSE(WritePrivateProfileStringA("A", "k", "v", "folder.ini"));
  // An empty name is refused and does not fall back to win.ini, which only a null name selects.
  EXPECT_FALSE(WritePrivateProfileStringA("A", "k", "v", ""));
}

TEST(ProfileWrite, ReplacesTheFileAtomicallyAndKeepsItsMode) {
  const std::string path = windows_file("mode.ini");
  ztest::write_file(path, "[A]\nk=1\n");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  // The replacement is a new file moved over the old name, so a different inode number afterwards
  // tells it from writing in place.
  ino_t before = stat_of(path).st_ino;
  ASSERT_TRUE(WritePrivateProfileStringA("A", "k", "2", "mode.ini"));
  struct stat after = stat_of(path);
  EXPECT_NE(after.st_ino, before) << "written in place, not replaced";
  // The mask drops the file-type bits. A new file would normally take its mode from the process
  // defaults, so 0640 has to be carried over on purpose.
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  // No temporary file is left behind.
  for (const auto& entry : std::filesystem::directory_iterator(zwin::windows_directory_native())) {
    std::string name = entry.path().filename().string();
    // SYSTEM32 is the one other entry allowed in the directory; any further name would be a
    // leftover of the write.
    EXPECT_TRUE(name == "mode.ini" || name == "SYSTEM32") << name;
  }
}

TEST(ProfileWrite, ReadOnlyFilesStayAsTheyAre) {
  const std::string path = windows_file("ro.ini");
  ztest::write_file(path, "[A]\nk=1\n");
  // Renaming over a file needs write permission on the folder, not on the file. The read-only mode
  // would therefore not stop a replacement unless the writer checks it.
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  EXPECT_FALSE(WritePrivateProfileStringA("A", "k", "2", "ro.ini"));
  // Deleting is a write too and has to fail the same way.
  EXPECT_FALSE(WritePrivateProfileStringA("A", nullptr, nullptr, "ro.ini"));
  EXPECT_EQ(ztest::read_file(path), "[A]\nk=1\n");
}

TEST(ProfileWrite, WritesThroughALinkToItsFile) {
  const std::string target = ztest::native("C:\\Shared\\real.ini");
  ztest::write_file(target, "[A]\nk=1\n");
  const std::string link = windows_file("link.ini");
  // The link and its target are in different folders, so the replacement has to happen beside the
  // target.
  std::filesystem::create_symlink(target, link);
  ASSERT_TRUE(WritePrivateProfileStringA("A", "k", "2", "link.ini"));
  // A rename onto the link's own path would have put a plain file there and left the target with
  // its old text.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ztest::read_file(target), "[A]\nk=2\n");
  EXPECT_EQ(value("A", "k", "d", "link.ini"), "2");
}

TEST(ProfileWrite, FlushRequestSucceeds) {
  EXPECT_TRUE(WritePrivateProfileStringA(nullptr, nullptr, nullptr, "any.ini"));
  EXPECT_TRUE(WriteProfileStringA(nullptr, nullptr, nullptr));
  EXPECT_FALSE(ztest::file_exists(windows_file("any.ini")));
}

using Entries = std::vector<std::pair<std::string, std::string>>;

// Several keys of a section in one replacement: the same lines as one write
// per key would leave, every other line kept.
// A writer killed between making its temporary file and the rename leaves
// the file behind: the next writer in the folder removes it, but never one
// of a writer that still runs.
TEST(ProfileWrite, TemporaryFilesOfDeadWritersAreRemoved) {
  // Writers of this file and of another in the same folder, killed before
  // their commit.
  std::vector<std::string> left;
  for (const char* name : {"t.ini", "t.ini", "other.ini"}) {
    std::string printed;
    // Runs a separate program, because a writer that dies has to be another process; -1 is the
    // expected result of one that was killed.
    ASSERT_EQ(ztest::run_program({ztest::replacement_peer(), "abandon", windows_file(name), "partial"}, &printed), -1);
    // The helper prints the path of its temporary file on the first line of its output.
    left.push_back(printed.substr(0, printed.find('\n')));
    // Checked first, since the later test for removal would pass without meaning if the file had
    // not been there.
    ASSERT_TRUE(ztest::file_exists(left.back())) << printed;
  }
  // Files no writer made, whatever their names.
  const pid_t dead = ::fork();
  ASSERT_GE(dead, 0);
  if (dead == 0) ::_exit(0);
  // Waiting also reaps the child, so from here on its number belongs to no running process.
  ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
  const std::string gone = std::to_string(dead);
  // These names carry the number of a finished process, so neither the look of the name nor a dead
  // process may be enough reason to delete a file.
  const std::string kept[] = {".t.ini." + gone + ".0.tmp", ".t.ini.x" + gone + ".0.tmp", "t.ini." + gone + ".0.tmp",
                              ".t.ini." + gone + ".tmp"};
  for (const std::string& name : kept) ztest::write_file(windows_file(name), "partial");
  ASSERT_TRUE(WritePrivateProfileStringA("A", "k", "1", "t.ini"));
  // One write to t.ini clears the leftovers of both files, as the clean-up covers the folder and
  // not just the file being written.
  for (const std::string& name : left) EXPECT_FALSE(ztest::file_exists(name)) << name;
  for (const std::string& name : kept) EXPECT_TRUE(ztest::file_exists(windows_file(name))) << name;
  EXPECT_EQ(value("A", "k", "", "t.ini"), "1");
}

TEST(ProfileWrite, SeveralKeysInOneReplacement) {
  const std::string path = windows_file("many.ini");
  ztest::write_file(path, "; top\r\n[Other]\r\nk=1\r\n[S]\r\n  A = old\r\nkeep=yes\r\n[Tail]\r\nz=9\r\n");
  const ino_t inode = stat_of(path).st_ino;
  // "a" replaces the existing "A" line, keeping its indent. "New" is given twice: it takes the
  // place of its first mention, ahead of "b", with the value of the last, 3. Both new keys go
  // after "keep=yes", the last entry of the section.
  const Entries entries = {{"a", "1"}, {"New", "2"}, {"b", "x"}, {"New", "3"}};
  ASSERT_TRUE(zwin::WriteProfileStrings("s", entries, "many.ini"));
  EXPECT_EQ(ztest::read_file(path),
            "; top\r\n[Other]\r\nk=1\r\n[S]\r\n  A=1\r\nkeep=yes\r\nNew=3\r\nb=x\r\n[Tail]\r\nz=9\r\n");
  // A changed inode shows a replacement; the exact text above shows that all entries went into it.
  EXPECT_NE(stat_of(path).st_ino, inode);
  EXPECT_EQ(value("S", "New", "d", "many.ini"), "3");

  // Nothing to change: the file stays; a new file gets its section.
  const ino_t same = stat_of(path).st_ino;
  // The value is already "yes", so the call succeeds without touching the file.
  ASSERT_TRUE(zwin::WriteProfileStrings("S", Entries{{"keep", "yes"}}, "many.ini"));
  EXPECT_EQ(stat_of(path).st_ino, same);
  ASSERT_TRUE(zwin::WriteProfileStrings("N", Entries{{"x", "1"}, {"y", "2"}}, "fresh.ini"));
  EXPECT_EQ(ztest::read_file(windows_file("fresh.ini")), "[N]\r\nx=1\r\ny=2\r\n");
}

TEST(ProfileWrite, SeveralKeysRefusedAsAWhole) {
  const std::string path = windows_file("whole.ini");
  const std::string before = "[S]\r\nk=old\r\n";
  ztest::write_file(path, before);
  // A good entry comes first in each list, so a function that wrote entries one at a time would
  // leave k=new behind. The explicit lengths put a NUL inside the text, which a std::string can
  // hold but a line of the file cannot.
  const Entries bad[] = {
      {{"k", "new"}, {"x", "v\r\n[Evil]"}},
      {{"k", "new"}, {"=x", "v"}},
      {{"k", "new"}, {std::string("a\0b", 3), "v"}},
      {{"k", "new"}, {"b", std::string("v\0w", 3)}},
  };
  for (const Entries& entries : bad) EXPECT_FALSE(zwin::WriteProfileStrings("S", entries, "whole.ini"));
  EXPECT_FALSE(zwin::WriteProfileStrings(nullptr, Entries{{"k", "v"}}, "whole.ini"));
  EXPECT_FALSE(zwin::WriteProfileStrings("S]", Entries{{"k", "v"}}, "whole.ini"));
  EXPECT_EQ(ztest::read_file(path), before);
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  // Read-only files are refused here as in the single-key write.
  EXPECT_FALSE(zwin::WriteProfileStrings("S", Entries{{"k", "new"}}, "whole.ini"));
  EXPECT_EQ(ztest::read_file(path), before);
}

// Entries chosen from the file as it is under the lock: each of several
// processes taking "the next number" gets a number of its own.
TEST(ProfileWrite, UpdatesChoosingFromTheFileLoseNoNumber) {
  ASSERT_TRUE(WritePrivateProfileStringA("G", "Count", "0", "next.ini"));
  // Reads the count and chooses the entries from it in one callback. With Count=0 it returns
  // Count=1 and N1 set to the process number; the next caller sees 1 and takes 2. The lower-case
  // "count" shows that the lookup ignores case.
  const auto take_next = [](const zwin::ProfileLookup& read) {
    const int n = std::stoi(read("count").value_or("0")) + 1;
    return zwin::ProfileEntries{{"Count", std::to_string(n)}, {"N" + std::to_string(n), std::to_string(::getpid())}};
  };
  constexpr int kChildren = 3;
  constexpr int kTakes = 10;
  std::vector<pid_t> pids;
  for (int c = 0; c < kChildren; ++c) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child leaves through _exit with a code, so it does not go on into the rest of the test
    // program or run the exit handlers it shares with the parent. Its failures reach the parent
    // through the exit status.
    if (pid == 0) {
      int code = 0;
      for (int i = 0; i < kTakes; ++i) {
        if (!zwin::UpdateProfileStrings("G", take_next, "next.ini")) code = 1;
      }
      ::_exit(code);
    }
    pids.push_back(pid);
  }
  for (pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // Three children taking ten numbers each must end at 30. Two that had read the same count would
  // have left a lower one.
  EXPECT_EQ(value("G", "Count", "", "next.ini"), std::to_string(kChildren * kTakes));
  // The 30 number keys and Count itself make 31.
  EXPECT_EQ(names("G", "next.ini").size(), static_cast<size_t>(kChildren * kTakes + 1));
}

TEST(ProfileWrite, AnUpdateThatChoosesNothingOrFailsChangesNothing) {
  const std::string path = windows_file("choose.ini");
  const std::string before = "[S]\r\nk=old\r\n";
  ztest::write_file(path, before);
  std::optional<std::string> seen, missing;
  // Keeps what the lookup returned, so that the test can check the trimmed, case-blind match of "
  // K " and the empty result for an absent key.
  const auto nothing = [&](const zwin::ProfileLookup& read) {
    seen = read(" K ");
    missing = read("absent");
    return zwin::ProfileEntries{};
  };
  // Choosing no entries is a success, not a failure.
  EXPECT_TRUE(zwin::UpdateProfileStrings("s", nothing, "choose.ini"));
  EXPECT_EQ(seen, std::optional<std::string>("old"));
  EXPECT_EQ(missing, std::nullopt);
  const auto bad = [](const zwin::ProfileLookup&) { return zwin::ProfileEntries{{"k", "new"}, {"x", "v\r\n[Evil]"}}; };
  EXPECT_FALSE(zwin::UpdateProfileStrings("S", bad, "choose.ini"));
  // An exception from the callback must pass through to the caller, and the lock has to be given
  // up on the way.
  const auto throws = [](const zwin::ProfileLookup&) -> zwin::ProfileEntries { throw std::runtime_error("no"); };
  EXPECT_THROW(zwin::UpdateProfileStrings("S", throws, "choose.ini"), std::runtime_error);
  EXPECT_EQ(ztest::read_file(path), before);
  // The lock is free again: a plain write goes through.
  EXPECT_TRUE(WritePrivateProfileStringA("S", "k", "new", "choose.ini"));
}

// ---------------------------------------------------------------- transactions

TEST(ProfileTransaction, ChangesSeveralSectionsInOneReplacement) {
  const std::string path = windows_file("tx.ini");
  const std::string before = "[General]\r\nCount=1\r\n[Group 1]\r\na=1\r\n";
  ztest::write_file(path, before);
  {
    // From here until the commit, this thread's profile calls on tx.ini work on a private copy,
    // though they are the ordinary functions and know nothing of the object.
    zwin::ProfileTransaction change("tx.ini");
    ASSERT_TRUE(change.Locked());
    EXPECT_TRUE(WritePrivateProfileStringA("General", "Count", "2", "tx.ini"));
    EXPECT_TRUE(WritePrivateProfileStringA("Group 2", "b", "2", "tx.ini"));
    EXPECT_TRUE(WritePrivateProfileStringA("Group 1", nullptr, nullptr, "tx.ini"));
    // This thread reads the copy; another thread, and the disk, the file.
    EXPECT_EQ(value("General", "Count", "", "tx.ini"), "2");
    EXPECT_EQ(names(nullptr, "tx.ini"), (std::vector<std::string>{"General", "Group 2"}));
    std::string elsewhere;
    // Joined at once, so the other thread reads while the transaction is still open and the result
    // is complete before it is checked.
    std::thread([&] { elsewhere = value("General", "Count", "", "tx.ini"); }).join();
    EXPECT_EQ(elsewhere, "1");
    EXPECT_EQ(ztest::read_file(path), before);
    // Other files, in the same folder too, are written as ever.
    EXPECT_TRUE(WritePrivateProfileStringA("X", "k", "v", "other.ini"));
    EXPECT_EQ(value("X", "k", "", "other.ini"), "v");
    EXPECT_TRUE(change.Commit());
  }
  // The three edits arrive together: the count is changed, Group 2 is added and Group 1 is gone.
  EXPECT_EQ(ztest::read_file(path), "[General]\r\nCount=2\r\n[Group 2]\r\nb=2\r\n");
  // After the commit writes go to the file again.
  EXPECT_TRUE(WritePrivateProfileStringA("General", "Count", "3", "tx.ini"));
  EXPECT_EQ(value("General", "Count", "", "tx.ini"), "3");
}

TEST(ProfileTransaction, WithoutACommitNothingIsWritten) {
  const std::string path = windows_file("tx.ini");
  ztest::write_file(path, "[A]\nk=1\n");
  {
    zwin::ProfileTransaction change("tx.ini");
    ASSERT_TRUE(change.Locked());
    EXPECT_TRUE(WritePrivateProfileStringA("A", "k", "2", "tx.ini"));
    // A second transaction on the same thread is refused even for another file. It reports this
    // through Locked and Commit, and the outer one stays in force.
    zwin::ProfileTransaction nested("other.ini");
    EXPECT_FALSE(nested.Locked());
    EXPECT_FALSE(nested.Commit());
  }
  // The scope ended without a commit, so the edited copy was dropped with the object.
  EXPECT_EQ(ztest::read_file(path), "[A]\nk=1\n");
  EXPECT_EQ(value("A", "k", "", "tx.ini"), "1");
  // A file that does not exist yet is made by the commit, and only then.
  {
    zwin::ProfileTransaction change("new.ini");
    ASSERT_TRUE(change.Locked());
    EXPECT_EQ(value("A", "k", "none", "new.ini"), "none");
    EXPECT_TRUE(WritePrivateProfileStringA("A", "k", "v", "new.ini"));
    EXPECT_EQ(value("A", "k", "none", "new.ini"), "v");
    // Reads inside the transaction already see the new key, but the disk must not show the file
    // yet.
    EXPECT_FALSE(ztest::file_exists(windows_file("new.ini")));
    EXPECT_TRUE(change.Commit());
  }
  EXPECT_EQ(ztest::read_file(windows_file("new.ini")), "[A]\r\nk=v\r\n");
  // A read-only file is not held: its writes fail as ever.
  ::chmod(path.c_str(), 0444);
  zwin::ProfileTransaction change("tx.ini");
  EXPECT_FALSE(change.Locked());
  // With no lock there is no private copy, so the write goes to the real file and meets its
  // read-only mode.
  EXPECT_FALSE(WritePrivateProfileStringA("A", "k", "2", "tx.ini"));
  EXPECT_FALSE(change.Commit());
}

TEST(ProfileTransaction, ProcessesTakeTurnsAndLoseNothing) {
  ASSERT_TRUE(WritePrivateProfileStringA("G", "Count", "0", "turns.ini"));
  constexpr int kChildren = 3;
  constexpr int kTakes = 10;
  std::vector<pid_t> pids;
  for (int c = 0; c < kChildren; ++c) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int code = 0;
      for (int i = 0; i < kTakes; ++i) {
        // Created anew for each turn. The lock is held from here to the end of the loop body, so
        // that the read, the two writes and the commit form one step for the other processes.
        zwin::ProfileTransaction change("turns.ini");
        // The count must be read after the transaction has begun; read before it, another process
        // could take the same number in between.
        const std::string n = std::to_string(std::stoi(value("G", "Count", "0", "turns.ini")) + 1);
        // For a count of 0 this writes [N1] with the process number and then Count=1. The commit
        // comes last in the chain, so it is skipped when a write has failed.
        if (!WritePrivateProfileStringA(("N" + n).c_str(), "by", std::to_string(::getpid()).c_str(), "turns.ini") ||
            !WritePrivateProfileStringA("G", "Count", n.c_str(), "turns.ini") || !change.Commit())
          code = 1;
      }
      ::_exit(code);
    }
    pids.push_back(pid);
  }
  for (pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(value("G", "Count", "", "turns.ini"), std::to_string(kChildren * kTakes));
  // One section for each of the 30 turns, plus [G].
  EXPECT_EQ(names(nullptr, "turns.ini").size(), static_cast<size_t>(kChildren * kTakes + 1));
}

// ---------------------------------------------------------------- the cache

TEST(ProfileCache, SeesOwnWritesAtOnce) {
  for (int i = 0; i < 20; ++i) {
    // The values run from 10 to 29, two digits throughout, so a cache that compared only size and
    // a coarse time would miss the change.
    std::string v = std::to_string(10 + i);  // same size each time, written within one clock tick
    ASSERT_TRUE(WritePrivateProfileStringA("A", "k", v.c_str(), "own.ini"));
    EXPECT_EQ(value("A", "k", "d", "own.ini"), v);
    // The integer reader is checked too, so that both ways of reading see the new text.
    EXPECT_EQ(GetPrivateProfileIntA("A", "k", -1, "own.ini"), static_cast<UINT>(std::stoi(v)));
  }
}

// A copy is trusted while the file keeps its device, inode, size and
// nanosecond time, once the clock has passed that time; the file is then not
// read again, which a rewrite that restores every stamp shows (it goes
// unseen). A stamp the clock has not passed, or a whole-second stamp of a
// coarse file system, is no proof yet: such a file is read at every call.
TEST(ProfileCache, RereadsAFileRewrittenBehindItsBack) {
  const std::string path = windows_file("behind.ini");
  const time_t now = ::time(nullptr);
  struct Case {
    const char* name;
    timespec stamp;   // the file's time before the first read
    bool keep_stamp;  // the rewrite restores it
    const char* seen;
  };
  // In the first two rows the stamp proves nothing, so the rewrite is seen. In the third the time
  // changes, which is enough. In the fourth the stamp is past and has a fraction of a second, so
  // the copy is trusted and the old value 1 is expected; that answer shows the file was not read
  // again.
  const Case cases[] = {
      {"stamped in a clock tick not yet passed", {now + 30, 123}, true, "2"},
      {"whole-second stamp of a coarse file system", {now, 0}, true, "2"},
      {"modified long ago, rewritten now", {now - 60, 5}, false, "2"},
      {"written a second before, its stamps restored", {now - 1, 500'000'000}, true, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ztest::write_file(path, "[A]\nk=1\n");
    const timespec stamps[2] = {c.stamp, c.stamp};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), stamps, 0), 0);
    EXPECT_EQ(value("A", "k", "d", "behind.ini"), "1");
    // The second read is the one that may be answered from the copy before the file is changed.
    EXPECT_EQ(value("A", "k", "d", "behind.ini"), "1");
    // Same inode, same size, rewritten in place.
    const struct stat before = stat_of(path);
    {
      // Opening for input and output together does not truncate or replace the file, so the same
      // inode is overwritten with text of equal length.
      std::ofstream out(path, std::ios::binary | std::ios::in | std::ios::out);
      out << "[A]\nk=2\n";
    }
    if (c.keep_stamp) {
      // Puts back the times taken before the rewrite, down to the nanosecond, so nothing in the
      // compared stamps gives it away.
      const timespec times[2] = {before.st_atim, before.st_mtim};
      ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    const struct stat after = stat_of(path);
    // A condition of the test: with another inode or size the cache would notice the change for a
    // different reason than the one under test.
    ASSERT_EQ(after.st_ino, before.st_ino);
    ASSERT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(value("A", "k", "d", "behind.ini"), c.seen);
    EXPECT_EQ(GetPrivateProfileIntA("A", "k", 0, "behind.ini"), static_cast<UINT>(std::stoi(c.seen)));
  }
}

// Inside a read batch a file is checked once: a change behind its back
// (another size, so any check would see it) is seen only after the batch;
// a write through the profile functions is seen at once, inside one too.
TEST(ProfileCache, ABatchChecksEachFileOnce) {
  const std::string path = windows_file("batch.ini");
  // Writes the text and dates it a minute back with a non-zero nanosecond part, so that the stamp
  // is one the cache accepts as proof.
  const auto old_file = [&](const char* text) {
    ztest::write_file(path, text);
    const timespec long_ago[2] = {{::time(nullptr) - 60, 7}, {::time(nullptr) - 60, 7}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), long_ago, 0), 0);
  };
  old_file("[A]\nk=1\n");
  {
    zwin::ProfileReadBatch batch;
    EXPECT_EQ(value("A", "k", "d", "batch.ini"), "1");
    old_file("[A]\nk=22\n");
    // The new text is a byte longer, so the old answer can come only from not looking at the file.
    EXPECT_EQ(value("A", "k", "d", "batch.ini"), "1") << "checked once in the batch";
    {
      zwin::ProfileReadBatch inner;
      // Opening an inner batch does not cause a new check; it joins the trust of the outer one.
      EXPECT_EQ(value("A", "k", "d", "batch.ini"), "1");
    }
    EXPECT_EQ(value("A", "k", "d", "batch.ini"), "1") << "an inner batch's end ends nothing";
  }
  // The end of the outer batch ends the trust, and the next read finds the change.
  EXPECT_EQ(value("A", "k", "d", "batch.ini"), "22");
  old_file("[A]\nk=333\n");
  zwin::ProfileReadBatch batch;
  EXPECT_EQ(value("A", "k", "d", "batch.ini"), "333");
  // The process's own write has to get through the batch, and the read of k below shows that the
  // other key was kept.
  ASSERT_TRUE(WritePrivateProfileStringA("A", "j", "own", "batch.ini"));
  EXPECT_EQ(value("A", "j", "d", "batch.ini"), "own");
  EXPECT_EQ(value("A", "k", "d", "batch.ini"), "333");
}

// Another thread's write through the profile functions ends a batch's trust
// in the file at once, also for reads that follow each other on that file.
TEST(ProfileCache, AnotherThreadsWriteEndsABatchsTrust) {
  const std::string path = windows_file("threads.ini");
  ztest::write_file(path, "[A]\nk=1\n");
  const timespec long_ago[2] = {{::time(nullptr) - 60, 7}, {::time(nullptr) - 60, 7}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), long_ago, 0), 0);
  zwin::ProfileReadBatch batch;
  EXPECT_EQ(value("A", "k", "d", "threads.ini"), "1");
  // Read twice so that the file is the one last used, the state in which a shortcut for repeated
  // reads would apply.
  EXPECT_EQ(value("A", "k", "d", "threads.ini"), "1");
  // Joined before the next read, so the write is finished by then and the result does not depend
  // on timing.
  std::thread([] { EXPECT_TRUE(WritePrivateProfileStringA("A", "k", "22", "threads.ini")); }).join();
  EXPECT_EQ(value("A", "k", "d", "threads.ini"), "22");
  EXPECT_EQ(value("A", "k", "d", "threads.ini"), "22");
}

// A file missing at its first read stays missing for the batch, unless this
// process writes a profile file; after the batch it is seen at once.
TEST(ProfileCache, ABatchKeepsAMissingFileMissing) {
  const std::string path = windows_file("later.ini");
  std::filesystem::remove(path);
  {
    zwin::ProfileReadBatch batch;
    EXPECT_FALSE(zwin::ProfileFileReadable("later.ini"));
    ztest::write_file(path, "[A]\nk=1\n");
    // The file now exists on disk but was put there without the profile functions, so the batch
    // keeps its first finding.
    EXPECT_FALSE(zwin::ProfileFileReadable("later.ini")) << "looked at once in the batch";
    EXPECT_EQ(value("A", "k", "d", "later.ini"), "d");
  }
  EXPECT_EQ(value("A", "k", "d", "later.ini"), "1");
  std::filesystem::remove(path);
  zwin::ProfileReadBatch batch;
  EXPECT_EQ(value("A", "k", "d", "later.ini"), "d");
  // Written under another spelling while the batch remembers later.ini as missing. The write
  // creates the file with the name as given here, which is why the clean-up below uses that
  // spelling.
  ASSERT_TRUE(WritePrivateProfileStringA("A", "k", "own", "LATER.INI"));
  EXPECT_EQ(value("A", "k", "d", "later.ini"), "own") << "a write, under any spelling, is seen at once";
  std::filesystem::remove(windows_file("LATER.INI"));
}

TEST(ProfileCache, NoticesAFileThatAppearsOrGoes) {
  const std::string path = windows_file("comes.ini");
  // This first read leaves the cache knowing the file as missing, which must not hide it once it
  // appears.
  EXPECT_EQ(value("A", "k", "d", "comes.ini"), "d");
  ztest::write_file(path, "[A]\nk=here\n");
  EXPECT_EQ(value("A", "k", "d", "comes.ini"), "here");
  std::filesystem::remove(path);
  EXPECT_EQ(value("A", "k", "d", "comes.ini"), "d");
}

// Reads in a child process that has the old value cached, after the parent
// writes: the child must see the new value at once.
TEST(ProfileCache, AnotherProcessSeesAWriteAtOnce) {
  ASSERT_TRUE(WritePrivateProfileStringA("Shared", "k", "before", "shared.ini"));
  // Two pipes, one for each direction, put the steps in a fixed order: the child reads, the parent
  // writes, the child reads again.
  int to_child[2];
  int to_parent[2];
  ASSERT_EQ(::pipe(to_child), 0);
  ASSERT_EQ(::pipe(to_parent), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    char buffer[32];
    int code = 0;
    // Loads the old value into the child's own cache, without which the later read would prove
    // nothing.
    GetPrivateProfileStringA("Shared", "k", "", buffer, sizeof buffer, "shared.ini");
    if (std::strcmp(buffer, "before") != 0) code = 2;
    char go = 0;
    // Tells the parent that the old value is cached and then blocks until the parent has written.
    // Each later failure overwrites the code, so the exit status names the last step that went
    // wrong.
    if (::write(to_parent[1], "r", 1) != 1 || ::read(to_child[0], &go, 1) != 1) code = 3;
    GetPrivateProfileStringA("Shared", "k", "", buffer, sizeof buffer, "shared.ini");
    if (std::strcmp(buffer, "after!") != 0) code = 4;  // same size as "before"
    // The child writes too; the parent must see that at once.
    if (!WritePrivateProfileStringA("Shared", "child", "wrote", "shared.ini")) code = 5;
    ::_exit(code);
  }
  char ready = 0;
  ASSERT_EQ(::read(to_parent[0], &ready, 1), 1);
  // Puts the file into the parent's cache before the child writes to it, so that the last check
  // tests the other direction.
  EXPECT_EQ(value("Shared", "child", "none", "shared.ini"), "none");
  ASSERT_TRUE(WritePrivateProfileStringA("Shared", "k", "after!", "shared.ini"));
  // Sent after the write has returned; sent earlier, it would let the child read the old value
  // legitimately.
  ASSERT_EQ(::write(to_child[1], "g", 1), 1);
  int status = 0;
  // Waiting for the child makes sure that its own write is done before the parent reads.
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(value("Shared", "child", "none", "shared.ini"), "wrote");
  for (int fd : {to_child[0], to_child[1], to_parent[0], to_parent[1]}) ::close(fd);
}

// Processes writing different keys of one file at once lose none of them.
TEST(ProfileCache, WritersOfSeveralProcessesTakeTurns) {
  constexpr int kChildren = 3;
  constexpr int kWrites = 15;
  std::vector<pid_t> pids;
  for (int c = 0; c < kChildren; ++c) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int code = 0;
      for (int i = 0; i < kWrites; ++i) {
        // The child's number and the loop counter make each key unique, as in "p1k7", so no write
        // can hide another.
        std::string key = "p" + std::to_string(c) + "k" + std::to_string(i);
        if (!WritePrivateProfileStringA("Race", key.c_str(), "1", "race.ini")) code = 1;
      }
      ::_exit(code);
    }
    pids.push_back(pid);
  }
  for (pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // 3 times 15 gives 45 keys. Fewer would mean that a process had replaced the file from a copy
  // taken before another's write.
  EXPECT_EQ(names("Race", "race.ini").size(), static_cast<size_t>(kChildren * kWrites));
}

TEST(ProfileCache, ThreadsReadAndWriteSafely) {
  constexpr int kWriters = 3;
  constexpr int kWrites = 25;
  // A key the writers leave alone; readers expect 1 at every look, so a half-written or missing
  // file would be noticed.
  ASSERT_TRUE(WritePrivateProfileStringA("T", "seed", "1", "threads.ini"));
  std::atomic<bool> done{false};
  std::atomic<int> bad{0};
  std::vector<std::thread> threads;
  for (int w = 0; w < kWriters; ++w) {
    threads.emplace_back([w] {
      std::string key = "w" + std::to_string(w);
      for (int i = 0; i < kWrites; ++i) {
        std::string v = key + "-" + std::to_string(i);
        WritePrivateProfileStringA("T", key.c_str(), v.c_str(), "threads.ini");
      }
    });
  }
  for (int r = 0; r < 2; ++r) {
    threads.emplace_back([&] {
      char buffer[64];
      while (!done.load()) {
        for (int w = 0; w < kWriters; ++w) {
          std::string key = "w" + std::to_string(w);
          GetPrivateProfileStringA("T", key.c_str(), "none", buffer, sizeof buffer, "threads.ini");
          std::string got = buffer;
          // "none" is right until a writer's first write. After that the value must begin with its
          // own key and a dash, as in "w1-7"; anything else is mixed or torn text.
          if (got != "none" && got.rfind(key + "-", 0) != 0) ++bad;
        }
        if (GetPrivateProfileIntA("T", "seed", 0, "threads.ini") != 1) ++bad;
      }
    });
  }
  // The writers come first in the vector and are joined first. The readers stop only once done is
  // set, so joining them before that would wait for ever.
  for (int w = 0; w < kWriters; ++w) threads[w].join();
  done = true;
  for (size_t i = kWriters; i < threads.size(); ++i) threads[i].join();
  EXPECT_EQ(bad.load(), 0);
  for (int w = 0; w < kWriters; ++w) {
    std::string key = "w" + std::to_string(w);
    // The last write of each thread must win, here "w0-24" for the first one.
    EXPECT_EQ(value("T", key.c_str(), "none", "threads.ini"), key + "-" + std::to_string(kWrites - 1));
  }
}

// ---------------------------------------------------------------- hostile files

TEST(ProfileHostile, OddFilesReadSafely) {
  // Two of the texts are given with their lengths because they contain NULs. The others are broken
  // headers, lines without names, very long lines and a file of bare line ends.
  const std::string cases[] = {
      std::string("[A]\nk=v\0hidden\n[B\0]\nx=1\n", 24),
      "[",
      "[[[]]]\n=\n==\n[]\n=v\nk=\n",
      "]]]\n[A\n[A]]\nk=1",
      std::string(100000, '['),
      "[A]\n" + std::string(200000, 'x') + "=" + std::string(200000, 'y'),
      std::string(5000, '\r'),
      std::string("\xFF\xFE[\0\0A\0]\0", 9),
  };
  for (const std::string& text : cases) {
    ztest::write_file(windows_file("odd.ini"), text);
    // The small sizes are those where the room for text runs out, as a value needs one closing NUL
    // and a list needs two.
    for (DWORD size : {0u, 1u, 2u, 3u, 5u, 64u}) {
      for (const char* section : {static_cast<const char*>(nullptr), "A", "[A", "", "B"}) {
        for (const char* key : {static_cast<const char*>(nullptr), "k", "", "x"}) {
          Result r = get(section, key, "dflt", size, "odd.ini");
          // With size 0 there is no byte in which a closing NUL could stand, so just the count is
          // checked.
          if (size == 0) {
            EXPECT_EQ(r.ret, 0u);
            continue;
          }
          // Stops the test on failure, because the next line uses the count as an index.
          ASSERT_LT(r.ret, size);
          EXPECT_EQ(r.bytes[r.ret], '\0');
        }
      }
    }
    // The results are left unchecked: these calls are made to see that odd text does not crash
    // them.
    unsigned char buffer[4];
    GetPrivateProfileStructA("A", "k", buffer, sizeof buffer, "odd.ini");
    GetPrivateProfileIntA("A", "k", 0, "odd.ini");
  }
  // Bytes after a NUL in a line are never read.
  ztest::write_file(windows_file("nul.ini"), std::string("[A]\nk=v\0hidden\nk2\0=x\n", 21));
  EXPECT_EQ(value("A", "k", "d", "nul.ini"), "v");
  // The NUL comes before the equals sign, so the line ends as "k2" without a value and is no
  // entry.
  EXPECT_EQ(value("A", "k2", "d", "nul.ini"), "d");
}

// What is no profile file in a profile's place (a folder, a FIFO, a device,
// a file past the bound) is a file that cannot be read, and is read no
// further than the bound: reads give the defaults at once, writes fail and
// leave it as it was.
TEST(ProfileHostile, WhatIsNoProfileFileIsNeitherReadNorWritten) {
  const std::string huge = windows_file("huge.ini");
  ztest::write_file(huge, "[A]\nk=v\n");
  // Enlarges the file by one byte more than the bound without writing data; the added part reads
  // as NULs and the valid text stays at the front.
  ASSERT_EQ(::truncate(huge.c_str(), static_cast<off_t>(zwin::kMostProfileBytes) + 1), 0);
  std::filesystem::create_directories(windows_file("folder.ini"));
  // Opening a FIFO for reading normally waits for a writer, and none comes here, so a reader that
  // does so would hang the test.
  ASSERT_EQ(::mkfifo(windows_file("fifo.ini").c_str(), 0644), 0);
  // The link leads to a device that has no end, which a reader must not try to load whole.
  std::filesystem::create_symlink("/dev/zero", windows_file("zero.ini"));
  for (const char* file : {"huge.ini", "folder.ini", "fifo.ini", "zero.ini"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(value("A", "k", "dflt", file), "dflt");
    EXPECT_TRUE(names(nullptr, file).empty());
    EXPECT_FALSE(zwin::ProfileFileReadable(file));
    EXPECT_FALSE(WritePrivateProfileStringA("A", "k", "new", file));
  }
  // The size is still one past the bound, so the failed write has neither cut nor replaced the
  // file.
  EXPECT_EQ(stat_of(huge).st_size, static_cast<off_t>(zwin::kMostProfileBytes) + 1);
  EXPECT_TRUE(S_ISFIFO(stat_of(windows_file("fifo.ini")).st_mode));
  EXPECT_TRUE(std::filesystem::is_symlink(windows_file("zero.ini")));
  // At the bound the file is still a profile.
  ASSERT_EQ(::truncate(huge.c_str(), static_cast<off_t>(zwin::kMostProfileBytes)), 0);
  EXPECT_EQ(value("A", "k", "dflt", "huge.ini"), "v");
}

// All values a reader sees, by section and key.
std::map<std::pair<std::string, std::string>, std::string> all_values(const char* file) {
  std::map<std::pair<std::string, std::string>, std::string> out;
  for (const std::string& section : names(nullptr, file)) {
    // The empty default makes a section without keys give a length of 0, so it adds nothing to the
    // result.
    Result keys = get(section.c_str(), nullptr, "", 65536, file);
    for (size_t at = 0; at < keys.ret;) {
      std::string key(keys.bytes.c_str() + at);
      at += key.size() + 1;
      // A key that is listed but cannot be looked up would appear with this marker as its value,
      // so a disagreement between list and lookup is not lost.
      out[{section, key}] = value(section.c_str(), key.c_str(), "\x01missing", file);
    }
  }
  return out;
}

// Random text over the characters that mean something to the parser: reads
// never fail, and a write adds exactly its own line and changes no other
// value.
TEST(ProfileHostile, RandomFilesSurviveAWriteUnchanged) {
  // Line ends and "=" are repeated to make them likelier, so that more of the random text forms
  // headers and entries. The NUL is added separately below, because the literal's own end is cut
  // off.
  const char kAlphabet[] = "[]=;\"' \t\r\n\r\nabAB\xB3\xE9\xC9\n\n==";
  const std::string alphabet = std::string(kAlphabet, sizeof kAlphabet - 1) + '\0';
  // The fixed seed gives the same files on each run, so a failing round can be repeated.
  std::mt19937 rng(20240611);
  const std::string path = windows_file("random.ini");
  for (int round = 0; round < 150; ++round) {
    std::string text;
    for (size_t n = rng() % 160; n > 0; --n) text.push_back(alphabet[rng() % alphabet.size()]);
    ztest::write_file(path, text);
    auto before = all_values("random.ini");
    std::vector<std::string> sections = names(nullptr, "random.ini");
    // Uses a section of the file in about three of four rounds when there is one. Otherwise it
    // takes "zs", which cannot occur by chance because the alphabet has neither z nor s.
    const bool existing = !sections.empty() && rng() % 4 != 0;
    const std::string section = existing ? sections[rng() % sections.size()] : "zs";
    SCOPED_TRACE(testing::Message() << "round " << round << " section [" << section << "]");

    ASSERT_TRUE(WritePrivateProfileStringA(section.c_str(), "zk", "v1", "random.ini"));
    std::string after = ztest::read_file(path);
    EXPECT_EQ(value(section.c_str(), "zk", "d", "random.ini"), "v1");
    auto values = all_values("random.ini");
    // The added key is the one allowed difference; "zk" cannot have been there before, as its
    // letters are not in the alphabet either.
    values.erase({section, "zk"});
    EXPECT_EQ(values, before);

    // Removing the added lines gives the file back, but for a line end that
    // closed an unfinished last line.
    const std::string added = existing ? "zk=v1" : "[zs]";
    size_t at = after.find(added);
    ASSERT_NE(at, std::string::npos);
    // "zk=v1" is 5 bytes long, so this is the position of its line end. For a new section the cut
    // starts at the header and runs through the key line.
    size_t end = existing ? at + 5 : after.find("zk=v1", at) + 5;
    // Takes the line end along: 2 bytes for CRLF, 1 for a lone CR or LF.
    end += (after[end] == '\r' && end + 1 < after.size() && after[end + 1] == '\n') ? 2 : 1;
    std::string removed = after.substr(0, at) + after.substr(end);
    if (removed != text) {
      // The text "[A]" without a line end, for example, comes back as "[A]" and one line end,
      // since the new line could not be put directly behind it.
      EXPECT_EQ(removed.substr(0, text.size()), text);
      std::string tail = removed.substr(text.size());
      EXPECT_TRUE(tail == "\r\n" || tail == "\n" || tail == "\r") << testing::PrintToString(tail);
    }

    ASSERT_TRUE(WritePrivateProfileStringA(section.c_str(), "zk", nullptr, "random.ini"));
    // Deleting the key restores the values but not always the bytes: a new section keeps its
    // header, which the snapshot does not show because it has no keys.
    EXPECT_EQ(all_values("random.ini"), before);
  }
}

}  // namespace
