// OspreyTabDlgTypes.dll: the correction dialog program's type library,
// loaded by LoadTypeLib (a program cannot be loaded as a library).

#include "tabdlg_types.h"
#include "windows.h"

ZEXPORT const zwin::com::LibraryDescription* ZwinTypeLibrary() {
  return &osprey::tabdlg_types::Library<osprey::tabdlg_types::kNoHandlers>::kLibrary;
}
