#pragma once
// The user interface: windows, messages, dialogs, controls, common dialogs.

#include "win/ui/types.h"
#include "win/ui/messages.h"
#include "win/ui/window.h"
#include "win/ui/queue.h"
#include "win/ui/paint.h"
#include "win/ui/controls.h"
#include "win/ui/listview.h"
#include "win/ui/prsht.h"
#include "win/ui/resource.h"
#include "win/ui/menu.h"
#include "win/ui/shell.h"
#include "win/ui/dialog.h"
#include "win/ui/commdlg.h"
#include "win/ui/ctl3d.h"
#include "win/ui/drop_files.h"
#include "win/ui/clipboard.h"
