// uploader_finish_driver: one headless run of the settings upload wizard
// from its first page to "Finish", with the front brightness typed as the
// argument, against a module that takes everything; the shell tests that
// kill the wizard or fill its disk at each file change run it.
//
//   uploader_finish_driver BRIGHTNESS
//
// Prints the upload page's status text. Status 0 when it ends with "File
// transfer successful.", 3 with "File could not be sent.", 4 otherwise.

#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

#include "program.h"
#include "win/ui/automation.h"

namespace {

namespace automation = zwin::automation;

// A module and scanner that answer every call with success; a send is one
// block of one.
class TakingModule : public uploader::ModuleLink {
 public:
  ZERR Call(DWORD message, DWORD id, DWORD_PTR value, DWORD size) override {
    if (message != uploader::kGetSetting) return ZERR_OK;
    if (size == sizeof(DWORD))
      *reinterpret_cast<DWORD*>(value) = id == uploader::kBlocksTotal || id == uploader::kBlocksSent;
    if (size > sizeof(DWORD)) std::snprintf(reinterpret_cast<char*>(value), size, "%s", "Scanner");
    return ZERR_OK;
  }
  ZERR Destroy() override { return ZERR_OK; }
};

void click(HWND form, const char* text) { automation::click(automation::find_by_text(form, text)); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: uploader_finish_driver BRIGHTNESS\n", stderr);
    return 2;
  }
  uploader::Program program([](const std::string&, std::unique_ptr<uploader::ModuleLink>* module) {
    *module = std::make_unique<TakingModule>();
    return ZERR_OK;
  });
  click(program.intro().window(), "Next >");
  HWND brightness = program.page(0).Row("SPP_INI_GSL_BRIGHTNESS_FRONT")->edit;
  automation::click(brightness);
  SendMessageA(brightness, EM_SETSEL, 0, -1);
  automation::press_key(VK_DELETE);
  automation::type(brightness, argv[1]);
  click(program.page(0).window(), "Next >");
  click(program.page(1).window(), "Finish");
  const std::string status = program.loader().StatusText();
  std::printf("%s\n", status.c_str());
  const auto ends_with = [&](const std::string& line) {
    return status.size() >= line.size() && status.compare(status.size() - line.size(), line.size(), line) == 0;
  };
  if (ends_with("File transfer successful.")) return 0;
  return ends_with("File could not be sent.") ? 3 : 4;
}
