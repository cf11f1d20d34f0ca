// The library's start-up: its instance, from which every string and dialog
// template of the library is loaded, and the gauge and spin classes its
// dialogs place, registered once under that instance.

#include <mutex>

#include "frame/frame.h"

namespace zvdlg {
namespace {

HINSTANCE g_instance = 0;
std::once_flag g_classes;

void register_classes() {
  std::call_once(g_classes, [] {
    ZDGaugeClassRegister(g_instance);
    ZDSpinClassAddRef(nullptr, g_instance);
  });
}

// Runs when the library is loaded, as the entry point's attach does.
struct Startup {
  Startup() {
    g_instance = zwin_module_of_address(reinterpret_cast<const void*>(&instance));
    register_classes();
  }
};
const Startup g_startup;

}  // namespace

HINSTANCE instance() {
  // A thread that comes later finds the classes registered already.
  register_classes();
  return g_instance;
}

}  // namespace zvdlg
