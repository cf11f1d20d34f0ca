// The text form of forms: values, round trips and the lines it refuses.

#include <gtest/gtest.h>

#include "zv/container/form_text.h"

namespace {

using namespace zv::container;

// One text holds several things the reader has to accept: a comment line, a blank line between
// blocks, one line ending in \r\n, and a control with no properties whose coordinates are all
// zero.
TEST(FormText, ReadsControlsInOrderWithTheirBags) {
  // The C++ escapes come off first, so the reader itself sees \" twice, then \n and \x41. It has
  // to turn these into two quotes, a line feed and the letter A (0x41), which is the string
  // expected for Caption.
  auto parsed = parse_form_text(
      "ZVFORM 1\n"
      "# two controls\n"
      "begin View1 ZTEST.ZTestCtrl.1 10 20 40 24\n"
      "  Count = -5\n"
      "  Caption = \"say \\\"hi\\\"\\n\\x41\"\n"
      "  Font.Size = 8.25\n"
      "  Font.Bold = True\r\n"
      "end\n"
      "\n"
      "begin Scan_2 ZSCAN.ZscanCtrl.1 0 0 0 0\n"
      "end\n");
  // This has to be an ASSERT, because std::get<FormText> below throws when the variant holds an
  // error. The message is only evaluated on failure, when the ParseError it reads is there.
  ASSERT_TRUE(std::holds_alternative<FormText>(parsed)) << std::get<ParseError>(parsed).message;
  const FormText& form = std::get<FormText>(parsed);
  ASSERT_EQ(form.controls.size(), 2u);
  const ControlText& v = form.controls[0];
  EXPECT_EQ(v.name, "View1");
  EXPECT_EQ(v.progid, "ZTEST.ZTestCtrl.1");
  EXPECT_EQ(v.left, 10);
  EXPECT_EQ(v.top, 20);
  EXPECT_EQ(v.width, 40);
  EXPECT_EQ(v.height, 24);
  // Stops the test before the indexing below could run past the end of the vector.
  ASSERT_EQ(v.properties.size(), 4u);
  EXPECT_EQ(v.properties[0].key, "Count");
  // std::get throws if the value was stored as another type, so this and the following checks test
  // the type chosen from the spelling as well as the value.
  EXPECT_EQ(std::get<int32_t>(v.properties[0].value), -5);
  EXPECT_EQ(std::get<std::string>(v.properties[1].value), "say \"hi\"\nA");
  EXPECT_DOUBLE_EQ(std::get<double>(v.properties[2].value), 8.25);
  // This is the line that ends in \r\n: the carriage return must not become part of the value, or
  // True would not be recognised.
  EXPECT_TRUE(std::get<bool>(v.properties[3].value));
  EXPECT_EQ(form.controls[1].name, "Scan_2");
}

// Writes a form, reads that text and writes it again. Comparing the two texts covers every field
// that is written, while the checks after it catch a value that both directions would change in
// the same way.
TEST(FormText, WritesWhatItReadsBack) {
  FormText form;
  // The values sit at the edges: a byte above ASCII, a control character, quotes, a backslash and
  // both ends of the 32-bit range. Small is spelt as a subtraction because 2147483648 does not fit
  // an int, so negating it would give a wider type. The spaces after \xB3 and \x01 also end those
  // escapes, since a C++ hex escape takes in all hex digits that follow.
  form.controls.push_back(ControlText{"A", "X.Y.1", 1, 2, 3, 4,
                                      {{"Text", std::string("tab\there \xB3 \x01 \"q\" \\")},
                                       {"Big", 2147483647},
                                       {"Small", -2147483647 - 1},
                                       {"Ratio", 0.1},
                                       {"Whole", 3.0},
                                       {"On", false}}});
  const std::string text = form_to_text(form);
  auto again = parse_form_text(text);
  ASSERT_TRUE(std::holds_alternative<FormText>(again)) << text;
  EXPECT_EQ(form_to_text(std::get<FormText>(again)), text);
  const auto& p = std::get<FormText>(again).controls[0].properties;
  EXPECT_EQ(std::get<std::string>(p[0].value), "tab\there \xB3 \x01 \"q\" \\");
  // 0.1 has no exact binary form, so the writer must put out enough digits to come back to
  // practically the same double.
  EXPECT_DOUBLE_EQ(std::get<double>(p[3].value), 0.1);
  EXPECT_TRUE(std::holds_alternative<double>(p[4].value)) << "3.0 stays a number with a point";
}

// An object's values go with its class and come back as they were.
TEST(FormText, KeepsAnObjectWithItsClassAndValues) {
  // The last check compares this text byte for byte with the writer's output, so it must keep the
  // writer's own layout: its indentation, 12.0 with a point, and no comments or blank lines.
  const char* text =
      "ZVFORM 1\n"
      "begin A X.Y.1 0 0 1 1\n"
      "  Enabled = True\n"
      "  Font = object {0BE35203-8F91-11CE-9DE3-00AA004BB851}\n"
      "    Name = \"Arial\"\n"
      "    Size = 12.0\n"
      "  end object\n"
      "  BackStyle = 1\n"
      "end\n";
  auto parsed = parse_form_text(text);
  ASSERT_TRUE(std::holds_alternative<FormText>(parsed)) << std::get<ParseError>(parsed).message;
  const auto& p = std::get<FormText>(parsed).controls[0].properties;
  // The object counts as one property. Its Name and Size go into members, and BackStyle after "end
  // object" belongs to the control again, which makes three.
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[1].key, "Font");
  EXPECT_EQ(p[1].object_class, "{0BE35203-8F91-11CE-9DE3-00AA004BB851}");
  ASSERT_EQ(p[1].members.size(), 2u);
  EXPECT_EQ(std::get<std::string>(p[1].members[0].value), "Arial");
  EXPECT_EQ(p[2].key, "BackStyle");
  EXPECT_EQ(form_to_text(std::get<FormText>(parsed)), text);
}

// One text to refuse. The line is counted from 1, and says is a fragment the message must contain,
// so the wording around it may change. The name becomes part of the test's name, so it must be
// unique and hold only characters that googletest accepts there.
struct Refused {
  const char* name;
  const char* text;
  int line;
  const char* says;
};

class FormTextRefuses : public testing::TestWithParam<Refused> {};

TEST_P(FormTextRefuses, WithTheLineNumber) {
  auto parsed = parse_form_text(GetParam().text);
  ASSERT_TRUE(std::holds_alternative<ParseError>(parsed)) << GetParam().text;
  const ParseError& e = std::get<ParseError>(parsed);
  EXPECT_EQ(e.line, GetParam().line);
  EXPECT_NE(e.message.find(GetParam().says), std::string::npos) << e.message;
}

// The numbers lie just past their limits: 32768 is one more than 16 signed bits hold, 2147483648
// one more than 32 do. An error found late still needs a definite line: NoEnd reports 3, the last
// line of its text, while ObjectWithoutItsEnd reports 5, the "end" that came before "end object".
// ObjectInObject and SecondMember stop without any end, so they pass only if the bad line is
// refused as it is read, before the missing end is noticed.
INSTANTIATE_TEST_SUITE_P(
    BadLines, FormTextRefuses,
    testing::Values(Refused{"NoHeader", "", 1, "ZVFORM"}, Refused{"OtherVersion", "ZVFORM 2\n", 1, "ZVFORM"},
                    Refused{"ShortBegin", "ZVFORM 1\nbegin A X.1 0 0 1\n", 2, "left, top"},
                    Refused{"BadName", "ZVFORM 1\nbegin 1A X.1 0 0 1 1\nend\n", 2, "name"},
                    Refused{"BadProgId", "ZVFORM 1\nbegin A X/1 0 0 1 1\nend\n", 2, "ProgID"},
                    Refused{"HugeCoordinate", "ZVFORM 1\nbegin A X.1 0 0 1 32768\nend\n", 2, "coordinate"},
                    Refused{"NegativeCoordinate", "ZVFORM 1\nbegin A X.1 0 -1 1 1\nend\n", 2, "coordinate"},
                    Refused{"SecondControl", "ZVFORM 1\nbegin A X.1 0 0 1 1\nend\nbegin A X.1 0 0 1 1\nend\n", 4, "second control"},
                    Refused{"SecondKey", "ZVFORM 1\nbegin A X.1 0 0 1 1\n  K = 1\n  K = 2\nend\n", 4, "second key"},
                    Refused{"LongOverflow", "ZVFORM 1\nbegin A X.1 0 0 1 1\n  K = 2147483648\nend\n", 3, "bad value"},
                    Refused{"OpenQuote", "ZVFORM 1\nbegin A X.1 0 0 1 1\n  K = \"open\nend\n", 3, "bad value"},
                    Refused{"UnknownEscape", "ZVFORM 1\nbegin A X.1 0 0 1 1\n  K = \"a\\q\"\nend\n", 3, "bad value"},
                    Refused{"ShortHexEscape", "ZVFORM 1\nbegin A X.1 0 0 1 1\n  K = \"\\x4\"\nend\n", 3, "bad value"},
                    Refused{"LowerCaseTrue", "ZVFORM 1\nbegin A X.1 0 0 1 1\n  K = true\nend\n", 3, "bad value"},
                    Refused{"InfiniteNumber", "ZVFORM 1\nbegin A X.1 0 0 1 1\n  K = 1e999\nend\n", 3, "bad value"},
                    Refused{"NoEquals", "ZVFORM 1\nbegin A X.1 0 0 1 1\n  just words\nend\n", 3, "KEY = VALUE"},
                    Refused{"NoEnd", "ZVFORM 1\nbegin A X.1 0 0 1 1\n  K = 1\n", 3, "no \"end\""},
                    Refused{"StrayEnd", "ZVFORM 1\nend\n", 2, "begin"},
                    Refused{"BadClassId", "ZVFORM 1\nbegin A X.1 0 0 1 1\n  F = object {12}\n  end object\nend\n", 3,
                            "class id"},
                    Refused{"ObjectInObject",
                            "ZVFORM 1\nbegin A X.1 0 0 1 1\n  F = object {0BE35203-8F91-11CE-9DE3-00AA004BB851}\n"
                            "    G = object {0BE35203-8F91-11CE-9DE3-00AA004BB851}\n",
                            4, "inside an object"},
                    Refused{"ObjectWithoutItsEnd",
                            "ZVFORM 1\nbegin A X.1 0 0 1 1\n  F = object {0BE35203-8F91-11CE-9DE3-00AA004BB851}\n"
                            "    N = 1\nend\n",
                            5, "no \"end object\""},
                    Refused{"StrayEndObject", "ZVFORM 1\nbegin A X.1 0 0 1 1\n  end object\nend\n", 3, "outside"},
                    Refused{"SecondMember",
                            "ZVFORM 1\nbegin A X.1 0 0 1 1\n  F = object {0BE35203-8F91-11CE-9DE3-00AA004BB851}\n"
                            "    N = 1\n    N = 2\n",
                            5, "second key"}),
    [](const testing::TestParamInfo<Refused>& info) { return std::string(info.param.name); });

}  // namespace
