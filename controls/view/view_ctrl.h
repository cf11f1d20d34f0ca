#pragma once
// CZViewCtrl: the view control. It shows one page in its window (a page of
// an image file, or the page a bound scan control hands over), scaled,
// rotated and scrolled, through a display handle of the scanning API, and
// prints it through a print handle. It owns a display handle and a storage
// session for its whole life, and the in-memory copy of the page it shows.

#include <memory>
#include <string>
#include <vector>

#include "zcl310.h"
#include "zctl/ocx_base.h"
#include "zctl/prop_exchange.h"
#include "zrq310.h"
#include "zones.h"
#ifdef ZVIEWLIB_BUILD
#include "ipl/context.h"
#endif
#include "zone_painter.h"

namespace zview {

// The events of _DZViewEvents.
enum EventId : DISPID {
  kPaint = 1,
  kResize = 2,
  kDisplayChange = 3,
  kPrepaint = 4,
  kZoneMove = 5,
  kZoneResize = 6,
  kZoneCreate = 7,
  kZoneDelete = 8,
  kZoneClick = 9,
  kZonePreDelete = 10,
  kZoneDblClick = 11,
  kMouseMoveActual = 12,
};

// The button messages of the left and of the right button.
inline bool is_left_button(UINT m) { return m == WM_LBUTTONDOWN || m == WM_LBUTTONUP || m == WM_LBUTTONDBLCLK; }
inline bool is_right_button(UINT m) { return m == WM_RBUTTONDOWN || m == WM_RBUTTONUP || m == WM_RBUTTONDBLCLK; }

// Whether an error is the "Aborted" that ends a mouse gesture.
inline bool is_aborted(const COleDispatchException& e) { return (e.m_scError & 0xFFFF) == ZGERRABORTED; }

// The source name of the catch-all reports of the control.
inline constexpr const char* kSource = "ZViewCtl";

}  // namespace zview

class CZViewCtrl final : public CZivraOcx {
 public:
  CZViewCtrl();

  // --- The object ----------------------------------------------------------
  void ResetViewProperties();
  void DoPropExchange(CPropExchange* px) override;
  void OnResetState() override;
  // The reset's colour needs no repaint (nor, without a window, a new
  // layout from the container).
  void OnBackColorChanged() override {
    if (!resetting_) COleControl::OnBackColorChanged();
  }
  BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
  HANDLE GetEngineHandle() override { return display_; }
  void ExchangeViewProperties(CZivraPropExchange& px);
  void AboutBox();
  // The scan hand-off (PrivateAction 1).
  void ScanDisplay();

  // --- Display pipeline ----------------------------------------------------
  void DisplayImage(BOOL paint);
  // DisplayImage once there is a page to show (a file's or a handed-over one).
  void DisplayLoaded(BOOL paint);
#ifdef ZVIEWLIB_BUILD
  // The viewer's build: the page the enhancement hub published, read at a
  // refresh with no file and no handed-over page; while the hub has
  // withdrawn it, the page last read stays until a FileName put.
  void DisplayPublishedPage(BOOL paint);
  ImageDesc HoldPublishedDib(HGLOBAL dib);
  ImageDesc HoldPublishedImage(HIPLIMAGE image);
  BOOL published_held_ = FALSE;
#endif
  void LoadImage();
  void CloseImage();
  void ClearWindow();
  void ComputeDisplayGeometry();
  void KeepCentre();
  void ApplyDisplaySettings();
  // Zooms onto a window rectangle; limit 3 with the band flag, 40 without.
  void ZoomToRect(RECT rect, BOOL band);
  POINT WindowToImagePoint(LONG x, LONG y);
  // Horizontal and vertical dots per inch (0 counts as 100, a vertical 0
  // as the horizontal one).
  void GetImageResolution(ImageDesc image, DWORD* xdpi, DWORD* ydpi);
  // The window's client area, or the extent when the control has no window.
  RECT ClientArea();
  // --- Mouse gestures -------------------------------------------------------
  // Sends a mouse message (or the cancel message 2) to the handlers of the
  // buttons; fires MouseMoveActual for a move over the page.
  void DispatchMouse(UINT message, UINT keys, LONG x, LONG y);
  // Cancels the mouse gesture in progress.
  void EndGesture();
  // A handler of one button's messages; it ends its gesture by raising
  // 20028.
  using GestureHandler = void (CZViewCtrl::*)(UINT message, UINT keys, LONG x, LONG y, BOOL left);
  static GestureHandler HandlerOfMode(SHORT mode);
  void NormalGestureHandler(UINT message, UINT keys, LONG x, LONG y, BOOL left);
  void BandZoomGestureHandler(UINT message, UINT keys, LONG x, LONG y, BOOL left);
  void ClickZoomGestureHandler(UINT message, UINT keys, LONG x, LONG y, BOOL left);
  void PanGestureHandler(UINT message, UINT keys, LONG x, LONG y, BOOL left);
  void ZoneGestureHandler(UINT message, UINT keys, LONG x, LONG y, BOOL left);
  // Zooms onto a band (with a point: only when the point lies in it).
  void ZoomToBand(const POINT* point, RECT band);
  // The part of the client area the page covers.
  RECT UsableArea();
  BOOL InUsableArea(LONG x, LONG y);
  // --- Zones -----------------------------------------------------------------
  // The zone of a number (0: none); 20104 outside 0 to ZoneCount.
  zview::ViewZone* FindZone(LONG n);
  zview::ViewZone* ActiveZone();
  // A new zone of number n (1 to ZoneCount + 1, at most 255), active.
  void CreateZone(LONG n);
  // FALSE when the ZonePreDelete handler kept the zone.
  BOOL DeleteZone(LONG n);
  void DeleteAllZones();
  void FreeZones();
  void ZoneClipToDisplayRect(zview::ViewZone& z);
  void DisplayRectToZoneClip(zview::ViewZone& z);
  // The zones' window rectangles after the view changed.
  void UpdateZoneRects();
  void WriteZoneIni(zview::ViewZone& z);
  void ReadZoneIni(zview::ViewZone& z);
  void WriteAllZonesIni();
  void ReadAllZonesIni();
  void DrawZones(HDC dc, const RECT& clip);
  void DrawZone(zview::ZonePainter& painter, const zview::ViewZone& z, const RECT* clip, bool handles);
  // The dotted outline of a band or of a zone being edited; drawn twice it
  // is gone.
  void DrawTrackingOutline(HDC dc, const RECT& outline);
  // A zone with its handles on a client device context of the window.
  void DrawZoneOnWindow(const zview::ViewZone& z);
  LONG ZoneAtPoint(POINT p);
  void InvalidateZone(const zview::ViewZone* z);
  void CaptureAndClip();
  std::vector<std::unique_ptr<zview::ViewZone>> zones_;

  // --- Painting and scrolling -----------------------------------------------
  void OnDraw(HDC dc, const RECT& bounds, const RECT& invalid) override;
  void UpdateScrollBars();
  void OnScroll(int bar, UINT code, int position);
  void ScrollContents(LONG dx, LONG dy);
  void FillBackground(HDC dc, int x, int y, int width, int height);
  void OnDropFiles(HDROP drop);
  std::span<const zwin::ocx::MessageEntry> GetMessageMap() const override;

  // --- Actions ------------------------------------------------------------------
  void PrintPage();
  ZERR PrintImage(HANDLE print, ImageDesc image);
  void ReadIniSettings();
  void WriteIniSettings();
  void PanToOffsets();
  void RunDisplayDialog();
  // The page (no rectangle) or a window rectangle as a bitmap on the
  // clipboard.
  void CopyToClipboard(const RECT* area);
  void ExchangeWithDisplayDialog();
  void ReadDisplayDialogSettings();

  // --- Dispatch handlers ------------------------------------------------------------
  BSTR GetFontName();
  void SetFontName(LPCSTR name);
  BOOL GetFontBold();
  void SetFontBold(BOOL value);
  BOOL GetFontItalic();
  void SetFontItalic(BOOL value);
  BOOL GetFontUnderline();
  void SetFontUnderline(BOOL value);
  BOOL GetFontStrikethru();
  void SetFontStrikethru(BOOL value);
  float GetFontSize();
  void SetFontSize(float value);
  BSTR GetPrivateControlName();
  void SetPrivateControlName(LPCSTR);
  SHORT GetPrivateAction();
  void SetPrivateAction(SHORT value);
  SHORT GetAction() { return 0; }
  void SetAction(SHORT value);
  SHORT GetActiveDialog() { return ActiveDialog; }
  void SetActiveDialog(SHORT value);
  SHORT GetBandingMode() { return BandingMode; }
  void SetBandingMode(SHORT value);
  SHORT GetBandingRight() { return BandingRight; }
  void SetBandingRight(SHORT value);
  BOOL GetDisplayed();
  SHORT GetDisplayWndHandle();
  void SetDisplayWndHandle(SHORT);
  BSTR GetEngine();
  std::string GetFileName() { return FileName; }
  void SetFileName(LPCSTR value);
  BOOL GetPrintCap();
  SHORT GetRotation() { return Rotation; }
  void SetRotation(SHORT value);
  SHORT GetScaleN() { return ScaleN; }
  void SetScaleN(SHORT value);
  SHORT GetScaleM() { return ScaleM; }
  void SetScaleM(SHORT value);
  BOOL GetScrollBars() { return ScrollBars; }
  void SetScrollBars(BOOL value);
  SHORT GetScrollLength();
  SHORT GetScrollWidth();
  SHORT GetXOffset() { return XOffset; }
  void SetXOffset(SHORT value);
  SHORT GetYOffset() { return YOffset; }
  void SetYOffset(SHORT value);
  LONG GetErr() { return Err; }
  void SetErr(LONG value);
  SHORT GetPage() { return Page; }
  void SetPage(SHORT value);
  SHORT GetMultiPageCount();
  LONG GetIOCompression();
  BOOL GetBitSex();
  BOOL GetColor();
  BSTR GetDescription();
  SHORT GetZoneActive() { return ZoneActive; }
  void SetZoneActive(SHORT value);
  SHORT GetZoneCount();
  SHORT GetActualWidth();
  SHORT GetActualHeight();
  SHORT GetDisplayWidth();
  SHORT GetDisplayHeight();
  BSTR GetIOStgFltFilter();
  SHORT GetClipFormat() { return ClipFormat; }
  void SetClipFormat(SHORT value);
  void Clear();
  void Refresh() override;
  LONG GetPrivateScanHID();
  void SetPrivateScanHID(LONG value);
  // A read-only entry's put.
  void SetReadOnly(LONG) { ThrowErrorId(ZGERRVBPROPERTYISREADONLY); }
  // The Zone properties of the active zone (none: 20104 at run time, 0 or
  // "" read in design mode).
  SHORT GetZoneBorderStyle();
  void SetZoneBorderStyle(SHORT v);
  SHORT GetZoneBorderWidth();
  void SetZoneBorderWidth(SHORT v);
  LONG GetZoneBorderColor();
  void SetZoneBorderColor(LONG v);
  SHORT GetZoneFillStyle();
  void SetZoneFillStyle(SHORT v);
  LONG GetZoneFillColor();
  void SetZoneFillColor(LONG v);
  LONG GetZoneFontColor();
  void SetZoneFontColor(LONG v);
  float GetZoneHeight();
  void SetZoneHeight(float v);
  float GetZoneWidth();
  void SetZoneWidth(float v);
  float GetZoneTop();
  void SetZoneTop(float v);
  float GetZoneLeft();
  void SetZoneLeft(float v);
  BOOL GetZoneInWindow();
  SHORT GetZoneUnits();
  void SetZoneUnits(SHORT v);
  BSTR GetZoneTag();
  void SetZoneTag(LPCSTR v);
  BSTR GetZoneCaptionLeft();
  void SetZoneCaptionLeft(LPCSTR v);
  BSTR GetZoneCaptionRight();
  void SetZoneCaptionRight(LPCSTR v);
  BOOL GetZoneVisible();
  void SetZoneVisible(BOOL v);
  BSTR GetZoneIniSectionName();
  void SetZoneIniSectionName(LPCSTR v);
  SHORT GetZoneAction() { return 0; }
  void SetZoneAction(SHORT value);

  // --- Identity ---------------------------------------------------------------------
  const zwin::com::LibraryDescription& GetTypeLibrary() const override;
  const zwin::com::TypeDescription& GetDispatchType() const override;
  const zwin::com::TypeDescription* GetEventType() const override;
  const zwin::com::TypeDescription* GetClassType() const override;
  STDMETHODIMP GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
  HRESULT GetClassID(LPCLSID clsid) override;
  DWORD GetMiscStatus() const override;
  std::string GetUserTypeName() const override;
  const CLSID* GetPropPageIDs(ULONG& count) override;

  // --- State (the persisted and dispatch values first) -----------------------------
  SHORT ActiveDialog = 0;
  SHORT Rotation = 0;
  SHORT PrivateEngine = 0;
  LONG PrivateScanCtl = 0;
  SHORT PrivateScanNameProp1 = 0;
  SHORT PrivateScanNameProp2 = 0;
  SHORT PrivateScanHwndProp1 = 0;
  SHORT PrivateScanHwndProp2 = 0;
  SHORT PrivatePageNum = 0;
  std::string PrivateFileName;
  SHORT BandingMode = 0;
  SHORT BandingRight = 0;
  std::string FileName;
  SHORT ScaleN = 1;
  SHORT ScaleM = 1;
  BOOL ScrollBars = TRUE;
  SHORT ScrollLength = 0;
  SHORT ScrollWidth = 0;
  SHORT XOffset = 0;
  SHORT YOffset = 0;
  SHORT ZoneXOffset = 0;
  SHORT ZoneYOffset = 0;
  LONG Err = 0;
  SHORT Page = 1;
  SHORT MultiPageCount = 1;
  SHORT ZoneActive = 0;
  SHORT ZoneCount = 0;
  SHORT ClipFormat = 0;
  LONG DisplayWidth = 0;
  LONG DisplayHeight = 0;
  SHORT ActualWidth = 0;
  SHORT ActualHeight = 0;
  LONG IOCompression = 0;
  BOOL BitSex = FALSE;
  BOOL Color = FALSE;
  std::string Description;
  SHORT CacheThreshold = 0;
  BOOL ClearBackground = FALSE;
  BOOL CorrectAspectRatio = FALSE;
  BOOL DropEnabled = FALSE;
  BOOL FastScale = FALSE;
  BOOL FitHeight = FALSE;
  BOOL FitWidth = FALSE;
  BOOL Gray = TRUE;
  std::string IniFileName = "zview.ini";
  std::string IniSectionName = "Current";
  BOOL XSaturate = FALSE;
  BOOL YSaturate = FALSE;
  std::string Error;
  std::string ZoneIniFileName;

  // --- Internal state -------------------------------------------------------------------
  HANDLE display_ = 0;
  ZVStorageHandle storage_ = 0;
  BOOL reload_ = FALSE;
  ImageDesc image_ = 0;         // the displayed page, owned
  ImageDesc pending_scan_ = 0;  // handed over and not yet taken, owned
  HPALETTE palette_ = 0;        // made for the displayed image, owned
  LONG draw_error_ = 0;
  BOOL destroying_ = FALSE;
  SHORT rotation_in_effect_ = 0;
  BOOL geometry_initialised_ = FALSE;
  LONG pan_anchor_x_ = 0;
  LONG pan_anchor_y_ = 0;
  ZCLScaleFactors factors_{1, 1, 1, 1};
  ZCLScaleFactors previous_factors_{1, 1, 1, 1};
  BOOL needs_palette_ = FALSE;
  BOOL display_pending_ = FALSE;
  SHORT largest_term_ = 255;
  BOOL scroll_guard_ = FALSE;
  // Mouse gestures: which button's gesture is in progress, the band of the
  // zoom modes, the pan.
  BOOL left_active_ = FALSE;
  BOOL right_active_ = FALSE;
  RECT band_{};
  BOOL banding_ = FALSE;
  BOOL band_ready_ = FALSE;
  UINT expected_up_ = 0;
  BOOL panning_ = FALSE;
  POINT pan_last_{};
  HCURSOR hand_cursor_ = 0;
  LONG pan_scrolled_x_ = 0;
  LONG pan_scrolled_y_ = 0;
  // Zone editing.
  BOOL resizing_ = FALSE;
  BOOL moving_ = FALSE;
  BOOL creating_ = FALSE;
  int handle_index_ = -1;
  BOOL cursor_saved_ = FALSE;
  HCURSOR saved_cursor_ = 0;
  RECT outline_{};
  POINT grab_{};
  POINT down_point_{};
  BOOL double_click_ = FALSE;
  BOOL zone_click_pending_ = FALSE;
  BOOL zone_drag_ = FALSE;
  // The error a property exchange recorded last (a setter's refusal).
  LONG exchange_error_ = 0;
  BOOL resetting_ = FALSE;

 protected:
  ~CZViewCtrl() override;

 private:
  void OpenHandles();
  void ReadImageAttributes(ImageDesc image);
  ImageDesc CopyPageToMemory(ImageDesc page, ZERR* copy_status);
  void GivePaletteHandle(ImageDesc image);
  void ForgetImage(BOOL as_document);
  void CloseOpenPage();
  void InstallImage(ImageDesc image);
  BOOL FitScaleFactors(const RECT& corrected, const RECT& window, DWORD* ratio);
  void UpdateScrollBar(int bar, LONG display, LONG client, BOOL fit, SHORT& range, SHORT& offset);
  // Fires an event unless the window is being destroyed (Paint, Prepaint,
  // DisplayChange).
  void FireViewEvent(DISPID id);
  void CheckScaleTerm(SHORT value);
  void FinishBand(BOOL click_zoom);
  void StartBand(LONG x, LONG y);
  void EndPan();
  void ClipCursorToUsableArea();
  void SetEditCursor(HCURSOR cursor);
  void RestoreEditCursor();
  void ZoneGestureStep(UINT message, UINT keys, LONG x, LONG y, BOOL left);
  void PanStep(UINT message, LONG x, LONG y, BOOL left);
  void ZoneButtonDown(LONG x, LONG y, SHORT mode);
  void ZoneButtonUp(LONG x, LONG y);
  void ZoneMouseMove(LONG x, LONG y);
  void FinishZoneGesture();  // raises "Aborted"
  zview::ViewZone* ZoneForRead();
  zview::ViewZone& ZoneForWrite();
  float ZoneDimension(LONG ZRQUnitRect::*field);
  void SetZoneDimension(LONG ZRQUnitRect::*field, float value);
  BSTR ZoneText(std::string zview::ViewZone::*field);

  // The page opened from a file while it is being copied.
  DocDesc open_document_ = 0;
  ImageDesc open_page_ = 0;
};
