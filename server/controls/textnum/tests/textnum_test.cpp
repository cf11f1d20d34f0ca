// The numeric text box hosted on a form as the correction dialog hosts it:
// its members late-bound by dispatch id, keys typed into its text box, its
// events and its property bag.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "win/forms.h"
#include "win/ocx.h"
#include "win/ocx/font_object.h"
#include "win/testing.h"
#include "win/ui/automation.h"
#include "ordered_bag.h"
#include "windows.h"

namespace zf = zwin::forms;
namespace za = zwin::automation;

namespace {

// Id 0 is the automation default member, here the text. The others must match the ids the control
// publishes, because the tests bind by number and not by name.
constexpr DISPID kText = 0, kUpper = 0x6803fe03, kLower = 0x6803fe02, kDecimals = 0x6803fe01;
constexpr DISPID kSelStart = 0x6803fe05, kSelLength = 0x6803fe04, kSelText = 0x6803fe06, kHwnd = 0x6803fe07;

class Host : public zf::Form {
 public:
  Host() : zf::Form("Host", 6000, 4500) {}
};

// Gives each test a freshly created control on its own form, with message boxes and events
// recorded in lists. The helpers wrap the late-bound calls and the ownership of VARIANTs.
class TextNum : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    library_ = LoadLibraryA(ZV_TEXTNUM);
    ASSERT_NE(library_, 0u);
    // The control is created by its ProgID further down, which works once the server has
    // registered itself.
    auto reg = reinterpret_cast<LPFNREGISTERSERVER>(reinterpret_cast<void*>(GetProcAddress(library_, "DllRegisterServer")));
    ASSERT_EQ(reg(), S_OK);
    // Answers IDOK at once, so that a message box cannot block the run, and records it as
    // "caption: text" in boxes_.
    zwin_test_message_box_policy(
        [](const char* text, const char* caption, UINT, void* out) {
          static_cast<std::vector<std::string>*>(out)->push_back(std::string(caption) + ": " + text);
          return IDOK;
        },
        &boxes_);
    form_ = std::make_unique<Host>();
    box_ = std::make_unique<zf::OleControl>(*form_, "txtBrightness", "ZTextBoxNum.ZTextBoxNumerical", 270, 1485,
                                            744, 315);
    ASSERT_TRUE(box_->created()) << std::hex << box_->creation_result();
    form_->Show();
    box_->OnEvent = [this](const zf::ControlEvent& e) {
      // The key code arrives by reference, hence piVal. Its value is copied into the list when the
      // event fires.
      if (e.name == "KeyPress") events_.push_back("KeyPress " + std::to_string(*e.args[0].piVal));
      if (e.name == "Change") events_.push_back("Change");
    };
  }
  void TearDown() override {
    // The box sits on the form and runs code from the library, so it goes first, then the form.
    // The library is unloaded after both, and COM is closed last.
    box_.reset();
    form_.reset();
    zwin_test_message_box_policy(nullptr, nullptr);
    CoFreeUnusedLibraries();
    FreeLibrary(library_);
    CoUninitialize();
  }
  HWND edit() { return static_cast<HWND>(box_->GetLong(kHwnd)); }
  std::string text() {
    // Get hands over a BSTR that belongs to the caller, so it is cleared once converted.
    VARIANT v = box_->Get(kText);
    std::string s = zwin::com::ansi_from_bstr(v.bstrVal);
    VariantClear(&v);
    return s;
  }
  // A key typed at the end of the text.
  void key(char c) {
    // Putting the caret at the end makes the character an addition and not an insertion.
    // SendMessageA returns after the message is handled, so the text can be read straight away.
    const LONG end = static_cast<LONG>(text().size());
    box_->PutLong(kSelStart, end);
    SendMessageA(edit(), WM_CHAR, static_cast<unsigned char>(c), 0);
  }
  // The error number a put raises; 0 when it succeeds.
  int put_error(DISPID id, VARIANT value) {
    // Takes over the VARIANT and clears it whether or not the put is refused, so callers pass
    // str(...) directly and must not clear it again. The low 16 bits of the code are the error
    // number: 0x800A017C gives 380.
    int error = 0;
    try {
      box_->Put(id, value);
    } catch (const COleDispatchException& e) {
      error = static_cast<int>(e.m_scError & 0xFFFF);
    }
    VariantClear(&value);
    return error;
  }
  // The string belongs to the caller until it is handed to put_error, which frees it.
  static VARIANT str(const char* s) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(zwin::ansi_to_wide(s).c_str());
    return v;
  }
  // Holds no resource, so it needs no clearing.
  static VARIANT num(LONG n) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = n;
    return v;
  }
  void limits(const char* lower, const char* upper, const char* decimals) {
    // Everything is cleared before anything is set, because a leftover upper limit changes what
    // the puts accept: a negative upper or a lower above 0 would then fail with 380.
    for (DISPID id : {kUpper, kLower, kDecimals}) EXPECT_EQ(put_error(id, str("")), 0);
    // The lower limit first: one above 0 is refused while an upper is set.
    if (lower != nullptr) {
      EXPECT_EQ(put_error(kLower, str(lower)), 0);
    }
    if (upper != nullptr) {
      EXPECT_EQ(put_error(kUpper, str(upper)), 0);
    }
    if (decimals != nullptr) {
      EXPECT_EQ(put_error(kDecimals, str(decimals)), 0);
    }
  }

  HMODULE library_ = 0;
  std::vector<std::string> boxes_;
  std::vector<std::string> events_;
  // Members are destroyed in reverse order, so box_ has to stay declared after form_.
  std::unique_ptr<Host> form_;
  std::unique_ptr<zf::OleControl> box_;
};

// One key typed after a given text. The text in before goes through the checked Text put, so it
// must itself be valid under the row's limits.
struct Typing {
  const char* lower;
  const char* upper;
  const char* decimals;
  const char* before;
  char key;
  bool accepted;
};

TEST_F(TextNum, TypingAcceptsOnlyTextThatStaysAValidNumber) {
  // The candidate is the old text plus the key: "-10" and '1' make "-101", below -100, while "10"
  // and '0' make "100", which equals the upper limit and passes.
  const Typing cases[] = {
      {"0", "100", nullptr, "", '-', false},      {"0", "100", nullptr, "", '5', true},
      {"0", "100", nullptr, "100", '0', false},   {"0", "100", nullptr, "10", '0', true},
      {"0", "100", nullptr, "", '+', true},       {"-100", "100", nullptr, "", '-', true},
      {"-100", "100", nullptr, "-10", '1', false}, {"10", nullptr, nullptr, "", '1', false},
      {nullptr, nullptr, "0", "", '.', false},    {nullptr, nullptr, "0", "5", '.', false},
      {nullptr, nullptr, "2", "1.2", '5', true},  {nullptr, nullptr, "2", "1.25", '3', false},
      {nullptr, nullptr, nullptr, "5", '-', false}, {"0", "100", nullptr, "5", 'x', false},
  };
  for (const Typing& c : cases) {
    limits(c.lower, c.upper, c.decimals);
    ASSERT_EQ(put_error(kText, str(c.before)), 0) << c.before;
    key(c.key);
    // A refused key must leave the text exactly as it was.
    const std::string expected = c.accepted ? std::string(c.before) + c.key : std::string(c.before);
    EXPECT_EQ(text(), expected) << "limits " << (c.lower ? c.lower : "-") << ".." << (c.upper ? c.upper : "-")
                                << " decimals " << (c.decimals ? c.decimals : "-") << ", \"" << c.before
                                << "\" + '" << c.key << "'";
  }
  // Backspace always passes, even below the lower limit.
  limits("50", "100", nullptr);
  box_->PutString(kText, "60");
  // Backspace is code 8, below 32, where the key check begins, so "60" can shrink to "6" under a
  // lower limit of 50.
  key('\b');
  EXPECT_EQ(text(), "6");
}

TEST_F(TextNum, TheHostSeesEveryTypedKeyAndEachChange) {
  limits("0", "100", nullptr);
  box_->PutString(kText, "");
  events_.clear();
  key('-');
  key('7');
  // '-' is 45 and is refused under a lower limit of 0, yet KeyPress fires for it and Change does
  // not. For '7', code 55, KeyPress comes first because it is fired before the text box receives
  // the character.
  EXPECT_EQ(events_, (std::vector<std::string>{"KeyPress 45", "KeyPress 55", "Change"}));
  // A handler's change of the code does not reach the text box.
  box_->On("KeyPress", [](const zf::ControlEvent& e) { *e.args[0].piVal = '9'; });
  key('1');
  // The handler wrote '9' into the control's own copy of the code, so the '1' that was typed
  // follows the "7".
  EXPECT_EQ(text(), "71");
}

TEST_F(TextNum, TypingAsAPersonStopsAtTheUpperLimit) {
  limits("0", "100", "0");
  box_->PutString(kText, "");
  // "1", "10" and "100" pass one after the other; the last zero would make "1000" and is dropped.
  za::type(edit(), "1000");
  EXPECT_EQ(text(), "100");
}

TEST_F(TextNum, PutsOfTextLimitsAndDecimalPlaces) {
  box_->PutString(kText, "42");
  EXPECT_EQ(put_error(kText, str("4x")), 20023);
  // The check comes before the new text is stored, so a refused put keeps the old one.
  EXPECT_EQ(text(), "42");
  EXPECT_EQ(put_error(kText, str("")), 0);
  EXPECT_EQ(text(), "");

  // The sign test asks whether an upper limit is already stored, not whether the new one fits the
  // lower. The same -5 is therefore taken now and refused two lines on.
  EXPECT_EQ(put_error(kUpper, num(-5)), 0) << "no upper limit yet";
  VARIANT got = box_->Get(kUpper);
  EXPECT_EQ(got.vt, VT_I4) << "a number stays a number";
  EXPECT_EQ(put_error(kUpper, num(-5)), 380) << "once one is set";
  EXPECT_EQ(put_error(kLower, num(1)), 380) << "while an upper limit is set";
  // The numeric test comes before the sign test, so a text that is no number reports 20023 even
  // while an upper limit is set.
  EXPECT_EQ(put_error(kUpper, str("abc")), 20023);
  EXPECT_EQ(put_error(kUpper, str("")), 0);
  EXPECT_EQ(box_->Get(kUpper).vt, VT_EMPTY);
  // With the upper limit cleared, the lower limit of 1 refused above is now accepted.
  EXPECT_EQ(put_error(kLower, num(1)), 0);
  got = box_->Get(kLower);
  EXPECT_EQ(got.lVal, 1);

  // A whole -1 is a number and in range but fails the test for more than -1, hence 380 and not
  // 20023.
  EXPECT_EQ(put_error(kDecimals, num(-1)), 380);
  EXPECT_EQ(put_error(kDecimals, str("x")), 20023);
  EXPECT_EQ(put_error(kDecimals, str("2")), 0);
  got = box_->Get(kDecimals);
  EXPECT_EQ(got.vt, VT_BSTR) << "stored as given";
  VariantClear(&got);
  // The empty text clears the count without a change notice.
  IPersistStreamInit* persist = nullptr;
  ASSERT_EQ(box_->object()->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)), S_OK);
  IPersistPropertyBag* bag = nullptr;
  ASSERT_EQ(box_->object()->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&bag)), S_OK);
  OrderedBag saved;
  // The first TRUE asks Save to clear the dirty flag, which gives the checks below a clean
  // starting point.
  ASSERT_EQ(bag->Save(&saved, TRUE, TRUE), S_OK);
  EXPECT_EQ(persist->IsDirty(), S_FALSE);
  EXPECT_EQ(put_error(kDecimals, str("")), 0);
  EXPECT_EQ(persist->IsDirty(), S_FALSE);
  EXPECT_EQ(box_->Get(kDecimals).vt, VT_EMPTY);
  // Both interfaces were obtained through QueryInterface and must be released before TearDown
  // unloads the library.
  bag->Release();
  persist->Release();
}

TEST_F(TextNum, AValueBeyondSinglePrecisionShowsTheBoxAndIsRefused) {
  // A limit is needed here, since without one the value is not converted to single precision and
  // no error arises.
  limits(nullptr, "100", nullptr);
  const std::string huge = "1" + std::string(40, '0');
  EXPECT_EQ(put_error(kText, str(huge.c_str())), 20023);
  // The rule's error 6 is shown in the box and turned into a plain refusal, which the put then
  // raises as 20023.
  EXPECT_EQ(boxes_, (std::vector<std::string>{"IsValidNumber(): Error: 6\r\nOverflow"}));
}

TEST_F(TextNum, SelectionPassesThroughAndSelTextIsNotChecked) {
  limits("0", "100", nullptr);
  box_->PutString(kText, "50");
  box_->PutLong(kSelStart, 0);
  box_->PutLong(kSelLength, 1);
  VARIANT sel = box_->Get(kSelText);
  EXPECT_EQ(zwin::com::ansi_from_bstr(sel.bstrVal), "5");
  VariantClear(&sel);
  // Typing replaces the selection: "90" is checked, not "950".
  SendMessageA(edit(), WM_CHAR, '9', 0);
  // The selected "5" of "50" is replaced, giving "90" within 0 to 100; "950" would have been
  // refused.
  EXPECT_EQ(text(), "90");
  box_->PutLong(kSelStart, 0);
  box_->PutString(kSelText, "abc");
  EXPECT_EQ(text(), "abc90");
}

// A font object's name and size in hundredths of a point.
std::string font_text(IDispatch* font) {
  COleDispatchDriver f(font);
  // Name and size are read through IDispatch, so the font may come from the box or from a bag.
  // Rounding to hundredths makes 12 points "1200" and avoids comparing floats. The size holds no
  // resource, so the name alone is cleared.
  VARIANT name = f.GetProperty(DISPID_FONT_NAME);
  VARIANT size = f.GetProperty(DISPID_FONT_SIZE);
  std::string text = zwin::com::ansi_from_bstr(name.bstrVal) + " " + std::to_string(std::lround(size.fltVal * 100));
  VariantClear(&name);
  return text;
}

// A bag from a host that keeps the font as one font object, and one saved
// with the framework's keys: both give the box its font; the saved copy is
// the font as it was, not a view of the box's font.
TEST_F(TextNum, TheFontComesFromOneFontKeyOrTheFrameworksKeys) {
  IPersistPropertyBag* bag = nullptr;
  ASSERT_EQ(box_->object()->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&bag)), S_OK);
  IDispatch* arial = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_StdFont, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                             reinterpret_cast<void**>(&arial)),
            S_OK);
  {
    COleDispatchDriver f(arial);
    VARIANT name = str("Arial");
    f.SetProperty(DISPID_FONT_NAME, name);
    VariantClear(&name);
    VARIANT points;
    VariantInit(&points);
    points.vt = VT_R4;
    points.fltVal = 12.0f;
    f.SetProperty(DISPID_FONT_SIZE, points);
  }
  VARIANT object;
  VariantInit(&object);
  object.vt = VT_DISPATCH;
  object.pdispVal = arial;  // the bag takes it
  OrderedBag parts;
  parts.items.emplace_back(u"Font", object);
  ASSERT_EQ(bag->Load(&parts, nullptr), S_OK);
  VARIANT now = box_->Get(DISPID_FONT);
  EXPECT_EQ(font_text(now.pdispVal), "Arial 1200");
  VariantClear(&now);

  OrderedBag earlier;
  earlier.items.emplace_back(u"Font.Name", str("Courier New"));
  VARIANT size;
  VariantInit(&size);
  size.vt = VT_R4;
  size.fltVal = 10.0f;
  earlier.items.emplace_back(u"Font.Size", size);
  ASSERT_EQ(bag->Load(&earlier, nullptr), S_OK);
  now = box_->Get(DISPID_FONT);
  EXPECT_EQ(font_text(now.pdispVal), "Courier New 1000");
  VariantClear(&now);

  OrderedBag saved;
  ASSERT_EQ(bag->Save(&saved, TRUE, TRUE), S_OK);
  // Changes the box's font after the save. If the bag shared the box's font object, the check
  // below would read "Arial 1000".
  box_->PutString(0x6803fe0a, "Arial");  // FontName
  for (auto& [name, value] : saved.items) {
    if (name == u"Font") {
      EXPECT_EQ(font_text(value.pdispVal), "Courier New 1000");
    }
  }
  bag->Release();
}

// A new box (InitNew) shows its design text; a saved box reads back the text
// it saved, "Text1" too.
TEST_F(TextNum, ANewBoxKeepsItsDesignTextAndASavedOneReadsBackItsText) {
  EXPECT_EQ(text(), "Text1");
  IPersistPropertyBag* bag = nullptr;
  ASSERT_EQ(box_->object()->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&bag)), S_OK);
  box_->PutString(kText, "42");
  ASSERT_EQ(bag->InitNew(), S_OK);
  EXPECT_EQ(text(), "Text1") << "initialised anew";
  for (const char* kept : {"Text1", "42"}) {
    // "Text1" cannot be put, as it is no number and would raise 20023. The first round relies on
    // InitNew having just shown it.
    if (std::string(kept) == "42") box_->PutString(kText, kept);
    OrderedBag saved;
    ASSERT_EQ(bag->Save(&saved, TRUE, TRUE), S_OK);
    // A different text in between makes sure that Load, and not a leftover, brings the saved one
    // back.
    box_->PutString(kText, "7");
    ASSERT_EQ(bag->Load(&saved, nullptr), S_OK);
    EXPECT_EQ(text(), kept);
  }
  bag->Release();
}

TEST_F(TextNum, PropertyBagKeysInOrderTextReadWithDefaultZero) {
  limits("0", "100", "0");
  box_->PutString(kText, "50");
  IPersistPropertyBag* bag = nullptr;
  ASSERT_EQ(box_->object()->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&bag)), S_OK);
  OrderedBag saved;
  ASSERT_EQ(bag->Save(&saved, TRUE, TRUE), S_OK);
  // After the extent, the keys in their order, the font one key among them.
  const std::vector<std::string> order = {"_Version",   "_ExtentX",     "_ExtentY",       "BackColor", "ForeColor",
                                          "Enabled",    "Font",         "FontUnderline",  "FontStrikethru",
                                          "FontSize",   "FontName",     "FontItalic",     "FontBold",  "SelText",
                                          "SelStart",   "SelLength",    "Text",           "UpperLimit", "LowerLimit",
                                          "DecimalPlaces"};
  EXPECT_EQ(saved.names(), order);
  // Index 6 is "Font" in the order checked above, counting from 0 at "_Version".
  const VARIANT& font = saved.items[6].second;
  ASSERT_EQ(font.vt, VT_DISPATCH);
  VARIANT own = box_->Get(DISPID_FONT);
  EXPECT_EQ(font_text(font.pdispVal), font_text(own.pdispVal));
  VariantClear(&own);

  // Loaded back: the limits as they were, the text without a check.
  OrderedBag loaded;
  for (auto& [n, v] : saved.items) {
    if (zwin::wide_to_ansi(n) == "Text" || zwin::wide_to_ansi(n) == "LowerLimit") continue;  // Text absent: "0"
    VARIANT c;
    // VariantCopy first clears its destination, so c has to be initialised. The copy gives the
    // second bag its own string or reference.
    VariantInit(&c);
    VariantCopy(&c, &v);
    loaded.items.emplace_back(n, c);
  }
  // Through its put, a lower limit of 60 would be refused with 380 while the upper limit is 100;
  // Load must take the pair.
  loaded.items.emplace_back(u"LowerLimit", str("60"));
  ASSERT_EQ(bag->Load(&loaded, nullptr), S_OK);
  EXPECT_EQ(text(), "0") << "read with \"0\" as its default, below the loaded limit";
  VARIANT upper = box_->Get(kUpper);
  EXPECT_EQ(zwin::com::ansi_from_bstr(upper.bstrVal), "100");
  VariantClear(&upper);
  bag->Release();
}

}  // namespace
