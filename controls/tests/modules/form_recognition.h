#pragma once
// The form recognition test module (ZTFORMS.ZPM): a process module in the
// form recognition place of a session's chain that keeps the template list
// and the recognition settings of group 0x100D as the real module does, and
// reports for each page the results a test scripted for it.
//
// The session reaches the settings by their low word (the module's private
// set base is kZtfSetBase). Templates: uFormListMod written with index n
// (1 to count + 1) inserts an empty template at n, read with index n removes
// template n; the per-template settings take the 0-based template as their
// index; mptrUser1 and mptrUser2 read as a pointer to the module's copy of
// the text. A test talks to the module through its process procedure with
// the private ids below (message 0x100C, index 0).

#include "win/types.h"
#include "zerr.h"

#define ZTF_MAX_TEMPLATES 100
#define ZTF_MAX_SCRIPT 16
#define kZtfSetBase 0x6000u

// One page's results: the templates of the candidates in order (0-based)
// and, per template, the confidence (0 to 1000) and registration offsets.
typedef struct ZtfPageResult {
  DWORD candidates;
  DWORD order[ZTF_MAX_TEMPLATES];
  DWORD confidence[ZTF_MAX_TEMPLATES];
  LONG horz[ZTF_MAX_TEMPLATES];
  LONG vert[ZTF_MAX_TEMPLATES];
  LONG horzErr[ZTF_MAX_TEMPLATES];
  LONG vertErr[ZTF_MAX_TEMPLATES];
} ZtfPageResult;

enum ZtfControl : DWORD {
  // value: the capability of bEnable (0: the family is not capable).
  ZTF_SET_CAPABLE = 0x7F00,
  // value: the capability of bEnableBack.
  ZTF_SET_BACK_CAPABLE = 0x7F01,
  // value: const ZtfPageResult*, size: its bytes; the current results.
  ZTF_SET_RESULTS = 0x7F02,
  // value: const ZtfPageResult* (an array), size: their bytes; page k of
  // the next pages processed takes entry k (the last one repeats).
  ZTF_SET_SCRIPT = 0x7F03,
  // value: a status every read of the capability answers (0: none).
  ZTF_SET_CAP_FAILURE = 0x7F04,
};
// Read only (message 0x100B): how often the templates were learned, and
// how many pages were processed.
enum ZtfReport : DWORD {
  ZTF_GET_LEARNED = 0x7F10,
  ZTF_GET_PAGES = 0x7F11,
};
