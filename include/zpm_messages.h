#pragma once
// The process-module protocol shared by the frame, the modules and their
// callers: messages of ZPM_ProcessProc, command numbers and the base setting
// ids (group 0) that the frame and the modules by convention answer.

#include "win/types.h"

// Messages of ZPM_ProcessProc (private instance, message, id, index, value,
// size).
enum ZPMMessage : DWORD {
  ZPM_MSG_PRIVATE_SIZE = 0x1001,  // value: DWORD* receiving the private instance size; instance null
  ZPM_MSG_CREATE = 0x1002,        // value: ZCLSETTable* where the module stores its own table
  ZPM_MSG_DESTROY = 0x1003,       // sent last, also after a failed create
  ZPM_MSG_DIALOG = 0x100A,        // value: the parent window
  ZPM_MSG_GET = 0x100B,           // id: setting; index; value: the caller's buffer; size: its size
  ZPM_MSG_SET = 0x100C,           // id: setting; index; value: the number, or a pointer; size
  ZPM_MSG_RESERVED_D = 0x100D,
  ZPM_MSG_RESERVED_E = 0x100E,
  ZPM_MSG_COMMAND = 0x1020,       // id: the command number
};

// Command numbers of ZPM_MSG_COMMAND.
enum ZPMCommand : DWORD {
  ZPM_CMD_PROCESS = 1,         // process the current image (hID) or deliver the next page
  ZPM_CMD_ABORT = 2,
  ZPM_CMD_DEFAULTS = 3,        // write the defaults of the module's own settings
  ZPM_CMD_SAVE = 4,            // save them to the module's INI section
  ZPM_CMD_LOAD = 5,            // load them from it
  ZPM_CMD_STOP = 6,
  ZPM_CMD_DISK_JOB_START = 11,
  ZPM_CMD_DISK_JOB_END = 12,
  ZPM_CMD_OPEN_SOURCE = 51,
  ZPM_CMD_CLOSE_SOURCE = 52,
  ZPM_CMD_APPLY_SCANNER = 53,
  ZPM_CMD_READ_SCANNER = 54,
  ZPM_CMD_LOAD_SOURCE = 55,
};

// Base settings. The frame's own (every instance has them):
//   0x8001 `szZPMFilename`, 0x8002 `szZPMProcessProc`, 0x8008 `uMaxSettings`,
//   0x800C `hProcessDll`, 0x8014 `szIniFilename`, 0x8015 `szIniSectionname`,
//   0x8028 `dwfDialogUnitPref`, 0x802A `szDialogTitle`, 0x8038
//   `hAttributeStore`, 0x8039 `dwPrivateSetBase`.
// By convention in the modules' own tables: 0x8003 `szDescription`, 0x8004
//   `dwVersion`, 0x8005 `szVersion`, 0x8007 `dwZPMType`, 0x8009 `szHelpFile`,
//   0x800A `uActiveDialog`, 0x800B `hID`, 0x800D `hTable`, 0x800E
//   `dwExecuteTime`.
enum ZPMBaseSetting : DWORD {
  ZPM_SET_FILENAME = 0x8001,
  ZPM_SET_PROCESS_PROC = 0x8002,
  ZPM_SET_DESCRIPTION = 0x8003,
  ZPM_SET_VERSION = 0x8004,
  ZPM_SET_VERSION_TEXT = 0x8005,
  ZPM_SET_TYPE = 0x8007,
  ZPM_SET_MAX_SETTINGS = 0x8008,
  ZPM_SET_HELP_FILE = 0x8009,
  ZPM_SET_ACTIVE_DIALOG = 0x800A,
  ZPM_SET_IMAGE = 0x800B,
  ZPM_SET_PROCESS_DLL = 0x800C,
  ZPM_SET_TABLE = 0x800D,
  ZPM_SET_EXECUTE_TIME = 0x800E,
  ZPM_SET_INI_FILE = 0x8014,
  ZPM_SET_INI_SECTION = 0x8015,
  ZPM_SET_DIALOG_UNIT_PREF = 0x8028,
  ZPM_SET_DIALOG_TITLE = 0x802A,
  ZPM_SET_ATTRIBUTE_STORE = 0x8038,
  ZPM_SET_PRIVATE_SET_BASE = 0x8039,
};

// Text sizes of the base settings, terminator included.
#define ZPM_FILENAME_SIZE 256
#define ZPM_PROCESS_PROC_SIZE 40
#define ZPM_INI_FILE_SIZE 256
#define ZPM_INI_SECTION_SIZE 40
#define ZPM_DIALOG_TITLE_SIZE 80
