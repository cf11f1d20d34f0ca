// ResolveTypes.dll: the exception resolution program's type library, loaded
// by LoadTypeLib (a program cannot be loaded as a library).

#include "resolve_types.h"
#include "windows.h"

ZEXPORT const zwin::com::LibraryDescription* ZwinTypeLibrary() {
  return &osprey::resolve::types::Library<osprey::resolve::types::kNoHandlers>::kLibrary;
}
