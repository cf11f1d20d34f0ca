#pragma once
// Fonts and text.
//
// Faces come from the Liberation fonts that Debian ships
// (/usr/share/fonts/truetype/liberation), whose metrics match the faces the
// system names: "Arial", "Helvetica", "MS Sans Serif", "MS Shell Dlg",
// "System" and any unknown face draw with Liberation Sans, "Times New Roman",
// "Times" and "MS Serif" with Liberation Serif, "Courier New", "Courier" and
// fixed-pitch requests with Liberation Mono; a weight of 600 or more takes
// the bold face, lfItalic the italic one. A negative height is the em size
// in pixels, a positive one the cell height (ascent + descent).
//
// Metrics are the same on every machine: advance widths are the font's design
// widths scaled to the pixel size and rounded, ascent and descent its Windows
// ascent and descent, so tests can compare widths. Glyphs are rendered in
// one bit a pixel with the font's own hinting (no anti-aliasing), so text
// draws the same on every surface depth. Text bytes are Windows-1252.
// lfEscapement (tenths of a degree, counter-clockwise) turns the whole line.
//
// Left out: font enumeration, kerning, Unicode text, ClearType.

#include "win/ui/gdi.h"

#define LF_FACESIZE 32

typedef struct tagLOGFONTA {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  CHAR lfFaceName[LF_FACESIZE];
} LOGFONTA, *PLOGFONTA, *LPLOGFONTA;

typedef struct tagTEXTMETRICA {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
} TEXTMETRICA, *PTEXTMETRICA, *LPTEXTMETRICA;

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_REGULAR 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_HEAVY 900

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define OEM_CHARSET 255
#define OUT_DEFAULT_PRECIS 0
#define OUT_TT_PRECIS 4
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04

#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24

#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
#define DT_MODIFYSTRING 0x00010000
#define DT_WORD_ELLIPSIS 0x00040000
#define DT_HIDEPREFIX 0x00100000
#define DT_PREFIXONLY 0x00200000

extern "C" {

WINUSERAPI HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                             DWORD underline, DWORD strike_out, DWORD charset, DWORD out_precision,
                             DWORD clip_precision, DWORD quality, DWORD pitch_and_family, LPCSTR face);
WINUSERAPI HFONT CreateFontIndirectA(const LOGFONTA* font);
WINUSERAPI BOOL GetTextMetricsA(HDC dc, LPTEXTMETRICA metrics);
// The face name of the selected font as it was asked for; its length.
WINUSERAPI int GetTextFaceA(HDC dc, int size, LPSTR face);
WINUSERAPI UINT SetTextAlign(HDC dc, UINT align);
WINUSERAPI UINT GetTextAlign(HDC dc);

// Width and height of a line of text in the selected font.
WINUSERAPI BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, LPSIZE size);
WINUSERAPI BOOL GetTextExtentPointA(HDC dc, LPCSTR text, int length, LPSIZE size);
// How many characters fit in `max_extent` (fit), and the extent after each
// character (dx), besides the whole extent.
WINUSERAPI BOOL GetTextExtentExPointA(HDC dc, LPCSTR text, int length, int max_extent, LPINT fit, LPINT dx,
                                      LPSIZE size);
WINUSERAPI BOOL GetCharWidth32A(HDC dc, UINT first, UINT last, LPINT widths);
WINUSERAPI BOOL GetCharWidthA(HDC dc, UINT first, UINT last, LPINT widths);

// Draws text at a point by the DC's alignment, text colour and background
// mode (OPAQUE fills the text's cell with the background colour).
WINUSERAPI BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length);
// ETO_OPAQUE fills `rect` with the background colour, ETO_CLIPPED clips the
// text to it; `dx` gives the advance after each character.
WINUSERAPI BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length,
                            const INT* dx);
// Expands tabs to the given stops (none: every 8 average characters); the
// text's extent as MAKELONG(width, height).
WINUSERAPI LONG TabbedTextOutA(HDC dc, int x, int y, LPCSTR text, int length, int stops, const INT* positions,
                               int origin);
WINUSERAPI DWORD GetTabbedTextExtentA(HDC dc, LPCSTR text, int length, int stops, const INT* positions);
// Formats text in a rectangle (alignment, word breaks, '&' prefixes, tabs,
// end ellipsis, clipping to the rectangle unless DT_NOCLIP). Returns the
// height of the text (with DT_VCENTER or DT_BOTTOM the offset from the top
// to its bottom); DT_CALCRECT measures and draws nothing. A length of -1
// means the text up to its NUL.
WINUSERAPI int DrawTextA(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format);

}  // extern "C"

#define CreateFont CreateFontA
#define CreateFontIndirect CreateFontIndirectA
#define GetTextMetrics GetTextMetricsA
#define GetTextFace GetTextFaceA
#define GetTextExtentPoint32 GetTextExtentPoint32A
#define GetTextExtentPoint GetTextExtentPointA
#define GetTextExtentExPoint GetTextExtentExPointA
#define GetCharWidth32 GetCharWidth32A
#define GetCharWidth GetCharWidthA
#define TextOut TextOutA
#define ExtTextOut ExtTextOutA
#define TabbedTextOut TabbedTextOutA
#define GetTabbedTextExtent GetTabbedTextExtentA
#define DrawText DrawTextA
typedef LOGFONTA LOGFONT;
typedef TEXTMETRICA TEXTMETRIC;
