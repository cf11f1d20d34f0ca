#pragma once
// The form layer: forms, their controls, menus, ActiveX controls on forms
// and controls whose face is a form.

#include "win/forms/activex.h"
#include "win/forms/control.h"
#include "win/forms/controls.h"
#include "win/forms/flexgrid.h"
#include "win/forms/form.h"
#include "win/forms/menu.h"
#include "win/forms/twips.h"
#include "win/forms/user_control.h"
