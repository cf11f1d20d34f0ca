// The storage properties, the page-end properties and the dialogs of
// Action 4, as a host uses them.

#include "print_fixture.h"
#include "win/ui/automation.h"

namespace zprinttest {
namespace {

// One printer and one single-page TIFF, with the control already created in run mode, so a test
// only sets its properties and prints.
class PrintStorage : public PrintForm {
 protected:
  void SetUp() override {
    PrintForm::SetUp();
    install_printers({printer("Office Laser")}, "Office Laser");
    write_tiff("C:\\PAGES\\one.tif", 1);
    ztest::write_file("C:\\OUT\\keep", "");
    create(true);
  }
  // One page offered, and `page_end` run in its PageEnd.
  void print_one(std::function<void()> page_end) {
    // Shared with the handler, which stays in handlers_ after this function has returned; a plain
    // local would be gone by then.
    auto offered = std::make_shared<bool>(false);
    on("PageStart", [this, offered] {
      // The first PageStart names the page; the next one gets an empty name, which ends the batch
      // after one page.
      EXPECT_EQ(put(u"PSFileName", text_value(*offered ? "" : "C:\\PAGES\\one.tif")), 0);
      *offered = true;
    });
    on("PageEnd", std::move(page_end));
    // The events run before this returns, so tests look at their results straight afterwards.
    ASSERT_EQ(action(1), 0);
  }
};

// A filter name is matched in any case and read back in capitals, and a refused name leaves the
// earlier choice in place. IODocCap tells a document filter such as MTIFF from a single-image one
// such as BMP.
TEST_F(PrintStorage, OutputFilters) {
  EXPECT_EQ(text(u"IOStgFlt"), "TIFF");
  EXPECT_EQ(put(u"IOStgFlt", text_value("bmp")), 0);
  EXPECT_EQ(text(u"IOStgFlt"), "BMP");
  EXPECT_EQ(put(u"IOStgFlt", text_value("NOSUCH")), 380);
  EXPECT_EQ(text(u"IOStgFlt"), "BMP");
  EXPECT_EQ(number(u"IODocCap"), 0);
  EXPECT_EQ(put(u"IOStgFlt", text_value("MTIFF")), 0);
  EXPECT_EQ(number(u"IODocCap"), 1);
  // The disk filters, until the empty text that ends the list.
  std::vector<std::string> labels;
  // The bound only stops a list that never ends. The error is checked through get before text
  // reads the label, as text would turn a failure into an empty label and end the loop early.
  for (SHORT n = 1; n < 20; ++n) {
    ASSERT_EQ(get(u"IOStgFltCap", nullptr, {short_value(n)}), 0) << n;
    const std::string label = text(u"IOStgFltCap", {short_value(n)});
    if (label.empty()) break;
    labels.push_back(label);
  }
  for (const char* label : {"TIFF", "BMP", "MTIFF"}) {
    EXPECT_NE(std::find(labels.begin(), labels.end(), label), labels.end()) << label;
  }
  EXPECT_EQ(std::find(labels.begin(), labels.end(), "MEM"), labels.end());
  // With n labels the empty end mark sits at n + 1, so n + 2 is the first index past the list.
  EXPECT_EQ(get(u"IOStgFltCap", nullptr, {short_value(static_cast<SHORT>(labels.size() + 2))}), 381);
  EXPECT_EQ(get(u"IOStgFltCap", nullptr, {short_value(0)}), 381);
  // Listing leaves the chosen filter active.
  EXPECT_EQ(text(u"IOStgFlt"), "MTIFF");
  form_->set_user_mode(FALSE);
  EXPECT_EQ(get(u"IOStgFltExt"), 394);
}

TEST_F(PrintStorage, PageEndProperties) {
  EXPECT_EQ(put(u"PEFileName", text_value("x")), 70);
  std::vector<LONG> seen;
  // The results are gathered and compared as a whole afterwards. If PageEnd never ran, the list
  // would be empty and the comparison would fail, which checks inside the handler would not show.
  print_one([&] {
    seen.push_back(get(u"IOStgFlt"));                              // busy: 20016
    seen.push_back(put(u"IOStgFlt", text_value("TIFF")));          // not checked
    seen.push_back(get(u"PEBitSex"));                              // no name yet: 64
    seen.push_back(put(u"PEBitSex", short_value(3)));              // 380
    seen.push_back(put(u"PEPage", short_value(1)));                // single-image filter: 20107
    seen.push_back(put(u"PEFileName", text_value("C:\\OUT\\new.tif")));
    seen.push_back(number(u"PEPageCount"));                        // no such file yet: 0
    seen.push_back(put(u"IOWriteMode", short_value(1)));           // busy: 20016
  });
  EXPECT_EQ(seen, (std::vector<LONG>{20016, 0, 64, 380, 20107, 0, 0, 20016}));
}

// The description is refused in the log only: no Error event comes, and the page is still written.
TEST_F(PrintStorage, AFilterWithoutDescriptionsStillWritesThePage) {
  ASSERT_EQ(put(u"PrintToFile", bool_value(true)), 0);
  ASSERT_EQ(put(u"IOStgFlt", text_value("BMP")), 0);
  print_one([this] {
    EXPECT_EQ(put(u"PEFileName", text_value("C:\\OUT\\page.bmp")), 0);
    EXPECT_EQ(put(u"PEDescription", text_value("First page")), 0);
  });
  EXPECT_TRUE(errors_.empty()) << ::testing::PrintToString(errors_);
  EXPECT_TRUE(ztest::file_exists("C:\\OUT\\page.bmp"));
  EXPECT_NE(error_log().find("Description not supported by storage filter"), std::string::npos) << error_log();
}

TEST_F(PrintStorage, AnEmptyOutputNameFailsThePage) {
  ASSERT_EQ(put(u"PrintToFile", bool_value(true)), 0);
  print_one([] {});
  // The failure comes after PageEnd, and the batch closes without asking for another page.
  EXPECT_EQ(events_, (std::vector<std::string>{"BatchStart", "PageStart", "PageEnd", "Error", "BatchEnd"}));
  EXPECT_EQ(errors_, std::vector<SHORT>{53});
  EXPECT_EQ(number(u"PrintDC"), 0);
}

TEST_F(PrintStorage, Dialogs) {
  std::vector<std::string> captions;
  const auto answer = [&](UINT button) {
    // The button is captured by value because the dialog opens after this lambda has returned.
    zwin::automation::on_dialog([&, button](HWND dialog) {
      captions.push_back(zwin::automation::text(dialog));
      // Posted, not sent, so the dialog's own message loop handles the button once this callback
      // is done.
      PostMessageA(dialog, WM_COMMAND, button, 0);
    });
  };
  ASSERT_EQ(put(u"DialogTitle", text_value("Print Pages")), 0);
  answer(IDOK);
  EXPECT_EQ(action(4), 0);
  EXPECT_EQ(number(u"DialogResponse"), 0);
  // The printer setup is the common print dialog, which a test leaves
  // unanswered: it cancels.
  ASSERT_EQ(put(u"ActiveDialog", short_value(1)), 0);
  EXPECT_EQ(action(4), 0);
  EXPECT_EQ(number(u"DialogResponse"), 1);
  ASSERT_EQ(put(u"ActiveDialog", short_value(2)), 0);
  answer(IDCANCEL);
  EXPECT_EQ(action(4), 0);
  EXPECT_EQ(number(u"DialogResponse"), 1);
  // The printer setup opened in between adds no caption, so two are listed for three dialogs.
  EXPECT_EQ(captions, (std::vector<std::string>{"Print Pages", "Storage Properties"}));
  // The printer setup refuses while a job runs.
  ASSERT_EQ(put(u"ActiveDialog", short_value(1)), 0);
  LONG busy = 0;
  // The result is kept and checked after the job, so a PageEnd that never ran leaves 0 and fails
  // the test.
  print_one([&] { busy = action(4); });
  EXPECT_EQ(busy, 20016);
  // The script left in place refers to locals of this test, so it must go before they do.
  zwin::automation::clear_scripts();
}

}  // namespace
}  // namespace zprinttest
