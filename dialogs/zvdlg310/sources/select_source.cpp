// Select Source (dialogs 33, 34 and 35, resource 4401): the session's active
// image source among the sources of the main INI file that the request's
// mask lets through. The choice reaches the session at once; Cancel puts
// back the source that was active when the page opened, kept in a hidden
// static.

#include <cctype>

#include "resources/resources_sources.h"
#include "session/session_reads.h"
#include "sources/source_pages.h"
#include "table/table_proc.h"
#include "zpm310.h"
#include "zrq/session_settings.h"
#include "zrq/settings.h"
#include "zrq/source_config.h"

namespace zvdlg {
namespace {

using namespace select_source;

// Lists the sources whose type matches the request's mask and keeps the session's active source
// equal to the selection. Each list entry carries the source's index as item data, and the
// handlers go back through that index to read name, type and module flag afresh. The name active
// at opening is stored in a hidden control before the user can change anything, and Cancel writes
// it back. Properties leads to a nested dialog for disk and scanner sources, or to a module
// created for the purpose, whose edited configuration text returns to the session.
constexpr ZERR kInvalidEngine = -32440;  // a source whose engine cannot be had still counts as chosen
constexpr DWORD kScanSource = 0x100;
constexpr DWORD kDiskSource = 0x400;
constexpr DWORD kModuleSourceDialog = 4;  // a source module's properties dialog
constexpr DWORD kModuleConfig = 23;       // a source module's configuration text
constexpr DWORD kNameSize = 80;
constexpr LONG kSelectEngine = 18;
constexpr LONG kSelectScanner = 3;
constexpr LONG kAdvancedSource = 38;

// What source_properties needs to choose a dialog: when isModule is set, the type bits are not
// consulted.
struct Source {
  char name[kNameSize] = "";
  DWORD isModule = 0;
  DWORD type = 0;
};

// Compares without regard to case. The loop ends with the shorter text, and the last test is true
// only if both ended together: "Scan" and "scanner" differ there. The casts are needed because
// toupper is undefined for negative char values.
bool same_name(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b))) return false;
  }
  return *a == *b;
}

// The name is a valid text whatever the call does: empty beforehand, and cut to 79 characters
// afterwards if the answer fills the buffer.
ZERR read_name(HANDLE h, LONG index, char (&name)[kNameSize]) {
  name[0] = '\0';
  const ZERR status = ZRQ_Get(h, ZRQ_SET_szSOURCEDESC, index, sizeof name, name);
  name[kNameSize - 1] = '\0';
  return status;
}

ZERR read_source(HANDLE h, LONG index, Source& s) {
  if (ZERR status = read_name(h, index, s.name)) return status;
  if (ZERR status = ZRQ_Get(h, ZRQ_GET_bSOURCEISZPM, index, sizeof s.isModule, &s.isModule)) return status;
  return ZRQ_Get(h, ZRQ_SET_dwfSOURCETYPE, index, sizeof s.type, &s.type);
}

// The full 80 bytes are announced as the size, so name must point to a buffer of kNameSize and not
// to a shorter literal.
ZERR write_active(HANDLE h, const char* name) {
  return ZVSetSetting(h, ZVS_szActiveSource, reinterpret_cast<DWORD_PTR>(name), kNameSize);
}

// The selected source's index, and the source itself.
ZERR selected_source(HWND dialog, HANDLE h, LONG& index, Source& s) {
  // The item data is the source's index in the configuration; the position in the list differs
  // from it as soon as the mask leaves a source out.
  if (ZERR status = ZDGetComboData(dialog, kList, &index)) return status;
  return read_source(h, index, s);
}

ZERR apply_selection(HWND dialog, HANDLE h) {
  LONG index = 0;
  Source s;
  if (ZERR status = selected_source(dialog, h, index, s)) return status;
  return write_active(h, s.name);
}

// Adds the sources of the mask from the last index down; selects the
// active one.
ZERR add_sources(HWND list, HANDLE h, DWORD mask, WORD count, const char* active) {
  // The count is widened to a signed number first, so a count of 0 starts at -1 and the loop does
  // not run; a count of 3 visits 2, 1 and 0.
  for (LONG index = static_cast<LONG>(count) - 1; index >= 0; --index) {
    DWORD type = 0;
    if (ZERR status = ZRQ_Get(h, ZRQ_SET_dwfSOURCETYPE, index, sizeof type, &type)) return status;
    // One shared bit is enough: mask 0x500 lets disk and scanner sources through, mask 0x100 only
    // those with the scanner bit.
    if ((type & mask) == 0) continue;
    char name[kNameSize];
    if (ZERR status = read_name(h, index, name)) return status;
    const auto at = SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    // CB_ADDSTRING answers with the entry's position, which the next two messages need, or with a
    // negative error code.
    if (at < 0) return kCorrupt;
    SendMessageA(list, CB_SETITEMDATA, static_cast<WPARAM>(at), index);
    if (same_name(name, active)) SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  }
  return ZERR_OK;
}

ZERR settle_list(HWND dialog, HWND list, HANDLE h) {
  // When the active source is not among the entries, the first one is selected in its place.
  if (SendMessageA(list, CB_GETCURSEL, 0, 0) < 0) SendMessageA(list, CB_SETCURSEL, 0, 0);
  const bool any = SendMessageA(list, CB_GETCOUNT, 0, 0) > 0;
  static constexpr INT kNeedASource[] = {kList, kProperties, IDOK, ZD_END};
  ZDEnableItems(dialog, kNeedASource, any);
  // With an empty list nothing is written, so the session keeps its active source.
  if (!any) return ZERR_OK;
  // The selection may be the fallback above, so it is written at once to keep session and list in
  // agreement.
  const ZERR status = apply_selection(dialog, h);
  return status == kInvalidEngine ? ZERR_OK : status;
}

ZERR fill_list(HWND dialog, const ZDDialogRequest& r, const char* active) {
  HWND list = GetDlgItem(dialog, kList);
  if (list == 0) return kCorrupt;
  SendMessageA(list, CB_RESETCONTENT, 0, 0);
  WORD count = 0;
  if (ZERR status = ZRQ_Get(r.handle, ZRQ_GET_wSOURCECOUNT, 0, sizeof count, &count)) return status;
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  ZERR status = add_sources(list, r.handle, r.sourceMask, count, active);
  // From here on the status is carried along instead of returned, because drawing was turned off
  // above and must be turned on again after a failure too.
  if (status == ZERR_OK) status = settle_list(dialog, list, r.handle);
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
  return status;
}

ZERR usable(const ZDDialogRequest* r) {
  if (r == nullptr) return ZERR_BAD_POINTER;
  return r->handle == 0 ? ZERR_BAD_SPEC : ZERR_OK;
}

ZERR init(HWND dialog, UINT, WPARAM, LPARAM, BOOL*) {
  const ZDDialogRequest* r = request_of(dialog);
  if (ZERR status = usable(r)) return status;
  char active[kNameSize] = "";
  // This must be read before fill_list, which may make another source active; the text kept for
  // Cancel has to be the earlier one.
  if (ZERR status = read_text(r->handle, ZVS_szActiveSource, active, sizeof active)) return status;
  if (ZERR status = fill_list(dialog, *r, active)) return status;
  if (ZERR status = ZDSetItemText(dialog, kKept, active)) return status;
  UINT caption = 0;
  // The mask must equal one kind exactly. A mask of 0x500 matches neither test and leaves the
  // dialog's caption as it is.
  if (r->sourceMask == kScanSource) caption = kScanCaption;
  if (r->sourceMask == kDiskSource) caption = kDiskCaption;
  if (caption == 0) return ZERR_OK;
  char text[kNameSize] = "";
  if (ZERR status = ZDLoadString(instance(), caption, text, sizeof text)) return status;
  return ZDSetWindowText(dialog, text);
}

ZERR selection_changed(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled) {
  // Only a changed selection writes to the session; other notifications of the combo go straight
  // on to the common handler.
  if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE) {
    const ZDDialogRequest* r = request_of(dialog);
    if (ZERR status = usable(r)) return status;
    if (ZERR status = apply_selection(dialog, r->handle)) return status;
  }
  return ZDDlgCommand(dialog, message, wParam, lParam, handled);
}

ZERR cancel(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled) {
  const ZDDialogRequest* r = request_of(dialog);
  ZERR status = usable(r);
  if (status == ZERR_OK) {
    char kept[kNameSize] = "";
    GetDlgItemTextA(dialog, kKept, kept, sizeof kept);
    status = write_active(r->handle, kept);
  }
  // The command is passed on even when the old source could not be put back, so a failed restore
  // does not block Cancel; that failure is still the status returned.
  const ZERR ended = ZDDlgCommand(dialog, message, wParam, lParam, handled);
  return status != ZERR_OK ? status : ended;
}

// A source served by a module: the module's own properties dialog, on a
// module made for it with the source's configuration.
class SourceModule {
 public:
  // Covers a module that was never destroyed explicitly; destroy() clears the handle, so the
  // module is not destroyed twice.
  ~SourceModule() {
    if (module_ != 0) ZPM_ProcessDestroy(module_);
  }
  ZERR create(const char* file) { return ZPM_ProcessCreate(file, nullptr, &module_); }
  ZERR set(DWORD id, DWORD_PTR value, DWORD size) {
    return ZPM_CallProcessProc(module_, ZPM_MSG_SET, id, 0, value, size);
  }
  ZERR get(DWORD id, void* buffer, DWORD size) {
    return ZPM_CallProcessProc(module_, ZPM_MSG_GET, id, 0, reinterpret_cast<DWORD_PTR>(buffer), size);
  }
  ZERR dialog(HWND parent) {
    return ZPM_CallProcessProc(module_, ZPM_MSG_DIALOG, 0, 0, static_cast<DWORD_PTR>(parent), 0);
  }
  // Destroys the module now; its status.
  ZERR destroy() {
    const ZERR status = ZPM_ProcessDestroy(module_);
    module_ = 0;
    return status;
  }

 private:
  ZPMHandle module_ = 0;
};

// The module's answer -33 to its properties dialog is shown here, in place
// of a status box.
constexpr ZERR kShown = 1;

// The file and configuration read here are those of the active source, so s must have been made
// active first, as source_properties does. The module gets its configuration before its dialog
// runs, and the text is fetched and stored only if the dialog ends with ZERR_OK; a cancelled
// dialog leaves the session's settings alone.
ZERR module_steps(HWND dialog, HANDLE h, const Source& s, SourceModule& module) {
  char file[kNameSize] = "", config[kNameSize] = "";
  if (ZERR status = read_text(h, ZVS_szActiveSourceZPMName, file, sizeof file)) return status;
  if (ZERR status = read_text(h, ZVS_szActiveSourceConfigStr, config, sizeof config)) return status;
  if (ZERR status = module.create(file)) return status;
  if (ZERR status = module.set(kModuleConfig, reinterpret_cast<DWORD_PTR>(config), sizeof config)) return status;
  ZERR status = module.set(ZPM_SET_ACTIVE_DIALOG, kModuleSourceDialog, sizeof(DWORD));
  if (status == ZERR_NOT_CAPABLE) {
    ZDWarningId(kNoProperties);
    return kShown;
  }
  if (status == ZERR_OK) status = module.dialog(dialog);
  if (status != ZERR_OK) return status;
  // Cleared so that the text sent in cannot pass for an answer if the module writes nothing.
  config[0] = '\0';
  if ((status = module.get(kModuleConfig, config, sizeof config)) != ZERR_OK) return status;
  config[kNameSize - 1] = '\0';
  if ((status = write_active(h, s.name)) != ZERR_OK) return status;
  if ((status = ZVSetSetting(h, ZVS_szActiveSourceZPMName, reinterpret_cast<DWORD_PTR>(file), sizeof file))) {
    return status;
  }
  return ZVSetSetting(h, ZVS_szActiveSourceConfigStr, reinterpret_cast<DWORD_PTR>(config), sizeof config);
}

ZERR module_properties(HWND dialog, HANDLE h, const Source& s) {
  SourceModule module;
  const ZERR status = module_steps(dialog, h, s, module);
  // Destroyed by hand and not left to the destructor, so that its status can be reported; an error
  // from the steps takes precedence.
  const ZERR destroyed = module.destroy();
  return status != ZERR_OK ? status : destroyed;
}

ZERR source_properties(HWND dialog, const ZDDialogRequest& r) {
  LONG index = 0;
  Source s;
  if (ZERR status = selected_source(dialog, r.handle, index, s)) return status;
  if (ZERR status = write_active(r.handle, s.name)) return status;
  // A module source is decided before the type bits. Among the others disk wins over scanner, so
  // type 0x500 opens dialog 18, and a type with neither bit is kCorrupt.
  if (s.isModule != 0) return module_properties(dialog, r.handle, s);
  if (s.type & kDiskSource) return ZDPresentNested(dialog, &r, r.handle, kSelectEngine);
  if (s.type & kScanSource) return ZDPresentNested(dialog, &r, r.handle, kSelectScanner);
  return kCorrupt;
}

ZERR properties(HWND dialog, UINT, WPARAM, LPARAM, BOOL* handled) {
  *handled = TRUE;
  const ZDDialogRequest* r = request_of(dialog);
  ZERR status = usable(r);
  if (status == ZERR_OK) status = source_properties(dialog, *r);
  if (status == kCancelled) return ZERR_OK;
  // The user has already seen a warning, so the private code becomes a real status and no second
  // box appears.
  if (status == kShown) return ZERR_NOT_CAPABLE;
  if (status != ZERR_OK) ZDStatusBox(status);
  return status;
}

ZERR advanced(HWND dialog, UINT, WPARAM, LPARAM, BOOL* handled) {
  *handled = TRUE;
  const ZDDialogRequest* r = request_of(dialog);
  if (ZERR status = usable(r)) return status;
  LONG index = 0;
  // The index goes to dialog 38 as the caller value, where it selects the source to edit.
  if (ZERR status = ZDGetComboData(dialog, kList, &index)) return status;
  const ZERR status =
      ZDPresentDialog(dialog, r->handle, kAdvancedSource, index, r->caption, r->version, r->product, r->units);
  return status == kCancelled ? ZERR_OK : status;
}

// OK needs no handler because the selection is already in the session; only Cancel has something
// to undo.
constexpr ZDControlRow kRows[] = {
    {ZD_CTL_PLAIN, kList, 0, ZD_CTL_INERT, nullptr, selection_changed},
    {ZD_CTL_PLAIN, kProperties, 0, ZD_CTL_INERT, nullptr, properties},
    {ZD_CTL_PLAIN, kAdvanced, 0, ZD_CTL_INERT, nullptr, advanced},
    {ZD_CTL_PLAIN, IDCANCEL, 0, ZD_CTL_INERT, nullptr, cancel},
    {0, kKept, 0, ZD_CTL_INERT, nullptr, nullptr},
    {0, IDOK, 0, ZD_CTL_INERT, nullptr, nullptr},
    {0, 0, 0, 0, nullptr, nullptr},
};

}  // namespace

const ZDControlTable kSelectSourceTable = {ZD_CONTROL_TABLE_VERSION, kDialog, 0, 0, nullptr, init, kRows};

}  // namespace zvdlg
