// Action 10 and ZoneAction 9: the whole page at one screen pixel per image
// pixel, or a window rectangle exactly as displayed, as a bitmap on the
// clipboard (monochrome for a bitonal page shown without gray, else of the
// screen's depth).

#include "view_ctrl.h"

void CZViewCtrl::CopyToClipboard(const RECT* area) {
  if (image_ == 0) ThrowErrorId(ZGERRNOIMAGEOPEN);
  HDC screen = GetDC(0);
  HDC memory = CreateCompatibleDC(screen);
  ReleaseDC(0, screen);
  const LONG width = area != nullptr ? area->right - area->left : ActualWidth;
  const LONG height = area != nullptr ? area->bottom - area->top : ActualHeight;
  const LONG x = area != nullptr ? area->left + XOffset : 0;
  const LONG y = area != nullptr ? area->top + YOffset : 0;
  const bool deep = Gray || needs_palette_;
  HBITMAP bitmap = 0;
  HGDIOBJ former = 0;
  bool opened = false;
  bool taken = false;
  LONG error = 0;
  try {
    if (area == nullptr) {
      // The whole page one to one, unrotated.
      for (DWORD id : {ZVD_nHorzScaleN, ZVD_nHorzScaleM, ZVD_nVertScaleN, ZVD_nVertScaleM, ZVD_uRotation}) {
        ThrowIfFailed(ZVSetSetting(display_, id, 1, sizeof(LONG)));
      }
      ThrowIfFailed(ZVSetSetting(display_, ZVD_bFitWidth, 0, sizeof(LONG)));
      ThrowIfFailed(ZVSetSetting(display_, ZVD_bFitHeight, 0, sizeof(LONG)));
    }
    if (deep) {
      HDC window_dc = GetDC(GetHwnd());
      bitmap = CreateCompatibleBitmap(window_dc, width, height);
      ReleaseDC(GetHwnd(), window_dc);
    } else {
      bitmap = CreateBitmap(width, height, 1, 1, nullptr);
    }
    if (bitmap == 0) ThrowErrorId(ZGERRUNABLETOCREATEBITMAP);
    former = SelectObject(memory, bitmap);
    if (deep) ThrowIfFailed(ZVDisplayRealizePalette(image_, display_, 0, memory, TRUE, 0));
    const RECT picture{0, 0, width, height};
    ThrowIfFailed(ZVDisplay(image_, display_, nullptr, memory, 0, nullptr, &picture, x, y, 0));
    SelectObject(memory, former);
    former = 0;
    if (!OpenClipboard(GetHwnd())) ThrowErrorId(ZGERRVBCANTOPENCLIPBOARD);
    opened = true;
    if (!EmptyClipboard()) ThrowErrorId(ZGERRVBCANTEMPTYCLIPBOARD);
    if (SetClipboardData(CF_BITMAP, bitmap) == 0) ThrowErrorId(ZGERRVBINVALIDCLIPBOARDFORMAT);
    taken = true;
  } catch (const COleDispatchException& e) {
    error = GetExceptionErrorCode(e);
  }
  if (former != 0) SelectObject(memory, former);
  if (opened && !CloseClipboard() && error == 0) error = ZGERRVBCANTEMPTYCLIPBOARD;
  // The display handle shows the view again after a whole-page copy.
  if (area == nullptr) {
    try {
      ApplyDisplaySettings();
    } catch (const COleDispatchException& e) {
      if (error == 0) error = GetExceptionErrorCode(e);
    }
  }
  DeleteDC(memory);
  if (bitmap != 0 && !taken) DeleteObject(bitmap);
  if (error != 0) ThrowErrorId(error);
}
