// OspreyViewerTypes.dll: the viewer program's type library, loaded by
// LoadTypeLib (a program cannot be loaded as a library).

#include "viewer_types.h"
#include "windows.h"

ZEXPORT const zwin::com::LibraryDescription* ZwinTypeLibrary() { return &osprey::viewer_library(); }
