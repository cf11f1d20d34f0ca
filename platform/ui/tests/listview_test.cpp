// The list view in report view with its header and a small-icon image list:
// columns, items and their data, sorting, the user's selection, the
// header's notifications and its format.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pictures.h"
#include "ui_test_support.h"
#include "win/ui/automation.h"
#include "win/ui/picture.h"

using namespace uitest;
namespace automation = zwin::automation;

namespace {

// Drives list views through window messages and simulated input, and checks what they hold, what
// they tell their parent and where they place their items. Each fixture builds a fresh top window
// with a list and an image list; insert() fills the list and column0() reads the item texts back
// in their present order. A test's on() handler records the notifications and gives the answer the
// control acts on, so it is set before the click, drag or edit it watches.
constexpr ZwinPaletteEntry kInk[] = {{'.', ZWIN_TRANSPARENT}, {'#', RGB(0, 0, 160)}};
constexpr const char* kChipRows[] = {
    "................", "..############..", "..#..........#..", "..#.########.#..", "..#.#......#.#..",
    "..#.#......#.#..", "..#.#......#.#..", "..#.########.#..", "..#..........#..", "..############..",
    "................", "................", "................", "................", "................",
    "................"};
constexpr ZwinBitmapResource kIcons[] = {{130, 16, 16, kInk, 2, kChipRows}};

}  // namespace

ZWIN_ICONS(kIcons)

namespace {

// Asks for each item by index, which goes in wParam and not in the structure; the zeroed iSubItem
// selects the first column. The 32-byte buffer holds names of up to 31 characters.
std::vector<std::string> column0(HWND list) {
  std::vector<std::string> out;
  for (int i = 0; i < ListView_GetItemCount(list); ++i) {
    char text[32] = {};
    LVITEMA item{};
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    out.emplace_back(text);
  }
  return out;
}

// Adds an item with image 0, taken from the zeroed structure, then sets its second column. Index
// 99 lies past the end of these short lists: a list without a sort style appends the item, a
// sorted one places it by its text.
int insert(HWND list, const char* name, LPARAM data, const char* type) {
  LVITEMA item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
  item.iItem = 99;
  item.pszText = const_cast<LPSTR>(name);
  item.lParam = data;
  // The message returns the place the item really took, and the second call must use that:
  // "engine1" added after "Engine2" lands at 0, not 1.
  int at = static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
  LVITEMA sub{};
  sub.iSubItem = 1;
  sub.pszText = const_cast<LPSTR>(type);
  SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&sub));
  return at;
}

struct ListViews : testing::Test {
  void SetUp() override {
    clear_handlers();
    received().clear();
    top = make_top("Engines", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 360, 220);
    list = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SORTASCENDING |
                                                    LVS_SINGLESEL | LVS_NOSORTHEADER | LVS_SHOWSELALWAYS,
                           10, 10, 330, 160, top, static_cast<HMENU>(1010), GetModuleHandleA(nullptr), nullptr);
    images = ImageList_Create(16, 16, ILC_COLOR24, 1, 1);
    ImageList_AddIcon(images, LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(130)));
    SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
    const char* titles[] = {"Logical Name", "Type", "I/O Address"};
    for (int i = 0; i < 3; ++i) {
      LVCOLUMNA c{};
      c.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
      c.fmt = i == 0 ? LVCFMT_LEFT : LVCFMT_CENTER;
      c.cx = 100;
      c.pszText = const_cast<LPSTR>(titles[i]);
      // Ties column i to subitem i, so the type that insert() stores as subitem 1 appears under
      // "Type"; the third column stays empty.
      c.iSubItem = i;
      SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&c));
    }
  }
  void TearDown() override {
    // The list draws with these images, so its window goes before they do.
    DestroyWindow(top);
    ImageList_Destroy(images);
    clear_handlers();
  }
  HWND top = 0, list = 0;
  HIMAGELIST images = nullptr;
};

TEST_F(ListViews, ItemsTakeTheirPlaceByTheirTextAndKeepTheirData) {
  insert(list, "Engine2", 20, "TX3080");
  insert(list, "engine1", 10, "TX3000");
  insert(list, "Engine3", 30, "TX5100");
  // The order ignores case: by character codes 'E' (69) would come before 'e' (101) and engine1
  // would be last.
  EXPECT_EQ(column0(list), (std::vector<std::string>{"engine1", "Engine2", "Engine3"}));
  LVITEMA item{};
  item.mask = LVIF_PARAM | LVIF_IMAGE;
  item.iItem = 1;
  // A wrong value beforehand, so that the 0 expected below proves the call filled the field in.
  item.iImage = 5;
  ASSERT_TRUE(SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(item.lParam, 20);
  EXPECT_EQ(item.iImage, 0);
  char text[16] = {};
  LVITEMA sub{};
  sub.iSubItem = 1;
  sub.pszText = text;
  // The size counts the ending null, so 4 leaves room for three characters of "TX5100".
  sub.cchTextMax = 4;  // cut to fit
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMTEXTA, 2, reinterpret_cast<LPARAM>(&sub)), 3);
  EXPECT_STREQ(text, "TX5");
  EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNWIDTH, 1, 0), 100);
  EXPECT_TRUE(ListView_DeleteItem(list, 0));
  EXPECT_FALSE(ListView_DeleteItem(list, 7));
  EXPECT_EQ(column0(list), (std::vector<std::string>{"Engine2", "Engine3"}));
  EXPECT_TRUE(ListView_DeleteAllItems(list));
  EXPECT_EQ(ListView_GetItemCount(list), 0);
}

TEST_F(ListViews, AClickSelectsAndFocusesOneItemAndTellsTheParent) {
  for (const char* name : {"Engine1", "Engine2", "Engine3"}) insert(list, name, 0, "TX3080");
  std::vector<int> clicked;
  std::vector<std::pair<int, UINT>> changed;
  on(WM_NOTIFY, [&](HWND, UINT, WPARAM, LPARAM lparam) -> LRESULT {
    auto* nm = reinterpret_cast<NMHDR*>(lparam);
    // The code is checked before the cast: NMHDR is only the common head, and what follows it
    // differs between notifications.
    if (nm->code == NM_CLICK) clicked.push_back(reinterpret_cast<NMITEMACTIVATE*>(lparam)->iItem);
    if (nm->code == LVN_ITEMCHANGED) {
      auto* lv = reinterpret_cast<NMLISTVIEW*>(lparam);
      changed.emplace_back(lv->iItem, lv->uNewState);
    }
    return 0;
  });
  RECT row{};
  ASSERT_TRUE(SendMessageA(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row)));
  automation::click_at(list, POINT{20, (row.top + row.bottom) / 2});
  EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_SELECTED), 1);
  EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_FOCUSED), 1);
  EXPECT_EQ(clicked, std::vector<int>{1});
  // Both state bits arrive in one notification; a second one for the focus would make this list
  // longer.
  EXPECT_EQ(changed, (std::vector<std::pair<int, UINT>>{{1, LVIS_SELECTED | LVIS_FOCUSED}}));
  zwin::ui::save_window_png(top, ztest::picture_dir() + "/listview_report.png");
  // Below the last item nothing is selected.
  automation::click_at(list, POINT{20, 150});
  EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_SELECTED), -1);
  EXPECT_EQ(clicked.back(), -1);
  // Set by message, two states at once, without a click.
  LVITEMA state{};
  state.state = state.stateMask = LVIS_SELECTED;
  // Item -1 stands for all items. The list has LVS_SINGLESEL, yet a state set this way is expected
  // to reach all three.
  SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
  EXPECT_EQ(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0), 3);
}

// The header asks its parent (the list view, which asks its own) for the
// notification format; a divider drag is offered first and may be refused.
TEST_F(ListViews, TheHeaderNotifiesInTheFormatAskedAndADragCanBeRefused) {
  HWND header = ListView_GetHeader(list);
  ASSERT_NE(header, 0u);
  std::vector<UINT> codes;
  LRESULT refuse = 0;
  on(WM_NOTIFY, [&](HWND, UINT, WPARAM, LPARAM lparam) -> LRESULT {
    auto* nm = reinterpret_cast<NMHDR*>(lparam);
    if (nm->hwndFrom == header) codes.push_back(nm->code);
    // The condition covers both begin codes, since || binds tighter than ?:. A nonzero answer
    // refuses the drag.
    return nm->code == HDN_BEGINTRACKA || nm->code == HDN_BEGINTRACKW ? refuse : 0;
  });
  LRESULT format = NFR_UNICODE;
  on(WM_NOTIFYFORMAT, [&](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return format; });
  // NF_REQUERY makes the header ask for the format again; without it a changed answer would not be
  // picked up, so it is repeated after format changes.
  EXPECT_EQ(SendMessageA(header, WM_NOTIFYFORMAT, static_cast<WPARAM>(list), NF_REQUERY), NFR_UNICODE);
  // The first column ends at 100, so x 99 grabs its divider. The width expected is the drop
  // position, 140, not 100 plus the 41 pixels travelled.
  automation::drag(header, POINT{99, 5}, POINT{140, 5});
  EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0), 140);
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.front(), HDN_BEGINTRACKW);
  EXPECT_EQ(codes.back(), HDN_ITEMCHANGEDW);

  format = NFR_ANSI;
  EXPECT_EQ(SendMessageA(header, WM_NOTIFYFORMAT, static_cast<WPARAM>(list), NF_REQUERY), NFR_ANSI);
  codes.clear();
  refuse = TRUE;
  // The divider now stands at 140, so the grab moves to 139. After the refusal no further header
  // notification may follow and the width stays.
  automation::drag(header, POINT{139, 5}, POINT{60, 5});
  EXPECT_EQ(codes, std::vector<UINT>{HDN_BEGINTRACKA});
  EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0), 140);
}

// Failed additions return -1, as 0 is a valid index, and leave the count at 0. Destroying the list
// a second time must report failure, and a width of 0 makes no list.
TEST(ImageLists, HoldIconsByIndex) {
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24, 1, 1);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(ImageList_AddIcon(list, 0), -1);
  EXPECT_EQ(ImageList_AddIcon(nullptr, 1), -1);
  EXPECT_EQ(ImageList_GetImageCount(list), 0);
  EXPECT_TRUE(ImageList_Destroy(list));
  EXPECT_FALSE(ImageList_Destroy(list));
  EXPECT_EQ(ImageList_Create(0, 16, 0, 1, 1), nullptr);
}

}  // namespace

namespace {

// The icon view with large icons, as the presets list shows its presets.
struct IconViews : testing::Test {
  void SetUp() override {
    clear_handlers();
    top = make_top("Presets", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 260, 200);
    // There is no sort style, so items keep the order of insertion and tests can rely on indexes:
    // 0 is Default, 3 is Night, 7 is Receipts. LVS_EDITLABELS is what allows the label edits.
    list = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_ICON | LVS_EDITLABELS | LVS_SINGLESEL,
                           0, 0, 240, 150, top, static_cast<HMENU>(1011), GetModuleHandleA(nullptr), nullptr);
    images = ImageList_Create(32, 32, ILC_COLOR4 | ILC_MASK, 1, 1);
    ImageList_AddIcon(images, LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(130)));
    SendMessageA(list, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
    for (const char* name : {"Default", "Letters", "Photos", "Night", "Grey", "Duplex", "Cards", "Receipts"})
      insert(list, name, static_cast<LPARAM>(std::string(name).size()), "");
  }
  void TearDown() override {
    DestroyWindow(top);
    ImageList_Destroy(images);
    clear_handlers();
  }
  // LVM_GETITEMRECT reads the wanted part from left and then overwrites the rectangle, so code
  // travels in that field. The message's result is not checked: pass only indexes of existing
  // items.
  RECT rect_of(int index, int code = LVIR_BOUNDS) {
    RECT r{code, 0, 0, 0};
    SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    return r;
  }
  HWND top = 0, list = 0;
  HIMAGELIST images = nullptr;
};

TEST_F(IconViews, ItemsStandInRowsFromTheTopWithoutAHeader) {
  EXPECT_EQ(ListView_GetHeader(list), 0u);
  RECT first = rect_of(0), second = rect_of(1), fourth = rect_of(3);
  EXPECT_EQ(first.top, second.top);
  EXPECT_EQ(second.left, first.right);
  EXPECT_EQ(fourth.left, first.left) << "three 76-pixel cells fit in 240 pixels";
  EXPECT_EQ(fourth.top, first.bottom);
  RECT label = rect_of(0, LVIR_LABEL);
  EXPECT_GE(label.top, first.top + 32);
  zwin::ui::save_window_png(top, ztest::picture_dir() + "/listview_icons.png");
}

TEST_F(IconViews, ClicksOnAnItemOrBesideTheItems) {
  std::vector<std::pair<UINT, int>> clicks;
  on(WM_NOTIFY, [&](HWND, UINT, WPARAM, LPARAM lparam) -> LRESULT {
    auto* nm = reinterpret_cast<NMITEMACTIVATE*>(lparam);
    if (nm->hdr.code == NM_CLICK || nm->hdr.code == NM_RCLICK) clicks.emplace_back(nm->hdr.code, nm->iItem);
    return 0;
  });
  RECT label = rect_of(4, LVIR_LABEL);
  automation::click_at(list, POINT{(label.left + label.right) / 2, label.top + 2}, automation::MouseButton::kRight);
  EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_SELECTED), 4);
  RECT icon = rect_of(1);
  // 38 is half the cell width of 76 and 10 lies within the 32-pixel icon, so the point falls on
  // the picture.
  automation::click_at(list, POINT{icon.left + 38, icon.top + 10});
  // The three cells of a row take 228 pixels, so x 230 is expected to hit no item and be reported
  // as -1.
  automation::click_at(list, POINT{230, 140}, automation::MouseButton::kRight);
  EXPECT_EQ(clicks, (std::vector<std::pair<UINT, int>>{{NM_RCLICK, 4}, {NM_CLICK, 1}, {NM_RCLICK, -1}}));
}

TEST_F(IconViews, EnsureVisibleScrollsAndSortOrdersByTheCallersComparison) {
  RECT last = rect_of(7);
  ASSERT_GT(last.bottom, 150);
  EXPECT_TRUE(SendMessageA(list, LVM_ENSUREVISIBLE, 7, FALSE));
  last = rect_of(7);
  EXPECT_LE(last.bottom, 150);
  EXPECT_GE(last.top, 0);
  EXPECT_TRUE(SendMessageA(list, LVM_ENSUREVISIBLE, 0, FALSE));
  EXPECT_EQ(rect_of(0).top, 2);
  EXPECT_FALSE(SendMessageA(list, LVM_ENSUREVISIBLE, 8, FALSE));
  // lParam holds the length of the name: shortest first, ties kept in order.
  auto by_length = [](LPARAM a, LPARAM b, LPARAM) -> int { return static_cast<int>(a - b); };
  // The plus sign turns the captureless lambda into a plain function pointer, which can be passed
  // as an LPARAM.
  EXPECT_TRUE(SendMessageA(list, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(+by_length)));
  // The lengths run 4, 5, 5, 6, 6, 7, 7, 8; Night stays before Cards and Photos before Duplex, as
  // they were inserted.
  EXPECT_EQ(column0(list), (std::vector<std::string>{"Grey", "Night", "Cards", "Photos", "Duplex", "Default",
                                                      "Letters", "Receipts"}));
  EXPECT_TRUE(SendMessageA(list, LVM_ARRANGE, LVA_ALIGNTOP, 0));
}

// Label editing: what the parent answers to the end decides.
TEST_F(IconViews, LabelEditsEndByEnterEscapeOrFocusAndTheParentDecides) {
  std::vector<std::string> ends;
  // The handler captures both by reference, so the test changes the parent's answers between edits
  // by assigning to them.
  LRESULT refuse_begin = 0, keep = TRUE;
  on(WM_NOTIFY, [&](HWND, UINT, WPARAM, LPARAM lparam) -> LRESULT {
    auto* info = reinterpret_cast<NMLVDISPINFOA*>(lparam);
    // A nonzero answer here stops the edit before it opens, and LVM_EDITLABELA then returns 0.
    if (info->hdr.code == LVN_BEGINLABELEDITA) return refuse_begin;
    if (info->hdr.code != LVN_ENDLABELEDITA) return 0;
    // A null text marks a cancelled edit.
    ends.push_back(info->item.pszText != nullptr ? info->item.pszText : "<cancelled>");
    return keep;
  });
  SetFocus(list);
  HWND edit = static_cast<HWND>(SendMessageA(list, LVM_EDITLABELA, 3, 0));
  ASSERT_NE(edit, 0u);
  EXPECT_EQ(static_cast<HWND>(SendMessageA(list, LVM_GETEDITCONTROL, 0, 0)), edit);
  EXPECT_EQ(automation::text(edit), "Night");
  EXPECT_EQ(GetFocus(), edit);
  zwin::ui::save_window_png(top, ztest::picture_dir() + "/listview_label_edit.png");
  automation::type(edit, "Night shift");
  // press_key names no window, so the key depends on the edit holding the focus, as checked above.
  automation::press_key(VK_RETURN);
  EXPECT_FALSE(IsWindow(edit));
  EXPECT_EQ(column0(list)[3], "Night shift");

  edit = static_cast<HWND>(SendMessageA(list, LVM_EDITLABELA, 2, 0));
  automation::type(edit, "Gone");
  automation::press_key(VK_ESCAPE);
  EXPECT_EQ(column0(list)[2], "Photos");

  keep = FALSE;  // the parent refuses the new text
  edit = static_cast<HWND>(SendMessageA(list, LVM_EDITLABELA, 1, 0));
  automation::type(edit, "Refused");
  SetFocus(top);  // the loss of the focus ends it, with the text
  // The refused text did reach the parent, as ends shows, but the item keeps its old name.
  EXPECT_EQ(column0(list)[1], "Letters");
  EXPECT_EQ(ends, (std::vector<std::string>{"Night shift", "<cancelled>", "Refused"}));

  refuse_begin = TRUE;
  EXPECT_EQ(SendMessageA(list, LVM_EDITLABELA, 0, 0), 0);
  EXPECT_EQ(SendMessageA(list, LVM_EDITLABELA, 99, 0), 0);
  // F2 starts it on the focused item; deleting the item drops the edit.
  refuse_begin = FALSE;
  automation::click_at(list, POINT{rect_of(0).left + 38, rect_of(0).top + 10});
  automation::press_key(VK_F2);
  edit = static_cast<HWND>(SendMessageA(list, LVM_GETEDITCONTROL, 0, 0));
  ASSERT_NE(edit, 0u);
  // Deleting the item in mid-edit must also destroy the edit window and still send the parent its
  // end notification, with a null text.
  EXPECT_TRUE(ListView_DeleteItem(list, 0));
  EXPECT_FALSE(IsWindow(edit));
  EXPECT_EQ(ends.back(), "<cancelled>");
}

}  // namespace
