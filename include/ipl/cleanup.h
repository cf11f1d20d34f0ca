#pragma once
// Clean-up steps on bitonal images held as run-transition lines: border,
// speck and streak removal, ruled-line removal and patch-code detection.
// Each turns the image into run-transition lines in place first and edits the
// lines in place. Besides its own statuses, each returns those of opening the
// lines: -16 for a bad handle, -147 / -148 for an image that is not 1 bit
// 1 sample, -7 for an image without lines, -15 for one whose lines are not
// all stored, -22 for a malformed line, -9 when memory is short.
// Elapsed milliseconds (timeGetTime) go to the optional `milliseconds`.

#include "ipl/context.h"
#include "ipl/settings.h"
#include "win/types.h"
#include "zerr.h"

// IPLBorderRemove: on every line, the black runs touching the left or right
// edge, with the runs chained to them across white gaps of at most
// `noiseWidth` columns, become white (the left side over all lines first).
// *changed (required: -32502 when null, nothing touched) is 1 when any line
// had such a border. -24 for a negative noise width.
ZEXPORT ZERR WINAPI IPLBorderRemove(HIPLIMAGE image, LONG noiseWidth, LPVOID reserved, BOOL* changed,
                                    DWORD* milliseconds);

// IPLDespeckle: in `area` (null: the whole image; adjusted with IPLClipAdjust
// on a copy), every black run that starts in the area's columns and is no
// longer than the larger of the speck and streak widths is a candidate. A
// candidate no longer than `streakWidth` (with `streaks` on) is deleted at
// once; otherwise (with `specks` on) the blob it tops, its runs joined by
// sides or corners, is traced and deleted when it fits `speckWidth` columns
// and `speckHeight` lines. The scan runs top to bottom, left to right.
// `removed` counts deleted streaks and blobs, `candidates` the candidates;
// both and the time are written also after a failure. -4 when a blob within
// the limits has more than 512 runs; -24 for a negative width or height.
ZEXPORT ZERR WINAPI IPLDespeckle(HIPLIMAGE image, const IPLClipRect* area, BOOL specks, BOOL streaks,
                                 LONG speckWidth, LONG speckHeight, LONG streakWidth, LPVOID reserved,
                                 DWORD* removed, DWORD* candidates, DWORD* milliseconds);
