#pragma once
// The test settings module (ZDT*.ZPM): a process module whose settings a
// test sets row by row, standing in for the image-cleanup, recognition and
// software-engine modules that own the pages' settings. One source is built
// into a file per kind (its description makes a scheduler put it in that
// kind's place of the session): ZDTDESKW.ZPM deskew, ZDTBARCD.ZPM barcode,
// ZDTPATCH.ZPM patch code, ZDTSPECK.ZPM despeckle, ZDTBORDR.ZPM border
// removal, ZDTSHADE.ZPM deshade, ZDTLINES.ZPM line removal, ZDTFILTR.ZPM
// image filter, ZDTFORMS.ZPM form recognition, and ZDTENGIN.ZPM, a software
// image source's engine.
//
// The session reaches a module's settings by their low word (the module's
// private set base is kZdtSetBase). A test talks to the module through its
// process procedure with the private ids below. Setting 23 keeps a software
// source's configuration text (79 characters). An instance that a caller
// makes itself takes its uActiveDialog maximum from ZDT_DIALOG_MAXIMUM, and
// its dialog, when it runs, takes the configuration ZDT_DIALOG_CONFIG names.

#include "win/types.h"
#include "zerr.h"

// One setting of the module. Numbers of types 3 and 8 answer only 2-byte
// reads and writes, type 11 is a text, type 15 a Funit whose limits hold
// only values of their own unit; every other type is 32-bit.
typedef struct ZdtSetting {
  DWORD id;          // the session's id (only its low word counts)
  DWORD type;        // as selector -7 reports it
  LONG minimum;      // selector -3
  LONG maximum;      // selector -4
  LONG capability;   // selector -1
  LONG value;
  char text[256];    // type 11
} ZdtSetting;

#define ZDT_MAX_SETTINGS 64

// A scripted page result: while the module holds page `page` (1 = the first
// page it processed), a read of setting `id` (its low word) at selector
// `index` (0 or above) answers `value`, or `text` for a text setting, in
// place of the setting's row. A page without results reads the rows.
typedef struct ZdtPageResult {
  DWORD page;
  DWORD id;
  LONG index;
  LONG value;
  char text[256];
} ZdtPageResult;

#define ZDT_MAX_RESULTS 64
#define kZdtSetBase 0x6000u

// Private ids (message 0x100C, index 0).
enum ZdtControl : DWORD {
  ZDT_SET_ROWS = 0x7F00,         // value: const ZdtSetting*, size: their bytes; replaces every row
  ZDT_SET_DIALOG_MAX = 0x7F01,   // value: uActiveDialog's maximum (0: the module has no dialog)
  ZDT_SET_DIALOG_RESULT = 0x7F02,  // value: what message 0x100A answers
  ZDT_SET_PAGE_RESULTS = 0x7F03,   // value: const ZdtPageResult*, size: their bytes; replaces every result
};
// Read only (message 0x100B): how often 0x100A was sent, and the last
// uActiveDialog set.
enum ZdtReport : DWORD {
  ZDT_GET_DIALOG_CALLS = 0x7F10,
  ZDT_GET_ACTIVE_DIALOG = 0x7F11,
  ZDT_GET_PAGES = 0x7F12,  // the pages processed (command 1) since the results were set
};
