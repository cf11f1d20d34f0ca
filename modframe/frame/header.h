#pragma once
// The frame header in front of every module's private instance, and the
// frame's list of live instances.

#include <cstddef>

#include "zcl310.h"
#include "zpm310.h"

namespace zpm {

struct FrameHeader {
  char tag[4];                  // ".zpm"
  ZCLSETTable frameTable;       // the frame settings, one table per instance
  DWORD uMaxSettings;           // entries of the frame table
  DWORD processId;              // of the creating thread; recorded only
  DWORD threadId;
  DWORD privateSize;
  HMODULE hProcessDll;
  ZPMProcessProc entry;
  char szZPMFilename[ZPM_FILENAME_SIZE];
  char szZPMProcessProc[ZPM_PROCESS_PROC_SIZE];
  char szIniFilename[ZPM_INI_FILE_SIZE];
  char szIniSectionname[ZPM_INI_SECTION_SIZE];
  ZCLSETTable privateTable;     // the module's own table, written by it at create
  DWORD dwfDialogUnitPref;
  char szDialogTitle[ZPM_DIALOG_TITLE_SIZE];
  ZASStore hAttributeStore;
  DWORD dwPrivateSetBase;
  ZPMHandle self;               // this instance's token
};

constexpr char kTag[4] = {'.', 'z', 'p', 'm'};

// The private instance follows the header at a 16-byte boundary.
constexpr size_t kHeaderSize = (sizeof(FrameHeader) + 15) & ~size_t{15};

inline void* private_of(FrameHeader* header) { return reinterpret_cast<char*>(header) + kHeaderSize; }

// The header of a live instance, or null.
FrameHeader* resolve(ZPMHandle handle);

// The header whose private instance is at `instance`, or null. Found in the
// list of live instances, so a stray pointer is never read.
FrameHeader* header_of(const void* instance);

// Entered when the private instance is known, left before the block is
// freed.
void register_instance(FrameHeader* header);
void unregister_instance(FrameHeader* header);

// Builds the frame table of a new header and writes its defaults.
ZERR build_frame_table(FrameHeader* header);

}  // namespace zpm
