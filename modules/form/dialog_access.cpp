// The module as its dialogs reach it, and which dialog the module shows.

#include "dialog_access.h"

#include "dialog_ids.h"

namespace frm {

// Gives dialog code one route to its module, the process procedure found in the dialog's request,
// and opens the dialog that the module's active dialog setting selects. That setting is read
// through the same procedure.
extern const ZDModuleTable kPropertiesTable;
extern const ZDModuleTable kTestTable;

// The literal's own terminator follows the last \0, giving the double null that ends a filter
// list.
const char kFormFilter[] = "TIFF Files \0*.tif\0All files\0*.*\0";

DialogModule::DialogModule(HWND dialog) {
  // The request must already be in DWLP_USER when this object is built, as it is read only here.
  const auto* r = reinterpret_cast<const ZDModuleDialogRequest*>(GetWindowLongPtrA(dialog, DWLP_USER));
  if (r == nullptr) return;
  module_ = r->module;
  proc_ = r->proc;
}

ZERR DialogModule::get(DWORD id, LONG index, void* out, DWORD size) const {
  if (proc_ == nullptr) return ZERR_BAD_POINTER;
  return proc_(module_, ZPM_MSG_GET, id, index, reinterpret_cast<DWORD_PTR>(out), size);
}

ZERR DialogModule::number(DWORD id, LONG index, DWORD* out) const {
  *out = 0;
  return get(id, index, out, sizeof *out);
}

ZERR DialogModule::set(DWORD id, LONG index, DWORD_PTR value, DWORD size) const {
  if (proc_ == nullptr) return ZERR_BAD_POINTER;
  return proc_(module_, ZPM_MSG_SET, id, index, value, size);
}

ZERR DialogModule::command(DWORD number) const {
  if (proc_ == nullptr) return ZERR_BAD_POINTER;
  return proc_(module_, ZPM_MSG_COMMAND, number, 0, 0, 0);
}

ZERR DialogModule::file_name(LONG slot, char (&name)[kNameSize]) const {
  const ZERR status = get(kFormFileName, slot, name, sizeof name);
  // Terminated even when the get fails, but the other characters may then be unset, so check the
  // status first.
  name[kNameSize - 1] = '\0';
  return status;
}

ZERR FrmShowDialog(FrmInstance& self, ZPMProcessProc proc, HWND parent) {
  DWORD active = 0;
  if (ZERR status = proc(&self, ZPM_MSG_GET, ZPM_SET_ACTIVE_DIALOG, 0, reinterpret_cast<DWORD_PTR>(&active),
                         sizeof active)) {
    return status;
  }
  // Any value but 1 or 2, 0 included, ends in ZERR_NOT_CAPABLE.
  const ZDModuleTable* table = active == 1 ? &kPropertiesTable : active == 2 ? &kTestTable : nullptr;
  if (table == nullptr) return ZERR_NOT_CAPABLE;
  return ZDModuleTableDialog(&self, proc, table, parent, static_cast<LONG>(table->resourceId), 1, 0);
}

}  // namespace frm
