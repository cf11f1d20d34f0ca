// The two entries that run a process module's settings dialog.

#include "internal.h"

using namespace zd;

namespace {

// Resource ids travel as 16-bit words.
constexpr LONG kResourceMost = 0xFFFF;

// Steps shared by both entries: the request for the run, with the module's
// instance read from the module.
ZERR prepare(void* module, ZPMProcessProc proc, LONG resourceId, LPARAM value, ZDModuleDialogRequest* request) {
  // Checked before the pointers, so a bad id shows its box even when the module is null too.
  if (resourceId < 0 || resourceId > kResourceMost) {
    ZDStatusBox(kCannotMake);
    return ZERR_BAD_PARAM;
  }
  if (module == nullptr || proc == nullptr) return ZERR_BAD_POINTER;
  *request = ZDModuleDialogRequest{};
  request->resourceId = static_cast<DWORD>(resourceId);
  request->value = value;
  request->module = module;
  request->proc = proc;
  DWORD instance = 0;
  // The module writes its instance through the pointer passed as the last but one argument; a
  // module that reports success but leaves it 0 is refused below.
  if (ZERR status = proc(module, ZPM_MSG_GET, ZPM_SET_PROCESS_DLL, 0, reinterpret_cast<DWORD_PTR>(&instance),
                         sizeof instance)) {
    return status;
  }
  if (instance == 0) return ZERR_BAD_PARAM;
  request->instance = static_cast<HINSTANCE>(instance);
  return ZERR_OK;
}

// The dialog is modal, so the request, a local of the caller, outlives it and can be passed by
// address. A dialog procedure must not end with -1, since that is taken as a failure to run.
ZERR run(const ZDModuleDialogRequest& request, HWND parent, DLGPROC dialogProc) {
  const INT_PTR result = DialogBoxParamA(request.instance, MAKEINTRESOURCE(request.resourceId), parent, dialogProc,
                                         reinterpret_cast<LPARAM>(&request));
  if (result == -1) return boxed(kCannotRun);
  return static_cast<ZERR>(result);
}

}  // namespace

ZERR ZDModuleTableDialog(void* module, ZPMProcessProc proc, const ZDModuleTable* table, HWND parent,
                         LONG resourceId, LPARAM value2, LPARAM value) {
  ZDModuleDialogRequest request;
  if (ZERR status = prepare(module, proc, resourceId, value, &request)) return status;
  // Set after prepare, which resets the whole request.
  request.table = table;
  request.value2 = value2;
  if (!ZCLIsValidCodePtr(reinterpret_cast<const void*>(&ZDTableDlgProc))) return boxed(kCannotMake);
  // The hook goes in before the dialog starts and comes out on both roads below, whether the Ctl3d
  // step or the dialog failed or not. An early return between the two calls would leave it holding
  // the address of a dead local.
  ZDHelpHookInstall(&request);
  ZERR status = ZDCtl3dRegister(request.instance);
  if (status == ZERR_OK) status = run(request, parent, ZDTableDlgProc);
  ZDHelpHookRemove(&request);
  return status;
}

// Runs the caller's own dialog procedure, without the help hook and Ctl3d steps of the table
// entry. The procedure is checked after prepare, so the module has already been asked for its
// instance by then.
ZERR ZDModuleDialog(void* module, ZPMProcessProc proc, DLGPROC dialogProc, HWND parent, LONG resourceId,
                    LPARAM value) {
  ZDModuleDialogRequest request;
  if (ZERR status = prepare(module, proc, resourceId, value, &request)) return status;
  if (dialogProc == nullptr) return ZERR_BAD_POINTER;
  if (!ZCLIsValidCodePtr(reinterpret_cast<const void*>(dialogProc))) return boxed(kCannotMake);
  return run(request, parent, dialogProc);
}
