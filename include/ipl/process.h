#pragma once
// Page clean-up: the processing driver that runs every clean-up step the
// settings switch on, in one fixed order, and the small image operations it
// uses directly (clipping, zone blanking, inverting bytes).

#include "filterhub.h"
#include "ipl/context.h"
#include "ipl/settings.h"
#include "win/types.h"
#include "zerr.h"

// IPLImageProcess: copies the source page into an in-memory working image
// (run-transition lines; the settings' copy options apply), runs the steps
// the settings switch on in this order, and copies the result into the
// destination:
//   clip (bPickRectEnabled, clipPickRect adjusted in place), rotation
//   (uRotation other than 1), patch code (bPatchDetect), border
//   (bBorderRemove), specks and streaks (bSpecRemove), skew (bSkewDetect or
//   bSkewCorrect: -33), shade (bShadeFind or bShadeRemove), filter
//   (bFilterEnable with a dwFilterAlgorithm), barcode (bBarReadEnable or
//   bBarLearnEnable: -33), vertical lines (bLineVRemove), horizontal lines
//   (bLineHRemove), zone blank (bZoneBlankEnabled, clipZoneClip adjusted in
//   place), scale (bScaleImage).
// Each step's elapsed milliseconds go to its time property, the whole run's
// to dwElapTime; every time is cleared first. A step that is off clears its
// results (bPatchFound, uPatchCode, dwSpecsRemoved, dwSpecCandidates,
// nSkewAngle, uSkewPitch, uBarNumFound, uLineVNumLines, uLineHNumLines).
// A destination in memory that is not the source is itself the working image;
// source and destination may be the same descriptor.
// Returns 0 or the first failing status; the steps after a failure do not
// run, the results of those that ran stay, and a destination that is not the
// working image then receives nothing. -16 for a bad settings handle.
ZEXPORT ZERR WINAPI IPLImageProcess(HIPLSETTINGS settings, ImageDesc source, ImageDesc destination);

// IPLClipAdjust: brings a clip rectangle onto an image of width x height,
// in place (signed comparisons, in this order): a top at or below the last
// line becomes 0, a left at or right of the last column 0; a width or height
// of 0 reaches the edge; a rectangle reaching past the right or bottom edge
// is cut there; a negative top or left becomes 0 and a negative width or
// height reaches the edge. Returns the rectangle; null is ignored.
ZEXPORT IPLClipRect* WINAPI IPLClipAdjust(IPLClipRect* rect, LONG width, LONG height);

// IPLImageClip: fills the empty `destination` with the part of `source`
// inside `rect`, which is first adjusted in place (IPLClipAdjust). A bitonal
// source gives run-transition lines (the source is turned into them in
// place), a multi-bit one raw lines. `milliseconds` (optional) gets the
// elapsed time. -16 for a bad handle, -108 for a null rectangle, -7 for a
// source without lines, -8 for a destination that has lines, -24 for a
// rectangle that holds no pixel of the source (empty image); otherwise the
// status of the first failing property set or line store (the destination
// may then hold part of the lines).
ZEXPORT ZERR WINAPI IPLImageClip(HIPLIMAGE source, HIPLIMAGE destination, IPLClipRect* rect, DWORD* milliseconds);

// IPLZoneBlank: makes `rect` (adjusted in place) white (`white` non-zero) or
// black on a bitonal image, turned into run-transition lines first.
// `milliseconds` (optional) gets the elapsed time. -108 for a null rectangle;
// -24 for an empty image; the statuses of opening the lines as the clean-up
// steps do (-16, -147, -148, -7, -15, -22); -9 when memory is short.
ZEXPORT ZERR WINAPI IPLZoneBlank(HIPLIMAGE image, IPLClipRect* rect, BOOL white, DWORD* milliseconds);

// IPLInvertColor: complements every byte of the buffer. No status; a null
// buffer is ignored.
ZEXPORT void WINAPI IPLInvertColor(LPVOID buffer, DWORD bytes);
