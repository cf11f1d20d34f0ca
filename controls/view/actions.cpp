// The Action property: what each value does.

#include "view_ctrl.h"

namespace {

enum ActionValue : SHORT {
  kNone = 0,
  kInitialize = 1,
  kRefresh = 2,
  kClear = 3,
  kOpenDialog = 4,
  kReadIni = 5,
  kWriteIni = 6,
  kPrintPage = 7,
  kPan = 8,
  kOpenImage = 9,
  kCopyToClipboard = 10,
};

}  // namespace

void CZViewCtrl::SetAction(SHORT value) {
  switch (value) {
    case kNone:
    case kInitialize:
      break;
    case kRefresh:
      DisplayImage(TRUE);
      break;
    case kClear:
      CloseImage();
      break;
    case kOpenDialog:
      RunDisplayDialog();
      break;
    case kReadIni:
      ReadIniSettings();
      break;
    case kWriteIni:
      WriteIniSettings();
      break;
    case kPrintPage:
      PrintPage();
      break;
    case kPan:
      PanToOffsets();
      break;
    case kOpenImage:
      // Loaded, not painted: the window shows the background until the
      // next display.
      DisplayImage(FALSE);
      ClearWindow();
      break;
    case kCopyToClipboard:
      CopyToClipboard(nullptr);
      break;
    default:
      ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
  }
}

void CZViewCtrl::ReadIniSettings() {
  CZivraPropExchange px(CZivraPropExchange::kReadIni, IniFileName.c_str(), IniSectionName.c_str());
  px.Validate();
  ExchangeViewProperties(px);
  ThrowErrorId(px.GetTag());
  DisplayImage(FALSE);
}

void CZViewCtrl::WriteIniSettings() {
  CZivraPropExchange px(CZivraPropExchange::kWriteIni, IniFileName.c_str(), IniSectionName.c_str());
  px.Validate();
  ExchangeViewProperties(px);
}

// The host sets XOffset and YOffset first; the contents move by what they
// changed since the last pan.
void CZViewCtrl::PanToOffsets() {
  ScrollContents(pan_anchor_x_ - XOffset, pan_anchor_y_ - YOffset);
  pan_anchor_x_ = XOffset;
  pan_anchor_y_ = YOffset;
}
