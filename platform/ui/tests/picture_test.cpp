// Pictures of windows: what a window and its children show, as a raster and
// as a PNG file.

#include <gtest/gtest.h>

#include "pictures.h"
#include "ui_test_support.h"
#include "win/ui/automation.h"
#include "win/ui/picture.h"

using namespace uitest;
namespace automation = zwin::automation;

namespace {

// Renders windows and bitmaps into rasters and checks chosen pixels, then saves a dialog full of
// controls as a PNG file. The dialog is built from static tables: the items belong to a template,
// the template is registered as a resource, and DialogBoxParamA finds it by its number, 500.
// gallery_proc fills the controls at WM_INITDIALOG. A callback set before the modal call then
// works two of them, saves the picture and clicks Cancel, which ends the dialog.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// The order matters as well as the ids. UDS_AUTOBUDDY takes the control just before the up-down as
// its buddy, so edit 10 must stay directly ahead of 11. WS_GROUP on 13 starts the radio group that
// 14 joins. gallery_proc and the gallery test address the controls by these ids.
const ZwinDialogItem kGalleryItems[] = {
    {"Button", "Page", -1, kChild | BS_GROUPBOX, 0, 7, 4, 110, 70},
    {"Static", "&Width:", -1, kChild, 0, 14, 18, 30, 8},
    {"Edit", "8.50", 10, kChild | WS_BORDER | WS_TABSTOP, 0, 46, 16, 40, 12},
    {"msctls_updown32", "", 11, kChild | UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_SETBUDDYINT, 0, 86, 16, 10, 12},
    {"Button", "&Duplex", 12, kChild | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 14, 34, 60, 10},
    {"Button", "Portrait", 13, kChild | BS_AUTORADIOBUTTON | WS_GROUP, 0, 14, 46, 60, 10},
    {"Button", "Landscape", 14, kChild | BS_AUTORADIOBUTTON, 0, 14, 58, 60, 10},
    {"ComboBox", "", 15, kChild | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, 124, 6, 80, 60},
    {"ListBox", "", 16, kChild | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | WS_TABSTOP, 0, 124, 24, 80, 50},
    {"msctls_trackbar32", "", 17, kChild | TBS_AUTOTICKS | WS_TABSTOP, 0, 7, 80, 110, 20},
    {"msctls_progress32", "", 18, kChild, 0, 124, 80, 80, 10},
    {"ScrollBar", "", 19, kChild | SBS_HORZ, 0, 124, 94, 80, 10},
    {"SysTabControl32", "", 20, kChild, 0, 7, 104, 197, 30},
    {"Button", "OK", IDOK, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 100, 140, 50, 14},
    {"Button", "Cancel", IDCANCEL, kChild | WS_TABSTOP, 0, 154, 140, 50, 14},
};
const ZwinDialogTemplate kGallery[] = {
    {MAKEINTRESOURCE(500), DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 211, 160,
     "Controls", "MS Sans Serif", 8, kGalleryItems, std::size(kGalleryItems)},
};

}  // namespace

ZWIN_RESOURCES(kGallery, nullptr)

namespace {

INT_PTR CALLBACK gallery_proc(HWND d, UINT message, WPARAM wparam, LPARAM) {
  if (message == WM_INITDIALOG) {
    for (const char* s : {"Letter", "Legal", "A4"}) SendDlgItemMessageA(d, 15, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendDlgItemMessageA(d, 15, CB_SETCURSEL, 0, 0);
    for (const char* s : {"Deskew", "Despeckle", "Border removal", "Barcode", "Patch code"}) {
      SendDlgItemMessageA(d, 16, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    }
    SendDlgItemMessageA(d, 16, LB_SETCURSEL, 1, 0);
    // The low word is the minimum and the high word the maximum, so the thumb stands at 7 on a
    // scale from 0 to 10.
    SendDlgItemMessageA(d, 17, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
    SendDlgItemMessageA(d, 17, TBM_SETPOS, TRUE, 7);
    SendDlgItemMessageA(d, 18, PBM_SETPOS, 60, 0);
    // Range 0 to 100, page 20, position 30. The page takes part of the range, so the highest
    // position the bar can reach is 100 - 20 + 1 = 81.
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 100, 20, 30, 0};
    SetScrollInfo(GetDlgItem(d, 19), SB_CTL, &si, TRUE);
    for (const char* t : {"General", "Scan", "Storage"}) {
      TCITEMA item{};
      item.mask = TCIF_TEXT;
      item.pszText = const_cast<char*>(t);
      // Index 9 is beyond the tabs present, so each new tab goes to the end and they keep the
      // order of the list.
      SendDlgItemMessageA(d, 20, TCM_INSERTITEMA, 9, reinterpret_cast<LPARAM>(&item));
    }
    SendDlgItemMessageA(d, 11, UDM_SETRANGE32, 0, 100);
    CheckRadioButton(d, 13, 14, 13);
    return TRUE;
  }
  if (message == WM_COMMAND && (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL)) {
    // The id given here becomes the result of DialogBoxParamA, which the gallery test compares
    // with IDCANCEL.
    EndDialog(d, LOWORD(wparam));
    return TRUE;
  }
  return FALSE;
}

TEST(Pictures, AWindowWithItsChildren) {
  received().clear();
  clear_handlers();
  on(WM_PAINT, [](HWND w, UINT, WPARAM, LPARAM) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    RECT r;
    GetClientRect(w, &r);
    HBRUSH b = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrA(w, GWLP_USERDATA)));
    FillRect(dc, &r, b);
    DeleteObject(b);
    EndPaint(w, &ps);
    return LRESULT{0};
  });
  HWND top = make_top("Picture", WS_POPUP | WS_BORDER | WS_VISIBLE, 60, 40);
  SetWindowLongPtrA(top, GWLP_USERDATA, RGB(255, 0, 0));
  HWND child = make_child(top, 1, 10, 10, 20, 10);
  SetWindowLongPtrA(child, GWLP_USERDATA, RGB(0, 255, 0));
  zwin::ui::Picture whole, part;
  ASSERT_TRUE(zwin::ui::render_window(top, &whole));
  EXPECT_EQ(whole.width, 60);
  EXPECT_EQ(whole.height, 40);
  EXPECT_EQ(whole.pixel(0, 0), RGB(0, 0, 0)) << "the border";
  EXPECT_EQ(whole.pixel(5, 5), RGB(255, 0, 0));
  // The picture counts from the window's outer corner and the child from the client area, one
  // border pixel further in. The child covers x 11 to 30 and y 11 to 20, so (16, 16) is inside it.
  EXPECT_EQ(whole.pixel(1 + 15, 1 + 15), RGB(0, 255, 0)) << "the child, inside the border";
  ASSERT_TRUE(zwin::ui::render_window(child, &part));
  EXPECT_EQ(part.width, 20);
  EXPECT_EQ(part.pixel(0, 0), RGB(0, 255, 0));
  ShowWindow(top, SW_HIDE);
  EXPECT_FALSE(zwin::ui::render_window(top, &part)) << "a hidden window has no picture";
  EXPECT_FALSE(zwin::ui::render_window(0x4242, &part));
  DestroyWindow(top);
  clear_handlers();
}

TEST(Pictures, BitmapsOfEveryDepth) {
  for (int bpp : {1, 8, 24}) {
    // Without initial bits the contents are undefined, so the whole bitmap is whitened before one
    // pixel is set. Black and white are used because a depth of 1 bit holds just two colours.
    HBITMAP b = CreateBitmap(4, 2, 1, bpp, nullptr);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, b);
    PatBlt(dc, 0, 0, 4, 2, WHITENESS);
    SetPixelV(dc, 1, 1, RGB(0, 0, 0));
    // The bitmap is taken out of the DC before it is rendered and deleted, since a bitmap still
    // selected into a DC cannot be deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    zwin::ui::Picture p;
    ASSERT_TRUE(zwin::ui::render_bitmap(b, &p));
    EXPECT_EQ(p.pixel(0, 0), RGB(255, 255, 255)) << bpp;
    EXPECT_EQ(p.pixel(1, 1), RGB(0, 0, 0)) << bpp;
    DeleteObject(b);
  }
  zwin::ui::Picture empty;
  EXPECT_FALSE(zwin::ui::save_png(empty, ztest::picture_dir() + "/empty.png"));
}

TEST(Pictures, GalleryOfTheControls) {
  HWND owner = make_top("Gallery owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 400);
  std::string path = ztest::picture_dir() + "/controls_gallery.png";
  bool saved = false;
  // Must be set before DialogBoxParamA, which does not return until the dialog ends. Without the
  // click on Cancel in here the test would hang.
  automation::on_dialog([&](HWND d) {
    automation::click(GetDlgItem(d, 12));
    automation::select(GetDlgItem(d, 16), "Barcode");
    saved = zwin::ui::save_window_png(d, path);
    automation::click(GetDlgItem(d, IDCANCEL));
  });
  EXPECT_EQ(DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(500), owner, gallery_proc, 0), IDCANCEL);
  // Also fails when the callback never ran, since saved starts as false.
  EXPECT_TRUE(saved) << path;
  DestroyWindow(owner);
}

}  // namespace
