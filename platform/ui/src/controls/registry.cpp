// The platform's control classes, registered when the library loads.

#include "control_draw.h"
#include "listbox_state.h"

namespace zwin::ui {

// Registers the control classes as a side effect of static initialisation: constructing
// g_registration calls the register functions one after another, so programs need no call of their
// own first. A new control class needs its register function declared and a call in that
// constructor.
void register_button_class();
void register_static_class();
void register_edit_class();
void register_combo_class();
void register_scrollbar_class();
void register_trackbar_class();
void register_updown_class();
void register_progress_class();
void register_tab_class();
void register_status_class();
void register_header_class();
void register_listview_class();

namespace {

struct Registration {
  Registration() {
    register_button_class();
    register_static_class();
    register_edit_class();
    register_list_classes();
    register_combo_class();
    register_scrollbar_class();
    register_trackbar_class();
    register_updown_class();
    register_progress_class();
    register_tab_class();
    register_status_class();
    register_header_class();
    register_listview_class();
  }
};

const Registration g_registration;

}  // namespace
}  // namespace zwin::ui

extern "C" {

// Nothing is left to do, as g_registration has registered the classes.
void InitCommonControls(void) {}

// Checks the structure's size alone; the classes asked for make no difference.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  return init != nullptr && init->dwSize == sizeof(INITCOMMONCONTROLSEX) ? TRUE : FALSE;
}

}  // extern "C"
