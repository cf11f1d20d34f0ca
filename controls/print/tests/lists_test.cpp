// The property browser's lists: the values the printer supports, the
// display texts of the current values and the printers.

#include "print_fixture.h"

namespace zprinttest {
namespace {

// Reads the lists and texts a property browser would show, through the control's
// IPerPropertyBrowsing interface. SetUp installs two printers that differ on purpose: the default
// has an upper and a manual bin, and the other can print on both sides. The helper list collects
// the strings and cookies for a property id, and display gives the text of its current value. Some
// tests replace what a printer reports, and that report is read when the control chooses the
// printer, so report has to come before the PrinterName put.
class PrintLists : public PrintForm {
 protected:
  void SetUp() override {
    PrintForm::SetUp();
    zwin::spool::PrinterConfig office = printer("Office Laser");
    office.bins = {DMBIN_UPPER, DMBIN_MANUAL};
    zwin::spool::PrinterConfig duplex = printer("Back Room");
    duplex.duplex = true;
    install_printers({office, duplex}, "Office Laser");
    create(true);
  }
  // The two vectors run in parallel: cookies[i] is what GetPredefinedValue takes to produce the
  // value shown as strings[i].
  struct List {
    std::vector<std::string> strings;
    std::vector<DWORD> cookies;
    HRESULT hr = S_OK;
  };
  // The caller owns the returned reference and must call Release on it.
  IPerPropertyBrowsing* browsing() {
    Held c = control();
    IPerPropertyBrowsing* b = nullptr;
    EXPECT_EQ(c.d->QueryInterface(IID_IPerPropertyBrowsing, reinterpret_cast<void**>(&b)), S_OK);
    return b;
  }
  List list(DISPID id) {
    IPerPropertyBrowsing* b = browsing();
    CALPOLESTR strings{};
    CADWORD cookies{};
    List out;
    out.hr = b->GetPredefinedStrings(id, &strings, &cookies);
    for (ULONG i = 0; i < strings.cElems; ++i) {
      out.strings.push_back(zwin::wide_to_ansi(strings.pElems[i]));
      // The caller owns the strings as well as the arrays holding them, so each string is freed
      // before its array.
      CoTaskMemFree(strings.pElems[i]);
    }
    for (ULONG i = 0; i < cookies.cElems; ++i) out.cookies.push_back(cookies.pElems[i]);
    CoTaskMemFree(strings.pElems);
    CoTaskMemFree(cookies.pElems);
    b->Release();
    return out;
  }
  std::string display(DISPID id) {
    IPerPropertyBrowsing* b = browsing();
    BSTR text = nullptr;
    std::string result = b->GetDisplayString(id, &text) == S_OK ? zwin::com::ansi_from_bstr(text) : "<none>";
    SysFreeString(text);
    b->Release();
    return result;
  }
};

TEST_F(PrintLists, ValuesThePrinterSupports) {
  // The upper and the manual bin.
  EXPECT_EQ(number(u"SourceCap"), 0x21);
  const List source = list(81);
  EXPECT_EQ(source.strings, (std::vector<std::string>{"Tray 1", "Manual Feed"}));
  EXPECT_EQ(source.cookies, (std::vector<DWORD>{1, 32}));
  IPerPropertyBrowsing* b = browsing();
  VARIANT v{};
  // The same cookie comes back in the type of the property asked: a short for 81 and a long for
  // 19.
  ASSERT_EQ(b->GetPredefinedValue(81, 32, &v), S_OK);
  EXPECT_EQ(v.vt, VT_I2);
  EXPECT_EQ(v.iVal, 32);
  ASSERT_EQ(b->GetPredefinedValue(19, 32, &v), S_OK);
  EXPECT_EQ(v.vt, VT_I4);
  b->Release();
  // The base's resolution list, without its "(default)" row.
  const List dpi = list(19);
  ASSERT_FALSE(dpi.strings.empty());
  EXPECT_EQ(dpi.strings.front(), "100");
}

TEST_F(PrintLists, DisplayTexts) {
  // The default printer was not set up for duplex, so the test moves to the one that was before
  // putting Duplex.
  ASSERT_EQ(put(u"PrinterName", text_value("Back Room")), 0);
  ASSERT_EQ(put(u"Duplex", short_value(4)), 0);
  EXPECT_EQ(display(21), "Vertical Short Bind");
  ASSERT_EQ(put(u"Duplex", short_value(2)), 0);
  EXPECT_EQ(display(21), "Horizontal Long Bind");
  EXPECT_EQ(display(81), "Tray 1");
  // The printer names have a list, as PrinterNames shows, but no display text of their own.
  EXPECT_EQ(display(60), "<none>");
  EXPECT_EQ(display(2), "<none>");
}

// Values no spooler driver gives, reported for "Back Room" and read when
// the control chooses it.
TEST_F(PrintLists, ReportedCapabilitiesListTheirRows) {
  ZRQTestPrinterReport words{};
  // Selects which words of the report count; the capability words set below are the ones named
  // here.
  words.fields = ZRQ_TEST_SRC_CAP | ZRQ_TEST_DST_CAP | ZRQ_TEST_DUPLEX_CAP;
  words.ufSrcCap = 0x9;  // Tray 1 and Auto Feed
  // 0x900 is 0x100 plus 0x800, so exactly two rows must appear, with those bits as cookies.
  words.ufDstCap = 0x900;
  words.ufDuplexCap = 0x6;
  report("Back Room", words);
  ASSERT_EQ(put(u"PrinterName", text_value("Back Room")), 0);
  EXPECT_EQ(number(u"SourceCap"), 9);
  const List source = list(81);
  EXPECT_EQ(source.strings, (std::vector<std::string>{"Tray 1", "Auto Feed"}));
  EXPECT_EQ(source.cookies, (std::vector<DWORD>{1, 8}));
  const List destination = list(8);
  EXPECT_EQ(destination.strings, (std::vector<std::string>{"Stacker 1", "Panel Destination"}));
  EXPECT_EQ(destination.cookies, (std::vector<DWORD>{0x100, 0x800}));
  // The table's order, not the bits' order.
  const List duplex = list(21);
  EXPECT_EQ(duplex.strings, (std::vector<std::string>{"Vertical Short Bind", "Horizontal Long Bind"}));
  EXPECT_EQ(duplex.cookies, (std::vector<DWORD>{4, 2}));
}

TEST_F(PrintLists, DisplayTextsOfReportedValues) {
  struct Case {
    DWORD destination, duplex;
    const char* destinationText;
    const char* duplexText;
  };
  // A value with several bits set shows the text of each matching row, joined in table order: 0x7
  // gives the rows for 1, 4 and 2. Where no row matches, the text is "(default)".
  const Case cases[] = {
      {0, 0x6, "(default)", "Vertical Short Bind, Horizontal Long Bind"},
      {0x900, 0x7, "Stacker 1, Panel Destination", "Single Side, Vertical Short Bind, Horizontal Long Bind"},
      {0x1000, 0x8, "(default)", "(default)"},  // bits of no row
      // A value beyond a short cannot be read (380): no text at all.
      {0x8000, 0x10001, "<none>", "<none>"},
  };
  for (const Case& c : cases) {
    ZRQTestPrinterReport words{};
    words.fields = ZRQ_TEST_DST | ZRQ_TEST_DUPLEX;
    words.ufDst = c.destination;
    words.ufDuplex = c.duplex;
    report("Back Room", words);
    // Choosing the printer again reserves it again.
    ASSERT_EQ(put(u"PrinterName", text_value("Office Laser")), 0);
    ASSERT_EQ(put(u"PrinterName", text_value("Back Room")), 0);
    EXPECT_EQ(display(8), c.destinationText) << std::hex << c.destination;
    EXPECT_EQ(display(21), c.duplexText) << std::hex << c.duplex;
  }
}

TEST_F(PrintLists, PrinterNames) {
  const List names = list(60);
  EXPECT_EQ(names.strings, (std::vector<std::string>{"(default)", "Office Laser", "Back Room"}));
  // Cookies here are row positions. 0 is the default row and the printers follow in the order they
  // were installed, so 2 leads to "Back Room".
  EXPECT_EQ(names.cookies, (std::vector<DWORD>{0, 1, 2}));
  IPerPropertyBrowsing* b = browsing();
  VARIANT v{};
  ASSERT_EQ(b->GetPredefinedValue(60, 2, &v), S_OK);
  EXPECT_EQ(zwin::com::ansi_from_bstr(v.bstrVal), "Back Room");
  VariantClear(&v);
  b->Release();
}

TEST_F(PrintLists, ListsFillInDesignMode) {
  form_->set_user_mode(FALSE);
  // A host's direct read is refused in design mode, yet the browser's lists need the same
  // properties and must still be filled.
  EXPECT_EQ(get(u"DestinationCap"), 394);
  EXPECT_EQ(get(u"PrinterNameCap", nullptr, {short_value(1)}), 394);
  EXPECT_FALSE(list(8).strings.empty());
  // Three rows are the default row and the two installed printers.
  EXPECT_EQ(list(60).strings.size(), 3u);
  // The flag is the callback's only: a direct read fails again after it.
  EXPECT_EQ(get(u"DestinationCap"), 394);
}

}  // namespace
}  // namespace zprinttest
