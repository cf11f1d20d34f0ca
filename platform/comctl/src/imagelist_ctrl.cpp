// The image list control.

#include "imagelist_ctrl.h"

#include "win/comctl.h"

// Keeps the picture size, mask colour and icon handles of an image list control. DoPropExchange
// loads or saves the size and mask colour, depending on the direction of px, with defaults for
// absent values; the icons are not exchanged. Both size setters call check_size before they store,
// and ThrowError leaves the setter, so a refused size changes nothing.
void CImageListCtrl::DoPropExchange(CPropExchange* px) {
  ExchangeVersion(px, 0x00010000);
  COleControl::DoPropExchange(px);
  PX_Long(px, "ImageWidth", width_, 16);
  PX_Long(px, "ImageHeight", height_, 16);
  LONG mask = static_cast<LONG>(mask_);
  PX_Long(px, "MaskColor", mask, 0x00C0C0C0);
  mask_ = static_cast<OLE_COLOR>(mask);
}

HRESULT CImageListCtrl::GetClassID(LPCLSID clsid) {
  if (clsid == nullptr) return E_POINTER;
  return CLSIDFromProgID(zwin::ansi_to_wide(comctl::kImageListProgId).c_str(), clsid);
}

void CImageListCtrl::check_size(LONG size) {
  // The size is fixed once a picture is in, as the pictures share it.
  if (!icons_.empty()) ThrowError(0x800A0000 | 35611, "Property is read-only if image list contains images");
  if (size < 1 || size > 256) ThrowError(0x800A017C, "Invalid property value");
}

void CImageListCtrl::SetImageWidth(LONG width) {
  check_size(width);
  width_ = width;
  SetModifiedFlag();
}

void CImageListCtrl::SetImageHeight(LONG height) {
  check_size(height);
  height_ = height;
  SetModifiedFlag();
}

void CImageListCtrl::SetMaskColor(OLE_COLOR colour) {
  mask_ = colour;
  SetModifiedFlag();
}

LONG CImageListCtrl::AddIcon(LONG icon) {
  if (icon == 0) ThrowError(0x800A017C, "Invalid property value");
  icons_.push_back(static_cast<HICON>(icon));
  return static_cast<LONG>(icons_.size());
}

LONG CImageListCtrl::Icon(LONG index) {
  // The test for less than 1 comes first, as a negative index cast to size_t would be huge. Index
  // 1, the first number AddIcon returns, is icons_[0].
  if (index < 1 || static_cast<size_t>(index) > icons_.size())
    ThrowError(0x800A0000 | comctl::kErrorElementNotFound, "Element not found");
  return static_cast<LONG>(icons_[static_cast<size_t>(index) - 1]);
}
