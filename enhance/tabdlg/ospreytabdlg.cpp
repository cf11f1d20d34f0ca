// OspreyTabDlg: the hub's correction-dialog plug-in as a local COM server.
// "-Embedding" serves the class until its last object goes, "-RegServer"
// and "-UnregServer" write and remove its registration and its type
// library's (OspreyTabDlgTypes.dll beside it), and the command
// line "\test" opens the dialog alone, without a hub, for trying it out.

#include <string>

#include "local_server.h"
#include "tabdlg_plugin.h"

namespace {

zwin::com::ClassRegistration registration() {
  zwin::com::ClassRegistration r{osprey::CLSID_clsOspreyTabDlg, "OspreyTabDlg.clsOspreyTabDlg", kOspreyTabDlgProgId,
                                 "", {}};
  r.server = zwin::com::module_path_of(reinterpret_cast<const void*>(&registration));
  r.local_server = true;
  r.typelib = &osprey::LIBID_OspreyTabDlg;
  return r;
}

// The dialog alone: no class is attached, so its buttons only hide it,
// which ends the program.
int try_out() {
  if (FAILED(CoInitialize(nullptr))) return 1;
  {
    osprey::TabDlgWindow dialog;
    dialog.Show();
    zwin::forms::wait_until_hidden(dialog);
  }
  CoUninitialize();
  return 0;
}

constexpr const char* kUsage =
    "usage: OspreyTabDlg -RegServer | -UnregServer | -Embedding | \\test\n"
    "  -RegServer    register the class OspreyTabDlg.clsOspreyTabDlg (this program as its local server)\n"
    "  -UnregServer  remove that registration\n"
    "  -Embedding    serve the class to the enhancement hub (COM starts the program so)\n"
    "  \\test         open the correction dialog alone, without a hub\n";

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (argc == 2 && mode == "\\test") return try_out();
  return osprey::local_server_main<osprey::ClsOspreyTabDlg>(mode, registration(), "OspreyTabDlg", kUsage,
                                                            osprey::kTabDlgTypesFile);
}
