#pragma once
// What the module's messages do beyond the shared entry.

#include "dialogs/dialogs.h"
#include "module/instance.h"
#include "zpm310.h"

namespace trn {

// Create's last steps: TrnInitState, the live count and the spin class.
ZERR created(TrnInstance& self);
// Destroy's last steps: the connection taken down, the live count.
ZERR destroyed(TrnInstance& self);
// 0x100B and 0x100C with the group mask and the module's own items.
ZERR get_setting(TrnInstance& self, DWORD id, LONG index, DWORD_PTR value, DWORD size);
ZERR set_setting(TrnInstance& self, DWORD id, LONG index, DWORD_PTR value, DWORD size);
// 0x1020.
ZERR run_command(TrnInstance& self, DWORD number, LONG index, DWORD_PTR value, DWORD size);
// 0x100A: the dialog of uActiveDialog (0 or 4 Select Scanner, 2 Advanced
// Properties), run with the module's entry `proc`.
ZERR show_dialog(TrnInstance& self, ZPMProcessProc proc, DWORD_PTR parent);

}  // namespace trn
