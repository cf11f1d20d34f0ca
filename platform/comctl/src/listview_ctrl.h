/*
 * Runs a child list view inside the control's own window and keeps its items in core_, a store
 * shared with the ListItems and ListItem objects handed to the host. OnCreate builds the child,
 * and its notifications and mouse messages come back through on_notify and OnListMouse to be
 * raised as events. Code that touches the child first checks list_, as properties can be put
 * before the window exists. A change of view destroys the child and fills a new one from core_.
 */
#pragma once
// ListView: the platform's list view window as an ActiveX control, in icon
// view with large icons, labels and label editing (or report view), its
// items kept in a ListItems collection.

#include <memory>
#include <string>

#include "list_items.h"
#include "win/ocx.h"

class CListViewCtrl final : public COleControl {
 public:
  CListViewCtrl();
  ~CListViewCtrl() override;
  const zwin::com::LibraryDescription& GetTypeLibrary() const override;
  const zwin::com::TypeDescription& GetDispatchType() const override;
  const zwin::com::TypeDescription* GetEventType() const override;
  const zwin::com::TypeDescription* GetClassType() const override;
  HRESULT GetClassID(LPCLSID clsid) override;
  DWORD GetMiscStatus() const override;
  std::span<const zwin::ocx::MessageEntry> GetMessageMap() const override;
  void DoPropExchange(CPropExchange* px) override;

  IDispatch* GetListItems();
  SHORT GetArrange() { return arrange_; }
  void SetArrange(SHORT arrange);
  IDispatch* GetIcons();
  void SetIcons(IDispatch* list);
  IDispatch* GetSmallIcons();
  void SetSmallIcons(IDispatch* list);
  BOOL GetSorted() { return core_->sorted; }
  void SetSorted(BOOL sorted);
  SHORT GetSortOrder() { return core_->sort_order; }
  void SetSortOrder(SHORT order);
  std::string GetToolTipText() { return tooltip_; }
  void SetToolTipText(LPCSTR text);
  SHORT GetView() { return view_; }
  void SetView(SHORT view);
  SHORT GetLabelEdit() { return label_edit_; }
  void SetLabelEdit(SHORT mode);
  IDispatch* GetSelectedItem();
  void StartLabelEdit();
  void Refresh() override;

  // The list view window's notifications and mouse releases.
  LRESULT OnNotify(NMHDR* header);
  void OnListMouse(UINT message, WPARAM keys, LPARAM where);

  // The message map's handlers.
  static LRESULT on_size(COleControl& control, WPARAM wparam, LPARAM lparam);
  static LRESULT on_notify(COleControl& control, WPARAM wparam, LPARAM lparam);
  static LRESULT on_destroy(COleControl& control, WPARAM wparam, LPARAM lparam);
  static LRESULT on_set_focus(COleControl& control, WPARAM wparam, LPARAM lparam);

 protected:
  int OnCreate(LPCREATESTRUCTA cs) override;
  void OnEnabledChanged() override;
  void OnDraw(HDC dc, const RECT& bounds, const RECT& invalid) override;

 private:
  void make_window();
  void apply_images();
  DWORD window_style() const;
  void fire_item_click(int index);
  LRESULT end_label_edit(NMLVDISPINFOA* info);

  // Shared, because item objects held by the host may outlive the control. Row i of the window
  // matches items[i].
  std::shared_ptr<comctl::ListCore> core_ = std::make_shared<comctl::ListCore>();
  // The child list view, or 0 before its creation and after WM_DESTROY.
  HWND list_ = 0;
  // The image list controls as the host put them, each held with a reference and possibly null.
  IDispatch* icons_ = nullptr;
  IDispatch* small_icons_ = nullptr;
  // Copies of the pictures made when the host puts Icons or SmallIcons. Pictures added to the
  // image list control later need another put to appear.
  HIMAGELIST normal_images_ = nullptr;
  HIMAGELIST small_images_ = nullptr;
  SHORT arrange_ = 0;
  SHORT view_ = 0;
  SHORT label_edit_ = 0;
  std::string tooltip_;
};
