// The notice that the scanner cannot be used.

#include "notice.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "osprey/osprey.h"
#include "string_table.h"
#include "win/codepage.h"
#include "windows.h"

namespace zvrscan {
namespace {

// Turns a toolkit status into readable text and shows it in a centred modal box. The text starts
// as a numbered fallback; when the COM settings server can be created, its error name replaces the
// fallback and its advice on resolving the error is appended. The dialog procedure gets the
// finished text through the init parameter, so it never talks to the server itself.
constexpr char kNoMessage[] = "Unable to retrieve message for error %d";
constexpr char kNameEnd[] = ":\n\n";
constexpr DWORD kTrapBase = 0x20000;

// One text field of the trap; false when the server has none.
bool trap_field(IOspreySetting* traps, DWORD trap, LONG field, std::string* text) {
  VARIANT v;
  VariantInit(&v);
  const HRESULT hr = traps->GetSetting(static_cast<eOsprey_SettingID>(trap), 0, field, &v);
  const bool got = SUCCEEDED(hr) && v.vt == VT_BSTR;
  // The text is copied out before VariantClear frees the string it came from.
  if (got) *text = zwin::wide_to_ansi(v.bstrVal != nullptr ? v.bstrVal : u"");
  VariantClear(&v);
  return got;
}

// The caller owns the returned interface and has to release it; null means no server could be
// created.
IOspreySetting* trap_server() {
  IOspreySetting* traps = nullptr;
  const HRESULT hr = CoCreateInstance(CLSID_RazoDod, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                                      IID_IOspreySetting, reinterpret_cast<void**>(&traps));
  return SUCCEEDED(hr) ? traps : nullptr;
}

struct NoticeState {
  const std::string* text;
};

INT_PTR CALLBACK notice_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    const auto* state = reinterpret_cast<const NoticeState*>(lparam);
    char caption[96] = "";
    if (load_text(kNoticeCaptionString, caption, sizeof caption) > 0) SetWindowTextA(dialog, caption);
    SetDlgItemTextA(dialog, kNoticeText, state->text->c_str());
    RECT box{};
    GetWindowRect(dialog, &box);
    const int width = box.right - box.left, height = box.bottom - box.top;
    // Centres the box: 400 wide on a 1024 screen starts at 312. A box larger than the screen
    // starts at 0, which keeps its top left corner visible.
    const int left = std::max(0, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
    const int top = std::max(0, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
    SetWindowPos(dialog, 0, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    return TRUE;
  }
  if (message == WM_COMMAND && (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL)) {
    EndDialog(dialog, IDOK);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

std::string notice_text(ZERR status) {
  char fallback[64];
  std::snprintf(fallback, sizeof fallback, kNoMessage, static_cast<int>(status));
  std::string text = fallback;
  const HRESULT com = CoInitialize(nullptr);
  if (IOspreySetting* traps = trap_server()) {
    // The low 16 bits of the status go into the trap number, so -4526 (0xEE52) becomes 0x2EE52.
    const DWORD trap = kTrapBase | (static_cast<DWORD>(status) & 0xFFFF);
    std::string field;
    if (trap_field(traps, trap, Osprey_SettingField_ErrorName, &field)) text = field + kNameEnd;
    // Without an error name this is appended to the fallback sentence.
    if (trap_field(traps, trap, Osprey_SettingField_ErrorResolveMsg, &field)) text += field;
    traps->Release();
  }
  // The server was released above, before COM goes down. The call pairs only with an
  // initialisation that succeeded.
  if (SUCCEEDED(com)) CoUninitialize();
  return text;
}

void show_notice(HWND owner, ZERR status) {
  const std::string text = notice_text(status);
  // Only a pointer to the local text is passed, which holds because the dialog is modal and ends
  // before this function does.
  NoticeState state{&text};
  DialogBoxParamA(zwin_module_of_address(reinterpret_cast<const void*>(&notice_proc)), "SCANNER_INCOMMUNICADO",
                  owner, notice_proc, reinterpret_cast<LPARAM>(&state));
}

}  // namespace zvrscan
