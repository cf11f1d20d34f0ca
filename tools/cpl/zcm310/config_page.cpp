// CZcmConfigPage: the engine list with Add, Remove and Properties, and
// CZcmListCtrl, the list control that refuses divider drags, answers its
// header in ANSI and tells the page which buttons a click allows.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "resources.h"
#include "wizard.h"
#include "zcm_app.h"

namespace zcm {
namespace {

// Sent by list_ctrl_proc to the list's parent, which is the page, and handled in ConfigPageProc.
constexpr UINT kEnableButtons = WM_USER + 1;  // wParam: the list; lParam: 1 enable, 0 disable

// The list view's own procedure under each CZcmListCtrl, and each page's
// image list.
std::map<HWND, WNDPROC> g_list_base;
// An entry is made in set_up_list; the page destroys the image list and drops the entry at
// WM_DESTROY.
std::map<HWND, HIMAGELIST> g_page_images;

// Usable only after on_init has stored the pointer. The page does not own the lists, it edits the
// ones handed over in the property page's lParam.
EngineLists* lists_of(HWND page) { return reinterpret_cast<EngineLists*>(GetWindowLongPtrA(page, DWLP_USER)); }

std::string item_text(HWND list, int item, int column) {
  char text[64] = {};
  LVITEMA lv{};
  lv.iSubItem = column;
  lv.pszText = text;
  lv.cchTextMax = sizeof text;
  SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&lv));
  return text;
}

// CZcmListCtrl's own messages, before the list view's.
LRESULT CALLBACK list_ctrl_proc(HWND list, UINT message, WPARAM wparam, LPARAM lparam) {
  // Copied before the entry is erased, because WM_NCDESTROY itself still has to reach the list
  // view's procedure.
  WNDPROC base = g_list_base[list];
  if (message == WM_NCDESTROY) g_list_base.erase(list);
  if (message == WM_NOTIFYFORMAT) return NFR_ANSI;
  if (message == WM_NOTIFY) {
    UINT code = reinterpret_cast<NMHDR*>(lparam)->code;
    // Returning TRUE to this notification keeps the header from starting the drag. Both the ANSI
    // and the wide code are checked, so the refusal does not depend on the format in use.
    if (code == HDN_BEGINTRACKA || code == HDN_BEGINTRACKW) return TRUE;  // no divider drags
  }
  // The list view handles the click first, so the code below sees the new selection. Handling it
  // can run other messages, hence the IsWindow check before the list is used again.
  LRESULT result = CallWindowProcA(base, list, message, wparam, lparam);
  if (message == WM_LBUTTONDOWN && IsWindow(list)) {
    int item = ListView_GetNextItem(list, -1, LVNI_SELECTED);
    if (item < 0) item = ListView_GetNextItem(list, -1, LVNI_FOCUSED);
    std::string model = item >= 0 ? item_text(list, item, 1) : "";
    // Engines of these two models, and a click that leaves no item selected or focused, turn
    // Remove and Properties off; a row showing "TX3080" turns them on.
    bool enable = item >= 0 && model != "TX5200" && model != "TX5100";
    SendMessageA(GetParent(list), kEnableButtons, static_cast<WPARAM>(list), enable ? 1 : 0);
  }
  return result;
}

void attach_list_ctrl(HWND list) {
  g_list_base[list] = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&list_ctrl_proc)));
  // The header settled its format when it was created, before this procedure was in place.
  // NF_REQUERY makes it ask again, and the answer is now NFR_ANSI.
  SendMessageA(ListView_GetHeader(list), WM_NOTIFYFORMAT, static_cast<WPARAM>(list), NF_REQUERY);
}

void enable_edit_buttons(HWND page, bool enable) {
  EnableWindow(GetDlgItem(page, kRemove), enable);
  EnableWindow(GetDlgItem(page, kProperties), enable);
}

int average_char_width(HWND page) {
  HDC dc = GetDC(page);
  // Text is measured in the page's own font, as the DC starts with a default one. The old font
  // goes back in before the DC is released.
  HGDIOBJ old = SelectObject(dc, static_cast<HGDIOBJ>(SendMessageA(page, WM_GETFONT, 0, 0)));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(page, dc);
  return tm.tmAveCharWidth;
}

void set_up_list(HWND page, HWND list) {
  HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR24, 1, 1);
  ImageList_AddIcon(images, LoadIconA(ZcmInstance(), MAKEINTRESOURCE(kEngineIcon)));
  // The single icon has index 0, the image refresh gives each row.
  g_page_images[page] = images;
  SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
  int unit = average_char_width(page);
  struct Column {
    UINT title;
    int fmt;
    int width;
  };
  // Widths follow the page font: with an average width of 6 pixels the columns become 72, 48, 66,
  // 34 and 34 pixels. Their order must match the cells refresh fills: name, model, I/O base,
  // interrupt, logging.
  const Column columns[] = {{5, LVCFMT_LEFT, 12 * unit},
                            {6, LVCFMT_CENTER, (4 + 4) * unit},
                            {7, LVCFMT_CENTER, 11 * unit},
                            {8, LVCFMT_CENTER, (3 + 2) * unit + 4},
                            {13, LVCFMT_CENTER, (3 + 2) * unit + 4}};
  for (int i = 0; i < 5; ++i) {
    std::string title = ZcmString(columns[i].title);
    LVCOLUMNA c{};
    c.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    c.fmt = columns[i].fmt;
    c.cx = columns[i].width;
    c.pszText = title.data();
    c.iSubItem = i;
    SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&c));
  }
}

// "Engine" and the position (at most 4 engines, so the name fits).
void set_engine_name(ZcmEngineRecord& record, int number) {
  // The remainder keeps the number to two digits, and the resize leaves room for the terminating
  // null that is copied along.
  std::string name = "Engine" + std::to_string(number % 100);
  name.resize(std::min(name.size(), sizeof record.name - 1));
  std::memcpy(record.name, name.c_str(), name.size() + 1);
}

void set_cell(HWND list, int item, int column, const std::string& text, LRESULT* ok = nullptr) {
  LVITEMA lv{};
  lv.iSubItem = column;
  // The cast is harmless to the string, as LVM_SETITEMTEXTA only reads the text.
  lv.pszText = const_cast<LPSTR>(text.c_str());
  LRESULT done = SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&lv));
  if (ok != nullptr) *ok = done;
}

// Renumbers the engines Engine1.., editable first, and shows them.
ZERR refresh(HWND page) {
  EngineLists& lists = *lists_of(page);
  HWND list = GetDlgItem(page, kList);
  ListView_DeleteAllItems(list);
  int position = 0;
  // Fixed engines move up or down as editable ones come and go: with two editable and one fixed,
  // the fixed one is Engine3, and after a removal Engine2.
  for (auto* group : {&lists.editable, &lists.fixed}) {
    for (size_t i = 0; i < group->size(); ++i, ++position) {
      ZcmEngineRecord& record = (*group)[i];
      // The new name is written into the record itself, not just shown; selected_record depends on
      // row text and record name being equal.
      set_engine_name(record, position + 1);
      LVITEMA lv{};
      lv.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
      lv.iItem = position;
      lv.pszText = record.name;
      lv.iImage = 0;
      lv.lParam = static_cast<LPARAM>(position);
      int item = static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&lv)));
      char io[16], irq[16];
      std::snprintf(io, sizeof io, "%x", static_cast<unsigned>(record.cfg.ioBase));
      std::snprintf(irq, sizeof irq, "%d", static_cast<int>(record.cfg.irq));
      set_cell(list, item, 1, record.model);
      set_cell(list, item, 2, io);
      set_cell(list, item, 3, irq);
      LRESULT ok = 0;
      set_cell(list, item, 4, ZcmString(record.log ? 15 : 16), &ok);
      // Stops with the rows added so far and leaves the buttons as they were.
      if (!ok) return -1;
    }
  }
  // The rows were just rebuilt, so nothing is selected for Remove or Properties to act on.
  enable_edit_buttons(page, false);
  // Editable and fixed engines share the limit: Add stays available at three in total and goes off
  // at four.
  EnableWindow(GetDlgItem(page, kAdd), lists.total() < 4);
  return ZERR_OK;
}

// The editable record of the first selected item; null for none or a
// fixed engine.
ZcmEngineRecord* selected_record(HWND page, int* item_out = nullptr) {
  HWND list = GetDlgItem(page, kList);
  int item = ListView_GetNextItem(list, -1, LVNI_SELECTED);
  if (item < 0) return nullptr;
  std::string name = item_text(list, item, 0);
  EngineLists& lists = *lists_of(page);
  // Only editable engines are searched, so a fixed one gives null even if the buttons are enabled.
  // The pointer is into the vector and is good only until an engine is added or erased.
  for (ZcmEngineRecord& record : lists.editable) {
    if (name == record.name) {
      if (item_out != nullptr) *item_out = item;
      return &record;
    }
  }
  return nullptr;
}

void on_add(HWND page) {
  EngineLists& lists = *lists_of(page);
  ZcmEngineRecord record{};
  // The provisional name lies past every existing one, so the clash check in on_ok skips no
  // engine. With two editable and one fixed, the dialog shows Engine4; refresh then makes the new
  // engine Engine3 and the fixed one Engine4.
  set_engine_name(record, static_cast<int>(lists.total()) + 1);
  if (!RunAccelDialog(page, record, false, lists.editable)) return;
  lists.editable.push_back(record);
  refresh(page);
}

void on_properties(HWND page) {
  ZcmEngineRecord* record = selected_record(page);
  // The record is an element of the list passed beside it. RunAccelDialog writes to it only after
  // the dialog has closed, so the list stays unchanged during the clash check.
  if (record != nullptr && RunAccelDialog(page, *record, true, lists_of(page)->editable)) refresh(page);
  SetFocus(GetDlgItem(page, kList));
}

void on_remove(HWND page) {
  ZcmEngineRecord* record = selected_record(page);
  if (record != nullptr &&
      MessageBoxA(page, ZcmString(9).c_str(), ZcmString(2).c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES) {
    auto& editable = lists_of(page)->editable;
    // The pointer's distance from the start of the vector is the index to erase, 2 for the third
    // engine. The pointer must not be used after this.
    editable.erase(editable.begin() + (record - editable.data()));
    refresh(page);
  }
  SetFocus(GetDlgItem(page, kList));
}

BOOL on_init(HWND page, LPARAM lparam) {
  // Has to come before any lists_of call, which reads this slot.
  SetWindowLongPtrA(page, DWLP_USER, reinterpret_cast<PROPSHEETPAGEA*>(lparam)->lParam);
  std::string info = ZcmString(3), label = ZcmString(4);
  if (info.empty() || label.empty()) {
    MessageBoxA(page, "Error Loading String: IDS_CONFIGINFO,IDS_LBL_CONFIGURED", nullptr, MB_OK);
    // Ends the sheet with -1 and returns before the list is subclassed or given its columns and
    // images.
    EndDialog(GetParent(page), -1);
    return TRUE;
  }
  SetDlgItemTextA(page, kText1001, info.c_str());
  SetDlgItemTextA(page, kLabel1009, label.c_str());
  HWND list = GetDlgItem(page, kList);
  attach_list_ctrl(list);
  EngineLists& lists = *lists_of(page);
  // Lists marked as loaded are not read again, so a page created anew shows them as they stand.
  // Rows are not added here but by the refresh at PSN_SETACTIVE.
  if (!lists.loaded) LoadEngineList(lists);
  set_up_list(page, list);
  enable_edit_buttons(page, false);
  return TRUE;
}

LRESULT on_notify(HWND page, const NMHDR* nm) {
  switch (nm->code) {
    case PSN_SETACTIVE:
      PropSheet_SetWizButtons(GetParent(page), PSWIZB_BACK | PSWIZB_NEXT);
      enable_edit_buttons(page, false);
      // Runs each time the page becomes active, so the rows match the lists also when the user
      // comes back to it.
      refresh(page);
      return 0;
    case PSN_WIZNEXT:
      // The configuration is written on leaving with Next, not after each edit. Returning 0 lets
      // the wizard move on.
      WriteConfiguration(page, *lists_of(page));
      return 0;
    default:
      return 0;
  }
}

}  // namespace

INT_PTR CALLBACK ConfigPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      return on_init(page, lparam);
    case WM_DESTROY:
      // There is no entry when on_init gave up over a missing string, so the lookup must not
      // assume one.
      if (auto it = g_page_images.find(page); it != g_page_images.end()) {
        ImageList_Destroy(it->second);
        g_page_images.erase(it);
      }
      return FALSE;
    case kEnableButtons:
      // Acts only for this page's own list, named in wParam.
      if (static_cast<HWND>(wparam) == GetDlgItem(page, kList)) enable_edit_buttons(page, lparam != 0);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case kAdd: on_add(page); return TRUE;
        case kRemove: on_remove(page); return TRUE;
        case kProperties: on_properties(page); return TRUE;
        default: return FALSE;
      }
    case WM_NOTIFY:
      // A dialog procedure hands a notification's result back through DWLP_MSGRESULT, and the TRUE
      // below makes it count. The slot is set after on_notify has returned, so messages handled
      // during a refresh cannot overwrite it.
      SetWindowLongPtrA(page, DWLP_MSGRESULT, on_notify(page, reinterpret_cast<NMHDR*>(lparam)));
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace zcm
