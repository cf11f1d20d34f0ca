// The list view and image list controls hosted on a form as the presets
// list hosts them: items by key, icons from the image list, clicks, mouse
// releases, label edits and the collection's errors.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "win/comctl.h"
#include "win/forms.h"
#include "win/ocx.h"
#include "win/testing.h"
#include "win/ui/automation.h"
#include "windows.h"

namespace zf = zwin::forms;
namespace za = zwin::automation;

namespace {

// The characters used in kRows and their colours. The dots are transparent, so they end up in the
// icon's mask.
constexpr ZwinPaletteEntry kInk[] = {{'.', ZWIN_TRANSPARENT}, {'#', RGB(0, 0, 128)}, {'r', RGB(255, 0, 0)}};
// A framed sheet with a red mark, 32 by 32.
constexpr const char* kRows[] = {
    "################################",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..rrrr........................#",
    "#..rrrr........................#",
    "#..rrrr........................#",
    "#..rrrr........................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "################################"};
// kIcons declares a height of 32, so a lost or doubled row stops the build here.
static_assert(sizeof kRows / sizeof kRows[0] == 32);
// Both icons show the same picture. The tests tell them apart by their position in the image list,
// not by their look.
constexpr ZwinBitmapResource kIcons[] = {{501, 32, 32, kInk, 3, kRows}, {502, 32, 32, kInk, 3, kRows}};

}  // namespace

ZWIN_ICONS(kIcons)

namespace {

// Texts passed as arguments stay the test's until it ends.
std::vector<BSTR>& passed_texts() {
  // The receiver of an argument does not free it, so the strings are collected here and TearDown
  // frees them.
  static std::vector<BSTR> texts;
  return texts;
}
VARIANT text_arg(const std::string& text) {
  VARIANT v;
  v.vt = VT_BSTR;
  v.bstrVal = zwin::com::bstr_from_ansi(text);
  passed_texts().push_back(v.bstrVal);
  return v;
}
// A text result, freed.
std::string text_of(VARIANT v) {
  // A result that isn't text reads as an empty string, and it is cleared all the same.
  std::string text = v.vt == VT_BSTR ? zwin::com::ansi_from_bstr(v.bstrVal) : "";
  VariantClear(&v);
  return text;
}
VARIANT short_arg(SHORT n) {
  VARIANT v;
  v.vt = VT_I2;
  v.iVal = n;
  return v;
}
// The standard mark for an optional argument that was left out.
VARIANT missing() {
  VARIANT v;
  v.vt = VT_ERROR;
  v.scode = DISP_E_PARAMNOTFOUND;
  return v;
}

// Large enough to hold the list, which is placed at 3600 by 2400.
class Host : public zf::Form {
 public:
  Host() : zf::Form("Host", 4500, 3000) {}
};

// Gives each test a freshly registered library and a shown form with one list view and one image
// list. Events of the list are gathered in events_ as short lines, and the helpers reach the
// controls through automation as a host would.
class ListViewControl : public testing::Test {
 protected:
  // The order matters: COM has to run before objects are made, and the library must be registered
  // before the controls can be found by their program IDs.
  void SetUp() override {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    library_ = LoadLibraryA(ZV_COMCTL);
    ASSERT_NE(library_, 0u);
    auto reg = reinterpret_cast<LPFNREGISTERSERVER>(reinterpret_cast<void*>(GetProcAddress(library_, "DllRegisterServer")));
    ASSERT_EQ(reg(), S_OK);
    form_ = std::make_unique<Host>();
    list_ = std::make_unique<zf::OleControl>(*form_, "ListView1", comctl::kListViewProgId, 0, 0, 3600, 2400);
    ASSERT_TRUE(list_->created()) << std::hex << list_->creation_result();
    images_ = std::make_unique<zf::OleControl>(*form_, "ImageList1", comctl::kImageListProgId, 0, 0, 480, 480);
    ASSERT_TRUE(images_->created());
    form_->Show();
    // Connected last, so events_ starts empty whatever is raised while the controls are being
    // created.
    list_->OnEvent = [this](const zf::ControlEvent& e) { on_event(e); };
  }
  // Undoes SetUp backwards: the controls go before the form, and their objects before the library
  // that holds their code. COM is closed last. Drivers held in a test body are already gone, since
  // the body ends first.
  void TearDown() override {
    for (BSTR text : passed_texts()) SysFreeString(text);
    passed_texts().clear();
    list_.reset();
    images_.reset();
    form_.reset();
    CoFreeUnusedLibraries();
    FreeLibrary(library_);
    CoUninitialize();
  }
  virtual void on_event(const zf::ControlEvent& e) {
    std::string line = e.name;
    // An item click is recorded with the item's key and a release with its button, as "ItemClick
    // A1" or "MouseUp 2". Other events leave just their name.
    if (e.name == "ItemClick") line += " " + key_of(e.args[0].pdispVal);
    if (e.name == "MouseUp") line += " " + std::to_string(e.args[0].iVal);
    events_.push_back(line);
  }
  static std::string key_of(IDispatch* item) {
    COleDispatchDriver d(item);
    return text_of(d.GetProperty(comctl::kItemKey));
  }
  // The ListItems collection (a new driver each time, as the engine fetches it).
  std::unique_ptr<COleDispatchDriver> items() {
    VARIANT v = list_->Get(comctl::kLvListItems);
    auto d = std::make_unique<COleDispatchDriver>(v.pdispVal, FALSE);
    return d;
  }
  std::unique_ptr<COleDispatchDriver> item(const std::string& key) {
    VARIANT v = items()->InvokeHelper(comctl::kItemsItem, DISPATCH_METHOD, {text_arg(key)});
    return std::make_unique<COleDispatchDriver>(v.pdispVal, FALSE);
  }
  // The first argument, the position, is left out, so the item goes to the end. The new item
  // returned by Add is not needed and is freed.
  void add(const std::string& key, const std::string& text, SHORT icon) {
    VARIANT r = items()->InvokeHelper(comctl::kItemsAdd, DISPATCH_METHOD,
                                      {missing(), text_arg(key), text_arg(text), short_arg(icon)});
    VariantClear(&r);
  }
  // Reads the labels from the window and not from the collection, so a check on them shows that a
  // change has reached the screen. Texts are cut at 63 characters.
  std::vector<std::string> labels() {
    std::vector<std::string> out;
    HWND w = list_window();
    for (int i = 0; i < ListView_GetItemCount(w); ++i) {
      char text[64] = {};
      LVITEMA lv{};
      lv.pszText = text;
      lv.cchTextMax = sizeof text;
      SendMessageA(w, LVM_GETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&lv));
      out.emplace_back(text);
    }
    return out;
  }
  // The child that make_window creates, looked for inside the control's own window.
  HWND list_window() { return za::find_by_class(list_->control_window(), WC_LISTVIEWA); }
  // Runs the call and gives the low 16 bits of the error it raises, or 0 when it raises none. For
  // example 0x800A017C gives 0x017C, which is 380.
  int error_of(const std::function<void()>& call) {
    try {
      call();
    } catch (const COleDispatchException& e) {
      return static_cast<int>(e.m_scError & 0xFFFF);
    }
    return 0;
  }
  // The size is set first because the image list refuses a change once it holds pictures. Icons is
  // put last because the list view copies the pictures at that moment. Resource 501 becomes
  // picture 1 and 502 picture 2.
  void with_icons() {
    images_->PutLong(comctl::kImgWidth, 32);
    images_->PutLong(comctl::kImgHeight, 32);
    for (UINT id : {501u, 502u}) {
      VARIANT icon;
      icon.vt = VT_I4;
      icon.lVal = static_cast<LONG>(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(id)));
      VARIANT r = images_->Call(comctl::kImgAddIcon, {icon});
      VariantClear(&r);
    }
    VARIANT object;
    object.vt = VT_DISPATCH;
    object.pdispVal = images_->object();
    list_->Put(comctl::kLvIcons, object);
  }

  HMODULE library_ = 0;
  std::unique_ptr<Host> form_;
  std::unique_ptr<zf::OleControl> list_, images_;
  std::vector<std::string> events_;
};

TEST_F(ListViewControl, ItemsByKeyWithTheirPropertiesInTheWindow) {
  with_icons();
  add("A0", "Default", 2);
  add("A1", "Letters", 1);
  add("A2", "Photos", 1);
  EXPECT_EQ(items()->GetProperty(comctl::kItemsCount).lVal, 3);
  EXPECT_EQ(labels(), (std::vector<std::string>{"Default", "Letters", "Photos"}));
  // This object is held through the rest of the test. It follows its item when the key changes and
  // when other items are removed.
  auto a1 = item("A1");
  a1->SetProperty(comctl::kItemKey, text_arg("A7"));
  EXPECT_EQ(key_of(item("A7")->m_lpDispatch), "A7");
  a1->SetProperty(comctl::kItemText, text_arg("Night shift"));
  a1->SetProperty(comctl::kItemIcon, short_arg(2));
  VARIANT tag;
  tag.vt = VT_BOOL;
  tag.boolVal = VARIANT_TRUE;
  a1->SetProperty(comctl::kItemTag, tag);
  EXPECT_EQ(a1->GetProperty(comctl::kItemTag).boolVal, VARIANT_TRUE);
  // Index counts from 1, so the second item gives 2, while the window knows the same item as row 1
  // below.
  EXPECT_EQ(a1->GetProperty(comctl::kItemIndex).iVal, 2);
  LVITEMA lv{};
  lv.mask = LVIF_IMAGE;
  lv.iItem = 1;
  SendMessageA(list_window(), LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&lv));
  EXPECT_EQ(lv.iImage, 1) << "icon 2 is the image list's second picture";
  EXPECT_EQ(labels()[1], "Night shift");
  // Selected True then False leaves no highlight but the focus.
  a1->SetProperty(comctl::kItemSelected, [] { VARIANT v; v.vt = VT_BOOL; v.boolVal = VARIANT_TRUE; return v; }());
  EXPECT_EQ(ListView_GetNextItem(list_window(), -1, LVNI_SELECTED), 1);
  a1->SetProperty(comctl::kItemSelected, [] { VARIANT v; v.vt = VT_BOOL; v.boolVal = VARIANT_FALSE; return v; }());
  EXPECT_EQ(ListView_GetNextItem(list_window(), -1, LVNI_SELECTED), -1);
  EXPECT_EQ(ListView_GetNextItem(list_window(), -1, LVNI_FOCUSED), 1);
  VARIANT none = items()->InvokeHelper(comctl::kItemsRemove, DISPATCH_METHOD, {text_arg("A0")});
  EXPECT_EQ(labels(), (std::vector<std::string>{"Night shift", "Photos"}));
  // With A0 gone the held item has moved from second to first place.
  EXPECT_EQ(a1->GetProperty(comctl::kItemIndex).iVal, 1);
  none = items()->InvokeHelper(comctl::kItemsClear, DISPATCH_METHOD);
  EXPECT_TRUE(labels().empty());
  // After Clear the held object still exists, but its item belongs to no list, so asking for its
  // index is an error.
  EXPECT_EQ(error_of([&] { a1->GetProperty(comctl::kItemIndex); }), comctl::kErrorElementNotFound);
}

TEST_F(ListViewControl, MissingAndDuplicateKeysRaiseTheirErrors) {
  add("A0", "Default", 1);
  add("A1", "Letters", 1);
  EXPECT_EQ(error_of([&] { add("A1", "Again", 1); }), comctl::kErrorKeyNotUnique);
  EXPECT_EQ(error_of([&] { item("A9"); }), comctl::kErrorElementNotFound);
  EXPECT_EQ(error_of([&] { item(""); }), comctl::kErrorElementNotFound) << "an empty key names no item";
  EXPECT_EQ(error_of([&] { items()->InvokeHelper(comctl::kItemsRemove, DISPATCH_METHOD, {text_arg("A9")}); }),
            comctl::kErrorElementNotFound);
  // Renaming an item to a key that another one holds is refused, just like adding a duplicate.
  // Putting its own key again, further down, is allowed.
  EXPECT_EQ(error_of([&] { item("A1")->SetProperty(comctl::kItemKey, text_arg("A0")); }), comctl::kErrorKeyNotUnique);
  // A number is taken as a position and not as a key, and 3 lies past the two items.
  VARIANT three = short_arg(3);
  EXPECT_EQ(error_of([&] { items()->InvokeHelper(comctl::kItemsItem, DISPATCH_METHOD, {three}); }),
            comctl::kErrorElementNotFound);
  EXPECT_EQ(error_of([&] { item("A1")->SetProperty(comctl::kItemKey, text_arg("A1")); }), 0);
  // The refused calls have left the list as it was.
  EXPECT_EQ(labels(), (std::vector<std::string>{"Default", "Letters"}));
}

TEST_F(ListViewControl, SortedArrangedInLabelOrder) {
  for (auto [key, text] : {std::pair{"A0", "Default"}, {"A1", "photos"}, {"A2", "Letters"}}) add(key, text, 1);
  // With sorting still off this only stores the order, and the next put sorts the items.
  list_->PutShort(comctl::kLvSortOrder, 0);
  list_->PutBool(comctl::kLvSorted, true);
  list_->PutShort(comctl::kLvArrange, 2);
  VARIANT refreshed = list_->Call(DISPID_REFRESH);
  VariantClear(&refreshed);
  EXPECT_EQ(labels(), (std::vector<std::string>{"Default", "Letters", "photos"}));
  add("A3", "Cards", 1);  // a new item takes its place while sorted
  EXPECT_EQ(labels(), (std::vector<std::string>{"Cards", "Default", "Letters", "photos"}));
  list_->PutShort(comctl::kLvSortOrder, 1);
  EXPECT_EQ(labels(), (std::vector<std::string>{"photos", "Letters", "Default", "Cards"}));
  // Arrange takes 0 to 2, so 3 raises the invalid value error, number 380.
  EXPECT_EQ(error_of([&] { list_->PutShort(comctl::kLvArrange, 3); }), 380);
  // The descending order is photos, Letters, Default, Cards, so A2 with the label Letters comes
  // second.
  EXPECT_EQ(item("A2")->GetProperty(comctl::kItemIndex).iVal, 2);
}

TEST_F(ListViewControl, ClicksAndReleasesRaiseItemClickAndMouseUp) {
  with_icons();
  add("A0", "Default", 2);
  add("A1", "Letters", 1);
  HWND w = list_window();
  // LVM_GETITEMRECT reads the wanted part of the item from the left field and then overwrites the
  // whole rectangle, so LVIR_LABEL goes in there first.
  RECT r{LVIR_LABEL, 0, 0, 0};
  SendMessageA(w, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
  za::click_at(w, POINT{(r.left + r.right) / 2, r.top + 2}, za::MouseButton::kRight);
  za::click_at(w, POINT{(r.left + r.right) / 2, r.top + 2});
  RECT client{};
  GetClientRect(w, &client);
  // The corner holds no item, so only the press and the release are expected from this click.
  za::click_at(w, POINT{client.right - 4, client.bottom - 4}, za::MouseButton::kRight);
  // Each click on an item gives the press, the item and then the release, the order list_proc
  // ensures. Button 2 is the right one and 1 the left.
  EXPECT_EQ(events_, (std::vector<std::string>{"MouseDown", "ItemClick A1", "MouseUp 2", "MouseDown", "ItemClick A1",
                                               "MouseUp 1", "MouseDown", "MouseUp 2"}));
}

// The host's AfterLabelEdit decides: a cancel keeps the old label, and the
// label kept is what it leaves in NewString.
TEST_F(ListViewControl, LabelEditsGoThroughAfterLabelEdit) {
  add("A0", "Default", 1);
  add("A1", "Letters", 1);
  std::string replace;
  SHORT cancel = 0;
  std::vector<std::string> seen;
  // Replaces nothing while replace is empty, so the first two rounds test acceptance and refusal.
  // It records the typed text before changing it, which is why seen holds "Far too long" and not
  // "Cut".
  list_->On("AfterLabelEdit", [&](const zf::ControlEvent& e) {
    seen.push_back(zwin::com::ansi_from_bstr(*e.args[1].pbstrVal));
    *e.args[0].piVal = cancel;
    if (!replace.empty()) {
      // The string is passed by reference, so the handler frees the old one and leaves a new one,
      // which the control frees after the event.
      SysFreeString(*e.args[1].pbstrVal);
      *e.args[1].pbstrVal = zwin::com::bstr_from_ansi(replace);
    }
  });
  auto a1 = item("A1");
  a1->SetProperty(comctl::kItemSelected, [] { VARIANT v; v.vt = VT_BOOL; v.boolVal = VARIANT_TRUE; return v; }());
  VARIANT r = list_->Call(comctl::kLvStartLabelEdit);
  // The edit box exists only during an edit, so it is fetched anew for each round.
  HWND edit = static_cast<HWND>(SendMessageA(list_window(), LVM_GETEDITCONTROL, 0, 0));
  ASSERT_NE(edit, 0u);
  // The line end acts as Enter, which closes the edit and raises AfterLabelEdit.
  za::type(edit, "Night shift\n");
  EXPECT_EQ(labels()[1], "Night shift");
  EXPECT_EQ(text_of(a1->GetProperty(comctl::kItemText)), "Night shift");

  // With Cancel set, end_label_edit returns before storing anything, so the label of the first
  // round stays.
  cancel = 1;
  r = list_->Call(comctl::kLvStartLabelEdit);
  za::type(static_cast<HWND>(SendMessageA(list_window(), LVM_GETEDITCONTROL, 0, 0)), "Refused\n");
  EXPECT_EQ(labels()[1], "Night shift");

  cancel = 0;
  replace = "Cut";
  r = list_->Call(comctl::kLvStartLabelEdit);
  za::type(static_cast<HWND>(SendMessageA(list_window(), LVM_GETEDITCONTROL, 0, 0)), "Far too long\n");
  EXPECT_EQ(labels()[1], "Cut");
  EXPECT_EQ(seen, (std::vector<std::string>{"Night shift", "Refused", "Far too long"}));
}

TEST_F(ListViewControl, ImageListRefusesASizeChangeOnceItHoldsPictures) {
  with_icons();
  EXPECT_EQ(images_->GetLong(comctl::kImgCount), 2);
  // Two pictures of 32 by 32 are already stored, so a new width is an error and not a rescaling.
  EXPECT_EQ(error_of([&] { images_->PutLong(comctl::kImgWidth, 16); }), 35611);
  VARIANT three;
  three.vt = VT_I4;
  // Positions run from 1 to the count of 2, so 3 names no picture.
  three.lVal = 3;
  EXPECT_EQ(error_of([&] { images_->Call(comctl::kImgIcon, {three}); }), comctl::kErrorElementNotFound);
}

}  // namespace
