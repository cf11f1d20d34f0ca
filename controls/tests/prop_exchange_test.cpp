// CZivraPropExchange: a control's property list against its INI file and
// section, and against the container's exchange.

#include <string>

#include "base_fixture.h"
#include "test_files.h"
#include "zctl/prop_exchange.h"

namespace zctltest {
namespace {

// Runs one property list through the exchange object in its modes and compares the resulting
// values and INI text. The usual path is written() for the source values, exchange() to pass them
// through, then a look at the file as text or a load into a second Props. Expected errors are
// caught by raised(), and their number is compared. The INI tests share one file, so a test that
// depends on certain content writes that content first.
struct Props {
  LONG count = 0;
  ULONG mask = 0;
  SHORT level = 0;
  USHORT word = 0;
  BOOL flag = FALSE;
  OLE_COLOR colour = 0;
  std::string caption;
  float scale = 0;
};

// The list a control would write once for every mode.
void exchange(CZivraPropExchange& px, Props& p) {
  // The defaults differ from the zeros of a new Props and from the values of written(), so a test
  // can tell a default from a value read or left alone. Flag is the weak one: its default TRUE and
  // the written 5 both come back as 1.
  px.PX_Long("Count", p.count, 7);
  px.PX_ULong("Mask", p.mask, 0x30);
  px.PX_Short("Level", p.level, -3);
  px.PX_UShort("Word", p.word, 40000);
  px.PX_Bool("Flag", p.flag, TRUE);
  px.PX_Color("Colour", p.colour, 0x80000005);
  px.PX_String("Caption", p.caption, "Untitled");
  px.PX_Float("Scale", p.scale, 1.25f);
}

constexpr const char* kIni = "ztest.ini";  // in the Windows directory
// The exchange gets the bare name and the file helpers get this full path; both must name the same
// file, or the text checks would look elsewhere.
const std::string kIniPath = "C:\\WINDOWS\\ztest.ini";

Props written() {
  Props p;
  p.count = -123456;
  // All bits set stands in the file as the signed text -1, and reading must turn that into
  // 0xFFFFFFFF again. Word 65535 takes the same way through -1.
  p.mask = 0xFFFFFFFF;
  p.level = -2;
  p.word = 65535;
  // Any nonzero flag is written as 1, so 5 does not survive the round trip.
  p.flag = 5;
  p.colour = 0xFF8040;
  p.caption = "Page one";
  p.scale = 2.5f;
  return p;
}

TEST(IniExchange, WriteFormsAndReadBack) {
  Props p = written();
  CZivraPropExchange out(CZivraPropExchange::kWriteIni, kIni, "ZTest");
  exchange(out, p);
  // The tag belongs to loading: asking for it in a writing exchange raises 20027, while the
  // reading one below returns 0.
  EXPECT_EQ(raised([&] { out.GetTag(); }).number, 20027);
  EXPECT_EQ(ztest::read_file(kIniPath),
            "[ZTest]\r\nCount=-123456\r\nMask=-1\r\nLevel=-2\r\nWord=-1\r\nFlag=1\r\nColour=16744512\r\n"
            "Caption=Page one\r\nScale=2.500\r\n");

  Props back;
  CZivraPropExchange in(CZivraPropExchange::kReadIni, kIni, "ZTest");
  EXPECT_TRUE(in.IsLoading());
  exchange(in, back);
  EXPECT_EQ(in.GetTag(), 0);
  EXPECT_EQ(back.count, -123456);
  EXPECT_EQ(back.mask, 0xFFFFFFFFu);
  EXPECT_EQ(back.level, -2);
  EXPECT_EQ(back.word, 65535);
  EXPECT_EQ(back.flag, 1);
  EXPECT_EQ(back.colour, 0xFF8040u);
  EXPECT_EQ(back.caption, "Page one");
  EXPECT_FLOAT_EQ(back.scale, 2.5f);
}

// Held writes give the same file in one replacement, keep the lines they do
// not set, and write nothing when the pass does not reach its end or a
// value cannot be written.
TEST(IniExchange, HeldWritesReplaceTheFileOnce) {
  Props p = written();
  // Count is in the list and is replaced where it stands; Mine and the comment line are not in the
  // list and must stay. Keys the section lacks are added after its last line.
  ztest::write_file(kIniPath, "; keep\r\n[ZTest]\r\nMine=1\r\nCount=5\r\n");
  {
    CZivraPropExchange out(CZivraPropExchange::kWriteIni, kIni, "ZTest");
    out.HoldWrites();
    exchange(out, p);
    EXPECT_EQ(ztest::read_file(kIniPath), "; keep\r\n[ZTest]\r\nMine=1\r\nCount=5\r\n") << "nothing yet";
    out.CommitWrites();
  }
  EXPECT_EQ(ztest::read_file(kIniPath),
            "; keep\r\n[ZTest]\r\nMine=1\r\nCount=-123456\r\nMask=-1\r\nLevel=-2\r\nWord=-1\r\nFlag=1\r\n"
            "Colour=16744512\r\nCaption=Page one\r\nScale=2.500\r\n");

  const std::string before = ztest::read_file(kIniPath);
  {
    CZivraPropExchange out(CZivraPropExchange::kWriteIni, kIni, "ZTest");
    out.HoldWrites();
    // A changed count makes a leaked write visible: the file would then show Count=1. The block
    // ends without CommitWrites(), so the held values are dropped.
    p.count = 1;
    exchange(out, p);
  }
  EXPECT_EQ(ztest::read_file(kIniPath), before) << "a pass without its end";
  CZivraPropExchange out(CZivraPropExchange::kWriteIni, kIni, "ZTest");
  out.HoldWrites();
  // A line break cannot stand in a one-line INI value. PX_String() accepts the text without
  // raising; the error comes from CommitWrites(), and the valid Count held beside it is not
  // written either.
  std::string text = "two\r\nlines";
  out.PX_Long("Count", p.count, 0);
  out.PX_String("Caption", text, "");
  EXPECT_NE(raised([&] { out.CommitWrites(); }).number, 0);
  EXPECT_EQ(ztest::read_file(kIniPath), before);
}

TEST(IniExchange, AnEmptySectionGivesTheDefaults) {
  // The same key in another section must not be picked up: Count has to come out as the default 7,
  // not 5.
  ztest::write_file(kIniPath, "[Other]\r\nCount=5\r\n");
  Props p = written();
  CZivraPropExchange in(CZivraPropExchange::kReadIni, kIni, "ZTest");
  exchange(in, p);
  EXPECT_EQ(in.GetTag(), 0);
  EXPECT_EQ(p.count, 7);
  EXPECT_EQ(p.mask, 0x30u);
  EXPECT_EQ(p.level, -3);
  EXPECT_EQ(p.word, 40000);
  EXPECT_EQ(p.flag, 1);
  EXPECT_EQ(p.colour, 0x80000005u);
  EXPECT_EQ(p.caption, "Untitled");
  EXPECT_FLOAT_EQ(p.scale, 1.25f);
}

TEST(IniExchange, TargetChecksRaiseBeforeAnyPropertyChanges) {
  struct Case {
    LONG mode;
    const char* file;
    const char* section;
    LONG error;
  };
  // Each row spoils one part of the target: a file that is not there, an empty section, a null or
  // malformed file name, or a mode that is none of the known ones.
  const Case cases[] = {
      {CZivraPropExchange::kReadIni, "missing.ini", "ZTest", 53},
      {CZivraPropExchange::kReadIni, kIni, "", 20121},
      {CZivraPropExchange::kWriteIni, kIni, "", 20121},
      {CZivraPropExchange::kWriteIni, nullptr, "ZTest", 20023},
      {CZivraPropExchange::kWriteIni, "bad|name.ini", "ZTest", 64},
      {5, kIni, "ZTest", 20023},
  };
  ztest::write_file(kIniPath, "[ZTest]\r\nCount=5\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + (c.file != nullptr ? c.file : "(null)") + " [" + c.section + "]");
    Props p = written();
    CZivraPropExchange px(c.mode, c.file, c.section);
    EXPECT_EQ(raised([&] { exchange(px, p); }).number, c.error);
    // Count is the first property of the list, so its old value shows that the check came before
    // anything was exchanged.
    EXPECT_EQ(p.count, -123456);
  }
  EXPECT_EQ(ztest::read_file(kIniPath), "[ZTest]\r\nCount=5\r\n") << "nothing written";
}

TEST(IniExchange, AnEmptyListTouchesNothing) {
  // Either the missing file or the empty section would raise at the first property; creating the
  // object and reading its tag check neither.
  CZivraPropExchange px(CZivraPropExchange::kReadIni, "missing.ini", "");
  EXPECT_EQ(px.GetTag(), 0);
}

TEST(IniExchange, ALongStringIsCutTo511AndTagged) {
  ztest::write_file(kIniPath, "[ZTest]\r\nCaption=" + std::string(600, 'c') + "\r\nCount=9\r\n");
  Props p;
  CZivraPropExchange in(CZivraPropExchange::kReadIni, kIni, "ZTest");
  exchange(in, p);
  EXPECT_EQ(p.caption, std::string(511, 'c'));
  // The cut is recorded in the tag instead of being raised, which lets Count after it still be
  // read. The tag stays until SetTag() clears it.
  EXPECT_EQ(in.GetTag(), 20087);
  EXPECT_EQ(p.count, 9) << "the list goes on after a failing read";
  in.SetTag(0);
  EXPECT_EQ(in.GetTag(), 0);
}

// Floats keep three decimals; values whose thousandths pass a long's range
// keep their digits too (computed in 64 bits, read with up to 10 digits).
TEST(IniExchange, FloatTexts) {
  struct Case {
    float value;
    const char* text;
    float back;
  };
  // 2147484.0 is 2147484000 thousandths, just above the largest long, 2147483647; 0.0004 is below
  // one thousandth and becomes 0.000.
  const Case cases[] = {
      {1.25f, "1.250", 1.25f},     {0.0004f, "0.000", 0.0f},          {-0.5f, "-0.499", -0.499f},
      {2147484.0f, "2147484.000", 2147484.0f}, {3000000.0f, "3000000.000", 3000000.0f},
      {1234567.5f, "1234567.500", 1234567.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Props p;
    p.scale = c.value;
    CZivraPropExchange out(CZivraPropExchange::kWriteIni, kIni, "F");
    out.PX_Float("Scale", p.scale, 0);
    EXPECT_NE(ztest::read_file(kIniPath).find(std::string("Scale=") + c.text + "\r\n"), std::string::npos);
    Props back;
    CZivraPropExchange in(CZivraPropExchange::kReadIni, kIni, "F");
    // The default 9 matches no expected value, so a key that was not found would show.
    in.PX_Float("Scale", back.scale, 9);
    EXPECT_FLOAT_EQ(back.scale, c.back);
  }
}

TEST(IniExchange, FloatTextsOfOtherForms) {
  ztest::write_file(kIniPath, "[F]\r\nA= - 3.25\r\nB=7\r\nC=1.23456\r\nD=12345678901\r\nE=abc\r\n");
  CZivraPropExchange in(CZivraPropExchange::kReadIni, kIni, "F");
  // d and e start at 4 with a default of 0: a 4 afterwards means the variable was left alone, a 0
  // that it was set.
  float a = 0, b = 0, c = 0, d = 4, e = 4;
  in.PX_Float("A", a, 0);
  in.PX_Float("B", b, 0);
  in.PX_Float("C", c, 0);
  in.PX_Float("D", d, 0);
  in.PX_Float("E", e, 0);
  EXPECT_FLOAT_EQ(a, -3.25f);
  EXPECT_FLOAT_EQ(b, 7.0f);
  // Further decimals are cut, not rounded: 1.23456 gives 1.234, where rounding would give 1.235.
  EXPECT_FLOAT_EQ(c, 1.234f);
  EXPECT_FLOAT_EQ(d, 4.0f) << "more than 10 integer digits leave the value";
  EXPECT_FLOAT_EQ(e, 0.0f);
}

TEST(IniExchange, SectionNames) {
  ztest::write_file(kIniPath, "[One]\r\nA=1\r\n[Two]\r\n[Three]\r\nB=2\r\n");
  CZivraPropExchange px(CZivraPropExchange::kReadIni, kIni, "One");
  // The explicit length keeps the embedded nulls, at which a plain literal would end: 4 + 4 + 6
  // characters for the names with their nulls, and one closing null, make 15. The empty section
  // Two is listed too.
  EXPECT_EQ(px.GetSectionNames(), std::string("One\0Two\0Three\0\0", 15));
  CZivraPropExchange nameless(CZivraPropExchange::kReadIni, kIni, "");
  EXPECT_EQ(raised([&] { nameless.GetSectionNames(); }).number, 20121);
}

TEST(ContainerExchange, NeverChecksFileOrSection) {
  // This container exchange loads the defaults, so the values of written() must be replaced
  // although no file or section was ever named.
  zwin::ocx::ResetExchange reset;
  CZivraPropExchange px(&reset);
  EXPECT_TRUE(px.IsLoading());
  Props p = written();
  exchange(px, p);
  EXPECT_EQ(p.count, 7);
  EXPECT_EQ(p.mask, 0x30u);
  EXPECT_EQ(p.word, 40000);
  EXPECT_EQ(p.caption, "Untitled");
  EXPECT_FLOAT_EQ(p.scale, 1.25f);
  EXPECT_EQ(raised([&] { px.GetTag(); }).number, 20027);
}

}  // namespace
}  // namespace zctltest
