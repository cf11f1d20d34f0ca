// Property sheets in wizard mode: a modal dialog holding the pages as child
// dialogs above the row of wizard buttons.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "win/error.h"
#include "win/system.h"
#include "win/ui/prsht.h"
#include "win/user.h"

// Runs a wizard as one modal dialog whose pages are child dialogs. PropertySheetA collects the
// pages into a Sheet, build_frame derives a frame template from them, and sheet_proc drives the
// rest. Button commands pass through press to step, finish or cancel, which notify the current
// page and let its answer refuse or, for step, redirect the move. A page's window is created when
// its turn first comes and is then hidden, not destroyed, so its contents survive moving back and
// forth. The Sheet is reached through DWLP_USER and lives as long as the modal call.
struct _PSP {
  PROPSHEETPAGEA page;
};

namespace zwin::ui {
namespace {

constexpr int kMargin = 7;       // dialog units around the page
constexpr int kButtonRow = 26;   // dialog units below it
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;

struct Page {
  PROPSHEETPAGEA page;
  // Points at the caller's or the module's template, which is not copied and must stay valid while
  // the sheet runs.
  const ZwinDialogTemplate* tmpl = nullptr;
  // Stays 0 until the page's turn first comes, so pages that were not reached get no
  // notifications.
  HWND window = 0;
};

struct Sheet {
  std::vector<Page> pages;
  std::string caption;
  // Stays -1 until a page has accepted PSN_SETACTIVE.
  int current = -1;
  DWORD buttons = 0;
  // Holds pointers into caption and items, so neither may change once build_frame has filled it.
  ZwinDialogTemplate frame{};
  std::vector<ZwinDialogItem> items;
};

const ZwinDialogTemplate* template_of(const PROPSHEETPAGEA& page) {
  if (page.dwFlags & PSP_DLGINDIRECT) return page.pResource;
  return zwin_find_dialog_template(page.hInstance, page.pszTemplate);
}

// A template named by a string has no number and gives 0, so a page cannot be jumped to by such a
// name.
int template_id(const Page& page) {
  if (page.tmpl == nullptr || !IS_INTRESOURCE(page.tmpl->name)) return 0;
  return static_cast<int>(reinterpret_cast<uintptr_t>(page.tmpl->name));
}

Sheet* sheet_of(HWND sheet) { return reinterpret_cast<Sheet*>(GetWindowLongPtrA(sheet, DWLP_USER)); }

// Sends a PSN_ notification to a page and gives its answer.
LRESULT notify_page(HWND sheet, const Page& page, UINT code) {
  if (page.window == 0) return 0;
  PSHNOTIFY nm{};
  nm.hdr.hwndFrom = sheet;
  nm.hdr.idFrom = 0;
  nm.hdr.code = code;
  // A page answers by setting DWLP_MSGRESULT and returning TRUE; DefDlgProcA turns that into the
  // value returned here.
  return SendMessageA(page.window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
}

// The page's area in the sheet's client pixels.
RECT page_area(HWND sheet) {
  // All four sides hold the same margin because MapDialogRect scales across and down separately;
  // the result may be, say, more pixels at the sides than at the top.
  RECT r{kMargin, kMargin, kMargin, kMargin};
  MapDialogRect(sheet, &r);
  RECT client{};
  GetClientRect(sheet, &client);
  RECT row{0, 0, 0, kButtonRow};
  MapDialogRect(sheet, &row);
  return RECT{r.left, r.top, client.right - r.right, client.bottom - row.bottom};
}

bool make_page(HWND sheet, Page& page) {
  if (page.window != 0) return true;
  if (page.tmpl == nullptr) return false;
  ZwinDialogTemplate child = *page.tmpl;
  // Popup, caption and visibility bits are dropped, so the page starts hidden and activate shows
  // it. DS_CONTROL marks it as nested, which lets the sheet's access keys reach its controls.
  child.style = (child.style & (DS_SETFONT | DS_3DLOOK | DS_FIXEDSYS)) | WS_CHILD | DS_CONTROL;
  child.caption = nullptr;
  // The page's WM_INITDIALOG receives the address of an element in the sheet's vector, so pages
  // must not be added or removed while the sheet is open.
  page.window = CreateDialogIndirectParamA(page.page.hInstance, &child, sheet, page.page.pfnDlgProc,
                                           reinterpret_cast<LPARAM>(&page.page));
  if (page.window == 0) return false;
  RECT area = page_area(sheet);
  SetWindowPos(page.window, 0, area.left, area.top, area.right - area.left, area.bottom - area.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

// Shows page `index` when it accepts (PSN_SETACTIVE); a page that asks to
// be skipped passes the turn on in direction `step`. False when no page
// from there on accepts.
bool activate(HWND sheet, Sheet& s, int index, int step) {
  // With pages 0 to 2, going on from 0 starts at index 1; if page 1 answers -1, page 2 is asked
  // next. The old page is hidden once another accepts, so when none does, the current page stays
  // in view. An index out of range fails at once.
  for (int i = index; i >= 0 && i < static_cast<int>(s.pages.size()); i += step) {
    Page& page = s.pages[static_cast<size_t>(i)];
    if (!make_page(sheet, page)) return false;
    if (notify_page(sheet, page, PSN_SETACTIVE) == -1) continue;
    if (s.current >= 0 && s.current != i) ShowWindow(s.pages[static_cast<size_t>(s.current)].window, SW_HIDE);
    s.current = i;
    ShowWindow(page.window, SW_SHOW);
    return true;
  }
  return false;
}

int page_with_id(const Sheet& s, LRESULT id) {
  for (size_t i = 0; i < s.pages.size(); ++i)
    if (template_id(s.pages[i]) == id) return static_cast<int>(i);
  return -1;
}

void step(HWND sheet, Sheet& s, UINT code, int direction) {
  if (s.current < 0) return;
  LRESULT answer = notify_page(sheet, s.pages[static_cast<size_t>(s.current)], code);
  if (answer == -1) return;
  // An answer of 0 means the neighbour in that direction, -1 means stay, and other values are the
  // template id of the page to go to. An unknown id gives -1 and the sheet stays where it is.
  int target = answer == 0 ? s.current + direction : page_with_id(s, answer);
  if (target < 0) return;
  // The skipping direction follows the jump and not the button: if Next on page 3 leads to page 1,
  // pages that decline are skipped towards page 0.
  activate(sheet, s, target, target < s.current ? -1 : 1);
}

void cancel(HWND sheet, Sheet& s) {
  // A nonzero answer from the current page keeps the sheet open. Otherwise the pages that have a
  // window are told to reset before the sheet ends with 0.
  if (s.current >= 0 && notify_page(sheet, s.pages[static_cast<size_t>(s.current)], PSN_QUERYCANCEL) != 0) return;
  for (const Page& page : s.pages) notify_page(sheet, page, PSN_RESET);
  EndDialog(sheet, 0);
}

void finish(HWND sheet, Sheet& s) {
  // Just the current page is asked; a nonzero answer keeps the wizard open.
  if (s.current >= 0 && notify_page(sheet, s.pages[static_cast<size_t>(s.current)], PSN_WIZFINISH) != 0) return;
  EndDialog(sheet, 1);
}

void set_buttons(HWND sheet, Sheet& s, DWORD flags) {
  s.buttons = flags;
  // Next and Finish occupy the same spot, so one is shown and the other hidden.
  // PSWIZB_DISABLEDFINISH shows Finish but leaves it greyed.
  bool finish = (flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
  EnableWindow(GetDlgItem(sheet, ID_WIZBACK), (flags & PSWIZB_BACK) != 0);
  EnableWindow(GetDlgItem(sheet, ID_WIZNEXT), (flags & PSWIZB_NEXT) != 0);
  ShowWindow(GetDlgItem(sheet, ID_WIZNEXT), finish ? SW_HIDE : SW_SHOW);
  ShowWindow(GetDlgItem(sheet, ID_WIZFINISH), finish ? SW_SHOW : SW_HIDE);
  EnableWindow(GetDlgItem(sheet, ID_WIZFINISH), (flags & PSWIZB_FINISH) != 0);
  // Keeps Enter on whichever of the two is visible.
  SendMessageA(sheet, DM_SETDEFID, finish ? ID_WIZFINISH : ID_WIZNEXT, 0);
}

void press(HWND sheet, Sheet& s, int button) {
  switch (button) {
    // The stored flags are tested here too, because PSM_PRESSBUTTON arrives without passing
    // through the button and its disabled state.
    case PSBTN_BACK: if (s.buttons & PSWIZB_BACK) step(sheet, s, PSN_WIZBACK, -1); break;
    case PSBTN_NEXT: if (s.buttons & PSWIZB_NEXT) step(sheet, s, PSN_WIZNEXT, 1); break;
    case PSBTN_FINISH:
    case PSBTN_OK: if (s.buttons & PSWIZB_FINISH) finish(sheet, s); break;
    case PSBTN_CANCEL: cancel(sheet, s); break;
    default: break;
  }
}

bool on_command(HWND sheet, Sheet& s, int id) {
  switch (id) {
    case ID_WIZBACK: press(sheet, s, PSBTN_BACK); return true;
    case ID_WIZNEXT: press(sheet, s, PSBTN_NEXT); return true;
    case ID_WIZFINISH: press(sheet, s, PSBTN_FINISH); return true;
    // The frame has no OK button, but the dialog keys can still send IDOK; it acts as Finish when
    // that is enabled and as Next otherwise.
    case IDOK: press(sheet, s, (s.buttons & PSWIZB_FINISH) ? PSBTN_FINISH : PSBTN_NEXT); return true;
    case IDCANCEL: cancel(sheet, s); return true;
    default: return false;
  }
}

INT_PTR CALLBACK sheet_proc(HWND sheet, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    // Stored before anything else, because the calls below send messages that come back to this
    // procedure and need the sheet.
    SetWindowLongPtrA(sheet, DWLP_USER, lparam);
    Sheet& s = *reinterpret_cast<Sheet*>(lparam);
    // Set before the first page is activated, so buttons the page asks for during PSN_SETACTIVE
    // are not overwritten.
    set_buttons(sheet, s, PSWIZB_NEXT);
    // When no page accepts, the sheet ends with -1 before the modal loop would show it.
    if (!activate(sheet, s, 0, 1)) EndDialog(sheet, -1);
    return FALSE;
  }
  Sheet* s = sheet_of(sheet);
  // Messages sent while the window is being created come before WM_INITDIALOG and find no sheet
  // yet.
  if (s == nullptr) return FALSE;
  switch (message) {
    case WM_COMMAND:
      return on_command(sheet, *s, LOWORD(wparam)) ? TRUE : FALSE;
    case PSM_SETWIZBUTTONS:
      set_buttons(sheet, *s, static_cast<DWORD>(lparam));
      return TRUE;
    case PSM_SETTITLEA: {
      std::string title = lparam != 0 ? reinterpret_cast<LPCSTR>(lparam) : "";
      if (wparam & PSH_PROPTITLE) title = "Properties for " + title;
      SetWindowTextA(sheet, title.c_str());
      return TRUE;
    }
    case PSM_SETFINISHTEXTA:
      SetDlgItemTextA(sheet, ID_WIZFINISH, reinterpret_cast<LPCSTR>(lparam));
      // Back keeps its state, while Finish takes the place of Next.
      set_buttons(sheet, *s, PSWIZB_FINISH | (s->buttons & PSWIZB_BACK));
      return TRUE;
    case PSM_PRESSBUTTON:
      press(sheet, *s, static_cast<int>(wparam));
      return TRUE;
    case PSM_SETCURSEL: {
      int index = static_cast<int>(wparam);
      // The answer goes through DWLP_MSGRESULT, because TRUE from this procedure just means the
      // message was handled.
      SetWindowLongPtrA(sheet, DWLP_MSGRESULT, activate(sheet, *s, index, 1) ? TRUE : FALSE);
      return TRUE;
    }
    case PSM_GETCURRENTPAGEHWND:
      SetWindowLongPtrA(sheet, DWLP_MSGRESULT,
                        s->current >= 0 ? static_cast<LONG_PTR>(s->pages[static_cast<size_t>(s->current)].window) : 0);
      return TRUE;
    default:
      return FALSE;
  }
}

// The frame: as large as the largest page, in the first page's font, with
// the buttons along the bottom.
void build_frame(Sheet& s, const PROPSHEETHEADERA& header) {
  int cx = 0, cy = 0;
  const ZwinDialogTemplate* font_from = nullptr;
  for (const Page& page : s.pages) {
    cx = std::max<int>(cx, page.tmpl->cx);
    cy = std::max<int>(cy, page.tmpl->cy);
    if (font_from == nullptr && (page.tmpl->style & DS_SETFONT)) font_from = page.tmpl;
  }
  cx += 2 * kMargin;
  cy += kMargin + kButtonRow;
  // Leaves room for the button row under narrow pages. A page 200 wide and 100 high gives cx =
  // 214, raised to 4 * 54 + 7 = 223, and cy = 100 + 14 + 26 - 7 = 133. The buttons then stand at y
  // = 112, with Cancel at 166, Next at 110 and Back at 60.
  cx = std::max(cx, 4 * (kButtonWidth + 4) + kMargin);
  int y = static_cast<SHORT>(cy - kButtonHeight - kMargin);
  int right = cx - kMargin;
  DWORD button = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
  auto at = [](int v) { return static_cast<SHORT>(v); };
  s.items.clear();
  s.items.push_back({"Button", "Cancel", IDCANCEL, button, 0, at(right - kButtonWidth), at(y), kButtonWidth,
                     kButtonHeight});
  s.items.push_back({"Button", "&Next >", ID_WIZNEXT, DWORD(button | BS_DEFPUSHBUTTON), 0,
                     at(right - 2 * kButtonWidth - 6), at(y), kButtonWidth, kButtonHeight});
  // Lies exactly over Next and starts hidden; set_buttons swaps the two.
  s.items.push_back({"Button", "Finish", ID_WIZFINISH, DWORD(button | BS_DEFPUSHBUTTON) & ~DWORD(WS_VISIBLE), 0,
                     at(right - 2 * kButtonWidth - 6), at(y), kButtonWidth, kButtonHeight});
  s.items.push_back({"Button", "< &Back", ID_WIZBACK, button, 0, at(right - 3 * kButtonWidth - 6), at(y),
                     kButtonWidth, kButtonHeight});
  s.items.push_back({"Static", "", -1, DWORD(WS_CHILD | WS_VISIBLE | SS_ETCHEDHORZ), 0, kMargin, at(y - kMargin),
                     at(cx - 2 * kMargin), 1});
  // A caption given as a resource number is not loaded, and the title is then empty.
  s.caption = header.pszCaption != nullptr && !IS_INTRESOURCE(header.pszCaption) ? header.pszCaption : "";
  if (header.dwFlags & PSH_PROPTITLE) s.caption = "Properties for " + s.caption;
  s.frame = ZwinDialogTemplate{nullptr, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER, 0, 0, 0,
                               static_cast<SHORT>(cx), static_cast<SHORT>(cy), s.caption.c_str(),
                               nullptr, 0, s.items.data(), static_cast<UINT>(s.items.size())};
  // With the page's font the frame's dialog units have the same size as the page's, so the sizes
  // added up above fit.
  if (font_from != nullptr) {
    s.frame.style |= DS_SETFONT;
    s.frame.font_face = font_from->font_face;
    s.frame.point_size = font_from->point_size;
  }
}

// The header's pages; false (last error set) when one has no template.
bool collect_pages(const PROPSHEETHEADERA& header, Sheet& s) {
  for (UINT i = 0; i < header.nPages; ++i) {
    Page page;
    if (header.dwFlags & PSH_PROPSHEETPAGE) {
      page.page = header.ppsp[i];
    } else {
      // The page data is copied out of the handle, which is what allows PropertySheetA to destroy
      // the handles right afterwards.
      if (header.phpage[i] == nullptr) return zwin::fail(ERROR_INVALID_PARAMETER);
      page.page = header.phpage[i]->page;
    }
    page.tmpl = template_of(page.page);
    if (page.tmpl == nullptr) return false;
    s.pages.push_back(page);
  }
  return !s.pages.empty() || zwin::fail(ERROR_INVALID_PARAMETER);
}

}  // namespace
}  // namespace zwin::ui

using namespace zwin::ui;

extern "C" {

HPROPSHEETPAGE CreatePropertySheetPageA(LPCPROPSHEETPAGEA page) {
  if (page == nullptr || page->dwSize < sizeof(PROPSHEETPAGEA)) return zwin::fail(ERROR_INVALID_PARAMETER), nullptr;
  // Copies the structure but not the strings and templates it points to; those must outlive the
  // page.
  return new _PSP{*page};
}

BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page) {
  if (page == nullptr) return FALSE;
  delete page;
  return TRUE;
}

INT_PTR PropertySheetA(LPCPROPSHEETHEADERA header) {
  if (header == nullptr || header->dwSize < sizeof(PROPSHEETHEADERA) || header->nPages == 0 ||
      (header->dwFlags & PSH_PROPSHEETPAGE ? header->ppsp == nullptr : header->phpage == nullptr))
    return zwin::fail(ERROR_INVALID_PARAMETER), -1;
  auto sheet = std::make_unique<Sheet>();
  // Its outcome is kept and tested after the handles are destroyed, so pages given by handle are
  // gone even when collecting fails or the sheet is not a wizard. Only a header refused by the
  // check above leaves them with the caller.
  bool collected = collect_pages(*header, *sheet);
  // The sheet owns the pages it was given by handle.
  if (!(header->dwFlags & PSH_PROPSHEETPAGE))
    for (UINT i = 0; i < header->nPages; ++i) DestroyPropertySheetPage(header->phpage[i]);
  if (!collected) return -1;
  if (!(header->dwFlags & PSH_WIZARD)) return zwin::fail(ERROR_NOT_SUPPORTED), -1;
  build_frame(*sheet, *header);
  // Returns when the sheet has ended, with 1 after Finish and 0 after Cancel; until then the
  // unique_ptr keeps the Sheet alive for sheet_proc.
  return DialogBoxIndirectParamA(header->hInstance, &sheet->frame, header->hwndParent, sheet_proc,
                                 reinterpret_cast<LPARAM>(sheet.get()));
}

}  // extern "C"
