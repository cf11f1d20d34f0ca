// zvview: a thin host of the view control. It sites one ZView on a form of
// the control container, shows a page of an image file through it and
// saves the picture of the control's window.
//
//   zvview [--display] [--fit-width] [--fit-height] [--gray] [--rotate N]
//          [--scale N:M] [--offset X,Y] [--mode N] [--zones FILE]
//          [--copy OUT.png] FILE[:PAGE] [OUT.png]
//
// The window is 850 x 1100 pixels. --scale shows N page pixels on M window
// pixels, --rotate turns the page by N quarter turns, --offset scrolls it
// to (X, Y) display pixels; --gray shows a bitonal page in gray. The page is
// read by the storage filters of "Zivra200.ini" (TIFF and BMP files when it
// names none). With --display the form shows on the X server DISPLAY names,
// with its scroll bars, until it is closed or Escape is pressed; a resized
// window fits the page again in the fit modes. --mode N is the mouse mode
// of both buttons (1 band zoom, 2 click zoom, 3 pan, 4 to 6 zone editing);
// --zones reads the zones of a zone INI file (a relative name is taken from
// the current folder; a file that cannot be read is an error) and shows
// them over the page;
// --copy puts the whole page on the clipboard at 1:1 and saves the
// clipboard's bitmap. Exit status 0 when the page was shown (and the
// pictures written), 1 otherwise.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "command_line.h"
#include "win/path.h"
#include "win/profile.h"
#include "win/ui/clipboard.h"
#include "win/ui/display.h"
#include "win/ui/picture.h"
#include "windows.h"
#include "zv/container/form.h"

namespace {

constexpr int kWidth = 850;
constexpr int kHeight = 1100;

struct Options {
  bool display = false;
  bool fit_width = false;
  bool fit_height = false;
  bool gray = false;
  int rotation = 0;
  int scale_n = 1, scale_m = 1;
  int x_offset = 0, y_offset = 0;
  int mode = 0;
  std::string zones;
  std::string copy;
  std::string file;
  std::string native;  // the file's native path, which the view reads
  int page = 1;
  std::string out;
};

constexpr zvcli::Usage kUsage{
    "zvview",
    "zvview [--display] [--fit-width] [--fit-height] [--gray] [--rotate N] [--scale N:M]\n"
    "              [--offset X,Y] [--mode N] [--zones FILE] [--copy OUT.png] FILE[:PAGE] [OUT.png]\n"
    "Shows a page of an image file through the view control in an 850 x 1100 window\n"
    "and saves a picture of the control's window.\n"
    "  --display        show the form on the X server $DISPLAY names until it is closed\n"
    "                   or Escape is pressed\n"
    "  --fit-width      fit the page's width into the window\n"
    "  --fit-height     fit the page's height into the window\n"
    "  --gray           a bitonal page in gray\n"
    "  --rotate N       turn the page by N quarter turns\n"
    "  --scale N:M      N page pixels on M window pixels\n"
    "  --offset X,Y     scroll to (X, Y) display pixels\n"
    "  --mode N         the mouse mode of both buttons: 1 band zoom, 2 click zoom, 3 pan,\n"
    "                   4 to 6 zone editing\n"
    "  --zones FILE     show the zones of a zone INI file over the page (a relative\n"
    "                   name is taken from the current folder)\n"
    "  --copy OUT.png   put the whole page on the clipboard and save its bitmap\n"
    "  FILE[:PAGE]      a TIFF or BMP file and its page (1, the first, by default)\n"
    "  OUT.png          the picture of the window written\n"
    "Exit status 0 when the page was shown and the pictures written, 1 otherwise, 2 for\n"
    "a wrong argument."};

// FILE:PAGE, where a trailing ":digits" is the page (a drive's colon is not).
void split_page(const std::string& argument, Options& o) {
  const size_t colon = argument.rfind(':');
  if (colon != std::string::npos && colon + 1 < argument.size() &&
      argument.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
    o.file = argument.substr(0, colon);
    o.page = std::atoi(argument.c_str() + colon + 1);
  } else {
    o.file = argument;
  }
}

// An empty text, or what is wrong with the arguments.
std::string parse(int argc, char** argv, Options& o) {
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool has_value = i + 1 < argc;
    const bool takes_value = a == "--rotate" || a == "--scale" || a == "--offset" || a == "--mode" ||
                             a == "--zones" || a == "--copy";
    if (takes_value && !has_value) return a + " needs a value";
    if (a == "--display") {
      o.display = true;
    } else if (a == "--fit-width") {
      o.fit_width = true;
    } else if (a == "--fit-height") {
      o.fit_height = true;
    } else if (a == "--gray") {
      o.gray = true;
    } else if (a == "--rotate" && has_value) {
      o.rotation = std::atoi(argv[++i]);
    } else if (a == "--scale" && has_value) {
      if (std::sscanf(argv[++i], "%d:%d", &o.scale_n, &o.scale_m) != 2) return "--scale takes N:M";
    } else if (a == "--offset" && has_value) {
      if (std::sscanf(argv[++i], "%d,%d", &o.x_offset, &o.y_offset) != 2) return "--offset takes X,Y";
    } else if (a == "--mode" && has_value) {
      o.mode = std::atoi(argv[++i]);
    } else if (a == "--zones" && has_value) {
      o.zones = argv[++i];
    } else if (a == "--copy" && has_value) {
      o.copy = argv[++i];
    } else if (a.rfind("-", 0) == 0) {
      return "unknown option " + a;
    } else if (positional == 0) {
      split_page(a, o);
      ++positional;
    } else if (positional == 1) {
      o.out = a;
      ++positional;
    } else {
      return "one FILE and one OUT.png at most";
    }
  }
  return positional >= 1 ? std::string() : std::string("a FILE is needed");
}

// The storage filters load from [Defaults] FilterPath and the lists of
// "Zivra200.ini"; an installation that names none gets the TIFF and BMP
// filters of the folder of the system's libraries.
void point_filters() {
  char value[260] = {};
  GetPrivateProfileStringA("Defaults", "FilterPath", "", value, sizeof value, "Zivra200.ini");
  if (value[0] == 0) {
    WritePrivateProfileStringA("Defaults", "FilterPath", zwin::module_directory_native().c_str(), "Zivra200.ini");
  }
  GetPrivateProfileStringA("WIN32 Storage Filters", "StgFlt1", "", value, sizeof value, "Zivra200.ini");
  if (value[0] == 0) {
    WritePrivateProfileStringA("WIN32 Storage Filters", "StgFlt1", "TIFF,ZTIFF32.FLT", "Zivra200.ini");
    WritePrivateProfileStringA("WIN32 Storage Filters", "StgFlt2", "BMP,ZBMP32.FLT", "Zivra200.ini");
    WritePrivateProfileStringA("WIN32 Document Filters", "DocFlt1", "MTIFF, ZTIFD32.FLT, ZTIFF32.FLT", "Zivra200.ini");
  }
}

// The control's library beside this program, registered so that the form
// finds it by its ProgID.
bool register_control() {
  const std::string path = zwin::module_directory_native() + "/ZView.ocx";
  HMODULE library = LoadLibraryA(path.c_str());
  if (library == 0) return false;
  auto reg = reinterpret_cast<LPFNREGISTERSERVER>(reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer")));
  return reg != nullptr && reg() == S_OK;
}

// A property put; the control's error text on failure.
bool put(IDispatch* control, const char* name, VARIANT value, std::string* error) {
  const std::u16string wide = zwin::ansi_to_wide(name);
  LPOLESTR names[1] = {const_cast<LPOLESTR>(wide.c_str())};
  DISPID id = DISPID_UNKNOWN;
  control->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{&value, &named, 1, 1};
  EXCEPINFO info{};
  const HRESULT hr = control->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, &info, nullptr);
  VariantClear(&value);
  if (hr == DISP_E_EXCEPTION) {
    *error = std::string(name) + ": " + zwin::com::ansi_from_bstr(info.bstrDescription);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrHelpFile);
  } else if (FAILED(hr)) {
    *error = std::string(name) + ": failed";
  }
  return hr == S_OK;
}

bool refresh(IDispatch* control, std::string* error) {
  const std::u16string wide = u"Refresh";
  LPOLESTR names[1] = {const_cast<LPOLESTR>(wide.c_str())};
  DISPID id = DISPID_UNKNOWN;
  control->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
  DISPPARAMS none{};
  EXCEPINFO info{};
  const HRESULT hr = control->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, &info, nullptr);
  if (hr == DISP_E_EXCEPTION) {
    *error = "Refresh: " + zwin::com::ansi_from_bstr(info.bstrDescription);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrHelpFile);
  }
  return hr == S_OK;
}

VARIANT number(LONG v) {
  VARIANT a{};
  a.vt = VT_I4;
  a.lVal = v;
  return a;
}
VARIANT flag(bool v) {
  VARIANT a{};
  a.vt = VT_BOOL;
  a.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
  return a;
}
VARIANT text(const std::string& v) {
  VARIANT a{};
  a.vt = VT_BSTR;
  a.bstrVal = zwin::com::bstr_from_ansi(v.c_str());
  return a;
}

// Shows the page: the view's settings, the file, the page, the display.
bool show(IDispatch* view, const Options& o, std::string* error) {
  return put(view, "Gray", flag(o.gray), error) && put(view, "FitWidth", flag(o.fit_width), error) &&
         put(view, "FitHeight", flag(o.fit_height), error) && put(view, "Rotation", number(o.rotation), error) &&
         put(view, "ScaleN", number(o.scale_n), error) && put(view, "ScaleM", number(o.scale_m), error) &&
         put(view, "FileName", text(o.native), error) && refresh(view, error) &&
         (o.page == 1 || (put(view, "Page", number(o.page), error) && refresh(view, error))) &&
         ((o.x_offset == 0 && o.y_offset == 0) ||
          (put(view, "XOffset", number(o.x_offset), error) && put(view, "YOffset", number(o.y_offset), error) &&
           refresh(view, error)));
}

bool action(IDispatch* view, const char* property, LONG value, std::string* error) {
  return put(view, property, number(value), error);
}

// The zones of a zone INI file over the page, and the mouse modes.
bool add_zones_and_mode(IDispatch* view, const Options& o, std::string* error) {
  if (!o.zones.empty() && !(put(view, "ZoneIniFileName", text(o.zones), error) &&
                            action(view, "ZoneAction", 4, error) && refresh(view, error))) {
    return false;
  }
  return put(view, "BandingMode", number(o.mode), error) && put(view, "BandingRight", number(o.mode), error);
}

// The page on the clipboard (Action 10), and the clipboard's bitmap as a
// picture.
bool copy_page(IDispatch* view, HWND window, const std::string& out, std::string* error) {
  if (!action(view, "Action", 10, error)) return false;
  bool rendered = false, saved = false;
  std::string unwritten;
  if (OpenClipboard(window)) {
    zwin::ui::Picture picture;
    const auto bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    rendered = bitmap != 0 && zwin::ui::render_bitmap(bitmap, &picture);
    saved = rendered && zwin::ui::save_png(picture, out);
    if (rendered && !saved) unwritten = zvcli::unwritten(out);
    CloseClipboard();
  }
  if (!rendered) *error = "the clipboard holds no bitmap to save as " + out;
  if (rendered && !saved) *error = "the clipboard's bitmap cannot be saved as " + unwritten;
  return saved;
}

// The control's window: the form's only child.
HWND control_window(HWND form) { return GetWindow(form, GW_CHILD); }

WNDPROC g_form_proc = nullptr;

// The form window on a display: a new size goes to the view, Escape ends.
LRESULT CALLBACK shown_form(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_SIZE) {
    if (HWND view = control_window(window)) MoveWindow(view, 0, 0, LOWORD(lparam), HIWORD(lparam), TRUE);
  }
  if (message == WM_KEYDOWN && wparam == VK_ESCAPE) {
    PostQuitMessage(0);
    return 0;
  }
  if (message == WM_CLOSE || message == WM_DESTROY) PostQuitMessage(0);
  return CallWindowProcA(g_form_proc, window, message, wparam, lparam);
}

void run_on_display(HWND form, const Options& o) {
  const std::string title = "zvview: " + o.file;
  SetWindowTextA(form, title.c_str());
  g_form_proc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(form, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(shown_form)));
  // Keys typed in the view reach the form too.
  std::printf("zvview: showing %s until the window is closed\n", o.file.c_str());
  std::fflush(stdout);
  MSG msg;
  while (GetMessageA(&msg, 0, 0, 0) > 0) {
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) break;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace

int main(int argc, char** argv) {
  zvcli::answer_help(argc, argv, kUsage);
  Options o;
  if (std::string wrong = parse(argc, argv, o); !wrong.empty()) return zvcli::bad_usage(kUsage, wrong);
  if (!zvcli::input_found(kUsage, o.file.c_str(), zvcli::kPageFile, &o.native)) return 1;
  if (!o.zones.empty() && !zvcli::settings_file(kUsage, o.zones.c_str(), nullptr, &o.zones)) return 1;
  if (o.display && !zwin_display_open(nullptr)) return 1;  // the display layer has said why, in one line
  point_filters();
  CoInitialize(nullptr);
  if (!register_control()) {
    std::fprintf(stderr, "zvview: ZView.ocx cannot be registered\n");
    return 1;
  }
  int status = 1;
  {
    zv::container::Form form(kWidth, kHeight);
    form.set_user_mode(TRUE);
    if (form.create("View1", "ZVIEW.ZViewCtrl.1", RECT{0, 0, kWidth, kHeight}) != S_OK) {
      std::fprintf(stderr, "zvview: the view control cannot be made\n");
      return 1;
    }
    IDispatch* view = form.control("View1");
    std::string error;
    HWND window = control_window(form.window());
    const bool shown = show(view, o, &error) && add_zones_and_mode(view, o, &error) &&
                       (o.copy.empty() || copy_page(view, window, o.copy, &error));
    if (!shown) std::fprintf(stderr, "zvview: %s: %s\n", o.file.c_str(), error.c_str());
    bool saved = true;
    if (!o.out.empty()) {
      if (o.display) zwin_display_sync();
      saved = window != 0 && zwin::ui::save_window_png(window, o.out);
      if (!saved) zvcli::fail(kUsage, window == 0 ? "no picture written" : zvcli::unwritten(o.out));
    }
    if (shown && saved) {
      std::printf("zvview: %s page %d shown in %d x %d%s%s\n", o.file.c_str(), o.page, kWidth, kHeight,
                  o.out.empty() ? "" : ": ", o.out.c_str());
      status = 0;
    }
    if (o.display) run_on_display(form.window(), o);
    view->Release();
    form.remove_all();
  }
  if (o.display) zwin_display_close();
  CoUninitialize();
  return status;
}
