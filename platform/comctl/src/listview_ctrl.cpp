// The list view control: its window, properties and events.

#include "listview_ctrl.h"

#include "win/comctl.h"
#include "win/ocx/dispatch_driver.h"

namespace {

// make_window stores the control's token under this name and tell_owner reads it back, so both
// have to use the same string.
constexpr const char* kOwnerProp = "ComctlListOwner";
// The window procedure the list view had before subclassing, taken from the first list window made
// and shared by the controls of this module. list_proc passes its messages on to it.
WNDPROC list_base_proc = nullptr;

// The list view window passes its mouse releases to its control (by token,
// so a window outliving its control reaches nobody).
void tell_owner(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  const DWORD token = static_cast<DWORD>(GetPropA(w, kOwnerProp));
  // When the token no longer leads to a CListViewCtrl the cast gives null and the message is
  // dropped.
  if (auto* control = dynamic_cast<CListViewCtrl*>(COleControl::FromUnknown(COleControl::UnknownFromToken(token))))
    control->OnListMouse(message, wparam, lparam);
}

// Stands in front of the list view's own procedure. The order gives the host MouseDown, then
// ItemClick, then MouseUp, because the click notification is sent while the base procedure handles
// the mouse.
LRESULT CALLBACK list_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  // A press is told before the list view's click, a release after it.
  if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) tell_owner(w, message, wparam, lparam);
  LRESULT result = CallWindowProcA(list_base_proc, w, message, wparam, lparam);
  // The base procedure has by now sent the click to the parent, and an ItemClick handler may have
  // destroyed this window, so it is checked before its property is read.
  if ((message == WM_LBUTTONUP || message == WM_RBUTTONUP) && IsWindow(w)) tell_owner(w, message, wparam, lparam);
  return result;
}

// Converts an automation result to a LONG and frees it: v is this function's copy and is cleared
// here, so callers must not clear the result again. A value that won't convert counts as 0. The
// converted n is a plain VT_I4 and holds nothing to free.
LONG long_of(VARIANT v) {
  VARIANT n;
  VariantInit(&n);
  const LONG value = SUCCEEDED(VariantChangeType(&n, &v, 0, VT_I4)) ? n.lVal : 0;
  VariantClear(&v);
  return value;
}

// An image list of the pictures an image list control holds.
HIMAGELIST images_of(IDispatch* control) {
  if (control == nullptr) return nullptr;
  COleDispatchDriver list(control);
  try {
    const int cx = long_of(list.GetProperty(comctl::kImgWidth));
    const int cy = long_of(list.GetProperty(comctl::kImgHeight));
    const LONG count = long_of(list.GetProperty(comctl::kImgCount));
    // Room for count pictures is reserved at once, and further ones would grow the list one at a
    // time. If creation fails the loop below is skipped and null is returned.
    HIMAGELIST images = ImageList_Create(cx, cy, ILC_COLOR4 | ILC_MASK, count, 1);
    // The control counts its pictures from 1 and the image list from 0, so picture 2 lands at
    // image index 1.
    for (LONG i = 1; i <= count && images != nullptr; ++i) {
      VARIANT index;
      index.vt = VT_I4;
      index.lVal = i;
      ImageList_AddIcon(images, static_cast<HICON>(long_of(list.InvokeHelper(comctl::kImgIcon, DISPATCH_METHOD, {index}))));
    }
    return images;
  } catch (const COleException&) {
    // A failing property or method call means no pictures, so SetIcons and SetSmallIcons go on
    // with a null list instead of passing the exception to the host.
    return nullptr;
  } catch (const COleDispatchException&) {
    return nullptr;
  }
}

}  // namespace

CListViewCtrl::CListViewCtrl() { SetInitialSize(100, 100); }

CListViewCtrl::~CListViewCtrl() {
  // ListItems and ListItem objects share core_ and may outlive the control, so they must find no
  // window there.
  core_->window = 0;
  if (icons_ != nullptr) icons_->Release();
  if (small_icons_ != nullptr) small_icons_->Release();
  if (normal_images_ != nullptr) ImageList_Destroy(normal_images_);
  if (small_images_ != nullptr) ImageList_Destroy(small_images_);
}

HRESULT CListViewCtrl::GetClassID(LPCLSID clsid) {
  if (clsid == nullptr) return E_POINTER;
  return CLSIDFromProgID(zwin::ansi_to_wide(comctl::kListViewProgId).c_str(), clsid);
}

// Runs for both loading and saving, so the order of the calls and the property names form the
// stored format. The items and the two image list references are not exchanged here.
void CListViewCtrl::DoPropExchange(CPropExchange* px) {
  ExchangeVersion(px, 0x00010000);
  COleControl::DoPropExchange(px);
  PX_Short(px, "Arrange", arrange_, 0);
  PX_Short(px, "View", view_, 0);
  PX_Short(px, "LabelEdit", label_edit_, 0);
  // PX_Bool works on a BOOL reference, so the flag passes through a local: on saving it carries
  // the current value out, on loading it brings the stored one back into core_.
  BOOL sorted = core_->sorted;
  PX_Bool(px, "Sorted", sorted, FALSE);
  core_->sorted = sorted != FALSE;
  PX_Short(px, "SortOrder", core_->sort_order, 0);
  PX_String(px, "ToolTipText", tooltip_, "");
}

// Reads view_, so view_ must be set before the window is made. View 3 gives a report without
// column headers and 0 gives large icons.
DWORD CListViewCtrl::window_style() const {
  return WS_CHILD | WS_VISIBLE | LVS_SINGLESEL | LVS_EDITLABELS | (view_ == 3 ? LVS_REPORT | LVS_NOCOLUMNHEADER : LVS_ICON);
}

int CListViewCtrl::OnCreate(LPCREATESTRUCTA cs) {
  // A nonzero result of the base stops the creation, and -1 tells Windows so. A failure of
  // make_window does not: list_ stays 0, which the methods using it check for.
  if (COleControl::OnCreate(cs) != 0) return -1;
  make_window();
  return 0;
}

// Builds the child list view over the whole client area. It runs when the control's window is
// created and again from SetView, so the state it sets up has to come from members or from core_.
void CListViewCtrl::make_window() {
  RECT r{};
  GetClientRect(GetHwnd(), &r);
  list_ = CreateWindowExA(0, WC_LISTVIEWA, "", window_style(), 0, 0, r.right, r.bottom, GetHwnd(),
                          static_cast<HMENU>(1), GetModuleInstance(), nullptr);
  if (list_ == 0) return;
  // The token is attached before list_proc is installed, so the procedure finds the owner from its
  // first message on.
  SetPropA(list_, kOwnerProp, static_cast<HANDLE>(GetControllingUnknownToken()));
  WNDPROC base = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(list_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&list_proc)));
  // Only the first window's procedure is kept, since later windows of the same class start with
  // the same one.
  if (list_base_proc == nullptr) list_base_proc = base;
  // A report view shows no items until it has a column, so one is added across the full width.
  if (view_ == 3) {
    LVCOLUMNA column{};
    column.mask = LVCF_WIDTH;
    column.cx = r.right;
    SendMessageA(list_, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
  }
  SendMessageA(list_, WM_SETFONT, static_cast<WPARAM>(InternalGetFont().GetFontHandle()), FALSE);
  EnableWindow(list_, GetEnabled());
  apply_images();
  // The items go in last, when the column, font and image lists they are shown with are in place.
  core_->fill_window(list_);
}

void CListViewCtrl::apply_images() {
  if (list_ == 0) return;
  SendMessageA(list_, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(normal_images_));
  SendMessageA(list_, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(small_images_));
}

void CListViewCtrl::OnDraw(HDC dc, const RECT& bounds, const RECT&) {
  // Drawn without a window (design mode): the white face of a list.
  HBRUSH brush = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(dc, &bounds, brush);
  DeleteObject(brush);
  RECT r = bounds;
  DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
}

void CListViewCtrl::OnEnabledChanged() {
  if (list_ != 0) EnableWindow(list_, GetEnabled());
}

IDispatch* CListViewCtrl::GetListItems() { return comctl::new_list_items(core_); }

void CListViewCtrl::SetArrange(SHORT arrange) {
  // Refused before anything is changed, so a bad value leaves the old arrangement in force. Values
  // 0 and 1 both use the default arrangement below, and 2 aligns to the top.
  if (arrange < 0 || arrange > 2) ThrowError(0x800A017C, "Invalid property value");
  arrange_ = arrange;
  if (list_ != 0) SendMessageA(list_, LVM_ARRANGE, arrange == 2 ? LVA_ALIGNTOP : LVA_DEFAULT, 0);
  SetModifiedFlag();
}

IDispatch* CListViewCtrl::GetIcons() {
  // The caller receives its own reference and releases it, while icons_ keeps the control's.
  if (icons_ != nullptr) icons_->AddRef();
  return icons_;
}

IDispatch* CListViewCtrl::GetSmallIcons() {
  if (small_icons_ != nullptr) small_icons_->AddRef();
  return small_icons_;
}

void CListViewCtrl::SetIcons(IDispatch* list) {
  // AddRef comes before Release, so putting the same object again can't destroy it in between.
  if (list != nullptr) list->AddRef();
  if (icons_ != nullptr) icons_->Release();
  icons_ = list;
  HIMAGELIST old = normal_images_;
  normal_images_ = images_of(list);
  // The window is given the new list before the old one is destroyed, so it never draws from a
  // freed image list.
  apply_images();
  if (old != nullptr) ImageList_Destroy(old);
}

void CListViewCtrl::SetSmallIcons(IDispatch* list) {
  if (list != nullptr) list->AddRef();
  if (small_icons_ != nullptr) small_icons_->Release();
  small_icons_ = list;
  HIMAGELIST old = small_images_;
  small_images_ = images_of(list);
  apply_images();
  if (old != nullptr) ImageList_Destroy(old);
}

void CListViewCtrl::SetSorted(BOOL sorted) {
  core_->sorted = sorted != FALSE;
  // Switching sorting on reorders the items at once. Switching it off leaves them in their present
  // order.
  if (core_->sorted) core_->sort();
  SetModifiedFlag();
}

void CListViewCtrl::SetSortOrder(SHORT order) {
  if (order != 0 && order != 1) ThrowError(0x800A017C, "Invalid property value");
  core_->sort_order = order;
  // With sorting off the order is only stored, and it takes effect when Sorted is next set.
  if (core_->sorted) core_->sort();
  SetModifiedFlag();
}

void CListViewCtrl::SetToolTipText(LPCSTR text) {
  tooltip_ = text;
  SetModifiedFlag();
}

void CListViewCtrl::SetView(SHORT view) {
  if (view != 0 && view != 3) ThrowError(0x800A017C, "Invalid property value");
  // Putting the current view again keeps the window and does not mark the control as modified.
  if (view == view_) return;
  view_ = view;
  if (list_ != 0) {
    // The window's state is taken into core_ while the window still exists, because make_window
    // fills the new one from core_. view_ is already changed here, as the style and the column
    // depend on it.
    core_->read_back();
    DestroyWindow(list_);
    make_window();
  }
  SetModifiedFlag();
}

void CListViewCtrl::SetLabelEdit(SHORT mode) {
  if (mode != 0 && mode != 1) ThrowError(0x800A017C, "Invalid property value");
  label_edit_ = mode;
  SetModifiedFlag();
}

// Row i of the window is taken to be core_->items[i], so both must keep the same order. The
// focused row comes first: an item that lost its highlight but kept the focus still counts as
// selected. Without a window or such a row the result is null.
IDispatch* CListViewCtrl::GetSelectedItem() {
  if (list_ == 0) return nullptr;
  int i = ListView_GetNextItem(list_, -1, LVNI_FOCUSED);
  if (i < 0) i = ListView_GetNextItem(list_, -1, LVNI_SELECTED);
  if (i < 0 || static_cast<size_t>(i) >= core_->items.size()) return nullptr;
  return comctl::new_list_item(core_, core_->items[static_cast<size_t>(i)]);
}

void CListViewCtrl::StartLabelEdit() {
  if (list_ == 0) return;
  int i = ListView_GetNextItem(list_, -1, LVNI_FOCUSED);
  if (i < 0) i = ListView_GetNextItem(list_, -1, LVNI_SELECTED);
  if (i < 0) return;
  // A list view starts editing a label only while it has the focus.
  SetFocus(list_);
  SendMessageA(list_, LVM_EDITLABELA, static_cast<WPARAM>(i), 0);
}

void CListViewCtrl::Refresh() {
  if (list_ != 0) InvalidateRect(list_, nullptr, TRUE);
  COleControl::Refresh();
}

void CListViewCtrl::fire_item_click(int index) {
  // A click on empty space arrives with index -1 and raises no ItemClick.
  if (index < 0 || static_cast<size_t>(index) >= core_->items.size()) return;
  core_->read_back();
  VARIANT item;
  item.vt = VT_DISPATCH;
  item.pdispVal = comctl::new_list_item(core_, core_->items[static_cast<size_t>(index)]);
  FireEvent(comctl::kLvItemClick, std::span<VARIANT>(&item, 1));
  // Drops the reference made for the event. A handler that keeps the item holds its own.
  item.pdispVal->Release();
}

// Lets the host decide about an edited label. It returns FALSE on each path, so the window never
// applies the typed text itself and show puts the accepted label there. Typing "Far too long" when
// the handler leaves "Cut" in NewString stores and shows "Cut".
LRESULT CListViewCtrl::end_label_edit(NMLVDISPINFOA* info) {
  const int index = info->item.iItem;
  // The text is null when the user gave up the edit, and then no event is raised.
  if (info->item.pszText == nullptr || index < 0 || static_cast<size_t>(index) >= core_->items.size()) return FALSE;
  // This shared pointer keeps the item's data alive if the handler removes the item, which the
  // removed flag then reveals.
  std::shared_ptr<comctl::ItemData> item = core_->items[static_cast<size_t>(index)];
  SHORT cancel = 0;
  BSTR text = zwin::com::bstr_from_ansi(info->item.pszText);
  VARIANT args[2] = {zwin::ocx::arg_ref(cancel), {}};
  args[1].vt = VT_BSTR | VT_BYREF;
  args[1].pbstrVal = &text;
  FireEvent(comctl::kLvAfterLabelEdit, args);
  const std::string label = zwin::com::ansi_from_bstr(text);
  // A handler may have freed the string and put another in its place, so what text holds after the
  // event is freed.
  SysFreeString(text);
  if (cancel != 0 || item->removed) return FALSE;
  // The label is what the handlers left in NewString.
  item->text = label;
  core_->show(*item);
  return FALSE;
}

LRESULT CListViewCtrl::OnNotify(NMHDR* header) {
  switch (header->code) {
    case NM_CLICK:
    case NM_RCLICK:
      fire_item_click(reinterpret_cast<NMITEMACTIVATE*>(header)->iItem);
      return 0;
    case LVN_BEGINLABELEDITA: {
      SHORT cancel = 0;
      VARIANT arg = zwin::ocx::arg_ref(cancel);
      FireEvent(comctl::kLvBeforeLabelEdit, std::span<VARIANT>(&arg, 1));
      // A nonzero result keeps the edit box from opening.
      return cancel != 0;
    }
    case LVN_ENDLABELEDITA:
      return end_label_edit(reinterpret_cast<NMLVDISPINFOA*>(header));
    default:
      return 0;
  }
}

// Turns the window message into the button and shift numbers of the mouse events. A right release
// with Shift and Ctrl held gives button 2 and shift 1 | 2 = 3. The position is relative to the
// list window, which lies at 0, 0 of the control and so needs no shifting.
void CListViewCtrl::OnListMouse(UINT message, WPARAM keys, LPARAM where) {
  const SHORT button = (message == WM_RBUTTONUP || message == WM_RBUTTONDOWN) ? 2 : 1;
  const SHORT shift = static_cast<SHORT>(((keys & MK_SHIFT) ? 1 : 0) | ((keys & MK_CONTROL) ? 2 : 0));
  if (message == WM_LBUTTONUP || message == WM_RBUTTONUP)
    FireMouseUp(button, shift, GET_X_LPARAM(where), GET_Y_LPARAM(where));
  else
    FireMouseDown(button, shift, GET_X_LPARAM(where), GET_Y_LPARAM(where));
}

LRESULT CListViewCtrl::on_size(COleControl& control, WPARAM, LPARAM lparam) {
  auto& self = static_cast<CListViewCtrl&>(control);
  if (self.list_ != 0) MoveWindow(self.list_, 0, 0, LOWORD(lparam), HIWORD(lparam), TRUE);
  return self.Default();
}

LRESULT CListViewCtrl::on_notify(COleControl& control, WPARAM, LPARAM lparam) {
  auto& self = static_cast<CListViewCtrl&>(control);
  auto* header = reinterpret_cast<NMHDR*>(lparam);
  // Only the control's own list view is handled here, and other notifications take the default
  // path.
  if (header == nullptr || header->hwndFrom != self.list_) return self.Default();
  return self.OnNotify(header);
}

// A parent receives WM_DESTROY before its children are destroyed, so the list window can still be
// read here. The handles are cleared afterwards, and later calls see no window.
LRESULT CListViewCtrl::on_destroy(COleControl& control, WPARAM, LPARAM) {
  auto& self = static_cast<CListViewCtrl&>(control);
  self.core_->read_back();
  self.core_->window = 0;
  self.list_ = 0;
  return self.Default();
}

LRESULT CListViewCtrl::on_set_focus(COleControl& control, WPARAM, LPARAM) {
  auto& self = static_cast<CListViewCtrl&>(control);
  // The keyboard belongs to the child, so the control passes on the focus it receives.
  if (self.list_ != 0) SetFocus(self.list_);
  return 0;
}

namespace {
constexpr zwin::ocx::MessageEntry kListMessages[] = {{WM_SIZE, &CListViewCtrl::on_size},
                                                     {WM_NOTIFY, &CListViewCtrl::on_notify},
                                                     {WM_DESTROY, &CListViewCtrl::on_destroy},
                                                     {WM_SETFOCUS, &CListViewCtrl::on_set_focus}};
}  // namespace

std::span<const zwin::ocx::MessageEntry> CListViewCtrl::GetMessageMap() const { return kListMessages; }
