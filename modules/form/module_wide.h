#pragma once
// What all instances of the module share: the storage session through which
// forms are opened, the count of live instances and the module's use of the
// spin window class.

#include "win/types.h"
#include "zerr.h"
#include "zvstg310.h"

namespace frm {

// A new instance: the first one opens the session ("Zivra200.ini", its
// storage and document filter sections) and registers the spin class under
// `library`. A failing step undoes what the call made; the count is then
// unchanged.
ZERR FrmAttachModule(HINSTANCE library);
// An instance going: the last one closes the session (whose failure is
// returned) and drops the spin class.
ZERR FrmDetachModule();

ZVStorageHandle FrmSession();
DWORD FrmInstanceCount();

}  // namespace frm
