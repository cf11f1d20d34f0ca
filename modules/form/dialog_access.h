#pragma once
// What the module's dialogs share: the module of the running dialog, reached
// through its process procedure as any caller reaches it, and the forms'
// file filter.

#include "instance.h"
#include "zdhelpers.h"

namespace frm {

class DialogModule {
 public:
  // The module of the dialog's request; a dialog without one gives a module
  // whose every call answers -108.
  explicit DialogModule(HWND dialog);
  ZERR get(DWORD id, LONG index, void* out, DWORD size) const;
  ZERR number(DWORD id, LONG index, DWORD* out) const;
  ZERR set(DWORD id, LONG index, DWORD_PTR value, DWORD size) const;
  ZERR command(DWORD number) const;
  // The file name of a slot (at most 127 characters).
  ZERR file_name(LONG slot, char (&name)[kNameSize]) const;

 private:
  void* module_ = nullptr;
  ZPMProcessProc proc_ = nullptr;
};

// "TIFF Files " *.tif, "All files" *.*, as file dialog filter pairs.
extern const char kFormFilter[];

// The properties dialog (uActiveDialog 1) and the test dialog (2).
ZERR FrmShowDialog(FrmInstance& self, ZPMProcessProc proc, HWND parent);

}  // namespace frm
