#pragma once
// The dialog helpers: the routines through which the dialog library and every
// process module with dialogs fill and read their controls. They come as one
// static library (dialogs/helpers) that each of these files links, so each
// holds its own copy: strings and dialogs are loaded from the instance the
// caller passes, and the gauge and spin window classes are registered under
// the instance that asks for them.
//
//   zd/controls.h       items, texts, combo and list boxes, buttons, numbers
//                       as text, warning boxes, strings, file dialogs
//   zd/gauge_spin.h     the gauge and spin window classes, the F1 help hook
//                       and the 3-D look of module dialogs
//   zd/pairs.h          edit boxes paired with a spin or a trackbar
//   zd/module_dialog.h  table-driven settings dialogs of process modules
//
// Every routine returns a ZERR (0 success, negative failure) unless its
// comment says otherwise. All of them are called on the dialog's thread.

#include "zd/controls.h"
#include "zd/gauge_spin.h"
#include "zd/pairs.h"
#include "zd/module_dialog.h"
