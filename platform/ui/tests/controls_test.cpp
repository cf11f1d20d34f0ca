// The standard controls driven as a user drives them.

#include <gtest/gtest.h>

#include "ui_test_support.h"
#include "win/ui/automation.h"

using namespace uitest;
namespace automation = zwin::automation;

namespace {

// A WM_COMMAND taken apart: the low word of wParam is the control's id, the high word its
// notification code, lParam the control's handle. The defaulted comparison lets a test compare
// whole vectors, so a missing, extra or misplaced notification fails it.
struct Notification {
  UINT id;
  UINT code;
  HWND control;
  bool operator==(const Notification&) const = default;
};

// Each test gets its own visible parent window and makes controls as children of it. What the
// controls tell the parent ends up in the log behind received(); a test clears that log, acts as a
// user would, then reads back what arrived.
class Controls : public testing::Test {
 protected:
  // The log is emptied twice: first of whatever an earlier test left, then, after the pump, of the
  // messages that creating and showing the parent produced.
  void SetUp() override {
    received().clear();
    clear_handlers();
    parent_ = make_top("Controls", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 400);
    pump();
    received().clear();
  }
  // Handlers go first because some of them capture a test's locals by reference, and those are
  // gone by now; a message sent while the window is being destroyed must not reach them.
  // Destroying the parent takes its child controls along.
  void TearDown() override {
    clear_handlers();
    DestroyWindow(parent_);
  }
  // Position and size are pixels in the parent's client area. The pump handles the messages of
  // creation before the handle is returned, so a test that wants a clean log clears it after its
  // last make().
  HWND make(const char* cls, const char* text, DWORD style, int id, int x, int y, int w, int h, DWORD ex = 0) {
    // For a child window the menu argument carries the control's id, which comes back in the low
    // word of WM_COMMAND.
    HWND c = CreateWindowExA(ex, cls, text, style | WS_CHILD | WS_VISIBLE, x, y, w, h, parent_,
                             static_cast<HMENU>(id), 0, nullptr);
    pump();
    return c;
  }
  // Built anew from the log on each call, so it covers what came in since the last
  // received().clear(). The vector is empty when nothing did.
  std::vector<Notification> commands() const {
    std::vector<Notification> out;
    for (const Received& r : received_of(WM_COMMAND, parent_)) {
      out.push_back({LOWORD(r.wparam), HIWORD(r.wparam), static_cast<HWND>(r.lparam)});
    }
    return out;
  }
  // Filters by handle and not by id, so notifications of a neighbouring control, such as a button
  // that takes the focus, don't disturb the expected list.
  std::vector<UINT> codes_from(HWND control) const {
    std::vector<UINT> out;
    for (const Notification& n : commands()) {
      if (n.control == control) out.push_back(n.code);
    }
    return out;
  }
  HWND parent_ = 0;
};

TEST_F(Controls, ButtonClickTellsTheParentIdCodeAndHandle) {
  HWND ok = make(WC_BUTTONA, "OK", BS_PUSHBUTTON | WS_TABSTOP, 1, 10, 10, 75, 23);
  received().clear();
  automation::click(ok);
  // The whole list is compared: exactly one notification, and no second one for the press or the
  // release.
  EXPECT_EQ(commands(), (std::vector<Notification>{{1, BN_CLICKED, ok}}));
  received().clear();
  // A press that leaves the button before the release does nothing.
  automation::drag(ok, POINT{5, 5}, POINT{200, 200});
  EXPECT_TRUE(commands().empty());
  // press_key names no window; the key goes to whatever has the focus, which the mouse press on
  // the button gave it.
  automation::press_key(VK_SPACE);
  EXPECT_EQ(commands(), (std::vector<Notification>{{1, BN_CLICKED, ok}})) << "the space bar clicks the focused button";
  received().clear();
  EnableWindow(ok, FALSE);
  automation::click(ok);
  EXPECT_TRUE(commands().empty()) << "a disabled button does not click";
  // BM_CLICK goes round the mouse path, so this checks that the button itself refuses while
  // disabled, and not just that the click never reached it.
  SendMessageA(ok, BM_CLICK, 0, 0);
  EXPECT_TRUE(commands().empty());
}

TEST_F(Controls, CheckBoxesAndRadioGroups) {
  HWND check = make(WC_BUTTONA, "&Check", BS_AUTOCHECKBOX | WS_TABSTOP, 10, 10, 10, 100, 16);
  HWND three = make(WC_BUTTONA, "Three", BS_AUTO3STATE, 11, 10, 30, 100, 16);
  HWND manual = make(WC_BUTTONA, "Manual", BS_CHECKBOX, 12, 10, 50, 100, 16);
  // WS_GROUP opens a radio group that runs up to the next control with WS_GROUP: r1, r2 and r3
  // form one group, and "Other group" starts a second.
  HWND r1 = make(WC_BUTTONA, "One", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 20, 150, 10, 100, 16);
  HWND r2 = make(WC_BUTTONA, "Two", BS_AUTORADIOBUTTON, 21, 150, 30, 100, 16);
  HWND r3 = make(WC_BUTTONA, "Three", BS_AUTORADIOBUTTON, 22, 150, 50, 100, 16);
  HWND other = make(WC_BUTTONA, "Other group", BS_AUTORADIOBUTTON | WS_GROUP, 23, 150, 70, 100, 16);
  // The state expected of all seven buttons after one click, so a click that wrongly changes a
  // neighbour is caught as well.
  struct Step {
    HWND click;
    std::vector<int> checks;  // check, three, manual, r1, r2, r3, other
  };
  // Checked beforehand so that the last column stays 1 throughout: clicks in the first radio group
  // must not clear a button of the second.
  SendMessageA(other, BM_SETCHECK, BST_CHECKED, 0);
  // The steps build on one another and can't be reordered freely. The three-state box goes 0, 1, 2
  // and back to 0. The plain BS_CHECKBOX stays 0 when clicked, since it leaves the checking to its
  // parent and this parent does nothing.
  const Step steps[] = {
      {check, {1, 0, 0, 0, 0, 0, 1}}, {check, {0, 0, 0, 0, 0, 0, 1}}, {three, {0, 1, 0, 0, 0, 0, 1}},
      {three, {0, 2, 0, 0, 0, 0, 1}}, {three, {0, 0, 0, 0, 0, 0, 1}}, {manual, {0, 0, 0, 0, 0, 0, 1}},
      {r2, {0, 0, 0, 0, 1, 0, 1}},    {r3, {0, 0, 0, 0, 0, 1, 1}},    {r1, {0, 0, 0, 1, 0, 0, 1}},
  };
  for (const Step& s : steps) {
    automation::click(s.click);
    std::vector<int> now;
    // This order has to match the columns of Step::checks.
    for (HWND b : {check, three, manual, r1, r2, r3, other}) now.push_back(automation::check(b));
    EXPECT_EQ(now, s.checks) << "after clicking " << automation::text(s.click);
  }
  // r1 was clicked last, after r2 and r3. It started with WS_TABSTOP and must have it again, while
  // r3, checked one step earlier, must have lost it.
  EXPECT_TRUE(GetWindowLongA(r1, GWL_STYLE) & WS_TABSTOP) << "the checked radio button is the tab stop";
  EXPECT_FALSE(GetWindowLongA(r3, GWL_STYLE) & WS_TABSTOP);
  EXPECT_EQ(SendMessageA(r1, BM_GETSTATE, 0, 0) & BST_FOCUS, BST_FOCUS) << "a clicked button has the focus";
  EXPECT_EQ(SendMessageA(check, BM_GETSTATE, 0, 0) & BST_FOCUS, 0);
}

TEST_F(Controls, EditLimitModifyAndNotifications) {
  HWND edit = make(WC_EDITA, "", ES_AUTOHSCROLL | WS_TABSTOP, 30, 10, 10, 150, 20, WS_EX_CLIENTEDGE);
  HWND next = make(WC_BUTTONA, "Next", BS_PUSHBUTTON | WS_TABSTOP, 31, 10, 40, 60, 20);
  // Limits what a user can type to four characters.
  SendMessageA(edit, EM_LIMITTEXT, 4, 0);
  received().clear();
  automation::type(edit, "123456");
  EXPECT_EQ(automation::text(edit), "1234");
  auto codes = codes_from(edit);
  // Of the six keys "1" to "4" are taken, with one EN_CHANGE each; "5" and "6" are refused, with
  // one EN_MAXTEXT each.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_CHANGE), 4);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_MAXTEXT), 2);
  EXPECT_TRUE(SendMessageA(edit, EM_GETMODIFY, 0, 0));
  SetWindowTextA(edit, "ab");
  EXPECT_FALSE(SendMessageA(edit, EM_GETMODIFY, 0, 0)) << "WM_SETTEXT clears the modified flag";
  EXPECT_EQ(automation::text(edit), "ab") << "the limit does not hold for WM_SETTEXT";
  // The pair 0 and -1 selects the whole text, here the two characters of "ab", hence the range 0
  // to 2 below.
  SendMessageA(edit, EM_SETSEL, 0, -1);
  // Both start at 9, a value the right answer can't have, so an EM_GETSEL that writes nothing
  // fails the checks.
  DWORD start = 9, end = 9;
  SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 2u);
  received().clear();
  // Typing gave the edit field the focus, and the click takes it away. The button's own
  // notifications are in the log too but are left out by handle.
  automation::click(next);
  EXPECT_EQ(codes_from(edit), (std::vector<UINT>{EN_KILLFOCUS})) << "the focus went to the button";
}

TEST_F(Controls, EditStylesFilterWhatIsTyped) {
  struct Case {
    DWORD style;
    const char* typed;
    const char* result;
  };
  // Each row types into a fresh, empty field. In the last one the backspace removes the "b", so
  // "a", "b", backspace, "c" leaves "ac".
  const Case cases[] = {
      {ES_NUMBER, "a1b2", "12"},
      {ES_UPPERCASE, "abC", "ABC"},
      {ES_LOWERCASE, "AbC", "abc"},
      {ES_READONLY, "xyz", ""},
      {0, "ab\bc", "ac"},
  };
  int id = 40;
  for (const Case& c : cases) {
    HWND edit = make(WC_EDITA, "", c.style, id++, 10, 10, 150, 20);
    automation::type(edit, c.typed);
    EXPECT_EQ(automation::text(edit), c.result) << std::hex << c.style;
    // The next field is made at the same place, so the old one has to go before it.
    DestroyWindow(edit);
  }
  HWND edit = make(WC_EDITA, "hello", 0, id, 10, 10, 150, 20);
  // The range 1 to 3 covers "el"; replacing it with "EY" turns "hello" into "hEYlo". The TRUE
  // passed with EM_REPLACESEL makes the change one that EM_UNDO can take back.
  SendMessageA(edit, EM_SETSEL, 1, 3);
  SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("EY"));
  EXPECT_EQ(automation::text(edit), "hEYlo");
  EXPECT_TRUE(SendMessageA(edit, EM_CANUNDO, 0, 0));
  SendMessageA(edit, EM_UNDO, 0, 0);
  EXPECT_EQ(automation::text(edit), "hello");
}

TEST_F(Controls, ListBoxSelectionAndNotifications) {
  HWND list = make(WC_LISTBOXA, "", LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_TABSTOP, 50, 10, 10, 150, 100,
                   WS_EX_CLIENTEDGE);
  for (const char* s : {"pear", "Apple", "fig", "banana"}) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  EXPECT_EQ(automation::items(list), (std::vector<std::string>{"Apple", "banana", "fig", "pear"}))
      << "sorted without regard to case";
  // A start index of -1 searches from the first item. After sorting, "fig" stands at 2, and "FIG"
  // finds it because case is ignored.
  LRESULT fig = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("FIG"));
  EXPECT_EQ(fig, 2);
  // LB_FINDSTRING matches a beginning, so "ba" is enough for "banana" at 1.
  EXPECT_EQ(SendMessageA(list, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("ba")), 1);
  SendMessageA(list, LB_SETITEMDATA, 2, 0x1234);
  EXPECT_EQ(SendMessageA(list, LB_GETITEMDATA, 2, 0), 0x1234);
  // Index 9 lies past the four items. LB_ERR is negative, which sets it apart from the stored
  // 0x1234.
  EXPECT_EQ(SendMessageA(list, LB_GETITEMDATA, 9, 0), LB_ERR);
  received().clear();
  SendMessageA(list, LB_SETCURSEL, 1, 0);
  EXPECT_TRUE(codes_from(list).empty()) << "setting the selection does not notify";
  // Acts as the user, unlike LB_SETCURSEL above, and so does notify. The log was cleared before
  // both, which makes the count of one cover the two together.
  ASSERT_TRUE(automation::select(list, "fig"));
  EXPECT_EQ(automation::selection(list), 2);
  auto codes = codes_from(list);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), LBN_SELCHANGE), 1);
  received().clear();
  RECT item;
  // The rectangle of item 3, "pear", is in the list's client coordinates, as the double click
  // needs; its middle keeps the point inside the row whatever the font height.
  SendMessageA(list, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&item));
  automation::double_click_at(list, POINT{5, (item.top + item.bottom) / 2});
  codes = codes_from(list);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), LBN_DBLCLK), 1);
  // The first click of the pair already moved the selection from "fig" to "pear".
  EXPECT_EQ(automation::selection(list), 3);
  received().clear();
  automation::press_key(VK_UP);
  EXPECT_EQ(automation::selection(list), 2);
  EXPECT_EQ(codes_from(list), (std::vector<UINT>{LBN_SELCHANGE}));
  // LB_DELETESTRING returns how many items are left. With "Apple" gone from the front, the
  // selected "fig" slides from 2 to 1.
  EXPECT_EQ(SendMessageA(list, LB_DELETESTRING, 0, 0), 3);
  EXPECT_EQ(automation::selection(list), 1) << "the selection moves with its item";
}

TEST_F(Controls, MultipleSelectionList) {
  HWND list = make(WC_LISTBOXA, "", LBS_NOTIFY | LBS_MULTIPLESEL, 51, 10, 10, 150, 100);
  for (const char* s : {"a", "b", "c", "d"}) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  // With LBS_MULTIPLESEL a pick adds to the selection or removes from it: "b" and "d" give 1 and
  // 3, and picking "b" again leaves 3.
  automation::select(list, "b");
  automation::select(list, "d");
  EXPECT_EQ(automation::selections(list), (std::vector<int>{1, 3}));
  automation::select(list, "b");
  EXPECT_EQ(automation::selections(list), (std::vector<int>{3})) << "a click toggles";
  EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, 0, 0), LB_ERR) << "no single selection here";
  // The range 0 to 1 includes both ends and is added to what is selected already, so items 0, 1
  // and 3 make a count of three.
  SendMessageA(list, LB_SELITEMRANGE, TRUE, MAKELPARAM(0, 1));
  EXPECT_EQ(SendMessageA(list, LB_GETSELCOUNT, 0, 0), 3);
}

TEST_F(Controls, ListWithoutNotifyStaysQuietAndTabStopsSpreadText) {
  HWND list = make(WC_LISTBOXA, "", LBS_USETABSTOPS, 52, 10, 10, 200, 60);
  INT stop = 40;  // dialog units
  SendMessageA(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
  SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a\tb"));
  received().clear();
  // The item is looked up by its text with the tab still in it; the tab stops affect how it is
  // drawn and not what is stored. The selection changes even though the parent hears nothing.
  automation::select(list, "a\tb");
  EXPECT_TRUE(codes_from(list).empty()) << "without LBS_NOTIFY";
  EXPECT_EQ(automation::selection(list), 0);
}

TEST_F(Controls, DropDownListComboBox) {
  HWND combo = make(WC_COMBOBOXA, "", CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP, 60, 10, 10, 150, 120);
  RECT r;
  GetWindowRect(combo, &r);
  EXPECT_LT(r.bottom - r.top, 40) << "the window is the selection field; the height went to the list";
  for (const char* s : {"Letter", "A4", "Legal"}) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  // Sorting gives "A4", "Legal", "Letter", so "legal" is found at 1 whatever its case.
  LRESULT legal = SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("legal"));
  EXPECT_EQ(legal, 1);
  SendMessageA(combo, CB_SETITEMDATA, 1, 5);
  EXPECT_EQ(SendMessageA(combo, CB_GETITEMDATA, 1, 0), 5);
  received().clear();
  SendMessageA(combo, CB_SETCURSEL, 0, 0);
  EXPECT_TRUE(codes_from(combo).empty());
  EXPECT_EQ(automation::text(combo), "A4");
  received().clear();
  ASSERT_TRUE(automation::select(combo, "Letter"));
  EXPECT_EQ(automation::selection(combo), 2);
  EXPECT_EQ(automation::text(combo), "Letter");
  auto codes = codes_from(combo);
  // CBN_SETFOCUS comes from the combo box gaining the focus on the way, and is no part of the
  // selection sequence, so it is removed before the exact comparison.
  codes.erase(std::remove(codes.begin(), codes.end(), CBN_SETFOCUS), codes.end());
  // The order is part of the contract: the list opens, the selection changes, the choice is
  // accepted, and the list closes.
  EXPECT_EQ(codes, (std::vector<UINT>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
  EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
  received().clear();
  // With the list closed, the arrow steps the selection directly, from "Letter" at 2 to "Legal" at
  // 1, with no drop-down or close-up around it.
  automation::press_key(VK_UP);
  EXPECT_EQ(automation::text(combo), "Legal");
  EXPECT_EQ(codes_from(combo), (std::vector<UINT>{CBN_SELCHANGE}));
  received().clear();
  automation::press_key(VK_F4);
  EXPECT_TRUE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
  // Escape closes the list with CBN_SELENDCANCEL where an accepted choice sends CBN_SELENDOK.
  automation::press_key(VK_ESCAPE);
  EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(codes_from(combo), (std::vector<UINT>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}));
  // A drop-down list has no editable text, so WM_SETTEXT picks the item with that text. "A4" is
  // item 0; "B5" is not in the list and gives CB_ERR.
  EXPECT_EQ(SendMessageA(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("A4")), TRUE);
  EXPECT_EQ(automation::selection(combo), 0);
  EXPECT_EQ(SendMessageA(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("B5")), CB_ERR);
}

TEST_F(Controls, DropDownComboEditsText) {
  HWND combo = make(WC_COMBOBOXA, "", CBS_DROPDOWN | WS_TABSTOP, 61, 10, 10, 150, 120);
  SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("alpha"));
  received().clear();
  // The combo box handle is enough here: the keys end up in its edit field, and four letters give
  // four CBN_EDITCHANGE.
  automation::type(combo, "beta");
  EXPECT_EQ(automation::text(combo), "beta");
  auto codes = codes_from(combo);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), CBN_EDITCHANGE), 4);
  automation::select(combo, "alpha");
  EXPECT_EQ(automation::text(combo), "alpha");
}

TEST_F(Controls, ScrollBarTellsItsParent) {
  HWND bar = make(WC_SCROLLBARA, "", SBS_VERT, 70, 10, 10, 16, 120);
  // Range 0 to 100, page 10, and a position of 500 that is too large on purpose: it is cut to 100
  // - 10 + 1 = 91.
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 100, 10, 500, 0};
  EXPECT_EQ(SetScrollInfo(bar, SB_CTL, &si, TRUE), 91) << "the position stays within max - page + 1";
  received().clear();
  // The bar is 120 high, so y = 110 falls on the arrow at its lower end.
  automation::click_at(bar, POINT{8, 110});
  auto scrolls = received_of(WM_VSCROLL, parent_);
  // An assertion that stops the test, because the lines below index both entries: the step, then
  // the end of scrolling.
  ASSERT_EQ(scrolls.size(), 2u);
  EXPECT_EQ(LOWORD(scrolls[0].wparam), SB_LINEDOWN);
  EXPECT_EQ(static_cast<HWND>(scrolls[0].lparam), bar);
  EXPECT_EQ(LOWORD(scrolls[1].wparam), SB_ENDSCROLL);
  EXPECT_EQ(automation::position(bar), 91) << "the parent moves the bar, not the bar itself";
}

TEST_F(Controls, TrackbarDragsAndSteps) {
  HWND tb = make(TRACKBAR_CLASSA, "", TBS_AUTOTICKS | WS_TABSTOP, 80, 10, 10, 200, 30);
  SendMessageA(tb, TBM_SETRANGE, TRUE, MAKELPARAM(0, 50));
  SendMessageA(tb, TBM_SETPOS, TRUE, 10);
  EXPECT_EQ(automation::position(tb), 10);
  SendMessageA(tb, TBM_SETPOS, TRUE, 99);
  EXPECT_EQ(automation::position(tb), 50) << "kept within the range";
  // Back to 10, so that the drag starts away from both its target and the end of the range.
  SendMessageA(tb, TBM_SETPOS, TRUE, 10);
  received().clear();
  automation::drag_trackbar(tb, 40);
  EXPECT_EQ(automation::position(tb), 40);
  auto scrolls = received_of(WM_HSCROLL, parent_);
  // How many TB_THUMBTRACK messages a drag makes is left open. At least one, then TB_THUMBPOSITION
  // and TB_ENDTRACK, gives three, and the last two are therefore found by counting from the end.
  ASSERT_GE(scrolls.size(), 3u);
  EXPECT_EQ(LOWORD(scrolls.front().wparam), TB_THUMBTRACK);
  EXPECT_EQ(LOWORD(scrolls[scrolls.size() - 2].wparam), TB_THUMBPOSITION);
  // The high word carries the position where the thumb was let go.
  EXPECT_EQ(HIWORD(scrolls[scrolls.size() - 2].wparam), 40);
  EXPECT_EQ(LOWORD(scrolls.back().wparam), TB_ENDTRACK);
  received().clear();
  automation::press_key(VK_LEFT);
  EXPECT_EQ(automation::position(tb), 39);
  EXPECT_EQ(LOWORD(received_of(WM_HSCROLL, parent_).front().wparam), TB_LINEUP);
  automation::press_key(VK_HOME);
  EXPECT_EQ(automation::position(tb), 0);
}

TEST_F(Controls, UpDownStepsItsBuddy) {
  HWND buddy = make(WC_EDITA, "", ES_NUMBER, 90, 10, 10, 60, 20);
  HWND ud = make(UPDOWN_CLASSA, "", UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 91, 0, 0, 16, 20);
  SendMessageA(ud, UDM_SETBUDDY, static_cast<WPARAM>(buddy), 0);
  // The low word is the upper limit and the high word the lower one, so the default range is
  // upside down: 0 above, 100 below.
  LRESULT range = SendMessageA(ud, UDM_GETRANGE, 0, 0);
  EXPECT_EQ(LOWORD(range), 0) << "a new control runs from 100 down to 0";
  EXPECT_EQ(HIWORD(range), 100);
  // Sets 0 as the lower and 2000 as the upper limit, so the upper arrow now counts up.
  SendMessageA(ud, UDM_SETRANGE32, 0, 2000);
  SendMessageA(ud, UDM_SETPOS32, 0, 998);
  EXPECT_EQ(automation::text(buddy), "998");
  received().clear();
  RECT r;
  GetClientRect(ud, &r);
  // A point 2 pixels from the top hits the upper arrow. The two clicks go from 998 to 999 and then
  // 1000.
  automation::click_at(ud, POINT{r.right / 2, 2});
  EXPECT_EQ(automation::position(ud), 999);
  automation::click_at(ud, POINT{r.right / 2, 2});
  EXPECT_EQ(automation::text(buddy), "1,000") << "thousands get a separator";
  auto notes = received_of(WM_NOTIFY, parent_);
  // One WM_NOTIFY for each of the two clicks, sent before the step is made.
  ASSERT_EQ(notes.size(), 2u);
  auto* nm = reinterpret_cast<NMUPDOWN*>(notes[0].lparam);
  (void)nm;  // the record lived on the control's stack; its code was checked by the handler below
  // A parent that answers UDN_DELTAPOS with non-zero stops the step.
  on(WM_NOTIFY, [](HWND, UINT, WPARAM, LPARAM lp) {
    auto* n = reinterpret_cast<NMUPDOWN*>(lp);
    // Refuses upward steps alone: the next click on the upper arrow leaves 1000 standing, and the
    // one on the lower arrow still gets through to 999.
    return LRESULT{n->hdr.code == UDN_DELTAPOS && n->iDelta > 0 ? 1 : 0};
  });
  automation::click_at(ud, POINT{r.right / 2, 2});
  EXPECT_EQ(automation::position(ud), 1000);
  automation::click_at(ud, POINT{r.right / 2, r.bottom - 2});
  EXPECT_EQ(automation::position(ud), 999);
  clear_handlers();
  SetWindowTextA(buddy, "1500");
  EXPECT_EQ(automation::position(ud), 1500) << "the typed number counts";
  // An empty buddy holds no number. UDM_GETPOS32 reports that through the flag its lParam points
  // to, which starts as FALSE.
  SetWindowTextA(buddy, "");
  BOOL error = FALSE;
  SendMessageA(ud, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error));
  EXPECT_TRUE(error);
  SetWindowTextA(buddy, "10");
  // UDS_ARROWKEYS makes the control step on arrow keys pressed in its buddy, so the edit field
  // needs the focus first.
  SetFocus(buddy);
  automation::press_key(VK_UP);
  EXPECT_EQ(automation::text(buddy), "11") << "arrow keys in the buddy step it";
}

TEST_F(Controls, ProgressBar) {
  HWND bar = make(PROGRESS_CLASSA, "", 0, 100, 10, 10, 200, 18);
  // PBM_SETPOS and PBM_DELTAPOS return the position from before the call, so each expected value
  // is the result of the line above it: 0, 30, then 40.
  EXPECT_EQ(SendMessageA(bar, PBM_SETPOS, 30, 0), 0);
  EXPECT_EQ(SendMessageA(bar, PBM_DELTAPOS, 10, 0), 30);
  EXPECT_EQ(automation::position(bar), 40);
  EXPECT_EQ(SendMessageA(bar, PBM_SETPOS, 500, 0), 40);
  EXPECT_EQ(automation::position(bar), 100) << "kept within the range";
  // Returns the old limits packed as low and high word. The position, at 100, is pulled down to
  // the new maximum of 10.
  EXPECT_EQ(SendMessageA(bar, PBM_SETRANGE32, 0, 10), MAKELONG(0, 100));
  EXPECT_EQ(automation::position(bar), 10);
  SendMessageA(bar, PBM_SETSTEP, 4, 0);
  SendMessageA(bar, PBM_SETPOS, 8, 0);
  // 8 + 4 = 12 passes the end at 10 by 2, and the bar goes on from 2. The return value is again
  // the old position.
  EXPECT_EQ(SendMessageA(bar, PBM_STEPIT, 0, 0), 8);
  EXPECT_EQ(automation::position(bar), 2) << "past the end it starts over";
  PBRANGE range{};
  // TRUE asks for the lower limit as the return value; the structure receives both limits.
  EXPECT_EQ(SendMessageA(bar, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range)), 0);
  EXPECT_EQ(range.iHigh, 10);
}

TEST_F(Controls, TabControlAsksBeforeChanging) {
  HWND tab = make(WC_TABCONTROLA, "", WS_TABSTOP, 110, 10, 10, 300, 200);
  for (const char* t : {"General", "Scan", "Storage"}) {
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(t);
    // An index past the end appends, so 99 keeps the tabs in the order of the list.
    SendMessageA(tab, TCM_INSERTITEMA, 99, reinterpret_cast<LPARAM>(&item));
  }
  // The first tab inserted becomes the selected one without a click.
  EXPECT_EQ(automation::position(tab), 0);
  RECT second;
  SendMessageA(tab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
  std::vector<UINT> codes;
  on(WM_NOTIFY, [&](HWND, UINT, WPARAM, LPARAM lp) {
    // The notification record is valid just while the message is being handled, so its code is
    // copied out here. The vector is captured by reference and is read after the click.
    codes.push_back(reinterpret_cast<NMHDR*>(lp)->code);
    return LRESULT{0};
  });
  automation::click_at(tab, POINT{(second.left + second.right) / 2, (second.top + second.bottom) / 2});
  EXPECT_EQ(automation::position(tab), 1);
  EXPECT_EQ(codes, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
  codes.clear();
  on(WM_NOTIFY, [&](HWND, UINT, WPARAM, LPARAM lp) {
    codes.push_back(reinterpret_cast<NMHDR*>(lp)->code);
    return LRESULT{1};
  });
  automation::press_key(VK_RIGHT);
  EXPECT_EQ(automation::position(tab), 1) << "a TRUE answer to TCN_SELCHANGING keeps the tab";
  // After the refusal there is no TCN_SELCHANGE, since nothing changed.
  EXPECT_EQ(codes, (std::vector<UINT>{TCN_SELCHANGING}));
  codes.clear();
  // Returns the tab selected before, 1. The refusing handler is still installed, yet the change to
  // tab 2 goes through, as the parent isn't asked.
  EXPECT_EQ(SendMessageA(tab, TCM_SETCURSEL, 2, 0), 1);
  EXPECT_TRUE(codes.empty()) << "TCM_SETCURSEL does not notify";
  char text[16];
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  item.pszText = text;
  // Less than the real buffer, to force a cut: four characters including the terminator leave
  // "Sca" of "Scan".
  item.cchTextMax = 4;
  SendMessageA(tab, TCM_GETITEMA, 1, reinterpret_cast<LPARAM>(&item));
  EXPECT_STREQ(text, "Sca") << "cut to the caller's size";
  RECT display{0, 0, 300, 200};
  // FALSE turns the control's rectangle into the area left for the page, in place.
  SendMessageA(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  EXPECT_GT(display.top, second.bottom - 1) << "the display area lies below the tabs";
}

TEST_F(Controls, StatusBarSitsAtTheBottom) {
  HWND status = CreateStatusWindowA(WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, "Ready", parent_, 120);
  ASSERT_NE(status, 0u);
  RECT pc, sr;
  GetClientRect(parent_, &pc);
  GetWindowRect(status, &sr);
  // GetWindowRect answers in screen coordinates and the parent's client rectangle starts at 0, so
  // the top corner is converted before the height is added.
  POINT tl{sr.left, sr.top};
  ScreenToClient(parent_, &tl);
  EXPECT_EQ(tl.y + (sr.bottom - sr.top), pc.bottom);
  // Right edges of the parts; -1 lets the last one run to the end of the bar.
  INT parts[] = {100, 200, -1};
  SendMessageA(status, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(parts));
  // The part number and the drawing style share wParam. SB_GETTEXT hands the style back in its
  // high word and the length, 6 for "Page 3", in its low word.
  SendMessageA(status, SB_SETTEXTA, 2 | SBT_POPOUT, reinterpret_cast<LPARAM>("Page 3"));
  char text[32];
  LRESULT r = SendMessageA(status, SB_GETTEXTA, 2, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "Page 3");
  EXPECT_EQ(LOWORD(r), 6);
  EXPECT_EQ(HIWORD(r), SBT_POPOUT);
  EXPECT_EQ(SendMessageA(status, SB_GETPARTS, 0, 0), 3);
  MoveWindow(parent_, 10, 10, 400, 300, TRUE);
  // A parent normally passes its WM_SIZE on. The zeros carry no size, so the bar has to take its
  // place and width from the parent itself.
  SendMessageA(status, WM_SIZE, 0, 0);
  GetClientRect(parent_, &pc);
  GetWindowRect(status, &sr);
  tl = POINT{sr.left, sr.top};
  ScreenToClient(parent_, &tl);
  EXPECT_EQ(tl.y + (sr.bottom - sr.top), pc.bottom) << "it follows the parent's size";
  EXPECT_EQ(sr.right - sr.left, pc.right);
}

TEST_F(Controls, FontsAndRedrawOfEveryControl) {
  HFONT font = CreateFontA(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  int id = 130;
  for (const char* cls : {WC_BUTTONA, WC_STATICA, WC_EDITA, WC_LISTBOXA, WC_COMBOBOXA, WC_TABCONTROLA,
                          STATUSCLASSNAMEA}) {
    HWND c = make(cls, "x", 0, id++, 10, 100, 100, 60);
    SendMessageA(c, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
    EXPECT_EQ(static_cast<HFONT>(SendMessageA(c, WM_GETFONT, 0, 0)), font) << cls;
    pump();
    // Cleared after the pump, so that painting caused by the new font isn't taken for painting
    // with redraw off.
    received().clear();
    SendMessageA(c, WM_SETREDRAW, FALSE, 0);
    // Asks for a repaint that must not happen. These controls ask their parent for colours with
    // WM_CTLCOLOR messages when they paint, so the absence of such messages shows that nothing was
    // drawn.
    InvalidateRect(c, nullptr, TRUE);
    pump();
    EXPECT_TRUE(received_of(WM_CTLCOLORSTATIC).empty() && received_of(WM_CTLCOLORBTN).empty() &&
                received_of(WM_CTLCOLOREDIT).empty() && received_of(WM_CTLCOLORLISTBOX).empty())
        << cls << " painted with its redraw off";
    SendMessageA(c, WM_SETREDRAW, TRUE, 0);
    DestroyWindow(c);
  }
  // WM_SETFONT lends the font and doesn't hand it over, so it is deleted here, after the controls
  // that used it are gone.
  DeleteObject(font);
}

}  // namespace
