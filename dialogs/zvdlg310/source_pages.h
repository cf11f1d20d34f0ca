#pragma once
// The table-driven pages of the source dialogs.

#include "frame.h"

namespace zvdlg {

extern const ZDControlTable kSelectSourceTable;    // dialogs 33, 34 and 35, resource 4401
extern const ZDControlTable kAdvancedSourceTable;  // dialog 38, resource 4600

}  // namespace zvdlg
