// The rescan pass: the page the board holds processed again with the
// current settings (scaled, the automatic modes held off where an override
// asks), and Apply, which runs it and shows the new page to the plug-ins.


#include "duvizurez.h"
#include "zpm_messages.h"

namespace ospreyhub {
namespace {

constexpr DWORD kWrenEnable = 0x100F0801;
constexpr DWORD kWrenRescan = 0x100F080D;
constexpr DWORD kRescanFirstPageOnly = 0x100F081A;
constexpr DWORD kZoomHorz = 0x100F0413;
constexpr DWORD kZoomVert = 0x100F0414;
constexpr DWORD kZoomEnable = 0x100F041B;
constexpr DWORD kSchedulerImage = 0x800B;
constexpr ZERR kNoPageYet = -115;
constexpr ZERR kTimeout = -28;
constexpr DWORD kRetryMs = 2;
constexpr DWORD kGiveUpMs = 600'000;
constexpr const char* kPublishedName = "OspreyTempDibMapFile";
constexpr DWORD kPublishAttribute = 227;

// The override and enable setting of the two automatic modes.
struct AutoMode {
  DWORD override_id;
  DWORD enable_id;
};
constexpr AutoMode kAutoModes[2] = {
    {Osprey_SettingID_AutoBrightnessOverride, Osprey_SettingID_AutoBrightnessEnable},
    {Osprey_SettingID_AutoContrastOverride, Osprey_SettingID_AutoContrastEnable},
};
// Marks a mode the pass did not switch off, so the cleanup leaves its enable setting alone.
constexpr LONG kNotHeld = -1;

ZERR publish(ImageDesc image, const char* name) {
  ZERR status = ZERR_OK;
  SetImageAttr(image, kPublishAttribute, reinterpret_cast<LPARAM>(name), &status);
  return status;
}

}  // namespace

void CDuvizurEZ::drop_current_image() {
  if (currentImage != 0) DeleteImageDesc(currentImage);
  // Zeroing the handle keeps the destructor or the next rescan from deleting the same image twice.
  currentImage = 0;
}

ZERR CDuvizurEZ::rescan(LONG type) {
  const HCURSOR previous = SetCursor(LoadCursor(0, IDC_WAIT));
  LONG remembered[2] = {kNotHeld, kNotHeld};
  // 100 is what the cleanup writes back if the steps stop before the zoom is read.
  WORD zoom[2] = {100, 100};
  ZERR status = ZERR_OK;
  if (zpm != 0) status = rescan_steps(type, remembered, zoom);
  // Runs whether the steps succeeded or returned early; the caller still gets the status of the
  // steps.
  if (zpm != 0) rescan_cleanup(remembered, zoom);
  SetCursor(previous);
  return status;
}

// Fills remembered and zoom as it goes, so an early return at any step leaves the cleanup what it
// needs to restore the settings.
ZERR CDuvizurEZ::rescan_steps(LONG type, LONG remembered[2], WORD zoom[2]) {
  drop_current_image();
  for (size_t i = 0; i < 2; ++i) {
    ZERR status = ZERR_OK;
    const LONG override_value = get_long(kAutoModes[i].override_id, &status);
    LONG capability = 0;
    // A mode is held off only when its override is set and the choice at index -3 is nonzero. A
    // failed read of either skips the mode without ending the pass.
    if (status == ZERR_OK && override_value != 0 &&
        settings.GetChoiceLong(kAutoModes[i].enable_id, -3, &capability) == ZERR_OK && capability != 0) {
      // Read before the 0 is written: an enable of 1 is remembered as 1, held at 0 during the pass
      // and set to 1 again by the cleanup.
      remembered[i] = get_long(kAutoModes[i].enable_id, &status);
      if (status == ZERR_OK) status = set_long(kAutoModes[i].enable_id, 0);
      if (status != ZERR_OK) return status;
    }
  }
  ZERR status = ZERR_OK;
  const LONG scale = get_long(Osprey_SettingID_RescanScaleFactor, &status);
  if (status != ZERR_OK) return status;
  // Type 2 writes 0 here and 1 to the first-page switch; other types, such as the 1 from Apply,
  // write the reverse.
  if (status = board_write(kWrenRescan, type == 2 ? 0 : 1); status != ZERR_OK) return status;
  if (status = board_write(kRescanFirstPageOnly, type == 2 ? 1 : 0); status != ZERR_OK) return status;
  if (status = board_write(kWrenEnable, 1); status != ZERR_OK) return status;
  const DWORD zoom_ids[2] = {kZoomHorz, kZoomVert};
  for (size_t i = 0; i < 2; ++i) {
    WORD value = 100;
    // Called directly because the zoom is a 2-byte setting and ReadSetting asks for 4. A failed
    // read keeps the 100 and the pass goes on. This must precede the writes below, which replace
    // the old zoom.
    if (ZPM_CallProcessProc(zpm, ZPM_MSG_GET, zoom_ids[i], 0, reinterpret_cast<DWORD_PTR>(&value), 2) == ZERR_OK)
      zoom[i] = value;
  }
  if (status = board_write(kZoomEnable, 1); status != ZERR_OK) return status;
  for (DWORD id : zoom_ids) {
    if (status = board_write(id, static_cast<WORD>(scale), 2); status != ZERR_OK) return status;
  }
  if (status = ZPM_CallProcessProc(zpm, ZPM_MSG_COMMAND, 451, 0, 0, 0); status != ZERR_OK) return status;
  if (status = run_page(); status != ZERR_OK) return status;
  DWORD image = 0;
  if (status = board_read(kSchedulerImage, &image); status != ZERR_OK) return status;
  // Stored before the last write, so the hub already owns the image if that write fails and a
  // later drop_current_image deletes it.
  currentImage = static_cast<ImageDesc>(image);
  return board_write(kWrenRescan, 0);
}

// Command 1 until the board has the page: -115 is asked again after a
// short rest, for at most ten minutes of the platform clock.
ZERR CDuvizurEZ::run_page() {
  const DWORD start = GetTickCount();
  for (;;) {
    const ZERR status = ZPM_CallProcessProc(zpm, ZPM_MSG_COMMAND, 1, 0, 0, 0);
    if (status != kNoPageYet) return status;
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 is
    // 0x200, or 512 ms. The test follows the call, so the command is sent at least once.
    if (GetTickCount() - start > kGiveUpMs) return kTimeout;
    Sleep(kRetryMs);
  }
}

// Ignores the status of each write, so one failure does not keep the remaining settings from being
// restored.
void CDuvizurEZ::rescan_cleanup(const LONG remembered[2], const WORD zoom[2]) {
  for (size_t i = 0; i < 2; ++i) {
    if (remembered[i] != kNotHeld) set_long(kAutoModes[i].enable_id, remembered[i]);
  }
  board_write(kWrenRescan, 0);
  board_write(kRescanFirstPageOnly, 0);
  board_write(kZoomEnable, 0);
  board_write(kZoomHorz, zoom[0], 2);
  board_write(kZoomVert, zoom[1], 2);
}

STDMETHODIMP CDuvizurEZ::Apply() {
  ZERR status = ZERR_OK;
  try {
    status = rescan(1);
  } catch (...) {
    MessageBoxA(0, "Fatal error (GPF) ocurred duing rescan.", "Clear Vane", MB_OK);
    return fold(-1);
  }
  if (status == ZERR_OK) {
    // A failure here returns before any plug-in is notified.
    if (ZERR published = publish(currentImage, kPublishedName); published != ZERR_OK) return fold(published);
  }
  IOspreyAll* notified = interventionRunning ? viewer : tabDialog;
  // The plug-in is told of a failed rescan too, in folded form: a timeout of -28 arrives as
  // 0x2FFE4. The pointer is null before the plug-ins are created and after Terminate.
  if (notified != nullptr) notified->OnUpdate(fold(status));
  // The name is replaced by null only after OnUpdate has returned, so it stays set on the image
  // throughout that call.
  return fold(publish(currentImage, nullptr));
}

}  // namespace ospreyhub
