// The template list through the active-template cursor, and the template
// INI file.

#include "form_fixture.h"

namespace zformtest {
namespace {

constexpr const char* kFile = "C:\\FORMS\\templates.ini";

// Templates are built and read back through the control's own properties and actions, so each test
// also exercises the cursor that picks the template those properties act on.
class Templates : public FormControl {
 protected:
  void SetUp() override {
    FormControl::SetUp();
    ztest::write_file("C:\\FORMS\\keep", "");
  }
  // Creates a template with the given keys.
  void add(const char* section, const char* tag, const char* file, SHORT page) {
    // Action 1 also makes the new template the active one, which is why the puts below land on it.
    // A failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_EQ(action(1), 0);
    ASSERT_EQ(put(u"TemplateSectionName", text_value(section)), 0);
    ASSERT_EQ(put(u"TemplateTag", text_value(tag)), 0);
    ASSERT_EQ(put(u"TemplateFileName", text_value(file)), 0);
    ASSERT_EQ(put(u"TemplatePageNum", short_value(page)), 0);
  }
  // Every template as "section|tag|file|page".
  std::vector<std::string> list() {
    std::vector<std::string> out;
    // The template properties show only the active template, so the walk has to move the cursor.
    // It is saved here and put back at the end, even when it was 0: the second delete in the
    // cursor test counts on finding no active template after list().
    const SHORT active = static_cast<SHORT>(get(u"TemplateActive"));
    for (LONG n = 1; n <= get(u"TemplateCount"); ++n) {
      put(u"TemplateActive", short_value(static_cast<SHORT>(n)));
      out.push_back(text(u"TemplateSectionName") + "|" + text(u"TemplateTag") + "|" + text(u"TemplateFileName") + "|" +
                    std::to_string(get(u"TemplatePageNum")));
    }
    put(u"TemplateActive", short_value(active));
    return out;
  }
  void use_file() { ASSERT_EQ(put(u"IniTemplateFileName", text_value(kFile)), 0); }
};

TEST_F(Templates, CreateDeleteAndTheCursor) {
  bound();
  ASSERT_EQ(action(1), 0);
  EXPECT_EQ(get(u"TemplateCount"), 1);
  EXPECT_EQ(get(u"TemplateActive"), 1);
  // A fresh template has an empty section, tag and file, and page 1.
  EXPECT_EQ(list(), std::vector<std::string>{"|||1"});
  add("B", "b", "b.tif", 2);
  add("C", "c", "c.tif", 3);
  // Three templates exist, so 4 is the first number past the end.
  EXPECT_EQ(put(u"TemplateActive", short_value(4)), 20109);
  EXPECT_EQ(put(u"TemplateActive", short_value(-1)), 20109);
  ASSERT_EQ(put(u"TemplateActive", short_value(2)), 0);
  ASSERT_EQ(action(2), 0);
  // Deleting the second of three moves C up to position 2 and leaves no template active; the
  // cursor doesn't pass to a neighbour.
  EXPECT_EQ(get(u"TemplateActive"), 0);
  EXPECT_EQ(list(), (std::vector<std::string>{"|||1", "C|c|c.tif|3"}));
  EXPECT_EQ(action(2), 20109) << "no active template";
  // Without an active template the template properties refuse at run time
  // and give their defaults in design mode.
  EXPECT_EQ(text(u"TemplateFileName"), "");
  // The fixture's get gives a refused read as the negated error number, and text gives it as
  // "error" with the number. TemplateFileName above is the exception: it reads as empty.
  EXPECT_EQ(get(u"TemplatePageNum"), -20109);
  EXPECT_EQ(text(u"TemplateTag"), "error 20109");
  EXPECT_EQ(put(u"TemplateTag", text_value("x")), 20109);
  form_->set_user_mode(FALSE);
  EXPECT_EQ(get(u"TemplatePageNum"), 1);
  EXPECT_EQ(text(u"TemplateSectionName"), "");
  form_->set_user_mode(TRUE);
  add("D", "d", "d.tif", 4);
  ASSERT_EQ(action(3), 0);
  EXPECT_EQ(get(u"TemplateCount"), 0);
  EXPECT_EQ(get(u"TemplateActive"), 0);
  ASSERT_EQ(action(4), 0);
  EXPECT_EQ(ask(ZTF_GET_LEARNED), 1u);
}

TEST_F(Templates, TheHundredAndFirstIsRefused) {
  bound();
  for (int n = 0; n < 100; ++n) ASSERT_EQ(action(1), 0) << n;
  // The refused create leaves the count at 100.
  EXPECT_EQ(action(1), 20109);
  EXPECT_EQ(get(u"TemplateCount"), 100);
}

TEST_F(Templates, WriteActiveWritesTheFiveKeysInOrder) {
  bound();
  use_file();
  add("Invoice", "inv", "C:\\FORMS\\invoice.tif", 2);
  ASSERT_EQ(action(11), 0);
  // The whole file is compared, so the marker key first, the key order and the CRLF line ends are
  // all fixed.
  EXPECT_EQ(ztest::read_file(kFile),
            "[Invoice]\r\nZViewZoneInfo=ZViewZoneInfo\r\nTemplateTag=inv\r\nTemplateFileName=C:\\FORMS\\invoice.tif\r\n"
            "TemplatePageNum=2\r\nTemplateSectionName=Invoice\r\n");
}

TEST_F(Templates, ReadFilePassesOverUnmarkedSections) {
  bound();
  use_file();
  ztest::write_file(kFile,
                    "[A]\r\nZViewZoneInfo=ZViewZoneInfo\r\nTemplateTag=a\r\nTemplateFileName=a.tif\r\nTemplatePageNum=3\r\n"
                    "[B]\r\nTemplateTag=b\r\n"
                    "[C]\r\nZViewZoneInfo=ZViewZoneInfo\r\nTemplateFileName=c.tif\r\n");
  // B has no marker line and yields no template. C has the marker but neither tag nor page, so it
  // comes in with an empty tag and page 1.
  ASSERT_EQ(action(8), 0);
  EXPECT_EQ(list(), (std::vector<std::string>{"A|a|a.tif|3", "C||c.tif|1"}));
}

TEST_F(Templates, ReadActiveNeedsTheMarker) {
  bound();
  use_file();
  ztest::write_file(kFile, "[Z]\r\nZViewZoneInfo=Other\r\nTemplateTag=z\r\n");
  EXPECT_EQ(action(10), 20109) << "no template";
  add("Z", "mine", "m.tif", 1);
  // The section exists but its marker has another value: the read is refused and the active
  // template keeps its tag and file.
  EXPECT_EQ(action(10), 20120);
  EXPECT_EQ(list(), std::vector<std::string>{"Z|mine|m.tif|1"});
  ztest::write_file(kFile, "[Z]\r\nZViewZoneInfo=ZViewZoneInfo\r\nTemplateTag=z\r\nTemplatePageNum=5\r\n");
  ASSERT_EQ(action(10), 0);
  // A good read replaces the old values as a whole: the file has no TemplateFileName, so m.tif
  // gives way to an empty name.
  EXPECT_EQ(list(), std::vector<std::string>{"Z|z||5"});
}

// Every template goes to its own section and comes back; one without a
// section name is passed over and reported.
TEST_F(Templates, WriteFileThenReadFileGivesBackEveryTemplate) {
  bound();
  use_file();
  add("One", "1", "one.tif", 1);
  add("Two", "2", "two.tif", 2);
  add("Three", "3", "three.tif", 3);
  ASSERT_EQ(action(9), 0);
  const std::vector<std::string> written = list();
  // The list is emptied first, so what is compared below can only have come from the file.
  ASSERT_EQ(action(3), 0);
  ASSERT_EQ(action(8), 0);
  EXPECT_EQ(list(), written);
  add("", "nameless", "x.tif", 1);
  EXPECT_EQ(action(9), 20121);
  EXPECT_EQ(ztest::read_file(kFile).find("nameless"), std::string::npos);
}

TEST_F(Templates, AMissingFileIsReported) {
  bound();
  // The property takes the name of a file that does not exist; only the read reports it.
  ASSERT_EQ(put(u"IniTemplateFileName", text_value("C:\\FORMS\\none.ini")), 0);
  EXPECT_EQ(action(8), 53);
}

}  // namespace
}  // namespace zformtest
