#pragma once
// ZCL310 coordinate mapping. A display shows an image scaled, turned by a
// quarter-turn multiple and shifted into a window; a mapping context converts
// points and rectangles along that chain and back, with the rounding of the
// geometry functions (zcl/geometry.h), so that a rectangle picked on the
// screen lands on the image pixels the display drew. The four spaces:
//   L    image (logical) pixels;
//   S    scaled image pixels (L times the scale factors);
//   SRN  scaled, rotated and normalised: S turned by the rotation and
//        shifted so that the turned image starts at (0, 0);
//   D    display: SRN shifted by the display offset.
//
// Every function returns a ZERR. Statuses: ZERR_MAP_BAD_PARAM (-31472),
// ZERR_MAP_BAD_HANDLE (-31473: no context, or one without the signature that
// ZCLMapInit writes), ZERR_BAD_ROTATION (-31476), ZERR_DIV_ZERO (-31484: a
// zero denominator, or a zero numerator on the way back to L),
// ZERR_MUL_OVERFLOW (-31487, 16-bit variants), ZERR_NULL_POINTER (-31477: a
// null point, rectangle or parameter record). A failing call changes nothing.
//
// The functions without "32" keep the 16-bit range of the older interface:
// they work on a copy of the context, write the context back with every
// coordinate field cut to its sign-extended low 16 bits, and store the point
// or rectangle cut the same way, returning ZERR_MUL_OVERFLOW when it did not
// fit (the caller still gets the cut value).
//
// A context is used by one thread at a time.

#include "win/types.h"
#include "zcl/export.h"
#include "zcl/geometry.h"
#include "zerr.h"

enum : ZERR {
  ZERR_MAP_BAD_PARAM = -31472,   // "Bad parameter"
  ZERR_MAP_BAD_HANDLE = -31473,  // "Bad mapping handle"
};

// Rectangles (left, top, right, bottom) and points of each space.
typedef RECT LRect;
typedef RECT SRect;
typedef RECT SRNRect;
typedef RECT DRect;
typedef POINT LPt;
typedef POINT SPt;
typedef POINT SRNPt;
typedef POINT DPt;

// What a display shows: 12 signed 32-bit words.
typedef struct ZCLMapParams {
  LONG lImageWidth;       // > 0
  LONG lImageHeight;      // > 0
  LRect rcView;           // the part of the image shown, in L space
  ZCLScaleFactors sf;     // one word: x num, x den, y num, y den
  LONG lRotation;         // degrees, any quarter-turn multiple
  LONG lDispOriginX;      // where the view's top-left corner lands,
  LONG lDispOriginY;      // plus the offset below
  LONG lDispOffsetX;
  LONG lDispOffsetY;
} ZCLMapParams;
static_assert(sizeof(ZCLMapParams) == 48, "12 words");

#define ZCL_MAP_SIGNATURE 0x80806577u

// The context, allocated by the caller (ZCLMapCxtSize bytes).
typedef struct ZCLMapCxt {
  DWORD dwSignature;       // ZCL_MAP_SIGNATURE once initialised
  ZCLMapParams params;     // as last set
  LONG lRotation;          // in effect: 0, 90, 180 or 270
  ZCLScaleFactors sf;      // in effect
  POINT ptNormOffset;      // added after rotating: the turned image starts at (0, 0)
  POINT ptDispOffset;      // added from SRN to D
  SRNRect rcImage;         // the whole image in SRN space
  POINT ptScratch[3];      // reserved for use during a conversion
} ZCLMapCxt;
static_assert(sizeof(ZCLMapCxt) == 116, "the size callers allocate");

// The size of a context in bytes: 116.
ZCLAPI DWORD ZCLMapCxtSize(void);

// Writes the signature and the defaults: image 1 x 1, view (0, 0, 1, 1),
// scale 1/1 on both axes, rotation 0, display origin and offset 0. Returns 0
// (ZERR_MAP_BAD_HANDLE for a null context).
ZCLAPI ZERR ZCLMapInit(ZCLMapCxt* cxt);

// Sets the context from the parameters: the rotated image is normalised to
// start at (0, 0) in SRN, and the view's top-left corner is placed at the
// display origin plus offset. ZERR_MAP_BAD_PARAM when width or height is not
// positive, ZERR_DIV_ZERO for a zero denominator, ZERR_BAD_ROTATION for an
// angle that is not a quarter-turn multiple. The 16-bit variant also writes
// the caller's record back cut to 16 bits.
ZCLAPI ZERR ZCLMapSetParams(ZCLMapCxt* cxt, ZCLMapParams* params);
ZCLAPI ZERR ZCL32MapSetParams(ZCLMapCxt* cxt, const ZCLMapParams* params);

// Copies the stored parameters out (the 16-bit variant cut to 16 bits).
ZCLAPI ZERR ZCLMapGetParams(ZCLMapCxt* cxt, ZCLMapParams* params);
ZCLAPI ZERR ZCL32MapGetParams(const ZCLMapCxt* cxt, ZCLMapParams* params);

// Points, converted in place.
//   L -> S:    x' = (x * xNum + xDen - 1) / xDen, y' likewise;
//   S -> L:    x' = x * xDen / xNum, y' likewise;
//   S -> SRN:  rotate (90: (x, y) -> (-y, x); 180: (-x, -y); 270: (y, -x)),
//              then add the normalising offset; SRN -> S undoes it;
//   SRN -> D:  add the display offset; D -> SRN subtracts it.
ZCLAPI ZERR ZCLMapLPtToSPt(ZCLMapCxt* cxt, POINT* pt);
ZCLAPI ZERR ZCLMapSPtToSRNPt(ZCLMapCxt* cxt, POINT* pt);
ZCLAPI ZERR ZCLMapSRNPtToDPt(ZCLMapCxt* cxt, POINT* pt);
ZCLAPI ZERR ZCLMapSPtToLPt(ZCLMapCxt* cxt, POINT* pt);
ZCLAPI ZERR ZCLMapSRNPtToSPt(ZCLMapCxt* cxt, POINT* pt);
ZCLAPI ZERR ZCLMapDPtToSRNPt(ZCLMapCxt* cxt, POINT* pt);
ZCLAPI ZERR ZCL32MapLPtToSPt(ZCLMapCxt* cxt, POINT* pt);
ZCLAPI ZERR ZCL32MapSPtToSRNPt(ZCLMapCxt* cxt, POINT* pt);
ZCLAPI ZERR ZCL32MapSRNPtToDPt(ZCLMapCxt* cxt, POINT* pt);
ZCLAPI ZERR ZCL32MapSPtToLPt(ZCLMapCxt* cxt, POINT* pt);
ZCLAPI ZERR ZCL32MapSRNPtToSPt(ZCLMapCxt* cxt, POINT* pt);
ZCLAPI ZERR ZCL32MapDPtToSRNPt(ZCLMapCxt* cxt, POINT* pt);

// Rectangles, converted in place: the corners (left, top) and
// (right, bottom) go as points and the result is ordered (left <= right,
// top <= bottom). L -> S and S -> L convert the extent on its own and add it
// to the first corner, so L -> S equals ZCL32ScaleRect.
ZCLAPI ZERR ZCLMapLRectToSRect(ZCLMapCxt* cxt, RECT* rect);
ZCLAPI ZERR ZCLMapSRectToSRNRect(ZCLMapCxt* cxt, RECT* rect);
ZCLAPI ZERR ZCLMapSRNRectToDRect(ZCLMapCxt* cxt, RECT* rect);
ZCLAPI ZERR ZCLMapDRectToSRNRect(ZCLMapCxt* cxt, RECT* rect);
ZCLAPI ZERR ZCLMapSRNRectToSRect(ZCLMapCxt* cxt, RECT* rect);
ZCLAPI ZERR ZCLMapSRectToLRect(ZCLMapCxt* cxt, RECT* rect);
ZCLAPI ZERR ZCL32MapLRectToSRect(ZCLMapCxt* cxt, RECT* rect);
ZCLAPI ZERR ZCL32MapSRectToSRNRect(ZCLMapCxt* cxt, RECT* rect);
ZCLAPI ZERR ZCL32MapSRNRectToDRect(ZCLMapCxt* cxt, RECT* rect);
ZCLAPI ZERR ZCL32MapDRectToSRNRect(ZCLMapCxt* cxt, RECT* rect);
ZCLAPI ZERR ZCL32MapSRNRectToSRect(ZCLMapCxt* cxt, RECT* rect);
ZCLAPI ZERR ZCL32MapSRectToLRect(ZCLMapCxt* cxt, RECT* rect);

// One-call mapping of a rectangle between image and display for a view of
// the whole image with display origin (0, 0): L -> S -> SRN -> D, and back
// for ZCLDRectToLRect. factors points at the scale factors word; rotation in
// degrees. Statuses of ZCLMapSetParams, ZERR_NULL_POINTER for a null factors
// pointer or rectangle. The 16-bit variants store the rectangle cut to 16
// bits without reporting ZERR_MUL_OVERFLOW.
ZCLAPI ZERR ZCLLRectToDRect(LONG width, LONG height, const ZCLScaleFactors* factors, LONG rotation,
                            LONG dispOffsetX, LONG dispOffsetY, RECT* rect);
ZCLAPI ZERR ZCL32LRectToDRect(LONG width, LONG height, const ZCLScaleFactors* factors, LONG rotation,
                              LONG dispOffsetX, LONG dispOffsetY, RECT* rect);
ZCLAPI ZERR ZCLDRectToLRect(LONG width, LONG height, const ZCLScaleFactors* factors, LONG rotation,
                            LONG dispOffsetX, LONG dispOffsetY, RECT* rect);
ZCLAPI ZERR ZCL32DRectToLRect(LONG width, LONG height, const ZCLScaleFactors* factors, LONG rotation,
                              LONG dispOffsetX, LONG dispOffsetY, RECT* rect);
