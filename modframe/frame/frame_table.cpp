// The frame settings every instance has, as one table per instance whose
// object is the frame header.

#include <cstddef>

#include "frame/header.h"
#include "zpm_setting_rows.h"

namespace zpm {
namespace {

#define AT(member) static_cast<DWORD>(offsetof(FrameHeader, member))

// Read-only and without range; 0x1C: never loaded from or saved to the INI
// file.
constexpr DWORD kReadOnly = ZCLSET_F_READONLY | ZCLSET_F_NORANGE;
constexpr DWORD kNotInIni = ZCLSET_F_NOINILOAD | ZCLSET_F_NOINISAVE | ZCLSET_F_NORANGE;

constexpr SettingRow kFrameRows[] = {
    {ZPM_SET_FILENAME, kReadOnly, ZCLSET_STRING, ZPM_FILENAME_SIZE, 1, AT(szZPMFilename), 0, 0, 0, "",
     "szZPMFilename"},
    {ZPM_SET_PROCESS_PROC, kReadOnly, ZCLSET_STRING, ZPM_PROCESS_PROC_SIZE, 1, AT(szZPMProcessProc), 0, 0, 0, "",
     "szZPMProcessProc"},
    {ZPM_SET_MAX_SETTINGS, kReadOnly, ZCLSET_UINT, 4, 1, AT(uMaxSettings), 0, 0, 0, nullptr, "uMaxSettings"},
    {ZPM_SET_PROCESS_DLL, kReadOnly, ZCLSET_DWORD, 4, 1, AT(hProcessDll), 0, 0, 0, nullptr, "hProcessDll"},
    {ZPM_SET_INI_FILE, ZCLSET_F_NORANGE, ZCLSET_STRING, ZPM_INI_FILE_SIZE, 1, AT(szIniFilename), 0, 0, 0,
     "ZPM.INI", "szIniFilename"},
    {ZPM_SET_INI_SECTION, ZCLSET_F_NORANGE, ZCLSET_STRING, ZPM_INI_SECTION_SIZE, 1, AT(szIniSectionname), 0, 0, 0,
     "", "szIniSectionname"},
    // Any unit preference within the bits 0x7 is taken, 0 included.
    {ZPM_SET_DIALOG_UNIT_PREF, ZCLSET_F_NORANGE | ZCLSET_F_FIXEDCAP | ZCLSET_F_ZEROOK, ZCLSET_FLAGS, 4, 1,
     AT(dwfDialogUnitPref), 0, 7, 4, nullptr, "dwfDialogUnitPref"},
    {ZPM_SET_DIALOG_TITLE, ZCLSET_F_NORANGE, ZCLSET_STRING, ZPM_DIALOG_TITLE_SIZE, 1, AT(szDialogTitle), 0, 0, 0,
     "", "szDialogTitle"},
    {ZPM_SET_ATTRIBUTE_STORE, kNotInIni, ZCLSET_DWORD, 4, 1, AT(hAttributeStore), 0, 0, 0, nullptr,
     "hAttributeStore"},
    {ZPM_SET_PRIVATE_SET_BASE, kNotInIni, ZCLSET_DWORD, 4, 1, AT(dwPrivateSetBase), 0, 0, 0, nullptr,
     "dwPrivateSetBase"},
};

#undef AT

}  // namespace

ZERR build_frame_table(FrameHeader* header) {
  ZCLSETTable table = 0;
  if (ZERR status = ZCLSETTableCreate(&table)) return status;
  header->frameTable = table;
  if (ZERR status = add_rows(table, kFrameRows)) return status;
  if (ZERR status = ZCLSETTableInitialize(table, header)) return status;
  DWORD count = 0;
  if (ZERR status = ZCLSETRecCnt(table, &count)) return status;
  header->uMaxSettings = count;
  return ZERR_OK;
}

}  // namespace zpm
