// Window classes and windows: creation and destruction, trees, data, state,
// position, focus and search.

#include <gtest/gtest.h>

#include "ui_test_support.h"

using namespace uitest;

namespace {

// Drives the windowing API from outside: the tests make windows, mostly of the recording class,
// call the API and compare return values, the last error and the logged messages with fixed
// expectations. The message log and the handler table live outside the fixture, so both are
// emptied before a test starts. Tests that check messages empty the log again just before the step
// they measure, so that messages from creating the windows do not count. The one test of pure
// rectangle arithmetic needs no window and uses no fixture.
class Windows : public testing::Test {
 protected:
  void SetUp() override {
    received().clear();
    clear_handlers();
  }
  // A handler may hold references to locals of the test body, so it must not stay installed for
  // the next test, even when a failed ASSERT left the body early.
  void TearDown() override { clear_handlers(); }
};

// Windows of these classes leave nothing in the message log; they serve tests that look only at
// return values and stored data.
LRESULT CALLBACK plain_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

// Fields not set here are zero from the braces. The record holds only the pointer `name`, so the
// string must live until the class has been registered.
WNDCLASSA plain_class(const char* name, UINT style = 0, int class_extra = 0, int window_extra = 0) {
  WNDCLASSA wc{};
  wc.style = style;
  wc.lpfnWndProc = plain_proc;
  wc.cbClsExtra = class_extra;
  wc.cbWndExtra = window_extra;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = name;
  return wc;
}

TEST_F(Windows, ClassRegistrationScopesAndErrors) {
  HINSTANCE me = GetModuleHandleA(nullptr);
  WNDCLASSA wc = plain_class("ScopeTest", 0, 8, 12);
  ATOM atom = RegisterClassA(&wc);
  ASSERT_NE(atom, 0);
  EXPECT_EQ(RegisterClassA(&wc), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
  // Another instance may use the same name for its own class.
  WNDCLASSA other = wc;
  // Made up for the test; it only has to differ from `me`, since a class is known by name and
  // instance together.
  other.hInstance = 0x1234;
  EXPECT_NE(RegisterClassA(&other), 0);
  WNDCLASSA info{};
  ASSERT_TRUE(GetClassInfoA(me, "scopetest", &info)) << "names match without regard to case";
  EXPECT_EQ(info.cbWndExtra, 12);
  EXPECT_EQ(info.cbClsExtra, 8);

  // MAKEINTATOM passes the atom in place of the name pointer, so the class is found without a
  // string.
  HWND w = CreateWindowExA(0, MAKEINTATOM(atom), "x", WS_POPUP, 0, 0, 10, 10, 0, 0, me, nullptr);
  ASSERT_NE(w, 0u) << "a window can be made by the class atom";
  // A class cannot go while a window of it exists, which is why the window is destroyed before the
  // next try.
  EXPECT_FALSE(UnregisterClassA("ScopeTest", me));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
  DestroyWindow(w);
  EXPECT_TRUE(UnregisterClassA("ScopeTest", me));
  // The class of the same name under instance 0x1234 is still registered, so this failure also
  // shows that the lookup respects the instance.
  EXPECT_FALSE(UnregisterClassA("ScopeTest", me));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));
  EXPECT_EQ(CreateWindowExA(0, "ScopeTest", "x", WS_POPUP, 0, 0, 10, 10, 0, 0, me, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
}

TEST_F(Windows, BadClassRecordsAreRefused) {
  struct Case {
    const char* what;
    WNDCLASSA wc;
  };
  WNDCLASSA no_proc = plain_class("NoProc");
  no_proc.lpfnWndProc = nullptr;
  WNDCLASSA negative = plain_class("Negative", 0, -1, 0);
  WNDCLASSA empty = plain_class("");
  // Each record differs from a good one in a single field, so a refusal can only come from that
  // field.
  for (const Case& c : {Case{"no procedure", no_proc}, Case{"negative extra", negative}, Case{"empty name", empty}}) {
    EXPECT_EQ(RegisterClassA(&c.wc), 0) << c.what;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << c.what;
  }
  EXPECT_EQ(RegisterClassA(nullptr), 0);
}

TEST_F(Windows, ExtraBytesOfClassAndWindowAreBounded) {
  WNDCLASSA wc = plain_class("ExtraTest", 0, 8, 12);
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND w = CreateWindowExA(0, "ExtraTest", "x", WS_POPUP, 0, 0, 10, 10, 0, 0, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(w, 0u);
  // A LONG at 8 fills bytes 8 to 11, the last four of the 12. The answer is the value held before,
  // so 0 also shows that the extra bytes start zeroed.
  EXPECT_EQ(SetWindowLongA(w, 8, 0x12345678), 0);
  EXPECT_EQ(GetWindowLongA(w, 8), 0x12345678);
  // Eight bytes at 0 fill bytes 0 to 7 and end just before the LONG stored at 8, so both values
  // can be held at once.
  EXPECT_EQ(SetWindowLongPtrA(w, 0, static_cast<LONG_PTR>(0x1122334455667788)), 0);
  EXPECT_EQ(GetWindowLongPtrA(w, 0), static_cast<LONG_PTR>(0x1122334455667788));
  // Bytes 10 and 11 are the upper half of the LONG at 8 in little-endian order: 0x12345678 gives
  // 0x1234.
  EXPECT_EQ(GetWindowWord(w, 10), 0x1234);
  // A stored value may be 0 too, so the last error is cleared first and then tells a refusal from
  // a real zero.
  SetLastError(0);
  // A LONG at 9 would need bytes 9 to 12, and the last byte is 11.
  EXPECT_EQ(GetWindowLongA(w, 9), 0) << "a read past the extra bytes";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
  EXPECT_EQ(SetWindowLongPtrA(w, 8, 1), 0) << "8 bytes at 8 pass the 12";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
  EXPECT_EQ(GetWindowLongA(w, 8), 0x12345678) << "a refused write changes nothing";
  // The class has 8 extra bytes: a LONG at 4 takes bytes 4 to 7 and just fits, while one at 6
  // would need bytes 6 to 9.
  EXPECT_EQ(SetClassLongA(w, 4, 77), 0u);
  EXPECT_EQ(GetClassLongA(w, 4), 77u);
  SetLastError(0);
  EXPECT_EQ(GetClassLongA(w, 6), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
  // The GCL_ and GWLP_ indexes are negative. They pick fields of the class or window itself and
  // are not held to the limit of the extra bytes.
  EXPECT_EQ(GetClassLongA(w, GCL_CBWNDEXTRA), 12u);
  SetWindowLongPtrA(w, GWLP_USERDATA, 0x5A5A);
  EXPECT_EQ(GetWindowLongPtrA(w, GWLP_USERDATA), 0x5A5A);
  DestroyWindow(w);
  UnregisterClassA("ExtraTest", GetModuleHandleA(nullptr));
}

TEST_F(Windows, CreationSendsItsMessagesInOrder) {
  HWND w = make_top("Creation", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ASSERT_NE(w, 0u);
  auto seq = sequence(w, {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW});
  std::vector<UINT> want{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW};
  // Showing the window may send more of these messages later, so only the first six are compared;
  // the length check keeps begin() + 6 inside the vector.
  ASSERT_GE(seq.size(), want.size());
  EXPECT_EQ(std::vector<UINT>(seq.begin(), seq.begin() + 6), want);
  char text[32];
  // The count leaves out the terminating zero: "Creation" has 8 letters.
  EXPECT_EQ(GetWindowTextA(w, text, sizeof text), 8);
  EXPECT_STREQ(text, "Creation");
  EXPECT_TRUE(IsWindowVisible(w));
  DestroyWindow(w);
}

TEST_F(Windows, DestructionOrderAndStaleHandles) {
  HWND top = make_top("Tree");
  HWND a = make_child(top, 1, 0, 0, 50, 50);
  HWND b = make_child(a, 2, 0, 0, 10, 10);
  // For a WS_POPUP window the parent argument names an owner, so this window hangs on `top`
  // without being in its child tree.
  HWND owned = CreateWindowExA(0, recording_class(), "owned", WS_POPUP, 0, 0, 10, 10, top, 0, 0, nullptr);
  ASSERT_TRUE(owned && a && b);
  received().clear();
  EXPECT_TRUE(DestroyWindow(top));
  std::vector<std::pair<HWND, UINT>> got;
  for (const Received& r : received()) {
    if (r.message == WM_DESTROY || r.message == WM_NCDESTROY) got.push_back({r.window, r.message});
  }
  // Owned windows go first and completely. Then WM_DESTROY runs from parent to child and
  // WM_NCDESTROY from child to parent, so a window still has its children when it gets WM_DESTROY
  // and has lost them by WM_NCDESTROY.
  std::vector<std::pair<HWND, UINT>> want{{owned, WM_DESTROY}, {owned, WM_NCDESTROY}, {top, WM_DESTROY},
                                          {a, WM_DESTROY},     {b, WM_DESTROY},       {b, WM_NCDESTROY},
                                          {a, WM_NCDESTROY},   {top, WM_NCDESTROY}};
  EXPECT_EQ(got, want);
  for (HWND h : {top, a, b, owned}) {
    EXPECT_FALSE(IsWindow(h));
    SetLastError(0);
    // 0 is also a valid answer to a message, so the last error has to show that the handle was
    // refused.
    EXPECT_EQ(SendMessageA(h, WM_USER, 0, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(PostMessageA(h, WM_USER, 0, 0));
    EXPECT_FALSE(DestroyWindow(h));
  }
  // Made-up handles resolve to nothing.
  for (HWND h : {HWND{1}, HWND{0x12345}, HWND{0xFFEFFFFF}}) EXPECT_FALSE(IsWindow(h));
}

TEST_F(Windows, CreationRefusedByTheProcedureLeavesNoWindow) {
  struct Case {
    UINT message;
    LRESULT answer;
  };
  // The two messages refuse in different ways: WM_NCCREATE with 0, WM_CREATE with -1.
  for (const Case& c : {Case{WM_NCCREATE, FALSE}, Case{WM_CREATE, -1}}) {
    received().clear();
    // The handler refers to `c`, which lives for this pass only, so the handlers are cleared
    // before the next case.
    on(c.message, [&](HWND, UINT, WPARAM, LPARAM) { return c.answer; });
    HWND w = make_top("refused");
    EXPECT_EQ(w, 0u);
    clear_handlers();
    ASSERT_FALSE(received().empty());
    // Creation returned 0, so the log is the one place to learn the handle. It was emptied just
    // before, so its first entry belongs to the refused window.
    HWND made = received().front().window;
    EXPECT_FALSE(IsWindow(made));
    EXPECT_FALSE(received_of(WM_NCDESTROY, made).empty()) << "the half-made window still ends";
  }
}

TEST_F(Windows, ChildWithoutParentIsRefused) {
  EXPECT_EQ(CreateWindowExA(0, recording_class(), "c", WS_CHILD, 0, 0, 5, 5, 0, 0, 0, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TLW_WITH_WSCHILD));
  // A parent handle that names no window gets another error than a missing parent.
  EXPECT_EQ(CreateWindowExA(0, recording_class(), "c", WS_CHILD, 0, 0, 5, 5, 0x77777, 0, 0, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(Windows, TreeRelationsAndZOrder) {
  HWND top = make_top("Z");
  HWND first = make_child(top, 1, 0, 0, 10, 10);
  HWND second = make_child(top, 2, 0, 0, 10, 10);
  // The owner given is a child window; ownership climbs to the top-level window above it, so the
  // checks below expect `top`.
  HWND popup = CreateWindowExA(0, recording_class(), "p", WS_POPUP, 0, 0, 10, 10, first, 0, 0, nullptr);
  EXPECT_EQ(GetParent(first), top);
  EXPECT_EQ(GetParent(popup), top) << "a pop-up's parent is its owner, the top-level window";
  EXPECT_EQ(GetWindow(popup, GW_OWNER), top);
  EXPECT_EQ(GetAncestor(first, GA_PARENT), top);
  EXPECT_EQ(GetAncestor(first, GA_ROOT), top);
  EXPECT_EQ(GetAncestor(top, GA_PARENT), GetDesktopWindow());
  EXPECT_EQ(GetWindow(top, GW_CHILD), first) << "the first child is on top";
  // GW_HWNDNEXT goes down the Z order: a new child is placed below its older siblings.
  EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second);
  EXPECT_EQ(GetWindow(second, GW_HWNDPREV), first);
  EXPECT_TRUE(IsChild(top, first));
  // IsChild follows parents, not owners.
  EXPECT_FALSE(IsChild(top, popup));
  // SWP_NOMOVE and SWP_NOSIZE make the four zeros count for nothing; only the Z order changes.
  SetWindowPos(second, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindow(top, GW_CHILD), second);
  SetWindowPos(second, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindow(top, GW_CHILD), first);
  EXPECT_EQ(GetWindow(first, GW_HWNDLAST), second);
  HWND other = make_top("Other");
  // SetParent answers with the former parent. From here on `second` belongs to `other` and is
  // destroyed with it.
  EXPECT_EQ(SetParent(second, other), top);
  EXPECT_EQ(GetParent(second), other);
  EXPECT_EQ(SetParent(top, first), 0u) << "a window cannot go under its own child";
  DestroyWindow(popup);
  DestroyWindow(top);
  DestroyWindow(other);
}

TEST_F(Windows, EnumerationAndSearch) {
  HWND a = make_top("Alpha Window");
  HWND b = make_top("Beta");
  HWND child = make_child(a, 5, 0, 0, 5, 5);
  // The callback gets a single LPARAM, so its list and its stop mark travel in one struct by
  // pointer. A `stop_at` of 0 matches no window, and the walk runs to its end.
  struct Seen {
    std::vector<HWND> all;
    HWND stop_at = 0;
  } seen;
  // It captures nothing, which lets it convert to the plain function pointer that the API takes.
  auto collect = [](HWND h, LPARAM p) -> BOOL {
    auto* s = reinterpret_cast<Seen*>(p);
    s->all.push_back(h);
    return h != s->stop_at;
  };
  EXPECT_TRUE(EnumWindows(collect, reinterpret_cast<LPARAM>(&seen)));
  // Other top-level windows may exist, so this looks for the handles in the list and does not
  // compare the whole list.
  EXPECT_NE(std::find(seen.all.begin(), seen.all.end(), a), seen.all.end());
  EXPECT_NE(std::find(seen.all.begin(), seen.all.end(), b), seen.all.end());
  EXPECT_EQ(std::find(seen.all.begin(), seen.all.end(), child), seen.all.end()) << "only top-level windows";
  // The first window of the last walk becomes the stop mark, so the new walk must end after one
  // call. The right side is built before the old list is replaced.
  seen = Seen{{}, seen.all.front()};
  EXPECT_FALSE(EnumWindows(collect, reinterpret_cast<LPARAM>(&seen))) << "a FALSE answer stops the walk";
  EXPECT_EQ(seen.all.size(), 1u);
  seen = Seen{};
  EnumChildWindows(a, collect, reinterpret_cast<LPARAM>(&seen));
  EXPECT_EQ(seen.all, std::vector<HWND>{child});
  EXPECT_EQ(FindWindowA("uitestwindow", "alpha window"), a) << "class and title without regard to case";
  EXPECT_EQ(FindWindowA(nullptr, "Beta"), b);
  EXPECT_EQ(FindWindowA("NoSuchClass", nullptr), 0u);
  // The test sets no text on the child; "child" has to come from make_child.
  EXPECT_EQ(FindWindowExA(a, 0, nullptr, "child"), child);
  DestroyWindow(a);
  DestroyWindow(b);
}

TEST_F(Windows, VisibilityFollowsTheAncestors) {
  HWND top = make_top("V", WS_OVERLAPPEDWINDOW);
  HWND child = make_child(top, 1, 0, 0, 5, 5);
  EXPECT_FALSE(IsWindowVisible(child)) << "a visible child of a hidden window does not show";
  // ShowWindow tells whether the window was visible before, not whether the call worked: FALSE
  // here means it was hidden, TRUE below that it was shown.
  EXPECT_FALSE(ShowWindow(top, SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(child));
  EXPECT_TRUE(ShowWindow(top, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(top));
  DestroyWindow(top);
}

TEST_F(Windows, EnableAndDisable) {
  HWND top = make_top("E");
  HWND child = make_child(top, 1, 0, 0, 5, 5);
  // The child needs the focus first, or disabling it would have none to take away and send no
  // WM_KILLFOCUS.
  SetFocus(child);
  ASSERT_EQ(GetFocus(), child);
  received().clear();
  // EnableWindow answers whether the window was disabled before the call, so FALSE is the expected
  // result.
  EXPECT_FALSE(EnableWindow(child, FALSE)) << "it was enabled";
  EXPECT_FALSE(IsWindowEnabled(child));
  EXPECT_EQ(GetFocus(), 0u) << "a disabled window loses the focus";
  EXPECT_EQ(sequence(child, {WM_CANCELMODE, WM_KILLFOCUS, WM_ENABLE}),
            (std::vector<UINT>{WM_CANCELMODE, WM_KILLFOCUS, WM_ENABLE}));
  EXPECT_EQ(SetFocus(child), 0u);
  EXPECT_EQ(GetFocus(), 0u) << "a disabled window takes no focus";
  EXPECT_TRUE(EnableWindow(child, TRUE)) << "it was disabled";
  EXPECT_TRUE(IsWindowEnabled(child));
  DestroyWindow(top);
}

TEST_F(Windows, FramesDecideTheClientArea) {
  struct Case {
    DWORD style;
    DWORD ex_style;
    RECT insets;  // left, top, right, bottom
  };
  // The insets are sums of parts. A caption adds 19 to the top of either frame: 3 + 19 = 22 and,
  // with WS_THICKFRAME, 4 + 19 = 23. A vertical scroll bar adds 16 on the right: 1 + 16 = 17.
  const Case cases[] = {
      {WS_POPUP, 0, {0, 0, 0, 0}},
      {WS_POPUP | WS_BORDER, 0, {1, 1, 1, 1}},
      {WS_POPUP | WS_CAPTION, 0, {3, 22, 3, 3}},
      {WS_POPUP | WS_THICKFRAME, 0, {4, 4, 4, 4}},
      {WS_POPUP | WS_CAPTION | WS_THICKFRAME, 0, {4, 23, 4, 4}},
      {WS_POPUP, WS_EX_CLIENTEDGE, {2, 2, 2, 2}},
      {WS_POPUP | WS_BORDER | WS_VSCROLL, 0, {1, 1, 17, 1}},
      {WS_POPUP, WS_EX_DLGMODALFRAME, {3, 3, 3, 3}},
  };
  for (const Case& c : cases) {
    HWND w = CreateWindowExA(c.ex_style, recording_class(), "f", c.style, 100, 50, 200, 150, 0, 0, 0, nullptr);
    ASSERT_NE(w, 0u);
    RECT client, window;
    GetClientRect(w, &client);
    GetWindowRect(w, &window);
    // For WS_CAPTION alone the client area is 200 - 3 - 3 = 194 wide and 150 - 22 - 3 = 125 high,
    // and its origin lies at 103, 72 on the screen.
    EXPECT_EQ(client.right, 200 - c.insets.left - c.insets.right) << std::hex << c.style << " " << c.ex_style;
    EXPECT_EQ(client.bottom, 150 - c.insets.top - c.insets.bottom) << std::hex << c.style;
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    EXPECT_EQ(origin.x, 100 + c.insets.left);
    EXPECT_EQ(origin.y, 50 + c.insets.top);
    RECT adjusted{0, 0, client.right, client.bottom};
    // The way back from client size to window size: 194 by 125 must grow to 200 by 150 again.
    // AdjustWindowRectEx takes no account of scroll bars, so the case with WS_VSCROLL is not
    // compared.
    AdjustWindowRectEx(&adjusted, c.style & ~WS_VSCROLL, FALSE, c.ex_style);
    if (!(c.style & WS_VSCROLL)) {
      EXPECT_EQ(adjusted.right - adjusted.left, 200);
      EXPECT_EQ(adjusted.bottom - adjusted.top, 150);
    }
    DestroyWindow(w);
  }
}

TEST_F(Windows, MovingAndSizingTellTheWindow) {
  HWND top = make_top("M", WS_POPUP | WS_VISIBLE, 100, 100);
  HWND child = make_child(top, 1, 10, 10, 20, 20);
  received().clear();
  MoveWindow(child, 10, 10, 20, 20, TRUE);
  EXPECT_TRUE(received_of(WM_SIZE, child).empty()) << "no change, no WM_SIZE";
  EXPECT_TRUE(received_of(WM_MOVE, child).empty());
  MoveWindow(child, 15, 12, 30, 25, TRUE);
  auto sizes = received_of(WM_SIZE, child);
  ASSERT_EQ(sizes.size(), 1u);
  // WM_SIZE packs the client width in the low word and the height in the high word; WM_MOVE packs
  // x and y the same way, for a child relative to its parent's client area.
  EXPECT_EQ(LOWORD(sizes[0].lparam), 30);
  EXPECT_EQ(HIWORD(sizes[0].lparam), 25);
  auto moves = received_of(WM_MOVE, child);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(LOWORD(moves[0].lparam), 15);
  POINT p{0, 0};
  // Neither window has a frame, so the child's client origin lies in `top` exactly where the child
  // was moved to.
  MapWindowPoints(child, top, &p, 1);
  EXPECT_EQ(p.x, 15);
  EXPECT_EQ(p.y, 12);
  // The child covers x 15 to 44 and y 12 to 36. A point in the parent but outside the child gives
  // the parent, and a point outside the parent gives 0.
  EXPECT_EQ(ChildWindowFromPoint(top, POINT{20, 20}), child);
  EXPECT_EQ(ChildWindowFromPoint(top, POINT{80, 80}), top);
  EXPECT_EQ(ChildWindowFromPoint(top, POINT{500, 80}), 0u);
  DestroyWindow(top);
}

TEST_F(Windows, FocusAndActivationMessages) {
  HWND top = make_top("F");
  HWND a = make_child(top, 1, 0, 0, 5, 5);
  HWND b = make_child(top, 2, 0, 0, 5, 5);
  SetFocus(a);
  received().clear();
  EXPECT_EQ(SetFocus(b), a);
  auto kill = received_of(WM_KILLFOCUS, a);
  auto set = received_of(WM_SETFOCUS, b);
  ASSERT_EQ(kill.size(), 1u);
  ASSERT_EQ(set.size(), 1u);
  // Each message names the other window in wparam: the loser learns who gets the focus, the winner
  // who had it.
  EXPECT_EQ(static_cast<HWND>(kill[0].wparam), b);
  EXPECT_EQ(static_cast<HWND>(set[0].wparam), a);
  EXPECT_EQ(GetActiveWindow(), top);
  HWND other = make_top("Other");
  EXPECT_EQ(GetActiveWindow(), other) << "a shown top-level window is activated";
  EXPECT_EQ(GetFocus(), other) << "the active window takes the focus";
  EXPECT_FALSE(received_of(WM_ACTIVATE, top).empty());
  SetCapture(a);
  received().clear();
  // The window losing the capture is the one told.
  SetCapture(b);
  ASSERT_EQ(received_of(WM_CAPTURECHANGED, a).size(), 1u);
  ReleaseCapture();
  EXPECT_EQ(GetCapture(), 0u);
  DestroyWindow(other);
  DestroyWindow(top);
}

TEST_F(Windows, StyleChangesAreAnnounced) {
  HWND w = make_top("S", WS_POPUP);
  received().clear();
  // lparam points to the caller's STYLESTRUCT, so writing to styleNew changes the style about to
  // be stored.
  on(WM_STYLECHANGING, [](HWND, UINT, WPARAM, LPARAM lp) {
    reinterpret_cast<STYLESTRUCT*>(lp)->styleNew |= WS_BORDER;
    return LRESULT{0};
  });
  SetWindowLongA(w, GWL_STYLE, WS_POPUP | WS_DISABLED);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE)), WS_POPUP | WS_DISABLED | WS_BORDER)
      << "WM_STYLECHANGING may change the new style";
  EXPECT_EQ(received_of(WM_STYLECHANGED, w).size(), 1u);
  DestroyWindow(w);
}

TEST_F(Windows, PropertiesAndText) {
  HWND w = make_top("T");
  EXPECT_TRUE(SetPropA(w, "Count", 7));
  EXPECT_EQ(GetPropA(w, "count"), 7u);
  EXPECT_EQ(RemovePropA(w, "COUNT"), 7u);
  EXPECT_EQ(GetPropA(w, "Count"), 0u);
  SetWindowTextA(w, "A longer title");
  // Room for five characters and the terminating zero; the length asked for below is still that of
  // the full text.
  char small[6];
  EXPECT_EQ(GetWindowTextA(w, small, sizeof small), 5) << "cut to the buffer";
  EXPECT_STREQ(small, "A lon");
  EXPECT_EQ(GetWindowTextLengthA(w), 14);
  SetWindowTextA(w, nullptr);
  EXPECT_EQ(GetWindowTextLengthA(w), 0);
  DestroyWindow(w);
}

TEST(Rectangles, Arithmetic) {
  RECT a{0, 0, 10, 10}, b{5, 5, 20, 20}, out;
  EXPECT_TRUE(IntersectRect(&out, &a, &b));
  // std::data of a braced list points to a temporary RECT, which lives until the end of the full
  // expression and so through the call.
  EXPECT_TRUE(EqualRect(&out, std::data({RECT{5, 5, 10, 10}})));
  RECT far{30, 30, 40, 40};
  EXPECT_FALSE(IntersectRect(&out, &a, &far));
  EXPECT_TRUE(IsRectEmpty(&out));
  // The union is the smallest rectangle around both, the gap between them included.
  EXPECT_TRUE(UnionRect(&out, &a, &far));
  EXPECT_TRUE(EqualRect(&out, std::data({RECT{0, 0, 40, 40}})));
  // The cut spans the full width of `a`, so what remains is one rectangle, from y 4 down. The hole
  // below would leave a shape that no single RECT can hold.
  RECT cut{0, 0, 10, 4};
  EXPECT_TRUE(SubtractRect(&out, &a, &cut));
  EXPECT_TRUE(EqualRect(&out, std::data({RECT{0, 4, 10, 10}})));
  RECT middle{2, 2, 4, 4};
  EXPECT_TRUE(SubtractRect(&out, &a, &middle));
  EXPECT_TRUE(EqualRect(&out, &a)) << "a hole leaves the whole rectangle";
  EXPECT_TRUE(PtInRect(&a, POINT{9, 9}));
  EXPECT_FALSE(PtInRect(&a, POINT{10, 9})) << "right and bottom edges are outside";
  // This changes `a` in place, so it comes after the checks that need the original: 0 - 2, 0 - 3,
  // 10 + 2, 10 + 3.
  InflateRect(&a, 2, 3);
  EXPECT_TRUE(EqualRect(&a, std::data({RECT{-2, -3, 12, 13}})));
}

}  // namespace

TEST_F(Windows, MinimisedAndMaximisedStatesAndRestoring) {
  HWND w = make_top("States");
  // Sets a known normal rectangle, which the last restore has to bring back.
  SetWindowPos(w, 0, 10, 20, 300, 200, SWP_NOZORDER);
  EXPECT_FALSE(IsIconic(w));
  ShowWindow(w, SW_SHOWMAXIMIZED);
  EXPECT_TRUE(IsZoomed(w));
  RECT r{};
  GetWindowRect(w, &r);
  EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXSCREEN));
  ShowWindow(w, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(w));
  EXPECT_TRUE(IsWindowVisible(w)) << "a minimised window is still shown";
  // Minimising remembers that the window was maximised, so it takes two restores to reach the
  // normal rectangle.
  ShowWindow(w, SW_RESTORE);
  EXPECT_FALSE(IsIconic(w));
  EXPECT_TRUE(IsZoomed(w)) << "restored from minimised to maximised";
  ShowWindow(w, SW_RESTORE);
  EXPECT_FALSE(IsZoomed(w));
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.right - r.left, 300) << "its rectangle before maximising";
  ShowWindow(w, SW_SHOW);
  EXPECT_FALSE(IsIconic(w));
  HWND child = make_child(w, 5, 0, 0, 10, 10);
  ShowWindow(child, SW_MINIMIZE);
  EXPECT_FALSE(IsIconic(child)) << "children have no such states";
  DestroyWindow(w);
}
