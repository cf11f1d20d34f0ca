#pragma once
// Drawing: device contexts of windows, memory and the screen; bitmaps and
// device-independent bitmaps; pens, brushes, regions and palettes; raster
// operations, lines and shapes.
//
// Every surface is an in-memory raster of 1, 8 or 24 bits a pixel (rows of
// whole bytes, the first pixel in the most significant bit of a 1-bit row).
// The screen and windows are 24-bit. A memory DC draws into its selected
// bitmap; a DC for a window draws into its top-level window's raster, clipped
// to what of the window is visible (and to the update region between
// BeginPaint and EndPaint).
//
// Kept: the 256 ternary raster operations and the 16 binary ones (ROP2),
// applied to the destination's own pixel bytes (palette indexes on 8-bit
// surfaces); colour to monochrome conversion by the source DC's background
// colour and monochrome to colour by the destination DC's text and
// background colours; hatch and pattern brushes aligned to the brush origin
// in device coordinates; cosmetic pen styles with their gaps in the
// background colour when the background mode is OPAQUE; the stretch modes
// (BLACKONWHITE ANDs the pixels a shrink drops, WHITEONBLACK ORs them,
// COLORONCOLOR drops them, HALFTONE averages them); bottom-up and top-down
// DIBs of 1, 8 and 24 bits with RGB or palette-index colour tables.
// Left out: mapping modes other than MM_TEXT, world transforms, paths,
// metafiles, arcs and chords, RLE and bit-field DIBs, 4- and 16-bit pixels,
// ICM.

#include "win/ui/types.h"

typedef struct tagRGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
} RGBQUAD, *LPRGBQUAD;

typedef struct tagBITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
} BITMAPINFOHEADER, *LPBITMAPINFOHEADER, *PBITMAPINFOHEADER;

typedef struct tagBITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
} BITMAPINFO, *LPBITMAPINFO, *PBITMAPINFO;

#pragma pack(push, 2)
typedef struct tagBITMAPFILEHEADER {
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
} BITMAPFILEHEADER, *LPBITMAPFILEHEADER;
#pragma pack(pop)

typedef struct tagBITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
} BITMAP, *PBITMAP, *LPBITMAP;

typedef struct tagDIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3];
  HANDLE dshSection;
  DWORD dsOffset;
} DIBSECTION, *LPDIBSECTION;

typedef struct tagLOGPEN {
  UINT lopnStyle;
  POINT lopnWidth;
  COLORREF lopnColor;
} LOGPEN, *LPLOGPEN;

typedef struct tagLOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  ULONG_PTR lbHatch;
} LOGBRUSH, *LPLOGBRUSH;

typedef struct tagPALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
} PALETTEENTRY, *LPPALETTEENTRY;

typedef struct tagLOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
} LOGPALETTE, *LPLOGPALETTE;

static_assert(sizeof(BITMAPINFOHEADER) == 40 && sizeof(RGBQUAD) == 4 && sizeof(BITMAPFILEHEADER) == 14);

// Raster operations (ternary).
#define SRCCOPY 0x00CC0020u
#define SRCPAINT 0x00EE0086u
#define SRCAND 0x008800C6u
#define SRCINVERT 0x00660046u
#define SRCERASE 0x00440328u
#define NOTSRCCOPY 0x00330008u
#define NOTSRCERASE 0x001100A6u
#define MERGECOPY 0x00C000CAu
#define MERGEPAINT 0x00BB0226u
#define PATCOPY 0x00F00021u
#define PATPAINT 0x00FB0A09u
#define PATINVERT 0x005A0049u
#define DSTINVERT 0x00550009u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u

// Binary raster operations of pens and brushes.
#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define STRETCH_ANDSCANS 1
#define STRETCH_ORSCANS 2
#define STRETCH_DELETESCANS 3
#define STRETCH_HALFTONE 4

#define TRANSPARENT 1
#define OPAQUE 2
#define ALTERNATE 1
#define WINDING 2
#define MM_TEXT 1

#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define PS_STYLE_MASK 0x0000000F

#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_MEMDC 10

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
#define DC_BRUSH 18
#define DC_PEN 19

// Regions.
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR ERROR
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

#define BI_RGB 0L
#define BI_RLE8 1L
#define BI_RLE4 2L
#define BI_BITFIELDS 3L
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1
#define CBM_INIT 0x04L

// GetDeviceCaps
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMFONTS 22
#define NUMCOLORS 24
#define CURVECAPS 28
#define LINECAPS 30
#define POLYGONALCAPS 32
#define TEXTCAPS 34
#define CLIPCAPS 36
#define RASTERCAPS 38
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
#define DT_PLOTTER 0
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2
#define RC_BITBLT 0x0001
#define RC_BANDING 0x0002
#define RC_SCALING 0x0004
#define RC_BITMAP64 0x0008
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_STRETCHBLT 0x0800
#define RC_STRETCHDIB 0x2000

// Palettes.
#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04
#define SYSPAL_ERROR 0
#define SYSPAL_STATIC 1
#define SYSPAL_NOSTATIC 2
#define SYSPAL_NOSTATIC256 3

#define GDI_ERROR 0xFFFFFFFFu
#define HGDI_ERROR ((HGDIOBJ)0xFFFFFFFFu)

// DrawEdge
#define BDR_RAISEDOUTER 0x0001
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
#define BDR_OUTER (BDR_RAISEDOUTER | BDR_SUNKENOUTER)
#define BDR_INNER (BDR_RAISEDINNER | BDR_SUNKENINNER)
#define BDR_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define BDR_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)
#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_TOPLEFT (BF_TOP | BF_LEFT)
#define BF_TOPRIGHT (BF_TOP | BF_RIGHT)
#define BF_BOTTOMLEFT (BF_BOTTOM | BF_LEFT)
#define BF_BOTTOMRIGHT (BF_BOTTOM | BF_RIGHT)
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define BF_MIDDLE 0x0800
#define BF_SOFT 0x1000
#define BF_ADJUST 0x2000
#define BF_FLAT 0x4000
#define BF_MONO 0x8000

extern "C" {

// ---- Device contexts -------------------------------------------------------

// A DC for the window's client area (0: the screen). Release with ReleaseDC.
WINUSERAPI HDC GetDC(HWND window);
// A DC for the whole window, frame included.
WINUSERAPI HDC GetWindowDC(HWND window);
WINUSERAPI int ReleaseDC(HWND window, HDC dc);
// The window of a window DC.
WINUSERAPI HWND WindowFromDC(HDC dc);
// "DISPLAY" gives a screen DC; another device goes to the printer driver
// (win/ui/device.h), else it is not known (0).
WINUSERAPI HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR port, const void* devmode);
// An information context: a DC whose device capabilities can be asked; a
// printer's draws nowhere.
WINUSERAPI HDC CreateICA(LPCSTR driver, LPCSTR device, LPCSTR port, const void* devmode);
// A memory DC compatible with the DC (0: the screen), holding a 1 x 1
// monochrome bitmap until one is selected. Its device capabilities are those
// of the DC it is compatible with.
WINUSERAPI HDC CreateCompatibleDC(HDC dc);
WINUSERAPI BOOL DeleteDC(HDC dc);
WINUSERAPI int GetDeviceCaps(HDC dc, int index);
// Saves the DC's state; the new depth. RestoreDC(dc, -n) goes back n saves.
WINUSERAPI int SaveDC(HDC dc);
WINUSERAPI BOOL RestoreDC(HDC dc, int saved);

// ---- Objects ---------------------------------------------------------------

WINUSERAPI HGDIOBJ GetStockObject(int index);
// Selects a pen, brush, font or bitmap (the previous one of its kind is
// returned) or a region (a copy becomes the clip region; the region's kind
// is returned). A bitmap can be selected into one memory DC at a time and
// must suit the DC's device (monochrome, or of the device's depth).
WINUSERAPI HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Deletes an object; one selected into a DC lives on until it is deselected
// or the DC is deleted. Stock objects are never deleted. FALSE for a bad
// handle.
WINUSERAPI BOOL DeleteObject(HGDIOBJ object);
// The object's record (LOGPEN, LOGBRUSH, LOGFONTA, BITMAP or DIBSECTION, the
// entry count of a palette as a WORD); with a null buffer the size needed.
WINUSERAPI int GetObjectA(HGDIOBJ object, int size, LPVOID buffer);
WINUSERAPI DWORD GetObjectType(HGDIOBJ object);
WINUSERAPI HGDIOBJ GetCurrentObject(HDC dc, UINT type);

WINUSERAPI HPEN CreatePen(int style, int width, COLORREF colour);
WINUSERAPI HPEN CreatePenIndirect(const LOGPEN* pen);
WINUSERAPI HBRUSH CreateSolidBrush(COLORREF colour);
WINUSERAPI HBRUSH CreateHatchBrush(int hatch, COLORREF colour);
// An 8 x 8 pattern from the top left of the bitmap; a monochrome bitmap
// draws its 0 bits in the text colour and its 1 bits in the background colour.
WINUSERAPI HBRUSH CreatePatternBrush(HBITMAP bitmap);
WINUSERAPI HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);

// ---- DC attributes ---------------------------------------------------------

WINUSERAPI COLORREF SetTextColor(HDC dc, COLORREF colour);
WINUSERAPI COLORREF GetTextColor(HDC dc);
WINUSERAPI COLORREF SetBkColor(HDC dc, COLORREF colour);
WINUSERAPI COLORREF GetBkColor(HDC dc);
WINUSERAPI int SetBkMode(HDC dc, int mode);
WINUSERAPI int GetBkMode(HDC dc);
WINUSERAPI int SetROP2(HDC dc, int rop2);
WINUSERAPI int GetROP2(HDC dc);
WINUSERAPI int SetStretchBltMode(HDC dc, int mode);
WINUSERAPI int GetStretchBltMode(HDC dc);
WINUSERAPI int SetPolyFillMode(HDC dc, int mode);
WINUSERAPI int GetPolyFillMode(HDC dc);
WINUSERAPI BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT old);
WINUSERAPI BOOL GetBrushOrgEx(HDC dc, LPPOINT origin);
// MM_TEXT only; another mode gives 0.
WINUSERAPI int SetMapMode(HDC dc, int mode);
WINUSERAPI int GetMapMode(HDC dc);
WINUSERAPI BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT old);
WINUSERAPI BOOL GetViewportOrgEx(HDC dc, LPPOINT origin);
WINUSERAPI BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT old);
WINUSERAPI BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT old);
WINUSERAPI BOOL GetWindowOrgEx(HDC dc, LPPOINT origin);
WINUSERAPI BOOL DPtoLP(HDC dc, LPPOINT points, int count);
WINUSERAPI BOOL LPtoDP(HDC dc, LPPOINT points, int count);

// ---- Bitmaps ---------------------------------------------------------------

// A device-dependent bitmap of 1, 8 or 24 bits (one plane); `bits` (rows of
// whole 16-bit words, top row first) initialises it when not null.
WINUSERAPI HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits);
WINUSERAPI HBITMAP CreateBitmapIndirect(const BITMAP* bitmap);
// A bitmap of the DC's depth (of its selected bitmap for a memory DC).
WINUSERAPI HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// A DIB section of 1, 8 or 24 bits whose pixels the caller reaches through
// *bits (bottom-up for a positive height).
WINUSERAPI HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                   DWORD offset);
// A device bitmap made from a DIB (CBM_INIT: with its pixels).
WINUSERAPI HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                                  const BITMAPINFO* info, UINT usage);
// Copies rows of whole 16-bit words out of or into a bitmap; the bytes copied.
WINUSERAPI LONG GetBitmapBits(HBITMAP bitmap, LONG bytes, LPVOID bits);
WINUSERAPI LONG SetBitmapBits(HBITMAP bitmap, DWORD bytes, const void* bits);
// Copies `lines` DIB rows from `start` (counted from the DIB's bottom for a
// bottom-up DIB) into or out of a bitmap; the rows copied. GetDIBits with
// null bits fills in the header (size, image size) and the colour table.
WINUSERAPI int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
                         const BITMAPINFO* info, UINT usage);
WINUSERAPI int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info,
                         UINT usage);
WINUSERAPI UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colours);
WINUSERAPI UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colours);

// ---- Block transfers -------------------------------------------------------

WINUSERAPI BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop);
// A negative width or height mirrors.
WINUSERAPI BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int swidth,
                           int sheight, DWORD rop);
WINUSERAPI BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
// Draws a rectangle of a DIB (bottom-up or top-down) scaled into the DC;
// the number of rows drawn, 0 on failure (GDI_ERROR for a bad header).
WINUSERAPI int StretchDIBits(HDC dc, int x, int y, int width, int height, int sx, int sy, int swidth, int sheight,
                             const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
WINUSERAPI int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int sx, int sy, UINT start,
                                 UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);

// ---- Pixels, lines and shapes ----------------------------------------------

WINUSERAPI COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);
WINUSERAPI BOOL SetPixelV(HDC dc, int x, int y, COLORREF colour);
// CLR_INVALID outside the clip region or the surface.
WINUSERAPI COLORREF GetPixel(HDC dc, int x, int y);
WINUSERAPI BOOL MoveToEx(HDC dc, int x, int y, LPPOINT old);
WINUSERAPI BOOL GetCurrentPositionEx(HDC dc, LPPOINT point);
// Draws to the point, leaving it out, with the DC's pen and ROP2.
WINUSERAPI BOOL LineTo(HDC dc, int x, int y);
WINUSERAPI BOOL Polyline(HDC dc, const POINT* points, int count);
WINUSERAPI BOOL PolylineTo(HDC dc, const POINT* points, int count);
// Outlined with the pen and filled with the brush; the right and bottom
// edges are left out, and with a null pen the fill is one pixel smaller.
WINUSERAPI BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
WINUSERAPI BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
WINUSERAPI BOOL Polygon(HDC dc, const POINT* points, int count);
WINUSERAPI BOOL PolyPolygon(HDC dc, const POINT* points, const INT* counts, int polygons);
// Fills with a brush (or a system colour index + 1) without the pen and the
// ROP2; the right and bottom edges are left out.
WINUSERAPI int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
WINUSERAPI int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
WINUSERAPI BOOL InvertRect(HDC dc, const RECT* rect);
// A dotted frame drawn with XOR: drawn twice it is gone.
WINUSERAPI BOOL DrawFocusRect(HDC dc, const RECT* rect);
// 3-D edges in the system colours.
WINUSERAPI BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags);

// ---- Regions and clipping --------------------------------------------------

WINUSERAPI HRGN CreateRectRgn(int left, int top, int right, int bottom);
WINUSERAPI HRGN CreateRectRgnIndirect(const RECT* rect);
WINUSERAPI BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
// Combines two regions into `dest` (which may be one of them); the result's
// kind (NULLREGION, SIMPLEREGION, COMPLEXREGION) or ERROR.
WINUSERAPI int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
WINUSERAPI BOOL EqualRgn(HRGN a, HRGN b);
WINUSERAPI int OffsetRgn(HRGN region, int dx, int dy);
WINUSERAPI int GetRgnBox(HRGN region, LPRECT box);
WINUSERAPI BOOL PtInRegion(HRGN region, int x, int y);
WINUSERAPI BOOL RectInRegion(HRGN region, const RECT* rect);
WINUSERAPI BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);
WINUSERAPI BOOL PaintRgn(HDC dc, HRGN region);
WINUSERAPI BOOL InvertRgn(HDC dc, HRGN region);
WINUSERAPI BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height);

// The clip region (device coordinates) is a copy of the region; null removes it.
WINUSERAPI int SelectClipRgn(HDC dc, HRGN region);
WINUSERAPI int ExtSelectClipRgn(HDC dc, HRGN region, int mode);
WINUSERAPI int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
WINUSERAPI int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
WINUSERAPI int OffsetClipRgn(HDC dc, int dx, int dy);
// The bounds of what can be drawn (logical coordinates).
WINUSERAPI int GetClipBox(HDC dc, LPRECT rect);
// 1 and a copy of the clip region in `region`, 0 when the DC has none, -1
// on error.
WINUSERAPI int GetClipRgn(HDC dc, HRGN region);
WINUSERAPI BOOL PtVisible(HDC dc, int x, int y);
WINUSERAPI BOOL RectVisible(HDC dc, const RECT* rect);

// ---- Palettes --------------------------------------------------------------

WINUSERAPI HPALETTE CreatePalette(const LOGPALETTE* palette);
// Selects a logical palette (background or foreground); the previous one.
WINUSERAPI HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL background);
// Maps the selected palette into the system palette; the number of entries
// that changed in it (0 when the palette was already realized).
WINUSERAPI UINT RealizePalette(HDC dc);
WINUSERAPI UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, LPPALETTEENTRY entries);
WINUSERAPI UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
WINUSERAPI BOOL ResizePalette(HPALETTE palette, UINT count);
WINUSERAPI UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF colour);
WINUSERAPI COLORREF GetNearestColor(HDC dc, COLORREF colour);
WINUSERAPI BOOL UnrealizeObject(HGDIOBJ object);
// The 256 entries of the system palette: the 20 static colours at 0 to 9 and
// 246 to 255, realized foreground palettes in between.
WINUSERAPI UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, LPPALETTEENTRY entries);
WINUSERAPI UINT GetSystemPaletteUse(HDC dc);
WINUSERAPI UINT SetSystemPaletteUse(HDC dc, UINT use);

WINUSERAPI BOOL GdiFlush(void);

}  // extern "C"

#define GetObject GetObjectA
#define CreateDC CreateDCA
#define CreateIC CreateICA
