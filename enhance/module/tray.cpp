// The tray icon's resources (icon 130, menu 131) and its life with the
// open source.

#include "instance.h"
#include "tray_icon.h"

namespace {

// Holds the tray icon's picture and menu as static tables registered with ZWIN_ICONS and
// ZWIN_MENUS, and creates or deletes the OspreyTrayIcon that loads them by the ids 130 and 131.
constexpr ZwinPaletteEntry kInk[] = {
    {' ', ZWIN_TRANSPARENT}, {'#', RGB(0, 64, 128)}, {'o', RGB(255, 255, 255)}, {'*', RGB(255, 160, 0)}};
constexpr const char* kEyeRows[] = {
    "                ", "     ######     ", "   ##oooooo##   ", "  #oooooooooo#  ",
    " #oooo****oooo# ", " #ooo******ooo# ", "#oooo**##**oooo#", "#oooo**##**oooo#",
    "#oooo******oooo#", " #oooo****oooo# ", " #oooooooooooo# ", "  #oooooooooo#  ",
    "   ##oooooo##   ", "     ######     ", "                ", "                ",
};
constexpr ZwinBitmapResource kIcons[] = {{130, 16, 16, kInk, 4, kEyeRows}};
ZWIN_ICONS(kIcons);

constexpr ZwinMenuItem kModes[] = {
    {"Stop Every Page", 32783}, {"Stop on Errors", 32784}, {"Stop on First Page", 32785}, {"Stop Never", 32786}};
// OnPrepareMenu inserts the Profile submenu at position 2, between the two separators, which moves
// Mode from position 3 to 4. Adding or moving entries here means changing kProfilePosition and
// kModePosition too.
constexpr ZwinMenuItem kPopup[] = {
    {"Preview", 32781},
    {nullptr, 0, MF_SEPARATOR},
    {nullptr, 0, MF_SEPARATOR},
    {"Mode", 0, MF_POPUP, kModes, 4},
    {nullptr, 0, MF_SEPARATOR},
    {"Configure...", 32790},
    {nullptr, 0, MF_SEPARATOR},
    {"Reset...", 32782},
};
constexpr ZwinMenuItem kBar[] = {{"Tray", 0, MF_POPUP, kPopup, 8}};
constexpr ZwinMenuResource kMenus[] = {{131, kBar, 1}};
ZWIN_MENUS(kMenus);

}  // namespace

namespace osprey_module {

void show_tray(OspreyModuleInstance& self) {
  // The old window goes first: its destructor unregisters the class name, and Create fails while
  // that name is still registered.
  remove_tray(self);
  self.tray = new OspreyTrayIcon(&self);
  self.tray->Create(130, 131, "Clearvane");
}

void remove_tray(OspreyModuleInstance& self) {
  delete self.tray;
  self.tray = nullptr;
}

}  // namespace osprey_module
