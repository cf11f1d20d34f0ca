// Drawing a scanned page into a window, and repainting a busy dialog.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "windows.h"

namespace {

// Times two window operations through the Win32 calls alone, with no message loop. The stretch
// benchmark builds one 8-bit gray page and one popup window on first use, keeps both in
// function-local statics, and shares them among its runs, so only StretchDIBits is inside the
// timed loop. The dialog benchmark keeps its item list and template static but creates and
// destroys the dialog in each call. Its controls are filled during creation, before the timed
// redraws begin.
constexpr int kPageWidth = 2550;   // 8.5 x 11 inches at 300 dpi
constexpr int kPageHeight = 3300;
constexpr int kViewWidth = 850;
constexpr int kViewHeight = 1100;

struct Page {
  std::vector<uint8_t> bits;
  std::vector<uint8_t> info;
  Page() {
    // DIB rows start on 4-byte boundaries, so 2550 one-byte pixels take 2552 bytes. The pixel
    // index below must use this stride, or the rows would shear.
    size_t stride = (kPageWidth + 3) & ~3;
    bits.resize(stride * kPageHeight);
    for (int y = 0; y < kPageHeight; ++y) {
      for (int x = 0; x < kPageWidth; ++x) {
        // Text-like rows of dark strokes on paper.
        bool ink = (y / 20) % 3 == 0 && (x * 7 + y) % 11 < 4;
        // Values are palette indexes. Rows 0 to 19 carry strokes and 20 to 59 stay blank; in row
        // 0, x = 0 and x = 2 give remainders 0 and 3 (ink), while x = 1 gives 7 (paper).
        bits[static_cast<size_t>(y) * stride + static_cast<size_t>(x)] = ink ? 20 : 240;
      }
    }
    // BITMAPINFO declares just one colour, so room for all 256 entries has to be allocated by hand
    // behind the header.
    info.assign(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
    auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
    // The positive height makes this a bottom-up bitmap: the first row in bits is the lowest on
    // screen.
    bi->bmiHeader = {sizeof(BITMAPINFOHEADER), kPageWidth, kPageHeight, 1, 8, BI_RGB, 0, 0, 0, 256, 0};
    for (int i = 0; i < 256; ++i) bi->bmiColors[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
  }
};

LRESULT CALLBACK plain(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

HWND view_window() {
  static HWND w = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = plain;
    wc.lpszClassName = "BenchView";
    RegisterClassA(&wc);
    // A popup without border or caption has a client area as large as the window, so the whole 850
    // x 1100 target is drawable.
    HWND h = CreateWindowExA(0, "BenchView", "View", WS_POPUP | WS_VISIBLE, 0, 0, kViewWidth, kViewHeight, 0, 0, 0,
                             nullptr);
    ValidateRect(h, nullptr);
    return h;
  }();
  return w;
}

void StretchPageIntoWindow(benchmark::State& state) {
  static Page page;
  HWND w = view_window();
  HDC dc = GetDC(w);
  SetStretchBltMode(dc, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // Both axes shrink by exactly three (2550 to 850, 3300 to 1100), so each target pixel stands
    // for a 3 x 3 source block.
    int rows = StretchDIBits(dc, 0, 0, kViewWidth, kViewHeight, 0, 0, kPageWidth, kPageHeight, page.bits.data(),
                             reinterpret_cast<const BITMAPINFO*>(page.info.data()), DIB_RGB_COLORS, SRCCOPY);
    benchmark::DoNotOptimize(rows);
  }
  ReleaseDC(w, dc);
  // Counts source pixels, 8,415,000 per iteration. The 64-bit iteration count comes first, which
  // keeps the whole product in 64 bits.
  state.SetItemsProcessed(state.iterations() * kPageWidth * kPageHeight);
  state.SetLabel(state.range(0) == BLACKONWHITE ? "BLACKONWHITE" : state.range(0) == COLORONCOLOR ? "COLORONCOLOR"
                                                                                                    : "HALFTONE");
}
BENCHMARK(StretchPageIntoWindow)->Arg(BLACKONWHITE)->Arg(COLORONCOLOR)->Arg(HALFTONE)->Unit(benchmark::kMillisecond);

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// Forty controls: labels, fields, check boxes, lists, combo boxes, buttons.
std::vector<ZwinDialogItem> forty_items() {
  // The total is 24 from the first loop, a group box, four radio buttons, two combo boxes, two
  // lists, three bars and four push buttons.
  std::vector<ZwinDialogItem> items;
  for (int i = 0; i < 8; ++i) {
    SHORT y = static_cast<SHORT>(7 + i * 16);
    items.push_back({"Static", "&Setting name:", -1, kChild, 0, 7, static_cast<SHORT>(y + 2), 50, 8});
    items.push_back({"Edit", "12.50", 100 + i, kChild | WS_BORDER | WS_TABSTOP, 0, 60, y, 50, 12});
    items.push_back({"Button", "Enabled", 200 + i, kChild | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 115, y, 50, 10});
  }
  items.push_back({"Button", "Options", -1, kChild | BS_GROUPBOX, 0, 170, 4, 120, 130});
  for (int i = 0; i < 4; ++i) {
    SHORT y = static_cast<SHORT>(16 + i * 14);
    // WS_GROUP on the first button alone puts all four in one group, within which checking one
    // clears the others.
    items.push_back({"Button", "Choice", 300 + i, static_cast<DWORD>(kChild | BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP : 0)), 0, 178, y, 50, 10});
  }
  items.push_back({"ComboBox", "", 400, kChild | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 178, 76, 100, 60});
  items.push_back({"ComboBox", "", 401, kChild | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 178, 94, 100, 60});
  items.push_back({"ListBox", "", 500, kChild | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 0, 7, 140, 160, 50});
  items.push_back({"ListBox", "", 501, kChild | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 0, 170, 140, 120, 50});
  items.push_back({"msctls_trackbar32", "", 600, kChild | TBS_AUTOTICKS, 0, 7, 196, 160, 18});
  items.push_back({"msctls_progress32", "", 601, kChild, 0, 170, 198, 120, 10});
  items.push_back({"ScrollBar", "", 602, kChild | SBS_HORZ, 0, 7, 220, 100, 10});
  items.push_back({"Button", "&Help", 603, kChild | WS_TABSTOP, 0, 120, 220, 50, 14});
  items.push_back({"Button", "&Apply", 604, kChild | WS_TABSTOP, 0, 120, 202, 50, 14});
  items.push_back({"Button", "OK", IDOK, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 180, 220, 50, 14});
  items.push_back({"Button", "Cancel", IDCANCEL, kChild | WS_TABSTOP, 0, 240, 220, 50, 14});
  return items;
}

// Runs inside CreateDialogIndirectParamA, when the controls already exist. The ids here must match
// those in forty_items.
INT_PTR CALLBACK fill_dialog(HWND d, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return FALSE;
  for (int id : {400, 401}) {
    for (const char* s : {"Letter", "Legal", "A4"}) SendDlgItemMessageA(d, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendDlgItemMessageA(d, id, CB_SETCURSEL, 0, 0);
  }
  for (int id : {500, 501}) {
    for (int i = 0; i < 12; ++i) {
      char text[32];
      std::snprintf(text, sizeof text, "Process module %d", i + 1);
      SendDlgItemMessageA(d, id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
  }
  SendDlgItemMessageA(d, 601, PBM_SETPOS, 40, 0);
  return TRUE;
}

void RepaintDialogWithFortyControls(benchmark::State& state) {
  static std::vector<ZwinDialogItem> items = forty_items();
  // The template holds a raw pointer into items, so the vector must outlive it and must not grow
  // afterwards.
  static ZwinDialogTemplate tmpl{MAKEINTRESOURCE(1), DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_VISIBLE,
                                 0, 10, 10, 297, 240, "Forty controls", "MS Sans Serif", 8, items.data(),
                                 static_cast<UINT>(items.size())};
  HWND dialog = CreateDialogIndirectParamA(0, &tmpl, 0, fill_dialog, 0);
  int controls = 0;
  for (HWND c = GetWindow(dialog, GW_CHILD); c != 0; c = GetWindow(c, GW_HWNDNEXT)) ++controls;
  for (auto _ : state) {
    // RDW_UPDATENOW has the paint messages handled before the call returns; without it the loop
    // would time little more than invalidation.
    RedrawWindow(dialog, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }
  state.counters["controls"] = controls;
  DestroyWindow(dialog);
}
BENCHMARK(RepaintDialogWithFortyControls)->Unit(benchmark::kMillisecond);

}  // namespace
