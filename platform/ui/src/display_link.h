#pragma once
// Where the core tells the display back end (display.cpp) what changed.
// Each is a no-op while no display is open. Callers hold the ui lock unless
// said otherwise.

#include "gdi/region.h"
#include "win/ui/types.h"

namespace zwin::ui {

struct Window;

bool display_on();
// A top-level window was made, shown, hidden, moved, resized, retitled,
// restacked or reparented.
void display_note(Window* w);
// A window is going for good.
void display_forget(Window* w);
// A top-level window became the active one.
void display_activate(HWND top);
// A drawing reached `clip` (top-level raster coordinates) of `top`.
void display_damage(Window* top, const Region& clip);
// Sends the damage to the display. Called without the lock.
void display_flush();
// Opens the display ZIVRA_DISPLAY asks for, once. Called without the lock.
void display_open_from_environment();
// The screen's size: the display's, else the headless screen's.
SIZE display_screen_size();

// The file and printer dialogs a person answers stand in for the policies
// nobody set, and help calls are printed (commdlg.cpp); off undoes it.
void person_answers_dialogs(bool on);

}  // namespace zwin::ui
