// The parameter table against the scripted board module: the build's
// module traffic, every parameter and choice message, the conversions and
// the defaults file.

#include "isis_fixture.h"

#include <cstring>

#include "isis/pixdrv.h"
#include "param_messages.h"
#include "process_module.h"
#include "tag_table.h"
#include "win/profile.h"
#include "zpm310.h"

namespace {

using namespace zvrscan;
using isistest::IsisTest;
using Ratio = std::pair<LONG, LONG>;

// Sends SCAN_ messages to a parameter table built from the scripted board module and checks the
// answers, the values left in the table and the lines the module logged. A test may first replace
// the module's script, then calls build(), which creates the module, empties the log and fills
// table_. From there the msg() overloads and the typed getters go through param_message(), while
// writeAll(), readAll() and fileAll() are called on the table directly. The module handle and the
// changed flag live outside the fixture, so SetUp and TearDown reset them between tests.
class IsisParams : public IsisTest {
 protected:
  void SetUp() override {
    IsisTest::SetUp();
    // The flag is global to the process, so a change made by an earlier test would otherwise still
    // show here.
    set_parameters_changed(false);
  }
  void TearDown() override {
    // The handle stays 0 in a test that did not get as far as creating the module, and then there
    // is nothing to destroy.
    if (process_state().module != 0) {
      EXPECT_EQ(ZPM_ProcessDestroy(process_state().module), 0);
    }
    // Without this the next test's TearDown could destroy a handle that is already gone.
    process_state().module = 0;
    IsisTest::TearDown();
  }
  // The scripted module created, then the table built; the log starts empty before the build.
  void build() {
    // A failed ASSERT returns from build() alone; the calling test runs on and then fails on its
    // own checks.
    ASSERT_EQ(ZPM_ProcessCreate((ztest::output_dir() + "/scriptbrd.zpm").c_str(), nullptr, &process_state().module), 0);
    clear_log();
    build_table(module_, table_);
  }
  // Packs tag and index into the one value the message carries. The last argument is either an
  // address or, for SET_LONG, the number itself.
  SHORT msg(DWORD message, WORD tag, SHORT index = 0, DWORD_PTR pointer = 0) {
    return param_message(table_, message, pix_value(tag, index), pointer);
  }
  // Chosen when the last argument is a typed pointer. A bare 0 goes to the overload above, and a
  // null pointer has to be cast, as in static_cast<char*>(nullptr), for T to be deduced.
  template <typename T>
  SHORT msg(DWORD message, WORD tag, SHORT index, T* pointer) {
    return msg(message, tag, index, reinterpret_cast<DWORD_PTR>(pointer));
  }
  LONG get_long(WORD tag) {
    // Preset to a value the tests do not expect, so an answer of 0 that stored nothing is noticed.
    LONG v = -99;
    EXPECT_EQ(msg(SCAN_PARM_GET_LONG, tag, 0, &v), 0) << tag;
    return v;
  }
  std::pair<LONG, LONG> get_rational(WORD tag) {
    // A rational travels as two LONGs, numerator first.
    LONG v[2] = {-99, -99};
    EXPECT_EQ(msg(SCAN_PARM_GET_RATIONAL, tag, 0, v), 0) << tag;
    return {v[0], v[1]};
  }
  std::string get_string(WORD tag) {
    // Index 0 sets no size limit on the copy, so the buffer must hold the longest text read here,
    // 128 characters and the terminator.
    char text[200] = "";
    EXPECT_EQ(msg(SCAN_PARM_GET_STRING, tag, 0, text), 0) << tag;
    return text;
  }

  ProcessModule module_;
  ZvrParams table_;
};

TEST_F(IsisParams, TheTableIsBuiltInOrderWithItsModuleTraffic) {
  size_t count = 0;
  const TagRow* rows = tag_rows(&count);
  // The order in which the rows are built, which is not ascending: 282 comes first although 256 is
  // the lowest tag.
  const std::vector<SHORT> order = {282,  283,  277,  258,  1294, 259,  1280, 266, 286,  287,  256,  257,  1283,
                                    1300, 1284, 1288, 1291, 1293, 1404, 1301, 262, 274, 1298, 1285, 1290, 1403};
  // Has to stop the test on a mismatch, because the loop below indexes `order` by the table's
  // count.
  ASSERT_EQ(count, order.size());
  for (size_t i = 0; i < count; ++i) EXPECT_EQ(rows[i].tag, order[i]) << i;
  build();
  const std::vector<std::string> traffic = {
      "get 0002 -1 4", "get 0002 0 4",  "get 000e -1 4",   "get 000e 0 4",  "get 000d -1 4",
      "get 000d 0 4",  "get 0003 -1 4", "get 0003 0 4",    "get 0004 -1 4", "get 0001 -1 4",
      "get 0004 -1 4", "get 0001 0 4",  "get 0004 0 4",    "get 0019 0 4",  "set 000c 0 0 4",
      "set 000a 0 0 4", "get 0006 0 4", "set 800a 0 2 4",  "get 0009 0 4",  "get 0801 -1 4"};
  // The whole log is compared, so an added, dropped or reordered module call fails here.
  EXPECT_EQ(log(), traffic);
  EXPECT_EQ(table_.count(), 26);
}

TEST_F(IsisParams, MessagesAnswerFromTheTable) {
  build();
  LONG v = 0;
  // Tag 0 addresses the table itself and the index picks a tag in ascending order: 0 gives 256, 25
  // gives 1404, and 26 is past the end of 26 entries.
  EXPECT_EQ(msg(SCAN_PARM_GET_LONG, 0, 0, &v), 0);
  EXPECT_EQ(v, 256);
  EXPECT_EQ(msg(SCAN_PARM_GET_LONG, 0, 25, &v), 0);
  EXPECT_EQ(v, 1404);
  EXPECT_EQ(msg(SCAN_PARM_GET_LONG, 0, 26, &v), -4502);
  EXPECT_EQ(msg(SCAN_PARM_GET_LONG, 0, -1, &v), -4502);
  EXPECT_EQ(msg(SCAN_PARM_GET_LONG, 259, 0), -4501);  // no pointer
  // For tag 0 the length is the number of parameters. For a string it is the text with its
  // terminator, so "None" gives 5, and for a number it is 1.
  EXPECT_EQ(msg(SCAN_PARM_GET_LENGTH, 0, 0, &v), 0);
  EXPECT_EQ(v, 26);
  EXPECT_EQ(msg(SCAN_PARM_GET_LENGTH, 1280, 0, &v), 0);
  EXPECT_EQ(v, 5);
  EXPECT_EQ(msg(SCAN_PARM_GET_LENGTH, 259, 0, &v), 0);
  EXPECT_EQ(v, 1);
  SHORT count = 0;
  EXPECT_EQ(msg(SCAN_CHOICE_GET_COUNT, 259, 0, &count), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(msg(SCAN_CHOICE_GET_COUNT, 1284, 0, &count), 0);
  EXPECT_EQ(count, 1);
  // Index -2 stands for the last choice, here the 4 of 1 and 4.
  EXPECT_EQ(msg(SCAN_CHOICE_GET_LONG, 259, -2, &v), 0);
  EXPECT_EQ(v, 4);
  EXPECT_EQ(msg(SCAN_CHOICE_GET_LONG, 259, -1, &v), 0);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(msg(SCAN_CHOICE_GET_LONG, 259, -3, &v), 0);  // none there at -3: 1
  EXPECT_EQ(v, 1);
  EXPECT_EQ(msg(SCAN_CHOICE_GET_LONG, 259, 5, &v), -4502);
  // Type mismatches and unknown tags.
  EXPECT_EQ(msg(SCAN_PARM_GET_LONG, 282, 0, &v), -4502);
  EXPECT_EQ(msg(SCAN_PARM_GET_LONG, 1294, 0, &v), -4502);
  EXPECT_EQ(msg(SCAN_PARM_SET_LONG, 283, 0, 5), -4502);
  EXPECT_EQ(msg(SCAN_PARM_GET_LONG, 999, 0, &v), -4502);
  EXPECT_EQ(msg(SCAN_PARM_GET_AFFECT, 259, 0, &v), -4502);
  EXPECT_EQ(msg(SCAN_PARM_GET_TYPE, 259, 0, &v), 0);
  EXPECT_EQ(msg(SCAN_PARM_GET_FLAGS, 259, 0, &v), 0);
  EXPECT_EQ(v, 0x40000);
  // The module's values: 300 dpi of 100, 200 and 300; letter of letter and legal.
  EXPECT_EQ(get_rational(282), (Ratio{300, 1}));
  EXPECT_EQ(get_rational(283), (Ratio{300, 1}));
  EXPECT_EQ(msg(SCAN_CHOICE_GET_COUNT, 282, 0, &count), 0);
  // The script's capability mask 0x2A has bits 2, 8 and 32 set, which become 100, 200 and 300 dpi;
  // the first choice is therefore 100.
  EXPECT_EQ(count, 3);
  LONG r[2] = {};
  EXPECT_EQ(msg(SCAN_CHOICE_GET_RATIONAL, 282, 0, r), 0);
  EXPECT_EQ(r[0], 100);
  EXPECT_EQ(get_string(1294), "Letter Size");
  EXPECT_EQ(get_string(1290), "ZvrZpm");
  EXPECT_EQ(msg(SCAN_CHOICE_GET_COUNT, 1294, 0, &count), 0);
  EXPECT_EQ(count, 2);  // the size without a name is not offered
  char text[64] = "";
  EXPECT_EQ(msg(SCAN_CHOICE_GET_STRING, 1294, -2, text), 0);
  EXPECT_STREQ(text, "Legal Size");
  EXPECT_EQ(msg(SCAN_CHOICE_GET_STRING_LEN, 1294, -2, &v), 0);
  // Ten characters and the terminator.
  EXPECT_EQ(v, 11);
  EXPECT_EQ(get_long(1300), 2);  // source code 1
  EXPECT_EQ(msg(SCAN_CHOICE_GET_COUNT, 1300, 0, &count), 0);
  EXPECT_EQ(count, 3);  // 4 (two-sided), 2, 3
  EXPECT_EQ(get_long(1283), 0x10003);
  EXPECT_EQ(get_long(1285), 100);
  // 11 inches at 300 dpi.
  EXPECT_EQ(get_long(1291), 3300);
  EXPECT_EQ(get_long(1298), 1);
  EXPECT_EQ(msg(SCAN_CHOICE_GET_COUNT, 1403, 0, &count), 0);
  EXPECT_EQ(count, 1);  // no enhancement hardware: no detection
}

TEST_F(IsisParams, StringsGoOnlyWhereTheyFit) {
  build();
  char text[4];
  std::memset(text, 'x', sizeof text);
  // In a GET_STRING message the index slot carries the buffer size. Three characters are written,
  // and the fourth byte keeps its 'x'.
  EXPECT_EQ(msg(SCAN_PARM_GET_STRING, 1280, 3, text), 0);  // size 3: no terminator
  EXPECT_EQ(std::string(text, 4), "Nonx");
  // A string read without a buffer answers 0, where GET_LONG without a pointer answers -4501.
  EXPECT_EQ(msg(SCAN_PARM_GET_STRING, 1280, 0, static_cast<char*>(nullptr)), 0);
  // A buffer the driver may not write gets nothing.
  static const char kReadOnly[64] = "read only";
  EXPECT_EQ(msg(SCAN_PARM_GET_STRING, 1294, 0, kReadOnly), -4501);
  EXPECT_EQ(msg(SCAN_CHOICE_GET_STRING, 1294, 0, kReadOnly), -4501);
  EXPECT_STREQ(kReadOnly, "read only");
  EXPECT_EQ(msg(SCAN_PARM_SET_STRING, 1294, 0, "Legal Size"), 0);
  EXPECT_TRUE(parameters_changed());
  EXPECT_EQ(get_string(1294), "Legal Size");
  // A null text is accepted and leaves an empty string, whose length of 1 is just the terminator.
  EXPECT_EQ(msg(SCAN_PARM_SET_STRING, 1294, 0, static_cast<char*>(nullptr)), 0);
  LONG v = 0;
  EXPECT_EQ(msg(SCAN_PARM_GET_LENGTH, 1294, 0, &v), 0);
  EXPECT_EQ(v, 1);
}

TEST_F(IsisParams, ResolutionMovesTheOtherSizes) {
  build();
  LONG dpi[2] = {300, 1};
  set_parameters_changed(false);
  // The resolution was already 300, yet the message still raises the changed flag and works out
  // the dependent values again: 1291 goes from 3300 to 4200.
  EXPECT_EQ(msg(SCAN_PARM_SET_RATIONAL, 282, 0, dpi), 0);
  EXPECT_TRUE(parameters_changed());
  EXPECT_EQ(get_rational(283), (Ratio{300, 1}));
  EXPECT_EQ(get_long(286), 0);
  EXPECT_EQ(get_long(287), 0);
  EXPECT_EQ(get_long(1291), 4200);  // 14 inches at 300 dpi
  // A denominator of 0 sets nothing.
  LONG bad[2] = {200, 0};
  EXPECT_EQ(msg(SCAN_PARM_SET_RATIONAL, 282, 0, bad), -4501);
  EXPECT_EQ(get_rational(282), (Ratio{300, 1}));
  // A parameter is set at index 0; another index is refused before the value is used, while a
  // missing pointer at index 0 gives -4501.
  EXPECT_EQ(msg(SCAN_PARM_SET_RATIONAL, 282, 1, dpi), -4502);
  EXPECT_EQ(msg(SCAN_PARM_SET_RATIONAL, 282, 0), -4501);
}

TEST_F(IsisParams, WritingAllInTagOrder) {
  build();
  LONG x[2] = {200, 1}, y[2] = {300, 1};
  ASSERT_EQ(msg(SCAN_PARM_SET_RATIONAL, 282, 0, x), 0);
  // Must follow the write to 282, which copies its value into 283 and would undo this one.
  ASSERT_EQ(msg(SCAN_PARM_SET_RATIONAL, 283, 0, y), 0);
  ASSERT_EQ(msg(SCAN_PARM_SET_LONG, 1285, 0, 100), 0);
  ASSERT_EQ(msg(SCAN_PARM_SET_LONG, 1300, 0, 4), 0);
  clear_log();
  table_.writeAll(module_);
  EXPECT_FALSE(parameters_changed());
  // Both resolutions go to the one module setting 0002, 282 first as code 8 (200 dpi) and then 283
  // as code 32 (300 dpi). The later write stays, which is why 282 reads back as 300 below.
  EXPECT_EQ(log_of("set 0002"), (std::vector<std::string>{"set 0002 0 8 4", "set 0002 0 32 4"}));
  EXPECT_EQ(log_of("set 0009"), std::vector<std::string>{"set 0009 0 60 4"});
  // Scan type 4 is split over two settings: 0001 turns two-sided on and 0004 carries the source
  // code 2. Type 2, written further down, gives 0 and 1.
  EXPECT_EQ(log_of("set 0001"), std::vector<std::string>{"set 0001 0 1 4"});
  EXPECT_EQ(log_of("set 0004"), std::vector<std::string>{"set 0004 0 2 4"});
  table_.readAll(module_);
  // The module was sent 60 for the 100 set above, and reading gives ten times the module's number.
  EXPECT_EQ(get_long(1285), 600);
  EXPECT_EQ(get_rational(282), (Ratio{300, 1}));  // the module kept 283's
  ASSERT_EQ(msg(SCAN_PARM_SET_LONG, 1300, 0, 2), 0);
  clear_log();
  table_.writeAll(module_);
  EXPECT_EQ(log_of("set 0001"), std::vector<std::string>{"set 0001 0 0 4"});
  EXPECT_EQ(log_of("set 0004"), std::vector<std::string>{"set 0004 0 1 4"});
}

TEST_F(IsisParams, ValuesThatConvertToNothingTakeTheFirstChoice) {
  // Paper code 0x100000 (a size without a name), resolution code 0x100, a
  // source code that is no scan type.
  script(std::string(isistest::kBoardScript) + "[Values]\r\n");
  script(
      "[Values]\r\nsrGet.modes.dpi=0x100\r\nsrGet.modes.size=0x100000\r\nsrGet.modes.source=4\r\n"
      "[Capabilities]\r\nsrGet.modes.dpi=0x28\r\nsrGet.modes.size=0x108000\r\nsrGet.modes.source=6\r\n"
      "bDuplex=0\r\n");
  build();
  // The size mask 0x108000 holds 0x8000, Legal, and a size without a name that is not offered.
  // Legal is thus the first choice, and the build also writes it to the module, as the 32768 below
  // shows.
  EXPECT_EQ(get_string(1294), "Legal Size");
  // The mask 0x28 is 8 and 32, so the choices are 200 and 300 dpi and the unknown code 0x100 falls
  // back to 200.
  EXPECT_EQ(get_rational(282), (Ratio{200, 1}));
  // Of the source mask 6, bit 2 becomes type 3 and bit 4 has no type.
  EXPECT_EQ(get_long(1300), 3);
  EXPECT_EQ(log_of("set 0003"), std::vector<std::string>{"set 0003 0 32768 4"});
  EXPECT_EQ(log_of("set 0002"), std::vector<std::string>{"set 0002 0 8 4"});
  EXPECT_EQ(log_of("set 0004"), std::vector<std::string>{"set 0004 0 2 4"});
  SHORT count = 0;
  EXPECT_EQ(msg(SCAN_CHOICE_GET_COUNT, 1300, 0, &count), 0);
  EXPECT_EQ(count, 1);  // no two-sided without bDuplex
}

TEST_F(IsisParams, TheDefaultsFile) {
  build();
  LONG dpi[2] = {200, 1};
  ASSERT_EQ(msg(SCAN_PARM_SET_RATIONAL, 282, 0, dpi), 0);
  ASSERT_EQ(msg(SCAN_PARM_SET_LONG, 1284, 0, 55), 0);
  // With neither section nor file given, the values go to [default] in ZvrParams.ini.
  EXPECT_EQ(msg(SCAN_PARM_SAVE_FILE, 0, 0), 0);
  const std::string ini = ztest::read_file(isistest::windows_file("ZvrParams.ini"));
  for (const char* line : {"[default]", "PARM_XRESOLUTION=200", "PARM_YRESOLUTION=200", "PARM_MAXPAGES=55",
                           "PARM_PAGESIZE=Letter Size", "PARM_DITHER=None", "PARM_COMPRESSION=1"}) {
    EXPECT_NE(ini.find(line), std::string::npos) << line << "\n" << ini;
  }
  // Another section and file named by the host.
  const char section[] = "mine";
  const std::string other = ztest::native("C:\\other.ini");
  // File messages take the section name where others take tag and index, so msg() cannot build
  // this one.
  EXPECT_EQ(param_message(table_, SCAN_PARM_SAVE_FILE, reinterpret_cast<DWORD_PTR>(section),
                          reinterpret_cast<DWORD_PTR>(other.c_str())),
            0);
  EXPECT_NE(ztest::read_file(other).find("[mine]"), std::string::npos);
  ASSERT_EQ(msg(SCAN_PARM_SET_LONG, 1284, 0, 7), 0);
  set_parameters_changed(false);
  // Reads the default file again, not the one just named, so the 55 saved there replaces the 7.
  EXPECT_EQ(msg(SCAN_PARM_RESTORE_FILE, 0, 0), 0);
  EXPECT_TRUE(parameters_changed());
  EXPECT_EQ(get_long(1284), 55);
}

TEST_F(IsisParams, AHostileDefaultsFile) {
  build();
  std::string file = "[default]\r\nPARM_MAXPAGES=lots\r\nPARM_SCANNERID=" + std::string(10000, 'q') +
                     "\r\nPARM_DITHER=\x01\x02\xff\xfe\r\nPARM_BELL=0x7fffffffffff\r\n";
  ztest::write_file(isistest::windows_file("ZvrParams.ini"), file);
  // Null section and file select the defaults, and true means reading from the file.
  table_.fileAll(nullptr, nullptr, true);
  // Text that is no number parses as 0 and replaces the value the build gave.
  EXPECT_EQ(get_long(1284), 0);
  // The 10000 characters are cut to 128.
  EXPECT_EQ(get_string(1290), std::string(128, 'q'));
  EXPECT_EQ(get_string(1280), "\x01\x02\xff\xfe");
  get_long(1288);  // any number, no fault
}

TEST_F(IsisParams, SaveSetRestoreAndDefaults) {
  build();
  // Tag 0 applies the call to the whole table.
  table_.keepAsDefault(0);
  EXPECT_EQ(msg(SCAN_PARM_SAVE_VALUE, 1284, 0), 0);
  ASSERT_EQ(msg(SCAN_PARM_SET_LONG, 1284, 0, 9), 0);
  EXPECT_EQ(msg(SCAN_PARM_RESTORE_VALUE, 1284, 0), 0);
  EXPECT_EQ(get_long(1284), 1000);
  EXPECT_EQ(msg(SCAN_PARM_FLUSH_VALUE, 0, 0), 0);
  ASSERT_EQ(msg(SCAN_PARM_SET_LONG, 1284, 0, 9), 0);
  // With the saved copies flushed, a restore still answers 0 but leaves the 9 in place.
  EXPECT_EQ(msg(SCAN_PARM_RESTORE_VALUE, 1284, 0), 0);
  EXPECT_EQ(get_long(1284), 9);
  EXPECT_EQ(msg(SCAN_PARM_RESTORE_VALUE, 999, 0), -4502);
  LONG v = 0;
  EXPECT_EQ(msg(SCAN_PARM_GET_LONG_DEF, 1284, 0, &v), 0);
  EXPECT_EQ(v, 1000);
  EXPECT_EQ(msg(SCAN_PARM_GET_LONG_DEF, 1284, 1, &v), -4502);
  EXPECT_EQ(msg(SCAN_PARM_SET_DEFAULT, 0, 0), 0);
  EXPECT_EQ(get_long(1284), 1000);
  // An entry inserted without a kept default has no default length to report.
  ZvrParams fresh;
  fresh.insert(5, std::make_unique<Param>(std::make_unique<ZLongValue>(1)));
  EXPECT_EQ(param_message(fresh, SCAN_PARM_GET_LENGTH_DEF, pix_value(5), reinterpret_cast<DWORD_PTR>(&v)), -4502);
}

}  // namespace
