#pragma once
// The common controls as ActiveX controls (ComctlLib.ocx, type library
// "ComctlLib"): the list view "ComctlLib.ListView" over the platform's list
// view window and the image list "ComctlLib.ImageListCtrl" it takes its
// pictures from. Members are reached late-bound by these dispatch ids.

#include "windows.h"

namespace comctl {

inline constexpr const char* kListViewProgId = "ComctlLib.ListView";
inline constexpr const char* kImageListProgId = "ComctlLib.ImageListCtrl";

// ListView: the control.
enum ListViewId : DISPID {
  kLvArrange = 1,        // 16-bit: 0 none, 1 from the left, 2 from the top (the icon view stands from the top)
  kLvIcons = 2,          // the image list control of the large icons (put by reference)
  kLvSmallIcons = 3,     // and of the small ones
  kLvSorted = 4,         // Boolean: the items stand in label order (set True: sorted now)
  kLvSortOrder = 5,      // 16-bit: 0 ascending, 1 descending
  kLvToolTipText = 6,    // text, kept for the host
  kLvListItems = 7,      // the ListItems collection
  kLvView = 8,           // 16-bit: 0 icons, 3 report
  kLvLabelEdit = 9,      // 16-bit: 0 automatic (F2), 1 manual (StartLabelEdit only)
  kLvSelectedItem = 10,  // the focused item, or nothing
  kLvStartLabelEdit = 22,
};
// ListView events: ItemClick (item), AfterLabelEdit (Cancel, NewString by
// reference; a Cancel left non-zero keeps the old label, NewString is the
// label kept), BeforeLabelEdit (Cancel by reference), and the stock
// MouseDown/MouseUp (button, shift, x, y in pixels).
enum ListViewEventId : DISPID { kLvItemClick = 1, kLvAfterLabelEdit = 2, kLvBeforeLabelEdit = 3 };

// ListItems: Item (index from 1 or key; the default member), Count, Add
// ([index], [key], [text], [icon], [small icon]) giving the new item,
// Remove (index or key), Clear.
enum ListItemsId : DISPID { kItemsItem = 0, kItemsCount = 1, kItemsAdd = 2, kItemsRemove = 3, kItemsClear = 4 };

// ListItem: Text (the default member), Key, Icon and SmallIcon (indexes
// from 1 into the image lists, 0 none), Tag (any value), Selected,
// EnsureVisible, Index (its place from 1).
enum ListItemId : DISPID {
  kItemText = 0,
  kItemKey = 1,
  kItemIcon = 2,
  kItemSmallIcon = 3,
  kItemTag = 4,
  kItemSelected = 5,
  kItemEnsureVisible = 6,
  kItemIndex = 7,
};

// ImageList: ImageWidth, ImageHeight (pixels, fixed once an image is in),
// MaskColor (the colour drawn transparent), AddIcon (an icon handle; its
// index from 1), Count, Icon (index from 1: the handle).
enum ImageListId : DISPID {
  kImgWidth = 1,
  kImgHeight = 2,
  kImgMaskColor = 3,
  kImgAddIcon = 4,
  kImgCount = 5,
  kImgIcon = 6,
};

// Errors of the collections: a key or index that names no item, and a key
// that another item has.
constexpr WORD kErrorElementNotFound = 35601;
constexpr WORD kErrorKeyNotUnique = 35602;

}  // namespace comctl
