// zvshow: shows a page image in a window of a given size, the way a viewer
// would draw it with the image library's IPLImageDisplay, and saves a
// picture of the window as a PNG file, so that a person can look at what
// the display draws.
//
//   zvshow [--display[=NAME]] PAGE WIDTH HEIGHT OUT.png [gray] [fit] [N/M]
//
// `gray` shows a bitonal page as 17 levels of gray; `fit` fits the page into
// the window; N/M shows N page pixels on M window pixels (default: fit).
// The page is read by the storage filters of "Zivra200.ini" (TIFF and BMP
// files). With --display the page also shows on an X server (NAME, else
// DISPLAY) in a window with a caption, whose client area is WIDTH x HEIGHT,
// until the window is closed or Escape is pressed; a display that cannot be
// opened ends the program with status 1. Exit status 0 when the picture was
// written, 1 otherwise.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "command_line.h"

#include "filterhub.h"
#include "imglib.h"
#include "stgfilter.h"
#include "win/path.h"
#include "win/profile.h"
#include "win/ui/display.h"
#include "win/ui/picture.h"
#include "win/user.h"
#include "zcl310.h"

namespace {

struct Shown {
  ImageDesc page = 0;
  HIPLSETTINGS settings = 0;
  ZERR status = 0;
};
Shown shown;

LRESULT CALLBACK page_window(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    RECT client{};
    GetClientRect(window, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    shown.status = IPLImageDisplay(shown.page, shown.settings, nullptr, dc, window, 0, nullptr, &paint.rcPaint, 0, 0, 0);
    EndPaint(window, &paint);
    return 0;
  }
  if (message == WM_KEYDOWN && wparam == VK_ESCAPE) {
    DestroyWindow(window);
    return 0;
  }
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcA(window, message, wparam, lparam);
}

constexpr zvcli::Usage kUsage{
    "zvshow",
    "zvshow [--display[=NAME]] PAGE WIDTH HEIGHT OUT.png [gray] [fit] [N/M]\n"
    "Shows a page image in a window of WIDTH x HEIGHT pixels as the image library's\n"
    "display draws it and saves a picture of the window.\n"
    "  --display[=NAME]  also show it on an X server (NAME, else $DISPLAY) until the\n"
    "                    window is closed or Escape is pressed\n"
    "  PAGE              a TIFF or BMP page image\n"
    "  WIDTH HEIGHT      the window's client size, 1 to 8192 pixels\n"
    "  OUT.png           the picture of the window written\n"
    "  gray              a bitonal page as 17 levels of gray\n"
    "  fit               the page fitted into the window (the default)\n"
    "  N/M               N page pixels on M window pixels (1 to 255 each)\n"
    "Exit status 0 when the picture was written, 1 on a failure, 2 for a wrong argument."};

// Opens the display a leading --display[=NAME] asks for and drops it from
// the arguments; false when it cannot be opened.
bool take_display_switch(int& argc, char**& argv, bool* shown) {
  *shown = false;
  if (argc < 2 || std::string(argv[1]).rfind("--display", 0) != 0) return true;
  const std::string a = argv[1];
  if (a != "--display" && a[9] != '=') return true;
  if (!zwin_display_open(a.size() > 10 ? a.c_str() + 10 : nullptr)) return false;
  *shown = true;
  argv[1] = argv[0];
  ++argv;
  --argc;
  return true;
}

// The window: a caption around WIDTH x HEIGHT on a display, the bare page
// headless.
HWND make_page_window(int width, int height, bool shown, const char* page) {
  if (!shown) {
    return CreateWindowExA(0, "ZvShowPage", "zvshow", WS_POPUP | WS_VISIBLE, 0, 0, width, height, 0, 0, 0, nullptr);
  }
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  RECT r{0, 0, width, height};
  AdjustWindowRect(&r, style, FALSE);
  const std::string title = std::string("zvshow: ") + page;
  return CreateWindowExA(0, "ZvShowPage", title.c_str(), style, 20, 20, r.right - r.left, r.bottom - r.top, 0, 0, 0,
                         nullptr);
}

// Runs the window until it is closed.
void run_until_closed() {
  MSG msg;
  while (GetMessageA(&msg, 0, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// The storage filters load from [Defaults] FilterPath; the folder of the
// system's libraries when the file names none.
void point_filter_path() {
  char path[260] = {};
  GetPrivateProfileStringA("Defaults", "FilterPath", "", path, sizeof path, "Zivra200.ini");
  if (path[0] == 0) {
    WritePrivateProfileStringA("Defaults", "FilterPath", zwin::module_directory_native().c_str(), "Zivra200.ini");
  }
}

bool load_filters(HIPLSTORAGE storage) {
  const char* names[] = {"ZTIFF32.FLT", "ZBMP32.FLT"};
  if (IPLStorageSet(storage, IPLST_nNumFilters, 0, 2, sizeof(LONG)) != 0) return false;
  for (LONG i = 0; i < 2; ++i) {
    if (IPLStorageSet(storage, IPLST_szFltNames, i, reinterpret_cast<DWORD_PTR>(names[i]), 80) != 0) return false;
  }
  return true;
}

void fail(const char* what, ZERR status) {
  char text[256] = {};
  ZERR outcome = 0;
  ZCLGetZERRStatusText(status, text, sizeof text, &outcome);
  std::fprintf(stderr, "zvshow: %s: %d %s\n", what, status, text);
}

}  // namespace

int main(int argc, char** argv) {
  zvcli::answer_help(argc, argv, kUsage);
  bool on_display = false;
  if (!take_display_switch(argc, argv, &on_display)) return 1;  // the display layer has said why, in one line
  if (argc > 1 && argv[1][0] == '-') return zvcli::bad_usage(kUsage, std::string("unknown option ") + argv[1]);
  if (argc < 5) return zvcli::bad_usage(kUsage, "PAGE, WIDTH, HEIGHT and OUT.png are needed");
  const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
    return zvcli::bad_usage(kUsage, "the window is 1 to 8192 pixels a side");
  }
  std::string page;
  if (!zvcli::input_found(kUsage, argv[1], zvcli::kPageFile, &page)) return 1;
  point_filter_path();
  LONG count = 0;
  IPLOpen(&count, nullptr);
  HIPLSTORAGE storage = 0;
  IPLStorageOpen(&storage);
  IPLSettingsOpen(&shown.settings);
  bool fit = true;
  for (int i = 5; i < argc; ++i) {
    const std::string option = argv[i];
    int n = 0, m = 0;
    if (option == "gray") {
      IPLSettingsSet(shown.settings, IPLS_bScaleToGray, 0, 1, 4);
    } else if (option == "fit") {
      fit = true;
    } else if (std::sscanf(option.c_str(), "%d/%d", &n, &m) == 2 && n > 0 && m > 0 && n < 256 && m < 256) {
      fit = false;
      for (DWORD id : {IPLS_nHorzScaleN, IPLS_nVertScaleN}) IPLSettingsSet(shown.settings, id, 0, n, 4);
      for (DWORD id : {IPLS_nHorzScaleM, IPLS_nVertScaleM}) IPLSettingsSet(shown.settings, id, 0, m, 4);
    } else {
      return zvcli::bad_usage(kUsage, "unknown option " + option);
    }
  }
  if (fit) IPLSettingsSet(shown.settings, IPLS_bFitWindow, 0, 1, 4);
  if (!load_filters(storage)) {
    std::fprintf(stderr, "zvshow: the storage filters do not load\n");
    return 1;
  }
  // The page into memory as lines (run lines for a bitonal page, a packed
  // bitmap otherwise), with the copy's defaults.
  ImageDesc file = 0;
  if (ZERR s = IPLStorageFileOpen(storage, &file, page.c_str()); s != 0) {
    fail(argv[1], s);
    return 1;
  }
  ZERR s = IPLStorageCreateDescrip(0, STGFLT_ID_MEMORY, &shown.page, IPL_STG_BY_ID);
  if (s == 0) SetImageAttr(shown.page, IMGATTR_COMPFORMAT, ZGCOMPRAW, &s);
  if (s == 0) s = IPLImageCopy(file, shown.page, shown.settings);
  IPLStorageFileClose(file);
  if (s != 0 && s != -22) {
    fail(argv[1], s);
    return 1;
  }
  WNDCLASSA page_class{};
  page_class.lpfnWndProc = page_window;
  page_class.lpszClassName = "ZvShowPage";
  RegisterClassA(&page_class);
  HWND window = make_page_window(width, height, on_display, argv[1]);
  const bool saved = window != 0 && zwin::ui::save_window_png(window, argv[4]);
  const std::string unwritten = saved || window == 0 ? "" : zvcli::unwritten(argv[4]);
  if (shown.status != 0) fail("display", shown.status);
  if (window != 0 && on_display) {
    std::printf("zvshow: showing %s until the window is closed\n", argv[1]);
    std::fflush(stdout);
    run_until_closed();
  }
  if (IsWindow(window)) DestroyWindow(window);
  if (on_display) zwin_display_close();
  DeleteImageDesc(shown.page);
  IPLSettingsClose(shown.settings);
  IPLStorageClose(storage);
  IPLClose(nullptr, nullptr);
  if (!saved) {
    std::fflush(stdout);
    return zvcli::fail(kUsage, unwritten.empty() ? "no picture written" : unwritten);
  }
  std::printf("zvshow: %s shown in %d x %d: %s\n", argv[1], width, height, argv[4]);
  return shown.status == 0 ? 0 : 1;
}
