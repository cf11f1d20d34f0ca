// Command 5: the module's reading options from its INI section. Each value
// goes through the module's own set rules, as a set message does, so the file
// can hold what a set takes ("every width class", 0) and nothing it refuses
// (symbologies the engine cannot read together).

#include <array>
#include <memory>

#include "module/instance.h"
#include "zcl/profile.h"
#include "zpm_setting_rows.h"

namespace bar {
namespace {

constexpr DWORD kNotLoaded = ZCLSET_F_READONLY | ZCLSET_F_NOINILOAD;

ZERR frame_text(BarInstance& self, DWORD id, char* text, DWORD size) {
  return ZPM_DefProcessProc(&self, ZPM_MSG_GET, id, 0, reinterpret_cast<DWORD_PTR>(text), size);
}

// One key: an absent or empty key keeps the value, as the frame's load does.
ZERR load_row(BarInstance& self, const zpm::SettingRow& row, const char* file, const char* section) {
  std::array<char, 257> text{};
  ZERR status = ZCLGetProfileString(section, row.name, "", text.data(), text.size(), file);
  if (status != ZERR_OK && status != ZERR_BUFFER_SMALL) return status;
  if (text[0] == '\0') return ZERR_OK;
  LONG number = 0;
  if ((status = ZCLGetProfileLong(section, row.name, static_cast<LONG>(row.defaultValue), &number, file))) {
    return status;
  }
  return set_setting(self, row.id, 0, static_cast<DWORD>(number), sizeof number);
}

}  // namespace

ZERR load_settings(BarInstance& self) {
  char file[ZPM_INI_FILE_SIZE] = "";
  char section[ZPM_INI_SECTION_SIZE] = "";
  if (ZERR status = frame_text(self, ZPM_SET_INI_FILE, file, sizeof file)) return status;
  if (ZERR status = frame_text(self, ZPM_SET_INI_SECTION, section, sizeof section)) return status;
  // A refused value leaves every option as it was before the load.
  const auto before = std::make_unique<BarInstance>(self);
  for (const zpm::SettingRow& row : setting_rows()) {
    if (row.flags & kNotLoaded) continue;
    if (ZERR status = load_row(self, row, file, section)) {
      self = *before;
      return status;
    }
  }
  return ZERR_OK;
}

}  // namespace bar
