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

// IPLPatchDetect: looks for a patch code (four bars one above the other, in
// the top four inches) at `column`, or, when it is 0 or beyond the width, at
// ten columns across the page. *found is 1 and *code the code (1, 2, 4, 8,
// 16 or 32) when one was found, else both are 0. 0 after a search, found or
// not; -95 for an image narrower than 7 pixels; -108 for a null found or
// code pointer.
ZEXPORT ZERR WINAPI IPLPatchDetect(HIPLIMAGE image, DWORD column, BOOL* found, DWORD* code, DWORD* milliseconds);

// IPLLineHRemove: finds horizontal ruled lines at least `minLength` long and
// at most `maxThickness` lines thick (white gaps of up to `maxGap` columns
// bridged), follows each as it wanders (a line that drops more than 20
// degrees ends there), and erases it with `edgeClean` lines above and below.
// With `charProtect`, character strokes at most `charMaxWidth` wide that
// leave the line for at least `charMinHeight` lines are put back through the
// erased band. `count` (set to 0 first) counts the lines removed; the n-th
// line's start column, top line, thickness and length go to the tables
// given while n is below `capacity`. -24 for a negative size.
ZEXPORT ZERR WINAPI IPLLineHRemove(HIPLIMAGE image, LONG minLength, LONG maxThickness, LONG maxGap, LONG edgeClean,
                                   BOOL charProtect, LONG charMaxWidth, LONG charMinHeight, LPVOID reserved,
                                   DWORD* count, DWORD* startColumns, DWORD* topLines, DWORD* thicknesses,
                                   DWORD* lengths, DWORD capacity, DWORD* milliseconds);

// IPLLineVRemove: finds vertical ruled lines at least `minHeight` lines long
// and at most `maxWidth` columns wide, followed down the page across gaps of
// up to `maxGap` lines (a line that drifts sideways by more than 15 degrees
// ends there), and erases them; runs reaching out of a line by more than
// `edgeClean` columns (with `charProtect`, by at least `charMinHeight`) are
// only trimmed. With `charProtect`, more than `charMaxWidth` lines in a row
// that are not plainly the line's end the tracking. `count` (set to 0 first)
// counts the lines removed; the n-th line's start column, top line, width
// and length go to the tables given while n is below `capacity`. -24 for a
// negative size.
ZEXPORT ZERR WINAPI IPLLineVRemove(HIPLIMAGE image, LONG minHeight, LONG maxWidth, LONG maxGap, LONG edgeClean,
                                   BOOL charProtect, LONG charMaxWidth, LONG charMinHeight, LPVOID reserved,
                                   DWORD* count, DWORD* startColumns, DWORD* topLines, DWORD* widths,
                                   DWORD* lengths, DWORD capacity, DWORD* milliseconds);

// IPLDeshade: finds shaded fields (regular grids of small dots) on a bitonal
// page by the regularity of their dots, and with `remove` deletes the dots
// while keeping the strokes written over them. The page is examined in
// overlapping bands cut into blocks (an eighth of an inch, or half the
// minimum size); a block whose dot periods repeat across and down seeds a
// region, which grows sideways along its dots and up and down while the dot
// density holds. Dots count up to `dotWidth` x `dotHeight` pixels (at most
// 12 each); `threshold` is the percentage of the expected dots a block needs
// (0: 50; grids with a period above 9 always need 60). Regions narrower than
// `minWidth` or lower than `minHeight` once brought onto the page are not
// reported. `count` gets the number of regions, and the n-th region's
// geometry and usual dot width go to the tables given while n is below
// `capacity`. Removal deletes in each region the runs no longer than
// `horzAdjust` + the region's dot width (before and after the vertical
// pass), and keeps a pixel only when it is black on the next
// `vertAdjust` + dot height lines (at most 12) or on the line above;
// `showRegions` then frames each region. `removed` and `candidates` are the
// counts of the last speck pass (0 when none ran); the find and remove
// times are those of the two halves. The count and both times are 0 first.
// -24 for a negative size; a failure while finding reports no region and
// changes nothing, one while removing keeps the regions and the lines
// changed so far.
ZEXPORT ZERR WINAPI IPLDeshade(HIPLIMAGE image, BOOL remove, BOOL showRegions, LONG dotWidth, LONG dotHeight,
                               LONG horzAdjust, LONG vertAdjust, LONG threshold, LONG minWidth, LONG minHeight,
                               DWORD* count, DWORD capacity, LONG* tops, LONG* lefts, LONG* widths, LONG* heights,
                               LONG* dotWidths, LPVOID reserved, DWORD* removed, DWORD* candidates,
                               DWORD* findMilliseconds, DWORD* removeMilliseconds);
