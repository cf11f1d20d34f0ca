#pragma once
// ImageList: pictures of one size for a list view, held as icons (whose
// transparent parts show what is under them). Invisible at run time.

#include <vector>

#include "win/ocx.h"

class CImageListCtrl final : public COleControl {
 public:
  CImageListCtrl() { SetInitialSize(32, 32); }
  const zwin::com::LibraryDescription& GetTypeLibrary() const override;
  const zwin::com::TypeDescription& GetDispatchType() const override;
  const zwin::com::TypeDescription* GetClassType() const override;
  HRESULT GetClassID(LPCLSID clsid) override;
  DWORD GetMiscStatus() const override;
  void DoPropExchange(CPropExchange* px) override;

  LONG GetImageWidth() { return width_; }
  void SetImageWidth(LONG width);
  LONG GetImageHeight() { return height_; }
  void SetImageHeight(LONG height);
  OLE_COLOR GetMaskColor() { return mask_; }
  void SetMaskColor(OLE_COLOR colour);
  // Adds an icon (its handle); its index from 1.
  LONG AddIcon(LONG icon);
  LONG GetCount() { return static_cast<LONG>(icons_.size()); }
  // The handle of the icon at an index from 1; 35601 for none.
  LONG Icon(LONG index);

 private:
  void check_size(LONG size);
  LONG width_ = 16, height_ = 16;
  OLE_COLOR mask_ = 0x00C0C0C0;
  std::vector<HICON> icons_;
};
